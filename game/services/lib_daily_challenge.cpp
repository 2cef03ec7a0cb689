/*
 * Keeps the player's daily challenge: picks one from the definition table, counts game events
 * towards it and stores it with the recently used indices. init() subscribes to the
 * daily_challenge bus event, loads the saved record and has choose_new_task() replace it when it
 * no longer fits. Each event then goes through challenge_listen_funciton(), which renews an
 * outdated challenge, lets count_event() change the task in place and saves. All of this shares
 * one State in the globals, where an empty challenge object means there is none. Indices into the
 * table are counted from 1.
 */
#include "game/services/lib_daily_challenge.hpp"

#include <cmath>
#include <optional>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/document_fields.hpp"
#include "game/core/utils.hpp"
#include "game/core/hud_hooks.hpp"
#include "game/services/lib_daily_challenge_def.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_daily_challenge {

using Json = nlohmann::json;
static engine::log::Logger LOG{"LIB_DAILY_CHALLENGE"};

namespace {
// Entries from this index on are candidates only four times in ten.
constexpr std::size_t kRareFrom = 95;
// The last five picks are barred from the normal choice. save drops older ones from the front of
// the list.
constexpr std::size_t kUsedKept = 5;

// The functions here share this one instance. The challenge and the used list have files of their
// own, while began_ms lives in memory, so a timed stretch does not survive a restart of the
// program.
struct State {
  Json challenge = Json::object();
  Json used = Json::array();
  bool initialized = false;
  bool is_listening = false;
  engine::ListenerId listener = 0;
  engine::TimerId task_timer = 0;
  std::optional<double> began_ms;  // the start of a timed stretch
};
State& state() { return globals().module<State>(); }

std::filesystem::path doc(const char* name) { return globals().documents_dir / name; }

// A file that does not parse is kept aside and counts as missing.
std::optional<Json> read_doc(const char* name) {
  const auto p = doc(name);
  std::error_code ec;
  // The error_code form reports a failed check as a missing file instead of throwing.
  if (!std::filesystem::exists(p, ec)) return std::nullopt;
  auto j = engine::native::read_json(p);
  if (!j) {
    LOG.always(std::string(name) + " does not parse; kept aside");
    engine::native::move_aside(p);
  }
  return j;
}

// wday and yday are stored one higher than LocalTime gives them, and day_difference() adds the
// same 1 before it compares.
Json date_of(double t) {
  const engine::LocalTime d = engine::DeviceClock::local_of(t);
  return {{"year", d.year}, {"month", d.month}, {"day", d.day},   {"hour", d.hour},  {"min", d.min},
          {"sec", d.sec},   {"wday", d.wday + 1}, {"yday", d.yday + 1}, {"isdst", d.isdst}};
}

// A missing key and a value that is not a number both give the fallback, so damaged fields do not
// throw.
double number(const Json& t, const char* key, double fallback = 0) {
  auto it = t.find(key);
  return it != t.end() && it->is_number() ? it->get<double>() : fallback;
}
// Just a JSON true counts. A number 1 or a text "true" reads as false.
bool flag(const Json& t, const char* key) {
  auto it = t.find(key);
  return it != t.end() && *it == true;
}

// The stored date against today's: -1 before today, 0 today, 1 after today (the device clock
// was set back since); none for a date that is not one.
std::optional<int> date_order(const Json& date, double now) {
  if (!date.is_object()) return std::nullopt;
  for (const char* k : {"year", "month", "day"})
    if (!date.contains(k) || !date[k].is_number()) return std::nullopt;
  const engine::LocalTime d = engine::DeviceClock::local_of(now);
  const double stored[] = {number(date, "year"), number(date, "month"), number(date, "day")};
  const double today[] = {double(d.year), double(d.month), double(d.day)};
  // The first field that differs decides, so 31 December comes before 1 January of the next year
  // although its month and day are higher.
  for (int i = 0; i < 3; ++i)
    if (stored[i] != today[i]) return stored[i] < today[i] ? -1 : 1;
  return 0;
}

// A challenge chosen on a day the clock has been set back from stays until that day has
// passed again, as the daily gift does: setting the clock back never brings a new one.
bool from_a_later_day(const Json& c, double now) {
  const auto order = date_order(c.value("current_date", Json()), now);
  return order && *order > 0;
}

bool has_record() { return state().challenge.is_object() && !state().challenge.empty(); }

// The hook is looked up when the timer fires, so one installed or cleared within the half second
// is respected.
void refresh_exclamation_later() {
  auto* rt = globals().rt;
  if (!rt) return;
  rt->timers().after(500, [](const engine::TimerEvent&) {
    if (auto& f = hud_hooks::hooks().challenge_exclamation) f();
  }, 1, "challenge exclamation");
}

// Counts one matching event by the task's kind; true when that completes the challenge.
bool count_event(Json& task, const Json& e) {
  const std::string name = utils::text_field(task, "event_name");
  if (name == "minigame_end") {
    const std::string game = utils::text_field(e, "minigame_name");
    const std::string tied = utils::text_field(task, "minigame_name");
    // A task tied to one game ignores the others. With a count, 3 goes to 2, 1 and 0, and the
    // third event completes it.
    if (!tied.empty() && tied == game) {
      if (task.contains("count") && task["count"].is_number()) {
        task["count"] = number(task, "count") - 1;
        return number(task, "count") == 0;
      }
      if (flag(task, "get_hiscore")) return flag(e, "is_hiscore");
      // A missing score reads as -1, so it does not reach a goal of 0 or more.
      if (flag(task, "get_score")) return number(e, "score", -1) >= number(task, "goal");
      if (flag(task, "get_level")) return e.contains("level") && number(e, "level", -1) >= number(task, "goal");
      return false;
    }
    if (!tied.empty()) return false;
    // The earnings of this one event must reach the goal; nothing is added up between games.
    if (flag(task, "earn_coins")) return number(e, "earned") >= number(task, "goal");
    // The count is set to 1 rather than raised, so playing a game again adds nothing: A, A, B
    // gives 2 different games.
    if (flag(task, "play_different") && task["games"].is_array()) {
      int played = 0;
      for (auto& g : task["games"]) {
        if (utils::text_field(g, "mng_name") == game) g["count"] = 1;
        played += number(g, "count") > 0;
      }
      return played >= number(task, "goal");
    }
    // Each listed game has its own count. With a goal of 3, A, A, B, A completes on the fourth
    // event, when A reaches 3.
    if (flag(task, "play_same") && task["games"].is_array()) {
      for (auto& g : task["games"]) {
        if (utils::text_field(g, "mng_name") != game) continue;
        g["count"] = number(g, "count") + 1;
        return number(g, "count") >= number(task, "goal");
      }
      return false;
    }
    return false;
  }
  if (task.contains("count") && task["count"].is_number()) {
    task["count"] = number(task, "count") - 1;
    return number(task, "count") == 0;
  }
  // One unbroken stretch must be long enough. A second began restarts it, and an ended without a
  // began is ignored. Rounding lets 59.6 seconds meet a time of 60.
  if (task.contains("time") && task["time"].is_number()) {
    auto& began = state().began_ms;
    const double now_ms = globals().rt ? globals().rt->time_ms() : 0;
    const std::string mode = utils::text_field(e, "mode");
    if (mode == "began") {
      began = now_ms;
    } else if (mode == "ended" && began) {
      const double seconds = std::round((now_ms - *began) / 1000);
      began.reset();
      return seconds >= number(task, "time");
    }
    return false;
  }
  // An event counts towards the first part with its name. A part leaves the list when its count
  // reaches 0, and the challenge is complete once the list is empty.
  if (flag(task, "multiple") && task["subtask"].is_array()) {
    auto& parts = task["subtask"];
    const std::string sub = utils::text_field(e, "subtask");
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (utils::text_field(parts[i], "event_name") != sub) continue;
      if (!parts[i].contains("count") || !parts[i]["count"].is_number()) break;
      parts[i]["count"] = number(parts[i], "count") - 1;
      if (number(parts[i], "count") <= 0) parts.erase(i);
      break;
    }
    return parts.empty();
  }
  return false;
}
}  // namespace

Json& get_challenge() { return state().challenge; }
Json date_table(double seconds) { return date_of(seconds); }
const Json& used() { return state().used; }

// Gives 1 when the date was yesterday, which continues a streak. Within one year the yday values
// are subtracted: 45 stored and 46 today give 1. Across years just 31 December to 1 January is
// recognised; other spans and incomplete dates give -1.
int day_difference(const Json& date, double now) {
  if (!date.is_object() || !date.contains("year") || !date.contains("yday") || !date["year"].is_number() ||
      !date["yday"].is_number() || !date.contains("month") || !date.contains("day"))
    return -1;
  const engine::LocalTime d = engine::DeviceClock::local_of(now);
  const double year = number(date, "year");
  if (year == d.year) return d.yday + 1 - static_cast<int>(number(date, "yday"));
  if (year + 1 == d.year && number(date, "month") == 12 && number(date, "day") == 31 && d.month == 1 && d.day == 1)
    return 1;
  return -1;
}

// The name is looked up in the language table by index, so it follows the current language. The
// logged event asks for English to get the same name whatever the player's language.
std::string get_challenge_name(bool english) {
  const Json& c = get_challenge();
  if (!has_record()) return {};
  if (!c.contains("index")) return utils::text_field(c, "name");  // a record without a definition
  const Json& lang = english ? languages::language_eng() : globals().curr_lang;
  const Json list = lang.value("daily_challenge", Json::array());
  const double index = number(c, "index");
  if (!list.is_array() || index < 1 || index > static_cast<double>(list.size())) return {};
  return utils::text_field(list[static_cast<std::size_t>(index) - 1], "text");
}

// The challenge must fit the player's level and be dated today or later. A later date stays valid
// because the clock may have been set back.
bool is_challenge_valid() {
  const Json& c = get_challenge();
  if (!has_record()) return false;
  if (number(c, "level") > lib_stats::stat("level", true)) return false;
  const auto order = date_order(c.value("current_date", Json()), lib_stats::now());
  return order && *order >= 0;
}

void save() {
  if (!has_record()) return LOG("save: no challenge");
  if (!engine::native::write_json(doc(kDataFile), get_challenge())) LOG.always(std::string("cannot write ") + kDataFile);
}

// Loading starts from an empty list, so a missing or malformed file bars nothing. Entries that are
// not whole numbers from 1 up are dropped one by one and the rest kept.
void load_save_last(const std::string& mode) {
  auto& s = state();
  if (mode == "load") {
    s.used = Json::array();
    auto j = read_doc(kUsedFile);
    if (!j) return;
    if (!j->is_array()) {
      LOG.always(std::string(kUsedFile) + " is not a list; counted as empty");
      return;
    }
    for (const auto& v : *j) {
      if (v.is_number_integer() && v.get<long long>() >= 1) s.used.push_back(v);
      else LOG.always(std::string(kUsedFile) + ": " + v.dump() + " is not an index; dropped");
    }
  } else if (mode == "save") {
    while (s.used.size() > kUsedKept) s.used.erase(0);
    if (!engine::native::write_json(doc(kUsedFile), s.used)) LOG.always(std::string("cannot write ") + kUsedFile);
  }
}

// Replaces the challenge unless it must stay for the day. An unfinished one dated today is not
// protected, so another call on the same day picks again.
void choose_new_task() {
  auto& s = state();
  const double now = lib_stats::now();
  // A challenge done today, or one of a day the clock was set back from, stays until its day
  // has passed: no second reward on one day.
  if (has_record() && is_challenge_valid() && (flag(s.challenge, "is_completed") || from_a_later_day(s.challenge, now))) {
    LOG.always("the current challenge stays until its day has passed");
    return;
  }
  // Worked out before the old record is cleared below. A challenge completed yesterday on day 3
  // gives 4; a missed day or an unfinished challenge starts again at 1.
  int streak = 1;
  if (has_record() && flag(s.challenge, "is_completed") && day_difference(s.challenge.value("current_date", Json()), now) == 1)
    streak = static_cast<int>(number(s.challenge, "current_day", 1)) + 1;
  s.challenge = Json::object();
  s.began_ms.reset();
  load_save_last("load");
  const Json& defs = lib_daily_challenge_def::table();
  const double level = lib_stats::stat("level", true);
  auto listed = [&](std::size_t i) {
    for (const auto& u : s.used)
      if (u == i) return true;
    return false;
  };
  auto* rt = globals().rt;
  std::vector<std::size_t> candidates;
  for (std::size_t i = 1; i <= defs.size(); ++i) {
    const Json& d = defs[i - 1];
    // The entry's day is the streak it needs, so a longer streak opens more entries.
    if (!d.is_object() || flag(d, "disabled") || number(d, "level") > level || number(d, "day") > streak || listed(i))
      continue;
    // Without a runtime there is no random source and these entries are passed over here, though
    // the fallback below can still take them.
    if (i >= kRareFrom && !(rt && rt->random()(1, 10) > 6)) continue;
    candidates.push_back(i);
  }
  if (candidates.empty()) {
    // Nothing qualifies: the lowest-level enabled entries, whatever was used lately.
    double lowest = 0;
    bool any = false;
    for (std::size_t i = 1; i <= defs.size(); ++i) {
      const Json& d = defs[i - 1];
      if (!d.is_object() || flag(d, "disabled")) continue;
      // A lower level restarts the list: levels 3, 2, 2 end with the two entries of level 2. The
      // flag any lets the first entry set the level whatever its value.
      if (!any || number(d, "level") < lowest) {
        lowest = number(d, "level");
        candidates.clear();
        any = true;
      }
      if (number(d, "level") == lowest) candidates.push_back(i);
    }
  }
  // Reached when no enabled definition exists. The challenge stays empty in memory and the saved
  // file is left as it was.
  if (candidates.empty()) {
    LOG.always("no challenge can be chosen: the definitions are empty");
    return;
  }
  const std::size_t pick =
      candidates[rt ? static_cast<std::size_t>(rt->random()(0, static_cast<long long>(candidates.size()) - 1)) : 0];
  // A copy, so counting down the task later does not change the definition table.
  Json record = defs[pick - 1];
  record["real_index"] = pick;
  record["index"] = pick;
  record["is_completed"] = false;
  record["current_day"] = streak;
  record["current_date"] = date_of(now);
  s.challenge = std::move(record);
  save();
  s.used.push_back(pick);
  load_save_last("save");
  refresh_exclamation_later();
}

// Handles one event from the bus or the forced completion from init(). An outdated challenge is
// replaced first, so the event may already count towards the new one.
void challenge_listen_funciton(const Json& e) {
  auto& s = state();
  if (!has_record()) return LOG("PROBLEM: no challenge !!!");
  if (!is_challenge_valid()) choose_new_task();
  // Checked again because choose_new_task() leaves no challenge when the definitions offer none.
  if (!has_record()) return LOG("PROBLEM: no challenge !!!");
  Json& c = s.challenge;
  if (flag(c, "is_completed")) return LOG("PROBLEM: challenge is completed !!!");
  const std::string task = utils::text_field(e, "task");
  if (task.empty()) return LOG("PROBLEM: no event or event task passed !!!");
  if (lib_stats::state().friend_mode && task != "friend_visit" && task != "hidden_item_friend")
    return LOG("PROBLEM: friend mode !!!");
  if (!c.contains("task") || !c["task"].is_object()) return;
  if (task != utils::text_field(c["task"], "event_name")) return;
  bool completed = flag(e, "force_task_completed");
  if (!completed) completed = count_event(c["task"], e);
  if (completed) {
    // Set before the hook runs, so that an interface reading the challenge there finds it
    // completed.
    c["is_completed"] = true;
    if (auto& f = hud_hooks::hooks().check_show_challenge) f(true);
    utils::logEvent("daily_challenge", Json{{"challenge_day", "day " + std::to_string(static_cast<int>(number(c, "current_day", 1)))},
                                            {"challenge_name", get_challenge_name(true)}});
  }
  // Also saves when the task is not finished, so that counts reached so far survive a restart.
  save();
}

// Calling it again with the same value does nothing, so listeners do not pile up and events are
// not counted twice. Without a runtime is_listening stays unchanged and a later call can still
// subscribe.
void start_listening(bool on) {
  auto& s = state();
  auto* rt = globals().rt;
  if (on == s.is_listening || !rt) return;
  s.is_listening = on;
  rt->bus().remove(s.listener);
  s.listener = 0;
  if (on) s.listener = rt->bus().add("daily_challenge", [](Json& e) { challenge_listen_funciton(e); });
}

// Loads the saved challenge anew. The bus listener stays, as start_listening() finds it already
// on.
void restart() {
  state().initialized = false;
  init();
}

void init() {
  auto& s = state();
  if (s.initialized) return;
  s.initialized = true;
  // Comes before the loading because the paths below return early, and each of them needs the
  // listener.
  start_listening(true);
  // The saved challenge is a definition's record with its place in the table, its task, its
  // streak day and its date; one of another shape, or without one of those, is kept aside
  // (one line) and a new challenge chosen.
  using K = Json::value_t;
  static const std::vector<engine::native::StateField> fields{
      {"index", K::number_float},  {"real_index", K::number_float}, {"level", K::number_float},
      {"day", K::number_float},    {"current_day", K::number_float}, {"is_completed", K::boolean},
      {"disabled", K::boolean},    {"text", K::string},              {"task", K::object},
      {"current_date", K::object}};  // its fields are numbers and the daylight-saving flag
  static const std::vector<std::string> required{"index", "task", "is_completed", "current_day", "current_date"};
  const auto d = utils::load_document(kDataFile, fields, required);
  if (d.status == utils::Document::ok && !d.value.empty()) s.challenge = d.value;
  else s.challenge = Json::object();
  const Json& defs = lib_daily_challenge_def::table();
  // With neither index present this gives 0, which the check below treats as no usable record.
  const double index = number(s.challenge, "real_index", number(s.challenge, "index"));
  // A record of a definition the table no longer has is replaced.
  if (!has_record() || index < 1 || index > static_cast<double>(defs.size()) || !is_challenge_valid()) {
    // The old record is still in the state here, since choose_new_task() reads its date and day to
    // continue the streak.
    choose_new_task();
    return;
  }
  // A challenge whose definition is now disabled is completed for the player. The timer tries
  // every 250 ms until the interface is there.
  if (!flag(defs[static_cast<std::size_t>(index) - 1], "disabled")) return;
  auto* rt = globals().rt;
  if (!rt) return;
  s.task_timer = rt->timers().after(250, [](const engine::TimerEvent&) {
    auto& st = state();
    if (!hud_hooks::present()) return;
    // Cancelled before the completion is forced, so that it happens once.
    if (auto* r = globals().rt) r->timers().cancel(st.task_timer);
    st.task_timer = 0;
    const Json task = st.challenge.value("task", Json::object());
    // Passing the challenge's own event name gets the forced event through the name check in the
    // listener.
    challenge_listen_funciton(Json{{"task", utils::text_field(task, "event_name")}, {"force_task_completed", true}});
  }, 0, "challenge wait for the interface");
}

}  // namespace game::lib_daily_challenge
