#include "engine/native/plugin_stand_in.hpp"
#include "engine/native/state_fields.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/json_file.hpp"
#include "engine/native/paths.hpp"

namespace engine::native {

namespace {
const log::Logger logger{"STAND_IN"};

// Longest scripted delay of an answer: a day.
constexpr double kMaxDelayMs = 86400000;

// Any of the three number kinds accepts any number, because JSON text gives 1 and 1.0 different
// types.
bool kind_fits(const Json& v, Json::value_t kind) {
  if (kind == Json::value_t::null) return true;
  if (kind == Json::value_t::number_float || kind == Json::value_t::number_integer ||
      kind == Json::value_t::number_unsigned)
    return v.is_number();
  return v.type() == kind;
}

// Clamps a number in place; false for a number that is no figure at all.
bool clamp_number(Json& v, double min, double max) {
  const double d = v.get<double>();
  if (!std::isfinite(d)) return false;
  // With the range [1, 1e9], 0 becomes 1.0. A number already in range keeps its integer or
  // floating type.
  if (d < min || d > max) v = std::clamp(d, min, max);
  return true;
}

bool fits(Json& v, const StateField& f);


bool fits(Json& v, const StateField& f) {
  if (!kind_fits(v, f.kind)) return false;
  if (v.is_number()) return clamp_number(v, f.min, f.max);
  if (!v.is_object() && !v.is_array()) return true;
  // One level of members is checked here, against the same min and max as the value itself; deeper
  // records go through fields_fit, which comes back to this function. With member kind object, the
  // list [{}, 5] fails at the 5.
  for (auto& m : v) {
    if (!kind_fits(m, f.member_kind)) return false;
    if (m.is_number() && !clamp_number(m, f.min, f.max)) return false;
    if (m.is_object() && !fields_fit(m, f.member_fields)) return false;
  }
  return true;
}
}  // namespace

// A field that is absent passes unless it is in required. Numbers are clamped along the way, so a
// record refused at a later field may already have been changed.
bool fields_fit(Json& record, const std::vector<StateField>& fields, const std::vector<std::string>& required) {
  for (const std::string& key : required)
    if (!record.contains(key)) return false;
  for (const StateField& f : fields) {
    auto it = record.find(f.key);
    if (it != record.end() && !fits(*it, f)) return false;
  }
  return true;
}

PluginStandIn::PluginStandIn(Runtime& rt, const Paths& paths, std::string name, std::string state_file)
    : rt_(rt), name_(std::move(name)) {
  if (state_file.empty()) state_file = "stand_ins/" + name_ + ".json";
  auto p = paths.path_for(state_file);
  // A state_file that path_for refuses falls back to the usual place.
  state_path_ = p ? *p : paths.documents() / "stand_ins" / (name_ + ".json");
  std::error_code ec;
  // With no file the state stays an empty object, and nothing is written until the first save.
  if (!std::filesystem::exists(state_path_, ec)) return;
  if (auto j = read_json(state_path_); j && j->is_object()) {
    state_ = std::move(*j);
    read_file_script();
  } else {
    logger.always(name_ + ": state file does not parse; starting empty");
    if (!move_aside(state_path_)) unwritable_ = true;
  }
}

PluginStandIn::~PluginStandIn() = default;

// The file's "script" {method: {"failure", "delay_ms", "fill"}} lets a person repeat an
// answer from the command line: each entry stays in force for every call of its method.
void PluginStandIn::read_file_script() {
  auto it = state_.find("script");
  if (it == state_.end()) return;
  if (!it->is_object()) {
    logger.always(name_ + ": \"script\" is not an object; ignored");
    return;
  }
  for (const auto& [method, entry] : it->items()) {
    if (!entry.is_object()) {
      logger.always(name_ + ": script entry " + method + " is not an object; ignored");
      continue;
    }
    StandInOutcome o;
    if (auto f = entry.find("fill"); f != entry.end()) o.fill = *f;
    if (auto f = entry.find("failure"); f != entry.end() && f->is_string()) o.failure = f->get<std::string>();
    // A number is taken as its text, so 3 and "3" script the same error.
    if (auto f = entry.find("failure"); f != entry.end() && f->is_number()) o.failure = f->dump();
    // A delay of -5 becomes 0, and 1e9 is cut to 86400000.
    if (auto f = entry.find("delay_ms"); f != entry.end() && f->is_number() && std::isfinite(f->get<double>()))
      o.delay_ms = std::clamp(f->get<double>(), 0.0, kMaxDelayMs);
    // This makes a queue of one, which take_outcome never empties; that is what keeps the entry in
    // force.
    script(method, std::move(o));
  }
}

bool PluginStandIn::check_state(const std::vector<StateField>& fields) {
  if (fields_fit(state_, fields)) return true;
  // The file is moved before the state is reset, since the next save would otherwise overwrite it.
  const auto kept = move_aside(state_path_);
  logger.always(name_ + ": state file holds a value of the wrong kind; " +
                (kept ? "kept aside as " + kept->filename().string() : std::string("it could not be kept aside")) +
                " and started anew");
  // A file that could not be moved is never written over.
  if (!kept) unwritable_ = true;
  state_ = Json::object();
  // The scripts came from the same refused file.
  scripts_.clear();
  return false;
}

std::optional<StandInOutcome> PluginStandIn::take_scripted(const std::string& method) {
  auto it = scripts_.find(method);
  // No value means nothing is scripted, which a default StandInOutcome could not tell apart from a
  // scripted plain success.
  if (it == scripts_.end() || it->second.empty()) return std::nullopt;
  return take_outcome(method);
}

std::vector<StandInCall> PluginStandIn::calls_of(const std::string& method) const {
  std::vector<StandInCall> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [&](const StandInCall& c) { return c.method == method; });
  return out;
}

std::size_t PluginStandIn::call_count(const std::string& method) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [&](const StandInCall& c) { return c.method == method; }));
}

void PluginStandIn::script(const std::string& method, StandInOutcome outcome) {
  scripts_[method].push_back(std::move(outcome));
}

void PluginStandIn::script_fill(const std::string& method, Json value, double delay_ms) {
  script(method, {std::move(value), {}, delay_ms});
}

void PluginStandIn::script_failure(const std::string& method, std::string error, double delay_ms) {
  // An empty error would count as success in call(), so it gets a text.
  script(method, {std::nullopt, error.empty() ? "failed" : std::move(error), delay_ms});
}

void PluginStandIn::script_delay(const std::string& method, double delay_ms) {
  // Without a fill or a failure, the method's default value is still the answer, only later.
  script(method, {std::nullopt, {}, delay_ms});
}

void PluginStandIn::clear_script(const std::string& method) { scripts_.erase(method); }

bool PluginStandIn::save_state() {
  if (unwritable_) return false;
  std::error_code ec;
  // An error here is not checked, because the write below then fails and answers false.
  std::filesystem::create_directories(state_path_.parent_path(), ec);
  // A stand-in's file is its own record, never the player's game: the frame does not wait for the disk.
  return write_json(state_path_, state_, Sync::cached);
}

void PluginStandIn::record(const std::string& method, Json args) {
  // The file keeps the latest calls too, so that a person can see what the game asked.
  constexpr std::size_t kKept = 200;
  Json& kept = state_["calls"];
  // The entry is null on the first call, and a file may hold something else under this key.
  if (!kept.is_array()) kept = Json::array();
  kept.push_back({{"method", method}, {"args", args}, {"time_ms", rt_.time_ms()}});
  // Drops the oldest from the front: at 201 entries, one goes. The list in memory, calls_, has no
  // such limit.
  if (kept.size() > kKept) kept.erase(kept.begin(), kept.begin() + static_cast<long>(kept.size() - kKept));
  save_state();
  // args is moved only here, after the file's entry has taken its copy.
  calls_.push_back({method, std::move(args), rt_.time_ms()});
  logger(name_ + "." + method);
}

StandInOutcome PluginStandIn::take_outcome(const std::string& method) {
  auto it = scripts_.find(method);
  if (it == scripts_.end() || it->second.empty()) return {};
  StandInOutcome o = it->second.front();
  // With A and B queued, three calls get A, B and B. The front is copied, not moved, because the
  // last one must stay usable.
  if (it->second.size() > 1) it->second.pop_front();
  return o;
}

void PluginStandIn::call(const std::string& method, Json args, Json default_value, Done done) {
  record(method, std::move(args));
  StandInOutcome o = take_outcome(method);
  StandInAnswer answer;
  // A failure wins over a fill when both are set. The answer is settled now, so scripting done
  // before it is delivered does not change it.
  if (!o.failure.empty()) {
    answer.ok = false;
    answer.error = o.failure;
  } else {
    answer.value = o.fill ? std::move(*o.fill) : std::move(default_value);
  }
  std::weak_ptr<int> alive = life_;
  post_after(rt_, o.delay_ms, [alive, answer = std::move(answer), done = std::move(done)] {
    if (!alive.expired() && done) done(answer);
  });
}

}  // namespace engine::native
