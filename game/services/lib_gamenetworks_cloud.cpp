// The cloud copy of the saved game (the backup document as one snapshot), its alerts, and
// the iCloud owned-items record.
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/utils.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/services/lib_icloud.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_gamenetworks {

static engine::log::Logger LOG{"LIB_GAMENETWORKS"};

namespace {
const Json& settings() { return globals().zerilo_settings; }
std::string snapshot_name() { return utils::text_field(settings(), "snapshot_file_name"); }
std::string level_text(const Json& meta) {
  if (!meta.is_object() || !meta.contains("level")) return "";
  const Json& l = meta["level"];
  if (l.is_number_integer()) return std::to_string(l.get<long long>());
  if (l.is_number()) return std::to_string(static_cast<long long>(l.get<double>()));
  return l.is_string() ? l.get<std::string>() : "";
}
// Shows a one-button alert and runs `closed` once it is answered, whatever the answer. An empty
// `closed` is allowed, for a result nobody waits on.
void notice(const std::string& title, const std::string& text, std::function<void()> closed) {
  engine::native::AlertOptions o;
  o.title = title;
  o.text = text;
  o.buttons = {text_of("gs_confirm")};
  lib_system_ui::show_alert(std::move(o), [closed = std::move(closed)](const engine::native::AlertAnswer&) {
    if (closed) closed();
  });
}
void question(const std::string& title, const std::string& text, std::function<void(bool yes)> answered) {
  engine::native::AlertOptions o;
  o.title = title;
  o.text = text;
  o.buttons = {text_of("gs_cancel"), text_of("gs_confirm")};
  lib_system_ui::show_alert(std::move(o), [answered = std::move(answered)](const engine::native::AlertAnswer& a) {
    // Answers are numbered from 1 in button order, so 2 is the confirm button; cancel or any other
    // index counts as no.
    if (answered) answered(a.index == 2);
  });
}
std::string export_text() {
  const Json doc = lib_backup::export_data({{"encoded", true}, {"info", ""}});
  return doc.is_string() ? doc.get<std::string>() : doc.dump();
}
std::string with_network_hint(const std::string& text, const Json& e) {
  return utils::text_field(e, "info") == "network_unavailable" ? text + "\n" + text_of("intf_video_check") : text;
}
}  // namespace

// Which backend keeps the snapshot: the Play Games platform's, else iCloud's on "itunes".
static Backend* snapshot_backend(const GameServices& f, bool gpgs) { return gpgs ? f.backend() : f.icloud(); }

// The last step of a manual save. It neither checks nor sets `cloud_flow_open_`, because the flow
// that leads here already holds it; the backend's answer releases it in on_save_load().
void GameServices::save_game(const std::string& name, const std::string& data, const std::string& description) {
  if (auto* b = snapshot_backend(*this, gpgs_platform())) b->save_snapshot(name, data, description, false);
}

// Runs outside the manual flow: it ignores `cloud_flow_open_` and passes autosave = true, which
// lets the backend decline to write over a higher stored level without an alert.
void GameServices::auto_save_game() {
  if (!is_connected()) return;
  if (gpgs_platform() && local_services()) return;
  if (auto* b = snapshot_backend(*this, gpgs_platform())) b->save_snapshot(snapshot_name(), export_text(), "", true);
}

// Starts a manual save by reading the stored copy first. The answer reaches on_save_load() as
// "check_load_game", which asks before overwriting. From here the flow stays open until the player
// says no or the save's result arrives.
void GameServices::check_load_game(const std::string& name) {
  auto* b = snapshot_backend(*this, gpgs_platform());
  if (!b) return;
  if (cloud_flow_open_) {
    LOG.always("a cloud save or load is already under way; this one is refused");
    return;
  }
  // The device's own services only explain the backup: nothing follows to close a flow.
  cloud_flow_open_ = !(gpgs_platform() && local_services());
  b->open_snapshot(name, true, 0, false);
}

// A refused load answers `done` with false before this call returns, while an accepted one answers
// later, so callers must cope with both.
void GameServices::load_game(const std::string& name, std::function<void(bool)> done, bool silent) {
  auto* b = snapshot_backend(*this, gpgs_platform());
  if (!b) {
    if (done) done(false);
    return;
  }
  if (cloud_flow_open_) {
    LOG.always("a cloud save or load is already under way; this one is refused");
    if (done) done(false);
    return;
  }
  cloud_flow_open_ = true;
  // The flow closes when its callback runs, whichever way the load ends.
  auto finish = [this, done = std::move(done)](bool ok) {
    // Reopened before `done` runs, so that `done` may itself start another save or load without
    // being refused.
    cloud_flow_open_ = false;
    if (done) done(ok);
  };
  b->open_snapshot(name, false, keep(std::move(finish)), silent);
}

void GameServices::load_game_dialog() {
  if (gpgs_platform() && backend_) backend_->show_snapshots_dialog("");
}

void GameServices::show_cloud_warning() {
  if (!itunes()) return;
  engine::native::AlertOptions o;
  o.title = "iCloud";
  o.text = text_of("gs_icloud_warning");
  o.buttons = {text_of("gs_confirm")};
  lib_system_ui::show_alert(std::move(o), nullptr);
}

// Carries each cloud answer to its end through alerts. The status read here is a boolean, not the
// text "true" or "false" of "gameServicesEvent". Every way out of a "load_game" answer has to
// reach `call` in the end: for a load it runs the `finish` kept by load_game(), and without it
// `cloud_flow_open_` would stay set and refuse later manual saves and loads.
void GameServices::on_save_load(const Json& e) {
  utils::loading_screen(false);
  const std::string task = utils::text_field(e, "task");
  const bool ok = e.value("status", false) == true;
  auto cb = take(e);
  auto call = [cb](bool v) {
    if (cb) cb(v);
  };
  if (task == "load_game" && ok) {
    const std::string file = snapshot_name();
    // The snapshot goes to a file before the player is asked, because get_info() and import_data()
    // below read it by file name. Declining therefore leaves the downloaded file in place but
    // imports nothing.
    Json doc = engine::native::parse_json_value(utils::text_field(e, "game_state"));
    if (doc.is_discarded() || file.empty() ||
        !engine::native::write_json(globals().documents_dir / file, doc)) {
      LOG.always("the downloaded snapshot cannot be kept; not loaded");
      notice(text_of("gs_error"), text_of("gs_load_fail"), [call] { call(false); });
      return;
    }
    const Json meta = lib_backup::get_info({{"filename", file}});
    question(text_of("gs_load_game"),
             text_of("gs_load_game_want") + "\n" + text_of("gs_level") + level_text(meta) + "\n" +
                 text_of("gs_date_saved") + utils::text_field(meta, "time"),
             [file, call](bool yes) {
               if (!yes) return call(false);
               // An invalid or newer snapshot changes nothing.
               if (!lib_backup::import_data({{"filename", file}, {"encoded", false}})) {
                 notice(text_of("gs_error"), text_of("gs_load_fail"), [call] { call(false); });
                 return;
               }
               lib_backup::restart_game();
               // The waiting caller hears of the success only when this notice is closed, after
               // the restart has been requested.
               notice(text_of("gs_load_game"), text_of("gs_load_success"), [call] { call(true); });
             });
  } else if (task == "load_game") {
    notice(text_of("gs_error"), with_network_hint(text_of("gs_load_fail"), e), [call] { call(false); });
  } else if (task == "save_game") {
    // The flow ends with the result itself, not with the closing of the notice, so a new save can
    // start while the notice is still up.
    cloud_flow_open_ = false;
    if (ok) notice(text_of("gs_save_game"), text_of("gs_save_success"), nullptr);
    else notice(text_of("gs_error"), with_network_hint(text_of("gs_save_fail"), e), nullptr);
  } else if (task == "check_load_game" && ok) {
    // The stored level and the running game's level are shown side by side so the player can judge
    // what the save would replace.
    const Json meta = lib_backup::get_info({{"data", utils::text_field(e, "game_state")}, {"encoded", true}});
    const Json* level = lib_stats::get_stats_data("level", true);
    const std::string current = level ? level_text(Json{{"level", *level}}) : "";
    question(text_of("gs_save_game"),
             text_of("gs_overwrite") + "\n\n" + text_of("gs_level_saved") + level_text(meta) + "\n" +
                 text_of("gs_date_saved") + utils::text_field(meta, "time") + "\n\n" + text_of("gs_level_current") +
                 current,
             [](bool yes) {
               // The answer can come long after the question, so the facade is looked up again
               // instead of being captured; if it is gone, nothing is saved.
               auto* f = facade();
               if (!f) return;
               if (!yes) {
                 f->cloud_flow_open_ = false;
                 return;
               }
               // On yes the flow stays open: the "save_game" answer closes it and takes the
               // loading screen down.
               utils::loading_screen(true);
               f->save_game(snapshot_name(), export_text(), "");
             });
  } else if (task == "check_load_game") {
    // A failed check has no stored copy to compare with, so the save goes ahead without a
    // question.
    utils::loading_screen(true);
    save_game(snapshot_name(), export_text(), "");
  } else if (task == "silent") {
    // A silent load shows no alert; its caller alone learns the result.
    call(ok);
  }
}

// Reads the cloud record, merges it with the local items and saves the result back. The read must
// come first: saving the local items alone would drop whatever only the cloud holds.
void GameServices::sync_owned_items(bool merge_local) {
  if (gpgs_platform() || !itunes()) return;
  if (!utils::is_true(globals().session, "icloud_connected")) return;
  auto* cloud = dynamic_cast<lib_icloud::Backend*>(icloud_.get());
  if (!cloud) return;
  cloud->load_record("owned_items", [merge_local](const Json& r) {
    Json remote;
    const Json data = r.value("data", Json::object());
    if (r.value("success", false) == true) {
      const Json rd = data.value("record_data", Json::object());
      const Json c = rd.value("contents", Json::object());
      if (utils::text_field(c, "type") == "string" && c.contains("string") && c["string"].is_string())
        remote = engine::native::parse_json_value(c["string"].get<std::string>());
      // Contents of another type leave `remote` null and end here too. Treating them as empty
      // would overwrite the cloud's record with local items only.
      if (!remote.is_object()) {
        LOG.always("the cloud's owned items do not decode; nothing merged");
        return;
      }
    } else if (data.value("error_code", 0) == lib_icloud::ERROR_CODE_RECORD_NOT_FOUND) {
      // No record yet counts as an empty one, so the first sync creates it.
      remote = Json::object();
    } else {
      LOG("the owned items cannot be read from the cloud: " + utils::text_field(data, "info"));
      return;
    }
    auto* f = facade();
    auto* b = f ? dynamic_cast<lib_icloud::Backend*>(f->icloud()) : nullptr;
    if (!b) return;
    const Json merged = lib_backup::merge_owned_items(lib_stats::state().owned_items, remote);
    b->save_record("owned_items_rec", "owned_items", {{"contents", merged.dump()}}, [](const Json& s) {
      LOG(std::string("owned items saved to the cloud: ") + (s.value("success", false) ? "yes" : "no"));
    });
    // The local file does not wait for the cloud save's answer, and the items are reloaded only if
    // the file was written.
    if (merge_local && engine::native::write_json(globals().documents_dir / "lib_stats_owned.json", merged))
      lib_stats::load_owned_items();
  });
}

}  // namespace game::lib_gamenetworks
