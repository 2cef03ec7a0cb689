#pragma once
// The gallery's files in the documents folder: the list "gallery_snapshots" (the saved version
// of each of the five painting slots, then the names of temporary images still to delete),
// the slots' pictures "gallery_snapshot_<slot>_<version>.png" and the temporary images
// "gallery_tmp_snapshot<n>.png".
#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game::gallery_files {

using Json = nlohmann::json;

constexpr const char* kListFile = "gallery_snapshots";
constexpr int kSlots = 5;
constexpr int kMaxVersion = 1000;

struct SnapshotList {
  std::array<int, kSlots> versions{};  // 0: never saved
  std::vector<std::string> temporaries;  // oldest first
  Json to_json() const;
};

// Reads a list document as the overlay does: a value that is not an array, a missing slot, or a
// slot that is not a whole number 0..1000 counts as 0; elements after the fifth that are not
// texts are dropped.
SnapshotList parse_list(const Json& doc);
// The list from the documents folder. A file that does not parse or is not an array is kept
// aside (the next save writes the list whole); a missing file is an empty list.
SnapshotList read_list(const std::filesystem::path& docs);
// Written whole through the shared atomic writer; false (logged) when it cannot be written.
bool write_list(const std::filesystem::path& docs, const SnapshotList& list);

std::string picture_name(int slot, int version);
std::string temp_name(int n);
// Only a name the overlay makes itself: "gallery_tmp_snapshot" + digits + ".png".
bool is_temp_name(const std::string& name);
// The next version after v: v + 1, or 1 past 1000.
int next_version(int v);

// Deletes the temporary images the list names, from the last to the first, and empties that
// part of the list; a name that is not a temporary image's is dropped from the list with a log
// line and no file is touched. The list is saved when it changed.
void delete_temp_files(const std::filesystem::path& docs, SnapshotList& list);

}  // namespace game::gallery_files
