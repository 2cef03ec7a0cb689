#pragma once
// The pet's sequence table: a sequence name to its variants, each a start, loop and end list
// of clip ids with need ranges, follow-ups and a play limit. Read once from
// assets/data/def_sequences.json.
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game::def_sequences {

// The needs a variant can be limited by, in this order.
inline constexpr const char* kRangeNeeds[4] = {"health", "food", "fun", "sleep"};

struct Variant {
  int id = 0;  // position in its sequence, from 1
  std::string name;
  std::vector<long long> start, loop, end;
  int loops = 1;
  bool random_loops = false;
  std::vector<std::string> next_animations;
  bool must_finish = false;
  bool not_friend = false;
  // Per need of kRangeNeeds: the inclusive minimum and maximum, each absent when unset.
  std::array<std::optional<double>, 4> min{}, max{};
  int max_plays = 1;
};

// A variant from its record; `position` is used when the record has no id.
Variant from_json(const nlohmann::json& record, int position);

// The variants of a sequence, or nullptr for a name the table lacks.
const std::vector<Variant>* get(const std::string& name);
const std::map<std::string, std::vector<Variant>>& all();
// Replaces the table by a map of name to variant records (tests and the developer tools).
void load(const nlohmann::json& table);

}  // namespace game::def_sequences
