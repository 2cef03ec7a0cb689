#include "game/lib_ads/lib_firebase.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::lib_firebase {
namespace {
struct State {
  bool initialized = false;
  bool file_read = false;
  std::optional<nlohmann::json> values;
};
State& state() {
  State& s = game::globals().module<State>();
  if (!s.file_read) {
    s.file_read = true;
    if (!s.values && game::utils::fileExists("firebase_remote_config.json"))
      if (auto v = game::utils::loadTable("firebase_remote_config.json"); v && v->is_object()) s.values = *v;
  }
  return s;
}
}  // namespace

void init_remote_config() { state().initialized = true; }

void fetch_remote_config(std::function<void(const std::string&)> callback) {
  if (!callback) return;
  if (!state().values) {
    callback("failed");
    return;
  }
  game::globals().rt->timers().after(0, [callback](const engine::TimerEvent&) { callback("success"); }, 1,
                                     "remote values");
}

std::optional<nlohmann::json> get_remote_config_value(const std::string& key, const std::string& kind) {
  const auto& v = state().values;
  if (!v || !v->contains(key)) return std::nullopt;
  const auto& x = (*v)[key];
  // The service converts to the kind asked for; a value it cannot convert answers none.
  if (kind == "string") return x.is_string() ? x : nlohmann::json(x.dump());
  if (x.is_number()) return kind == "integer" ? nlohmann::json(std::llround(x.get<double>())) : x;
  if (x.is_string()) {
    char* end = nullptr;
    const std::string t = x.get<std::string>();
    double d = std::strtod(t.c_str(), &end);
    if (!t.empty() && end && *end == '\0') return kind == "integer" ? nlohmann::json(std::llround(d)) : nlohmann::json(d);
  }
  return std::nullopt;
}

void set_stand_in_values(std::optional<nlohmann::json> values) {
  State& s = game::globals().module<State>();
  s.file_read = true;
  s.values = std::move(values);
}

}  // namespace game::lib_firebase
