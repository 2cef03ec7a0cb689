#pragma once
// The frame around every mini-game: the settings row of each game scene, the score-to-coins
// conversion, and the UI object with its top bar (score and coins pills, hearts or a time
// bar, the level, the pause button), the pause and continue popups and the game-over panel.
// One UI object exists at a time; the module's shared state belongs to the newest one.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/text.hpp"
#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"

namespace game::home_lib_interface {
class UiBgBox;
class Price;
class VideoButton;
}  // namespace game::home_lib_interface

namespace game::minigame_lib_ui {

using Json = nlohmann::json;
using engine::display::GroupPtr;
using engine::display::NodePtr;
using TextPtr = std::shared_ptr<engine::display::Text>;

// ---- settings and coin conversion ----

struct Settings {
  bool show_lives = false;
  bool show_progress_bar = false;
  bool show_level = false;
  bool can_restart = false;
  bool can_continue = false;
  double score_multiply = 1;
  bool has_leaderboards = false;
  bool milking = false;                           // pays eggs instead of coins
  std::optional<double> score_to_coins_override;  // divisor at game over only
};

// The row of a game scene, or null for a scene without one. Read once from
// data/minigame_settings.json; under `local_game_services` no row has leaderboards.
const Settings* settings(const std::string& scene_name);
// The scene names that have a row.
std::vector<std::string> settings_scenes();

// The divisor before any configuration factor: 250 / 11.
inline constexpr double default_score_to_coins = 250.0 / 11.0;
// The divisor in force (recomputed from the default at every construction of a UI object).
double get_score_to_coins();
// floor(score * multiplier / divisor), multiplication first.
double score_to_coins(double score, double multiplier, double divisor);

// ---- the UI object ----

// The screen frame the newest UI object lays itself out in.
struct Frame {
  double left = 0, right = 0, top = 0, bottom = 0, cx = 0, cy = 0, W = 0, H = 0;
};

// A pill of the top bar: two caps, a middle and the text.
struct Pill {
  GroupPtr group;
  NodePtr left, middle, right;
  TextPtr text;
  double last_score = 0;  // the value last shown
  double text_size = 0;   // the width of one digit
};

class MinigameUi : public lib_object::LibObject {
 public:
  MinigameUi(std::string scene_name, std::function<void()> pause_callback, std::function<void()> death_callback,
             std::function<void()> continue_callback, bool is_rotated);

  std::string scene_name;
  std::function<void()> pause_callback, death_callback, continue_callback;
  bool is_rotated = false;
  double start_time = 0;  // game clock ms; moved forward by every pause
  std::string current_state = "game";
  bool back_button_disabled = false;
  double current_time = 0;  // seconds left on the time bar
  bool has_current_time = false;
  std::optional<double> max_moves, current_moves;
  std::optional<std::string> end_title;
  bool interstitial_just_shown = false;
  double c_incr = 0;  // what the last game over paid
  std::function<void()> highscore_callback;
  std::optional<double> pause_start_time;
  int clock_sound_channel = 0;

  const Settings& row() const { return row_; }

  // The parts games read and change.
  Pill score_pill, coins_pill;
  TextPtr level_text;
  int level = 1;
  NodePtr bar_fill;
  GroupPtr main_ui, progress_bar, effects_group, particles_group;
  NodePtr full_bg;
  NodePtr pause_button;
  // The continue popup's parts (made hidden while the round runs, so that the frame that
  // offers a continue only shows them).
  std::shared_ptr<home_lib_interface::Price> price_pill;
  GroupPtr continue_popup, clock_group, videos_group, thanks_panel;
  TextPtr continue_title, wait_text;
  NodePtr clock_right_mask, clock_left_mask, clock_pointer, thanks_play;
  std::shared_ptr<home_lib_interface::UiBgBox> continue_box;
  // The pause popup and the game-over panel.
  GroupPtr pause_popup, game_over_panel;
  TextPtr result_text, earned_amount;
  NodePtr medal;

  // The whole frame, bottom to top: particles, effects, top bar, dim, popups.
  void init_top_ui();
  void init_progress_bar(double y);
  void set_dimension_constants();

  // Play-time operations of the games.
  struct Notice {
    std::optional<std::string> text;
    double inc_score = 1;
    GroupPtr group;
    std::optional<double> x, y;
    double size = 18, fade = 50, distance = 0, play_delay = 0;
  };
  void set_score_text(std::optional<double> score, const std::optional<Notice>& notice = std::nullopt,
                      std::optional<double> divisor = std::nullopt);
  // The end of a wave or a level: the score, the bonus rising from (x, y) and "mng_great" under
  // it, in `group` (the interface's effects when null).
  void show_bonus(double score, double bonus, double x, double y, const GroupPtr& group = nullptr);
  void set_score_field_lenght(double value);
  void set_coins_field_lenght(double value);
  void decrease_lives(int n);
  void restart_lives();
  void increase_game_level();
  void set_progress_bar(std::optional<double> seconds, bool keep_fill = false);
  void increase_progress(double maximum, double added);
  void pause_progress_bar();
  void resume_progress_bar();
  void set_progress_moves(double maximum, double current);
  void set_progress_life(double maximum, double current);
  void disable_pause(bool disabled);
  bool pause_disabled() const { return pause_disabled_; }
  // Whether heart i (1..3) shows full.
  bool heart_full(int i) const;

  // The end of play.
  void death_controller(bool finished = false, const std::optional<std::string>& title = std::nullopt);
  void game_over();
  void game_over_increase_stats(double reward, double score, std::optional<int> level, bool new_best);
  void force_save_score();
  void submit_score_to_game_network(double score, const std::string& scene);
  void show_game_over_buttons(bool show);
  void show_end_buttons(double delay_ms);
  void init_star_particles();
  bool game_over_ran() const { return game_over_ran_; }

  // Pause, the back key and the continue.
  void game_paused(bool paused);
  // True when the key was swallowed.
  bool on_back_button(bool force = false);
  void continue_play();
  void fix_continue_popup();
  void play_continue_clock(const std::string& mode);
  void use_cnt_diamonds();
  void on_video_played(bool success);
  void on_resume_clock(bool play);

  // The one handler of every frame button; the node carries its type in props["type"].
  bool touch_button(const NodePtr& button, const engine::TouchEvent& e);
  // A release on a frame button as the price pill reports it (already inside).
  void press_released(const NodePtr& button);

 private:
  friend std::shared_ptr<MinigameUi> new_minigame_ui(const std::string&, std::function<void()>,
                                                      std::function<void()>, std::function<void()>, bool,
                                                      const std::string&);
  void build();
  // A group of the object, on top of what it holds so far.
  GroupPtr top_group(const std::string& key);
  NodePtr add_button(const std::string& image, double w, double h, double x, double y, const std::string& type,
                     engine::display::Group* parent, const std::string& mode = "");
  void respond(const NodePtr& button);
  void make_pill(Pill& pill, const std::string& key, double x, double y);
  void set_pill_length(Pill& pill, double value);
  void bar_bounce();
  void show_dim(bool on);
  void build_game_over_panel(double score, double best, bool new_best, double reward);
  // Shows the panel built ahead: its sounds, the reward's sound and the interstitial.
  void open_game_over_panel(bool new_best, double reward);
  void show_medal();
  void leave_to_return_scene();
  void restart_game();
  void build_pause_popup();
  void build_continue_popup(bool video);
  // Builds the continue popup hidden, its texts readied by the renderer while it waits.
  void build_continue_ahead();
  bool continue_shown_ = false;  // the popup has been offered once (and brought to the front)
  void start_continue_video();
  void continue_after_video();
  bool video_on_offer() const;
  void listen_bus();
  void unlisten_bus();
  // A window given another shape: the top bar keeps each object's distance to the edge it
  // stands by, and its strip and the dimmed backdrop span the new width.
  void follow_window();
  void listen_continue_video(bool on);
  void on_double_coins_result(bool success);
  struct Saved {
    std::optional<double> stored;  // the best before this game
    bool new_best = false;
    double reward = 0;
  };
  Saved save_score();

  Settings row_;
  struct Heart {
    NodePtr full, empty;
  };
  std::vector<Heart> hearts_;
  GroupPtr burst_;
  std::shared_ptr<engine::display::Sprite> burst_sprite_;
  bool pause_disabled_ = false;
  bool pulse_running_ = false;
  bool game_over_ran_ = false;
  std::map<std::string, NodePtr> end_buttons_;  // home, restart, leaderboards
  NodePtr double_coins_;                        // the double-coins offer, when made
  std::uint64_t video_listener_ = 0, interstitial_listener_ = 0, continue_video_listener_ = 0, window_listener_ = 0;
  NodePtr top_strip_;  // the top bar's dark strip
  Json base_positions_ = Json::object();
};

using MinigameUiPtr = std::shared_ptr<MinigameUi>;

// Builds the frame of a game scene; nothing (and a log line) without a scene name or for a
// scene that has no settings row.
MinigameUiPtr new_minigame_ui(const std::string& scene_name, std::function<void()> pause_callback,
                              std::function<void()> death_callback, std::function<void()> continue_callback,
                              bool is_rotated = false, const std::string& bar_colour = "");

// Bound to the newest UI object: the continue popup's clock comes back (resumed with play
// false, restarted otherwise) and a continue video's result. Nothing before the first object.
void resume_clock(bool play = true);
void video_played(bool success);
// Whether the module functions are bound (a UI object has been built this run).
bool has_resume_clock();

// The shared state, reset by every construction.
struct ModuleState {
  bool loaded = false;
  std::map<std::string, Settings> table;
  double score_multiply = 1;
  double continue_price = 1, price_step = 1;
  int videos_watched = 0;
  double score_to_coins = default_score_to_coins;
  std::weak_ptr<MinigameUi> newest;
  bool bound = false;
  Frame frame;
  bool offsets_set = false;
  double L = 10, R = -10;
  std::string mng_bg_sound;  // the music of the running mini-game scene
  std::vector<std::string> sounds_played;  // the frame's sounds, newest last (a short journal)
};
ModuleState& state();
inline constexpr int max_continue_videos = 1000;

// Best scores by scene, as the store holds them (scores.dat is their published copy).
Json load_scores();

}  // namespace game::minigame_lib_ui
