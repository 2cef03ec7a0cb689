/*
 * Turns CSV sheets into the JSON tables for clips and sequences. The text is first split into rows
 * of cells; both table builders then take the first row as field names and make a record of each
 * later one. The export step runs a builder between reading a resource file and writing the
 * result, once for each table, so a missing sheet does not hold up the other.
 */
#include "game/core/csv_parse.hpp"

#include <cstdlib>

#include "engine/core/log.hpp"
#include "game/core/utils.hpp"
#include "game/core/build_info.hpp"

namespace game::csv_parse {

namespace {

const engine::log::Logger k_log{"CSV_PARSE"};

// The whole cell must be a number, so "12a" is not one. strtod skips leading blanks, hence the
// separate test for them. "12" gives an integer, while "0.5" and "12.0" stay floating point.
std::optional<Json> number_of(const std::string& cell) {
  if (cell.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(cell.c_str(), &end);
  if (end != cell.c_str() + cell.size() || cell.find_first_of(" \t") != std::string::npos) return std::nullopt;
  if (v == double((long long)v) && cell.find_first_of(".eE") == std::string::npos) return Json((long long)v);
  return Json(v);
}

// Empty pieces are dropped: "756-756-583" gives three parts, "a--b" two and "-5" just "5", so a
// negative id cannot be written.
std::vector<std::string> split_dash(const std::string& cell) {
  std::vector<std::string> out;
  std::size_t from = 0;
  // With a trailing dash the search starts at the very end, finds an empty piece and stops.
  while (from <= cell.size()) {
    const std::size_t at = cell.find('-', from);
    const std::string part = cell.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (!part.empty()) out.push_back(part);
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

bool convert(const std::string& table, const std::string& suffix, Json (*make)(std::string_view)) {
  const std::string in = table + suffix + ".csv", out = table + suffix + ".json";
  auto text = utils::read_file(utils::path_for(in, utils::Base::resource));
  if (!text) {
    k_log.always("no " + in);
    return false;
  }
  if (!utils::write_file_atomic(utils::path_for(out), make(*text).dump(1) + "\n")) {
    k_log.always("could not write " + out);
    return false;
  }
  k_log.always("wrote " + out);
  return true;
}

}  // namespace

std::vector<std::vector<std::string>> read_csv(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  // `any` records that the row had a quote or a comma. A line holding only "" therefore counts as
  // a row with one empty cell, while a blank line is dropped.
  bool quoted = false, any = false;
  auto end_row = [&] {
    if (any || !cell.empty() || !row.empty()) {
      row.push_back(cell);
      rows.push_back(row);
    }
    row.clear();
    cell.clear();
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // The doubled quote must be tested before the closing one, or the cell would end at its
      // first inner quote.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      // A quote may also open in the middle of a cell; what was read before it is kept.
      quoted = any = true;
    } else if (c == ',') {
      row.push_back(cell);
      cell.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      end_row();
    } else {
      cell += c;
    }
  }
  // Adds a last line that has no line end. After a final newline nothing is pending and no row is
  // added.
  end_row();
  return rows;
}

Json animations_table(std::string_view csv) {
  Json out = Json::array();
  const auto rows = read_csv(csv);
  if (rows.empty()) return out;
  const auto& head = rows.front();
  for (std::size_t r = 1; r < rows.size(); ++r) {
    Json rec = Json::object();
    // Cells beyond the header are ignored, and a short row simply lacks its last fields.
    for (std::size_t c = 0; c < head.size() && c < rows[r].size(); ++c)
      if (!rows[r][c].empty() && !head[c].empty()) rec[head[c]] = rows[r][c];
    out.push_back(rec);
  }
  return out;
}

Json sequences_table(std::string_view csv) {
  Json out = Json::object();
  const auto rows = read_csv(csv);
  if (rows.empty()) return out;
  const auto& head = rows.front();
  for (std::size_t r = 1; r < rows.size(); ++r) {
    Json rec = Json::object();
    for (std::size_t c = 0; c < head.size() && c < rows[r].size(); ++c) {
      const std::string& key = head[c];
      const std::string& cell = rows[r][c];
      if (cell.empty() || key.empty()) continue;
      if (key == "id_animation_start" || key == "id_animation_loop" || key == "id_animation_end") {
        Json ids = Json::array();
        // A piece that is no number is logged and left out, so the array can end up shorter or
        // empty. The logged row counts the header as 1 and passes over blank lines.
        for (const auto& p : split_dash(cell))
          if (auto n = number_of(p)) ids.push_back(*n);
          else k_log.always("row " + std::to_string(r + 1) + ": " + key + " holds " + p + ", which is no clip id");
        rec[key] = ids;
      } else if (key == "next_animations") {
        rec[key] = split_dash(cell);
      } else if (auto n = number_of(cell)) {
        rec[key] = *n;
      } else {
        rec[key] = cell;
      }
    }
    // A name that reads as a number was stored as one above, so its key is the number's text:
    // "007" becomes "7".
    const std::string name = rec.value("name", Json("")).is_string() ? rec.value("name", std::string()) : rec["name"].dump();
    if (name.empty()) {
      k_log.always("row " + std::to_string(r + 1) + " has no name, skipped");
      continue;
    }
    Json& list = out[name];
    if (!list.is_array()) list = Json::array();
    // Taken before the push, so the first record gets 1. It replaces an id from the sheet.
    rec["id"] = list.size() + 1;
    list.push_back(rec);
  }
  return out;
}

void export_tables(const std::string& suffix) {
  if (!k_debug_build) return;
  convert("def_animations", suffix, animations_table);
  convert("def_sequences", suffix, sequences_table);
}

}  // namespace game::csv_parse
