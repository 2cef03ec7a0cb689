// The fuzz entry points' game: one harness and one globals record for the process, over a
// temporary documents folder, and the key-value and settings entry points.
#include <unistd.h>

#include <fstream>
#include <memory>

#include "engine/testing/fuzz.hpp"
#include "engine/testing/harness.hpp"
#include "game/core/fuzz_targets.hpp"
#include "game/core/globals.hpp"
#include "game/core/load_save.hpp"
#include "game/core/settings.hpp"

namespace game::fuzz {
namespace fs = std::filesystem;
using engine::testing::fuzz::fail;
using engine::testing::fuzz::text_of;

namespace {

// The record borrows the harness's runtime, so h is declared before g: members are destroyed in
// reverse, and g goes while that runtime still exists.
struct Game {
  fs::path docs;
  std::unique_ptr<engine::testing::Harness> h;
  std::unique_ptr<Globals> g;
  Game() {
    // The process id keeps processes running side by side out of each other's folder; what an
    // earlier process with the same id left is removed first.
    docs = fs::temp_directory_path() / ("tolvy-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs / "config");
    h = std::make_unique<engine::testing::Harness>();
    g = std::make_unique<Globals>();
    g->rt = &h->rt();
    g->documents_dir = docs;
    g->resource_dir = fs::path(TOLVY_SOURCE_DIR) / "assets";
    g->zerilo_settings = settings::defaults();
    set_globals(g.get());
  }
  ~Game() {
    // The error_code overload reports a failure instead of throwing, and an exception leaving a
    // destructor would end the process.
    std::error_code ec;
    fs::remove_all(docs, ec);
  }
};

Game& game() {
  static Game g;
  // Made current again on each call, in case another record was set since the last input.
  set_globals(g.g.get());
  return g;
}

void write(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
}

}  // namespace

const fs::path& folder() { return game().docs; }

int key_value(const std::uint8_t* data, std::size_t size) {
  // Called for its effect alone: globals() aborts unless a record is current.
  game();
  const Json map = load_save::parse(text_of(data, size));
  if (!map.is_structured()) fail("key_value", "the reader gave something other than a map or a list");
  // A refused map is no failure; only an accepted one must load back equal.
  if (load_save::Save(map, "fuzz.data")) {
    auto back = load_save::Load("fuzz.data");
    if (!back || *back != map) fail("key_value", "the writer accepted a map that did not read back as written");
  }
  return 0;
}

int settings(const std::uint8_t* data, std::size_t size) {
  Game& g = game();
  write(g.docs / "config" / "settings.json", text_of(data, size));
  settings::LoadOptions o;
  o.config_dir = g.docs / "config";
  o.secrets_file = g.docs / "config" / "no-secrets.json";
  // Answers none for each name, so the host's environment cannot change what an input gives
  // through this slot.
  o.getenv = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  const Json t = settings::load(o);
  if (!t.is_object()) fail("settings", "the table is not a record");
  // A required key without a default may be missing, so only keys that defaults() holds count as a
  // failure.
  for (const auto& key : settings::missing_required(t))
    if (settings::defaults().contains(key)) fail("settings", "a required key with a default is missing: " + key);
  return 0;
}

}  // namespace game::fuzz
