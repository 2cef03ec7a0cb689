/*
 * Stores a map or list of plain values, with at most one nested level, as a single line of text.
 * Save() turns entries into records such as "a<=>1~" or, for a nested value, "a:x<=>1~"; Load()
 * reads the file and parse() splits the records and rebuilds the types from the text alone. As the
 * text carries no types, Save() converts its output back with the reader's own functions and
 * leaves out what would return changed. A change to the conversion functions therefore affects
 * both directions.
 */
#include "game/core/load_save.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"

namespace game::load_save {
namespace {

using nlohmann::json;
const engine::log::Logger k_log{"LOAD_SAVE"};

bool breaks_format(const std::string& s) {
  return s.find("<=>") != std::string::npos || s.find('~') != std::string::npos || s.find(':') != std::string::npos;
}

std::string value_text(const json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    // Below 9.0e15 a double holds whole numbers exactly; larger integers go through the double
    // text below.
    const double d = v.get<double>();
    if (std::fabs(d) < 9.0e15) return std::to_string(v.get<long long>());
  }
  if (v.is_number()) {
    // The game's short form when it reads back exactly, else every digit the double holds.
    std::string text = utils::number_text(v.get<double>());
    if (std::strtod(text.c_str(), nullptr) != v.get<double>()) {
      char buf[32];
      // 17 significant digits are enough for any double to read back exactly.
      std::snprintf(buf, sizeof buf, "%.17g", v.get<double>());
      text = buf;
    }
    return text;
  }
  return utils::to_text(v);
}

// Calls fn(key text, value) for each entry of an object or a list (positions from 1).
template <typename Fn>
void for_each_entry(const json& map, Fn fn) {
  if (map.is_array()) {
    for (std::size_t i = 0; i < map.size(); ++i) fn(std::to_string(i + 1), map[i]);
  } else if (map.is_object()) {
    for (auto it = map.begin(); it != map.end(); ++it) fn(it.key(), it.value());
  }
}

// A decimal number: optional sign, digits with an optional fraction, optional exponent.
std::optional<double> decimal(const std::string& s) {
  // The scan is stricter than strtod, which would also take "inf" or "0x10" as numbers. Here "5.",
  // ".5" and " -2e3 " pass, while ".", "1e" and "1 2" do not.
  std::size_t i = 0, n = s.size();
  auto digits = [&] {
    std::size_t start = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - start;
  };
  while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  std::size_t begin = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t whole = digits(), frac = 0;
  if (i < n && s[i] == '.') {
    ++i;
    frac = digits();
  }
  if (whole + frac == 0) return std::nullopt;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return std::nullopt;
  }
  std::size_t end = i;
  while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i != n) return std::nullopt;
  return std::strtod(s.substr(begin, end - begin).c_str(), nullptr);
}

// Whole numbers come back as integers, so a stored 2.0 loads as 2.
json number_value(double d) {
  if (std::floor(d) == d && std::fabs(d) < 9.0e15) return static_cast<long long>(d);
  return d;
}

// The type follows from the text: "true" becomes a boolean and "12" a number, whatever they were
// before.
json convert_value(const std::string& s) {
  if (s == "true") return true;
  if (s == "false") return false;
  if (auto d = decimal(s)) return number_value(*d);
  return s;
}

// Keys keep whether they read as numbers, so that 1..n can come back as a list.
struct Key {
  bool numeric = false;
  double number = 0;
  std::string text;
  // Numeric keys come first and in order of value, so 2 stands before 10. to_json() relies on this
  // to recognise 1..n in one pass.
  bool operator<(const Key& o) const {
    if (numeric != o.numeric) return numeric;
    return numeric ? number < o.number : text < o.text;
  }
};

Key convert_key(const std::string& s) {
  if (auto d = decimal(s)) return {true, *d, utils::number_text(*d)};
  return {false, 0, s};
}

struct Map;
struct Entry {
  json value;                        // a plain value
  std::shared_ptr<Map> inner;        // or a map of plain values
};
struct Map {
  std::map<Key, Entry> entries;
};

json to_json(const Map& m) {
  // Any gap or text key makes an object: 1, 2, 4 stays a map. No entries also give an object,
  // which is why Save() refuses an empty list.
  bool list = !m.entries.empty();
  double expect = 1;
  for (const auto& [k, e] : m.entries) {
    if (!k.numeric || k.number != expect) {
      list = false;
      break;
    }
    expect += 1;
  }
  json out = list ? json::array() : json::object();
  for (const auto& [k, e] : m.entries) {
    json v = e.inner ? to_json(*e.inner) : e.value;
    if (list) out.push_back(std::move(v));
    else out[k.text] = std::move(v);
  }
  return out;
}

// A map whose keys are exactly 1..n reads back as a list.
bool keyed_one_to_n(const json& map) {
  if (!map.is_object() || map.empty()) return false;
  std::size_t n = 0;
  for (auto it = map.begin(); it != map.end(); ++it) {
    auto d = decimal(it.key());
    if (!d) return false;
    ++n;
  }
  // The object may iterate in text order, "10" before "2", so positions are ticked off here
  // instead of compared with a counter. Slot 0 stays unused.
  std::vector<bool> seen(n + 1, false);
  for (auto it = map.begin(); it != map.end(); ++it) {
    const double d = *decimal(it.key());
    // The range and whole-number tests must precede the lookup, because d becomes an index. A
    // repeated position, such as "1" beside "01", also fails.
    if (d < 1 || d > double(n) || std::floor(d) != d || seen[std::size_t(d)]) return false;
    seen[std::size_t(d)] = true;
  }
  return true;
}

// A key that reads back as the same text ("01" and "1.0" read back as "1").
bool key_survives(const std::string& key) { return !key.empty() && convert_key(key).text == key; }

}  // namespace

// Empty pieces are dropped at both ends but kept in the middle: ":a::b:" split on ":" gives "a",
// "" and "b". So "k<=>" yields a single piece, and parse() finds no value in it.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> out;
  if (separator.empty()) {
    if (!text.empty()) out.emplace_back(text);
    return out;
  }
  std::size_t pos = 0;
  for (;;) {
    std::size_t found = text.find(separator, pos);
    if (found == std::string_view::npos) break;
    if (!(found == pos && pos == 0)) out.emplace_back(text.substr(pos, found - pos));
    pos = found + separator.size();
  }
  if (pos < text.size()) out.emplace_back(text.substr(pos));
  return out;
}

// True means that no entry was refused and the file was written. False can also mean that the file
// was written without some entries, which the log names. Absent values in a map are skipped
// without counting as a loss.
bool Save(const json& map, const std::string& file_name) {
  std::string line;
  bool complete = true;
  auto refuse = [&](const std::string& key, const std::string& why) {
    k_log.always("Save " + file_name + ": left out the record of key \"" + key + "\": " + why);
    complete = false;
  };
  // The whole map is refused when its shape would not come back.
  auto refuse_all = [&](const std::string& why) {
    k_log.always("Save " + file_name + ": nothing written: " + why);
    return false;
  };
  if (!map.is_structured()) return refuse_all("only a map or a list can be stored");
  if (map.is_array() && map.empty()) return refuse_all("an empty list comes back as an empty map");
  if (map.is_object() && keyed_one_to_n(map)) return refuse_all("a map keyed 1..n comes back as a list");
  // Entry texts of one level: "key<=>value" pieces, or the reason one cannot be carried.
  auto record = [&](const std::string& key, const json& value, std::string& why) -> std::optional<std::string> {
    // The comma expression sets the reason and then answers nullopt.
    if (breaks_format(key)) return why = "the key holds \"<=>\", \"~\" or \":\"", std::nullopt;
    if (!key_survives(key)) return why = "the key does not read back as written", std::nullopt;
    std::string text = value_text(value);
    if (breaks_format(text)) return why = "the value holds \"<=>\", \"~\" or \":\"", std::nullopt;
    // Needs its own test: an empty string would pass the comparison below, but split() would lose
    // it on loading.
    if (text.empty()) return why = "an empty value does not come back", std::nullopt;
    // Refuses text that would change type, such as the string "12", which would load as a number.
    if (!(convert_value(text) == value)) return why = "the value does not read back as written", std::nullopt;
    return key + "<=>" + text + "~";
  };
  // The first entry lost from a top-level list. The loop still runs on and logs further losses,
  // then the whole list is refused.
  std::string lost_in_list;
  for_each_entry(map, [&](const std::string& key, const json& value) {
    auto lose = [&](const std::string& k, const std::string& why) {
      refuse(k, why);
      if (map.is_array() && lost_in_list.empty()) lost_in_list = k;
    };
    if (value.is_null()) return map.is_array() ? lose(key, "an absent list entry does not come back") : void();
    if (value.is_structured()) {
      // The outer key is tested here because record() sees only the inner key.
      if (breaks_format(key)) return lose(key, "the key holds \"<=>\", \"~\" or \":\"");
      if (!key_survives(key)) return lose(key, "the key does not read back as written");
      if (value.empty()) return lose(key, "an empty map or list does not come back");
      if (value.is_object() && keyed_one_to_n(value)) return lose(key, "a map keyed 1..n comes back as a list");
      // A map loses only its entries that cannot be carried; a list with a hole would come
      // back with other positions, so it is left out whole.
      std::string inner_line, why;
      bool whole = true;
      for_each_entry(value, [&](const std::string& inner_key, const json& inner) {
        // for_each_entry() cannot stop early, so the remaining entries are passed over once a list
        // is broken.
        if (!whole) return;
        std::string inner_why;
        std::optional<std::string> r;
        if (inner.is_null()) {
          if (!value.is_array()) return;
          inner_why = "an absent list entry does not come back";
        } else if (inner.is_structured()) {
          inner_why = "nested deeper than one level";
        } else {
          r = record(inner_key, inner, inner_why);
        }
        if (r) {
          // The outer key is repeated in front of every inner record: {"a": {"x": 1, "y": 2}}
          // becomes "a:x<=>1~a:y<=>2~". The pieces are added to the line only after the loop, so a
          // refused list leaves no part behind.
          inner_line += key + ":" + *r;
        } else if (value.is_array()) {
          whole = false;
          why = "at " + inner_key + ": " + inner_why;
        } else {
          refuse(key + ":" + inner_key, inner_why);
        }
      });
      if (!whole) return lose(key, why);
      line += inner_line;
      return;
    }
    std::string why;
    auto r = record(key, value, why);
    if (!r) return lose(key, why);
    line += *r;
  });
  // Tested before the write, so a refused list leaves an earlier file as it was.
  if (!lost_in_list.empty()) return refuse_all("the list would come back without its entry " + lost_in_list);
  if (!utils::write_file_atomic(utils::path_for(file_name, utils::Base::documents), line)) {
    k_log.always("Save: could not write " + file_name);
    return false;
  }
  return complete;
}

json parse(std::string_view text) {
  Map result;
  for (const std::string& record : split(text, "~")) {
    // The colon marks a nested record, which is why keys and values must not contain one.
    if (record.find(':') != std::string::npos) {
      auto parts = split(record, ":");
      if (parts.size() < 2) continue;
      auto kv = split(parts[1], "<=>");
      // Finds or creates the outer entry, so records with the same outer key gather in one inner
      // map.
      Entry& outer = result.entries[convert_key(parts[0])];
      if (!outer.inner) outer.inner = std::make_shared<Map>();
      if (kv.size() >= 2) outer.inner->entries[convert_key(kv[0])].value = convert_value(kv[1]);
    } else {
      auto kv = split(record, "<=>");
      // A later record with the same key replaces the earlier one; a record without a value is
      // skipped.
      if (kv.size() >= 2) result.entries[convert_key(kv[0])] = Entry{convert_value(kv[1]), nullptr};
    }
  }
  return to_json(result);
}

// An unreadable file gives nullopt, while an empty one gives an empty map.
std::optional<json> Load(const std::string& file_name, utils::Base base) {
  auto text = utils::read_file(utils::path_for(file_name, base));
  if (!text) {
    k_log.always("No data to load yet.");
    return std::nullopt;
  }
  return parse(*text);
}

}  // namespace game::load_save
