/*
 * Fills a scrolling grid with the icons of other games, from a list kept on disk, fetched from a
 * web service or shipped inside the app. generate picks the source; when something must be
 * fetched, askForDownload starts the request and a repeating check, and check_tick returns to
 * generate once list and icons are at hand, or falls back to the app's own list when the ticks run
 * out. A service answer goes through on_list_answer to save_list, which writes it and starts
 * download_next. build_grid draws the list in use and saves it again. All steps share one State
 * that destroy does not free, so late callbacks can still look it up.
 */
#include "game/lib_ads/crosspromo_menu.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <regex>
#include <set>

#include "engine/display/downloaded.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/containers.hpp"
#include "engine/native/http.hpp"
#include "engine/core/json_file.hpp"
#include "engine/native/native.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_loading.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/load_save.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::crosspromo_menu {
namespace {

namespace fs = std::filesystem;
constexpr const char* kListFile = "crossPromo.data";
constexpr const char* kListJsonFile = "crossPromo.json";
constexpr const char* kVersionFile = "crossPromoVersion.data";
constexpr const char* kIconDir = "more_games";
// The icons refused as damaged: file name -> {url: the address it came from, time: when, on the
// device clock}.
constexpr const char* kRefusedFile = "crossPromoRefused.json";
// Icons in a row, ticks of one check, and refreshes of a stale list allowed between two calls of
// init. With 500 ms a tick, 20 ticks give a download about 10 s before the app's own list is
// taken.
constexpr int kPerRow = 6, kChecks = 20, kRefreshCap = 20;
// The units differ: kCheckMs is in milliseconds for the timers, kDay in seconds for comparison
// with now_seconds.
constexpr double kCheckMs = 500, kDay = 86400;

// The two lists are not the same thing: `list` is what the grid draws and what openDownloadURL
// indexes, while `data` is what was last saved and what download_next works through. After a
// service answer they differ until generate reads the new list from disk.
struct State {
  Params params;
  std::shared_ptr<engine::display::Group> grid;
  double cursor_x = 0, cursor_y = 0;
  std::vector<Icon> icons;
  lib_object::ObjectPtr loading;
  std::vector<Json> list;
  Json data;  // null until a list is saved in this run
  // Makes the next save_list end the check instead of starting icon downloads; save_list then
  // clears it, so it holds for one save.
  bool data_only = false;
  engine::TimerId check = 0;
  int ticks = 0;
  int refreshes = 0;
  // Set by set_network_mode; while empty, the scheme comes from the settings.
  std::optional<std::string> scheme;
  // Non-zero while a request is under way. generate, check_tick and the retry timer read it as "an
  // answer is still to come", so on_list_answer must clear it whatever the outcome.
  std::uint64_t list_request = 0;
  std::uint64_t download = 0;
  // Offline refreshes: how many failed in a row, and the retry waiting.
  std::size_t failed_refreshes = 0;
  // In game_ms time, not device-clock time: it spaces refreshes within a run, whereas the age of
  // the list is measured on the device clock so that it carries over between runs.
  double next_refresh_ms = 0;
  engine::TimerId retry = 0;
  bool list_from_web = false;  // the list in use came from the service
  std::optional<Json> refused;  // kRefusedFile, once read
  engine::ListenerId refused_listener = 0;
};
State& state() { return globals().module<State>(); }

void log(const std::string& line) { utils::debug_print("CROSS PROMO", line); }

double now_seconds() { return globals().rt ? std::floor(globals().rt->device_clock().seconds()) : 0; }
double game_ms() { return globals().rt ? globals().rt->time_ms() : 0; }
// Dereferences the runtime without a test, so callers check globals().rt first.
engine::Timers& timers() { return globals().rt->timers(); }

// Arrays, objects and null become an empty text, which callers treat the same as a missing field.
std::string text_of(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return utils::number_text(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return "";
}

std::string scheme() {
  State& s = state();
  return s.scheme ? *s.scheme : settings::network_mode(globals().zerilo_settings);
}

bool hd() { return utils::getSuffix().suffix == "-hd"; }

// An address as it is asked for: one that names its scheme (http or https) as it stands,
// one without a scheme after the given one.
std::string with_scheme(const std::string& url, const std::string& fallback) {
  if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) return url;
  return fallback + url;
}

// The games of a stored list, in order: the records under "1", "2", ...
std::vector<Json> games_of(const Json& list) {
  std::vector<std::pair<int, Json>> found;
  if (list.is_array()) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].is_object()) found.emplace_back(int(i) + 1, list[i]);
  } else if (list.is_object()) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      const std::string& k = it.key();
      // Keys that are not all digits are skipped, which is how the "from_web" mark that list_of
      // adds stays out of the games.
      if (!k.empty() && std::all_of(k.begin(), k.end(), ::isdigit) && it.value().is_object())
        found.emplace_back(std::stoi(k), it.value());
    }
  }
  // Sorted by number because text order would put "10" before "2".
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Json> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

// A list as the file holds it: the games under 1, 2, ... (a plain list when there is no
// from_web, as the file format reads keys 1..n back as one).
Json list_of(const std::vector<Json>& games, bool from_web) {
  // The shape carries meaning: on_list_answer marks new games only against a stored object with
  // from_web, so a list saved as a plain array gives no "new" badges at the next answer.
  if (!from_web) return Json(games);
  Json out = Json::object();
  for (std::size_t i = 0; i < games.size(); ++i) out[std::to_string(i + 1)] = games[i];
  out["from_web"] = true;
  return out;
}

std::optional<Json> disk_list() {
  // The whole list as JSON, which holds any text; else the options file alone (a list kept
  // before the JSON copy existed).
  if (auto whole = utils::loadTable(kListJsonFile); whole && (whole->is_object() || whole->is_array())) return whole;
  auto l = load_save::Load(kListFile);
  if (!l || !(l->is_object() || l->is_array())) return std::nullopt;
  return l;
}

// A missing file, a missing key or a value that is no number gives 0. For "last_update" that makes
// the list count as stale.
double version_field(const char* key) {
  auto v = load_save::Load(kVersionFile);
  if (!v || !v->is_object() || !v->contains(key) || !(*v)[key].is_number()) return 0;
  return (*v)[key].get<double>();
}

// Also stamps the current time, so each call restarts the day during which generate does not
// regard the list as stale.
void write_version(const Json& version) {
  load_save::Save(Json{{"version", version}, {"last_update", now_seconds()}}, kVersionFile);
}

// The icon's URL for this screen and where it is kept.
std::string icon_url(const Json& game) {
  const char* key = hd() && game.contains("url_icon_hd") ? "url_icon_hd" : "url_icon";
  return text_of(game.value(key, Json("")));
}
// Empty when the address does not end in a plain picture name. Since such a name holds no slash
// and no dot but the one of ".png", the path stays inside the icons' folder.
std::optional<fs::path> icon_path(const Json& game) {
  const std::string name = icon_file_name(icon_url(game));
  if (name.empty()) return std::nullopt;
  return globals().documents_dir / kIconDir / name;
}

bool icon_on_disk(const Json& game) {
  auto p = icon_path(game);
  std::error_code ec;
  return p && fs::exists(*p, ec);
}

Json& refused_icons() {
  State& s = state();
  // Read from disk once per run; later changes go into this copy, and whoever changes it must save
  // it with saveTable, as on_picture_refused and drop_unnamed_icons do.
  if (!s.refused) {
    auto r = utils::loadTable(kRefusedFile);
    s.refused = r && r->is_object() ? std::move(*r) : Json::object();
  }
  return *s.refused;
}

// An icon refused as damaged less than a day ago, from the address the list still gives it:
// it is not asked for again before then (a server that sends it damaged would send it again).
bool refused_lately(const Json& game) {
  auto p = icon_path(game);
  if (!p) return false;
  const Json& refused = refused_icons();
  const auto it = refused.find(p->filename().string());
  if (it == refused.end() || !it->is_object()) return false;
  const Json time = it->value("time", Json());
  // Compares the address as the list gives it, the same form on_picture_refused stores, not the
  // rewritten one download_next asks for. If the list changes the address, the refusal no longer
  // applies and the icon is fetched at once.
  return it->value("url", Json()) == icon_url(game) && time.is_number() && time.get<double>() + kDay > now_seconds();
}

// An icon nothing is to be fetched for: on disk, or refused lately (shown as missing).
bool icon_at_hand(const Json& game) { return icon_on_disk(game) || refused_lately(game); }

bool all_icons_at_hand(const std::vector<Json>& games) { return std::all_of(games.begin(), games.end(), icon_at_hand); }

// A downloaded icon refused as it was drawn: its name, its address and the time are kept.
void on_picture_refused(const Json& e) {
  State& s = state();
  const fs::path path = e.value("path", std::string());
  // The event names a file path, and pictures kept in other folders can be refused too; those are
  // left alone.
  if (path.parent_path().filename() != kIconDir) return;
  for (const Json& game : games_of(s.data)) {
    auto p = icon_path(game);
    if (!p || p->filename() != path.filename()) continue;
    refused_icons()[path.filename().string()] = {{"url", icon_url(game)}, {"time", now_seconds()}};
    utils::saveTable(refused_icons(), kRefusedFile);
    engine::log::always("CROSS PROMO", "icon " + path.filename().string() +
                                           " refused as damaged; asked for again in a day at the earliest");
    return;
  }
}

void post_new_apps(bool status) {
  if (globals().rt) globals().rt->bus().post("new_crosspromo_apps", Json{{"status", status}});
}

void stop_check() {
  State& s = state();
  if (s.check && globals().rt) timers().cancel(s.check);
  s.check = 0;
}

void remove_icons() {
  State& s = state();
  for (auto& i : s.icons) {
    if (i.image) i.image->remove_self();
    if (i.badge) i.badge->remove_self();
  }
  s.icons.clear();
}

void remove_loading() {
  State& s = state();
  if (s.loading) s.loading->destroy();
  s.loading.reset();
}

void build_grid(bool from_resources);
void download_next();
void request_list();

// Only games with a plain icon name that no earlier game uses.
std::vector<Json> checked_games(const std::vector<Json>& games) {
  // The first game with a given name wins. Two games sharing a file name would share one file on
  // disk, and the second would show the first one's icon. The check looks at url_icon alone, not
  // at url_icon_hd.
  std::vector<Json> out;
  std::vector<std::string> names;
  for (const auto& g : games) {
    if (!g.is_object()) continue;
    const std::string name = icon_file_name(text_of(g.value("url_icon", Json(""))));
    if (name.empty()) {
      engine::log::always("CROSS PROMO", "a game with an icon name that is not a plain picture name is dropped");
      continue;
    }
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      engine::log::always("CROSS PROMO", "a game whose icon name another game uses is dropped: " + name);
      continue;
    }
    names.push_back(name);
    out.push_back(g);
  }
  return out;
}

// Deletes the files of the icons' folder that no game of the list names (icons of games
// gone, parts of downloads that never finished, copies kept aside by earlier runs), and
// forgets the refusals of icons the list no longer names.
void drop_unnamed_icons(const std::vector<Json>& games) {
  // Both the normal and the -hd name count as named, although a screen uses one of them, so a file
  // fetched for the other size is kept.
  std::set<std::string> named;
  for (const auto& g : games)
    for (const char* key : {"url_icon", "url_icon_hd"})
      if (const std::string name = icon_file_name(text_of(g.value(key, Json("")))); !name.empty()) named.insert(name);
  Json& refused = refused_icons();
  const std::size_t was = refused.size();
  for (auto it = refused.begin(); it != refused.end();) it = named.count(it.key()) ? std::next(it) : refused.erase(it);
  if (refused.size() != was) utils::saveTable(refused, kRefusedFile);
  std::error_code ec;
  std::vector<fs::path> gone;
  // Paths are gathered first and removed afterwards, because whether a directory iterator notices
  // files removed during the walk is unspecified. A missing folder sets ec and gives an empty
  // walk.
  for (const auto& f : fs::directory_iterator(globals().documents_dir / kIconDir, ec))
    if (f.is_regular_file(ec) && !named.count(f.path().filename().string())) gone.push_back(f.path());
  for (const auto& p : gone) fs::remove(p, ec);
  if (!gone.empty()) log(std::to_string(gone.size()) + " files no game names removed from " + kIconDir);
}

void save_list(const std::vector<Json>& games, bool from_web) {
  State& s = state();
  const std::vector<Json> kept = checked_games(games);
  // Runs on the filtered games, so the icon of a game dropped by checked_games is deleted too,
  // unless a kept game names the same file.
  drop_unnamed_icons(kept);
  Json list = list_of(kept, from_web);
  // The JSON copy keeps every game; the options file only those it can hold (its records
  // take no ":", "~" or "<=>", and real store links hold "://").
  utils::saveTable(list, kListJsonFile);
  // The options file is renumbered without gaps: if game 2 of 3 is not writable, the old game 3 is
  // stored as 2. disk_list reads the JSON copy first, so this shorter list counts only when that
  // copy cannot be read.
  std::vector<Json> plain;
  std::copy_if(kept.begin(), kept.end(), std::back_inserter(plain), writable);
  load_save::Save(list_of(plain, from_web), kListFile);
  s.data = list;
  if (!s.data_only) {
    download_next();
  } else {
    stop_check();
    s.data_only = false;
  }
}

void download_next() {
  State& s = state();
  auto& g = globals();
  // One download at a time: a call made while another runs returns here, and the running one's
  // callback carries on with the next missing icon.
  if (!g.native || s.data.is_null() || s.download || list_url().empty()) return;
  for (const Json& game : games_of(s.data)) {
    if (icon_at_hand(game)) continue;
    auto path = icon_path(game);
    if (!path) continue;
    std::string url = icon_url(game);
    // A path alone lies on the more-games host.
    if (!url.empty() && url[0] == '/') url = settings::text(globals().zerilo_settings, "more_games_host") + url;
    // Turns "/icons/a.png" into "/new_icons/a.png". The search resumes 11 characters on, the
    // length of "/new_icons/", so it continues after the text just written. The file name, and so
    // the path on disk, stays the same.
    for (std::size_t at = url.find("/icons/"); at != std::string::npos; at = url.find("/icons/", at + 11))
      url.replace(at, 7, "/new_icons/");
    std::error_code ec;
    fs::create_directories(path->parent_path(), ec);
    url = with_scheme(url, scheme());
    log("download " + url);
    s.download = g.native->http.download(url, *path, [](const engine::native::HttpEvent& e) {
      State& st = state();
      st.download = 0;
      // An error ends the chain. Calling download_next here would pick the same icon again, as it
      // is still not on disk; the next save_list or askForDownload(0) starts the chain anew.
      if (e.is_error) {
        log("icon download failed: " + e.error);
        return;
      }
      download_next();
    });
    return;
  }
}

void check_tick() {
  State& s = state();
  ++s.ticks;
  bool complete = false;
  // While the list request is open the check cannot be complete, even if the old icons are all
  // there; otherwise the old list would be drawn just before the new one arrives.
  if (s.list_request == 0) {
    const Json list = s.data.is_null() ? disk_list().value_or(Json()) : s.data;
    complete = !list.is_null() && all_icons_at_hand(games_of(list));
  }
  if (!complete && s.ticks < kChecks) return;
  stop_check();
  // Time is up, or generate set the count so that this one call reaches the limit because there is
  // no host to download from.
  if (s.ticks >= kChecks) {
    const std::string file =
        "cross/crossPromo_" + text_of(globals().zerilo_settings.value("targetPlatform", Json("play"))) + ".data";
    auto inside = load_save::Load(file, utils::Base::resource);
    if (!inside) {
      log("no list inside the app: " + file);
      return;
    }
    s.list = games_of(*inside);
    // Makes build_grid save this list without the from_web mark.
    s.list_from_web = false;
    build_grid(true);
    return;
  }
  // The list and icons are on disk now, so generate normally takes its branch that draws them. It
  // will not ask again at once: a parsed answer renewed last_update, and a failed one moved
  // next_refresh_ms ahead.
  generate(false);
}

void start_check() {
  State& s = state();
  // Counted from zero for each check, as check_tick decides by this number and not by the timer's
  // own repeat count.
  s.ticks = 0;
  stop_check();
  if (!globals().rt) return;
  s.check = timers().after(kCheckMs, [](const engine::TimerEvent&) { check_tick(); }, kChecks, "more games check");
}

void schedule_retry() {
  State& s = state();
  const auto& waits = refresh_backoff();
  // After the first, second and third failure in a row the retry waits 5, 10 and 20 s; the fourth
  // finds no wait left and schedules nothing. A successful answer resets the count.
  if (s.failed_refreshes == 0 || s.failed_refreshes > waits.size() || !globals().rt) return;
  const double wait = waits[s.failed_refreshes - 1];
  s.next_refresh_ms = game_ms() + wait;
  if (s.retry) timers().cancel(s.retry);
  s.retry = timers().after(wait, [](const engine::TimerEvent&) {
    State& st = state();
    st.retry = 0;
    if (st.list_request == 0) request_list();
  }, 1, "more games retry");
}

void request_list() {
  State& s = state();
  auto& g = globals();
  const std::string url = list_url();
  if (url.empty() || !g.native) return;
  // A newer request replaces the one under way, so that one id in list_request stands for the
  // answer awaited.
  if (s.list_request) g.native->http.cancel(s.list_request);
  log("request " + url);
  s.list_request = g.native->http.get(url, [](const engine::native::HttpEvent& e) { on_list_answer(e); });
}

void build_grid(bool from_resources) {
  State& s = state();
  // Without a grid nothing is drawn or saved, which also covers a check or timer that fires after
  // destroy.
  if (!s.grid) return;
  auto& p = s.params;
  remove_icons();
  if (!s.list.empty()) {
    remove_loading();
    s.cursor_x = p.start_x.value_or(lib_dimensions::center_x());
    s.cursor_y = p.start_y;
    int index = 0;
    for (Json& game : s.list) {
      ++index;
      const std::string name = icon_file_name(text_of(game.value("url_icon", Json(""))));
      std::string file;
      if (from_resources) {
        file = "cross/" + name;
      } else if (auto path = icon_path(game)) {
        file = path->string();
      }
      Icon icon;
      icon.crosspromo_index = index;
      icon.app_name = text_of(game.value("app_name", Json("")));
      auto image = from_resources ? std::make_shared<engine::display::Image>(file, p.size_x, p.size_y)
                                  : std::make_shared<engine::display::DownloadedImage>(file, p.size_x, p.size_y);
      image->name = "crosspromo_" + std::to_string(index);
      image->x = s.cursor_x;
      image->y = s.cursor_y;
      s.grid->insert(image);
      if (p.listener) {
        auto listener = p.listener;
        // The image owns this listener, so a shared pointer to itself in the capture would keep it
        // alive for good. The listener returns true once the image is gone.
        std::weak_ptr<engine::display::Node> weak = image;
        image->add_touch_listener([listener, weak](const engine::TouchEvent& e) {
          auto me = weak.lock();
          return me ? listener(e, *me) : true;
        });
        if (p.parent_group) p.parent_group->hand_off(image, 20, engine::widgets::Axis::vertical);
      }
      const bool is_new = game.value("new", Json(false)) == true;
      auto badge = std::make_shared<engine::display::Image>(
          is_new ? "images/interface/new.png" : "images/interface/ui_icon_download.png", is_new ? 30 : 25,
          is_new ? 30 : 25);
      badge->name = is_new ? "crosspromo_new" : "crosspromo_download_badge";
      badge->x = s.cursor_x + (is_new ? 20 : 23);
      badge->y = s.cursor_y - (is_new ? 34 : 37);
      s.grid->insert(badge);
      icon.image = image;
      icon.badge = badge;
      s.icons.push_back(icon);
      s.cursor_x += p.offset_x;
      // With six in a row, the sixth icon moves x back by six offsets to the start and y down by
      // one row, ready for the seventh.
      if (index % kPerRow == 0) {
        s.cursor_x -= kPerRow * p.offset_x;
        s.cursor_y += p.offset_y;
      }
      // The mark is erased after its badge is drawn, and the save below writes the list without
      // it, so a game shows as new in one build of the grid.
      game.erase("new");
    }
    const bool from_web = !from_resources && s.list_from_web;
    // Besides storing the list this deletes unnamed icon files and fetches missing ones. It comes
    // after the loop so that the erased marks are what gets written.
    save_list(s.list, from_web);
    if (p.background)
      p.background->set_height(p.offset_y * (std::floor(double(s.list.size()) / kPerRow) + 1) + p.offset_y / 2);
  }
  // The background covers at least the screen height. Above, 5 games give 1.5 row offsets and 6 to
  // 11 give 2.5, before this minimum applies.
  if (p.background && p.background->height() < lib_dimensions::H()) p.background->set_height(lib_dimensions::H());
  if (p.parent_group) {
    const auto b = p.parent_group->content()->content_bounds();
    const double content_h = s.icons.empty() ? 0 : b.y_max - b.y_min;
    p.parent_group->set_scroll_height(content_h + p.size_y / 4);
  }
  post_new_apps(false);
}

}  // namespace

const std::vector<double>& refresh_backoff() {
  static const std::vector<double> waits{5000, 10000, 20000};
  return waits;
}

// Takes the part after the last slash and accepts it only as a whole: "/icons/a-hd.png" gives
// "a-hd.png", while "a.b.png" or "a.png?v=2" gives an empty text. The result becomes a file name
// on disk, so loosening the pattern would let other characters into paths.
std::string icon_file_name(const std::string& url) {
  static const std::regex plain("[A-Za-z0-9_-]+(-hd)?\\.png");
  const auto slash = url.rfind('/');
  const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  return std::regex_match(name, plain) ? name : "";
}

bool writable(const Json& game) {
  if (!game.is_object()) return false;
  for (auto it = game.begin(); it != game.end(); ++it) {
    const std::string v = text_of(it.value());
    const std::string& k = it.key();
    for (const char* bad : {":", "~", "<=>"})
      if (v.find(bad) != std::string::npos || k.find(bad) != std::string::npos) return false;
  }
  return true;
}

// Empty when no host is set, which the callers take as "nothing can be downloaded". The version
// comes from the file on every call, so a write_version just before a request changes what is
// sent.
std::string list_url() {
  const Json& st = globals().zerilo_settings;
  const std::string host = settings::text(st, "more_games_host");
  if (host.empty()) return "";
  return scheme() + host + "/more_games/list.php" +
         engine::native::query_string({{"store", text_of(st.value("targetPlatform", Json("")))},
                                       {"app", settings::text(st, "more_games_app_id")},
                                       {"version", utils::number_text(version_field("version"))}});
}

bool init(const std::optional<Params>& params) {
  if (!params) {
    log("init: missing params");
    return false;
  }
  State& s = state();
  // A second init replaces the first grid; destroy must come before the new params are stored,
  // since it resets them.
  if (s.grid) destroy();
  s.params = *params;
  s.grid = std::make_shared<engine::display::Group>();
  s.grid->name = "crosspromo_grid";
  if (globals().rt && !s.refused_listener)
    s.refused_listener = globals().rt->bus().add("picture_refused", [](Json& e) { on_picture_refused(e); });
  if (s.params.parent_group) s.params.parent_group->insert(s.grid);
  s.cursor_x = s.params.start_x.value_or(lib_dimensions::center_x());
  s.cursor_y = s.params.start_y;
  s.refreshes = 0;
  s.failed_refreshes = 0;
  s.next_refresh_ms = 0;
  generate(false);
  return true;
}

// Draws the stored list, asks for a new one, or falls back to the app's own. Called by init and
// again by check_tick, so its conditions must not lead straight back to a request after an answer
// or a failure.
void generate(bool data_only) {
  State& s = state();
  s.list.clear();
  s.data_only = data_only;
  auto on_disk = disk_list();
  const bool has_host = !list_url().empty();
  const std::vector<Json> games = on_disk ? games_of(*on_disk) : std::vector<Json>{};
  // With last_update 1000000 the list is stale from 1086400 on.
  const bool stale = version_field("last_update") + kDay <= now_seconds();
  const bool may_refresh = s.next_refresh_ms <= game_ms() && s.refreshes < kRefreshCap;
  if (on_disk && has_host && stale && may_refresh && s.list_request == 0) {
    ++s.refreshes;
    askForDownload(1);
  } else if (on_disk && all_icons_at_hand(games) && s.list_request == 0) {
    // Reached also when the list is stale but a refresh is barred by the wait or the cap: an old
    // list with its icons is still shown.
    s.list = games;
    s.list_from_web = on_disk->is_object() && on_disk->value("from_web", Json(false)) == true;
    for (const auto& g : games)
      if (g.value("new", Json(false)) == true) {
        post_new_apps(true);
        break;
      }
  } else if (!has_host) {
    // Nothing can be downloaded: the list inside the app at once.
    s.ticks = kChecks - 1;
    // One tick from the limit, so this call goes straight to the app's own list without any timer.
    check_tick();
    return;
  } else if (s.list_request == 0) {
    askForDownload(0);
  }
  // When a download was started the list is still empty here, so this clears old icons and sets
  // the sizes, leaving the loading dots in place.
  build_grid(false);
}

// Mode 0 completes what is missing: the icons of a list already saved in this run, else the list
// itself. Any other mode asks for the list again. Without a connection it shows an alert and
// returns false, with no request and no check started.
bool askForDownload(int mode) {
  State& s = state();
  if (!utils::testNetworkConnection()) {
    engine::native::AlertOptions o;
    o.title = languages::get_text("mng_no_connection_title");
    o.text = languages::get_text("mng_no_connection_text");
    o.buttons = {languages::get_text("mng_no_connection_ok")};
    lib_system_ui::show_alert(o, [](const engine::native::AlertAnswer&) {});
    return false;
  }
  if (mode == 0) {
    if (!s.data.is_null()) {
      download_next();
    } else {
      // Must precede request_list: the address then carries version 0 instead of the stored
      // number.
      write_version(0);
      request_list();
    }
  } else {
    request_list();
  }
  if (!s.loading && s.grid) {
    lib_loading::Params lp;
    lp.cnt = 5;
    lp.time = 1000;
    s.loading = lib_loading::new_loading_dots(lp);
    s.loading->name = "crosspromo_loading";
    s.loading->x = s.cursor_x + 2.5 * s.params.offset_x;
    s.loading->y = s.cursor_y - s.params.offset_y / 3;
    s.grid->insert(s.loading);
  }
  start_check();
  return true;
}

void on_list_answer(const engine::native::HttpEvent& e) {
  State& s = state();
  s.list_request = 0;
  if (e.is_error) {
    // Offline: the next refreshes wait 5, 10 and 20 s instead of following one another.
    ++s.failed_refreshes;
    log("list request failed: " + e.error);
    schedule_retry();
    return;
  }
  s.failed_refreshes = 0;
  s.next_refresh_ms = 0;
  const auto doc = engine::native::parse_json(e.body);
  utils::logEvent("server_request:crosspromo:data", Json::object());
  if (!doc || !doc->is_object()) {
    engine::log::always("CROSS PROMO", "a games list that does not parse is ignored");
    return;
  }
  // Written before the games are looked at, so an answer with a version but no games also counts
  // as a refresh, and the stored list stays in use for another day.
  write_version(doc->contains("version") ? (*doc)["version"] : Json(0));
  if (!doc->contains("games") || !(*doc)["games"].is_array() || (*doc)["games"].empty()) return;
  auto on_disk = disk_list();
  std::vector<Json> old = on_disk ? games_of(*on_disk) : std::vector<Json>{};
  // The old games stay in use while the new icons are fetched; the new list comes into use when
  // check_tick calls generate.
  s.list = old;
  std::vector<Json> games;
  for (const auto& g : (*doc)["games"])
    if (g.is_object()) games.push_back(g);
  // Games are told apart by app_id. The comparison needs an earlier list from the service; against
  // the app's own list or none, nothing is marked as new.
  if (on_disk && on_disk->is_object() && on_disk->value("from_web", Json(false)) == true) {
    bool any = false;
    for (auto& g : games) {
      const Json id = g.value("app_id", Json());
      const bool known = std::any_of(old.begin(), old.end(), [&](const Json& o) { return o.value("app_id", Json()) == id; });
      if (!known) {
        g["new"] = true;
        any = true;
      }
    }
    if (any) post_new_apps(true);
  }
  save_list(games, true);
}

// The index counts from 1, like crosspromo_index of the icons; 0, negative or too large values are
// ignored, as is a game without a store address.
void openDownloadURL(int index) {
  State& s = state();
  if (index < 1 || std::size_t(index) > s.list.size()) return;
  const Json& game = s.list[std::size_t(index) - 1];
  const std::string store = text_of(game.value("url_store", Json("")));
  if (store.empty()) return;
  const std::string platform = text_of(globals().zerilo_settings.value("targetPlatform", Json("")));
  utils::logEvent("crosspromo:" + text_of(game.value("app_id", Json(""))) + ":" + platform, Json::object());
  if (auto* native = globals().native) native->launcher.open_url(with_scheme(store, "https://"));
}

// Ends the timers and the listener and lets go of the caller's objects held in params. The lists
// and the chosen scheme stay, and a request or download under way goes on and is saved when it
// ends.
void destroy() {
  State& s = state();
  stop_check();
  if (s.refused_listener && globals().rt) globals().rt->bus().remove(s.refused_listener);
  s.refused_listener = 0;
  if (s.retry && globals().rt) timers().cancel(s.retry);
  s.retry = 0;
  remove_icons();
  remove_loading();
  if (s.grid) s.grid->remove_self();
  s.grid.reset();
  s.params = Params{};
}

void set_network_mode(bool secure) { state().scheme = secure ? "https://" : "http://"; }

const Json& data() { return state().data; }
const std::vector<Json>& list_in_use() { return state().list; }
const std::vector<Icon>& icons() { return state().icons; }
// Matches by object identity; the pointer returned goes into the icons vector and is valid until
// the grid is next built or destroyed.
const Icon* icon_of(const engine::display::Node& n) {
  for (const auto& i : state().icons)
    if (i.image.get() == &n) return &i;
  return nullptr;
}

}  // namespace game::crosspromo_menu
