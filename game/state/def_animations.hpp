#pragma once
// The pet's clip table: clip id (its position, from 1) to clip name. Read once from
// assets/data/def_animations.json.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game::def_animations {

// The clip name of an id, or nullptr when the table has no such row.
const std::string* name(long long id);
std::size_t size();
// Replaces the table by a list of rows {id, note, name} (tests and the developer tools).
void load(const nlohmann::json& rows);

}  // namespace game::def_animations
