#include "game/lib_ads/lib_crosspromo_icon.hpp"

#include "engine/input/input.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"

namespace game::lib_crosspromo_icon {
namespace {
struct State {
  bool initialized = false;
  nlohmann::json data = nlohmann::json::object();
  std::vector<std::string> opened;
};
State& state() { return game::globals().module<State>(); }
}  // namespace

bool initialized() { return state().initialized; }

void init() {
  State& s = state();
  s.initialized = true;
  if (auto cached = game::utils::loadTable("crosspromo_icon.json"); cached && cached->is_object()) s.data = *cached;
}

bool all_data_ready() {
  const auto& d = state().data;
  return d.contains("assets_data") && d["assets_data"].is_array() && !d["assets_data"].empty();
}

const nlohmann::json& get_games_data() { return state().data; }

void new_crosspromo(const std::optional<std::string>& sku) {
  state().opened.push_back(sku.value_or(""));
  game::globals().KEY_EVENT_BLOCKED = true;
}

void close_crosspromo() {
  auto& g = game::globals();
  g.KEY_EVENT_BLOCKED = false;
  if (g.utils.check_show_banner) g.utils.check_show_banner("crosspromo", "close");
}

const std::vector<std::string>& opened() { return state().opened; }

std::shared_ptr<game::lib_object::LibObject> new_crosspromo_button() {
  auto button = std::make_shared<game::lib_object::LibObject>();
  button->name = "button_crosspromo";
  auto icon = game::home_lib_interface::new_image(
      {{"image", "images/interface/ui_r_crosspromo.png"}, {"width", 30}, {"height", 30}}, button.get());
  icon->name = "icon";
  const auto& settings = game::globals().zerilo_settings;
  button->is_visible = !(settings.contains("show_crosspromo_icon") && settings["show_crosspromo_icon"] == false);
  std::weak_ptr<game::lib_object::LibObject> weak = button;
  button->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto b = weak.lock();
    if (!b || b->destroyed()) return false;
    if (e.phase == engine::TouchPhase::began) {
      b->set_focus(e.id);
      b->props["focused"] = true;
      return true;
    }
    if (e.phase == engine::TouchPhase::moved || !b->props.value("focused", false)) return true;
    b->props["focused"] = false;
    b->release_focus(e.id);
    if (e.phase != engine::TouchPhase::ended) return true;
    if (!game::home_lib_interface::is_within_bounds(b, {{"x", e.x}, {"y", e.y}})) return true;
    game::home_lib_interface::bounce_button(b, [] { new_crosspromo(std::nullopt); });
    return true;
  });
  return button;
}

void set_games_data(const nlohmann::json& data) {
  state().data = data;
  state().initialized = true;
}

}  // namespace game::lib_crosspromo_icon
