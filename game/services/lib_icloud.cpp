/*
 * Keeps the saved game and free records in iCloud through a plug-in. The constructor makes the
 * plug-in and a timer that runs init; init and later app resumes call check_connected, which
 * stores the account's answer in the shared State that is_connected reads. Saves fetch the record
 * first, change its fields and write that same record back, making a new one only when the fetch
 * says none was found. Snapshot results leave through report, while the record operations answer
 * their RecordCallback with a JSON object.
 */
#include "game/services/lib_icloud.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/icloud_stand_in.hpp"
#include "engine/native/paths.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_icloud {

static engine::log::Logger LOG{"LIB_ICLOUD"};

using engine::native::StandInAnswer;
using lib_gamenetworks::report;

// Lives in the globals and not in the backend, so the last known account state outlasts a Backend.
// The plug-in's answer can therefore be stored without touching the object that asked.
State& state() { return game::globals().module<State>(); }

namespace {
bool itunes() { return utils::text_field(globals().zerilo_settings, "targetPlatform") == "itunes"; }
// Errors arrive as text. "11" gives 11; text that does not start with a number, or holds one too
// large for an int, makes stoi throw and gives 0, which failure() treats as no code.
int code_of(const StandInAnswer& a) {
  try {
    return std::stoi(a.error);
  } catch (...) {
    return 0;
  }
}
// A field's text when its typed value is a string.
std::optional<std::string> field_text(const Json& record, const char* key) {
  // Each key is checked before it is read, because reading a missing key of a const Json with []
  // is undefined. {"fields":{"contents":{"type":"string","string":"abc"}}} gives abc for
  // "contents"; an empty string is still a value, unlike nullopt.
  if (!record.contains("fields") || !record["fields"].is_object()) return std::nullopt;
  auto it = record["fields"].find(key);
  if (it == record["fields"].end() || !it->is_object() || utils::text_field(*it, "type") != "string") return std::nullopt;
  auto s = it->find("string");
  if (s == it->end() || !s->is_string()) return std::nullopt;
  return s->get<std::string>();
}
Json failure(const std::string& action, const std::string& info, int code = 0) {
  Json data{{"info", info}};
  if (code) data["error_code"] = code;
  return {{"action", action}, {"success", false}, {"data", data}};
}
}  // namespace

Backend::Backend() {
  auto* rt = globals().rt;
  if (!rt) return;
  // The header only forward-declares the plug-in's class. The constructor and destructor must stay
  // in this file, where the full type is known, because unique_ptr needs it to delete the object.
  plugin_ = std::make_unique<engine::native::ICloudStandIn>(
      *rt, engine::native::Paths({globals().documents_dir, globals().resource_dir, {}}));
  autoinit_timer = lib_gamenetworks::start_later(100, life_, [this] {
    autoinit_timer = 0;
    init();
  }, "icloud autoinit");
}

// Its timer and listener check the life token: nothing to undo here.
Backend::~Backend() = default;

bool Backend::init() {
  if (!itunes()) {
    LOG("iCloud not available for current platform: " + utils::text_field(globals().zerilo_settings, "targetPlatform"));
    return false;
  }
  if (initialized) {
    LOG("already initialized");
    return false;
  }
  auto* rt = globals().rt;
  // initialized is public, so init can run again once it is cleared; dropping the old listener
  // first avoids checking the account twice on each resume.
  if (app_listener_) rt->remove_app_listener(app_listener_);
  std::weak_ptr<int> alive = life_;
  app_listener_ = rt->on_app_event([this, alive](engine::AppEvent e) {
    if (!alive.expired() && e == engine::AppEvent::resume) check_connected();
  });
  // Must be set before the next call, since check_connected returns at once without it.
  initialized = true;
  check_connected();
  return true;
}

void Backend::check_connected() {
  if (!initialized || !plugin_) return LOG("not initialized");
  std::weak_ptr<int> alive = life_;
  plugin_->account_status([alive](const StandInAnswer& a) {
    if (alive.expired()) return;
    // Each answer overwrites the last, so an account that went away while the app was in the
    // background turns this false after the resume. A failed query counts as not connected.
    state().is_connected = a.ok && utils::text_field(a.value, "status") == "available";
  });
}

bool Backend::is_connected(bool) { return initialized && state().is_connected; }

void Backend::save_snapshot(const std::string& name, const std::string& data, const std::string& description,
                            bool autosave) {
  if (!is_connected()) {
    if (!autosave) report("save_game", false);
    return LOG("User not signed in");
  }
  if (name.empty()) return LOG("missing filename");
  if (data.empty()) return LOG("missing save_data");
  std::weak_ptr<int> alive = life_;
  plugin_->fetch(name, [this, alive, name, data, description, autosave](const StandInAnswer& a) {
    if (alive.expired()) return;
    Json record;
    if (a.ok && a.value.is_object()) {
      record = a.value;
      // Only an autosave is held back by the stored level: local 5 against 8 in the record returns
      // without writing or reporting, while 8 against 8 goes on. A record with unreadable contents
      // or no numeric level does not block the save.
      if (autosave) {
        if (auto contents = field_text(record, "contents"); contents && !contents->empty()) {
          const Json meta = lib_backup::get_info({{"data", *contents}, {"encoded", true}});
          const Json* level = lib_stats::get_stats_data("level", true);
          if (meta.is_object() && meta.contains("level") && meta["level"].is_number() && level &&
              level->is_number() && level->get<double>() < meta["level"].get<double>()) {
            LOG("saved game is higher level, dont overwrite " + level->dump() + " / " + meta["level"].dump());
            return;
          }
        }
      }
    } else if (!a.ok && code_of(a) == ERROR_CODE_RECORD_NOT_FOUND) {
      record = engine::native::ICloudStandIn::create("save_game", name);
    } else {
      // Also reached when the fetch succeeds but brings no object. Only a network error adds an
      // info text to the report.
      if (!autosave)
        report("save_game", false,
               code_of(a) == ERROR_CODE_NETWORK_UNAVAILABLE ? std::optional<std::string>("network_unavailable")
                                                            : std::nullopt);
      return;
    }
    // The fields are set on the fetched record itself, so whatever else it holds goes back with
    // it.
    engine::native::ICloudStandIn::set_field(record, "contents", data);
    engine::native::ICloudStandIn::set_field(record, "description", description);
    plugin_->save(record, [alive, autosave](const StandInAnswer& s) {
      if (alive.expired() || autosave) return;
      report("save_game", s.ok);
    });
  });
}

void Backend::open_snapshot(const std::string& name, bool check, int callback, bool silent) {
  const std::string plain = check ? "check_load_game" : "load_game";
  const std::string fail = silent ? "load_silent" : plain;
  if (!is_connected()) {
    report(fail, false, std::nullopt, nullptr, callback);
    return LOG("User not signed in");
  }
  if (name.empty()) return LOG("filename missing");
  std::weak_ptr<int> alive = life_;
  plugin_->fetch(name, [alive, plain, fail, callback](const StandInAnswer& a) {
    if (alive.expired()) return;
    if (!a.ok) {
      LOG("Error opening snapshot " + a.error);
      // The fail name carries the silent choice, so a failed silent load goes out as
      // "load_silent", while a success below always uses the plain name.
      return report(fail, false,
                    code_of(a) == ERROR_CODE_NETWORK_UNAVAILABLE ? std::optional<std::string>("network_unavailable")
                                                                 : std::nullopt,
                    nullptr, callback);
    }
    if (!a.value.is_object()) {
      LOG("No snapshot returned!");
      return report(fail, false, std::nullopt, nullptr, callback);
    }
    const auto contents = field_text(a.value, "contents");
    const auto description = field_text(a.value, "description");
    // A record without readable contents still reports success, with no text in that place; a
    // missing description becomes a null Json.
    report(plain, true, contents, description ? Json(*description) : Json(), callback);
  });
}

void Backend::delete_snapshot(const std::string& name) {
  if (!is_connected()) return report("delete_game", false);
  if (name.empty()) return LOG("filename missing");
  std::weak_ptr<int> alive = life_;
  plugin_->remove(name, [alive](const StandInAnswer& a) {
    if (!alive.expired()) report("delete_game", a.ok);
  });
}

void Backend::save_record(const std::string& type, const std::string& name, const Json& fields, RecordCallback cb) {
  // Lets the caller pass an empty callback. The wrapper holds its own copy of cb, so the later
  // lambdas can use it after this method has returned.
  auto answer = [cb](const Json& r) {
    if (cb) cb(r);
  };
  // These checks answer at once, so the callback can run before save_record returns. The first
  // failed check decides the info: a call made offline with an empty name gets "not_connected".
  if (!is_connected()) return answer(failure("save_record", "not_connected"));
  if (type.empty()) return answer(failure("save_record", "missing_record_type"));
  if (name.empty()) return answer(failure("save_record", "missing_record_name"));
  if (!fields.is_object()) return answer(failure("save_record", "missing_record_data"));
  std::weak_ptr<int> alive = life_;
  plugin_->fetch(name, [this, alive, type, name, fields, answer](const StandInAnswer& a) {
    if (alive.expired()) return;
    Json record;
    bool update = false;
    if (a.ok && a.value.is_object()) {
      record = a.value;
      // Remembered for the final answer, where is_update tells the caller whether an existing
      // record was changed or a new one made.
      update = true;
    } else if (!a.ok && code_of(a) == ERROR_CODE_RECORD_NOT_FOUND) {
      record = engine::native::ICloudStandIn::create(type, name);
    } else {
      return answer(failure("save_record", a.error, code_of(a)));
    }
    // Values are stored as text: "gold" stays as it is, 5 becomes "5" and true becomes "true", so
    // a reader has to parse them back. Fields of the record that are not named here are left
    // alone.
    for (const auto& [k, v] : fields.items())
      engine::native::ICloudStandIn::set_field(record, k, v.is_string() ? v.get<std::string>() : v.dump());
    plugin_->save(record, [alive, update, answer](const StandInAnswer& s) {
      if (alive.expired()) return;
      if (s.ok) answer({{"action", "save_record"}, {"success", true}, {"data", {{"is_update", update}}}});
      else answer(failure("save_record", s.error, code_of(s)));
    });
  });
}

void Backend::load_record(const std::string& name, RecordCallback cb) {
  auto answer = [cb](const Json& r) {
    if (cb) cb(r);
  };
  if (!is_connected()) return answer(failure("load_record", "not_connected"));
  if (name.empty()) return answer(failure("load_record", "record_name_error"));
  std::weak_ptr<int> alive = life_;
  plugin_->fetch(name, [alive, answer](const StandInAnswer& a) {
    if (alive.expired()) return;
    if (!a.ok) {
      const int code = code_of(a);
      // A network error gets a fixed word as its info, and other errors pass on the plug-in's
      // text; error_code is added when the text held a number other than 0.
      return answer(failure("load_record", code == ERROR_CODE_NETWORK_UNAVAILABLE ? "network_unavailable" : a.error, code));
    }
    if (!a.value.is_object()) return answer(failure("load_record", "no_record_data"));
    // A record without metadata or fields still succeeds, with an empty object for the missing
    // part. Field values keep their {type, string} form.
    answer({{"action", "load_record"},
            {"success", true},
            {"data", {{"record_metadata", a.value.value("metadata", Json::object())},
                      {"record_data", a.value.value("fields", Json::object())}}}});
  });
}

void Backend::delete_record(const std::string& name, RecordCallback cb) {
  auto answer = [cb](const Json& r) {
    if (cb) cb(r);
  };
  if (!is_connected()) return answer(failure("delete_record", "not_connected"));
  if (name.empty()) return answer(failure("delete_record", "record_name_error"));
  std::weak_ptr<int> alive = life_;
  plugin_->remove(name, [alive, answer](const StandInAnswer& a) {
    if (alive.expired()) return;
    // The success answer has no data member, so callers must test success before they read data.
    if (a.ok) answer({{"action", "delete_record"}, {"success", true}});
    else answer(failure("delete_record", a.error, code_of(a)));
  });
}

std::unique_ptr<Backend> make_backend() { return std::make_unique<Backend>(); }

// Gives null when no facade runs, when it has no iCloud backend, or when that backend is of
// another class, so callers must check the result.
Backend* backend() {
  auto* f = lib_gamenetworks::facade();
  return f ? dynamic_cast<Backend*>(f->icloud()) : nullptr;
}

}  // namespace game::lib_icloud
