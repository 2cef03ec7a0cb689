// Fuzz entry points of the saved game: the documents' readers and the backup import.
#include <fstream>

#include "engine/testing/fuzz.hpp"
#include "game/core/fuzz_targets.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/state_db.hpp"

namespace game::fuzz {
namespace fs = std::filesystem;
using engine::testing::fuzz::fail;
using engine::testing::fuzz::text_of;

// Tries the same bytes as a document file and then as a row's text, so both readers meet each
// input. For the bytes [1], the raw decode gives a discarded value, while the encoded copy parses
// to an array and goes on to the validity check, whose answer is not used.
int documents(const std::uint8_t* data, std::size_t size) {
  const fs::path& docs = folder();
  const auto text = text_of(data, size);
  {
    // The inner block closes the stream, so the bytes are flushed before the file is read back.
    std::ofstream out(docs / "doc.json", std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
  }
  auto d = utils::load_document("doc.json");
  switch (d.status) {
    case utils::Document::ok:
      if (!d.value.is_object()) fail("documents", "a record was promised");
      // With the default handler dump would throw on a string holding invalid UTF-8; replace lets
      // it finish.
      d.value.dump(-1, ' ', false, Json::error_handler_t::replace);
      break;
    case utils::Document::broken:
      if (d.kept.empty() || !fs::exists(d.kept)) fail("documents", "a broken file was not kept aside");
      fs::remove(d.kept);
      break;
    case utils::Document::missing:
    case utils::Document::unreadable: fail("documents", "a written file was missing or unreadable");
  }
  // A row of "tolvy.db" holds base64 text: the raw bytes and their encoding.
  for (const Json& doc : {state_db::decode(text), state_db::decode(utils::base64_encode(text))})
    if (!doc.is_discarded()) lib_stats::is_valid_document(doc);
  return 0;
}

int backup_import(const std::uint8_t* data, std::size_t size) {
  folder();
  lib_stats::State& s = lib_stats::state();
  // An already initialized state is reused, so an input can start from what an earlier import
  // left.
  if (!s.initialized) lib_stats::init();
  const Json before = s.data;
  const bool ok = lib_backup::import_data(Json{{"data", std::string(text_of(data, size))}, {"encoded", true}});
  if (!ok && s.data != before) fail("backup_import", "a refused import changed the game");
  if (!lib_stats::is_valid_document(s.data)) fail("backup_import", "the game state is no longer valid");
  lib_stats::start_updating(true);
  return 0;
}

}  // namespace game::fuzz
