/*
 * Turns the saved gallery state into JSON and back, and clears out temporary pictures. A read goes
 * from the file through read_list to parse_list, which builds a SnapshotList; a save goes through
 * to_json. The slots are positional: the first five elements are versions, and names follow them.
 * delete_temp_files works on the caller's list and saves it at the end.
 */
#include "game/leisure/gallery_files.hpp"

#include <regex>

#include "engine/core/log.hpp"
#include "engine/core/json_file.hpp"

namespace game::gallery_files {

namespace {
engine::log::Logger LOG{"HOME_GALLERY"};
}

Json SnapshotList::to_json() const {
  Json out = Json::array();
  for (int v : versions) out.push_back(v);
  for (const auto& t : temporaries) out.push_back(t);
  return out;
}

SnapshotList parse_list(const Json& doc) {
  SnapshotList l;
  if (!doc.is_array()) return l;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const Json& e = doc[i];
    if (i < std::size_t(kSlots)) {
      if (e.is_number_integer() || e.is_number_unsigned()) {
        // Read as a 64-bit value first, so the range is checked before the narrowing to int. A
        // value out of range leaves the slot at its initial 0.
        const long long v = e.get<long long>();
        if (v >= 0 && v <= kMaxVersion) l.versions[i] = int(v);
      } else if (e.is_number_float()) {
        const double v = e.get<double>();
        // A whole number written as a float counts too: 4.0 gives 4, while 2.5 leaves 0.
        if (v == double((long long)v) && v >= 0 && v <= kMaxVersion) l.versions[i] = int(v);
      }
    } else if (e.is_string()) {
      l.temporaries.push_back(e.get<std::string>());
    }
  }
  return l;
}

SnapshotList read_list(const std::filesystem::path& docs) {
  const auto path = docs / kListFile;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  auto doc = engine::native::read_json(path);
  if (!doc || !doc->is_array()) {
    LOG.always("the painting list does not read as a list; it is kept aside");
    engine::native::move_aside(path);
    return {};
  }
  return parse_list(*doc);
}

bool write_list(const std::filesystem::path& docs, const SnapshotList& list) {
  return engine::native::write_json(docs / kListFile, list.to_json());
}

std::string picture_name(int slot, int version) {
  return "gallery_snapshot_" + std::to_string(slot) + "_" + std::to_string(version) + ".png";
}

std::string temp_name(int n) { return "gallery_tmp_snapshot" + std::to_string(n) + ".png"; }

bool is_temp_name(const std::string& name) {
  static const std::regex pattern("gallery_tmp_snapshot[0-9]{1,9}\\.png");
  return std::regex_match(name, pattern);
}

// The wrap goes to 1, since 0 stands for a slot that was never saved.
int next_version(int v) { return v + 1 > kMaxVersion ? 1 : v + 1; }

void delete_temp_files(const std::filesystem::path& docs, SnapshotList& list) {
  if (list.temporaries.empty()) return;
  while (!list.temporaries.empty()) {
    const std::string name = list.temporaries.back();
    // The name leaves the list before its file is touched, so the loop ends even when the removal
    // fails; that error is ignored and the name is not tried again.
    list.temporaries.pop_back();
    if (!is_temp_name(name)) {
      LOG.always("not a temporary picture, left alone: " + name);
      continue;
    }
    std::error_code ec;
    std::filesystem::remove(docs / name, ec);
  }
  write_list(docs, list);
}

}  // namespace game::gallery_files
