/*
 * Answers ad loads with a delayed event and ad shows with a full-screen creative of random shapes,
 * either as a provider the ad core drives or through three functions replaced on the ad facade. A
 * load goes through preload(), whose timer sets a ready flag in the shared State and posts the
 * result; showing a creative clears its type's flag. A creative runs until its countdown, its
 * close mark or a bus event calls finish(), which posts the ending events and destroys it. While
 * the overrides are loaded, finish() also queues the next preload. State keeps the facade's own
 * functions between installing the overrides and removing them.
 */
#include "game/devtools/simulated_ads.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/settings.hpp"

#if TOLVY_DEVTOOLS
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#endif

namespace game::simulated_ads {

#if !TOLVY_DEVTOOLS

// Without the developer tools the named provider gets its ordinary adapter, so a caller needs no
// build check of its own.
std::shared_ptr<ad_provider::AdProvider> get_lib_ads_simulated_plugin(const Json& data) {
  return ad_provider::make_adapter(data.value("provider", ""));
}

std::optional<bool> load_simulated_ads(bool /*force*/, std::optional<bool> /*on*/) {
  engine::log::always("SIMULATED_ADS", "this build has no developer tools: no simulated ads");
  return false;
}

#else

namespace {
using engine::display::Color;

bool debug_on() { return settings::flag(globals().zerilo_settings, "debug"); }

// "SIMULATED_ADS (secs): message", only with the setting `debug` on.
void debug(const std::string& message) {
  // The setting is read again at each call, so turning `debug` on or off takes effect at the next
  // message. The time is cut to whole seconds: 12340 ms is logged as 12.
  if (!debug_on()) return;
  const double secs = std::floor(globals().rt->time_ms() / 1000);
  engine::log::always("SIMULATED_ADS (" + utils::number_text(secs) + ")", message);
}

Color random_colour(float alpha = 1) {
  auto channel = [] { return float(rnd(0, 255)) / 255.f; };
  const float r = channel(), g = channel(), b = channel();
  return {r, g, b, alpha};
}

struct Visible {
  double width, height, centre_x, centre_y;
};
Visible visible() {
  const auto& s = globals().rt->screen();
  const double w = s.actual_content_width(), h = s.actual_content_height();
  // The centre is in content units, where the visible area need not start at 0: an origin of -40
  // and a width of 560 give a centre of 240.
  return {w, h, s.screen_origin_x() + w / 2, s.screen_origin_y() + h / 2};
}

// A shape's size, spot around the screen's centre and turn; the top 50 units stay clear.
struct Placement {
  double size, x, y, rotation;
};
Placement place() {
  const Visible v = visible();
  const double s = double(rnd(30, 60));
  auto between = [](double lo, double hi) {
    // On a screen too small for the shape the range is empty or reversed, and the low end is used
    // instead of a spot outside the range.
    if (hi <= lo) return lo;
    return lo + (hi - lo) * double(rnd(0, 1000)) / 1000.0;
  };
  // The margin of one size on each side keeps the shape inside the screen. With a height of 480
  // and a size of 30, y runs from -240 + 30 + 50 = -160 to 240 - 30 = 210, measured from the
  // centre.
  return {s, between(-v.width / 2 + s, v.width / 2 - s), between(-v.height / 2 + s + 50, v.height / 2 - s),
          20.0 * double(rnd(0, 18))};
}

// Points into the shared State so that callers can write the flag as well as find it. An ad type
// without a flag gives null, which callers must test for.
bool* ready_flag(const std::string& ad_type) {
  auto& st = state();
  if (ad_type == "rewarded_video") return &st.rewarded_video_ready;
  if (ad_type == "interstitial") return &st.interstitial_ready;
  if (ad_type == "interstitial_video") return &st.interstitial_video_ready;
  return nullptr;
}

bool is_video_type(const std::string& ad_type) { return ad_type == "rewarded_video" || ad_type == "interstitial_video"; }

// Analytics of a provider's operation, under the category "ads_<provider>".
void analytics(const std::string& provider, const std::string& action) {
  if (!state().is_simulator) return;
  lib_ads_utils::log(Json{{"category", "ads_" + provider}, {"action", action}, {"label", provider}});
}

// Takes the event by value: listeners receive a mutable reference, and preload() goes on using its
// own event after the first post.
void post(const std::string& name, Json event) { globals().rt->bus().post(name, event); }

// The operations for which offers() answers yes; a name outside this list, such as "load_panel",
// is refused. An operation added to the provider has to be added here too.
const char* const k_offered[] = {"init",        "load_interstitial",   "show_interstitial",
                                 "load_video",  "show_video",          "load_rewarded_video",
                                 "show_rewarded_video", "is_rewarded_video_ready", "load_banner",
                                 "show_banner", "hide_banner",         "destroy_banner"};
}  // namespace

State& state() {
  auto& g = globals();
  struct Holder {
    State state;
    bool made = false;
  };
  auto& holder = g.module<Holder>();
  if (!holder.made) {
    holder.made = true;
    // Worked out once, at the first use of the state. A later change of the `debug` setting leaves
    // this value as it is, while debug_on() follows the setting.
    holder.state.allow_simulated_ads = holder.state.is_simulator && settings::flag(g.zerilo_settings, "debug");
  }
  return holder.state;
}

void preload(const std::string& ad_type, bool success, double delay_ms, const Json& extra) {
  // Nothing changes until the timer fires, so a flag keeps its old value during the delay. A
  // failed load also writes the flag, setting it to false. The arguments are captured by copy
  // because the caller's are gone by then.
  globals().rt->timers().after(delay_ms, [ad_type, success, extra](const engine::TimerEvent&) {
    if (bool* flag = ready_flag(ad_type)) *flag = success;
    Json event = extra.is_object() ? extra : Json::object();
    event["action"] = "preload";
    event["success"] = success;
    // A skippable video reports as "interstitial_event", yet sets its own ready flag. A rewarded
    // video is reported twice, as "rewarded_video_event" and then as "video_event".
    const std::string name = (ad_type == "interstitial_video" ? std::string("interstitial") : ad_type) + "_event";
    post(name, event);
    if (ad_type == "rewarded_video") {
      event.erase("name");
      post("video_event", event);
    }
  }, 1, "simulated ads preload");
}

// ---- the creative ----

Creative::Creative(std::string type, std::optional<std::string> provider_id)
    : ad_type(std::move(type)), provider(std::move(provider_id)), is_video(is_video_type(ad_type)) {
  name = "creative";
}

void Creative::add_text(const std::string& key, const std::string& text, double size, double x, double y) {
  auto t = std::make_shared<engine::display::Text>(text, "native.systemFontBold", size);
  t->name = key;
  t->color = {0, 0, 0, 1};
  t->x = x;
  t->y = y;
  insert(t);
  items[key] = t;
}

// Must run on a creative owned by a shared_ptr, since the close mark needs weak_from_this().
// Children are placed around 0,0 and the whole group is then moved to the screen's centre.
void Creative::show() {
  auto& g = globals();
  // The block is counted, so two open creatives need two releases. holds_key_ records this
  // creative's share, letting destroy() give it back exactly once.
  g.KEY_EVENT_BLOCKED.hold();
  holds_key_ = true;
  play_time = 3;
  const Visible v = visible();
  auto bg = std::make_shared<engine::display::Rect>(v.width, v.height);
  bg->name = "bg";
  bg->fill = random_colour();
  // Reports touches as handled, so that they do not go on to the game beneath the creative.
  bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
  insert(bg);
  items["bg"] = bg;
  add_layer("content");
  // The desktop has no notch: the safe area's top inset is 0.
  const double top = -v.height / 2;
  std::string title = ad_type;
  std::replace(title.begin(), title.end(), '_', ' ');
  // "interstitial_video" becomes "INTERSTITIAL VIDEO". The unsigned char parameter matters because
  // toupper() is undefined for negative values.
  std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  add_text("title", title, 20, 0, top + 20);
  if (provider) add_text("provider", "<= " + *provider + " =>", 14, 0, top + 40);
  if (is_video) add_text("timer", std::to_string(play_time), 16, 0, 0);
  add_text("close", "X", 16, v.width / 2 - 20, top + 20);
  // The listener sits on a child of the creative, so a strong pointer here would form a cycle and
  // keep both alive.
  std::weak_ptr<engine::display::Node> self = weak_from_this();
  items["close"]->add_touch_listener([self](const engine::TouchEvent& e) {
    auto c = std::static_pointer_cast<Creative>(self.lock());
    if (c && e.phase == engine::TouchPhase::began) c->finish(false);
    return true;
  });
  x = v.centre_x;
  y = v.centre_y;
  if (is_video) {
    // Three ticks of 1000 ms match the starting play_time of 3: the text goes 2, 1, 0 and the last
    // tick finishes with success. Change the repeat count and play_time together.
    timers.set("play_timer", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
      --play_time;
      if (auto t = std::dynamic_pointer_cast<engine::display::Text>(items["timer"])) t->text = std::to_string(play_time);
      if (play_time <= 0) finish(true);
    }), 3, "creative countdown"));
    add_text("cntr", "0", 10, 0, v.height / 2 - 10);
    // A count of 0 repeats without end: a new burst comes every 50 ms until the creative is
    // destroyed.
    timers.set("content_timer",
               lib_object::timers().after(50, guard([this](const engine::TimerEvent&) { burst(); }), 0, "creative shapes"));
  } else {
    still_shapes();
  }
  Json displayed{{"action", "displayed"}};
  if (provider) displayed["provider"] = *provider;
  post(ad_type == "rewarded_video" ? "video_event" : "interstitial_event", displayed);
  // The ad counts as used once it is displayed, so readiness stays false until another preload
  // succeeds.
  if (bool* flag = ready_flag(ad_type)) *flag = false;
  close_listener_ = g.rt->bus().add("debug_close_creative", guard([this](Json& e) {
    // An event without "finished" counts as not finished. contains() comes first because
    // operator[] on a mutable object would add the missing field.
    finish(e.contains("finished") && e["finished"] == true);
  }));
}

std::shared_ptr<engine::display::Node> Creative::new_shape(double size) {
  std::shared_ptr<engine::display::Shape> shape;
  // The square's half diagonal equals `size`: 30 gives a side of about 42.4 and a half diagonal of
  // 30. It therefore stays within the margin left by place() at any rotation.
  if (shape_cntr == 0) shape = std::make_shared<engine::display::Rect>(1.4142 * size, 1.4142 * size);
  else shape = std::make_shared<engine::display::Circle>(size);
  shape->fill = random_colour();
  ++content_cntr;
  shape->name = "content_" + std::to_string(content_cntr);
  return shape;
}

void Creative::still_shapes() {
  auto& layer = layers["content"];
  for (int i = 0; i < 10; ++i) {
    const Placement p = place();
    // Counting before drawing gives 1, 2, 0, so the third, sixth and ninth shapes are the squares.
    shape_cntr = (shape_cntr + 1) % 3;
    auto shape = new_shape(p.size);
    shape->x = p.x;
    shape->y = p.y;
    shape->rotation = p.rotation;
    layer->insert(shape);
  }
}

// Adds ten shapes on one spot, all of one kind and size, which grow one after another. The kind
// counter moves once per burst here, not once per shape.
void Creative::burst() {
  auto layer = layers["content"];
  if (!layer) return;
  const Placement p = place();
  const double d = double(rnd(1000, 3000));
  shape_cntr = (shape_cntr + 1) % 3;
  for (int i = 1; i <= 10; ++i) {
    auto shape = new_shape(p.size);
    shape->x = p.x;
    shape->y = p.y;
    shape->rotation = p.rotation;
    shape->x_scale = shape->y_scale = 0.1;
    shape->is_visible = false;
    layer->insert(shape);
    std::weak_ptr<engine::display::Node> weak = shape;
    engine::tween::Params tp(d, "outSine");
    // Starts are spread over nine tenths of the duration: with d = 2000 the first shape starts at
    // 0 ms, the tenth at 1800 ms, and the last ends at 3800 ms. Shapes stay hidden until their own
    // start.
    tp.delay = double(i - 1) * d / 10;
    tp.on_start = [weak] {
      auto s = std::static_pointer_cast<engine::display::Shape>(weak.lock());
      if (!s) return;
      s->fill = random_colour();
      s->x_scale = s->y_scale = 0.1;
      s->is_visible = true;
    };
    // content_cntr rises with each shape, so the name is unique within the creative and
    // on_complete erases just its own transition.
    const std::string key = shape->name;
    tp.on_complete = guard([this, weak, key] {
      if (auto s = weak.lock()) s->remove_self();
      transitions.erase(key);
    });
    transitions.set(key, lib_object::tweens().to(shape, {{"xScale", 1}, {"yScale", 1}}, tp));
  }
  if (auto t = std::dynamic_pointer_cast<engine::display::Text>(items["cntr"]))
    t->text = std::to_string(layer->num_children());
}

void Creative::finish(bool success) {
  if (finished_ || destroyed()) return;
  // The countdown, the close mark and the bus event can all end a creative, and the first one
  // wins. The mark is set before posting, so a listener that calls finish() again has no effect.
  finished_ = true;
  // Holds the creative until this function returns, even if a listener or destroy() lets go of the
  // last other reference.
  auto keep = shared_from_this();
  // With the overrides in place the creative queues the next load itself, so the ready flag comes
  // back 2000 ms after the end. Otherwise it posts just the ending event.
  const bool overrides = state().loaded;
  if (ad_type == "rewarded_video") {
    if (overrides) {
      post("rewarded_video_event", {{"action", "playback_ended"}, {"success", success}});
      preload("rewarded_video", true);
    } else {
      post("video_event", {{"action", "playback_ended"}, {"success", success}});
    }
  } else {
    post("interstitial_event", {{"action", "closed"}});
    if (overrides) {
      post("interstitialClose", Json::object());
      preload("interstitial", true);
    }
  }
  destroy();
}

// Also covers a creative destroyed without finish(): the bus listener goes and the key block is
// released, but no ending event is posted.
void Creative::destroy() {
  if (destroyed()) return;
  if (close_listener_) globals().rt->bus().remove(close_listener_);
  close_listener_ = 0;
  if (holds_key_) globals().KEY_EVENT_BLOCKED.release();
  holds_key_ = false;
  LibObject::destroy();
}

CreativePtr show_creative(const std::string& ad_type, const std::optional<std::string>& provider) {
  auto creative = std::make_shared<Creative>(ad_type, provider);
  if (auto& stage = globals().stage) stage->insert(creative);
  creative->show();
  return creative;
}

// ---- the simulated provider ----

SimulatedProvider::SimulatedProvider(Json d) : data(std::move(d)) {
  // Reads the member, since the parameter has already been moved from. A missing or non-string
  // provider falls back to "SimulatedAds".
  provider = data.is_object() && data.contains("provider") && data["provider"].is_string()
                 ? data["provider"].get<std::string>()
                 : "SimulatedAds";
}

SimulatedProvider::~SimulatedProvider() {
  if (banner_obj) banner_obj->remove_self();
  // The runtime may already be gone when a provider is destroyed late, hence the test before
  // touching the bus.
  if (resize_listener_ && globals().rt) globals().rt->bus().remove(resize_listener_);
}

bool SimulatedProvider::offers(const std::string& operation) const {
  return std::any_of(std::begin(k_offered), std::end(k_offered), [&](const char* op) { return operation == op; });
}

void SimulatedProvider::init(const Json&) {
  debug("init (" + provider + ")");
  analytics(provider, "init");
}

void SimulatedProvider::load_interstitial(const Json&) {
  debug("load_interstitial (" + provider + ")");
  // 90 of the 100 possible draws succeed. A failed one is still answered after 2000 ms, with
  // success false.
  preload("interstitial", rnd(1, 100) <= 90, 2000, {{"provider", provider}});
}

void SimulatedProvider::show_interstitial(const Json&) {
  debug("show_interstitial (" + provider + ")");
  show_creative("interstitial", provider);
  analytics(provider, "interstitial_displayed");
}

void SimulatedProvider::load_video(const Json&) {
  debug("load_video (" + provider + ")");
  preload("interstitial_video", true, 2000, {{"provider", provider}});
}

void SimulatedProvider::show_video(const Json&) {
  debug("show_video (" + provider + ")");
  show_creative("interstitial_video", provider);
  analytics(provider, "interstitial_displayed");
}

void SimulatedProvider::load_rewarded_video(const Json&) {
  debug("load_rewarded_video (" + provider + ")");
  preload("rewarded_video", true, 2000, {{"provider", provider}});
}

void SimulatedProvider::show_rewarded_video(const Json&) {
  debug("show_rewarded_video (" + provider + ")");
  show_creative("rewarded_video", provider);
  analytics(provider, "rewarded_displayed");
}

bool SimulatedProvider::is_rewarded_video_ready(const Json&) {
  debug("is_rewarded_video_ready (" + provider + ")");
  return state().rewarded_video_ready;
}

void SimulatedProvider::banner_to_front_later() {
  // The timer can outlive the provider. alive_ dies with it, so the expired weak pointer tells the
  // callback not to touch `this`.
  std::weak_ptr<int> alive = alive_;
  globals().rt->timers().after(100, [this, alive](const engine::TimerEvent&) {
    if (alive.expired() || !banner_obj) return;
    if (auto* parent = banner_obj->parent()) parent->to_front(banner_obj.get());
  }, 1, "simulated banner front");
}

// Builds and reports a banner only when there is none, and reports at once rather than after a
// delay. A repeated load just brings the existing banner to the front.
void SimulatedProvider::load_banner(const Json&) {
  debug("load_banner");
  if (!banner_obj) {
    auto rect = std::make_shared<engine::display::Rect>(320, 50);
    rect->name = "simulated_banner";
    rect->fill = random_colour(0.5f);
    rect->stroke = {0.25f, 0.25f, 0.25f, 1};
    rect->stroke_width = 1;
    banner_obj = rect;
    place_banner();
    // The banner follows the band as the window and the band change.
    if (!resize_listener_) {
      std::weak_ptr<int> alive = alive_;
      // Registered once and kept when the banner is destroyed; place_banner() returns early while
      // there is none, and a later banner uses the same listener.
      resize_listener_ = globals().rt->bus().add("window_resized", [this, alive](Json&) {
        if (!alive.expired()) place_banner();
      });
    }
    post("banner_event", {{"action", "show"}, {"success", true}});
  }
  banner_to_front_later();
}

void SimulatedProvider::place_banner() {
  if (!banner_obj) return;
  // At the top of the window's band beside the view when there is one, as every banner stands,
  // else at the top of the visible screen.
  const auto band = lib_overlay::band();
  engine::display::Group* parent = band.shown ? lib_overlay::band_layer() : globals().stage.get();
  // Moves the banner only when the band has appeared or gone since the last placing. banner_obj
  // keeps it alive between removal and insertion.
  if (parent && banner_obj->parent() != parent) {
    banner_obj->remove_self();
    parent->insert(banner_obj);
  }
  const Visible v = visible();
  banner_obj->x = band.shown ? band.centre_x() : v.centre_x;
  // The banner is placed by its centre, so 25, half of its height of 50, puts its upper edge on
  // the top line.
  banner_obj->y = (band.shown ? band.y_top : v.centre_y - v.height / 2) + 25;
}

void SimulatedProvider::show_banner() {
  debug("show_banner");
  if (!banner_obj) return;
  banner_obj->is_visible = true;
  place_banner();
  banner_to_front_later();
}

void SimulatedProvider::hide_banner(const Json& hook) {
  debug("hide_banner");
  // Hiding destroys the banner, so show_banner() does nothing afterwards until load_banner() has
  // built a new one.
  destroy_banner(hook);
}

void SimulatedProvider::destroy_banner(const Json&) {
  debug("destroy_banner");
  if (!banner_obj) return;
  banner_obj->remove_self();
  banner_obj.reset();
}

// ---- the two entry points ----

std::shared_ptr<ad_provider::AdProvider> get_lib_ads_simulated_plugin(const Json& data) {
  // value() throws on anything but an object, so the type is tested first. An empty id skips the
  // kept list and gets a simulated provider.
  const std::string id = data.is_object() ? data.value("provider", "") : "";
  const auto& keep = state().keep_libraries;
  if (!id.empty() && std::find(keep.begin(), keep.end(), id) != keep.end()) return ad_provider::make_adapter(id);
  return std::make_shared<SimulatedProvider>(data);
}

// `force` passes over allow_simulated_ads but not over the `debug` setting. Success and the later
// refusals both answer none, so state().loaded is what tells whether the overrides are in place.
std::optional<bool> load_simulated_ads(bool force, std::optional<bool> on) {
  auto& g = globals();
  if (!debug_on()) {
    engine::log::always("SIMULATED_ADS", "SIMULATED ADS NOT ALLOWED IN PRODUCTION MODE");
    return false;
  }
  auto& st = state();
  if (!st.allow_simulated_ads && !force) {
    debug("SIMULATED ADS DISABLED");
    return std::nullopt;
  }
  auto facade = std::dynamic_pointer_cast<lib_ads_v2::Facade>(g.lib_ads);
  if (!facade) {
    debug("lib_ads not found");
    return std::nullopt;
  }
  auto& slots = facade->overrides;
  if (on.value_or(true)) {
    // A second install would save the overrides as if they were the facade's own functions, and
    // those would be lost.
    if (st.loaded) {
      debug("simulated ads already loaded");
      return std::nullopt;
    }
    st.rewarded_video_ready = st.interstitial_ready = false;
    st.lib_ads_is_video_ready = slots.is_video_ready;
    st.lib_ads_ad_unit_enabled = slots.ad_unit_enabled;
    st.lib_ads_show_video = slots.show_video;
    // Reads the flag at each call, so the answer follows preloads and shows without another
    // install.
    slots.is_video_ready = [](const std::string&) { return state().rewarded_video_ready; };
    debug("lib_ads.is_video_ready replaced");
    slots.ad_unit_enabled = [](const std::string&) { return true; };
    debug("lib_ads.ad_unit_enabled replaced");
    slots.show_video = [](const std::string&) { show_creative("rewarded_video"); };
    debug("lib_ads.show_video replaced");
    preload("rewarded_video", true);
    st.loaded = true;
    return std::nullopt;
  }
  if (!st.loaded) {
    debug("simulated ads not loaded");
    return std::nullopt;
  }
  slots.is_video_ready = std::move(st.lib_ads_is_video_ready);
  debug("lib_ads.is_video_ready restored");
  slots.ad_unit_enabled = std::move(st.lib_ads_ad_unit_enabled);
  debug("lib_ads.ad_unit_enabled restored");
  slots.show_video = std::move(st.lib_ads_show_video);
  debug("lib_ads.show_video restored");
  // A moved-from std::function is left in an unspecified state, so the held copies are emptied
  // explicitly.
  st.lib_ads_is_video_ready = nullptr;
  st.lib_ads_ad_unit_enabled = nullptr;
  st.lib_ads_show_video = nullptr;
  st.loaded = false;
  return std::nullopt;
}

#endif

}  // namespace game::simulated_ads
