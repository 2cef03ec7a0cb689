// Bug connect's tiles: their pictures from the pools of each colour, the looks (rest, chain
// glow, power-up), the fly-off and drop-in, the pop with its burst, the bad bugs' idle
// wriggle, the connection lines of a chain, and the sounds with their pitch.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/bug_connect/bug_connect.hpp"
#include "game/minigames/frame/puzzle_internal.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_bug_connect {

using Json = nlohmann::json;

namespace {

using engine::display::Group;
using engine::display::NodePtr;

const engine::log::Logger LOG{"MINIGAME BUG CONNECT"};
constexpr const char* kImages = "images/minigames/minigame_bug_connect/";

// Fetches the engine's shared generator on each call instead of keeping a reference from start-up.
engine::Random& rnd() { return rt().random(); }

// A name that already begins with "images/" passes through unchanged and any other gets the game's
// own folder, so table rows may use either form.
std::string img(const std::string& name) { return name.rfind("images/", 0) == 0 ? name : std::string(kImages) + name; }

// Swaps the first {n} for the number: "fruit{n}.png" with 3 gives "fruit3.png". A pattern without
// the mark comes back as it is.
std::string with_number(std::string pattern, int n) {
  const auto at = pattern.find("{n}");
  if (at != std::string::npos) pattern.replace(at, 3, std::to_string(n));
  return pattern;
}

// An image from a row of the tile items table.
NodePtr image_of(const Json& row, int picture) {
  auto image = std::make_shared<engine::display::Image>(img(with_number(row.value("image", ""), picture)),
                                                        row.value("width", 38.0), row.value("height", 38.0));
  image->anchor_y = row.value("anchor_y", 0.5);
  if (row.contains("blend")) image->set_blend(row["blend"].get<std::string>());
  image->alpha = row.value("alpha", 1.0);
  return image;
}

using minigame_puzzle::tween;

}  // namespace

// ---- the tile object ----

void Tile::make() {
  // The shine picture is made once and stays with the tile, while new_bug() swaps the shadow, glow
  // and bug through the game's pools as the colour changes.
  all_ = add_layer("all");
  const Json& row = (*game_->data_)["tile_items"]["shine"];
  shine_ = image_of(row, 0);
  shine_->name = "shine";
  all_->insert(shine_);
  items["shine"] = shine_;
  std::weak_ptr<Node> w = weak_from_this();
  // The listener is kept by the tile itself, so it captures a weak pointer; a shared one would
  // form a cycle and the tile could never be freed.
  touch_listener = add_touch_listener([w](const engine::TouchEvent& e) {
    auto t = std::static_pointer_cast<Tile>(w.lock());
    if (t && !t->destroyed() && t->game_) t->game_->tile_touch(*t, e);
    return true;
  });
  arm_idle();
}

// Waits a random 2.5 to 10 seconds, then arms itself again with a fresh wait, so neighbouring bugs
// don't wriggle in step. The timer runs for fruit too and play_idle() filters by colour, so a tile
// may change colour without touching it.
void Tile::arm_idle() {
  const double delay = static_cast<double>(rnd()(2500, 10000));
  timers.set("idle", lib_object::timers().after(delay, guard([this](const engine::TimerEvent&) {
                                                  play_idle();
                                                  arm_idle();
                                                })));
}

void Tile::play_idle() {
  if (color == kBad && !poped) play_sequence(std::to_string(rnd()(1, 4)));
}

// A fruit's picture is a plain image, so the cast yields null and the call does nothing. Callers
// therefore need not check which kind of picture the tile holds.
void Tile::play_sequence(const std::string& name) {
  auto sprite = std::dynamic_pointer_cast<engine::display::Sprite>(bug_);
  if (!sprite) return;
  if (sprite->set_sequence(name)) sprite->play();
}

double Tile::picture_scale() const { return bug_ ? bug_->x_scale : 0; }

// Dresses the tile in a colour and resets its state. Pictures are exchanged only when the colour
// differs or none is held yet, but positions, scales, alphas and the bad bug count are handled on
// each call.
void Tile::new_bug(int colour, bool with_shine, bool hidden, bool no_drop) {
  shines = false;
  poped = false;
  if (colour == kBad) ++game_->bad_count;
  const Json& table = (*game_->data_)["tile_items"];
  if (colour != color || !bug_) {
    const std::string old = std::to_string(color);
    // Colour 0 marks a tile that has not been dressed yet, so there is nothing to return. The old
    // colour must name the pools here, before color is overwritten below.
    if (color != 0) {
      game_->give_back("shadow_" + old, shadow_);
      game_->give_back("glow_" + old, glow_);
      game_->give_back("bug_" + old, bug_);
    }
    const std::string kind = colour == kBad ? "bad" : "fruit";
    // The bad bug uses picture 0. A fruit colour is clamped to 1 to 5 before it indexes pictures,
    // which keeps a stray colour inside that range.
    const int picture = colour == kBad ? 0 : game_->pictures[std::clamp(colour, 1, 5)];
    const std::string key = std::to_string(colour);
    shadow_ = game_->take_image("shadow_" + key, [&] { return image_of(table["shadow"][kind], picture); }, *all_);
    glow_ = game_->take_image("glow_" + key, [&] { return image_of(table["glow"][kind], picture); }, *all_);
    glow_->alpha = 0;
    bug_ = game_->take_image("bug_" + key,
                             [&]() -> NodePtr {
                               if (colour != kBad) return image_of(table["bug"][kind], picture);
                               const Json& sheet = (*game_->data_)["bad_bug_sheet"];
                               auto s = engine::display::ImageSheet::make(img(sheet.value("file", "")), sheet);
                               auto sprite = std::make_shared<engine::display::Sprite>(s, (*game_->data_)["bad_bug_sequences"]);
                               sprite->set_sequence("1");
                               return sprite;
                             },
                             *all_);
    shadow_->name = "shadow";
    glow_->name = "glow";
    bug_->name = "bug";
    items["shadow"] = shadow_;
    items["glow"] = glow_;
    items["bug"] = bug_;
    color = colour;
  }
  // stop_shine() has to come first: shine() returns at once while shine_running_ is set, so a
  // reused tile that was still shining would keep its old run and never get shines set again. The
  // second argument mutes the power-up sound.
  if (with_shine) {
    stop_shine();
    shine(false, true);
  } else {
    shadow();
  }
  lib_object::cancel_tween_slot(*bug_, "transition");
  transitions.erase("picture");
  all_->x_scale = all_->y_scale = 1;
  const Json& offset = table["picture_offset"];
  // Without a two-number offset in the table the picture rests at (0, 2), the same point where
  // down() lands it.
  bug_->x = offset.size() == 2 ? offset[0].get<double>() : 0;
  bug_->y = offset.size() == 2 ? offset[1].get<double>() : 2;
  const Json& bug_row = table["bug"][colour == kBad ? "bad" : "fruit"];
  if (!hidden) {
    all_->alpha = 1;
    bug_->x_scale = bug_->y_scale = bug_row.value("scale", 1.0);
  } else {
    // A hidden tile starts fully transparent at its larger appearing size. down() then fades it
    // in, unless no_drop leaves that call to someone else.
    all_->alpha = 0;
    bug_->x_scale = bug_->y_scale = bug_row.value("appear_scale", 1.2);
    if (!no_drop) down();
  }
}

// Clearing shine_running_ matters as much as cancelling the tweens, since shine() refuses to start
// while it is set. Alpha and rotation are reset because a cancelled tween leaves them wherever it
// had got to.
void Tile::stop_shine() {
  cancel_transition("shine_turn");
  cancel_transition("shine_pulse");
  shine_running_ = false;
  if (shine_) {
    shine_->alpha = 0;
    shine_->rotation = 0;
  }
}

void Tile::shadow() {
  stop_shine();
  if (shadow_) shadow_->alpha = color == kBad ? 0.5 : 1;
  if (glow_) glow_->alpha = 0;
}

// Outside power-up mode the shine's loops are ended here, which also lets a later shine() start
// afresh.
void Tile::glow() {
  if (!game_->power_up_mode) stop_shine();
  if (shadow_) shadow_->alpha = 0;
  if (glow_) glow_->alpha = 0.5;
  if (shine_) shine_->alpha = 0;
}

// look_only gives the glow without making the tile a power-up: shines, the direction, the sound
// and the bounce are all skipped. A call during a running shine changes nothing.
void Tile::shine(bool look_only, bool silent) {
  if (shine_running_) return;
  if (!look_only) {
    shines = true;
    direction = static_cast<int>(rnd()(1, 2));
    original_direction = direction;
    if (!silent) game_->sound("connect_power_up");
    ui_effects::BounceParams b;
    b.name = "power_bounce";
    b.times = {100, 80, 100, 80};
    b.scales = {1.2, 1, 1.1, 1};
    ui_effects::bounce(shared_from_this(), b);
  }
  if (shadow_) shadow_->alpha = 0;
  if (glow_) glow_->alpha = 0;
  shine_->alpha = 0.35;
  shine_->x_scale = shine_->y_scale = 0.8;
  shine_->rotation = 0;
  engine::tween::Params turn(15000);
  turn.iterations = 0;
  transitions.set("shine_turn", lib_object::tweens().to(shine_, {{"rotation", 360}}, turn));
  // Down to the dim, small look and back within each pass.
  engine::tween::Params pulse(1500);
  pulse.iterations = 0;
  // A half sine makes each pass go out and return, so the loop has no jump. For alpha, b is 0.35
  // and c is -0.2: at 0 ms it is 0.35, at 750 ms sin is 1 and it reaches 0.15, at 1500 ms it is
  // back at 0.35. A zero duration gives sin(pi), which stays at the start value.
  pulse.easing_fn = [](double t, double d, double b, double c) {
    const double k = std::sin(3.141592653589793 * (d > 0 ? t / d : 1));
    return b + c * k;
  };
  transitions.set("shine_pulse", lib_object::tweens().to(shine_, {{"alpha", 0.15}, {"xScale", 0.95}, {"yScale", 0.95}}, pulse));
  shine_running_ = true;
}

// Width and height swing in opposite directions, 1.05 against 0.95 and so on, so the tile seems to
// squash and stretch. The last pair is 1 and 1, which leaves it at rest after 640 ms.
void Tile::touch_bounce() {
  ui_effects::BounceParams b;
  b.name = "touch_bounce";
  b.times = {150, 140, 130, 120, 100};
  b.scales_x = {1.05, 0.96, 1.03, 0.98, 1};
  b.scales_y = {0.95, 1.04, 0.97, 1.02, 1};
  ui_effects::bounce(shared_from_this(), b);
}

void Tile::up() {
  if (!bug_) return;
  for (const char* t : {"up_picture", "up_offset", "up_all", "up_shadow"}) cancel_transition(t);
  const bool bad = color == kBad;
  if (bad) play_sequence(std::to_string(rnd()(1, 4)));
  // Bad bugs are drawn at half scale, so 0.6 is to their resting 0.5 what 1.2 is to a fruit's 1.
  const double s = bad ? 0.6 : 1.2;
  transitions.set("up_picture", tween(bug_, {{"xScale", s}, {"yScale", s}, {"x", 2}, {"y", -2}}, 500, "outSine"));
  transitions.set("up_all", tween(all_, {{"alpha", 0}}, 250, "outSine", 250));
  if (shadow_) transitions.set("up_shadow", tween(shadow_, {{"alpha", 0}}, 250, ""));
}

void Tile::down() {
  if (!bug_) return;
  // Slots from up() and from an earlier down() write the same scale, position and alpha as the
  // tweens started below, so they must end first or two tweens would fight over one value.
  for (const char* t : {"fall", "up_picture", "up_offset", "up_all", "up_shadow", "down_picture", "down_all", "down_shadow"})
    cancel_transition(t);
  // A power-up bounce cut off halfway leaves the whole tile stretched; the scale is put back to 1
  // by hand.
  lib_object::cancel_tween_slot(*this, "power_bounce");
  x_scale = y_scale = 1;
  const bool bad = color == kBad;
  if (bad) play_sequence(std::to_string(rnd()(1, 4)));
  const double from = bad ? 0.6 : 1.2, to = bad ? 0.5 : 1;
  bug_->x_scale = bug_->y_scale = from;
  transitions.set("down_picture", tween(bug_, {{"xScale", to}, {"yScale", to}, {"x", 0}, {"y", 2}}, 500, "inSine"));
  transitions.set("down_all", tween(all_, {{"alpha", 1}}, 250, "inSine"));
  if (shadow_) transitions.set("down_shadow", tween(shadow_, {{"alpha", bad ? 0.5 : 1}}, 250, "", 250));
}

// Runs the end of a tile: it picks the sound, drops the glow and shine, starts the burst and fade,
// and books the tile's return to the pool.
void Tile::pop() {
  // The sound by the tile's place in the move.
  const auto& ch = game_->chain;
  const bool in_chain = std::find(ch.begin(), ch.end(), this) != ch.end();
  const bool last = game_->chain_last == this;
  // Chain tiles get the plain explosion, except the last one of a power-up move. That one and
  // tiles outside the chain sound only if they shine: under 25 pops each plays the power sound,
  // from 25 on just the last tile plays the bonus.
  if (in_chain && !(last && game_->power_up_mode)) {
    game_->sound("connect_explosion");
  } else if (shines) {
    if (game_->pop_total < 25)
      game_->sound("connect_ex_power");
    else if (last)
      game_->sound("connect_bonus");
  }
  // shadow() is called for its clearing of shine and glow, but it also makes the shadow visible,
  // so the next line has to hide it again.
  shadow();
  if (shadow_) shadow_->alpha = 0;
  game_->burst(*this);
  transitions.set("pop", tween(all_, {{"alpha", 0}, {"xScale", 1.2}, {"yScale", 1.2}}, 350, "outSine"));
  std::weak_ptr<Node> w = weak_from_this();
  // The tile's address makes the slot name unique per tile. The wait of 2850 ms lies well past the
  // 350 ms fade, and the weak pointer lets the tile be destroyed meanwhile.
  game_->timers.set("pool_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)),
                    lib_object::timers().after(2850, game_->guard([g = game_, w](const engine::TimerEvent&) {
                                                 if (auto t = std::static_pointer_cast<Tile>(w.lock())) g->put_in_pool(t);
                                               })));
}

// ---- the game's side of tiles: pools, lines, bursts, sounds ----

NodePtr MinigameBugConnect::take_image(const std::string& pool, const std::function<NodePtr()>& make, Group& into) {
  auto& p = pools_[pool];
  NodePtr node;
  if (!p.empty()) {
    node = p.front();
    p.erase(p.begin());
  } else {
    node = make();
    items[pool + "_" + std::to_string(++tile_count_)] = node;
  }
  node->is_visible = true;
  into.insert(node);
  return node;
}

// Tweens still running on the node are cancelled before it is pooled; otherwise they would go on
// changing it after another tile had taken it.
void MinigameBugConnect::give_back(const std::string& pool, const NodePtr& node) {
  if (!node) return;
  lib_object::cancel_owned(*node);
  layers["recycled"]->insert(node);
  pools_[pool].push_back(node);
}

std::string MinigameBugConnect::fruit_file(int colour, bool with_glow) const {
  return img("fruits/fruit" + std::to_string(pictures[std::clamp(colour, 1, 5)]) + (with_glow ? "_glow.png" : ".png"));
}

void MinigameBugConnect::put_in_pool(const TilePtr& tile) {
  // Compares against the whole board because the delayed timer from pop() may fire when the tile
  // already sits in a cell again.
  for (const auto& column : board)
    for (const auto& t : column)
      if (t == tile) return;  // still on the board: it is not free yet
  recycle_line(*tile);
  tile->name = "tile_pooled";
  tile->in_pool = true;
  layers["recycled"]->insert(tile);
  tile_pool_.push_back(tile);
}

// Fills the 1-based cell (i, j), stored at board[i - 1][j - 1]. A pooled tile still wears its last
// colour's pictures, so the caller has to dress it with Tile::new_bug().
TilePtr MinigameBugConnect::new_bug(int i, int j) {
  TilePtr tile;
  if (!tile_pool_.empty()) {
    tile = tile_pool_.front();
    tile_pool_.erase(tile_pool_.begin());
    tile->in_pool = false;
    tile->alpha = 1;
    tile->x_scale = tile->y_scale = 1;
    // A pooled tile may come with slots from its last life; each is cancelled before alpha and
    // scale are reset, so that none can overwrite the fresh values.
    for (const char* t : {"pop", "fall", "up_picture", "up_all", "up_shadow", "down_picture", "down_all", "down_shadow"})
      tile->cancel_transition(t);
    tile->all()->alpha = 1;
    tile->all()->x_scale = tile->all()->y_scale = 1;
    tile->shadow();
  } else {
    // make() is separate from the constructor because it calls weak_from_this(), which is empty
    // until the shared pointer exists.
    tile = std::make_shared<Tile>(this);
    items["tile_object_" + std::to_string(++tile_count_)] = tile;
    tile->make();
  }
  tile->i = i;
  tile->j = j;
  cell_centre(i, j, tile->x, tile->y);
  tile->name = "tile_" + std::to_string(i) + "_" + std::to_string(j);
  board[i - 1][j - 1] = tile;
  layers["bugs"]->insert(tile);
  return tile;
}

// The line belongs to b, the later tile of the pair, so any line b already had goes back to the
// pool first.
void MinigameBugConnect::draw_line(Tile& a, Tile& b) {
  recycle_line(b);
  auto& p = pools_["line"];
  NodePtr line;
  if (!p.empty()) {
    line = p.front();
    p.erase(p.begin());
  } else {
    line = std::make_shared<engine::display::Image>(img("connection_line.png"), 42, 10);
    line->set_blend("add");
    line->set_effect("filter.custom.flag_shader");
    line->effect.set("amount", 0.02);
    line->effect.set("intensity", 5);
    line->effect.set("speed", 20);
    line->effect.set("offset", 0);
    items["line_" + std::to_string(++line_count_)] = line;
  }
  line->name = "connection_line";
  line->is_visible = true;
  line->x = (a.x + b.x) / 2;
  line->y = (a.y + b.y) / 2;
  const int di = b.i - a.i, dj = b.j - a.j;
  // Steps along i are horizontal and need no turn, steps along j need 90 degrees. Diagonals depend
  // on the signs: from (2, 3) to (3, 4) both grow and give 45, from (2, 3) to (3, 2) they differ
  // and give 135.
  line->rotation = dj == 0 ? 0 : di == 0 ? 90 : (di > 0) == (dj > 0) ? 45 : 135;
  layers["back"]->insert(line);
  b.line = line;
}

void MinigameBugConnect::recycle_line(Tile& tile) {
  if (!tile.line) return;
  give_back("line", tile.line);
  tile.line.reset();
}

void MinigameBugConnect::burst(Tile& tile) {
  const Json& bursts = (*data_)["bursts"];
  const std::string seq = bursts["by_color"].value(std::to_string(tile.color), "1");
  std::string sheet_key = "A";
  for (const auto& s : bursts["sequences"])
    if (s.value("name", "") == seq) {
      sheet_key = s.value("sheet", "A");
    }
  const Json& sheet_row = bursts["sheets"][sheet_key];
  // Pools are kept per sheet, not per colour, because each sprite carries all the sequences of its
  // sheet and can play any of them later.
  auto& p = pools_["burst_" + sheet_key];
  std::shared_ptr<engine::display::Sprite> sprite;
  if (!p.empty()) {
    sprite = std::static_pointer_cast<engine::display::Sprite>(p.front());
    p.erase(p.begin());
  } else {
    Json layout = sprite_sheets_def::get(sheet_row.value("layout", ""));
    auto sheet = engine::display::ImageSheet::make(sheet_row.value("file", ""), layout);
    Json sequences = Json::array();
    for (const auto& s : bursts["sequences"])
      if (s.value("sheet", "") == sheet_key) {
        // With start 6 and count 5 the frames are 6 to 10; on a sheet of 8 frames the loop stops
        // after 6, 7 and 8. If none is left, frame 1 stands in so the sequence is never empty.
        const int first = s.value("start", 1), count = bursts.value("count", 5);
        if (first + count - 1 > sheet->frame_count())
          LOG.always("the burst " + s.value("name", "") + " names frames its sheet lacks; it plays what there is");
        Json frames = Json::array();
        for (int f = first; f < first + count && f <= sheet->frame_count(); ++f) frames.push_back(f);
        if (frames.empty()) frames.push_back(1);
        sequences.push_back({{"name", s.value("name", "")}, {"frames", frames}, {"time", bursts.value("time", 325)}, {"loopCount", 1}});
      }
    sprite = std::make_shared<engine::display::Sprite>(sheet, sequences);
    sprite->name = "burst";
    items["burst_" + std::to_string(++burst_count_)] = sprite;
  }
  sprite->is_visible = true;
  // A pooled burst returns from its fade with alpha 0 and scale 1.2, so both must be reset before
  // it is shown.
  sprite->alpha = 1;
  sprite->x_scale = sprite->y_scale = 1;
  sprite->x = tile.x;
  sprite->y = tile.y;
  layers["bugs"]->insert(sprite);
  sprite->set_sequence(seq);
  sprite->play();
  std::weak_ptr<engine::display::Sprite> w = sprite;
  const std::string key = "burst_fade_" + std::to_string(reinterpret_cast<std::uintptr_t>(sprite.get()));
  // A delay of 200 ms plus a 150 ms fade ends at 350 ms, together with the tile's own fade in
  // pop().
  engine::tween::Params fade(150, "outSine");
  fade.delay = 200;
  fade.on_complete = guard([this, w, sheet_key] {
    if (auto s = w.lock()) give_back("burst_" + sheet_key, s);
  });
  transitions.set(key, lib_object::tweens().to(sprite, {{"alpha", 0}, {"xScale", 1.2}, {"yScale", 1.2}}, fade));
}

// Plays a sound and returns its channel. Both logs keep the latest 256 entries, and the pitch log
// records 1.0 whenever the setting forbids pitch changes. Pitch is applied only for a channel
// above 0.
int MinigameBugConnect::sound(const std::string& name, double pitch) {
  sounds_played.push_back(name);
  if (sounds_played.size() > 256) sounds_played.erase(sounds_played.begin());
  const int ch = sounds::play_sound(name);
  const bool pitched = settings::flag(globals().zerilo_settings, "allow_pitch");
  pitches_asked.emplace_back(name, pitched ? pitch : 1.0);
  if (pitches_asked.size() > 256) pitches_asked.erase(pitches_asked.begin());
  if (ch > 0 && pitched)
    if (auto* a = sounds::audio()) a->set_pitch(ch, pitch);
  return ch;
}

}  // namespace game::minigame_bug_connect
