/*
 * Keeps a map of records by name inside the state inherited from PluginStandIn and serves fetches,
 * saves and deletes from it. Each operation hands its arguments and a default answer to call(),
 * and the lambda it passes along works on the map, so records are read or changed when the answer
 * arrives, not when the request is made. A failed answer leaves the map alone and goes to the
 * caller as it is. Save and delete call save_state() after a change.
 */
#include "engine/native/icloud_stand_in.hpp"

namespace engine::native {

ICloudStandIn::ICloudStandIn(Runtime& rt, const Paths& paths) : PluginStandIn(rt, paths, "icloud") {
  check_state({{"account", Json::value_t::string},
               {"records", Json::value_t::object, -1e15, 1e15, Json::value_t::object, {{"type", Json::value_t::string}, {"name", Json::value_t::string}, {"fields", Json::value_t::object}}}});
  // The other methods index and erase by string key, which needs an object; a missing key reads as
  // null here and is replaced too.
  if (!state()["records"].is_object()) state()["records"] = Json::object();
}

void ICloudStandIn::account_status(Done done) {
  call("account_status", Json::object(), {{"status", state().value("account", "available")}}, std::move(done));
}

void ICloudStandIn::fetch(const std::string& name, Done done) {
  call("fetch", {{"name", name}}, nullptr, [this, name, done = std::move(done)](const StandInAnswer& a) {
    StandInAnswer out = a;
    // Null is the default answer given above, so the record is looked up only then; an answer that
    // already has a value passes through.
    if (out.ok && out.value.is_null()) {
      const auto& records = state()["records"];
      if (records.contains(name)) {
        // Fields come back as typed values, as the platform gives them.
        const Json& r = records[name];
        out.value = {{"type", r.value("type", "")}, {"name", name}, {"fields", Json::object()},
                     {"metadata", {{"record_name", name}, {"record_type", r.value("type", "")}}}};
        // A stored {"mood": "happy"} comes back as {"mood": {"type": "string", "string":
        // "happy"}}; save undoes this.
        if (r.contains("fields") && r["fields"].is_object())
          for (const auto& [k, v] : r["fields"].items()) out.value["fields"][k] = {{"type", "string"}, {"string", v}};
      } else out = {false, nullptr, std::to_string(kRecordNotFound)};
    }
    if (done) done(out);
  });
}

Json ICloudStandIn::create(const std::string& type, const std::string& name) {
  return {{"type", type}, {"name", name}, {"fields", Json::object()}};
}

void ICloudStandIn::set_field(Json& record, const std::string& key, const std::string& value) {
  record["fields"][key] = {{"type", "string"}, {"string", value}};
}

void ICloudStandIn::save(const Json& record, Done done) {
  // A fetched record carries typed fields: they are stored as their text.
  Json plain = record;
  if (plain.contains("fields") && plain["fields"].is_object())
    for (auto& [k, v] : plain["fields"].items())
      if (v.is_object() && v.contains("string")) v = v["string"];
  // fetch rebuilds the metadata from name and type, so storing it would only duplicate them.
  plain.erase("metadata");
  call("save", plain, plain, [this, plain, done = std::move(done)](const StandInAnswer& a) {
    if (a.ok) {
      // Replaces the whole record of that name: fields absent from the new one are gone, not
      // merged.
      state()["records"][plain.value("name", "")] = plain;
      save_state();
    }
    if (done) done(a);
  });
}

void ICloudStandIn::remove(const std::string& name, Done done) {
  call("delete", {{"name", name}}, Json::object(), [this, name, done = std::move(done)](const StandInAnswer& a) {
    StandInAnswer out = a;
    if (out.ok) {
      if (state()["records"].erase(name) == 0) out = {false, nullptr, std::to_string(kRecordNotFound)};
      else save_state();
    }
    if (done) done(out);
  });
}

}  // namespace engine::native
