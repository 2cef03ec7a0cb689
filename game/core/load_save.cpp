#include "game/core/load_save.hpp"

#include <cctype>
#include <cmath>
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
  if (v.is_number()) return utils::number_text(v.get<double>());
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

json number_value(double d) {
  if (std::floor(d) == d && std::fabs(d) < 9.0e15) return static_cast<long long>(d);
  return d;
}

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

}  // namespace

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

bool Save(const json& map, const std::string& file_name) {
  std::string line;
  bool complete = true;
  auto refuse = [&](const std::string& key, const char* why) {
    k_log.always("Save " + file_name + ": left out the record of key \"" + key + "\": " + why);
    complete = false;
  };
  for_each_entry(map, [&](const std::string& key, const json& value) {
    if (value.is_null()) return;
    if (breaks_format(key)) return refuse(key, "the key holds \"<=>\", \"~\" or \":\"");
    if (value.is_structured()) {
      for_each_entry(value, [&](const std::string& inner_key, const json& inner) {
        if (inner.is_null()) return;
        if (inner.is_structured()) return refuse(key + ":" + inner_key, "nested deeper than one level");
        std::string text = value_text(inner);
        if (breaks_format(inner_key) || breaks_format(text))
          return refuse(key + ":" + inner_key, "the key or value holds \"<=>\", \"~\" or \":\"");
        line += key + ":" + inner_key + "<=>" + text + "~";
      });
      return;
    }
    std::string text = value_text(value);
    if (breaks_format(text)) return refuse(key, "the value holds \"<=>\", \"~\" or \":\"");
    line += key + "<=>" + text + "~";
  });
  if (!utils::write_file_atomic(utils::path_for(file_name, utils::Base::documents), line)) {
    k_log.always("Save: could not write " + file_name);
    return false;
  }
  return complete;
}

std::optional<json> Load(const std::string& file_name, utils::Base base) {
  auto text = utils::read_file(utils::path_for(file_name, base));
  if (!text) {
    k_log.always("No data to load yet.");
    return std::nullopt;
  }
  Map result;
  for (const std::string& record : split(*text, "~")) {
    if (record.find(':') != std::string::npos) {
      auto parts = split(record, ":");
      if (parts.size() < 2) continue;
      auto kv = split(parts[1], "<=>");
      Entry& outer = result.entries[convert_key(parts[0])];
      if (!outer.inner) outer.inner = std::make_shared<Map>();
      if (kv.size() >= 2) outer.inner->entries[convert_key(kv[0])].value = convert_value(kv[1]);
    } else {
      auto kv = split(record, "<=>");
      if (kv.size() >= 2) result.entries[convert_key(kv[0])] = Entry{convert_value(kv[1]), nullptr};
    }
  }
  return to_json(result);
}

}  // namespace game::load_save
