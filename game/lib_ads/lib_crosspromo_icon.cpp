/*
 * Keeps a list of promoted games in a disk cache, refreshes it from a server, downloads its
 * pictures one after another and shows them as a rotating icon button that opens a paged carousel.
 * init reads the cache and, on the first call of a run, may also start a request or the missing
 * downloads. Once the pictures are on disk, show_icon hands the list to the current button. A tap
 * there builds a carousel over its own copy of the list, and the end of that carousel restarts the
 * rotation. One State holds the list, the pending timers and weak pointers to both widgets.
 */
#include "game/lib_ads/lib_crosspromo_icon.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/display/downloaded.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/native/native.hpp"
#include "game/core/settings.hpp"
#include "game/lib_ads/lib_ads_v2_internal.hpp"
#include "game/lib_ads/lib_ads_zerilo.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "engine/display/containers.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/native/launcher.hpp"
#include "engine/tween/tween.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/languages.hpp"
#include "game/core/ui_effects.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/sound/sounds.hpp"

namespace game::lib_crosspromo_icon {
namespace {
engine::log::Logger LOG{"LIB CROSSPROMO ICON"};
namespace fs = std::filesystem;
// The cache holds the last accepted answer; the local file holds last_update, the time in seconds
// at which that answer came. They are separate so that an unchanged answer can renew the time
// without rewriting the list.
const char* const k_cache = "crosspromo_icon.json";
const char* const k_local = "crosspromo_icon_local.json";
const char* const k_folder = "crosspromo";

// Shared by the free functions and both widgets. The widgets are held weakly, so the display tree
// or the caller has to keep them alive, and code that uses them must lock the pointer first.
struct State {
  bool initialized = false;
  bool ready = false;  // all_data_ready: data and every picture were on disk once
  // Set by the first init of the run. Later calls, one for each new button, reload the list but
  // start no request or download.
  bool first_done = false;
  bool reloading = false;
  // Counts the calls of show_icon. Callers pass shows > 0 as no_bounce, so the pop-in is played
  // for the first showing and left out for later ones.
  int shows = 0;
  nlohmann::json data = nlohmann::json::object();
  // The list the widgets use. It is filled from the cache once the needed pictures are on disk, so
  // it can lag behind the cache file during a download.
  nlohmann::json games = nlohmann::json::object();
  std::vector<std::string> opened;
  std::weak_ptr<IconButton> button;
  std::weak_ptr<Carousel> carousel;  // the one the icon button opened
  // The icon number left by a destroyed button; the next button takes it over once and then clears
  // it.
  std::optional<int> last_icon_id;
  // 0 means that no timer is pending. Each callback sets its own back to 0, so that a timer
  // already run is not cancelled later.
  engine::TimerId request_delay = 0, download_delay = 0;
  engine::native::Http* http = nullptr;
  // A life token: timers and HTTP callbacks keep a weak pointer to it and return when it has
  // expired, so a late answer does not touch a State that is gone.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};
State& state() { return game::globals().module<State>(); }

// Whole seconds of the device clock, or 0 without a runtime.
double now() { return game::globals().rt ? std::floor(game::globals().rt->device_clock().seconds()) : 0; }

// A picture's file under the cross-promotion folder: the last segment of its address, when
// it is a plain picture name; none otherwise (it could land on a save).
std::optional<std::string> picture_file(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  const bool hd = game::utils::getSuffix().suffix == "-hd";
  const std::string url = game::utils::text_field(record, hd ? "image_hd" : "image");
  // The part after the last slash, or the whole text when there is none: h/icon_1.png gives
  // icon_1.png.
  const std::string name = url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1);
  if (!lib_ads_zerilo::safe_picture_name(name)) return std::nullopt;
  return name;
}
std::string picture_url(const nlohmann::json& record) {
  return game::utils::text_field(record, game::utils::getSuffix().suffix == "-hd" ? "image_hd" : "image");
}
// The creative for what the player sees: the carousel shows the one it is fetched for.
const char* creative_key() {
  // A square area counts as landscape.
  const auto v = game::lib_overlay::visible_area();
  return v.width() < v.height() ? "image_portrait" : "image_landscape";
}

void sort_entries(nlohmann::json& doc) {
  auto& list = doc["assets_data"];
  // A position that is not a number (an answer of the wrong type) sorts as 0.
  auto position = [](const nlohmann::json& e) {
    auto it = e.is_object() ? e.find("position") : e.end();
    return it != e.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  // A stable sort keeps entries of equal position in the order they came. unchanged() compares by
  // index, so both lists must have gone through this same sort.
  std::stable_sort(list.begin(), list.end(), [&](const nlohmann::json& a, const nlohmann::json& b) {
    return position(a) < position(b);
  });
}

// Gives an empty object when the file is missing or is not an object, so callers test for
// assets_data instead of an error. A list that is an array comes back sorted.
nlohmann::json load_cache() {
  auto doc = game::utils::loadTable(k_cache);
  if (!doc || !doc->is_object()) return nlohmann::json::object();
  if (doc->contains("assets_data") && (*doc)["assets_data"].is_object()) {
    // A list written as an object comes back under numeric keys.
    nlohmann::json list = nlohmann::json::array();
    // The keys are walked in text order, where "10" comes before "2"; the sort by position below
    // restores the wanted order.
    for (auto& [k, v] : (*doc)["assets_data"].items()) list.push_back(v);
    (*doc)["assets_data"] = list;
  }
  if (doc->contains("assets_data") && (*doc)["assets_data"].is_array()) sort_entries(*doc);
  return *doc;
}

// A client given through set_http wins over the native one. Null means that neither exists, and
// the callers then do nothing.
engine::native::Http* http_client() {
  auto& g = game::globals();
  if (auto* h = g.module<State>().http) return h;
  return g.native ? &g.native->http : nullptr;
}

bool plain(const nlohmann::json& v) { return v.is_string() || v.is_number() || v.is_boolean(); }

// Compares index by index, so both lists must be sorted, and both documents must hold assets_data.
// Entries are walked by the stored fields: plain values must be equal, and objects such as icon
// are compared one level deep. A nested value that is not plain counts as a change.
bool unchanged(const nlohmann::json& answer, const nlohmann::json& games) {
  const auto& a = answer["assets_data"];
  const auto& b = games["assets_data"];
  if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    for (auto& [k, v] : b[i].items()) {
      if (plain(v)) {
        if (!a[i].contains(k) || a[i][k] != v) return false;
      } else if (v.is_object()) {
        if (!a[i].contains(k) || !a[i][k].is_object()) return false;
        for (auto& [k2, v2] : v.items())
          if (!plain(v2) || !a[i][k].contains(k2) || a[i][k][k2] != v2) return false;
      }
    }
  }
  // Without control_data on both sides the answer counts as changed. These fields are walked from
  // the answer's side.
  if (!answer.contains("control_data") || !games.contains("control_data")) return false;
  for (auto& [k, v] : answer["control_data"].items())
    if (!plain(v) || !games["control_data"].contains(k) || games["control_data"][k] != v) return false;
  return true;
}

// Deletes the pictures of the folder that no entry of the document names any more.
void drop_old_pictures(const nlohmann::json& doc) {
  // Collects the normal and the hd name for both orientations, not just the one in use now, so
  // turning the screen does not cost a picture that is still listed.
  std::set<std::string> keep;
  for (const auto& e : doc["assets_data"])
    for (const char* key : {"icon", "image_portrait", "image_landscape"})
      if (e.contains(key))
        for (const char* which : {"image", "image_hd"}) {
          const std::string url = game::utils::text_field(e[key], which);
          keep.insert(url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1));
        }
  std::error_code ec;
  const fs::path dir = game::globals().documents_dir / k_folder;
  // Without the folder there is nothing to delete. The error codes keep a file system failure from
  // throwing, and a file that cannot be removed simply stays.
  if (!fs::is_directory(dir, ec)) return;
  for (const auto& f : fs::directory_iterator(dir, ec))
    if (f.is_regular_file(ec) && !keep.count(f.path().filename().string())) fs::remove(f.path(), ec);
}
}  // namespace

bool initialized() { return state().initialized; }

// Asks for the icon and the creative of the present orientation, so the result can change when the
// screen turns. An empty list gives true because no picture can be missing; init handles that case
// itself.
bool check_images_downloaded() {
  const nlohmann::json cache = load_cache();
  if (!cache.contains("assets_data") || !cache["assets_data"].is_array()) return false;
  const fs::path dir = game::globals().documents_dir / k_folder;
  for (const auto& e : cache["assets_data"])
    for (const char* key : {"icon", creative_key()}) {
      auto file = picture_file(e.value(key, nlohmann::json()));
      if (!file || !fs::exists(dir / *file)) return false;
    }
  return true;
}

// Works as a chain: it finds the first missing picture, fetches that one and runs again from the
// start when it has arrived. With two games and both icons present, the first pass stops at a
// missing creative. The pass that finds nothing missing publishes the list. A failed download ends
// the chain.
void download_images() {
  State& s = state();
  nlohmann::json cache = load_cache();
  if (!cache.contains("assets_data") || !cache["assets_data"].is_array()) return;
  auto* rt = game::globals().rt;
  // A call made while a download is waiting replaces it, so two chains do not start from pending
  // timers.
  if (rt && s.download_delay) rt->timers().cancel(s.download_delay);
  s.download_delay = 0;
  const fs::path dir = game::globals().documents_dir / k_folder;
  std::set<std::string> taken;
  for (const auto& e : cache["assets_data"]) {
    for (const char* key : {"icon", creative_key()}) {
      const auto record = e.value(key, nlohmann::json());
      auto file = picture_file(record);
      if (!file || taken.count(*file)) {
        LOG("picture skipped: not a plain picture name, or another entry's");
        return;
      }
      taken.insert(*file);
      if (fs::exists(dir / *file)) continue;
      auto* http = http_client();
      if (!rt || !http) return;
      std::error_code ec;
      fs::create_directories(dir, ec);
      const std::string url = picture_url(record);
      std::weak_ptr<int> alive = s.alive;
      // The address and path are copied into the callback because the cache document is local to
      // this call. The 100 ms also leaves a gap between two downloads.
      s.download_delay = rt->timers().after(100, [alive, url, path = dir / *file](const engine::TimerEvent&) {
        if (alive.expired()) return;
        state().download_delay = 0;
        if (auto* h = http_client())
          h->download(url, path, [alive](const engine::native::HttpEvent& ev) {
            if (alive.expired()) return;
            if (ev.is_error) {
              LOG("picture download failed: " + ev.error);
              return;
            }
            download_images();
          });
      });
      return;
    }
  }
  // Reached when no listed picture is missing, so the widgets do not get a list whose files are
  // still on their way.
  s.games = cache;
  show_icon(s.shows > 0);
}

// Asks for the list after 5 seconds and, when it differs from the one in use, saves it and fetches
// its pictures. It does nothing without a runtime or a crosspromo_host. A failed or unusable
// answer leaves the cache and its time stamp as they were.
void download_creatives_data(bool refresh) {
  State& s = state();
  s.reloading = refresh;
  auto& g = game::globals();
  if (!g.rt) return;
  // A second call within the 5 seconds restarts the wait, so one request goes out instead of two.
  if (s.request_delay) g.rt->timers().cancel(s.request_delay);
  s.request_delay = 0;
  const std::string host = settings::text(g.zerilo_settings, "crosspromo_host");
  if (host.empty()) return;
  const std::string url = lib_ads_v2::detail::scheme_for(host) + host + "/zerilo_igxp.php?s=" +
                          lib_ads_v2::detail::percent_encode(settings::text(g.zerilo_settings, "targetPlatform"));
  std::weak_ptr<int> alive = s.alive;
  s.request_delay = g.rt->timers().after(5000, [alive, url](const engine::TimerEvent&) {
    if (alive.expired()) return;
    state().request_delay = 0;
    auto* http = http_client();
    if (!http) return;
    http->get(url, [alive](const engine::native::HttpEvent& e) {
      if (alive.expired()) return;
      // Anything outside 200 to 299 counts as a failure, so the body of an error page is not
      // parsed as a list.
      if (e.is_error || e.status < 200 || e.status > 299) {
        LOG("cross-promotion request failed: " + e.error);
        return;
      }
      nlohmann::json answer = engine::native::parse_json_value(e.body);
      if (answer.is_discarded() || !answer.is_object() || !answer.contains("assets_data") || !answer["assets_data"].is_array()) {
        LOG("cross-promotion answer ignored: no entries");
        return;
      }
      // The game does not promote itself: entries with its own sku are left out.
      const std::string own = settings::text(game::globals().zerilo_settings, "sku");
      std::set<std::string> installed;
      nlohmann::json kept = nlohmann::json::array();
      for (const auto& entry : answer["assets_data"]) {
        const std::string sku = game::utils::text_field(entry, "app_sku");
        if (entry.is_object() && sku != own && !installed.count(sku)) kept.push_back(entry);
      }
      if (kept.empty())
        for (const auto& entry : answer["assets_data"])
          if (entry.is_object() && game::utils::text_field(entry, "app_sku") != own) kept.push_back(entry);
      // Leaves before the time stamp is written, so the next start is not held back by an answer
      // that offered nothing.
      if (kept.empty()) return;
      // Stamped before the comparison below, so an unchanged answer also puts off the next request
      // by a day.
      game::utils::saveTable(nlohmann::json{{"last_update", now()}}, k_local);
      answer["assets_data"] = kept;
      // Must come before unchanged(), since the list in use was sorted when it was loaded.
      sort_entries(answer);
      State& st = state();
      st.reloading = false;
      if (st.games.contains("assets_data") && unchanged(answer, st.games)) return;
      // The order matters: download_images reads the list back from this file, so the new answer
      // has to be saved before it runs.
      game::utils::saveTable(answer, k_cache);
      st.data = answer;
      drop_old_pictures(answer);
      download_images();
    });
  });
}

// Can be called many times; each new button calls it. A call reloads the list and shows it if the
// pictures are there. The first call of the run also deletes unlisted pictures and then requests a
// new list when the cache is missing, empty or a day old, or else continues missing downloads.
void init() {
  State& s = state();
  const bool first = !s.first_done;
  s.first_done = true;
  // Cleared first, so that the list stays empty unless its pictures are found on disk below.
  s.games = nlohmann::json::object();
  s.initialized = true;
  if (!fs::exists(game::globals().documents_dir / k_cache) && first) return download_creatives_data(false);
  // What no entry of the cache names goes (copies kept aside, parts of downloads).
  if (first)
    if (const nlohmann::json cache = load_cache(); cache.contains("assets_data") && cache["assets_data"].is_array())
      drop_old_pictures(cache);
  const bool all = check_images_downloaded();
  if (all) {
    s.games = load_cache();
    // An empty list passes the picture check, so it is caught here; on the first call it leads
    // straight to a new request.
    if (s.games.contains("assets_data") && !s.games["assets_data"].empty()) show_icon(s.shows > 0);
    else if (first) return download_creatives_data(false);
  }
  if (!first) return;
  auto local = game::utils::loadTable(k_local);
  // A missing or wrongly typed time stamp counts as now, so the refresh falls due on a later start
  // and not at once.
  const double last = local && local->is_object() && (*local)["last_update"].is_number() ? (*local)["last_update"].get<double>() : now();
  // 86400 seconds are one day: a stamp of 1000000 is due from 1086400 on. A due refresh goes first
  // because its answer may replace the pictures that are still missing.
  if (last + 86400 <= now()) download_creatives_data(true);
  else if (!all) download_images();
}

bool all_data_ready() { return state().ready; }

// The pointer is not owned, so the client must outlive its use here; null returns to the native
// client.
void set_http(engine::native::Http* http) { state().http = http; }

const nlohmann::json& get_games_data() { return state().games; }

const std::vector<std::string>& opened() { return state().opened; }

// Puts a list in place without the disk or the picture check. An empty or missing list leaves the
// module not ready.
void set_games_data(const nlohmann::json& data) {
  state().games = data;
  state().initialized = true;
  state().ready = data.contains("assets_data") && data["assets_data"].is_array() && !data["assets_data"].empty();
}


// ---- the icon button and the carousel ----

namespace {
using engine::display::Node;
using engine::display::NodePtr;

// An empty string means that the record has no usable picture name. A path that is returned may
// still point to a file that does not exist.
std::string picture_path(const nlohmann::json& record) {
  auto file = picture_file(record);
  return file ? (game::globals().documents_dir / k_folder / *file).string() : std::string();
}
void play(const char* sound) { game::sounds::play_sound(sound); }
void tell_policy(const char* phase) {
  auto& g = game::globals();
  if (g.utils.check_show_banner) g.utils.check_show_banner("crosspromo", phase);
}
void post_open(bool mode) {
  if (auto* rt = game::globals().rt) rt->bus().post("on_crosspromo_open", nlohmann::json{{"mode", mode}});
}
// A tap's bounce in 80, 70 and 60 ms, keeping the object's own x scale (a mirrored arrow stays so).
void tap_bounce(const NodePtr& object, std::function<void()> done = nullptr) {
  game::ui_effects::BounceParams p;
  p.name = "bounce";
  p.times = {80, 70, 60};
  // Read before the bounce starts. For the left arrow it is -1, which gives -0.9, -1.1 and -1, so
  // the arrow stays mirrored. The y scale ends at 1 whatever it was before.
  const double sx = object->x_scale;
  p.scales_x = {0.9 * sx, 1.1 * sx, sx};
  p.scales_y = {0.9, 1.1, 1};
  p.end_scale_x = sx;
  p.callback = std::move(done);
  game::ui_effects::bounce(object, p);
}
// The loop has a name of its own, apart from the tap's "bounce", so that a tap can stop the pulse
// and then play over it. Stopping must use the name it was started with.
void pulse(const NodePtr& button, bool on) {
  game::ui_effects::BounceParams p;
  p.name = "bounce_download";
  if (!on) {
    p.action = "stop";
  } else {
    p.times = {750, 750};
    p.scales = {1.1, 1};
    p.loop = true;
  }
  game::ui_effects::bounce(button, p);
}
bool inside(const NodePtr& object, const engine::TouchEvent& e) {
  return game::utils::is_within_bounds(object, {{"x", e.x}, {"y", e.y}});
}
// Focus bookkeeping of a control: true on a release of the touch it holds.
bool released(Node& object, const engine::TouchEvent& e) {
  if (e.phase == engine::TouchPhase::began) {
    object.set_focus(e.id);
    object.props["focused"] = true;
    return false;
  }
  // A release without an earlier press on this object does not count. Both an ended and a
  // cancelled touch pass this line, so a caller that must tell them apart checks the phase itself.
  if (e.phase == engine::TouchPhase::moved || !object.props.value("focused", false)) return false;
  object.props["focused"] = false;
  object.release_focus(e.id);
  return true;
}
}  // namespace

IconButton::IconButton(double scale) : icon_scale(scale) {}

// Builds a hidden button, replaces the module's earlier one and runs init, which shows it if the
// list is ready. The caller inserts it into the display tree and keeps it alive. A missing
// icon_scale, or one that is not a number, gives 1.
std::shared_ptr<IconButton> new_crosspromo_button(const nlohmann::json& params) {
  const double scale = params.is_object() && params.contains("icon_scale") && params["icon_scale"].is_number()
                           ? params["icon_scale"].get<double>() : 1.0;
  auto button = std::make_shared<IconButton>(scale);
  button->name = "button_crosspromo";
  button->add_layer("icons")->name = "icons";
  button->is_visible = false;
  // The callbacks hold the button weakly: the bus would otherwise keep it alive, and an event may
  // still arrive when it is gone.
  std::weak_ptr<IconButton> weak = button;
  auto* rt = game::globals().rt;
  if (rt) {
    auto on = [weak](void (IconButton::*fn)(const nlohmann::json&)) {
      return [weak, fn](nlohmann::json& e) {
        if (auto b = weak.lock(); b && !b->destroyed()) ((*b).*fn)(e);
      };
    };
    button->listeners = {rt->bus().add("remote_config_event", on(&IconButton::remote_config_event)),
                         rt->bus().add("show_crosspromo_icon", on(&IconButton::show_crosspromo_icon)),
                         rt->bus().add("change_crosspromo_icon", [weak](nlohmann::json&) {
                           if (auto b = weak.lock(); b && !b->destroyed()) b->change_crosspromo_icon();
                         })};
  }
  // Undoes what the button left outside itself: the bus listeners, the module's pointer and a
  // touch focus held during a tap. The pointer is cleared only if it still names this button, so a
  // newer one stays registered.
  button->on_destroy = [weak] {
    auto b = weak.lock();
    if (!b) return;
    if (auto* r = game::globals().rt)
      for (auto id : b->listeners) r->bus().remove(id);
    b->listeners.clear();
    State& s = state();
    if (s.button.lock() == b) s.button.reset();
    if (!b->enabled) b->release_focus(0);
    // 0 means that no icon was shown yet, and then an older remembered number is kept.
    if (b->icon_id) s.last_icon_id = b->icon_id;
  };
  // Replaces an earlier button of the module.
  if (auto old = state().button.lock(); old && old != button) old->destroy();
  // Must be set before init, because show_icon finds the button through this pointer. The earlier
  // button is destroyed before that, so its icon number is already stored when load_icons looks
  // for it.
  state().button = button;
  init();
  return button;
}

std::shared_ptr<IconButton> crosspromo_button_obj() { return state().button.lock(); }
std::shared_ptr<Carousel> crosspromo_obj() { return state().carousel.lock(); }

// Hands the current list to the button, if there is one, and marks the data ready in either case.
// The button appears when showAds or force_show_crosspromo_icon is on and show_crosspromo_icon is
// on too.
void show_icon(bool no_bounce) {
  State& s = state();
  const auto& settings = game::globals().zerilo_settings;
  if (auto b = s.button.lock()) {
    b->can_be_visible = false;
    if (settings::flag(settings, "showAds") || settings::flag(settings, "force_show_crosspromo_icon")) {
      if (settings::flag(settings, "show_crosspromo_icon")) {
        b->load_icons();
        b->show(no_bounce);
      } else {
        // The setting alone holds the button back; remote_config_event needs this flag before it
        // shows the button later.
        b->can_be_visible = true;
      }
    }
  }
  s.ready = true;
  ++s.shows;
}

// Builds one hidden or shown image per game, named icon_1, icon_2 and so on. When icons exist
// already it just asks for a reload, so the picture on screen is not swapped in the middle of its
// time.
void IconButton::load_icons() {
  if (icons_loaded) {
    reload_on_icon_change = true;
    return;
  }
  icons_loaded = true;
  // The names are copied first, so that items is not being walked while destroy_item works on it.
  std::vector<std::string> keys;
  for (auto& [k, v] : items) keys.push_back(k);
  for (auto& k : keys) destroy_item(k);
  const auto& list = state().games.value("assets_data", nlohmann::json::array());
  std::weak_ptr<Node> weak = weak_from_this();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto icon = list[i].value("icon", nlohmann::json::object());
    // A record without a size gets 34 by 34 before scaling; a width of 30 at scale 1.5 gives 45.
    auto image = std::make_shared<engine::display::DownloadedImage>(picture_path(icon), game::utils::number_field(icon, "width", 34) * icon_scale,
                                                          game::utils::number_field(icon, "height", 34) * icon_scale);
    image->name = "icon_" + std::to_string(i + 1);
    image->props["sku"] = game::utils::text_field(list[i], "app_sku");
    Node* target = image.get();
    image->add_touch_listener([weak, target](const engine::TouchEvent& e) {
      auto b = std::static_pointer_cast<IconButton>(weak.lock());
      return b && !b->destroyed() && b->touch(*target, e);
    });
    layers["icons"]->insert(image);
    items[image->name] = image;
  }
  // Takes over the number of the button before it; the change below then moves on by one, so after
  // icon 2 the new button starts with 3.
  if (state().last_icon_id) {
    icon_id = *state().last_icon_id;
    state().last_icon_id.reset();
  }
  change_crosspromo_icon();
}

// Shows the next icon and sets the timer for the one after it. It is called by that timer, by the
// bus event, after loading and after a carousel closes.
void IconButton::change_crosspromo_icon() {
  // The flag is cleared before load_icons, which calls this method again; that second call
  // therefore goes on to show an icon and does not reload once more.
  if (reload_on_icon_change) {
    state().games = load_cache();
    reload_on_icon_change = false;
    icons_loaded = false;
    return load_icons();
  }
  const auto& list = state().games.value("assets_data", nlohmann::json::array());
  const int n = int(list.size());
  if (n == 0) return;
  // Numbers run from 1 to n. With 3 games, 0 gives 1, 2 gives 3 and 3 gives 1. The remainder also
  // brings a number from a longer old list into range: 5 with 3 games gives 3.
  icon_id = icon_id % n + 1;
  for (int i = 1; i <= n; ++i)
    if (auto it = items.find("icon_" + std::to_string(i)); it != items.end()) it->second->is_visible = i == icon_id;
  cancel_timer("auto_icon_change");
  if (n > 1) {
    // display_time is in seconds, 60 when missing, and belongs to the icon now shown: 2 sets the
    // timer to 2000 ms. A single game gets no timer.
    const double seconds = game::utils::number_field(list[std::size_t(icon_id - 1)], "display_time", 60);
    timers.set("auto_icon_change", game::lib_object::timers().after(seconds * 1000, guard([this](const engine::TimerEvent&) {
      change_crosspromo_icon();
    }), 1, "auto_icon_change"));
  }
}

void IconButton::show(bool no_bounce) {
  if (!is_visible) is_visible = true;
  if (no_bounce) return;
  // The shrink in remote_config_event uses the same name and hides the button at its end, so it
  // has to be stopped before the pop-in.
  cancel_transition("transition");
  x_scale = y_scale = 0.01;
  game::ui_effects::BounceParams p;
  p.name = "transition";
  p.times = {150, 70, 60};
  p.scales = {1.1, 0.9, 1};
  game::ui_effects::bounce(shared_from_this(), p);
}

// Hides or shows the icons layer and leaves the button's own is_visible alone, so the event cannot
// bring up a button that the settings keep hidden. A bounce needs mode and bounce to be true and
// the button to be visible.
void IconButton::show_crosspromo_icon(const nlohmann::json& e) {
  const bool mode = e.is_object() && e.value("mode", false) == true;
  layers["icons"]->is_visible = mode;
  if (is_visible && mode && e.value("bounce", false) == true) show(false);
}

void IconButton::remote_config_event(const nlohmann::json&) {
  // Compared with true and false separately: a setting that is missing or of another type changes
  // nothing.
  const auto& settings = game::globals().zerilo_settings;
  const bool on = settings.contains("show_crosspromo_icon") && settings["show_crosspromo_icon"] == true;
  const bool off = settings.contains("show_crosspromo_icon") && settings["show_crosspromo_icon"] == false;
  if (on && !is_visible) {
    if (can_be_visible) show_icon(false);
  } else if (off && is_visible) {
    cancel_transition("transition");
    engine::tween::Params p(150);
    p.on_complete = guard([this] { is_visible = false; });
    transitions.set("transition", game::lib_object::tweens().to(shared_from_this(), {{"xScale", 0.01}, {"yScale", 0.01}}, p));
  }
}

// Returns true on every path, so a touch on an icon does not go on to what lies beneath. The press
// and the release must belong to the same icon, and the release must fall within its bounds.
bool IconButton::touch(Node& icon, const engine::TouchEvent& e) {
  if (!enabled) return true;
  if (!released(icon, e)) return true;
  auto icon_ptr = icon.shared_from_this();
  if (!game::utils::is_within_bounds(icon_ptr, {{"x", e.x}, {"y", e.y}})) return true;
  // Further taps are ignored until the 210 ms bounce has ended and the callback turns input on
  // again.
  enabled = false;
  play("button_sound");
  const std::string sku = game::utils::text_field(icon.props, "sku");
  game::ui_effects::BounceParams p;
  p.times = {80, 70, 60};
  p.scales = {0.9, 1.1, 1};
  p.callback = guard([this, sku] {
    // A second carousel is not built while one is open. Stopping the timer holds the rotation at
    // the tapped icon until the carousel's on_destroy starts it again.
    if (!state().carousel.lock()) {
      state().carousel = new_crosspromo(sku);
      cancel_timer("auto_icon_change");
    }
    game::utils::logEvent("crosspromo_opened", {{"opened", true}});
    enabled = true;
    tell_policy("open");
    post_open(true);
  });
  game::ui_effects::bounce(shared_from_this(), p);
  return true;
}

Carousel::Carousel() = default;

// Builds the whole carousel, puts it on the stage and fades it in. The sku picks the first page;
// without one, or with one that is not listed, it is page 1. The caller that wants destroy() and
// crosspromo_obj() to find the carousel must store it in State, as the icon button does.
std::shared_ptr<Carousel> new_crosspromo(const std::optional<std::string>& sku) {
  State& s = state();
  s.opened.push_back(sku.value_or(""));
  auto& g = game::globals();
  auto c = std::make_shared<Carousel>();
  c->name = "crosspromo_carousel";
  c->data = s.games;  // a copy: later changes do not reach an open carousel
  // Held until on_destroy clears it, so every way of closing has to end in destroy().
  g.KEY_EVENT_BLOCKED = true;
  std::weak_ptr<Carousel> weak = c;
  if (g.rt)
    c->key_listener_ = g.rt->input().add_key_listener([weak](const engine::KeyEvent& e) {
      auto self = weak.lock();
      return self && !self->destroyed() && self->key(e);
    });
  // Built at a page's width of one unit; laid out for the screen at the end.
  c->page_width = 1;
  for (const char* name : {"back", "middle", "front"}) {
    if (std::string(name) == "middle") {
      auto box = std::make_shared<engine::display::Container>(1, 1);
      box->name = "middle_box";
      c->insert(box);
      c->layers["middle"] = box;
    } else {
      c->add_layer(name)->name = name;
    }
  }
  auto bg = std::make_shared<engine::display::Rect>(1, 1);
  bg->fill = {0, 0, 0, 1};
  bg->name = "bg";
  // The background takes touches that miss the controls, so they do not reach what lies under the
  // carousel.
  bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
  c->layers["back"]->insert(bg);
  c->items["bg"] = bg;
  c->middle = std::make_shared<engine::display::Group>();
  c->middle->name = "middle";
  c->layers["middle"]->insert(c->middle);
  c->groups["middle"] = c->middle;

  const auto& list = c->data.value("assets_data", nlohmann::json::array());
  int start = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& entry = list[i];
    auto page = std::make_shared<game::lib_object::LibObject>();
    page->name = "creative_" + std::to_string(i + 1);
    page->props["id"] = int(i + 1);
    auto layer = std::make_shared<engine::display::Container>(1, 1);
    layer->name = "creative";
    page->insert(layer);
    page->layers["creative"] = layer;
    auto button = game::lib_object::add_image({{"image", "cross_icon/xp_download_now_red.png"}, {"width", 180}, {"height", 56}},
                                              page.get()).object;
    button->name = "crosspromo_download";
    auto label = std::make_shared<engine::display::Text>(game::languages::get_text("crosspromo_download_label"), "native.systemFontBold", 18);
    label->color = {1, 1, 1, 1};
    label->name = "crosspromo_download_label";
    auto holder = std::make_shared<engine::display::Group>();
    holder->name = "download_button";
    holder->insert(button);
    holder->insert(label);
    page->insert(holder);
    page->items["download_button"] = holder;
    pulse(holder, true);
    // The listener is stored on the holder itself, so a strong pointer in it would keep the holder
    // alive for good.
    std::weak_ptr<Node> weak_holder = holder;
    const std::string app_name = game::utils::text_field(entry, "app_name"), app_url = game::utils::text_field(entry, "app_url");
    holder->add_touch_listener([weak, weak_holder, app_name, app_url](const engine::TouchEvent& e) {
      auto self = weak.lock();
      auto b = weak_holder.lock();
      if (!self || self->destroyed() || !b) return true;
      if (!self->input_on()) return true;
      if (!released(*b, e) || e.phase == engine::TouchPhase::cancelled) return true;
      if (!inside(b, e)) return true;
      // Input stays off for the whole carousel during the bounce, so a second tap or a page turn
      // cannot start before the address is handled.
      self->enabled = false;
      play("button_sound");
      pulse(b, false);
      tap_bounce(b, [weak, weak_holder, app_name, app_url] {
        auto me = weak.lock();
        auto bb = weak_holder.lock();
        if (!me || me->destroyed() || !bb) return;
        pulse(bb, true);
        // Turned on before the checks on the address, so leaving early because of an empty or
        // refused address still leaves the carousel usable.
        me->enabled = true;
        game::utils::logEvent("crosspromo_creative_touched", {{"app_name", app_name}});
        if (app_url.empty()) return;
        // Only store pages open, and only once a parent has passed the gate.
        if (!engine::native::web_address_allowed(app_url, false)) {
          LOG("link refused: " + app_url);
          return;
        }
        game::parental_gate::show_dialog({[app_url] {
                                             if (auto* n = game::globals().native) n->launcher.open_url(app_url);
                                           },
                                           nullptr, false});
      });
      return true;
    });
    page->x = double(i);
    c->middle->insert(page);
    c->items[page->name] = page;
    c->pages.push_back(page);
    // The first match wins when two entries share a sku. The number counts from 1, and 0 stands
    // for no match.
    if (sku && game::utils::text_field(entry, "app_sku") == *sku && !start) start = int(i + 1);
  }
  c->layers["middle"]->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self && !self->destroyed() && self->touch(e);
  });
  const int first = start ? start : 1;
  // Places in page widths from the first page: opening at page 3 of 5 gives -2, -1, 0, 1 and 2.
  // lay_out then turns these into screen units.
  for (std::size_t i = 0; i < c->pages.size(); ++i) c->pages[i]->x = double(i + 1) - first;

  auto front = c->layers["front"];
  auto fixed = [&](const char* name, const char* image, double w, double h) {
    auto made = game::lib_object::add_image({{"image", std::string("cross_icon/") + image}, {"width", w}, {"height", h}},
                                            front.get()).object;
    made->name = name;
    c->items[name] = made;
    return made;
  };
  if (c->pages.size() > 1) {
    // 1 is the left arrow and -1 the right one. The sign is the way the pages move: the left arrow
    // pushes them to the right and brings in the previous page.
    for (int direction : {1, -1}) {
      auto arrow = fixed(direction > 0 ? "arrow_left" : "arrow_right", "xp_arrow.png", 30, 35);
      if (direction > 0) arrow->x_scale = -1;
      arrow->add_touch_listener([weak, direction](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && !self->destroyed() && self->arrow_touch(direction, e, false);
      });
    }
    auto dots = std::make_shared<game::lib_object::LibObject>();
    dots->name = "dots";
    auto dot_layer = dots->add_layer("dots");
    const double n = double(c->pages.size());
    for (std::size_t i = 1; i <= c->pages.size(); ++i) {
      const std::string k = std::to_string(i);
      auto group = dots->add_group("dot_" + k, "dots");
      // Centres the row at 15 units a dot: with 5 pages the dots lie at -30, -15, 0, 15 and 30,
      // with 2 pages at -7.5 and 7.5.
      group->x = (double(i) - n / 2 - 0.5) * 15;
      for (const char* kind : {"off", "on"}) {
        auto made = game::lib_object::add_image(
            {{"image", std::string("cross_icon/") + (kind[1] == 'f' ? "xp_spot_empty.png" : "xp_spot_full.png")}, {"width", 10}, {"height", 10}},
            group.get()).object;
        made->name = std::string("dot_") + kind + "_" + k;
        dots->items[made->name] = made;
      }
    }
    front->insert(dots);
    c->items["dots"] = dots;
    // set_dot looks the row up in items, so the row has to be stored there first.
    c->set_dot(first);
  }
  auto ad = fixed("ad", "xp_ad_sticker.png", 45, 31);
  // Anchored at the lower left corner, which lay_out puts near the lower left of the visible area.
  ad->anchor_x = 0;
  ad->anchor_y = 1;
  auto ad_label = std::make_shared<engine::display::Text>(game::languages::get_text("crosspromo_ad_label"), "native.systemFontBold", 9);
  ad_label->color = {0.2f, 0.125f, 0.094f, 1};
  ad_label->name = "ad_label";
  // The label keeps inside the tag in every language.
  if (const double w = ad_label->width(); w > 38) ad_label->x_scale = ad_label->y_scale = 38 / w;
  front->insert(ad_label);
  c->items["ad_label"] = ad_label;
  auto close = fixed("close", "xp_cancel.png", 40, 40);
  close->add_touch_listener([weak, close_w = std::weak_ptr<Node>(close)](const engine::TouchEvent& e) {
    auto self = weak.lock();
    auto b = close_w.lock();
    if (!self || self->destroyed() || !b || !self->input_on()) return true;
    if (!released(*b, e)) return true;
    if (!inside(b, e)) return true;
    self->enabled = false;
    play("button_sound");
    tap_bounce(b, [weak] {
      if (auto me = weak.lock(); me && !me->destroyed()) me->fade_out();
    });
    return true;
  });

  // Every way of closing ends here, so this is where the keys, the key listener and the touch
  // focus are given back and the close is reported. It runs for carousels made directly as well as
  // for the icon button's.
  c->on_destroy = [weak] {
    auto self = weak.lock();
    if (!self) return;
    State& st = state();
    // A carousel that was made directly is not the one in State and must not clear the pointer to
    // another.
    if (st.carousel.lock() == self) st.carousel.reset();
    auto& gl = game::globals();
    gl.KEY_EVENT_BLOCKED = false;
    if (self->key_listener_ && gl.rt) gl.rt->input().remove_listener(self->key_listener_);
    self->key_listener_ = 0;
    if (self->enabled && !*self->enabled) self->release_focus(0);
    tell_policy("close");
    if (auto b = st.button.lock()) {
      // Any timer left is replaced, so one change follows 250 ms after the close and the rotation
      // goes on from there.
      b->cancel_timer("auto_icon_change");
      b->timers.set("auto_icon_change", game::lib_object::timers().after(250, b->guard([bp = b.get()](const engine::TimerEvent&) {
        bp->change_crosspromo_icon();
      }), 1, "auto_icon_change"));
    }
    self->data = nlohmann::json();
    post_open(false);
  };

  // Turns the unit layout into the screen's size. It needs the pages, layers and items above to
  // exist, and it runs again when the window's edges change.
  c->lay_out();
  game::window_edges::follow(c, [weak] {
    if (auto me = weak.lock()) me->lay_out();
  });
  c->alpha = 0.01;
  c->is_hit_testable = true;
  if (g.stage) g.stage->insert(c);
  engine::tween::Params p(200, "inSine");
  // Also the value that fade_out and the taps switch later; from here on the carousel takes input.
  p.on_complete = c->guard([cp = c.get()] { cp->enabled = true; });
  c->transitions.set("transition", game::lib_object::tweens().to(c, {{"alpha", 1}}, p));
  return c;
}

// Ends the carousel the icon button opened and does nothing when there is none. It skips the fade.
void destroy() {
  if (auto c = state().carousel.lock()) c->destroy();
}

// Can run at any time, also in the middle of a drag: it keeps each page's place relative to the
// page width and rebuilds the creatives, since the orientation may have changed.
void Carousel::lay_out() {
  // What the player sees of the screen: the design area's bars cover what lies beyond it.
  const auto v = game::lib_overlay::visible_area();
  const double vw = v.width(), vh = v.height();
  const double left = v.left, right = v.right, top = v.top, bottom = v.bottom, cx = (left + right) / 2, cy = (top + bottom) / 2;
  const bool portrait = vw < vh;
  const double safe = game::utils::get_safe_offset();
  // The pages keep their places in page widths.
  const double was = page_width;
  page_width = vw;
  for (const char* name : {"bg"})
    if (auto it = items.find(name); it != items.end()) {
      it->second->set_width(vw), it->second->set_height(vh);
      it->second->x = cx, it->second->y = cy;
    }
  if (auto it = layers.find("middle"); it != layers.end()) {
    it->second->set_width(vw), it->second->set_height(vh);
    it->second->x = cx, it->second->y = cy;
  }
  const auto& list = data.value("assets_data", nlohmann::json::array());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    auto& page = *pages[i];
    // Going from 480 to 320 wide, a page at 480 moves to 320 and the one at 0 stays.
    page.x = page.x / was * vw;
    auto layer = page.layers["creative"];
    layer->set_width(vw), layer->set_height(vh);
    // The creative drawn for the screen's orientation, at the size its record gives.
    if (auto old = layer->find("creative_image")) old->remove_self();
    const auto record = i < list.size() ? list[i].value(creative_key(), nlohmann::json::object()) : nlohmann::json::object();
    const std::string file = picture_path(record);
    // Without a file the page keeps its download button and simply has no picture.
    if (!file.empty() && fs::exists(file)) {
      auto picture = std::make_shared<engine::display::DownloadedImage>(file, game::utils::number_field(record, "width", vw),
                                                                        game::utils::number_field(record, "height", vh));
      picture->name = "creative_image";
      layer->insert(picture);
    }
    if (auto it = page.items.find("download_button"); it != page.items.end()) {
      // Measured from the page's middle: on 480 by 320 the button lies at 136 and 124.2, in the
      // lower right; in portrait it is centred near the bottom.
      it->second->x = portrait ? 0 : vw / 2 - 104;
      it->second->y = portrait ? vh / 2 - 53.8 : vh / 2 - 35.8;
    }
  }
  auto place = [&](const char* name, double x, double y) {
    if (auto it = items.find(name); it != items.end()) it->second->x = x, it->second->y = y;
  };
  place("arrow_left", left + 20 + safe, cy);
  place("arrow_right", right - 20 - safe, cy);
  place("dots", cx, bottom - 10);
  place("ad", left + safe + 4, bottom - 3);
  // Half of the tag's 45 by 31 is 22.5 and 15.5, which puts the label on the middle of the tag
  // placed in the line above.
  place("ad_label", left + safe + 4 + 22.5, bottom - 3 - 15.5);
  place("close", right - 25 - safe, top + 25 + (portrait ? game::utils::get_safe_offset("portrait") : 0));
}

// Finds the page whose x is within half a width of the middle; on an exact tie the lower number
// wins. The second value names the side where the page leaves a gap: with width 480, x = 200 gives
// "left" and x = -200 gives "right". Page 0 means that none is near enough.
std::pair<int, std::string> Carousel::get_middle_creative() const {
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (std::abs(pages[i]->x) <= page_width / 2) return {int(i + 1), pages[i]->x > 0 ? "left" : "right"};
  return {0, "right"};
}

// Lights dot k and empties the rest. A carousel with one page has no dots, and the call then does
// nothing.
void Carousel::set_dot(int k) {
  auto it = items.find("dots");
  if (it == items.end()) return;
  auto dots = std::static_pointer_cast<game::lib_object::LibObject>(it->second);
  for (std::size_t i = 1; i <= pages.size(); ++i) {
    const std::string n = std::to_string(i);
    if (auto on = dots->items.find("dot_on_" + n); on != dots->items.end()) on->second->is_visible = int(i) == k;
    if (auto off = dots->items.find("dot_off_" + n); off != dots->items.end()) off->second->is_visible = int(i) != k;
  }
}

// Makes the row endless by putting the previous and next page right beside the middle one. A drag
// calls it without arguments and lets it find the middle; a running tween names the page it moves,
// so the reference does not jump to the neighbour once that page is more than half a width away.
void Carousel::fix_middles_neighbours(std::optional<int> index, std::optional<std::string> side, std::optional<double> x) {
  auto [m, found_side] = get_middle_creative();
  // Uses the page found, not the one passed in, so the dot changes halfway through a turn.
  if (m) set_dot(m);
  if (index && side) {
    m = *index;
    found_side = *side;
  }
  const int n = int(pages.size());
  if (m < 1 || m > n || n < 2) return;
  // The ends are joined: with 5 pages, page 1 has 5 before it and 2 after it.
  const int prev = m == 1 ? n : m - 1, next = m == n ? 1 : m + 1;
  auto& pm = pages[std::size_t(m - 1)];
  const double X = x.value_or(pm->x);
  auto& pp = pages[std::size_t(prev - 1)];
  auto& pn = pages[std::size_t(next - 1)];
  if (prev == next) {
    // With two pages a single page is both neighbours, so it goes to the side that shows a gap.
    pp->x = found_side == "left" ? X - page_width : X + page_width;
  } else {
    pp->x = X - page_width;
    pn->x = X + page_width;
  }
  // Pages other than these three keep their last x and can lie in the same place, so the three are
  // drawn above them.
  for (auto* page : {pp.get(), pm.get(), pn.get()}) middle->to_front(page);
}

namespace {
// Moves a page's x over time, placing its neighbours on every frame.
engine::tween::TweenId move_page(Carousel& c, int m, const std::string& side, double to, double ms, std::function<void()> done,
                                 std::function<void()> cancelled) {
  // The tween holds the page itself but the carousel weakly, so a running move does not keep a
  // closed carousel alive.
  auto page = c.pages[std::size_t(m - 1)];
  std::weak_ptr<Node> weak = c.weak_from_this();
  engine::tween::Field f{[page] { return page->x; },
                         [weak, page, m, side](double v) {
                           page->x = v;
                           if (auto self = std::static_pointer_cast<Carousel>(weak.lock()); self && !self->destroyed())
                             self->fix_middles_neighbours(m, side, v);
                         },
                         to};
  engine::tween::FieldTarget target{{f}, page.get(), std::weak_ptr<const void>(page)};
  engine::tween::Params p(ms, "inOutSine");
  p.on_complete = std::move(done);
  p.on_cancel = std::move(cancelled);
  return game::lib_object::tweens().to(target, p);
}
}  // namespace

// Drags the pages and decides on release between a page turn and a snap to the nearest page. It
// returns true throughout, so the layer keeps the touches; a single page cannot be dragged.
bool Carousel::touch(const engine::TouchEvent& e) {
  if (!input_on() || pages.size() <= 1) return true;
  auto* rt = game::globals().rt;
  const double now_ms = rt ? rt->time_ms() : 0;
  auto& box = *layers["middle"];
  if (e.phase == engine::TouchPhase::began) {
    box.set_focus(e.id);
    dragging_ = true;
    // Stops a snap or turn where it is, so the finger and the tween do not both move the page.
    // Cancelling a turn also frees the arrows.
    cancel_transition("snap_middle");
    start_time = now_ms;
    start_x_ = last_x_ = e.x;
    start_y_ = e.y;
    return true;
  }
  if (!dragging_) return true;
  if (e.phase == engine::TouchPhase::moved) {
    // Moves by the step since the last event, not from the start, because the neighbours may be
    // put elsewhere between two events.
    for (auto& p : pages) p->x += e.x - last_x_;
    last_x_ = e.x;
    fix_middles_neighbours();
    return true;
  }
  last_x_ = e.x;
  dragging_ = false;
  box.release_focus(e.id);
  const auto [m, side] = get_middle_creative();
  if (!m) return true;
  const double dx = e.x - start_x_, dy = e.y - start_y_;
  // A flick lasts under 250 ms, covers more than 15 units and stays within 30 degrees of level. 50
  // across and 0 down in 100 ms is one; 30 across and 70 down is about 67 degrees and is not.
  const bool swipe = now_ms - start_time < 250 && std::abs(dx) > 15 && std::abs(std::atan2(std::abs(dy), std::abs(dx))) < M_PI / 6;
  const double mx = pages[std::size_t(m - 1)]->x;
  // The middle page must also have moved the way of the swipe. Past half a width the next page is
  // already the middle one, and turning again would skip it.
  if (swipe && std::abs(dx) < page_width / 2 && ((dx > 0 && mx > 0) || (dx < 0 && mx < 0))) {
    // A swipe to the right taps the left arrow, one to the left the right arrow.
    const int direction = dx > 0 ? 1 : -1;
    // Both arrows exist here, since a carousel with one page has left at the top.
    auto arrow = items[direction > 0 ? "arrow_left" : "arrow_right"];
    double ax = 0, ay = 0;
    arrow->local_to_content(0, 0, ax, ay);
    engine::TouchEvent tap = e;
    tap.x = ax;
    tap.y = ay;
    tap.phase = engine::TouchPhase::began;
    arrow_touch(direction, tap, true);
    tap.phase = engine::TouchPhase::ended;
    arrow_touch(direction, tap, true);
    return true;
  }
  std::weak_ptr<Node> weak = weak_from_this();
  const std::string snap_side = side;
  const int page = m;
  // The time grows with the distance, so short ways are quick: a page at 160 takes 260 ms and one
  // already at 0 takes 100.
  transitions.set("snap_middle", move_page(*this, m, side, 0, std::abs(mx) + 100, [weak, page, snap_side] {
    if (auto self = std::static_pointer_cast<Carousel>(weak.lock()); self && !self->destroyed()) self->fix_middles_neighbours(page, snap_side, 0.0);
  }, nullptr));
  return true;
}

// Serves real taps and those that a flick makes up. While a turn runs, further calls are dropped
// rather than queued.
bool Carousel::arrow_touch(int direction, const engine::TouchEvent& e, bool swipe) {
  if (arrows_disabled || !input_on() || pages.size() <= 1) return true;
  auto arrow = items[direction > 0 ? "arrow_left" : "arrow_right"];
  if (!swipe) {
    if (!released(*arrow, e)) return true;
  } else if (e.phase == engine::TouchPhase::began) {
    // A made-up press has no focus to take; the turn starts at the made-up release that follows,
    // without the sound and the bounce of a real tap.
    return true;
  }
  if (!swipe && !inside(arrow, e)) return true;
  if (!swipe) {
    play("button_sound");
    tap_bounce(arrow);
  }
  turn(direction);
  return true;
}

// Moves the middle page one full width away, and its neighbour follows into the middle because
// move_page places it on each frame. From page 3, direction 1 ends with page 3 at one width to the
// right and page 2 at 0.
void Carousel::turn(int direction) {
  const int m = get_middle_creative().first;
  if (!m) return;
  const std::string side = direction > 0 ? "left" : "right";
  arrows_disabled = true;
  cancel_transition("snap_middle");
  std::weak_ptr<Node> weak = weak_from_this();
  auto self_of = [weak] { return std::static_pointer_cast<Carousel>(weak.lock()); };
  const int page = m;
  transitions.set("snap_middle", move_page(*this, m, side, direction * page_width, 500, [self_of, page, side] {
    auto self = self_of();
    if (!self || self->destroyed()) return;
    // Sets the neighbours once more from the final x, so the new middle page rests exactly in
    // place before the arrows work again.
    self->fix_middles_neighbours(page, side, self->pages[std::size_t(page - 1)]->x);
    self->arrows_disabled = false;
  }, [self_of] {
    // A touch that stops the turn comes through here; otherwise the arrows would stay off.
    if (auto self = self_of()) self->arrows_disabled = false;
  }));
}

// The shared ending for the close button and the back key. Callers turn input off first, so that
// it is not started twice.
void Carousel::fade_out() {
  cancel_transition();
  engine::tween::Params p(200, "inSine");
  p.on_complete = guard([this] {
    // The focus is given back and enabled set to true before destroy, so on_destroy does not
    // release the focus a second time.
    release_focus(0);
    enabled = true;
    destroy();
  });
  transitions.set("transition", game::lib_object::tweens().to(shared_from_this(), {{"alpha", 0}}, p));
}

// Takes both the press and the release of the back key, even when input is off, so the screen
// below does not act on them. Other keys are passed on.
bool Carousel::key(const engine::KeyEvent& e) {
  if (!e.is_back()) return false;
  if (e.phase == engine::KeyPhase::down && input_on()) {
    enabled = false;
    fade_out();
  }
  return true;
}

}  // namespace game::lib_crosspromo_icon
