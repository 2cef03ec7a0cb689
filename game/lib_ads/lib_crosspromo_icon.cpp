#include "game/lib_ads/lib_crosspromo_icon.hpp"

#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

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

void set_games_data(const nlohmann::json& data) {
  state().data = data;
  state().initialized = true;
}

}  // namespace game::lib_crosspromo_icon
