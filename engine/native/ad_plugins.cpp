/*
 * Plays the part of three phone plug-ins on the desktop. Simple requests are recorded and answered
 * from the state at once; the others hand call() a callback, which updates the state before a
 * listener hears the result. save_calls copies the recorded list into the state, so it has to run
 * after the recording.
 */
#include "engine/native/ad_plugins.hpp"

#include <openssl/rand.h>

#include <cstdio>

namespace engine::native {

void save_calls(PluginStandIn& s) {
  Json list = Json::array();
  for (const auto& c : s.calls()) list.push_back({{"method", c.method}, {"args", c.args}, {"time_ms", c.time_ms}});
  // The whole list is replaced, so saving repeatedly does not duplicate entries.
  s.state()["calls"] = std::move(list);
  s.save_state();
}

void SfbxStandIn::set_debug_mode(bool on) {
  record("set_debug_mode", Json{{"on", on}});
  save_calls(*this);
}

void SfbxStandIn::init(const std::string& app_key, bool fullscreen, std::function<void(const Json&)> listener) {
  const bool has_key = !app_key.empty();
  call("init", Json{{"has_app_key", has_key}, {"fullscreen", fullscreen}}, Json{{"result", "success"}},
       [this, listener](const StandInAnswer& a) {
         // A failure reaches the listener as a result of "error" with its message, and leaves
         // `initialized` as it was.
         const Json result = a.ok ? a.value : Json{{"result", "error"}, {"error", a.error}};
         if (a.ok) {
           state()["initialized"] = true;
           save_calls(*this);
         }
         if (listener) listener(result);
       });
  save_calls(*this);
}

bool SfbxStandIn::is_subject_to_gdpr() {
  record("is_subject_to_gdpr");
  save_calls(*this);
  return state().value("subject", false);
}

void SfbxStandIn::display_consent(bool settings_screen) {
  call("display_consent", settings_screen ? Json{{"settings", true}} : Json::object(), Json{{"consent", consent()}},
       [this](const StandInAnswer& a) {
         // Comparing with true stores a boolean whatever type the answer holds, which keeps the
         // type the constructor checks for. A failed answer, or one without `consent`, leaves the
         // earlier choice in place.
         if (a.ok && a.value.contains("consent")) state()["consent"] = a.value["consent"] == true;
         save_calls(*this);
       });
  save_calls(*this);
}

void AdQualityStandIn::set_debug_mode(bool on) {
  record("set_debug_mode", Json{{"on", on}});
  save_calls(*this);
}

void AdQualityStandIn::init(const std::string& app_key, const std::string& log_level,
                            std::function<void(const Json&)> listener) {
  // Passes on whether a key was given, not the key itself, because recorded arguments end up in
  // the state file.
  call("init", Json{{"has_app_key", !app_key.empty()}, {"log_level", log_level}}, Json{{"result", "initialized"}},
       [this, listener](const StandInAnswer& a) {
         if (a.ok) {
           state()["initialized"] = true;
           save_calls(*this);
         }
         if (listener) listener(a.ok ? a.value : Json{{"result", "error"}, {"error", a.error}});
       });
  save_calls(*this);
}

void NativeUtilsStandIn::set_debug_mode(bool on) {
  record("set_debug_mode", Json{{"on", on}});
  save_calls(*this);
}

void NativeUtilsStandIn::set_app_icon(const std::string& name) {
  record("set_app_icon", Json{{"name", name}});
  state()["app_icon"] = name;
  save_state();
  save_calls(*this);
}

std::string NativeUtilsStandIn::get_random_UUID() {
  record("get_random_UUID");
  save_calls(*this);
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) return {};
  // Sets the version to 4 and, in byte 8, the top two bits to binary 10: bytes of 0xff would
  // become 0x4f and 0xbf.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  // 32 hex digits, 4 hyphens and the terminating zero make 37.
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2],
                b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

Json NativeUtilsStandIn::get_installed_packages() {
  record("get_installed_packages");
  save_calls(*this);
  auto it = state().find("installed_packages");
  // A missing or non-array entry gives an empty array, so the caller can iterate over the result
  // either way.
  return it != state().end() && it->is_array() ? *it : Json::array();
}

}  // namespace engine::native
