#include "game/state/need_rates.hpp"

#include "game/core/globals.hpp"
#include "game/state/store_defs.hpp"

namespace game::need_rates {
namespace {
using Json = nlohmann::json;
struct Table {
  bool loaded = false;
  Json rates;
};
}  // namespace

const Json& row(const std::string& mode) {
  static const Json absent;
  Table& t = globals().module<Table>();
  if (!t.loaded) {
    t.loaded = true;
    // Each need's rate is written as the base rate and the divisor that gives it, or a
    // plain rate.
    Json file = store_defs::load_data("need_rates", Json::object());
    t.rates = Json::object();
    const Json modes = file.value("modes", Json::object());
    for (auto& [m, needs] : modes.items()) {
      Json r = Json::object();
      for (auto& [need, v] : needs.items()) {
        if (v.contains("rate")) r[need] = v["rate"].get<double>();
        else r[need] = v.value("base", 0.0) / v.value("divisor", 1.0);
      }
      t.rates[m] = r;
    }
  }
  auto it = t.rates.find(mode);
  return it == t.rates.end() ? absent : *it;
}
}  // namespace game::need_rates
