/*
 * Parses sequence records into `Variant` lists and keeps them in a map in the globals. The first
 * `get` or `all` loads the data file unless `load` has already filled the map, and `load` passes
 * each record through `from_json`. Optional fields that are missing keep the defaults of
 * `Variant`.
 */
#include "game/state/def_sequences.hpp"

#include "game/core/globals.hpp"
#include "game/state/store_defs.hpp"

namespace game::def_sequences {
namespace {

using Json = nlohmann::json;

struct Table {
  bool loaded = false;
  std::map<std::string, std::vector<Variant>> seqs;
};

Table& table() {
  Table& t = game::globals().module<Table>();
  if (!t.loaded) load(store_defs::load_data("def_sequences", Json::object()));
  return t;
}

// Takes a single number or a list, so 7 and [7] both give one id; list entries that are not
// numbers are skipped.
std::vector<long long> ids(const Json& r, const char* key) {
  std::vector<long long> out;
  auto it = r.find(key);
  if (it == r.end()) return out;
  if (it->is_number()) out.push_back(it->get<long long>());
  else if (it->is_array())
    for (const Json& v : *it)
      if (v.is_number()) out.push_back(v.get<long long>());
  return out;
}

std::optional<double> opt_num(const Json& r, const std::string& key) {
  auto it = r.find(key);
  if (it == r.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// Both 1 and true count as set; 0, 2 or a string do not.
bool is_one(const Json& r, const char* key) {
  auto it = r.find(key);
  return it != r.end() && ((it->is_number() && it->get<double>() == 1) || (it->is_boolean() && it->get<bool>()));
}

}  // namespace

Variant from_json(const Json& r, int position) {
  Variant v;
  v.id = position;
  if (!r.is_object()) return v;
  if (auto id = opt_num(r, "id")) v.id = int(*id);
  v.name = r.value("name", "");
  v.start = ids(r, "id_animation_start");
  v.loop = ids(r, "id_animation_loop");
  v.end = ids(r, "id_animation_end");
  if (auto l = opt_num(r, "loops")) v.loops = int(*l);
  v.random_loops = is_one(r, "random_loops");
  if (auto it = r.find("next_animations"); it != r.end()) {
    if (it->is_string()) v.next_animations.push_back(it->get<std::string>());
    else if (it->is_array())
      for (const Json& n : *it)
        if (n.is_string()) v.next_animations.push_back(n.get<std::string>());
  }
  v.must_finish = is_one(r, "must_finish");
  v.not_friend = is_one(r, "not_friend");
  for (int i = 0; i < 4; ++i) {
    // Index i means the same need here as in kRangeNeeds, so i = 1 reads food_min and food_max.
    v.min[i] = opt_num(r, std::string(kRangeNeeds[i]) + "_min");
    v.max[i] = opt_num(r, std::string(kRangeNeeds[i]) + "_max");
  }
  if (auto m = opt_num(r, "max_plays")) v.max_plays = int(*m);
  return v;
}

void load(const Json& t) {
  Table& tb = game::globals().module<Table>();
  tb.loaded = true;
  // Pointers handed out earlier by `get` stop being valid here.
  tb.seqs.clear();
  if (!t.is_object()) return;
  for (auto& [name, list] : t.items()) {
    if (!list.is_array()) continue;
    auto& out = tb.seqs[name];
    int pos = 0;
    for (const Json& r : list) {
      // The position counts every record, so one that is no object still becomes a default variant
      // and the next one keeps its number.
      out.push_back(from_json(r, ++pos));
      if (out.back().name.empty()) out.back().name = name;
    }
  }
}

const std::vector<Variant>* get(const std::string& name) {
  auto& s = table().seqs;
  auto it = s.find(name);
  return it == s.end() ? nullptr : &it->second;
}

const std::map<std::string, std::vector<Variant>>& all() { return table().seqs; }

}  // namespace game::def_sequences
