/*
 * Keeps one JSON table of tuning values in the globals and serves typed reads from it. Reads go
 * through `table`, which builds the data on first use, and `num`, `text` and `flag` add a type
 * check on top of `get`. The screen limits are computed in that one build, so a later change of
 * the screen does not move them.
 */
#include "game/state/constants.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::constants {
namespace {

struct State {
  Json table;
  bool built = false;
};

State& state() { return game::globals().module<State>(); }

void ensure_built() {
  State& s = state();
  if (s.built) return;
  // Set before the read, so a file that fails to load is reported once and not tried again.
  s.built = true;
  auto file = game::utils::loadTable("data/constants.json", game::utils::Base::resource);
  if (!file) {
    engine::log::always("CONSTANTS", "cannot read data/constants.json; the tuning table is empty");
    s.table = Json::object();
    return;
  }
  const auto& g = game::globals();
  const bool debug = g.zerilo_settings.value("debug", false);
  double left = 0, width = 480;
  if (g.rt) {
    left = g.rt->screen().screen_origin_x();
    width = g.rt->screen().content_width();
  }
  s.table = build(*file, debug, left, width, game::utils::get_safe_offset());
}

}  // namespace

Json build(const Json& file, bool debug, double left_edge_x, double content_width, double safe_offset) {
  Json t = file.value("values", Json::object());
  if (debug) {
    const Json dbg = file.value("debug_values", Json::object());
    for (auto& [k, v] : dbg.items()) t[k] = v;
  }
  // With left edge -20, width 480 and safe offset 10, the right edge is 500 and the limits come
  // out as 60 and 420.
  const double right_edge_x = content_width - left_edge_x;
  t["char_min_x_outside"] = left_edge_x + 70 + safe_offset;
  t["char_max_x_outside"] = right_edge_x - 70 - safe_offset;
  return t;
}

const Json& table() {
  ensure_built();
  return state().table;
}

const Json& get(const std::string& key) {
  static const Json absent;
  const Json& t = table();
  auto it = t.find(key);
  return it == t.end() ? absent : *it;
}

double num(const std::string& key, double fallback) {
  const Json& v = get(key);
  return v.is_number() ? v.get<double>() : fallback;
}

std::string text(const std::string& key, const std::string& fallback) {
  const Json& v = get(key);
  return v.is_string() ? v.get<std::string>() : fallback;
}

bool flag(const std::string& key, bool fallback) {
  const Json& v = get(key);
  return v.is_boolean() ? v.get<bool>() : fallback;
}

void set(const std::string& key, const Json& value) {
  // Builds first, since a later first build would overwrite the value set here.
  ensure_built();
  state().table[key] = value;
}

}  // namespace game::constants
