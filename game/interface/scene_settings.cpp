/*
 * Builds the settings overlay: sliders and switches for sound and music, the language, the cloud
 * save, and notifications and video ads where the settings turn them on. The scene owns one
 * Overlay and makes its panel only after inserting it, since the panel's callbacks take weak
 * pointers to it. create_panel chooses the rows, init_controls then fills them from the session,
 * and switch_button_touch and the slider listeners write changes back. The cloud switch is also
 * corrected from outside, when a sign-in is cancelled or the app resumes. Before the overlay goes,
 * its app listener has to be removed.
 */
#include "game/interface/scene_settings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/tween/tween.hpp"
#include "engine/widgets/slider.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_cmp.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/services/lib_gpgs_local.hpp"
#include "game/services/lib_icloud.hpp"
#include "game/services/lib_notification.hpp"
#include "game/sound/sounds.hpp"

namespace game::scene_settings {

namespace hli = home_lib_interface;
using engine::display::Color;
using engine::display::Group;
using engine::display::NodePtr;

namespace {
constexpr double kPanelWidth = 424;
// A quarter of the panel's width, so each column has 212 to itself.
constexpr double kColumn = 106;  // the columns' centres left and right of the middle
const Color kTeal{54 / 255.f, 143 / 255.f, 153 / 255.f, 1};
const Json& settings() { return globals().zerilo_settings; }
bool on(const char* key) { return utils::is_true(settings(), key); }
std::string text_of(const char* key) { return hli::lang_text(key); }
}  // namespace

// Any one of the three settings makes room for the third line. That line lies 200 below the top,
// outside the lower panel of 197.5, so this condition and the rows chosen in create_panel have to
// agree.
double panel_height() {
  return !on("showAds") && !on("force_show_rewarded") && !on("push_notifications") ? 197.5 : 232.5;
}

double banner_clearance(double visible_top, double centre_y) {
  // A banner in the window's band beside the view leaves the whole screen to the panel.
  if (!on("showAds") || on("banners_disabled") || lib_overlay::band().shown) return 0;
  const double strip_end = visible_top + 50;
  const double panel_top = centre_y - panel_height() / 2;
  return panel_top < strip_end + 15 ? strip_end - panel_top + 15 : 0;
}

// The platform is asked first, so an itunes target gets the iCloud form even with
// local_game_services on. The cloud row and the handling of its switch both follow this answer.
std::string cloud_form() {
  if (utils::text_field(settings(), "targetPlatform") == "itunes") return "icloud";
  if (on("local_game_services")) return "local";
  return "google_play";
}

namespace {

class SettingsScene;

// The overlay object: the dimmed background behind, the panel in front.
class Overlay : public lib_object::LibObject {
 public:
  explicit Overlay(SettingsScene& scene) : scene_(scene) {}
  void create_panel();
  void init_controls();
  void check_gamenetwork();
  // Called by the scene before the overlay is destroyed. The id returns to 0, so a second call
  // does nothing.
  void on_destroy_overlay() {
    if (app_listener_ && globals().rt) globals().rt->remove_app_listener(app_listener_);
    app_listener_ = 0;
  }
  // Blocks the dimmer and the exit: true while the panel grows in, and again from the tap on the
  // exit onwards.
  bool is_touched = false;
  // The same switch as "google_play" in the map below. It stays null in the local form and when
  // there is no cloud row, so it is tested before use.
  std::shared_ptr<hli::UiSwitch> cloud_switch;
  std::map<std::string, std::shared_ptr<hli::UiSwitch>> switches;
  std::map<std::string, std::shared_ptr<engine::widgets::Slider>> sliders;
  lib_object::GroupPtr back, front;
  NodePtr bg;

 private:
  void switch_button_touch(const hli::TapEvent& e, const std::string& name);
  void add_switch(const std::string& name, Group& parent, double x, double y);
  void add_slider(const std::string& name, Group& parent, double x, double y);
  void add_label(const std::string& text, Group& parent, double x, double y, double fit = 0);
  void build_cloud_row(Group& p, double x, double y);
  void build_language_row(Group& p, double x, double y);
  void close();
  // The scene owns the overlay, so this reference does not outlive its target while the overlay
  // stays with the scene.
  SettingsScene& scene_;
  std::uint64_t app_listener_ = 0;
};

class SettingsScene : public GameScene {
 public:
  SettingsScene() {
    // A cancelled sign-in leaves the switch on, so it is set again from the real connection.
    on_signin_cancelled = [this] {
      if (overlay && overlay->cloud_switch) overlay->check_gamenetwork();
    };
  }
  void create(const engine::scene::SceneEvent&) override {
    // A second create takes down the old overlay first, and with it the old app listener.
    if (overlay) destroy_overlay();
    overlay = std::make_shared<Overlay>(*this);
    overlay->name = "settings_overlay";
    view()->insert(overlay);
    // Kept out of the constructor because it calls shared_from_this, which works only once a
    // shared pointer owns the overlay.
    overlay->create_panel();
    // The value at opening, compared with the session's when the scene hides.
    show_video = utils::is_true(globals().session, "show_video");
  }
  void show(const engine::scene::SceneEvent& e) override {
    if (e.phase == engine::scene::Phase::did) is_loaded = true;
  }
  void hide(const engine::scene::SceneEvent& e) override {
    if (e.phase == engine::scene::Phase::will) {
      is_loaded = false;
      // The preload is asked for once on leaving, and only if the choice really changed; switching
      // there and back posts nothing.
      if (show_video != utils::is_true(globals().session, "show_video"))
        globals().rt->bus().post("rewarded_video_event", {{"action", "preload"}});
      return;
    }
    if (auto* c = globals().composer) c->remove_scene("scene_settings");
  }
  void destroy(const engine::scene::SceneEvent&) override { destroy_overlay(); }
  void destroy_overlay() {
    if (!overlay) return;
    // The listener goes first, while the overlay is still whole; the scene's own pointer is
    // dropped last.
    overlay->on_destroy_overlay();
    overlay->destroy();
    overlay->remove_self();
    overlay.reset();
  }
  std::shared_ptr<Overlay> overlay;
  bool is_loaded = false;
  bool show_video = false;
};

void Overlay::close() { hli::show_settings(false); }

// With fit at 0 the width is free. Otherwise a wider text is scaled down to it: 200 wide with a
// fit of 163 gives 0.815.
void Overlay::add_label(const std::string& text, Group& parent, double x, double y, double fit) {
  auto t = hli::new_text(text, 12, &parent);
  t->color = kTeal;
  t->x = x;
  t->y = y;
  if (fit > 0 && t->width() > fit) t->x_scale = t->y_scale = fit / t->width();
}

// The name is the key by which init_controls finds the switch and switch_button_touch chooses what
// to do, so it has to match the names used there.
void Overlay::add_switch(const std::string& name, Group& parent, double x, double y) {
  auto sw = hli::new_ui_switch({{"def_id", 1}}, [this, name](const hli::TapEvent& e) { switch_button_touch(e, name); });
  sw->name = name;
  sw->x = x;
  sw->y = y;
  parent.insert(sw);
  switches[name] = sw;
  if (name == "google_play") cloud_switch = sw;
}

// The name also selects the volume that is set. x is the middle of the track, while the slider is
// placed by its left end, hence the half length taken off.
void Overlay::add_slider(const std::string& name, Group& parent, double x, double y) {
  constexpr double kLength = 110;
  auto track = std::make_shared<engine::display::Rect>(kLength, 8, 4);
  track->fill = {0.91f, 0.87f, 0.81f, 1};
  track->stroke = {0.196f, 0.125f, 0.094f, 1};
  track->stroke_width = 1.25;
  auto handle = hli::new_image({{"image", "images/interface/slider_handle.png"}, {"width", 22}, {"height", 22}});
  engine::widgets::SliderOptions o;
  o.id = "slider_" + name;
  o.length = kLength;
  o.track = track;
  o.handle = handle;
  o.listener = [name](const engine::widgets::SliderEvent& e) {
    // The slider runs in hundredths, so 35 sets a volume of 0.35. The volume follows the drag, but
    // the session is saved only at its end, not at each move.
    sounds::setVolumes(name, e.value / 100.0);
    if (e.phase == "ended") utils::saveSession();
  };
  auto s = engine::widgets::Slider::make(engine::widgets::Context(*globals().rt, lib_object::tweens()), o);
  s->name = "slider_" + name;
  s->x = x - kLength / 2;
  s->y = y;
  parent.insert(s);
  sliders[name] = s;
}

// The local form gets a single info icon; the other two get a switch with a save and a load icon.
void Overlay::build_cloud_row(Group& p, double x, double y) {
  const std::string form = cloud_form();
  const std::string title = form == "icloud" ? "iCloud"
                            : form == "local" ? (text_of("gs_local_title").empty() ? "GAME BACKUP" : text_of("gs_local_title"))
                                              : text_of("settings_google_play");
  add_label(title, p, x, y - 22, 163);
  auto icon = [&](const std::string& image, double ix, double w, double h) {
    auto n = hli::new_image({{"image", "images/interface/" + image + ".png"}, {"width", w}, {"height", h}, {"x", ix}, {"y", y + 8}}, &p);
    n->name = image;
    return n;
  };
  // Captures nothing, so the icon listeners can hold copies of it. Without a connection a tap does
  // not save or load: it signs out and starts a new sign-in, and the player has to tap again
  // afterwards.
  auto save_or_load = [](bool save) {
    auto* f = lib_gamenetworks::facade();
    if (!f) return;
    const std::string name = utils::text_field(settings(), "snapshot_file_name");
    if (f->is_connected()) {
      utils::loading_screen(true);
      if (save) f->check_load_game(name);
      else f->load_game(name, nullptr, false);
    } else {
      f->signout();
      f->user_signin();
    }
  };
  // Acts as soon as the touch begins, unlike the dimmer and the exit, which wait for its end.
  auto on_begin = [](const NodePtr& n, std::function<void()> act) {
    n->add_touch_listener([act](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchPhase::began) act();
      return true;
    });
  };
  if (form == "local") {
    auto info = icon("button_info", x, 30, 30);
    // Held weakly because the listener belongs to the icon itself.
    std::weak_ptr<engine::display::Node> alive = info;
    on_begin(info, [alive] {
      auto n = alive.lock();
      if (!n) return;
      ui_effects::BounceParams b;
      b.times = {50, 50, 50, 50};
      b.scales = {0.9, 1.1, 0.95, 1};
      b.callback = [] {
        if (auto* f = lib_gamenetworks::facade()) f->check_load_game(utils::text_field(settings(), "snapshot_file_name"));
      };
      ui_effects::bounce(n, b);
    });
    // Leaves before the switch is made, so cloud_switch stays null in this form.
    return;
  }
  add_switch("google_play", p, x - 45, y + 8);
  const std::string prefix = form == "icloud" ? "icloud_icon_" : "cloud_icon_";
  on_begin(icon(prefix + "save", x + 10, 32, 28), [save_or_load] { save_or_load(true); });
  on_begin(icon(prefix + "load", x + 48, 32, 28), [save_or_load] { save_or_load(false); });
  if (form == "google_play") icon("ui_googleplay_small", x + 78, 20, 20);
}

void Overlay::build_language_row(Group& p, double x, double y) {
  add_label(text_of("settings_language"), p, x, y - 22);
  const Json& langs = languages::list();
  // The stored index counts from 1, and anything lower is raised to 1. An index past the end gives
  // an empty entry: no flag and an empty name.
  const std::size_t idx = static_cast<std::size_t>(std::max(1.0, globals().session.value("language_index", 1.0)));
  const Json entry = langs.is_array() && idx <= langs.size() ? langs[idx - 1] : Json::object();
  auto frame = std::make_shared<Group>();
  frame->name = "language_frame";
  frame->x = x;
  frame->y = y + 8;
  p.insert(frame);
  hli::new_image({{"image", "images/interface/ui_frame1_all.png"}, {"width", 150}, {"height", 34}}, frame.get());
  if (!utils::text_field(entry, "icon").empty())
    hli::new_image({{"image", utils::text_field(entry, "icon")}, {"width", 26}, {"height", 18}, {"x", -56}}, frame.get());
  auto name = hli::new_text(utils::text_field(entry, "name"), 12, frame.get());
  name->color = kTeal;
  // Between the flag (to -43) and the arrow (from 55), a few units clear of each.
  name->x = 6;
  // 88 centred on 6 spans -38 to 50, which keeps 5 clear of the flag and of the arrow.
  hli::fit_width(name, 88);
  auto arrow = hli::new_image({{"image", "images/interface/next_level/ui_levels_list_dot.png"}, {"width", 10}, {"height", 10}, {"x", 60}}, frame.get());
  arrow->rotation = 90;
  arrow->name = "language_arrow";
  // An entry without its own index is known by its position in the list. It is handed to the menu
  // as text.
  const Json index = entry.value("index", Json(idx));
  frame->add_touch_listener([index](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::ended) return true;
    if (auto& hud = hli::main_interface()) hud->show_dropdown_menu(true, "language", index.dump(), "settings");
    return true;
  });
}

// The order matters: the rows come before init_controls, which looks them up, and the version
// label waits until the overlay has been moved clear of a banner.
void Overlay::create_panel() {
  auto& rt = *globals().rt;
  auto& screen = rt.screen();
  const double cx = lib_dimensions::center_x(), cy = lib_dimensions::center_y();
  // The back layer is added first so that the dimmer lies under the panel.
  back = add_layer("back");
  front = add_layer("front");
  bg = hli::new_image({{"image", "images/minigames/ui_minigames/ui_mg_bg.png"},
                       {"width", screen.actual_content_width()},
                       {"height", screen.actual_content_height()}},
                      back.get());
  bg->name = "settings_bg";
  bg->alpha = 0;
  bg->add_touch_listener([this](const engine::TouchEvent& e) {
    // A tap beside the panel closes it only when no bounce is running.
    if (e.phase == engine::TouchPhase::ended && !is_touched) close();
    return true;
  });
  front->x = cx;
  front->y = cy;
  const double h = panel_height();
  const double top = -h / 2;
  // Hung under the panel's lower edge, behind it.
  auto behind = std::make_shared<Group>();
  // Inserted before the frame, so the frame covers the upper part of what hangs here.
  front->insert(behind);
  auto frame = hli::new_ui_bg_box({{"def_id", "round"}, {"width", kPanelWidth}, {"height", h}});
  frame->name = "settings_frame";
  // Takes touches on the panel, which would otherwise fall through to the dimmer and close it.
  frame->add_touch_listener([](const engine::TouchEvent&) { return true; });
  front->insert(frame);
  auto title = hli::new_text(text_of("settings_title"), 16, front.get());
  title->name = "settings_title";
  title->color = kTeal;
  title->y = top + 22;
  hli::new_image({{"image", "images/minigames/ui_minigames/ui_mg_line.png"}, {"width", 170}, {"height", 1}, {"y", top + 43}}, front.get());

  // The two columns' places and the third line.
  const double place1 = top + 85, place2 = top + 150, third = top + 200;
  const bool cloud = static_cast<bool>(globals().gamenetworks);
  const bool notif = on("push_notifications");
  const bool video = !on("showAds") && on("force_show_rewarded");
  const bool neither = !on("showAds") && !on("force_show_rewarded");
  // Usually the language and the cloud fill the left column, and sound and music the right.
  double sound_x = kColumn, sound_y = place1;
  double notif_x = -kColumn, notif_y = third;
  // Without the cloud row its place on the left is free: sound moves there and music moves up to
  // the top right.
  if (!cloud && !neither) {
    sound_x = -kColumn;
    sound_y = place2;
  }
  // Here the right end of the third line is free for the notifications. The video row cannot claim
  // it too, because it needs force_show_rewarded, which is off in this case.
  if (!cloud && neither) {
    notif_x = kColumn;
  }
  // Follows from the sound's place, so the two cannot land on the same spot.
  const double music_x = kColumn, music_y = sound_x == kColumn ? place2 : place1;
  // One name ties the slider, the switch and the stored volume together. In the right column the
  // slider spans 31 to 141 and the switch is centred at 176.
  auto row = [&](const char* label_key, const std::string& name, double x, double y) {
    add_label(text_of(label_key), *front, x, y - 22);
    add_slider(name, *front, x - 20, y + 8);
    add_switch(name, *front, x + 70, y + 8);
  };
  row("settings_sounds", "sound", sound_x, sound_y);
  row("settings_music", "music", music_x, music_y);
  if (notif) {
    add_label(text_of("settings_notificat"), *front, notif_x - 30, notif_y);
    add_switch("notifications", *front, notif_x + 70, notif_y);
  }
  if (video) {
    add_label(text_of("settings_video_ads"), *front, kColumn - 30, third);
    add_switch("video_ads", *front, kColumn + 70, third);
  }
  if (cloud) build_cloud_row(*front, -kColumn, place2);
  build_language_row(*front, -kColumn, place1);

  if (!on("hide_privacy_button")) {
    auto privacy = hli::new_privacy_button();
    privacy->name = "button_privacy";
    privacy->flip();
    privacy->x = 0;
    privacy->y = h / 2 + 8;
    behind->insert(privacy);
  }
  auto exit = hli::new_image({{"image", "images/minigames/ui_minigames/ui_mg_cancel.png"},
                              {"width", 27}, {"height", 27}, {"x", kPanelWidth / 2 - 4}, {"y", top + 4}},
                             front.get());
  exit->name = "ui_mg_cancel";
  std::weak_ptr<engine::display::Node> exit_alive = exit;
  exit->add_touch_listener([this, exit_alive](const engine::TouchEvent& e) {
    auto n = exit_alive.lock();
    if (e.phase != engine::TouchPhase::ended || is_touched || !n) return true;
    // Set before the bounce, so a second tap cannot start another one. It is not cleared again,
    // since the bounce ends in closing.
    is_touched = true;
    sounds::play_sound("button_sound");
    ui_effects::BounceParams b;
    b.times = {50, 50, 50, 50};
    b.scales = {0.9, 1.1, 0.95, 1};
    b.callback = [this] { close(); };
    ui_effects::bounce(n, b);
    return true;
  });
  if (on("show_cmp") && lib_cmp::is_subject_to_gdpr()) {
    auto gdpr = hli::new_image({{"image", "images/gdpr/gdpr_selko_off.png"}, {"width", 35}, {"height", 26},
                                {"x", -kColumn - 60}, {"y", h / 2 + 10}},
                               behind.get());
    gdpr->name = "gdpr_selko";
    gdpr->add_touch_listener([](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchPhase::ended) lib_cmp::show_gdpr_settings();
      return true;
    });
  }

  // Has to follow the rows, as it sets only switches and sliders already in the maps.
  init_controls();

  // Opening: the taps wait for the bounce.
  is_touched = true;
  engine::tween::Params fade(150);
  lib_object::tweens().to(bg, {{"alpha", 0.5}}, fade);
  front->x_scale = front->y_scale = 0;
  ui_effects::BounceParams grow;
  grow.times = {120, 80, 50};
  grow.scales = {1.1, 0.95, 1};
  grow.start_scale_x = grow.start_scale_y = 0;
  std::weak_ptr<engine::display::Node> self = shared_from_this();
  grow.callback = [this, self] {
    // Only now do the dimmer and the exit answer; the weak pointer covers an overlay closed while
    // it was still growing.
    if (!self.expired()) is_touched = false;
  };
  ui_effects::bounce(front, grow);

  const double shift = banner_clearance(screen.screen_origin_y(), cy);
  // The shift goes to the whole overlay and not to the front layer, whose place is set anew
  // whenever the window changes; a shift kept there would be lost.
  if (shift > 0) y += shift;
  // The dimmer covers the whole view, where the overlay stands, and the panel stands at the
  // view's middle, at any shape of the window.
  window_edges::cover_view(bg);
  std::weak_ptr<engine::display::Node> alive = shared_from_this();
  window_edges::follow(shared_from_this(), [this, alive] {
    if (alive.expired()) return;
    front->x = lib_dimensions::center_x(), front->y = lib_dimensions::center_y();
  });
  // The version label, once the overlay has its place: the visible screen's bottom-left corner.
  timers.set("version", lib_object::timers().after(0, guard([this](const engine::TimerEvent&) {
    const auto v = lib_overlay::visible_area();
    std::string version = utils::text_field(settings(), "app_version");
    const std::string platform = utils::text_field(settings(), "targetPlatform");
    // The version is followed by the platform's first letter: "1.4" on "play" reads "1.4.p". An
    // empty platform adds just the dot.
    auto label = std::make_shared<engine::display::Text>(version + "." + platform.substr(0, 1), "", 8);
    label->name = "version_label";
    label->anchor_x = 0;
    label->anchor_y = 1;
    // The visible area is in the view's coordinates and the label is a child of the overlay, so
    // the overlay's own place is taken off. Otherwise a banner's shift would push the label down
    // as well.
    label->x = v.left + 2 + utils::get_safe_offset() - x;
    label->y = v.bottom - 1 - y;
    insert(label);
    window_edges::keep(shared_from_this(), window_edges::Objects({label}));
  })));
}

void Overlay::init_controls() {
  const Json& s = globals().session;
  // Names whose row was not built are passed over, so the calls below need not know which rows
  // exist.
  auto set = [&](const char* name, bool v) {
    if (auto it = switches.find(name); it != switches.end()) it->second->set_selected(v);
  };
  set("sound", utils::is_true(s, "sound"));
  set("music", utils::is_true(s, "music"));
  set("notifications", utils::is_true(s, "notifications"));
  set("video_ads", utils::is_true(s, "show_video"));
  if (cloud_switch) {
    if (cloud_form() == "icloud") {
      // Shown as on only when the player chose it, there is a backend and it is connected; the
      // stored choice alone is not enough.
      cloud_switch->set_selected(utils::is_true(s, "icloud_connected") && lib_icloud::backend() &&
                                 lib_icloud::state().is_connected);
    } else {
      check_gamenetwork();
    }
  }
  for (const char* name : {"sound", "music"})
    if (auto it = sliders.find(name); it != sliders.end())
      it->second->set_value(static_cast<int>(std::lround(s.value(std::string(name) + "_volume", 1.0) * 100)));
  auto* rt = globals().rt;
  // Takes away an earlier listener first, so that a repeated call does not leave two.
  if (app_listener_) rt->remove_app_listener(app_listener_);
  std::weak_ptr<engine::display::Node> self = shared_from_this();
  app_listener_ = rt->on_app_event([this, self](engine::AppEvent e) {
    // The connection may have changed while the app was in the background, so the switch is read
    // again on return.
    if (!self.expired() && e == engine::AppEvent::resume) check_gamenetwork();
  });
}

// Makes the switch and the stored "gpgs" follow the real connection, on the "play" target only. It
// posts the sign-in event each time it finds a connection, so listeners get it at opening and on
// resume too, not just after a new sign-in.
void Overlay::check_gamenetwork() {
  if (utils::text_field(settings(), "targetPlatform") != "play" || !cloud_switch) return;
  auto& gn = globals().gamenetworks;
  if (!gn) return;
  const bool connected = gn->is_connected();
  cloud_switch->set_selected(connected);
  globals().session["gpgs"] = connected;
  utils::saveSession();
  if (connected) globals().rt->bus().post("gameServicesEvent", {{"action", "user_signin"}, {"status", "true"}});
}

void Overlay::switch_button_touch(const hli::TapEvent& e, const std::string& name) {
  auto sw = std::dynamic_pointer_cast<hli::UiSwitch>(e.object);
  const bool state = sw ? sw->is_selected : false;
  // Switching off clicks, except for music. The click comes before the branches below, so it is
  // started before toggleSound(false) runs.
  if (!state && name != "music") sounds::play_sound("button_sound");
  auto& session = globals().session;
  if (name == "sound") {
    sounds::toggleSound(state);
  } else if (name == "music") {
    sounds::toggleMusic(state);
  } else if (name == "video_ads") {
    // Only stored here; the scene compares it on hiding and asks for the preload then.
    session["show_video"] = state;
    utils::saveSession();
  } else if (name == "notifications") {
    session["notifications"] = state;
    utils::saveSession();
    // The choice is saved even when the library is not loaded; only registering and cancelling
    // depend on it.
    if (lib_notification::is_loaded()) {
      if (state) lib_notification::register_notifications();
      else lib_notification::cancel_notifications();
    }
  } else if (name == "google_play" && globals().gamenetworks) {
    auto& gn = globals().gamenetworks;
    if (cloud_form() == "icloud") {
      const bool usable = lib_icloud::backend() && lib_icloud::state().is_connected;
      // Turning it on without a usable iCloud is refused: false is stored, the switch goes back to
      // off and the warning is shown.
      const bool v = state && usable;
      session["icloud_connected"] = v;
      utils::saveSession();
      if (sw) sw->set_selected(v);
      if (!usable) gn->show_cloud_warning();
    } else {
      if (state) gn->user_signin();
      else if (auto* f = lib_gamenetworks::facade()) f->user_signout();
      else gn->signout();
      // Stores what the player asked for, before the sign-in has an outcome. check_gamenetwork
      // later replaces it with the real state.
      session["gpgs"] = state;
      utils::saveSession();
    }
  }
}

}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  // Registers once; each time the scene is made, the factory gives a new one without an overlay,
  // which create then builds.
  if (!composer.has_scene("scene_settings"))
    composer.register_scene("scene_settings", [] { return std::make_shared<SettingsScene>(); });
}

}  // namespace game::scene_settings
