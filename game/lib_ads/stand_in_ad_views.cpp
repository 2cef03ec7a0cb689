/*
 * Shows a promoted game as a small banner and as a view over the whole screen, and keeps both in
 * front on the stage. The two draw methods share one turn counter, so successive ads go through
 * the list. A hook held from construction to destruction runs keep_on_top, which places the banner
 * anew, refreshes its texts and then settles the stage order. A press on the banner's button leads
 * through the parental gate, while the close control calls back to the holder. Listeners that act
 * for the object test a weak token that expires with it.
 */
#include "game/lib_ads/stand_in_ad_views.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/launcher.hpp"
#include "engine/native/native.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/load_save.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/parental_gate.hpp"

namespace game::stand_in_ad_views {
namespace {
constexpr double k_banner_width = 320, k_banner_height = 50;

// A picture inside a group, by the name the scripts find it under.
engine::display::NodePtr add_picture(engine::display::Group& group, const std::string& image, double w, double h,
                                     const char* name, double x = 0, double y = 0) {
  auto made = lib_object::add_image(Json{{"image", image}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, &group);
  if (made.object) made.object->name = name;
  return made.object;
}

std::shared_ptr<engine::display::Text> add_text(engine::display::Group& group, const std::string& text, double size,
                                                const engine::display::Color& colour, const char* name, double x,
                                                double y, bool centred) {
  auto t = std::make_shared<engine::display::Text>(text, "OpenSans-Bold.ttf", size);
  t->name = name;
  t->color = colour;
  t->align = centred ? engine::display::TextAlign::center : engine::display::TextAlign::left;
  if (!centred) t->anchor_x = 0;
  t->x = x;
  t->y = y;
  group.insert(t);
  return t;
}

const engine::display::Color k_ink{0x32 / 255.f, 0x20 / 255.f, 0x18 / 255.f, 1}, k_white{1, 1, 1, 1};

struct Promoted {
  std::string name, icon, store;
};

// The game of the list inside the app at this turn, with its icon among the app's pictures.
Promoted promoted(int turn) {
  const std::string store = settings::text(game::globals().zerilo_settings, "targetPlatform");
  // Only rows with both a name and an icon file count. A missing list, one that is no array, or
  // one without such a row falls back to the built-in entry, which has no store address.
  std::vector<Promoted> games;
  if (auto list = load_save::Load("cross/crossPromo_" + store + ".data", utils::Base::resource); list && list->is_array())
    for (const auto& g : *list) {
      const std::string url = utils::text_field(g, "url_icon");
      // Keeps what follows the last slash, or the whole text when there is none: an address ending
      // in icons/farm.png gives the picture cross/farm.png.
      const std::string file = url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1);
      const std::string name = utils::text_field(g, "app_name");
      if (!name.empty() && !file.empty()) games.push_back({name, "cross/" + file, utils::text_field(g, "url_store")});
    }
  if (games.empty()) return {"Tolvy Farm", "cross/tolvy_farm.png", ""};
  // The remainder wraps the turn round the list: with 3 games, turns 0 to 4 pick places 0, 1, 2, 0
  // and 1. The return above keeps the divisor from being zero.
  return games[std::size_t(turn) % games.size()];
}
// What a press on a banner's button does: the promoted game's store page, once a parent has
// passed the gate; a log line when there is no page to open.
void open_promoted(const std::string& store) {
  const std::string url = store.empty() || store.find("://") != std::string::npos ? store : "https://" + store;
  if (url.empty() || !engine::native::web_address_allowed(url, false)) {
    engine::log::always("STAND_IN_ADS", "banner pressed: no page to open" + (url.empty() ? std::string() : " (" + url + ")"));
    return;
  }
  parental_gate::show_dialog({[url] {
                                if (auto* n = game::globals().native) n->launcher.open_url(url);
                              },
                              nullptr, false});
}
}  // namespace

Views::Views() : rt_(game::rt()) {
  std::weak_ptr<int> alive = alive_;
  frame_hook_ = rt_.on_stage(engine::Stage::late_enter_frame, [this, alive](const engine::FrameInfo&) {
    if (!alive.expired()) keep_on_top();
  });
}

// The hook goes first, so no later frame calls into a destroyed object. The groups are taken off
// explicitly because their parent holds them too, and dropping these pointers alone would leave
// them on show.
Views::~Views() {
  rt_.remove_stage(frame_hook_);
  if (banner) banner->remove_self();
  if (fullscreen) fullscreen->remove_self();
}

void Views::draw_banner(bool bottom) {
  auto& g = game::globals();
  if (!g.stage) return;
  // Kept for place_banner, which also runs from the late-frame hook. While a banner exists, a call
  // changes only its edge and visibility: the promoted game stays and no turn is used.
  bottom_ = bottom;
  if (!banner) {
    banner = std::make_shared<engine::display::Group>();
    banner->name = "ad_banner";
    // The banner takes its own presses: the card swallows them, its button opens the game's page.
    if (auto card = add_picture(*banner, "images/lib_ads/ad_banner.png", k_banner_width, k_banner_height, "ad_banner_picture"))
      card->add_touch_listener([](const engine::TouchEvent&) { return true; });
    const Promoted game = promoted(turn_++);
    // Children are placed from the card's centre, so x runs from -160 to 160: the icon's centre
    // lies at -133, both texts start at -100 and the button is centred at 118.
    add_picture(*banner, game.icon, 26, 36, "ad_banner_icon", -k_banner_width / 2 + 27, 0);
    add_text(*banner, game.name, 13, k_ink, "ad_banner_name", -k_banner_width / 2 + 60, -8, false);
    banner_title_ = add_text(*banner, languages::get_text("ads_house_banner_title"), 9, k_ink, "ad_banner_title",
                             -k_banner_width / 2 + 60, 10, false);
    if (auto button = add_picture(*banner, "images/lib_ads/ad_button.png", 64, 26, "ad_banner_button", k_banner_width / 2 - 42, 0)) {
      std::weak_ptr<int> alive = alive_;
      // Each phase is consumed, but only the release opens the page. The listener carries copies
      // of the token and the address instead of this.
      button->add_touch_listener([alive, store = game.store](const engine::TouchEvent& e) {
        if (!alive.expired() && e.phase == engine::TouchPhase::ended) open_promoted(store);
        return true;
      });
    }
    banner_play_ = add_text(*banner, languages::get_text("ads_house_play"), 11, k_white, "ad_banner_button_text",
                            k_banner_width / 2 - 42, 0, true);
  }
  place_banner();
  banner->is_visible = true;
}

void Views::place_banner() {
  if (!banner) return;
  // In the window's band beside the view when there is one, else at the visible screen's edge.
  const auto band = lib_overlay::band();
  if (band.shown) {
    if (auto* layer = lib_overlay::band_layer(); layer && banner->parent() != layer) {
      banner->remove_self();
      layer->insert(banner);
    }
    banner->x = band.centre_x();
    banner->y = band.top ? band.y_bottom - k_banner_height / 2 : band.y_top + k_banner_height / 2;
    return;
  }
  auto& g = game::globals();
  // Also reached when the band goes away: the banner then moves from the band's layer back to the
  // stage.
  if (g.stage && banner->parent() != g.stage.get()) {
    banner->remove_self();
    g.stage->insert(banner);
  }
  const auto v = lib_overlay::visible_area();
  banner->x = (v.left + v.right) / 2;
  // y is the banner's centre, half its height of 50 inside the edge: with the visible bottom at
  // 360 it stands at 335, and with the top at 0 it stands at 25.
  banner->y = bottom_ ? v.bottom - k_banner_height / 2 : v.top + k_banner_height / 2;
}

void Views::draw_fullscreen(std::function<void()> on_close) {
  remove_fullscreen();
  auto& g = game::globals();
  if (!g.stage) return;
  const auto v = lib_overlay::visible_area();
  const double w = v.width(), h = v.height();
  fullscreen = std::make_shared<engine::display::Group>();
  fullscreen->name = "ad_fullscreen";
  // The group's origin is the middle of the visible area, so the close control further down ends
  // up with its centre 24 units in from the top right corner.
  fullscreen->x = v.left + w / 2;
  fullscreen->y = v.top + h / 2;
  auto back = std::make_shared<engine::display::Rect>(w, h);
  back->name = "ad_fullscreen_back";
  back->fill = {0.08f, 0.1f, 0.16f, 1};
  // The ad takes every touch, so the game beneath gets none.
  back->add_touch_listener([](const engine::TouchEvent&) { return true; });
  fullscreen->insert(back);
  add_picture(*fullscreen, "images/lib_ads/ad_fullscreen.png", 400, 250, "ad_fullscreen_picture");
  const Promoted game = promoted(turn_++);
  add_picture(*fullscreen, game.icon, 84, 116, "ad_fullscreen_icon", -100, -4);
  add_text(*fullscreen, game.name, 22, k_ink, "ad_fullscreen_name", -40, -52, false);
  add_text(*fullscreen, languages::get_text("ads_house_title"), 12, k_ink, "ad_fullscreen_title", -40, -12, false);
  add_picture(*fullscreen, "images/lib_ads/ad_button.png", 128, 40, "ad_fullscreen_button", 40, 48);
  add_text(*fullscreen, languages::get_text("ads_house_play_now"), 15, k_white, "ad_fullscreen_button_text", 40, 48, true);
  if (auto close = add_picture(*fullscreen, "images/lib_ads/ad_close.png", 32, 32, "ad_close", w / 2 - 24, -h / 2 + 24)) {
    std::weak_ptr<int> alive = alive_;
    close->add_touch_listener([alive, on_close = std::move(on_close)](const engine::TouchEvent& e) {
      if (alive.expired()) return false;
      if (e.phase == engine::TouchPhase::ended && on_close) on_close();
      return true;
    });
  }
  g.stage->insert(fullscreen);
}

// The text pointers go with the group, or follow_language would keep updating texts of a removed
// card. The next draw_banner finds no banner and builds one with the next game in turn.
void Views::remove_banner() {
  if (banner) banner->remove_self();
  banner.reset();
  banner_title_.reset();
  banner_play_.reset();
}

void Views::follow_language() {
  // A banner that stays up while the player picks another language speaks the new one.
  for (const auto& [text, key] : {std::pair{banner_title_.get(), "ads_house_banner_title"}, std::pair{banner_play_.get(), "ads_house_play"}})
    if (text) {
      std::string now = languages::get_text(key);
      if (text->text != now) text->text = std::move(now);
    }
}

void Views::remove_fullscreen() {
  if (fullscreen) fullscreen->remove_self();
  fullscreen.reset();
}

void Views::keep_on_top() {
  auto& g = game::globals();
  if (!g.stage || g.stage->children().empty()) return;
  // The banner follows the band as the window and the band change, and the player's language.
  if (banner) {
    place_banner();
    follow_language();
  }
  // The full-screen view stands above the banner, and both above the game.
  if (banner && banner->parent() == g.stage.get() && g.stage->children().back() != banner &&
      g.stage->children().back() != fullscreen)
    g.stage->to_front(banner.get());
  // Raising the banner first and this view second settles the order in one pass: from banner,
  // view, popup the stage goes to view, popup, banner and then to popup, banner, view. On the next
  // frame the view is last, and neither moves.
  if (fullscreen && fullscreen->parent() == g.stage.get() && g.stage->children().back() != fullscreen)
    g.stage->to_front(fullscreen.get());
}

bool fills() {
  const auto& s = game::globals().zerilo_settings;
  // Only a stored false turns filling off; a missing setting or another value leaves it on.
  // contains comes first because a const json object must not be indexed with a key it lacks.
  return !(s.contains("ads_fake_fill") && s["ads_fake_fill"] == false);
}

}  // namespace game::stand_in_ad_views
