// The mini-game frame: the settings table, the coin conversion, the construction of the UI
// object with its top bar, the frame buttons' one touch handler and the play-time operations
// (pills, notices, hearts, level, time bar). Game over is in frame/minigame_lib_ui_end.cpp, pause and
// continue in frame/minigame_lib_ui_pause.cpp.
#include "game/minigames/frame/minigame_lib_ui.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "engine/display/stage.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/display_options.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/osd.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/minigames/frame/minigame_lib_ui_internal.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_lib_ui {

namespace detail {

engine::log::Logger LOG{"MINIGAME_LIB_UI"};

double now_ms() { return globals().rt->time_ms(); }

// An entry is either a plain string or a record whose words are under `text`. A missing key or a
// language table that is not an object gives an empty string, so callers can append to the result
// unchecked.
std::string lang(const std::string& key) {
  const Json& l = globals().curr_lang;
  if (!l.is_object()) return "";
  auto it = l.find(key);
  if (it == l.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  return utils::text_field(*it, "text");
}

// The size sits in the same record as the words, so a plain string entry gives `fallback`. The key
// is tested before `l[key]`, because looking up an absent key in a const object is undefined in
// the JSON library.
double lang_size(const std::string& key, double fallback) {
  const Json& l = globals().curr_lang;
  if (!l.is_object() || !l.contains(key) || !l[key].is_object()) return fallback;
  const Json& s = l[key].value("size", Json());
  return s.is_number() ? s.get<double>() : fallback;
}

// Colour channels come in as 0 to 255 and the node takes 0 to 1, so 51 becomes 0.2. Without a
// parent the text is in no group, and the caller's pointer keeps it alive.
TextPtr new_text(const std::string& text, double size, Rgb c, engine::display::Group* parent, double x, double y) {
  auto t = std::make_shared<engine::display::Text>(text, utils::text_field(globals().curr_lang, "font_name"), size);
  t->align = engine::display::TextAlign::center;
  t->color = {float(c.r / 255.0), float(c.g / 255.0), float(c.b / 255.0), 1};
  t->x = x;
  t->y = y;
  if (parent) parent->insert(t);
  return t;
}

NodePtr new_image(const std::string& file, double w, double h, engine::display::Group* parent, double x, double y) {
  auto made = lib_object::add_image(Json{{"image", file}, {"width", w}, {"height", h}}, parent);
  made.object->x = x;
  made.object->y = y;
  return made.object;
}

GroupPtr new_group(const std::string& name, engine::display::Group* parent, double x, double y) {
  auto g = std::make_shared<engine::display::Group>();
  g->name = name;
  g->x = x;
  g->y = y;
  if (parent) parent->insert(g);
  return g;
}

int play(const std::string& name, std::optional<double> volume, int loops) {
  // The name goes in before the sound is asked for, so the journal lists requests, whatever became
  // of them. It holds 64 names: the 65th push drops the oldest.
  auto& journal = state().sounds_played;
  journal.push_back(name);
  if (journal.size() > 64) journal.erase(journal.begin());
  return sounds::play_sound(name, volume, loops);
}

// `params` is taken by value, so the scene name is added to a copy and the caller's record stays
// as it was.
void log_event(const std::string& name, Json params, const std::string& scene_name) {
  if (!scene_name.empty()) params["scene_name"] = Json{{"value", scene_name}, {"kind", "string"}};
  utils::logEvent(name, params);
}

std::string number(double v) { return utils::number_text(v); }

// `parent` must not be null here, unlike in new_text and new_group, where it is optional.
std::shared_ptr<home_lib_interface::UiBgBox> new_box(engine::display::Group* parent, double w, double h, double x,
                                                     double y) {
  auto box = home_lib_interface::new_ui_bg_box(Json{{"def_id", "round"}, {"width", w}, {"height", h}});
  box->x = x;
  box->y = y;
  parent->insert(box);
  return box;
}

NodePtr sheet_frame(const engine::display::ImageSheetPtr& sheet, int frame, double w, double h) {
  // No sequence of its own: an empty record would be a one-frame sequence, and every frame
  // past the first would be refused, leaving the sheet's first frame in its place.
  auto s = std::make_shared<engine::display::Sprite>(sheet, Json());
  s->set_frame(frame);
  s->pause();
  s->set_width(w);
  s->set_height(h);
  return s;
}

// The track is three pieces laid end to end: caps 8 wide centred at 4 and 166 and a middle 154
// wide centred at 85, covering 0 to 8, 8 to 162 and 162 to 170. The total has to stay equal to
// `length`, or the handle's travel and the drawn track would differ.
SetupSlider setup_slider(double value) {
  auto sheet = engine::display::ImageSheet::make(std::string(k_interface) + "slider_sheet_empty.png",
                                                 sprite_sheets_def::getSliderSheetData());
  auto track = std::make_shared<engine::display::Group>();
  track->name = "slider_track";
  auto left_end = sheet_frame(sheet, 3, 8, 15);
  left_end->x = 4;
  auto middle = sheet_frame(sheet, 1, 170 - 16, 15);
  middle->x = 85;
  auto right_end = sheet_frame(sheet, 2, 8, 15);
  right_end->x = 166;
  for (auto& part : {left_end, middle, right_end}) track->insert(part);
  SetupSlider out;
  engine::widgets::SliderOptions& o = out.options;
  o.id = "slider";
  o.length = 170;
  o.value = value;
  o.track = track;
  o.handle = sheet_frame(sheet, 5, 15, 15);
  o.handle->name = "slider_handle";
  out.middle = middle;
  return out;
}

// Only collects names; nothing is read here. Fixed file names come first, then the pictures that
// the home interface's skin tables name, so a skin changed there is followed. Skins absent from
// the tables are passed over, and duplicates are not removed.
std::vector<std::string> late_images() {
  std::vector<std::string> out;
  for (const char* f : {"ui_mg_big_coins.png", "ui_egg_icon.png", "ui_bar_coin_1.png", "button_tick_45_unactive.png",
                        "button_x_45_unactive.png", "slider_sheet_empty.png", "ui_status_pb_bg.png", "ui_status_pb_bg_shadow.png",
                        "ui_status_pb_empty.png", "ui_status_pb_fill.png"})
    out.push_back(std::string(k_interface) + f);
  const auto& d = home_lib_interface::defs();
  auto add = [&](const std::string& f) {
    // A skin may name no picture for a part; an empty name is no file to read.
    if (!f.empty()) out.push_back(f);
  };
  // The end panel's and the continue offer's box.
  if (auto it = d.box_skins.find("round"); it != d.box_skins.end()) {
    const auto& k = it->second;
    for (const std::string* f : {&k.corner_top, &k.corner_bottom, &k.edge_top, &k.edge_bottom, &k.side, &k.center}) add(*f);
  }
  // The continue offer's big price pill and its currencies.
  if (auto it = d.price_bar_skins.find("big"); it != d.price_bar_skins.end()) {
    const auto& k = it->second;
    for (const std::string* f : {&k.side, &k.middle, &k.active_side, &k.active_middle}) add(*f);
  }
  for (const char* icon : {"coins_xl", "diamonds_xl", "video_xl"}) {
    if (auto it = d.currency_icons.find(icon); it != d.currency_icons.end()) add(it->second.image);
  }
  return out;
}

}  // namespace detail

using namespace detail;

namespace {

// Only a JSON true counts: an absent key, 1 or the string "true" all give false.
bool flag(const Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_boolean() && it->get<bool>();
}

void load_table(ModuleState& s) {
  if (s.loaded) return;
  // Set before the read, so a table that fails to load is tried and logged once, not at each call
  // of state().
  s.loaded = true;
  auto doc = utils::loadTable("data/minigame_settings.json", utils::Base::resource);
  if (!doc || !doc->is_object()) {
    LOG.always("data/minigame_settings.json is missing or does not parse; no mini-game has a frame");
    return;
  }
  const bool local_services = utils::is_true(globals().zerilo_settings, "local_game_services");
  for (auto& [scene, r] : doc->items()) {
    if (!r.is_object()) continue;
    Settings row;
    row.show_lives = flag(r, "show_lives");
    row.show_progress_bar = flag(r, "show_progress_bar");
    row.show_level = flag(r, "show_level");
    row.can_restart = flag(r, "can_restart");
    row.can_continue = flag(r, "can_continue");
    row.score_multiply = r.value("score_multiply", Json(1)).is_number() ? r["score_multiply"].get<double>() : 1;
    // With `local_game_services` set no scene has leaderboards, whatever its row says.
    row.has_leaderboards = flag(r, "has_leaderboards") && !local_services;
    row.milking = flag(r, "milking");
    if (r.contains("score_to_coins_override") && r["score_to_coins_override"].is_number())
      row.score_to_coins_override = r["score_to_coins_override"].get<double>();
    s.table[scene] = row;
  }
}

// Counts the digits before the decimal point: 9 gives 1, 10 gives 2, and 1234 gives floor(3.09) +
// 1 = 4. Zero and negative values have no logarithm and count as one digit, as do fractions below
// 1.
int digits(double v) { return v <= 0 ? 1 : std::max(1, int(std::floor(std::log10(v))) + 1); }

std::shared_ptr<engine::display::Stage> stage() {
  return std::dynamic_pointer_cast<engine::display::Stage>(globals().stage);
}

}  // namespace

// The functions here reach the shared state through this accessor, so the settings table is read
// at first use and needs no separate start-up call.
ModuleState& state() {
  auto& s = globals().module<ModuleState>();
  load_table(s);
  return s;
}

// Null means that the scene has no row. new_minigame_ui copies the row it finds, so a frame does
// not lean on the table afterwards.
const Settings* settings(const std::string& scene_name) {
  auto& t = state().table;
  auto it = t.find(scene_name);
  return it == t.end() ? nullptr : &it->second;
}

std::vector<std::string> settings_scenes() {
  std::vector<std::string> out;
  for (const auto& [k, v] : state().table) out.push_back(k);
  return out;
}


double get_score_to_coins() { return state().score_to_coins; }

// Coins are rounded down: a score of 125 with multiplier 2 and divisor 100 gives floor(2.5) = 2.
// The negated test also catches a divisor that is not a number, which `divisor <= 0` would let
// through.
double score_to_coins(double score, double multiplier, double divisor) {
  if (!(divisor > 0)) return 0;
  return std::floor(score * multiplier / divisor);
}

Json load_scores() { return lib_stats::best_scores(); }

// ---- construction ----

MinigameUi::MinigameUi(std::string scene, std::function<void()> pause_cb, std::function<void()> death_cb,
                       std::function<void()> continue_cb, bool rotated)
    : scene_name(std::move(scene)),
      pause_callback(std::move(pause_cb)),
      death_callback(std::move(death_cb)),
      continue_callback(std::move(continue_cb)),
      is_rotated(rotated) {
  name = "minigame_ui";
}

// A frame is made in two steps: the constructor stores the callbacks, then build() makes the
// display objects. build() needs shared_from_this() and the buttons need weak_from_this(), and
// neither works inside a constructor. The row is copied in before build(), which chooses the parts
// by it. Callers must expect null when the scene is unnamed or has no row.
MinigameUiPtr new_minigame_ui(const std::string& scene_name, std::function<void()> pause_callback,
                              std::function<void()> death_callback, std::function<void()> continue_callback,
                              bool is_rotated, const std::string& /*bar_colour: the fill is always the same*/) {
  if (scene_name.empty()) {
    LOG.always("new_minigame_ui: no scene name, no frame");
    return nullptr;
  }
  const Settings* row = settings(scene_name);
  if (!row) {
    LOG.always("new_minigame_ui: " + scene_name + " has no settings row, no frame");
    return nullptr;
  }
  auto ui = std::make_shared<MinigameUi>(scene_name, std::move(pause_callback), std::move(death_callback),
                                         std::move(continue_callback), is_rotated);
  ui->row_ = *row;
  ui->start_time = now_ms();
  ui->build();
  return ui;
}

// The order matters: the side offsets and the frame's bounds are settled before init_top_ui()
// places anything by them. The multiplier, the watched videos and the continue price live in the
// shared module state, so each new frame has to reset them or it would inherit the last round's.
void MinigameUi::build() {
  auto& s = state();
  s.score_multiply = row_.score_multiply;
  s.videos_watched = 0;
  s.continue_price = 1;
  s.price_step = 1;
  back_button_disabled = false;
  // The resume hook below hangs on the main interface, so a game opened without one first gets a
  // hidden one.
  if (!home_lib_interface::main_interface()) {
    if (auto hud = home_lib_interface::new_interface(Json::object())) hud->isVisible = false;
  }
  // The hook captures nothing and goes through `newest`, so it reaches the frame built last and
  // does nothing once that one is gone.
  if (auto hud = home_lib_interface::main_interface()) hud->resume_minigame = [] { resume_clock(true); };
  s.newest = std::static_pointer_cast<MinigameUi>(shared_from_this());
  s.bound = true;
  // Worked out once and kept for later frames. A nonzero safe inset replaces both configured
  // margins: 30 gives L = 30 and R = -30. R is negative because it is added to positions counted
  // from the right edge.
  if (!s.offsets_set) {
    s.offsets_set = true;
    const double inset = utils::get_safe_offset();
    s.L = inset != 0 ? inset : constants::num("minigame_ui_left_offset", 10);
    s.R = inset != 0 ? -inset : constants::num("minigame_ui_right_offset", -10);
  }
  set_dimension_constants();
  // The sounds of a game under way and of its end are read now: read at their first play, they
  // would hold up the frame of a lost life, the clock's last seconds or the end panel.
  for (const char* name : k_play_sounds) sounds::load_sound(name);
  particles_group = add_group("particles_group");
  particles_group->name = "particles_group";
  effects_group = add_group("effects_group");
  effects_group->name = "effects_group";
  init_top_ui();
  osd::init();
  auto dim = add_group("full_bg_group");
  const Frame& f = s.frame;
  // The dim covers the whole view. A turned frame stands upright in the window's portrait area,
  // so its dim needs no turn and covers the bars beside that area too.
  full_bg = new_image(std::string(k_ui) + "ui_mg_bg.png", f.W, 360, dim.get(), f.cx, f.cy);
  full_bg->name = "full_bg";
  full_bg->alpha = 0.5;
  full_bg->is_visible = false;
  // Answering true keeps a touch on the dim from going on to the play beneath it.
  full_bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
  window_edges::cover_view(full_bg);
  items["full_bg"] = full_bg;
  current_state = "game";
  lib_stats::state().scratch.erase("return_from_minigame");
  listen_bus();
  if (row_.can_continue) build_continue_ahead();
  Json start{{"which", scene_name}, {"start", true}};
  globals().rt->bus().post("minigame", start);
  const Json& factor = globals().zerilo_settings.value("minigame_coins_factor", Json());
  // The divisor is the score that earns one coin, so a factor of 2 halves it and the same score
  // pays twice as much. A factor that is absent, zero or negative leaves the divisor as it stands.
  if (factor.is_number() && factor.get<double>() > 0) s.score_to_coins = default_score_to_coins / factor.get<double>();
  // Undoes what build() attached outside the frame's own groups: the notices, the bus listeners,
  // the continue video's listener and the interface's mini-game mode.
  on_destroy = [this] {
    if (auto hud = home_lib_interface::main_interface()) hud->minigame_mode = false;
    osd::destroy();
    unlisten_bus();
    listen_continue_video(false);
    // The star burst's emitter lives in the frame's particles group, which goes with the frame.
    auto& kit = engine::particles::Kit::global(*globals().rt);
    if (kit.has_emitter("HiscoreStarEmmiter")) kit.delete_emitter("HiscoreStarEmmiter");
  };
}

// The bounds go into the shared module state, where the bar, the notices and the pop-ups read
// them. They are a snapshot: after the window changes, follow_window() has to take them again.
void MinigameUi::set_dimension_constants() {
  Frame& f = state().frame;
  if (is_rotated) {
    // A portrait frame lies in the game's upright area.
    const auto b = minigame_portrait::bounds();
    f.left = b.left;
    f.right = b.right;
    f.top = b.top;
    f.bottom = b.bottom;
    f.cx = b.cx;
    f.cy = b.cy;
    f.W = b.W;
    f.H = b.H;
    x = 0;
    y = 0;
  } else {
    f.left = lib_dimensions::min_x();
    f.right = lib_dimensions::max_x();
    f.top = lib_dimensions::min_y();
    f.bottom = lib_dimensions::max_y();
    f.cx = lib_dimensions::center_x();
    f.cy = lib_dimensions::center_y();
    f.W = lib_dimensions::W();
    f.H = lib_dimensions::H();
  }
}

void MinigameUi::follow_window() {
  // A portrait frame stands in the game's upright area, which its scene fits to the new view.
  if (is_rotated || !main_ui) return;
  Frame& f = state().frame;
  // Copied before the bounds are overwritten, because the move needs both the old edges and the
  // new ones.
  const lib_overlay::VisibleArea was{f.left, f.top, f.right, f.bottom};
  set_dimension_constants();
  window_edges::Objects o;
  for (std::size_t i = 0; i < main_ui->num_children(); ++i) o.moved.push_back(main_ui->child(i));
  // The strip is as wide as the frame, so it has to follow the new width as well as move.
  o.spanning = {top_strip_};
  // The pause and the continue boxes stand at the view's middle.
  o.middle = {pause_popup, continue_popup};
  window_edges::move_with(o, was, {f.left, f.top, f.right, f.bottom});
}

GroupPtr MinigameUi::top_group(const std::string& key) {
  auto g = add_group(key);
  g->name = key;
  to_front(g.get());
  return g;
}

// ---- the top bar ----

void MinigameUi::make_pill(Pill& pill, const std::string& key, double px, double py) {
  // A pill is two caps round a middle that stretches. It starts at the one-digit size, 5 wide from
  // -2.5 to 2.5, which is what set_pill_length() works out for one digit too.
  pill.group = new_group(key + "_group", main_ui.get(), px, py);
  const std::string cap = std::string(k_ui) + "ui_mg_point_bar_right.png";
  pill.left = new_image(cap, 15, 20, pill.group.get(), -2.5, 0);
  // The left cap is the right one's picture mirrored: anchored at its edge and scaled by -1, it
  // grows leftward from where the middle ends.
  pill.left->anchor_x = 0;
  pill.left->x_scale = -1;
  pill.middle = new_image(std::string(k_ui) + "ui_mg_point_bar_middle.png", 5, 20, pill.group.get(), 0, 0);
  pill.right = new_image(cap, 15, 20, pill.group.get(), 2.5, 0);
  pill.right->anchor_x = 0;
  pill.text = new_text("0", 10, k_dark_red, pill.group.get(), 0, -1);
  pill.text->name = key;
  // The width of a single digit, measured while the text is still "0"; set_pill_length() sizes the
  // middle from it.
  pill.text_size = pill.text->width();
  pill.last_score = 0;
  items[key] = pill.text;
}

void MinigameUi::init_top_ui() {
  const auto& s = state();
  const Frame& f = s.frame;
  // A turned frame keeps the configured side margins and adds the portrait inset at the top, since
  // s.L and s.R may carry the inset of the unturned view.
  const double L = is_rotated ? constants::num("minigame_ui_left_offset", 10) : s.L;
  const double R = is_rotated ? constants::num("minigame_ui_right_offset", -10) : s.R;
  double top_y = f.top + 22;
  if (is_rotated) top_y += utils::get_safe_offset("portrait");
  main_ui = add_group("main_ui");
  main_ui->name = "main_ui";
  auto bg = new_image(std::string(k_ui) + "ui_mg_black.png", f.W, 25, main_ui.get(), f.cx, top_y);
  bg->alpha = 0.35;
  bg->set_blend("multiply");
  top_strip_ = bg;
  // Lives win over the progress bar: a row with both flags gets hearts only. `progress_bar` and
  // `bar_fill` then stay null, and the time bar's methods return early on that.
  if (row_.show_lives) {
    for (int i = 1; i <= 3; ++i) {
      // With L at 10 the hearts stand 30, 60 and 90 to the right of the frame's edge. The empty
      // and the full picture share one place, and a life is lost or regained by swapping which is
      // visible; heart_full() has no other record to read.
      const double hx = f.left - 10 + L + 30 * i;
      Heart h;
      h.empty = new_image(std::string(k_ui) + "ui_mg_heart_mini_empty.png", 29, 27, main_ui.get(), hx, top_y + 1);
      h.empty->is_visible = false;
      h.full = new_image(std::string(k_ui) + "ui_mg_heart_mini_full.png", 29, 27, main_ui.get(), hx, top_y + 1);
      h.full->name = "heart_" + std::to_string(i);
      hearts_.push_back(h);
    }
    burst_ = new_group("lost_life", main_ui.get(), f.cx, f.cy);
    new_image(std::string(k_ui) + "heart_glow.png", 74, 68, burst_.get());
    Json sheet = sprite_sheets_def::getLostLifeSheetData();
    auto img_sheet = engine::display::ImageSheet::make(std::string(k_ui) + "life_sprite.png", sheet);
    // One pass of 300 ms, the same time that decrease_lives() waits before it shrinks the burst;
    // the two have to change together.
    Json seq = Json::array({Json{{"name", "play"}, {"frames", {2, 7, 5, 1, 6, 3, 4}}, {"time", 300}, {"loopCount", 1}}});
    burst_sprite_ = std::make_shared<engine::display::Sprite>(img_sheet, seq);
    burst_sprite_->set_sequence("play");
    burst_->insert(burst_sprite_);
    burst_->is_visible = false;
  } else if (row_.show_progress_bar) {
    init_progress_bar(top_y);
  }
  // Score and coins sit 9 above and 9 below the bar's line. Both belong to `main_ui`, and
  // set_pill_length() relies on that shared parent when it lines up their left ends.
  make_pill(score_pill, "score_text", f.right - 65 + R, top_y - 9);
  make_pill(coins_pill, "coins_ui_text", f.right - 65 + R, top_y + 9);
  if (row_.milking)
    new_image(std::string(k_interface) + "ui_egg_icon.png", 16.2, 19.8, coins_pill.group.get(), -23.5, 0);
  else
    new_image(std::string(k_interface) + "ui_bar_coin_1.png", 15, 20, coins_pill.group.get(), 12.5, 0);
  // Without this flag there is no level text, and increase_game_level() then leaves `level`
  // unchanged too.
  if (row_.show_level) {
    level = 1;
    level_text = new_text(lang("mng_level") + "1", 16, k_white, main_ui.get(), f.cx, top_y - 1);
    level_text->name = "level_text";
    items["level_text"] = level_text;
  }
  pause_button = add_button(std::string(k_ui) + "ui_mg_pause.png", 45, 45, f.right - 25 + R, top_y + 1, "pause",
                            main_ui.get());
}

void MinigameUi::init_progress_bar(double bar_y) {
  const auto& s = state();
  const double L = is_rotated ? constants::num("minigame_ui_left_offset", 10) : s.L;
  // The widest part is 149 * 1.25 = 186.25, so half of it is about 93: the offset of 93.75 puts
  // the bar's left end just inside the margin.
  progress_bar = new_group("progress_bar", main_ui.get(), s.frame.left + 93.75 + L, bar_y);
  // The stretch sits on an inner group because the bounces scale `progress_bar` itself and bring
  // it back to 1, which would undo a stretch kept there.
  auto inner = new_group("progress_bar_inner", progress_bar.get());
  inner->x_scale = 1.25;
  inner->y_scale = 2.5;
  new_image(std::string(k_interface) + "ui_status_pb_bg_shadow.png", 149, 10, inner.get());
  new_image(std::string(k_interface) + "ui_status_pb_bg.png", 144, 5.5, inner.get());
  new_image(std::string(k_interface) + "ui_status_pb_empty.png", 143, 5, inner.get());
  auto masked = new_group("progress_bar_fill_group", inner.get());
  const bool hd = globals().suffix == "-hd";
  masked->set_mask(std::string(k_interface) + "mask_ui_status_pb" + (hd ? "-hd.png" : ".png"));
  if (masked->mask) {
    masked->mask->x_scale = hd ? 0.5 : 1;
    masked->mask->y_scale = 1;
  }
  // Anchored at its left edge, half of 143 left of the centre, the fill shortens towards the left:
  // an x scale of 0.25 shows the first quarter.
  bar_fill = new_image(std::string(k_interface) + "ui_status_pb_fill.png", 143, 5, masked.get(), -71.5, 0);
  bar_fill->anchor_x = 0;
  bar_fill->name = "bar_fill";
  items["bar_fill"] = bar_fill;
}

// ---- frame buttons ----

NodePtr MinigameUi::add_button(const std::string& image, double w, double h, double bx, double by,
                               const std::string& type, engine::display::Group* parent, const std::string& mode) {
  auto b = new_image(image, w, h, parent, bx, by);
  b->name = type;
  // `type` and `mode` travel on the node, and respond() picks the action from them, so the buttons
  // of every panel can share one handler.
  b->props["type"] = type;
  if (!mode.empty()) b->props["mode"] = mode;
  // Both pointers are weak because the button owns this listener: a strong pointer to the button
  // held in it would keep the button alive by itself, and one to the frame would tie the two
  // together.
  std::weak_ptr<engine::display::Node> wb = b;
  std::weak_ptr<engine::display::Node> wself = weak_from_this();
  b->add_touch_listener([wb, wself](const engine::TouchEvent& e) {
    auto self = std::static_pointer_cast<MinigameUi>(wself.lock());
    auto node = wb.lock();
    if (self && node) self->touch_button(node, e);
    return true;  // every touch on a frame button is consumed
  });
  return b;
}

// A press is tracked in the button's `focus` property. Began sets it; a cancel or a slide out of
// reach clears it, and sliding back does not restore it. Only an end that still has focus leads to
// press_released().
bool MinigameUi::touch_button(const NodePtr& button, const engine::TouchEvent& e) {
  if (destroyed() || !button) return true;
  // An earlier press is still waiting for its answer. Until that has run, touches on the frame's
  // buttons are swallowed, so a quick double tap acts once.
  if (timers.contains("touch_response") && lib_object::timers().exists(timers.get("touch_response"))) return true;
  auto& props = button->props;
  const bool focused = props.value("focus", false);
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began) {
    // While the interface holds taps the touch starts without focus, and its later phases then
    // stop at the next test.
    props["focus"] = !home_lib_interface::taps_held(*button);
    return true;
  }
  if (!focused) return true;
  if (e.phase == TouchPhase::cancelled) {
    props["focus"] = false;
    return true;
  }
  const auto b = button->content_bounds();
  const double bcx = (b.x_min + b.x_max) / 2, bcy = (b.y_min + b.y_max) / 2;
  // The reach is a circle a little inside the picture: 0.38 of the width, so 17.1 from the centre
  // of the 45 wide pause button. The bounds are in content coordinates like the touch, so the
  // frame's scale needs no correction.
  const double reach = 0.38 * (b.x_max - b.x_min);
  if (std::hypot(e.x - bcx, e.y - bcy) > reach) {
    props["focus"] = false;
    return true;
  }
  if (e.phase == TouchPhase::ended) {
    props["focus"] = false;
    press_released(button);
  }
  return true;
}

// Pause acts at once and starts no wait. The other types answer through a timer: the bounce takes
// 80 + 70 + 60 = 210 ms and the answer comes at 300 ms, after it has settled, or at 50 ms for a
// button that does not bounce.
void MinigameUi::press_released(const NodePtr& button) {
  if (destroyed() || !button) return;
  if (timers.contains("touch_response") && lib_object::timers().exists(timers.get("touch_response"))) return;
  const std::string type = button->props.value("type", "");
  play("button_sound");
  const bool dont_bounce = button->props.value("dont_bounce", false);
  if (!dont_bounce) {
    ui_effects::BounceParams p;
    p.times = {80, 70, 60};
    p.scales = {0.9, 1.1, 1};
    ui_effects::bounce(button, p);
  }
  if (type == "pause") {
    // A disabled pause still sounds and bounces, but the game is not told.
    if (pause_disabled_) return;
    if (pause_callback) pause_callback();
    game_paused(true);
    return;
  }
  // Keeps the back button out while the resume is waiting for its timer; respond() lifts this
  // again.
  if (type == "resume") back_button_disabled = true;
  std::weak_ptr<engine::display::Node> wb = button;
  auto id = lib_object::timers().after(dont_bounce ? 50 : 300, guard([this, wb](const engine::TimerEvent&) {
                                         // Erased before respond() runs, so the buttons of a panel
                                         // that it opens can take touches straight away.
                                         timers.erase("touch_response");
                                         if (auto st = stage()) st->release_focus(0);
                                         // The panel may have gone during the wait; then the press
                                         // is dropped.
                                         if (auto b = wb.lock()) respond(b);
                                       }));
  timers.set("touch_response", id);
}

// Some types count only with their panel's mode: `end_game` from the pause box, `restart` from the
// end panel. A type or mode without a branch here does nothing.
void MinigameUi::respond(const NodePtr& button) {
  const std::string type = button->props.value("type", "");
  const std::string mode = button->props.value("mode", "");
  if (type == "resume") {
    back_button_disabled = false;
    // The same callback that the pause button calls, so the game's function has to flip its state
    // on each call, not set it.
    if (pause_callback) pause_callback();
    game_paused(false);
  } else if (type == "end_game" && mode == "pause") {
    log_event("minigame_exit", Json::object(), scene_name);
    if (pause_popup) pause_popup->is_visible = false;
    game_over();
  } else if (type == "home") {
    leave_to_return_scene();
  } else if (type == "restart" && mode == "game_over") {
    restart_game();
  } else if (type == "leaderboards") {
    auto gn = globals().gamenetworks;
    if (!gn) return;
    // Without a ready network service the press starts a fresh sign-in instead of showing the
    // board, and the session saves that choice.
    if (gn->is_initialized()) {
      gn->show_leaderboard(scene_name);
    } else {
      gn->signout();
      gn->user_signin();
      globals().session["gpgs"] = true;
      utils::saveSession();
    }
  } else if (type == "use_diamonds") {
    use_cnt_diamonds();
  } else if (type == "video_continue") {
    continue_after_video();
  }
}

// ---- pills, notices, hearts, level ----

void MinigameUi::set_pill_length(Pill& pill, double value) {
  if (!pill.group) return;
  // The layout follows the number of digits, not the value, so going from 120 to 130 moves
  // nothing.
  if (digits(value) != digits(pill.last_score)) {
    // The right cap stays and the pill grows leftward. With a digit 6 wide, 1234 needs max(5, 6 *
    // 3) = 18: the middle is centred at 2.5 - 9 = -6.5 and the left cap starts at -15.5. One digit
    // gives the least width, 5.
    const double mw = std::max(5.0, pill.text_size * (digits(value) - 1));
    pill.middle->set_width(mw);
    pill.middle->x = pill.right->x - mw / 2;
    pill.left->x = pill.middle->x - mw / 2;
    pill.text->x = pill.middle->x;
    // Either pill may have grown, so the coins pill is then shifted to put both left ends on one
    // line. Its right end moves with it, while the score pill stays.
    if (score_pill.group && coins_pill.group) {
      double sx, sy, cx, cy;
      score_pill.group->local_to_content(score_pill.left->x, 0, sx, sy);
      coins_pill.group->local_to_content(coins_pill.left->x, 0, cx, cy);
      // The shift is measured in the pills' own group, whatever scale the frame is drawn at.
      if (auto* p = coins_pill.group->parent()) {
        double lsx, lsy, lcx, lcy;
        p->content_to_local(sx, sy, lsx, lsy);
        p->content_to_local(cx, cy, lcx, lcy);
        sx = lsx;
        cx = lcx;
      }
      // With the score's left end at 400 and the coins' at 410, the coins pill moves 10 to the
      // left.
      coins_pill.group->x -= cx - sx;
    }
  }
  pill.last_score = value;
}

void MinigameUi::set_score_field_lenght(double value) { set_pill_length(score_pill, value); }
void MinigameUi::set_coins_field_lenght(double value) { set_pill_length(coins_pill, value); }

// Shows two notices: the bonus at (x, y), and the word of praise 15 lower, smaller and 50 ms
// later. The second call passes no score, so the pills are updated once.
void MinigameUi::show_bonus(double score, double bonus, double x, double y, const GroupPtr& group) {
  Notice n;
  n.inc_score = bonus;
  n.group = group;
  n.x = x;
  n.y = y;
  n.size = 16;
  n.fade = 125;
  n.distance = 10;
  set_score_text(score, n);
  Notice great;
  great.text = languages::get_text("mng_great");
  great.group = group;
  great.x = x;
  great.y = y + 15;
  great.size = 12;
  great.fade = 125;
  great.distance = 10;
  great.play_delay = 50;
  set_score_text(std::nullopt, great);
}

// Score and notice are independent, and either may be left out. Coins are worked out afresh from
// the whole score each time, never added up, so rounding does not build up. `divisor` replaces the
// shared one for this call only.
void MinigameUi::set_score_text(std::optional<double> score, const std::optional<Notice>& notice,
                                std::optional<double> divisor) {
  if (destroyed()) return;
  if (score) {
    score_pill.text->text = number(*score);
    const double coins = score_to_coins(*score, state().score_multiply, divisor.value_or(get_score_to_coins()));
    coins_pill.text->text = number(coins);
    set_coins_field_lenght(coins);
    set_score_field_lenght(*score);
  }
  if (notice) {
    const Frame& f = state().frame;
    auto p = std::make_shared<osd::Params>();
    p->font = utils::text_field(globals().curr_lang, "font_name");
    // A notice without its own text shows the bonus, such as "+ 50".
    p->text = notice->text ? *notice->text : "+ " + number(notice->inc_score);
    p->group = notice->group ? notice->group : effects_group;
    p->x = notice->x.value_or(f.cx);
    p->y = notice->y.value_or(f.cy);
    p->size = notice->size;
    p->fadeout_delay = notice->fade;
    p->distance = notice->distance;
    p->delay = notice->play_delay;
    osd::show(p);
  }
}

// `i` counts from 1; a number outside the row of hearts, or a frame without hearts, answers false.
bool MinigameUi::heart_full(int i) const {
  if (i < 1 || i > int(hearts_.size())) return false;
  return hearts_[std::size_t(i - 1)].full->is_visible;
}

// `n` is the heart that empties, counted from 1, not a number of lives. The burst grows for 200
// ms, plays for 300 and shrinks for 200, and only then is the heart swapped, so heart_full(n)
// still answers true for about 700 ms after the call.
void MinigameUi::decrease_lives(int n) {
  if (!burst_) return;
  // An earlier burst is dropped with its pending steps, so two runs never scale the same group
  // against each other.
  cancel_transition("lost_life");
  cancel_timer("lost_life");
  burst_->x_scale = burst_->y_scale = 0.0001;
  burst_->is_visible = true;
  engine::tween::Params grow(200, "outBack");
  grow.on_complete = guard([this, n] {
    burst_sprite_->set_sequence("play");
    burst_sprite_->play();
    play("mng_over_heart");
    auto t = lib_object::timers().after(300, guard([this, n](const engine::TimerEvent&) {
      engine::tween::Params shrink(200, "inBack");
      shrink.on_complete = guard([this, n] {
        burst_->is_visible = false;
        // With `n` out of range the burst still plays, but no heart changes.
        if (n >= 1 && n <= int(hearts_.size())) {
          hearts_[std::size_t(n - 1)].full->is_visible = false;
          hearts_[std::size_t(n - 1)].empty->is_visible = true;
        }
      });
      transitions.set("lost_life", lib_object::tweens().to(burst_, {{"xScale", 0.0001}, {"yScale", 0.0001}}, shrink));
    }));
    timers.set("lost_life", t);
  });
  transitions.set("lost_life", lib_object::tweens().to(burst_, {{"xScale", 1}, {"yScale", 1}}, grow));
}

void MinigameUi::restart_lives() {
  for (auto& h : hearts_) {
    h.full->is_visible = true;
    h.empty->is_visible = false;
  }
}

void MinigameUi::increase_game_level() {
  if (!level_text) return;
  ++level;
  level_text->text = lang("mng_level") + std::to_string(level);
}

// Sets only the flag that press_released() checks for the pause button; a pause that the game
// starts itself is not held back here.
void MinigameUi::disable_pause(bool disabled) { pause_disabled_ = disabled; }

// ---- the time bar ----

void MinigameUi::bar_bounce() {
  // The bounce has a name of its own, so stopping the countdown's pulse, "bar_pulse_bounce", does
  // not cut it short.
  if (!progress_bar) return;
  ui_effects::BounceParams p;
  p.name = "bar_bounce";
  p.times = {135, 135, 135, 135};
  p.scales = {1.075, 1, 1.06, 1};
  ui_effects::bounce(progress_bar, p);
}

// Restarts the countdown from `seconds`; without a value it only stops what is running and leaves
// the fill where it is. `keep_fill` is for increase_progress(), which has already set the fill and
// would otherwise see it jump to full.
void MinigameUi::set_progress_bar(std::optional<double> seconds, bool keep_fill) {
  if (!progress_bar || !bar_fill) return;
  // Everything from an earlier countdown goes first: its tick would otherwise go on counting
  // beside the new one and could end the round early.
  cancel_timer("bar_tick");
  cancel_timer("bar_pulse");
  cancel_transition("bar_pulse");
  cancel_transition("bar_fill");
  pulse_running_ = false;
  ui_effects::BounceParams stop_pulse;
  stop_pulse.name = "bar_pulse_bounce";
  stop_pulse.action = "stop";
  ui_effects::bounce(progress_bar, stop_pulse);
  // A pulse stopped halfway would leave the bar slightly enlarged.
  progress_bar->x_scale = progress_bar->y_scale = 1;
  if (!seconds) return;
  current_time = *seconds;
  has_current_time = true;
  if (!keep_fill) bar_fill->x_scale = 1;
  transitions.set("bar_fill", lib_object::tweens().to(bar_fill, {{"xScale", 0.01}}, engine::tween::Params(*seconds * 1000)));
  // Part seconds round up: 2.5 s gives 3 ticks, with 1.5, 0.5 and -0.5 left after them, so the end
  // comes on the third tick. With zero seconds there are no ticks, and `death_callback` is not
  // called from here.
  const int ticks = int(std::ceil(*seconds));
  if (ticks <= 0) return;
  auto left = std::make_shared<double>(*seconds);
  auto id = lib_object::timers().after(1000, guard([this, left](const engine::TimerEvent&) {
    *left -= 1;
    // Each tick starts the fill's tween again over the time left, so the bar is brought back in
    // step with the counted seconds once a second.
    cancel_transition("bar_fill");
    if (*left > 0)
      transitions.set("bar_fill",
                      lib_object::tweens().to(bar_fill, {{"xScale", 0.01}}, engine::tween::Params(*left * 1000)));
    else
      bar_fill->x_scale = 0.01;
    // The warning begins at the tick that leaves 4 s. A pulse takes 4 * 150 = 600 ms and the flag
    // clears 300 ms later, 900 in all, so it is free again before the next tick and the clock
    // sounds every second.
    if (*left <= 4 && !pulse_running_) {
      play("clock_tick");
      pulse_running_ = true;
      ui_effects::BounceParams p;
      p.name = "bar_pulse_bounce";
      p.times = {150, 150, 150, 150};
      p.scales = {1.05, 1, 1.05, 1};
      p.callback = guard([this] {
        timers.set("bar_pulse", lib_object::timers().after(300, guard([this](const engine::TimerEvent&) {
          pulse_running_ = false;
        })));
      });
      ui_effects::bounce(progress_bar, p);
    }
    if (*left <= 0) {
      cancel_timer("bar_tick");
      current_state = "timer_end";
      // Pause is shut off before the game hears of the end, and it stays off until
      // disable_pause(false) is called.
      disable_pause(true);
      if (death_callback) death_callback();
      cancel_timer("bar_pulse");
      ui_effects::BounceParams stop;
      stop.name = "bar_pulse_bounce";
      stop.action = "stop";
      ui_effects::bounce(progress_bar, stop);
      pulse_running_ = false;
      play("time_over");
      bar_bounce();
    }
    // Changes only at a tick, so time added by increase_progress() counts from the last whole
    // tick. It is held at zero because part seconds overshoot.
    current_time = std::max(0.0, *left);
  }), ticks);
  timers.set("bar_tick", id);
}

// Adds `added` seconds, capped at `maximum`, and starts the countdown again. With 20 s left of 60,
// adding 10 gives 30 s and lifts the fill by 10 / 60; with 55 left it stops at 60. It does nothing
// before a first set_progress_bar() with a time.
void MinigameUi::increase_progress(double maximum, double added) {
  if (!bar_fill || !has_current_time || !(maximum > 0)) return;
  cancel_timer("bar_tick");
  cancel_transition("bar_fill");
  bar_fill->x_scale = std::min(1.0, bar_fill->x_scale + added / maximum);
  set_progress_bar(std::min(maximum, current_time + added), true);
}

// The tick and the fill's tween stop together; with only one held, the bar would no longer match
// the time left.
void MinigameUi::pause_progress_bar() {
  if (timers.contains("bar_tick")) lib_object::timers().pause(timers.get("bar_tick"));
  if (transitions.contains("bar_fill")) lib_object::tweens().pause(transitions.get("bar_fill"));
}

// Picks up both where pause_progress_bar() left them. Looking up the names first makes this do
// nothing when no countdown was started.
void MinigameUi::resume_progress_bar() {
  if (timers.contains("bar_tick")) lib_object::timers().resume(timers.get("bar_tick"));
  if (transitions.contains("bar_fill")) lib_object::tweens().resume(transitions.get("bar_fill"));
}

// Uses the same bar for an amount instead of a time: 5 of 20 brings the fill to 0.25. The fill
// never goes below 0.01, so at zero a sliver remains.
void MinigameUi::set_progress_life(double maximum, double current) {
  if (!progress_bar || !bar_fill || !(maximum > 0)) return;
  progress_bar->x_scale = progress_bar->y_scale = 1;
  const double change = std::abs(current_moves.value_or(current) - current);
  max_moves = maximum;
  current_moves = current;
  cancel_transition("bar_fill");
  // A larger change takes longer: losing 3 takes 100 + 50 * 3 = 250 ms. The first call has no
  // earlier amount to compare with and takes 100 ms.
  engine::tween::Params p(100 + 50 * change, "inOutSine");
  p.on_complete = guard([this, current, maximum] {
    // Reaching the full amount is marked with a bounce once the fill has arrived.
    if (current == maximum) bar_bounce();
  });
  transitions.set("bar_fill", lib_object::tweens().to(bar_fill, {{"xScale", std::max(0.01, current / maximum)}}, p));
}

void MinigameUi::set_progress_moves(double maximum, double current) {
  if (!progress_bar || !bar_fill) return;
  // While `max_moves` is unset this is the first call, which makes the text once; later calls only
  // rewrite it. Setting `current_moves` here makes the first change zero, so the fill takes the
  // shortest time.
  if (!max_moves) {
    max_moves = maximum;
    current_moves = current;
    auto t = new_text("", 12, k_dark_red, progress_bar.get());
    t->name = "moves_text";
    items["moves_text"] = t;
  }
  if (auto t = std::dynamic_pointer_cast<engine::display::Text>(items["moves_text"]))
    t->text = lang("mng_moves") + ": " + number(current);
  set_progress_life(maximum, current);
}

// ---- module functions ----

void resume_clock(bool play) {
  // Goes to the frame built last; when that is gone, the call does nothing.
  if (auto ui = state().newest.lock()) ui->on_resume_clock(play);
}

void video_played(bool success) {
  if (auto ui = state().newest.lock()) ui->on_video_played(success);
}

// Tells whether a frame has been built, not whether one is still alive: build() sets the flag, and
// the frame's destruction above does not clear it.
bool has_resume_clock() { return state().bound; }

}  // namespace game::minigame_lib_ui
