#include "game/lib_ads/lib_remote_config.hpp"

#include <curl/curl.h>

#include "engine/core/log.hpp"
#include "engine/native/json_file.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/native.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"

namespace game::lib_remote_config {
namespace {

engine::log::Logger LOG{"LIB_REMOTE_CONFIG"};

std::string escape(const std::string& s) {
  char* e = curl_easy_escape(nullptr, s.c_str(), int(s.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

std::string text_of(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) return std::to_string(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return "";
}

}  // namespace

std::shared_ptr<Request> new_config() {
  auto r = std::make_shared<Request>();
  const Json& st = game::globals().zerilo_settings;
  r->app_id = st.contains("more_games_app_id") ? text_of(st["more_games_app_id"]) : "";
  return r;
}

std::string Request::url() const {
  const auto& g = game::globals();
  const Json& st = g.zerilo_settings;
  // The host is a setting of this build; without one there is nothing to ask.
  const std::string host = st.value("remote_config_host", "");
  if (host.empty()) return "";
  const std::string scheme = game::settings::text(st, "network_mode");
  const bool adult = g.session.contains("coppa") && g.session["coppa"].is_boolean() && !g.session["coppa"].get<bool>();
  return (scheme.empty() ? "https://" : scheme) + host + "/c/zerilo_rc.php?a=" + escape(app_id) +
         "&s=" + escape(text_of(st.value("targetPlatform", Json("")))) +
         "&v=" + escape(text_of(st.value("app_version", Json("")))) + "&vs=" + escape(text_of(st.value("app_version", Json("")))) +
         "&b=" + escape(text_of(st.value("build", Json("")))) + "&as=" + (adult ? "1" : "0");
}

void Request::get_config() {
  cancel_request();
  auto& g = game::globals();
  const std::string address = url();
  auto self = shared_from_this();
  if (address.empty() || !g.native) {
    // Answer on a later frame, as a network error would.
    g.rt->timers().after(0, [self](const engine::TimerEvent&) {
      self->notify({{"status", "error"}, {"info", "no remote configuration host"}});
    }, 1, "remote config");
    return;
  }
  std::weak_ptr<Request> weak = self;
  request_ = g.native->http.get(address, [weak](const engine::native::HttpEvent& e) {
    auto me = weak.lock();
    if (!me) return;
    me->request_ = 0;
    if (e.is_error) {
      me->notify({{"status", "error"}, {"info", e.error}});
      return;
    }
    if (e.status != 200 && e.status != 304) {
      me->notify({{"status", "error"}, {"info", "bad response code: " + std::to_string(e.status)}});
      return;
    }
    Json answer = engine::native::parse_json(e.body).value_or(Json(Json::value_t::discarded));
    if (answer.is_discarded() || !answer.is_object() || answer.value("success", false) != true) {
      me->notify({{"status", "error"}, {"info", "unsuccessful config response"}});
      return;
    }
    me->parse_config(answer);
  });
}

void Request::parse_config(const Json& answer) {
  Json& st = game::globals().zerilo_settings;
  Json event{{"status", "refresh"}, {"response", answer}};
  auto set = [&](const std::string& key, Json v) {
    st[key] = v;
    event[key] = std::move(v);
  };
  for (auto [field, key] : {std::pair{"rd", "rateDialog"}, {"xp", "show_crosspromo_icon"}})
    if (answer.contains(field)) set(key, text_of(answer[field]) == "1");
  for (auto [field, key] : {std::pair{"es_i", "exit_shop_interstitial_cnt"}, {"es_x", "exit_shop_crosspromo_cnt"},
                            {"fod_ban", "fo_delay_banner"}, {"fod_int", "fo_delay_interstitial"}}) {
    if (answer.contains(field)) {
      const Json& v = answer[field];
      double n = 0;
      char* end = nullptr;
      const std::string t = text_of(v);
      if (v.is_number()) n = v.get<double>();
      else if (!t.empty() && (n = std::strtod(t.c_str(), &end), end && *end == '\0')) {
      } else n = st.value(std::string(key) + "_default_value", 0.0);
      set(key, n);
    } else if (!st.contains(key)) {
      set(key, 0);
    }
  }
  if (answer.contains("mg")) set("more_zerilo_games", answer["mg"]);
  auto num_or = [&](const char* field, const char* key, double fallback) {
    double n = fallback;
    if (answer.contains(field)) {
      const Json& v = answer[field];
      if (v.is_number()) n = v.get<double>();
      else if (v.is_string()) n = std::atof(v.get<std::string>().c_str());
    }
    set(key, n);
  };
  num_or("es_d", "exit_shop_show_delay", 0);
  num_or("es_ph", "exit_shop_max_per_hour", 99);
  num_or("fod_not", "fo_delay_notification", 0);
  notify(std::move(event));
}

void Request::notify(Json event) { game::globals().rt->bus().post("remote_config_event", event); }

void Request::cancel_request() {
  auto& g = game::globals();
  if (request_ && g.native) g.native->http.cancel(request_);
  request_ = 0;
}

void Request::destroy() { cancel_request(); }

}  // namespace game::lib_remote_config
