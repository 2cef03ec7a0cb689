#pragma once
// The utility table: the file layer, the session save, analytics, the error handler with
// its scene history and breadcrumbs, and the small helpers that places all over the game
// share. The functions are plain functions; the state they keep lives in `Utils`, a member
// of the globals record. The sources are split by area: utils_files.cpp,
// utils_analytics.cpp, utils_errors.cpp and utils_helpers.cpp.
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fwd.hpp"
#include "game/fwd.hpp"

namespace game {

using Json = nlohmann::json;

// One line of the scene history.
struct SceneEntry {
  std::string scene;
  std::string phase;  // "game_started", "goto", "will_show", "did_show", "destroy", "load"
  double time_ms = 0;
  std::optional<std::string> time_text;  // fixed the first time a report shows the entry
};

struct Utils {
  // Analytics services; an empty slot skips that service.
  std::shared_ptr<AnalyticsRecorder> google_analytics;
  std::shared_ptr<AnalyticsRecorder> firebase_analytics;
  std::shared_ptr<AnalyticsRecorder> gameanalytics;

  // Error reports.
  std::optional<std::deque<SceneEntry>> scene_stack;  // newest first; absent until hooked
  std::optional<std::deque<std::string>> print_stack; // breadcrumbs, oldest first
  std::string error_description;                      // carried once by the next report
  int debug_allowance = 9;
  bool error_handler_installed = false;

  // Banner strip height (a copy of the banner push-down's field) and the checks that the
  // screen setup and the banner policy add to the table.
  double banner_drag_offset = 50;
  std::function<void(engine::display::Node* object, const Json& options)> check_object_position;
  std::function<void(const std::string& reason, const std::string& phase)> check_show_banner;

  // The "Loading..." text while it is shown; the back key is ignored while it is set.
  std::shared_ptr<engine::display::Node> loading_img;
  bool activity_indicator = false;

  // The language list and the text tables loaded this run, by file name, and the missing
  // keys already reported.
  std::shared_ptr<const Json> language_list;
  std::map<std::string, std::shared_ptr<const Json>> language_tables;
  std::set<std::string> missing_texts_logged;

  // The session file exists but could not be read: it is never written over this run.
  bool session_unwritable = false;

  // The HUD sets it right before asking for the rate dialog; nothing sets it back.
  bool showRateDialog = false;
  // Opens the HUD's rate popup with the handler of its answer; set while a HUD exists.
  std::function<void(std::function<void(int answer)> handler)> show_rate_dialog;
  // Asks a parent before a web or store page opens: `pass` runs only after the right answer
  // (the parental gate, set up by the game). Unset, `pass` runs at once, as the gate does
  // while it is switched off.
  std::function<void(std::function<void()> pass)> ask_parent;
};

namespace utils {

// ---- files ----

enum class Base { documents, resource };

// The file's path in its folder. A name that is empty, absolute or climbs out with ".."
// answers an empty path (logged), which every reader and writer here refuses.
std::filesystem::path path_for(const std::string& name, Base base = Base::documents);
// True when the file can be opened for reading. An empty name is reported as an error.
bool fileExists(const std::string& name, Base base = Base::documents);
// Writes the value's JSON text whole (temporary file, then rename). False when the file
// cannot be written; the old content then stays.
bool saveTable(const Json& value, const std::string& name);
bool saveTable_to_resource(const Json& value, const std::string& name);
// The decoded value, or none for a missing, unreadable or undecodable file. A documents
// file that does not decode is moved aside so that no later save overwrites it.
std::optional<Json> loadTable(const std::string& name, Base base = Base::documents);

// A documents file read as a document. `unreadable`: it is there but cannot be read (or
// could not be kept aside), so nothing may write over it; `broken`: it did not parse, nested
// too deep or had the wrong shape, and was moved to `kept`. Each of those logs one line.
struct Document {
  enum Status { missing, ok, unreadable, broken } status = missing;
  Json value;
  std::filesystem::path kept;
};
// `record`: only a JSON object is the right shape.
Document load_document(const std::string& name, bool record = true);
void saveSession();
Json copy_table(const Json& value);
bool testNetworkConnection();

// Shared by every writer of saved files: the text goes to a temporary file in the same
// folder that is then renamed over the target. The folder is never created.
bool write_file_atomic(const std::filesystem::path& path, std::string_view text);
// Renames a broken file to "<name>.broken", replacing an older copy kept of that name.
// Answers the new path, or an empty path when the rename failed.
std::filesystem::path move_aside(const std::filesystem::path& path);
// Reads a whole file; none when it is missing or cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);
// The same, telling a missing file from one that is there but cannot be read.
struct FileText {
  enum Status { missing, ok, unreadable } status = missing;
  std::string text;
};
FileText read_file_text(const std::filesystem::path& path);

// ---- analytics ----

// Set-up of the services. False when the service is switched off.
bool init_google_analytics();
bool init_firebase_analytics();
void init_gameanalytics(const std::string& scene_manager_kind = "");

// params: a map, or the action text of the name-action-label form, or the error report
// with the name "errors". A null params or an empty name is absent: nothing is sent.
bool logEvent(const std::string& name, const Json& params, const std::optional<std::string>& label = {});
bool logScreen(const std::string& screen_name);
bool log(const Json& event, const std::string& category = "design");
void print_debug(const std::string& tag, std::initializer_list<Json> values);

// Firebase's cut: line breaks become blanks, then the first `limit` bytes are kept.
std::string firebase_prep_string(const std::string& text, std::size_t limit);

// ---- error handler and scene history ----

void handleErrors(bool remove = false);
void enable_scene_info_in_non_fatals();
// The scene manager's hooks call this: phase "goto", "will_show", "did_show", "destroy" or
// "load". Nothing is recorded until the history is enabled.
void record_scene_event(const std::string& scene, const std::string& phase);
// mm:ss.mmm, with "h:" in front from one hour on. Default: the time since the start.
std::string get_timestamp(std::optional<double> ms = std::nullopt);
void log_error_data(std::initializer_list<Json> values);
std::string build_error_report(const std::string& message, const std::string& stack_trace);
// Reports one error; answers whether it counts as handled.
bool handle_error(const std::string& message, const std::string& stack_trace = "");

// ---- general helpers ----

// Standard base64 with "=" padding. Decoding answers none for text that is not base64.
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);
int random_sign();
long long different_random(long long low, long long high, long long excluded);
long long different_random(long long max, long long excluded);
long long different_random(long long max);
Json& shuffle_array(Json& list);
bool in_array(const Json& value, const Json& list);
int get_direction(double value);
std::string formatTime(long long seconds);
long long get_timezone();
// Colour components 0..255 to 0..1; a missing component gives 1.
std::array<double, 4> rgb2kel(const Json& colour);

struct SuffixInfo {
  std::string suffix;  // "" or "-hd"
  double size_multiply = 1;
  double scale = 1;
};
SuffixInfo getSuffix();
std::string get_sfx_suffix();

// Replaces the object's mask by the named image (its "-hd" variant at half scale when the
// display uses it) and sets props "original_scale". False, with a debug line, when the
// object or the name is missing.
bool set_thumb_mask(engine::display::Node* object, const std::string& mask_name, const Json& options = Json::object());
void set_max_width(engine::display::Node& object, double max_width);
// Whether the event's x and y lie in the object's content bounds, edges included; true when
// the object has no bounds or the event has no numeric x and y.
bool is_within_bounds(const std::shared_ptr<engine::display::Node>& object, const Json& event);
// Shortens a text, one UTF-8 character at a time, until measure(text) fits the width;
// options {width, suffix, align}. The object keeps its left edge, centre or right edge.
// Answers the new text; the object's x is moved as the alignment asks.
std::string trim_new_text(engine::display::Node& object, const std::string& text,
                          const std::function<double(const std::string&)>& measure, const Json& options);

double get_safe_offset(const std::optional<std::string>& orientation = std::nullopt);
double get_left_safe_offset();
double get_right_safe_offset();
double get_safe_width();
double get_safe_origin();
double calcY(double y);
double calcYBottom(double y);
void show_loading(bool on);
void loading_screen(bool on);
void print_r(const Json& value, const std::string& prefix = "", int max_depth = 0);

// Field readers that never throw: the field when it has the kind asked, else the fallback.
std::string text_field(const Json& table, const std::string& key, const std::string& fallback = "");
double number_field(const Json& table, const std::string& key, double fallback = 0);
// The number at index i of the table's array field key.
double number_at(const Json& table, const std::string& key, std::size_t i, double fallback = 0);
bool is_true(const Json& table, const std::string& key);

// A value as text, the way the game prints values: texts as they are, numbers in their
// shortest form (up to 14 digits), booleans "true"/"false", null "nil", tables "table: ...".
std::string to_text(const Json& value);
// A number in its shortest decimal form, up to 14 significant digits.
std::string number_text(double value);

// A module's debug line, printed only while the setting `debug` is on: "PREFIX: message",
// or with the device clock, "PREFIX (seconds): message".
void debug_print(const std::string& prefix, const std::string& message, bool with_time = false);
// The table's own debug lines: "UTILS (seconds): \t message".
void debug_line(const std::string& message);

// ---- the rate dialog ----

// True when it asked the HUD to show the rate dialog (also when there is no HUD yet).
bool rateDialog();
// The dialog's answer: 1 opens the store page and stores choice 2, 2 starts a new wait.
void rate_dialog_answer(int answer);

}  // namespace utils
}  // namespace game
