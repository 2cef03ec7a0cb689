#pragma once
// The base of our stand-ins for phone plug-ins that do not exist on a desktop (game
// services, notifications, analytics, ads, ...). A stand-in keeps its state in a JSON file
// under the documents folder, answers as the plug-in would (on a later frame, through the
// loop, never inside the call), records every call, and can be scripted by tests: the data
// an answer is filled with, a failure, a delay. It never pretends to be a network service.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/fwd.hpp"
#include "engine/native/async.hpp"

namespace engine::native {

using Json = nlohmann::json;

struct StandInOutcome {
  std::optional<Json> fill;  // the answer's data; none: the stand-in's own default
  std::string failure;       // not empty: the call fails with this error
  double delay_ms = 0;       // game time before the answer; 0: the next frame
};

struct StandInAnswer {
  bool ok = true;
  Json value;         // the answer's data when ok
  std::string error;  // why not, when not ok
};

// What a stand-in's file holds under one key, checked when the file is read: the kind of
// value (`null` for any), numbers kept within [min, max], and for a record or a list the
// kind of each member and, for member records, their own fields.
struct StateField {
  StateField(std::string key_, Json::value_t kind_, double min_ = -1e15, double max_ = 1e15,
             Json::value_t member_kind_ = Json::value_t::null, std::vector<StateField> member_fields_ = {})
      : key(std::move(key_)), kind(kind_), min(min_), max(max_), member_kind(member_kind_),
        member_fields(std::move(member_fields_)) {}
  std::string key;
  Json::value_t kind;
  double min, max;
  Json::value_t member_kind;
  std::vector<StateField> member_fields;
};

struct StandInCall {
  std::string method;
  Json args;
  double time_ms = 0;  // game time of the call
};

class PluginStandIn {
 public:
  using Done = std::function<void(const StandInAnswer&)>;

  // state_file: relative to the documents folder; empty gives "stand_ins/<name>.json".
  PluginStandIn(Runtime& rt, const Paths& paths, std::string name, std::string state_file = {});
  virtual ~PluginStandIn();
  PluginStandIn(const PluginStandIn&) = delete;
  PluginStandIn& operator=(const PluginStandIn&) = delete;

  const std::string& name() const { return name_; }

  // Every call, in order.
  const std::vector<StandInCall>& calls() const { return calls_; }
  std::vector<StandInCall> calls_of(const std::string& method) const;
  std::size_t call_count(const std::string& method) const;
  void clear_calls() { calls_.clear(); }

  // Outcomes are queued per method and taken one per call; the last one stays in force.
  void script(const std::string& method, StandInOutcome outcome);
  void script_fill(const std::string& method, Json value, double delay_ms = 0);
  void script_failure(const std::string& method, std::string error, double delay_ms = 0);
  void script_delay(const std::string& method, double delay_ms);
  void clear_script(const std::string& method);
  void clear_scripts() { scripts_.clear(); }

  // The persistent state; save_state writes it whole (temporary file, then rename).
  Json& state() { return state_; }
  const Json& state() const { return state_; }
  bool save_state();
  const std::filesystem::path& state_path() const { return state_path_; }

 protected:
  // Records a call that answers nothing; the state file keeps the latest 200 under "calls".
  void record(const std::string& method, Json args = Json::object());
  // Records a call and answers it on a later frame: the scripted outcome, else success
  // with default_value.
  void call(const std::string& method, Json args, Json default_value, Done done);
  Runtime& runtime() { return rt_; }
  // The scripted outcome for this call, when one is queued (taken as call() takes it).
  std::optional<StandInOutcome> take_scripted(const std::string& method);
  // Checks the state read from the file against its fields (numbers are clamped). A field
  // of the wrong kind makes the whole file unreadable: it is kept aside, with one log line,
  // and the stand-in starts anew. False when that happened.
  bool check_state(const std::vector<StateField>& fields);

 private:
  StandInOutcome take_outcome(const std::string& method);
  void read_file_script();

  Runtime& rt_;
  std::string name_;
  std::filesystem::path state_path_;
  Json state_ = Json::object();
  bool unwritable_ = false;  // its file could not be kept aside: never written over
  std::vector<StandInCall> calls_;
  std::map<std::string, std::deque<StandInOutcome>> scripts_;
  LifeToken life_ = make_life_token();
};

}  // namespace engine::native
