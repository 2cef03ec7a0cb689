#include "game/lib_ads/lib_crosspromo_icon.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/native/native.hpp"
#include "game/core/settings.hpp"
#include "game/lib_ads/lib_ads_v2_internal.hpp"
#include "game/lib_ads/lib_ads_zerilo.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"

namespace game::lib_crosspromo_icon {
namespace {
engine::log::Logger LOG{"LIB CROSSPROMO ICON"};
namespace fs = std::filesystem;
const char* const k_cache = "crosspromo_icon.json";
const char* const k_local = "crosspromo_icon_local.json";
const char* const k_folder = "crosspromo";

struct State {
  bool initialized = false;
  bool ready = false;  // all_data_ready: data and every picture were on disk once
  bool first_done = false;
  bool reloading = false;
  int shows = 0;
  nlohmann::json data = nlohmann::json::object();
  nlohmann::json games = nlohmann::json::object();
  std::vector<std::string> opened;
  engine::TimerId request_delay = 0, download_delay = 0;
  engine::native::Http* http = nullptr;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};
State& state() { return game::globals().module<State>(); }

double now() { return game::globals().rt ? std::floor(game::globals().rt->device_clock().seconds()) : 0; }

// A picture's file under the cross-promotion folder: the last segment of its address, when
// it is a plain picture name; none otherwise (it could land on a save).
std::optional<std::string> picture_file(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  const bool hd = game::utils::getSuffix().suffix == "-hd";
  const std::string url = game::utils::text_field(record, hd ? "image_hd" : "image");
  const std::string name = url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1);
  if (!lib_ads_zerilo::safe_picture_name(name)) return std::nullopt;
  return name;
}
std::string picture_url(const nlohmann::json& record) {
  return game::utils::text_field(record, game::utils::getSuffix().suffix == "-hd" ? "image_hd" : "image");
}
const char* creative_key() {
  auto* rt = game::globals().rt;
  const bool portrait = rt && rt->screen().actual_content_width() < rt->screen().actual_content_height();
  return portrait ? "image_portrait" : "image_landscape";
}

void sort_entries(nlohmann::json& doc) {
  auto& list = doc["assets_data"];
  std::stable_sort(list.begin(), list.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
    return a.value("position", 0.0) < b.value("position", 0.0);
  });
}

nlohmann::json load_cache() {
  auto doc = game::utils::loadTable(k_cache);
  if (!doc || !doc->is_object()) return nlohmann::json::object();
  if (doc->contains("assets_data") && (*doc)["assets_data"].is_object()) {
    // A list written as an object comes back under numeric keys.
    nlohmann::json list = nlohmann::json::array();
    for (auto& [k, v] : (*doc)["assets_data"].items()) list.push_back(v);
    (*doc)["assets_data"] = list;
  }
  if (doc->contains("assets_data") && (*doc)["assets_data"].is_array()) sort_entries(*doc);
  return *doc;
}

engine::native::Http* http_client() {
  auto& g = game::globals();
  if (auto* h = g.module<State>().http) return h;
  return g.native ? &g.native->http : nullptr;
}

bool plain(const nlohmann::json& v) { return v.is_string() || v.is_number() || v.is_boolean(); }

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
  if (!answer.contains("control_data") || !games.contains("control_data")) return false;
  for (auto& [k, v] : answer["control_data"].items())
    if (!plain(v) || !games["control_data"].contains(k) || games["control_data"][k] != v) return false;
  return true;
}

// Deletes the pictures of the folder that no entry of the document names any more.
void drop_old_pictures(const nlohmann::json& doc) {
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
  if (!fs::is_directory(dir, ec)) return;
  for (const auto& f : fs::directory_iterator(dir, ec))
    if (f.is_regular_file(ec) && !keep.count(f.path().filename().string())) fs::remove(f.path(), ec);
}
}  // namespace

bool initialized() { return state().initialized; }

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

void show_icon(bool /*no_bounce*/) {
  state().ready = true;
  ++state().shows;
}

void download_images() {
  State& s = state();
  nlohmann::json cache = load_cache();
  if (!cache.contains("assets_data") || !cache["assets_data"].is_array()) return;
  auto* rt = game::globals().rt;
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
  s.games = cache;
  show_icon(s.shows > 0);
}

void download_creatives_data(bool refresh) {
  State& s = state();
  s.reloading = refresh;
  auto& g = game::globals();
  if (!g.rt) return;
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
      if (e.is_error || e.status < 200 || e.status > 299) {
        LOG("cross-promotion request failed: " + e.error);
        return;
      }
      nlohmann::json answer = nlohmann::json::parse(e.body, nullptr, false);
      if (answer.is_discarded() || !answer.is_object() || !answer.contains("assets_data") || !answer["assets_data"].is_array()) {
        LOG("cross-promotion answer ignored: no entries");
        return;
      }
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
      if (kept.empty()) return;
      game::utils::saveTable(nlohmann::json{{"last_update", now()}}, k_local);
      answer["assets_data"] = kept;
      sort_entries(answer);
      State& st = state();
      st.reloading = false;
      if (st.games.contains("assets_data") && unchanged(answer, st.games)) return;
      game::utils::saveTable(answer, k_cache);
      st.data = answer;
      drop_old_pictures(answer);
      download_images();
    });
  });
}

void init() {
  State& s = state();
  const bool first = !s.first_done;
  s.first_done = true;
  s.games = nlohmann::json::object();
  s.initialized = true;
  if (!fs::exists(game::globals().documents_dir / k_cache) && first) return download_creatives_data(false);
  const bool all = check_images_downloaded();
  if (all) {
    s.games = load_cache();
    if (s.games.contains("assets_data") && !s.games["assets_data"].empty()) show_icon(s.shows > 0);
    else if (first) return download_creatives_data(false);
  }
  if (!first) return;
  auto local = game::utils::loadTable(k_local);
  const double last = local && local->is_object() && (*local)["last_update"].is_number() ? (*local)["last_update"].get<double>() : now();
  if (last + 86400 <= now()) download_creatives_data(true);
  else if (!all) download_images();
}

bool all_data_ready() { return state().ready; }

void set_http(engine::native::Http* http) { state().http = http; }

const nlohmann::json& get_games_data() { return state().games; }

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
  state().games = data;
  state().initialized = true;
  state().ready = data.contains("assets_data") && data["assets_data"].is_array() && !data["assets_data"].empty();
}

}  // namespace game::lib_crosspromo_icon
