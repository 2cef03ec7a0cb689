#pragma once
// The pet actions: for each action name its chance, its effects on the needs and currencies,
// its animation and whether the action gate holds it back for hunger or tiredness. Read once
// from assets/data/lib_stats_events_def.json.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace game::lib_stats_events_def {

struct ActionDef {
  std::optional<double> probability;  // percent; absent: always
  nlohmann::json effects;             // list of {name, value}, or null
  nlohmann::json animation;           // animation record, or null
  bool osd_show = false;
  bool food_priority = false;
  bool sleep_priority = false;
};

// The definition of an action, or nullptr.
const ActionDef* get(const std::string& action);
const std::map<std::string, ActionDef>& all();
// Replaces the table by a map of action name to definition record (tests).
void load(const nlohmann::json& table);

}  // namespace game::lib_stats_events_def
