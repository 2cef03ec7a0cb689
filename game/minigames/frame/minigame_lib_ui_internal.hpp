#pragma once
// What the frame's three sources share: folders, colours, texts and small builders.
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/display/sprite.hpp"
#include "engine/widgets/slider.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_lib_ui::detail {

inline constexpr const char* k_ui = "images/minigames/ui_minigames/";
// The sounds the kit plays while a game is under way and as it ends: a lost life, the clock's
// last seconds, the time up, the continue clock, and the end panel's stars, score, coins and medal.
inline constexpr const char* k_play_sounds[] = {"mng_over_heart", "clock_tick",    "time_over",         "ui_mg_time",
                                                "mng_stars",      "mng_over",      "mng_end_score",     "double_coins_drop",
                                                "mng_medal"};
inline constexpr const char* k_interface = "images/interface/";

// The interface's pictures the frame shows only late in a game (the reward's coins or eggs,
// the continue offer's buttons and box, the tiredness bar): its scene reads them ahead with the
// game's.
std::vector<std::string> late_images();

struct Rgb {
  int r, g, b;
};
inline constexpr Rgb k_dark_red{85, 31, 31};
inline constexpr Rgb k_teal{54, 143, 153};
inline constexpr Rgb k_amber{255, 181, 0};
inline constexpr Rgb k_white{255, 255, 255};

extern engine::log::Logger LOG;

// The game clock in ms.
double now_ms();
// The current language's text of the key ("" when absent) and its optional size.
std::string lang(const std::string& key);
double lang_size(const std::string& key, double fallback);
// A centred text in the language's font.
TextPtr new_text(const std::string& text, double size, Rgb colour, engine::display::Group* parent, double x = 0,
                 double y = 0);
// An image of the file, at its size and place.
NodePtr new_image(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0,
                  double y = 0);
GroupPtr new_group(const std::string& name, engine::display::Group* parent, double x = 0, double y = 0);
// Plays a frame sound and keeps its name in the module's journal; the channel used.
int play(const std::string& name, std::optional<double> volume = std::nullopt, int loops = 0);
// Sends an analytics event; `scene_name` goes as a typed text.
void log_event(const std::string& name, Json params, const std::string& scene_name = "");
// The HUD's round box of that size, centred at x, y in the parent.
std::shared_ptr<home_lib_interface::UiBgBox> new_box(engine::display::Group* parent, double w, double h, double x,
                                                     double y);
// The number as the pills show it.
std::string number(double v);

// One frame of the sheet as a still picture of that size.
NodePtr sheet_frame(const engine::display::ImageSheetPtr& sheet, int frame, double w, double h);
// The difficulty slider of a game's set-up dialog, drawn from the interface's slider sheet:
// the options with its id, length, value, its track (left end, middle, right end) and its
// handle; the caller adds the listener. `middle` is the track's middle part.
struct SetupSlider {
  engine::widgets::SliderOptions options;
  NodePtr middle;
};
SetupSlider setup_slider(double value);

}  // namespace game::minigame_lib_ui::detail
