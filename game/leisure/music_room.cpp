/*
 * Runs a playable drum kit and piano, with songs that play themselves or teach the player. Touches
 * and the song's timer meet in press_tile and press_drum, which strike at once, show a hint, or
 * park the strike until a hint on the other instrument is pressed. Named timers drive the song:
 * play_note sets its own next firing, and pause_song holds that timer while a hint waits. State
 * sits partly in the display objects: a key is down when its upper image is hidden, and a control
 * is lit when its second image shows.
 */
#include "game/leisure/music_room.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::music_room {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Group;
using engine::display::Image;
using engine::display::Rect;
using Json = nlohmann::json;
namespace dim = lib_dimensions;

namespace {

// The paths below are built from kRoom, so it has to stand, and be initialised, before them.
const std::string kRoom = "images/music_room/";
const std::string kDrums = kRoom + "drums/";
const std::string kPiano = kRoom + "piano/";
const std::string kUi = kRoom + "ui/";

// Inserts the new image into its parent, so callers may drop the result. The name lets code find
// the child again, as lay_out does with "wall".
std::shared_ptr<Image> image(const std::string& file, double w, double h, Group& parent, double x = 0, double y = 0,
                             const std::string& name = {}) {
  auto i = std::make_shared<Image>(file, w, h);
  i->x = x;
  i->y = y;
  i->name = name;
  parent.insert(i);
  return i;
}

GroupPtr group(Group& parent, double x = 0, double y = 0, const std::string& name = {}) {
  auto g = std::make_shared<Group>();
  g->x = x;
  g->y = y;
  g->name = name;
  parent.insert(g);
  return g;
}

engine::tween::Tweens& tw() { return lib_object::tweens(); }

engine::tween::Params tparams(double ms, const std::string& easing = {}, double delay = 0) {
  engine::tween::Params p(ms, easing);
  p.delay = delay;
  return p;
}

// One pad's picture, size, place relative to the middle of the drum layer, rotation in degrees and
// sound. Row i - 1 belongs to pad id i.
struct PadRow {
  const char* file;
  double w, h, x, y, rotation;
  const char* sound;
};
const PadRow kPads[8] = {{"front_cowbell.png", 41, 108, -195, 160, 45, "drum_cowbell"},
                         {"front_kick.png", 230, 230, -10, 153, 0, "drum_kick"},
                         {"front_hi-hat.png", 90, 90, -230, 90, 0, "drum_hihat"},
                         {"front_snare.png", 138, 138, -115, 50, 0, "drum_snare"},
                         {"front_cymbal.png", 125, 125, -190, 0, 0, "drum_cymbal_2"},
                         {"front_tom_1.png", 155, 155, 85, 65, 0, "drum_tom_1"},
                         {"front_tom_2.png", 155, 155, 225, 135, 0, "drum_tom_2"},
                         {"front_crush.png", 136, 136, 200, 20, 0, "drum_crush"}};

// Ids 1..10 are the white keys and 11..17 the black ones. White keys stand edge to edge from
// -202.5 to 202.5. Black keys sit on the joints between them: id 11 at -180, id 12 at -135, then a
// joint is left out, so id 13 stands at -45. Another is left out before id 16, at 135.
double key_x(int id) {
  if (id <= 10) return 45.0 * id - 247.5;
  const int n = id - 10;
  return 45.0 * n - 225 + (n >= 3 && n <= 5 ? 45 : 0) + (n >= 6 ? 90 : 0);
}
double key_y(int id) { return id <= 10 ? 0 : -40; }
double key_w(int id) { return id <= 10 ? 45 : 33; }
double key_h(int id) { return id <= 10 ? 177 : 116; }

// The kit is a global one and outlives the room, so destroy() has to take the room's emitters and
// note type out again.
engine::particles::Kit& kit() { return engine::particles::Kit::global(rt()); }
std::string emitter_name(int id) { return "music_note_" + std::to_string(id); }
constexpr const char* kNoteType = "NoteParticles";

// Pads to the form used in the sound names: 3 gives "03" and 10 stays "10".
std::string two_digits(int r) { return (r < 10 ? "0" : "") + std::to_string(r); }

void button_sound() { sounds::play_sound("button_sound"); }

}  // namespace

// Wraps a listener so that it holds the room only weakly. Once the room is gone or destroyed the
// listener returns false without running fn, so callbacks that capture `this` don't reach a dead
// room.
engine::display::Node::TouchListener MusicRoom::touch_guard(std::function<bool(const TouchEvent&)> fn) {
  std::weak_ptr<Node> w = weak_from_this();
  return [w, fn = std::move(fn)](const TouchEvent& e) {
    auto s = std::static_pointer_cast<MusicRoom>(w.lock());
    return s && !s->destroyed() ? fn(e) : false;
  };
}

// ---- channel pool ----

int ChannelPool::play(const std::string& sound) {
  // The list is kept in order of use, with the channel played longest ago in front. Busy channels
  // are counted over all 32, not just over those in the pool.
  auto* audio = sounds::audio();
  const int n = int(channels.size());
  const int t = n / 3;
  int busy = 0;
  for (int c = 1; c <= 32; ++c) {
    if (audio && audio->is_active(c)) ++busy;
  }
  // Positions count from 1. One outside the list gives 0, which the callers below take as no
  // channel; with fewer than three channels t is 0 and this happens.
  auto at = [&](int pos, const char* what) {
    if (pos < 1 || pos > n) {
      lib_object::debug(std::string("Waring: channel doesnt exist (") + what + ")");
      return 0;
    }
    return channels[std::size_t(pos - 1)];
  };
  // Makes room before the pool runs dry. With 32 channels t is 10: from 10 busy channels on, the
  // one at position 20 is faded, and from 20 on, the one at position 10 is stopped as well.
  if (busy >= t && audio) {
    if (int c = at(2 * t, "fade")) audio->fade_out(c, 200);
    if (busy >= 2 * t) {
      if (int c = at(t, "stop")) audio->stop(c);
    }
  }
  // Takes the first channel that isn't sounding. A paused channel counts as free and may be taken
  // over.
  for (auto it = channels.begin(); it != channels.end(); ++it) {
    const int c = *it;
    if (audio && audio->is_active(c) && !audio->is_paused(c)) {
      lib_object::debug("Waring: channel still active " + std::to_string(c));
      continue;
    }
    // Moving the channel to the back keeps the order of use. The erase invalidates the iterator,
    // which is why the loop is left by a return.
    channels.erase(it);
    const int played = sounds::play_sound(sound, std::nullopt, 0, c);
    channels.push_back(c);
    return played ? played : c;
  }
  lib_object::debug("Waring: no audio channels available");
  return 0;
}

// The picture is the state: hiding the upper image bares the pressed one, so look and logic can't
// drift apart.
bool Key::down() const { return up && !up->is_visible; }
bool Control::lit() const { return on && on->alpha > 0; }
void Control::set(bool lit) {
  if (on) on->alpha = lit ? 1 : 0;
}

// ---- building ----

MusicRoom::MusicRoom() { name = "music_room"; }

// Separate from the constructor because shared_from_this and the weak pointers in touch_guard need
// a room already owned by a shared_ptr. The layers come before the builders that fill them, and
// lay_out comes after the builders because it places what they made.
void MusicRoom::create() {
  rt().input().set_multitouch(true);
  songs = midi_songs_def::songs();
  for (const char* l : {"back", "character", "lights", "front", "drums", "piano", "interface"}) add_layer(l)->name = std::string(l) + "_layer";
  // Channels already sounding when the room opens are left out, so the pool never fades or stops a
  // sound that was playing before.
  for (int c = 1; c <= 32; ++c) {
    auto* audio = sounds::audio();
    if (!audio || !audio->is_active(c)) pool.channels.push_back(c);
  }
  build_room();
  add_pet();
  build_pads();
  build_keys();
  build_bar();
  lay_out();
  window_edges::follow(shared_from_this(), [this] { lay_out(); });
  // The close-ups and the darkening start closed. Their alpha doubles as state: exactly 0 is
  // closed, exactly 1 is open, and anything between is a fade under way.
  layers["front"]->alpha = 0;
  layers["drums"]->alpha = 0;
  layers["piano"]->alpha = 0;
  reset_piano();
  reset_drums();
  animate_character();
  // The instrument sounds are read during the first second, a few at a time.
  auto count = std::make_shared<int>(0);
  timers.set("preload", lib_object::timers().after(100, guard([this, count](const engine::TimerEvent&) { preload(++*count); }), 10));
}

// Round r loads white key r, black key r up to 7 and pad r up to 8. Ten rounds load 25 sounds, and
// the last two rounds load one each.
void MusicRoom::preload(int r) {
  if (r <= 10) sounds::load_sound("key_w_" + two_digits(r));
  if (r <= 7) sounds::load_sound("key_b_0" + std::to_string(r));
  if (r <= 8) sounds::load_sound(kPads[r - 1].sound);
}

void MusicRoom::build_room() {
  auto& back = *layers["back"];
  // The y values are an edge plus or minus half the height: the wall runs from -20 to 156 and the
  // floor from 156 to 340, so they meet without a gap. Widths and x are set again in lay_out.
  auto wall = image(kRoom + "wall_bg.png", dim::W(), 176, back, 0, -20 + 88, "wall");
  auto pattern = image(kRoom + "wall_pattern.png", dim::W(), 176, back, 0, wall->y, "wall_pattern");
  pattern->blend = engine::display::BlendMode::add;
  pattern->alpha = 0.2;
  auto floor = image("images/home/floor/bed_floor_1.png", dim::W(), 184, back, 0, 340 - 92, "floor");
  floor->path.x2 = -200;
  floor->path.x3 = 200;
  image(kRoom + "floor_border.png", dim::W(), 13, back, 0, 154 + 6.5, "floor_border");
  // A tap on the bare wall closes whichever instrument is open. Keys are released first, since
  // close_all only fades the layers and would leave held notes sounding.
  wall->add_touch_listener(touch_guard([this](const TouchEvent& e) {
    if (e.phase != TouchPhase::began) return true;
    release_all_tiles();
    close_all();
    return true;
  }));

  auto kit = group(back, 0, 0, "kit");
  image(kDrums + "back/kit_shadow.png", 190, 40, *kit, 0, 62);
  image(kDrums + "back/kit.png", 180, 140, *kit, 0, 0);
  kit->add_touch_listener(touch_guard([this](const TouchEvent& e) {
    if (e.phase == TouchPhase::began) toggle_instrument("drums");
    return true;
  }));
  auto piano = group(back, 0, 0, "piano");
  image(kPiano + "back/piano_shadow.png", 190, 30, *piano, 0, 66);
  image(kPiano + "back/piano.png", 177, 133, *piano, 0, 0);
  piano->add_touch_listener(touch_guard([this](const TouchEvent& e) {
    if (e.phase == TouchPhase::began) toggle_instrument("piano");
    return true;
  }));

  auto shadow = image(kRoom + "gr_shadow.png", dim::W(), 360, *layers["front"], 0, 360 - 180, "room_shadow");
  shadow->blend = engine::display::BlendMode::multiply;
}

// The room stands about the view: the wall, the floor and the darkening span its width, the
// instruments and their close-ups stand about its middle and the bar along its top edge. Laid
// out when the room is built and again at each change of the window's shape.
void MusicRoom::lay_out() {
  const double w = dim::W(), cx = dim::center_x(), cy = dim::center_y();
  auto& back = *layers["back"];
  // These images aren't kept in members but found by the names that build_room gave them; a name
  // that isn't found is passed over.
  for (const char* n : {"wall", "wall_pattern", "floor", "floor_border"})
    if (auto i = back.find(n)) i->x = cx, i->set_width(w);
  if (auto s = layers["front"]->find("room_shadow")) s->x = cx, s->set_width(w);
  if (auto kit = back.find("kit")) kit->x = cx - 150, kit->y = cy - 20;
  if (auto piano = back.find("piano")) piano->x = cx + 150, piano->y = cy - 30;
  layers["drums"]->x = cx;
  layers["drums"]->y = cy;
  layers["piano"]->x = cx;
  layers["piano"]->y = cy + 70;
  // Has to follow the placing of the drum layer, whose x and y decide which hints lie too near an
  // edge.
  place_pad_hints();

  const double y = dim::min_y() + 22;
  if (auto strip = items["bar_strip"]) strip->x = cx, strip->y = y, strip->set_width(w);
  const double safe = utils::get_safe_offset();
  // The safe offset counts only when it exceeds 10 and the view is wider than 480. An offset of 30
  // in a view 568 wide puts the home button 45 from the left edge; in a view 480 wide it would
  // stand at 25.
  const double margin = safe > 10 && w > 480 ? safe : 10;
  if (auto home = items["home_button"]) home->x = dim::min_x() + 15 + margin, home->y = y + 1;
  // The two play buttons stand 150 either side of the middle, so mid equals cx. Each line is 40
  // long and centred 20 from its play button, which makes it reach exactly to the learn button at
  // 40.
  const double dx = cx - 150, px = cx + 150, mid = (dx + px) / 2;
  auto put = [y](const NodePtr& n, double x) {
    if (n) n->x = x, n->y = y;
  };
  put(items["drums_line"], dx + 20);
  put(items["piano_line"], px - 20);
  put(items["middle_line"], mid);
  put(drums_play.group, dx);
  put(drums_learn.group, dx + 40);
  put(piano_play.group, px);
  put(piano_learn.group, px - 40);
  put(prev.group, mid - 20);
  put(next.group, mid + 20);
  if (auto dots_group = items["song_dots"]) dots_group->x = mid, dots_group->y = y + 20;
}

void MusicRoom::add_pet() {
  lib_character::Options o;
  o.follow_eyes = true;
  o.char_touch = false;
  o.char_flip = false;
  o.speech_group = layers["interface"];
  // The flag may be stored as a number or as a boolean. If it is absent or of another type, the
  // pet isn't dirty.
  const Json* dirty = lib_stats::get_game_data("is_dirty");
  o.is_dirty = dirty && ((dirty->is_number() && dirty->get<double>() != 0) || (dirty->is_boolean() && dirty->get<bool>()));
  pet_ = lib_character::new_character(o);
  pet_->name = "character";
  // On the floor, which is laid out in the content's units.
  pet_->x = dim::content_center_x() - 5;
  pet_->y = dim::content_center_y() + 40;
  pet_->x_scale = -0.8;
  pet_->y_scale = 0.8;
  layers["character"]->insert(pet_);
  items["character"] = pet_;
}

void MusicRoom::build_pads() {
  auto& layer = *layers["drums"];
  for (int i = 1; i <= 8; ++i) {
    const PadRow& r = kPads[i - 1];
    Pad& p = pads[std::size_t(i)];
    p.id = i;
    p.sound = r.sound;
    p.group = group(layer, r.x, r.y, "pad_" + std::to_string(i));
    p.group->rotation = r.rotation;
    p.image = image(kDrums + r.file, r.w, r.h, *p.group);
    // The hint ring: a pulsing circle from the touch-circle sheet, played while a hint shows.
    auto ring = std::make_shared<engine::display::Sprite>(
        engine::display::ImageSheet::make(kDrums + "circle_hint.png", sprite_sheets_def::getTouchCircleData()),
        sprite_sheets_def::getTouchCircleSequence());
    ring->set_width(60);
    ring->set_height(60);
    p.group->insert(ring);
    p.ring = ring;
    // Ring and hand are children of the pad's group, so they share its place and its rotation.
    p.hand = image(kUi + "hand.png", 36, 46, *p.group);
    p.hand->anchor_x = 0.35;
    p.hand->anchor_y = 0.05;
    // Cancels the 45 degrees of the cowbell's group, so the hand appears upright.
    if (i == 1) p.hand->rotation = -45;
    if (i >= 2) {
      // Round pads show, and take touches, only inside the round mask.
      p.group->set_mask(kDrums + "drum_mask.png");
      // The mask is scaled by the pad's width over 138: the snare at 138 gets 1, the kick at 230
      // about 1.67.
      p.group->mask->x_scale = p.group->mask->y_scale = r.w / 138;
      p.image->hit.kind = engine::display::HitArea::alpha;
    }
    // The listener captures the index and looks the pad up on each touch. The false marks a touch
    // by the player's own finger, as opposed to a pad struck along with a chord.
    p.group->add_touch_listener(touch_guard([this, i](const TouchEvent& e) { return pad_touch(pads[std::size_t(i)], e, false); }));
  }
}

// A pad's ring and hand sit at its centre, moved inwards where that lies near a side edge or
// the lower edge of the view.
void MusicRoom::place_pad_hints() {
  const auto& layer = *layers["drums"];
  for (int i = 1; i <= 8; ++i) {
    const PadRow& r = kPads[i - 1];
    Pad& p = pads[std::size_t(i)];
    double hx = 0, hy = 0;
    // Measured in the view, where the pad's centre is the layer's place plus the row's offset. In
    // a view 480 wide the hi-hat, at -230, lies 10 from the left edge, so its hint moves 15 to the
    // right and stands 25 away.
    const double sx = layer.x + r.x, sy = layer.y + r.y;
    if (sx - dim::min_x() < 25) hx += 25 - (sx - dim::min_x());
    if (dim::max_x() - sx < 25) hx -= 25 - (dim::max_x() - sx);
    if (dim::max_y() - sy < 35) hy -= 35 - (dim::max_y() - sy);
    if (i == 1) {
      // The cowbell's group is turned: its hint sits a little left and up on screen.
      const double a = -r.rotation * M_PI / 180;
      const double ox = hx - 10, oy = hy - 4;
      hx = ox * std::cos(a) - oy * std::sin(a);
      hy = ox * std::sin(a) + oy * std::cos(a);
    }
    p.ring->x = p.hand->x = hx;
    p.ring->y = p.hand->y = hy;
  }
}

void MusicRoom::build_keys() {
  auto& layer = *layers["piano"];
  // An invisible plate over the whole keyboard that swallows touches on the frame. Without it they
  // could fall through to the wall behind, whose listener closes the instrument. It goes in before
  // the keys, so that they stand over it.
  auto backstop = std::make_shared<Rect>(470, 205);
  backstop->alpha = 0;
  backstop->is_hit_testable = true;
  backstop->add_touch_listener([](const TouchEvent&) { return true; });
  layer.insert(backstop);
  image(kPiano + "piano_basis_middle.png", 450, 205, layer);
  image(kPiano + "piano_basis_end.png", 10, 205, layer, -230);
  image(kPiano + "piano_basis_end.png", 10, 205, layer, 230)->x_scale = -1;
  // White keys go in before black ones, because the black keys overlap them. key_at follows the
  // same rule by trying the black keys first.
  for (int id = 1; id <= 17; ++id) {
    Key& k = keys[std::size_t(id)];
    k.id = id;
    const bool white = id <= 10;
    k.group = group(layer, key_x(id), key_y(id), "key_" + std::to_string(id));
    const std::string stem = kPiano + (white ? "piano_tile_white_" : "piano_tile_black_");
    image(stem + "down.png", key_w(id), key_h(id), *k.group);
    // Placed over the pressed image of the same size, so hiding this one is all it takes to show
    // the key down.
    k.up = image(stem + "up.png", key_w(id), key_h(id), *k.group);
    k.hand = image(kUi + "hand.png", 36, 46, *k.group, 0, white ? 50 : 20);
    k.hand->anchor_x = 0.35;
    k.hand->anchor_y = 0.05;
    k.group->add_touch_listener(touch_guard([this, id](const TouchEvent& e) {
      key_touch(keys[std::size_t(id)], e, false);
      return true;
    }));
  }
  init_note_particles();
}

// Notes fly up from a key while it sounds: one type and an emitter per key, living as long as
// the room does.
void MusicRoom::init_note_particles() {
  auto& k = kit();
  engine::particles::Settings s;
  for (int i = 1; i <= 7; ++i) s.images.push_back(kRoom + "music_particle_" + std::to_string(i) + ".png");
  s.width = s.height = 32;
  s.scale = 0.5;
  s.scale_spread = 0.5;
  s.grow = 0.25;
  s.alpha = 0.2;
  s.alpha_spread = 0.4;
  s.fade_out = -1;
  s.fade_out_delay = 1000;
  s.lifetime = 1500;
  s.remove_outside = true;
  s.shape = engine::particles::Shape::disc;
  s.radius = 25;
  s.speed = 100;
  s.speed_spread = 75;
  s.speed_change = -0.75;
  s.direction_spread = 35;
  s.rotation = 0;
  s.turns_with_emitter = false;
  // The type is deleted and made again, so that these settings apply even if the kit still has one
  // of that name.
  if (k.has_type(kNoteType)) k.delete_type(kNoteType);
  k.create_type(kNoteType, s);
  auto notes = group(*layers["piano"], 0, -100, "notes");
  for (int id = 1; id <= 17; ++id) {
    const std::string e = emitter_name(id);
    // A note emitter left by an earlier visit is made afresh; a first visit has none to delete.
    if (k.has_emitter(e)) k.delete_emitter(e);
    k.create_emitter(e, key_x(id), 0, 0);
    k.set_group(e, notes);
    k.attach(e, kNoteType, 15, 100);
  }
}

namespace {
// Builds a button from two stacked images. The unlit one always shows, and the lit one above it is
// switched by its alpha, which Control::lit() reads back.
Control make_control(Group& parent, const std::string& off, const std::string& on, const std::string& name,
                     double size = 34, bool mirror = false) {
  Control c;
  c.group = group(parent, 0, 0, name);
  image(kUi + off, size, size, *c.group);
  c.on = image(kUi + on, size, size, *c.group);
  c.on->alpha = 0;
  if (mirror) c.group->x_scale = -1;
  return c;
}
}  // namespace

void MusicRoom::build_bar() {
  if (auto& hud = home_lib_interface::main_interface()) hud->isVisible = false;
  auto& bar = *layers["interface"];
  auto strip = image("images/minigames/ui_minigames/ui_mg_black.png", dim::W(), 25, bar, 0, 0, "bar_strip");
  strip->alpha = 0.35;
  strip->blend = engine::display::BlendMode::multiply;
  items["bar_strip"] = strip;
  auto home = image("images/interface/ui_button_home.png", 35, 35, bar, 0, 0, "home_button");
  home->add_touch_listener(touch_guard([this](const TouchEvent& e) {
    if (e.phase == TouchPhase::ended) home_release();
    return true;
  }));
  items["home_button"] = home;

  // The lines are drawn upright and laid on their side; they grow along their length.
  auto line = [&](double length, const std::string& n) {
    auto l = image("images/interface/shop_menu/ui_shop_conection2.png", 2.5, length, bar, 0, 0, n);
    l->rotation = 90;
    l->alpha = 0;
    // Scales shrink to 0.0001 instead of 0. For the controls this also keeps the sign of x_scale,
    // from which show_control and hide_control read whether a button is mirrored.
    l->y_scale = 0.0001;
    items[n] = l;
  };
  line(40, "drums_line");
  line(40, "piano_line");
  line(40, "middle_line");
  drums_play = make_control(bar, "drum_off.png", "drum_on.png", "drums_play");
  drums_learn = make_control(bar, "graduation_cap_off.png", "graduation_cap_on.png", "drums_learn");
  piano_play = make_control(bar, "piano_off.png", "piano_on.png", "piano_play");
  piano_learn = make_control(bar, "graduation_cap_off.png", "graduation_cap_on.png", "piano_learn");
  prev = make_control(bar, "next_off.png", "next_on.png", "prev");
  next = make_control(bar, "next_off.png", "next_on.png", "next", 34, true);
  prev.group->x_scale = -1;
  next.group->x_scale = 1;
  // The learn and step buttons start shrunken and hidden, and come out through show_control once
  // an instrument is switched on.
  for (Control* c : {&drums_learn, &piano_learn, &prev, &next}) {
    c->group->is_visible = false;
    c->group->y_scale = 0.0001;
    c->group->x_scale = c->group->x_scale < 0 ? -0.0001 : 0.0001;
  }
  // Controls act as soon as the finger lands and swallow the later phases of the touch. The home
  // button, in contrast, waits for the release.
  auto on_began = [this](std::function<void()> fn) {
    return touch_guard([fn = std::move(fn)](const TouchEvent& e) {
      if (e.phase == TouchPhase::began) fn();
      return true;
    });
  };
  drums_play.group->add_touch_listener(on_began([this] { play_button(true); }));
  piano_play.group->add_touch_listener(on_began([this] { play_button(false); }));
  drums_learn.group->add_touch_listener(on_began([this] { learn_button(true); }));
  piano_learn.group->add_touch_listener(on_began([this] { learn_button(false); }));
  prev.group->add_touch_listener(on_began([this] { step_button(-1); }));
  next.group->add_touch_listener(on_began([this] { step_button(1); }));
  auto dots_group = group(bar, 0, 0, "song_dots");
  dots_group->alpha = 0;
  items["song_dots"] = dots_group;
  // Centres the row on its group: five songs give -20, -10, 0, 10 and 20. The size is turned into
  // a double before 1 is taken off, so an empty list can't wrap an unsigned number.
  const double first = -10.0 * (double(songs.size()) - 1) / 2;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const int index = int(i) + 1;
    Control d;
    d.group = group(*dots_group, first + 10.0 * double(i), 0, "song_dot_" + std::to_string(index));
    // The touch area is 10 wide like the spacing, so neighbouring dots leave no dead gap although
    // the pictures are only 8 wide.
    auto area = std::make_shared<Rect>(10, 10);
    area->alpha = 0;
    area->is_hit_testable = true;
    d.group->insert(area);
    image(kUi + "music_off.png", 8, 8, *d.group);
    d.on = image(kUi + "music_on.png", 8, 8, *d.group);
    d.on->alpha = index == current_song ? 1 : 0;
    d.group->add_touch_listener(on_began([this, index] {
      button_sound();
      play_song(index);
    }));
    dots.push_back(d);
  }
}

// ---- the room's operations ----

void MusicRoom::destroy() {
  // Undoes what create() changed outside the room: multitouch and the entries in the global
  // particle kit. The base class's destroy comes last, while the members used here are still
  // whole.
  rt().input().set_multitouch(false);
  auto& particles = kit();
  for (int id = 1; id <= 17; ++id)
    if (particles.has_emitter(emitter_name(id))) particles.delete_emitter(emitter_name(id));
  particles.delete_type(kNoteType);
  // Slot 0 is never built because ids start at 1, hence the test for a group.
  for (auto& k : keys) {
    if (k.group) k.group->release_focus(k.touch);
  }
  pet_.reset();
  LibObject::destroy();
}

// Compares with exactly 1, so an instrument that is still fading in or out takes no touches.
bool MusicRoom::fully_shown(const std::string& layer) const {
  auto it = layers.find(layer);
  return it != layers.end() && it->second->alpha == 1;
}

// The hand's alpha is the hint's state: a hint counts from the moment show_hint makes it partly
// visible until a strike or a reset clears it.
bool MusicRoom::hinted(const NodePtr& hand) const { return hand && hand->is_visible && hand->alpha > 0; }

void MusicRoom::reset_piano() {
  for (int id = 1; id <= 17; ++id) {
    Key& k = keys[std::size_t(id)];
    k.up->is_visible = true;
    tw().cancel_target(k.hand.get());
    k.hand->alpha = 0;
    // Also drops a strike that is parked for this key, so it can't be resumed later in another
    // song.
    cancel_timer("play_tile_" + std::to_string(id));
  }
}

void MusicRoom::reset_drums() {
  for (int id = 1; id <= 8; ++id) {
    Pad& p = pads[std::size_t(id)];
    tw().cancel_target(p.hand.get());
    tw().cancel_target(p.ring.get());
    p.hand->alpha = 0;
    p.ring->alpha = 0;
    cancel_timer("play_drum_" + std::to_string(id));
  }
}

void MusicRoom::animate_character() {
  // Leaves the pet's animation alone while the stats report a health priority.
  if (!lib_stats::health_priority().is_null()) return;
  Json request;
  // Requests go out on changes only. Switching an instrument on asks for "conducting_start"; when
  // nothing plays any more the next call asks for "conducting_end", and the idle call after that
  // for "music_room" with a random id from 1 to 32. Further idle calls ask for nothing.
  if (drums_play.lit() || piano_play.lit() || is_playing) {
    if (animation != "conducting_start") request = {{"anim_name", "conducting_start"}, {"id", 1}};
  } else if (animation == "conducting_start") {
    request = {{"anim_name", "conducting_end"}, {"id", 1}};
  } else if (animation != "music_room") {
    request = {{"anim_name", "music_room"}, {"id", rt().random()(1, 32)}};
  }
  if (request.is_null()) return;
  animation = request["anim_name"].get<std::string>();
  request["to_setup"] = true;
  rt().bus().post("stats_update", Json{{"action", animation}, {"animation", request}});
}

void MusicRoom::strike_drum(Pad& p) {
  // The hint's tween has to be cancelled before the alpha is cleared, or it would go on raising it
  // and bring the hint back.
  tw().cancel_target(p.hand.get());
  p.hand->alpha = 0;
  ++pad_strikes[std::size_t(p.id)];
  pool.play(p.sound);
  ui_effects::BounceParams b;
  b.scales = {0.95, 1};
  b.times = {80, 50};
  ui_effects::bounce(p.image, b);
}

void MusicRoom::tile_down(Key& k, bool force) {
  // Without force a key that is already down isn't struck twice. press_tile forces it for a hinted
  // key, so that the press is always heard.
  if (k.down() && !force) return;
  ++key_strikes[std::size_t(k.id)];
  // Black keys count from 1 in their sound names: id 13 plays "key_b_03". The channel is kept so
  // that tile_up can fade this very note.
  k.channel = pool.play(k.id <= 10 ? "key_w_" + two_digits(k.id) : "key_b_0" + std::to_string(k.id - 10));
  k.up->is_visible = false;
  tw().cancel_target(k.hand.get());
  k.hand->alpha = 0;
  auto& particles = kit();
  const std::string e = emitter_name(k.id);
  particles.set_position(e, key_x(k.id), 0);
  particles.start(e);
  // A crowded kit makes room sooner: every live particle ends 20 ms earlier.
  if (particles.particle_count() > 10) particles.shorten_lives(20);
}

void MusicRoom::tile_up(Key& k) {
  // Does nothing for a key that is already up, so the timers, touches and resets that end a note
  // may overlap freely.
  if (!k.down()) return;
  k.isPressed = false;
  k.up->is_visible = true;
  if (k.channel > 0) {
    if (auto* audio = sounds::audio()) audio->fade_out(k.channel, 700);
  }
  // Forgets the channel, since the pool may give it to another note and a later release must not
  // fade that one.
  k.channel = 0;
}

void MusicRoom::release_all_tiles() {
  // Stops layer fades as well, so a caller that wants a fade has to start it after this call, as
  // toggle_instrument does.
  for (const char* l : {"piano", "front", "drums"}) tw().cancel_target(layers[l].get());
  for (int id = 1; id <= 17; ++id) {
    Key& k = keys[std::size_t(id)];
    // The focus is given back before the touch id is cleared, because the id is needed for it. A
    // touch of -1 means that no finger owns the key.
    if (k.touch >= 0) k.group->release_focus(k.touch);
    k.touch = -1;
    k.isFocus = false;
    k.isPressed = false;
    tile_up(k);
    held[std::size_t(id)] = false;
  }
}

void MusicRoom::stop_playing_later() {
  // Waits a second before the pet stops conducting. Each new strike by the player cancels or
  // renews the wait, so a run of notes doesn't make the pet stop and start.
  set_timer("stop_playing", 1000, [this] {
    is_playing = false;
    animate_character();
  });
}

void MusicRoom::set_timer(const std::string& name, double ms, std::function<void()> fn) {
  // A name holds one timer at a time; setting it again replaces the earlier one. The callback
  // erases the name before it runs fn, since fn may set the same name anew, as play_note does, and
  // erasing afterwards would lose the new timer.
  cancel_timer(name);
  timers.set(name, lib_object::timers().after(ms, guard([this, name, fn](const engine::TimerEvent&) {
    timers.erase(name);
    fn();
  })));
}

void MusicRoom::paused_timer(const std::string& name, std::function<void()> fn) {
  // Parks fn: the timer has no time left to run but is held at once, so it fires as soon as
  // resume_timer releases it. Setting or cancelling the same name drops the parked call.
  set_timer(name, 0, std::move(fn));
  lib_object::timers().pause(timers.get(name));
}

void MusicRoom::resume_timer(const std::string& name) {
  // Does nothing when no timer of that name is set, so callers can simply run through all pads or
  // keys.
  if (auto id = timers.get(name)) lib_object::timers().resume(id);
}

// ---- touches ----

bool MusicRoom::pad_touch(Pad& p, const TouchEvent& e, bool chord_member) {
  if (e.phase != TouchPhase::began || !fully_shown("drums")) return true;
  // Hints that show together form a chord, and touching one of its pads strikes them all. The
  // members are called with chord_member set, which keeps them from spreading the touch again, and
  // the touched pad comes last.
  if (!chord_member && hinted(p.hand)) {
    for (int i = 1; i <= 8; ++i) {
      Pad& other = pads[std::size_t(i)];
      if (i != p.id && hinted(other.hand)) pad_touch(other, e, true);
    }
  }
  press_drum(p);
  return true;
}

Key* MusicRoom::key_at(double x, double y) {
  // The first pass tries the black keys, the second the white ones. At (-180, -40) both white key
  // 1 and black key 11 contain the point, and the black one, which lies on top, wins.
  for (int pass = 0; pass < 2; ++pass) {
    for (int id = pass == 0 ? 11 : 1; id <= (pass == 0 ? 17 : 10); ++id) {
      if (std::abs(x - key_x(id)) <= key_w(id) / 2 && std::abs(y - key_y(id)) <= key_h(id) / 2) return &keys[std::size_t(id)];
    }
  }
  return nullptr;
}

bool MusicRoom::in_inner_area(const Key& k, double x, double y) const {
  // Smaller than the key itself, so a finger sliding along a joint doesn't flicker between two
  // keys. A white key takes over within 18 of its middle, a black one within 13.2.
  return std::abs(x - key_x(k.id)) < 0.4 * key_w(k.id) && std::abs(y - key_y(k.id)) < key_h(k.id) / 2 - 5;
}

void MusicRoom::key_touch(Key& k, const TouchEvent& e, bool chord_member) {
  const auto& layer = *layers["piano"];
  if (e.phase == TouchPhase::began) {
    if (!fully_shown("piano")) return;
    // The whole chord is marked first, because each strike clears its key's hint and the chord
    // could no longer be told from the hints. The marks also tell the release which keys to let go
    // together.
    if (!chord_member && hinted(k.hand) && !k.isPressed) {
      for (int id = 1; id <= 17; ++id) {
        if (hinted(keys[std::size_t(id)].hand)) keys[std::size_t(id)].isPressed = true;
      }
      for (int id = 1; id <= 17; ++id) {
        Key& other = keys[std::size_t(id)];
        if (id != k.id && hinted(other.hand)) key_touch(other, e, true);
      }
    }
    // Only the touched key takes the finger; the rest of the chord follows it. The focus keeps the
    // finger's later moves coming to this key when it slides off.
    if (!chord_member) {
      k.group->set_focus(e.id);
      k.touch = e.id;
    }
    k.isFocus = true;
    press_tile(k);
    held[std::size_t(k.id)] = true;
    cancel_timer("stop_playing");
    is_playing = true;
    animate_character();
    if (pet_) pet_->set_eyes_target(k.group);
    return;
  }
  // Later phases count only for a key that has seen its own beginning and hasn't handed the finger
  // on since.
  if (!k.isFocus || !fully_shown("piano")) return;
  if (e.phase == TouchPhase::moved) {
    // While the piano is being learnt a slide changes nothing, so a held chord stays down until
    // the finger lifts.
    if (learn && piano_learn.lit()) return;
    const double lx = e.x - layer.x, ly = e.y - layer.y;
    Key* other = key_at(lx, ly);
    // Off the keyboard the key comes up but keeps the finger, so sliding back onto it sounds it
    // again.
    if (!other) {
      tile_up(k);
    } else if (other == &k) {
      press_tile(k);
    } else if (in_inner_area(*other, lx, ly)) {
      held[std::size_t(k.id)] = false;
      tile_up(k);
      // The finger is handed on only to a key that is up. If the song or another finger holds that
      // key down, the touch stays here and the next move tries again.
      if (!other->down()) {
        k.group->release_focus(e.id);
        k.isFocus = false;
        k.touch = -1;
        TouchEvent began = e;
        // The new key sees an ordinary beginning and takes the focus itself, which is why the old
        // key has to give it back first.
        began.phase = TouchPhase::began;
        key_touch(*other, began, false);
      }
    }
    return;
  }
  // Ended or cancelled.
  if (k.touch >= 0) k.group->release_focus(k.touch);
  k.touch = -1;
  k.isFocus = false;
  // Lets the other chord keys go with the touched one. Each mark is cleared before the call, and
  // chord_member keeps a member from starting the same round again.
  if (k.isPressed && !chord_member) {
    for (int id = 1; id <= 17; ++id) {
      Key& other = keys[std::size_t(id)];
      if (other.isPressed) {
        other.isPressed = false;
        if (id != k.id) key_touch(other, e, true);
      }
    }
  }
  k.isPressed = false;
  tile_up(k);
  held[std::size_t(k.id)] = false;
  // The pet stops following once the last held key is let go; with two fingers down, lifting one
  // leaves its eyes where they are.
  if (std::none_of(held.begin(), held.end(), [](bool h) { return h; }) && pet_) pet_->set_eyes_target(nullptr);
  stop_playing_later();
}

// ---- presses ----

void MusicRoom::press_tile(Key& k, bool show_hint_on, double delay) {
  // A delay above 0 marks a strike by the song, since play_note passes the note's delay and parse
  // keeps that at one frame or more. Outside learning the song strikes a key that is already down
  // only if a finger holds it.
  const bool open = !k.down() || learn || (held[std::size_t(k.id)] && delay > 0);
  const std::string deferred = "play_tile_" + std::to_string(k.id);
  if (show_hint_on) {
    // A hint replaces the sound and stops the song until the player presses the key.
    show_hint(k.hand, nullptr, delay);
    pause_song(true);
  } else if (open && hinted(k.hand)) {
    // The awaited press sounds the key, releases the drum strikes parked for this moment and lets
    // the song go on, so the accompaniment falls in with the player.
    tile_down(k, true);
    for (int i = 1; i <= 8; ++i) resume_timer("play_drum_" + std::to_string(i));
    pause_song(false);
  } else if (open && drums_learn.lit() && piano_play.lit() && delay > 0) {
    const int id = k.id;
    // While the drums are being learnt the piano's part is parked until the player hits the hinted
    // pad; press_drum then resumes it.
    paused_timer(deferred, [this, id] { tile_down(keys[std::size_t(id)], drums_learn.lit()); });
  } else if (open && !piano_learn.lit()) {
    // A key under the player's finger is let up first, so that the song's note is heard as a new
    // strike.
    if (held[std::size_t(k.id)] && delay > 0) tile_up(k);
    tile_down(k, false);
  }
}

void MusicRoom::press_drum(Pad& p, bool show_hint_on, double delay) {
  // Mirrors press_tile: a hint holds the song, a hinted pad releases it together with the parked
  // piano notes, and a pad of the accompaniment waits while the piano is being learnt.
  if (show_hint_on) {
    show_hint(p.hand, p.ring, delay);
    pause_song(true);
  } else if (hinted(p.hand)) {
    strike_drum(p);
    tw().cancel_target(p.ring.get());
    tw().to(p.ring, {{"alpha", 0}}, tparams(500, "outQuad"));
    for (int i = 1; i <= 17; ++i) resume_timer("play_tile_" + std::to_string(i));
    pause_song(false);
  } else if (piano_learn.lit() && drums_play.lit() && delay > 0) {
    const int id = p.id;
    paused_timer("play_drum_" + std::to_string(id), [this, id] { strike_drum(pads[std::size_t(id)]); });
  } else if (!drums_learn.lit()) {
    // Reached by the player's free drumming and by the song when neither instrument is waiting on
    // a hint. While the drums are being learnt a pad without a hint stays silent.
    strike_drum(p);
    cancel_timer("stop_playing");
    is_playing = true;
    animate_character();
    stop_playing_later();
  }
}

void MusicRoom::show_hint(const NodePtr& hand, const NodePtr& ring, double delay) {
  tw().cancel_target(hand.get());
  hand->x_scale *= 0.5;
  hand->y_scale *= 0.5;
  // Already above 0 at the start, so hinted() is true at once and a press counts before the hand
  // has finished growing.
  hand->alpha = 0.5;
  // The hand reaches full size 50 ms before the note's delay is over: 500 gives 450 ms. Delays of
  // 51 or less are held at 1 ms.
  auto p = tparams(std::max(1.0, delay - 50), "inCubic");
  std::weak_ptr<engine::display::Node> w = hand;
  p.on_complete = [w] {
    if (auto h = w.lock()) {
      ui_effects::BounceParams b;
      b.scales = {1.1, 0.95, 1};
      b.times = {80, 100, 80};
      ui_effects::bounce(h, b);
    }
  };
  tw().to(hand, {{"xScale", hand->x_scale < 0 ? -1.0 : 1.0}, {"yScale", 1}, {"alpha", 1}}, p);
  if (ring) {
    tw().cancel_target(ring.get());
    ring->alpha = 1;
    if (auto sprite = std::dynamic_pointer_cast<engine::display::Sprite>(ring)) {
      sprite->set_sequence("circle");
      sprite->play();
    }
  }
}

// ---- songs ----

void MusicRoom::set_learn_flag() { learn = drums_learn.lit() || piano_learn.lit(); }

void MusicRoom::play_song(int index) {
  if (songs.empty()) {
    lib_object::debug("music room: no songs to play");
    return;
  }
  // An index below 1 means the current song, taken from its start.
  if (index < 1) index = current_song;
  if (current_song >= 1 && std::size_t(current_song) <= dots.size()) dots[std::size_t(current_song - 1)].set(false);
  current_song = index;
  if (std::size_t(index) <= dots.size()) dots[std::size_t(index - 1)].set(true);
  // Hints and parked strikes of the old song go before the new one starts. The learn flag is then
  // read afresh from the buttons, because play_note uses it to choose its pace.
  reset_piano();
  reset_drums();
  set_learn_flag();
  cancel_timer("play_note");
  set_timer("play_note", 100, [this] { play_note(1); });
}

void MusicRoom::pause_song(bool on) {
  // Without a pending note there is nothing to hold, so player touches with no song running pass
  // through harmlessly.
  if (auto id = timers.get("play_note")) {
    if (on) {
      lib_object::timers().pause(id);
    } else {
      lib_object::timers().resume(id);
    }
  }
}

void MusicRoom::play_note(int count) {
  const auto& notes = songs[std::size_t(current_song - 1)].notes;
  // The count runs on without end and wraps over the notes, so the song loops: with 4 notes, count
  // 5 plays the first again. parse keeps no song without notes, so the divisor is never 0. While
  // learning, the next note follows after about 17.7 ms, as the waiting hint sets the pace.
  const auto& note = notes[std::size_t((count - 1) % int(notes.size()))];
  const double delay = note.delay;
  // The next firing is set first, so that a hint shown by this note can pause it.
  set_timer("play_note", learn ? 53.0 / 3 : delay, [this, count] { play_note(count + 1); });
  bool piano_handled = false;
  if (piano_play.lit()) {
    for (int id : note.keys) {
      Key& k = keys[std::size_t(id)];
      press_tile(k, piano_learn.lit(), delay);
      cancel_timer("note_up_" + std::to_string(id));
      if (!piano_learn.lit()) {
        // The key comes up 50 ms before its written end, so that a repeated note can be told from
        // a held one: 300 gives 250 ms, and anything under 50 ends at once. A key under a finger
        // is left to the finger.
        set_timer("note_up_" + std::to_string(id), std::max(0.0, note.duration - 50), [this, id] {
          if (!held[std::size_t(id)]) tile_up(keys[std::size_t(id)]);
        });
      }
      piano_handled = true;
    }
  }
  if (drums_play.lit()) {
    for (int pad : note.pads) press_drum(pads[std::size_t(pad)], drums_learn.lit(), delay);
  }
  // A second net for keys still down: all 17 are checked after four fifths of the delay less 50,
  // for example 360 ms for a delay of 500. That lies before the next note, whose strikes would
  // pass over keys that are already down.
  if (piano_handled) {
    for (int id = 1; id <= 17; ++id) {
      set_timer("sweep_" + std::to_string(id), std::max(0.0, (delay - 50) * 0.8), [this, id] {
        Key& k = keys[std::size_t(id)];
        if (k.down() && !held[std::size_t(id)]) tile_up(k);
      });
    }
  }
}

// ---- controls ----

void MusicRoom::show_control(const NodePtr& c) {
  // The sign is kept through all the scales, so a mirrored button grows mirrored.
  const double sign = c->x_scale < 0 ? -1 : 1;
  if (c->is_visible && std::abs(c->y_scale) >= 1) return;
  tw().cancel_target(c.get());
  c->is_visible = true;
  // Cleared before the bounce starts, so enabled() holds from the first frame and play_button
  // doesn't start the song a second time.
  c->props["disabled"] = false;
  c->x_scale = 0.0001 * sign;
  c->y_scale = 0.0001;
  ui_effects::BounceParams b;
  b.scales_x = {0.0001 * sign, 1.15 * sign, 0.9 * sign, 1.1 * sign, 0.95 * sign, sign};
  b.scales_y = {0.0001, 1.15, 0.9, 1.1, 0.95, 1};
  b.end_scale_x = sign;
  b.times = {300, 150, 130, 110, 90, 70};
  ui_effects::bounce(c, b);
}

void MusicRoom::hide_control(const NodePtr& c) {
  if (!c->is_visible) return;
  const double sign = c->x_scale < 0 ? -1 : 1;
  tw().cancel_target(c.get());
  ui_effects::BounceParams b;
  b.scales_x = {1.1 * sign, 0.0001 * sign};
  b.scales_y = {1.1, 0.0001};
  b.end_scale_x = 0.0001 * sign;
  b.end_scale_y = 0.0001;
  b.times = {100, 250};
  std::weak_ptr<engine::display::Node> w = c;
  // The button is hidden only after it has shrunk. Until then the "disabled" mark set below tells
  // enabled() that it is on its way out.
  b.callback = [w] {
    if (auto n = w.lock()) n->is_visible = false;
  };
  c->props["disabled"] = true;
  ui_effects::bounce(c, b);
}

namespace {
void grow_line(const NodePtr& line, bool grow, double ms, double delay) {
  // Cancels the line's running tween first, so quick switching on and off can't leave two of them
  // pulling opposite ways.
  lib_object::tweens().cancel_target(line.get());
  lib_object::tweens().to(line, {{"alpha", grow ? 1.0 : 0.0}, {"yScale", grow ? 1.0 : 0.0001}}, tparams(ms, {}, delay));
}
bool enabled(const Control& c) { return c.group->is_visible && !c.group->props.value("disabled", false); }
}  // namespace

void MusicRoom::play_button(bool drums) {
  button_sound();
  Control& play = drums ? drums_play : piano_play;
  Control& own_learn = drums ? drums_learn : piano_learn;
  play.set(!play.lit());
  if (play.lit()) {
    // With the step buttons out, a song is already running and the second instrument simply joins
    // it. Only the first one starts the song and brings out the step buttons, line and dots.
    if (!enabled(prev)) {
      play_song();
      show_control(prev.group);
      show_control(next.group);
      grow_line(items["middle_line"], true, 250, 250);
      tw().cancel_target(items["song_dots"].get());
      tw().to(items["song_dots"], {{"alpha", 1}}, tparams(250, {}, 250));
    }
    show_control(own_learn.group);
    grow_line(items[drums ? "drums_line" : "piano_line"], true, 250, 250);
  } else {
    // Switching off the last instrument ends the song; if the other one still plays, the song
    // starts again for it alone.
    if (!drums_play.lit() && !piano_play.lit()) {
      hide_control(prev.group);
      hide_control(next.group);
      grow_line(items["middle_line"], false, 200, 0);
      tw().cancel_target(items["song_dots"].get());
      tw().to(items["song_dots"], {{"alpha", 0}}, tparams(200));
      cancel_timer("play_note");
    } else {
      play_song();
    }
    own_learn.set(false);
    if (drums) {
      reset_drums();
    } else {
      reset_piano();
    }
    hide_control(own_learn.group);
    grow_line(items[drums ? "drums_line" : "piano_line"], false, 250, 0);
    // Worked out again because the learn button went dark only after play_song had read it, and
    // with both instruments off play_song isn't called at all.
    set_learn_flag();
  }
  // Set by name, so a second tap within 400 ms restarts the wait and the pet reacts to the final
  // state only.
  set_timer("animate_character", 400, [this] {
    is_playing = false;
    animate_character();
  });
}

void MusicRoom::learn_button(bool drums) {
  button_sound();
  Control& b = drums ? drums_learn : piano_learn;
  // While the button is still growing from nothing the tap gives its sound and no more.
  if (std::abs(b.group->y_scale) < 1) return;
  b.set(!b.lit());
  if (b.lit()) {
    learn = true;
    (drums ? piano_learn : drums_learn).set(false);
    const std::string layer = drums ? "drums" : "piano";
    if (!fully_shown(layer)) {
      // A half-faded layer is set to 0 first, because toggle_instrument ignores a layer between
      // the two ends. Lighting one learn button puts out the other, so one instrument at most is
      // being learnt.
      layers[layer]->alpha = 0;
      toggle_instrument(layer);
    }
  } else {
    learn = false;
  }
  play_song();
}

void MusicRoom::step_button(int step) {
  button_sound();
  Control& b = step < 0 ? prev : next;
  // The lit state blocks further taps until the bounce of 80 + 100 + 80 ms puts it out again.
  if (std::abs(b.group->y_scale) < 1 || b.lit() || songs.empty()) return;
  b.set(true);
  int index = current_song + step;
  // Wraps at both ends: with five songs, back from 1 gives 5 and forward from 5 gives 1.
  if (index < 1) index = int(songs.size());
  if (index > int(songs.size())) index = 1;
  play_song(index);
  ui_effects::BounceParams p;
  const double sign = b.group->x_scale < 0 ? -1 : 1;
  p.scales_x = {0.9 * sign, 1.05 * sign, sign};
  p.scales_y = {0.9, 1.05, 1};
  p.end_scale_x = sign;
  p.times = {80, 100, 80};
  Control* c = &b;
  p.callback = guard([c] { c->set(false); });
  ui_effects::bounce(b.group, p);
}

// ---- instruments ----

void MusicRoom::toggle_instrument(const std::string& which) {
  auto& layer = layers[which];
  // Ignores the tap while the layer is fading, when neither opening nor closing would be a clear
  // answer.
  if (layer->alpha != 0 && layer->alpha != 1) return;
  const std::string other = which == "drums" ? "piano" : "drums";
  // Has to come before the fades below, because it cancels the tweens of these same layers.
  release_all_tiles();
  tw().cancel_target(layers[other].get());
  tw().to(layers[other], {{"alpha", 0}}, tparams(250, "outQuad"));
  auto p = tparams(400, layer->alpha == 0 ? "inQuad" : "outQuad");
  // Runs at 400 ms, when the other fades of this call are over; the latest ends at 100 + 250 =
  // 350, so the cancelling inside cuts none of them short.
  if (which == "drums") p.on_complete = guard([this] { release_all_tiles(); });
  tw().cancel_target(layers["front"].get());
  if (layer->alpha == 0) {
    tw().to(layers["front"], {{"alpha", 1}}, tparams(250, "inQuad"));
    tw().to(layer, {{"alpha", 1}}, p);
    rt().bus().post("daily_challenge", Json{{"task", which == "drums" ? "play_drums" : "play_piano"}});
  } else {
    tw().to(layers["front"], {{"alpha", 0}}, tparams(250, "outQuad", 100));
    tw().to(layer, {{"alpha", 0}}, p);
  }
}

void MusicRoom::close_all() {
  for (const char* l : {"drums", "piano"}) {
    // Running fades are cancelled first, so an instrument that is just opening turns back from
    // where it stands.
    tw().cancel_target(layers[l].get());
    tw().to(layers[l], {{"alpha", 0}}, tparams(250, "outQuad"));
  }
  tw().cancel_target(layers["front"].get());
  tw().to(layers["front"], {{"alpha", 0}}, tparams(250, "outQuad", 100));
}

void MusicRoom::home_release() {
  // The back button comes here too. The flag stays set, so a second tap during the bounce can't
  // ask for the scene change twice.
  if (home_pressed_) return;
  home_pressed_ = true;
  button_sound();
  ui_effects::BounceParams b;
  b.scales = {0.9, 1.05, 1};
  b.times = {80, 100, 80};
  b.callback = [] {
    if (globals().composer) globals().composer->goto_scene("home_tolvyland");
  };
  ui_effects::bounce(items["home_button"], b);
}

// ---- the scene ----

void MusicRoomScene::create(const engine::scene::SceneEvent&) {
  // A room left from an earlier call is destroyed before the new one is made, since both use the
  // same emitter names in the global kit.
  if (room) room->destroy();
  room = std::make_shared<MusicRoom>();
  // The room is owned by the shared_ptr and in the view before create() builds its contents.
  view()->insert(room);
  room->create();
  room->release_all_tiles();
  sounds::bgMusic(std::nullopt);
  lib_stats::set_hospital_mode(true);
  // The handler holds the room weakly, so the scene doesn't keep a room alive that hide() has let
  // go.
  std::weak_ptr<MusicRoom> w = room;
  onBackButtonPressed = [w] {
    if (auto r = w.lock()) r->home_release();
  };
}

void MusicRoomScene::hide(const engine::scene::SceneEvent& e) {
  // The room goes as the scene starts to leave, so its timers and touches don't run on through the
  // change.
  if (e.phase == engine::scene::Phase::will) {
    if (room) room->destroy();
    room.reset();
    lib_stats::set_hospital_mode(false);
  } else if (e.phase == engine::scene::Phase::did && globals().composer) {
    // Removed once the change is over, never from inside its own hide.
    const std::string me = name();
    auto* composer = globals().composer;
    // By the time the posted call runs the player may have come back, so the scene is removed only
    // if it isn't the current one.
    rt().post_to_main([composer, me] {
      if (composer->current_name() != me) composer->remove_scene(me);
    });
  }
}

void MusicRoomScene::destroy(const engine::scene::SceneEvent&) {
  // hide() has usually dropped the room by now, hence the test.
  if (room) room->destroy();
  room.reset();
  sounds::startRadioMusic(true);
}

void register_scene(engine::scene::SceneManager& composer) {
  // Registers the scene once, so repeated calls do no harm. The factory makes a new scene object
  // each time it is run.
  if (!composer.has_scene("music_room")) composer.register_scene("music_room", [] { return std::make_shared<MusicRoomScene>(); });
}

}  // namespace game::music_room
