// The developer's panel of the iCloud records: one button per operation, the answers in the log.
#include "engine/core/log.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/utils.hpp"
#include "game/core/debug_buttons.hpp"
#include "game/services/lib_icloud.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"

#if TOLVY_DEVTOOLS
namespace game::lib_icloud {
namespace {
engine::log::Logger LOG{"LIB_ICLOUD"};
std::string save_name() { return utils::text_field(globals().zerilo_settings, "snapshot_file_name"); }
// The export may come back as a string or as a JSON document. A string is taken as it is, because
// dump() would wrap it in quotes and escape its contents.
std::string save_text() {
  const Json doc = lib_backup::export_data({{"encoded", true}, {"info", ""}});
  return doc.is_string() ? doc.get<std::string>() : doc.dump();
}
void print(const Json& answer) { LOG("answer: " + answer.dump()); }
}  // namespace

std::shared_ptr<engine::display::Group> Backend::test(double x, double y) {
  // A panel that outlives the backend does nothing.
  debug_buttons::Column column("lib_icloud_test", x, y, life_);
  // Fits a plain function to the callback the column expects and drops the text object it is
  // handed. The function is copied into the button, so it outlives this call, while the column is
  // held by reference and must not be used once test() returns.
  auto add = [&column](const std::string& label, std::function<void()> fn) {
    column.add(label, [fn](engine::display::Text&) { fn(); });
  };
  add("Init", [this] { init(); });
  // The check runs first, so that the line logged reads the state it left.
  add("Is connected", [this] {
    check_connected();
    LOG(std::string("connected: ") + (is_connected() ? "true" : "false"));
  });
  add("Save game", [this] { save_snapshot(save_name(), save_text(), "debug save", false); });
  add("Auto save game", [this] { save_snapshot(save_name(), save_text(), "", true); });
  add("Delete saved game", [this] { delete_snapshot(save_name()); });
  add("Load saved game", [this] { open_snapshot(save_name(), false, 0, false); });
  add("Load with check", [this] { open_snapshot(save_name(), true, 0, false); });
  // This button takes the path of the game itself, through the facade, and not this backend
  // directly. That is why nothing of the backend is captured, and why a missing facade leaves the
  // press without effect.
  add("Load with callback", [] {
    if (auto* f = lib_gamenetworks::facade())
      f->load_game(save_name(), [](bool loaded) { LOG(std::string("loaded: ") + (loaded ? "true" : "false")); }, false);
  });
  add("Delete owned items", [this] { delete_record("owned_items", print); });
  add("Load owned items", [this] { load_record("owned_items", print); });
  // The items are dumped to text first, so the record's "contents" field holds one string and not
  // a nested document.
  add("Save owned items", [this] {
    save_record("owned_items_rec", "owned_items", {{"contents", lib_stats::state().owned_items.dump()}}, print);
  });
  add("Sync owned items", [] {
    if (auto* f = lib_gamenetworks::facade()) f->sync_owned_items(false);
  });
  add("Restore owned items", [] {
    if (auto* f = lib_gamenetworks::facade()) f->sync_owned_items(true);
  });
  return column.panel;
}

}  // namespace game::lib_icloud
#endif
