/*
 * Asks a server whether a notice is due, shows it as a strip on the stage and records that it was
 * seen. init() sends the request unless the seen file exists, on_answer() turns the reply into
 * either that file or a call of show_notice(), and the Notice then runs its own fade, closing and
 * reports. The shared State holds the pending request, the current strip, the frame listener and
 * the scene hook. Leaving the served scene calls destroy(), which releases them. The ad banner is
 * hidden when a strip is built and asked back when it is destroyed.
 */
#include "game/lib_ads/lib_gdpr_notice.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/native/http.hpp"
#include "engine/core/json_file.hpp"
#include "engine/native/native.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/lib_ads/parental_gate.hpp"

namespace game::lib_gdpr_notice {
namespace {

// init() tests only that this file exists, so its content doesn't matter.
constexpr const char* kSeenFile = "gdpr_notice.json";
// Height of one text line in content units, and the length of both fades in milliseconds.
constexpr double kLine = 13, kFade = 50;

// The three number handles use 0 for "none". `running` lets on_answer() drop a reply that arrives
// after destroy(), while `loaded` stays set so that start() works once.
struct State {
  bool loaded = false;
  bool running = false;
  std::shared_ptr<Notice> notice;
  std::uint64_t request = 0;
  std::uint64_t frame_listener = 0;
  std::uint64_t scene_hook = 0;
  std::string scene;  // the scene served
};
State& state() { return globals().module<State>(); }

void log(const std::string& line) { utils::debug_print("LIB_GDPR_NOTICE", line); }

void stop_frame_listener() {
  State& s = state();
  if (s.frame_listener && globals().rt) globals().rt->remove_stage(s.frame_listener);
  s.frame_listener = 0;
}

// Prefers the setting `more_games_app_id`, then the part of `sku` after its last dot:
// "com.tolvy.pet" gives "pet". A sku without a dot, or ending in one, is used whole, and an empty
// one gives "no_name".
std::string app_id() {
  const Json& st = globals().zerilo_settings;
  std::string id = settings::text(st, "more_games_app_id");
  if (!id.empty()) return id;
  const std::string sku = settings::text(st, "sku");
  if (sku.empty()) return "no_name";
  const auto dot = sku.rfind('.');
  if (dot == std::string::npos || dot + 1 == sku.size()) return sku;
  return sku.substr(dot + 1);
}

std::string text_of(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return utils::number_text(v.get<double>());
  return v.is_null() ? "" : v.dump();
}

// A missing field and one that yields no number both count as 0, which the callers treat as "off".
double number_of(const Json& doc, const char* key) {
  return doc.contains(key) ? engine::native::json_number(doc[key]).value_or(0) : 0;
}

void write_seen() {
  log("Save localy");
  utils::saveTable(Json{{"seen", true}}, kSeenFile);
}

// Sends a report; `done` hears whether it went through.
void report(const std::string& action, std::function<void(bool ok)> done = nullptr) {
  auto& g = globals();
  const std::string url = request_url(action);
  // Without a host or a network layer `done` hears false before report() returns, so the seen file
  // isn't written in that case.
  if (url.empty() || !g.native) {
    if (done) done(false);
    return;
  }
  log(url);
  // A server error answers the request too, but the report did not go through.
  g.native->http.get(url, [done](const engine::native::HttpEvent& e) {
    if (done) done(!e.is_error && e.status >= 200 && e.status <= 299);
  });
}

// Chains three steps, each started by the one before: the parental gate, a yes/no alert, then the
// browser. The notice is held weakly because it can be closed while the gate is open; the game's
// own privacy address is used then.
void ask_privacy(std::weak_ptr<Notice> weak) {
  parental_gate::Params p;
  p.success_callback = [weak] {
    auto n = weak.lock();
    const std::string url = n ? n->options.privacy_url : privacy_address("");
    engine::native::AlertOptions o;
    o.title = languages::get_text("gs_confirm");
    o.text = languages::get_text("gdpr_privacy_question");
    o.buttons = {languages::get_text("native_no"), languages::get_text("native_yes")};
    lib_system_ui::show_alert(o, [url](const engine::native::AlertAnswer& a) {
      // Answers count from 1 in button order, so 2 is "yes". Any other answer, or an empty
      // address, opens nothing.
      if (a.index != 2 || url.empty()) return;
      auto* native = globals().native;
      if (native) native->launcher.open_url(url);
    });
  };
  parental_gate::show_dialog(p);
}

}  // namespace

// Each line adds 13 to a base of 10. One line gives a height of 23, which is under 26, so its
// offset grows to 10 + 3 = 13; from two lines (height 36) the offset stays 10.
Lines lines_for(int count) {
  Lines l;
  l.height = count * kLine + 10;
  l.offset = l.height < 26 ? 10 + (26 - l.height) : 10;
  return l;
}

// Centres are 13 apart and measured from the strip's middle. For three lines the first is 10 / 2 +
// (0 - 1.5) * 13 = -14.5, and the next ones are -1.5 and 11.5.
std::vector<double> line_centres(int count) {
  const Lines l = lines_for(count);
  std::vector<double> out;
  for (int i = 1; i <= count; ++i) out.push_back(l.offset / 2 + (i - 1 - count / 2.0) * kLine);
  return out;
}

// Both candidates pass the same address check, so a setting with a plain http address is refused
// as well. The result is then empty, which ask_privacy() takes as nothing to open.
std::string privacy_address(const std::string& from_server) {
  if (engine::native::web_address_allowed(from_server, false)) return from_server;
  if (!from_server.empty()) log("not an https address, the game's own privacy page opens instead: " + from_server);
  const std::string own = settings::text(globals().zerilo_settings, "privacy_policy_url");
  return engine::native::web_address_allowed(own, false) ? own : "";
}

std::string request_url(const std::string& action) {
  auto& g = globals();
  const Json& st = g.zerilo_settings;
  const std::string host = settings::text(st, "gdpr_notice_host");
  if (host.empty()) return "";
  std::vector<std::pair<std::string, std::string>> q{{"store", text_of(st.value("targetPlatform", Json("")))},
                                                     {"app", app_id()},
                                                     {"bid", settings::text(st, "sku")},
                                                     {"fv", settings::flag(st, "showAds") ? "0" : "1"}};
  // Left out for the configuration request; its presence is what makes the request a report.
  if (!action.empty()) q.emplace_back("action", action);
  return settings::network_mode(st) + host + "/get_gdpr_config.php" + engine::native::query_string(q);
}

// destroy() doesn't clear `loaded`, so a later start() does nothing, while a direct init() can run
// the module again.
void start() {
  State& s = state();
  if (s.loaded) return;
  s.loaded = true;
  init();
}

bool started() { return state().loaded; }

void init() {
  auto& g = globals();
  State& s = state();
  log("init()");
  s.running = true;
  // Only the request depends on the file; the scene hook below is added either way.
  if (!utils::fileExists(kSeenFile)) {
    const std::string url = request_url();
    if (!url.empty() && g.native) {
      log("get_remote_data() " + url);
      // A second init() replaces the pending request, so one answer at most reaches on_answer().
      if (s.request) g.native->http.cancel(s.request);
      s.request = g.native->http.get(url, [](const engine::native::HttpEvent& e) { on_answer(e); });
    }
  }
  auto* composer = g.composer;
  if (!composer || composer->current_name().empty()) {
    log("ERROR NO SCENE");
    return;
  }
  s.scene = composer->current_name();
  s.scene_hook = composer->add_hook(engine::scene::HookKind::goto_scene, [](const engine::scene::HookEvent& e) {
    State& st = state();
    auto* c = globals().composer;
    // Going to the served scene again doesn't count as leaving it.
    if (st.running && c && c->current_name() == st.scene && e.name != st.scene) destroy();
  });
}

void destroy() {
  auto& g = globals();
  State& s = state();
  log("destroy()");
  // Cleared first, so an answer that still comes through is ignored.
  s.running = false;
  if (s.request && g.native) g.native->http.cancel(s.request);
  s.request = 0;
  // The local copy is needed because Notice::destroy() resets `s.notice` while it runs.
  if (auto n = s.notice) n->destroy();
  stop_frame_listener();
  if (s.scene_hook && g.composer) g.composer->remove_hook(s.scene_hook);
  s.scene_hook = 0;
}

std::shared_ptr<Notice> notice() { return state().notice; }

void on_answer(const engine::native::HttpEvent& e) {
  State& s = state();
  // The request is finished, so its handle must not be cancelled later.
  s.request = 0;
  if (!s.running) {
    log("Not initialized on callback");
    return;
  }
  // A failed download leaves the seen file unwritten, so the next init() asks again.
  if (e.is_error) {
    log("data download error!");
    return;
  }
  const auto doc = engine::native::parse_json(e.body);
  if (!doc || !doc->is_object() || !doc->contains("t")) {
    engine::log::always("LIB_GDPR_NOTICE", "an answer without a notice text is ignored");
    return;
  }
  const std::string t = text_of((*doc)["t"]);
  // The text "e" is a marker, not a notice: nothing is shown, and the seen file stops further
  // requests.
  if (t == "e") {
    log("Not in EU");
    write_seen();
    return;
  }
  Options o;
  o.text = t;
  o.close_time = number_of(*doc, "ttc");
  o.y_offset = number_of(*doc, "y");
  o.privacy_url = privacy_address(doc->contains("pp") ? text_of((*doc)["pp"]) : "");
  // Any positive number turns on the "open" and "close" reports; a missing `n` leaves them off.
  o.notify = number_of(*doc, "n") > 0;
  show_notice(o);
}

namespace {

// The strip across the whole view at its top, its lines narrowed to fit and its close button
// by its right end: when it is built and again whenever the window takes another shape.
void lay_out(Notice& n, int count) {
  auto& g = globals();
  const Lines l = lines_for(count);
  const auto visible = lib_overlay::visible_area();
  const double width = visible.width();
  double top = visible.top + n.options.y_offset;
  // Outside landscape the strip moves down by the larger of the top and bottom insets.
  if (settings::text(g.zerilo_settings, "orientation") != "landscape")
    top += std::max(g.device.inset_top, g.device.inset_bottom);
  n.x = (visible.left + visible.right) / 2;
  // The strip's origin is its middle: with top 0 and one line, y is 11.5 and the strip covers 0 to
  // 23.
  n.y = top + l.height / 2;
  if (auto it = n.items.find("bg"); it != n.items.end()) it->second->set_width(width);
  std::vector<engine::display::NodePtr> texts;
  double widest = 0;
  for (int i = 1; i <= count; ++i)
    if (auto it = n.items.find("line_" + std::to_string(i)); it != n.items.end()) {
      texts.push_back(it->second);
      widest = std::max(widest, it->second->width());
    }
  const double room = width - 30, scale = widest > room ? room / widest : 1;
  for (auto& t : texts) t->x_scale = t->y_scale = scale;
  const double side = std::max(g.device.inset_left, g.device.inset_right);
  // Counted from the strip's middle: 320 wide with no side inset puts the button at 160 - 13 =
  // 147.
  if (auto it = n.items.find("close"); it != n.items.end()) it->second->x = width / 2 - 13 - side;
}

}  // namespace

std::shared_ptr<Notice> show_notice(const Options& options) {
  auto& g = globals();
  State& s = state();
  // Must come before hide_banner(), because destroying the old strip asks for the banner again.
  if (auto old = s.notice) old->destroy();
  if (g.lib_ads) g.lib_ads->hide_banner();
  stop_frame_listener();
  auto n = std::make_shared<Notice>();
  n->name = "gdpr_notice";
  n->options = options;
  s.notice = n;
  if (g.rt) {
    // The listener holds the strip weakly, so it doesn't keep a closed one alive.
    std::weak_ptr<Notice> wn = n;
    s.frame_listener = g.rt->on_enter_frame([wn](const engine::FrameInfo&) {
      auto me = wn.lock();
      auto* stage = globals().stage.get();
      // Repeated each frame because dialogs opened later, such as the parental gate, would
      // otherwise cover the strip.
      if (me && stage && me->parent() == stage) stage->to_front(me.get());
    });
  }

  std::vector<std::string> lines;
  for (std::size_t from = 0;;) {
    // Looks for the two characters backslash and n, not for a line break. "a\nb" written that way
    // gives two lines, and a text without the pair, even an empty one, gives one.
    const auto at = options.text.find("\\n", from);
    lines.push_back(options.text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 2;
  }
  const int count = int(lines.size());
  const Lines l = lines_for(count);
  // The width of 1 is only a start value; lay_out() sets the real one.
  auto bg = std::make_shared<engine::display::Rect>(1, l.height);
  bg->name = "gdpr_notice_bg";
  bg->fill = {0, 0, 0, 0.6f};
  n->insert(bg);
  n->items["bg"] = bg;
  std::weak_ptr<Notice> weak = n;
  bg->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto me = weak.lock();
    // Once the close button has set `clicked`, a tap on the fading strip no longer opens the gate.
    if (me && e.phase == engine::TouchPhase::ended && !me->clicked) ask_privacy(weak);
    return true;
  });

  const auto centres = line_centres(count);
  for (int i = 0; i < count; ++i) {
    auto t = std::make_shared<engine::display::Text>(lines[std::size_t(i)], "native.systemFontBold", 10);
    t->name = "gdpr_notice_line";
    t->align = engine::display::TextAlign::center;
    t->y = centres[std::size_t(i)];
    n->insert(t);
    n->items["line_" + std::to_string(i + 1)] = t;
  }

  auto made = lib_object::LibObject::add_image(
      Json{{"image", "images/gdpr_notice/cancel.png"}, {"width", 25}, {"height", 25}, {"y", -l.height / 2 + 13}}, n.get());
  made.object->name = "gdpr_notice_close";
  n->items["close"] = made.object;
  made.object->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto me = weak.lock();
    if (me && e.phase == engine::TouchPhase::began && !me->clicked) {
      // Set before close() so that further touches on the button don't start the fade again.
      me->clicked = true;
      me->close();
    }
    return true;
  });
  // Needs the items "bg", "line_1" onwards and "close" to be registered already, since it finds
  // them by name.
  lay_out(*n, count);
  window_edges::follow(n, [weak, count] {
    if (auto me = weak.lock()) lay_out(*me, count);
  });

  if (g.stage) g.stage->insert(n);
  n->alpha = 0;
  engine::tween::Params fade(kFade, "inSine");
  fade.on_complete = [weak] {
    auto me = weak.lock();
    if (!me || me->destroyed()) return;
    // Reached only by a completed fade-in. close() cancels that transition, so a strip closed
    // earlier writes no seen file and sends no "open" report.
    me->faded_in = true;
    if (me->options.notify) {
      report("open", [](bool ok) {
        // With reports on, the file waits for the server to accept "open"; after a failure a later
        // init() asks again.
        if (ok) write_seen();
      });
    } else {
      write_seen();
    }
  };
  // Stored under the name that close() cancels, so the two fades can't work on alpha at once.
  n->transitions.set("fade", lib_object::tweens().to(n, {{"alpha", 1}}, fade));
  if (options.close_time > 0 && g.rt)
    n->timers.set("close", g.rt->timers().after(options.close_time, [weak](const engine::TimerEvent&) {
      if (auto me = weak.lock()) me->close();
    }, 1, "gdpr notice"));
  return n;
}

// Starts the fade-out and returns at once; destroy() follows when the fade completes. A strip
// already destroyed is left alone.
void Notice::close() {
  if (destroyed()) return;
  cancel_transition("fade");
  std::weak_ptr<Notice> weak = std::static_pointer_cast<Notice>(shared_from_this());
  engine::tween::Params fade(kFade, "outSine");
  fade.on_complete = [weak] {
    if (auto me = weak.lock()) me->destroy();
  };
  transitions.set("fade", lib_object::tweens().to(shared_from_this(), {{"alpha", 0}}, fade));
}

void Notice::destroy() {
  if (destroyed()) return;
  auto& g = globals();
  State& s = state();
  // `s.notice` may be the last owner, so without this the reset below could delete the object
  // while its method still runs.
  auto keep = shared_from_this();
  // A strip that isn't the current one must not stop the listener or clear the pointer of the one
  // now shown.
  if (s.notice.get() == this) {
    stop_frame_listener();
    s.notice.reset();
  }
  if (g.lib_ads) {
    // Lifted before the call, since a banner kept hidden would not come back.
    g.lib_ads->keep_banner_hidden = false;
    g.lib_ads->show_banner();
  }
  // Sent even when "open" failed or was never sent. Nothing waits for the outcome, so no callback
  // is given.
  if (options.notify) report("close");
  LibObject::destroy();
}

}  // namespace game::lib_gdpr_notice
