/*
 * Runs a bubble shooter in which a trapped bird must be freed. create() builds the picture,
 * start_game() fills the grid and traps the bird, and show_new_bubble() loads the cannon. A touch
 * goes through aim_touch() to fire(), a timer moves the shot in shot_step() until land() settles
 * it, and removal_step() animates what pops or falls. land() then loads the next bubble, hands
 * over to level_won() or ends the game. Grid cells hold the colours, while items holds the nodes
 * under names built from row and column; board_ready, in_flight and game_lost decide when input
 * counts.
 */
#include "game/minigames/bubbles/bubbles.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_object_spine.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/minigames/frame/puzzle_internal.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/rooms/bird.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_bubbles {

using Json = nlohmann::json;

namespace {

using engine::display::Group;
using engine::display::GroupPtr;
using engine::display::NodePtr;

constexpr const char* kScene = "minigame_bubbles";
constexpr const char* kImages = "images/minigames/minigame_bubbles/";
const engine::log::Logger LOG{"MINIGAME BUBBLES"};

engine::Random& rnd() { return rt().random(); }
using minigame_scene::particles;
// A name that already starts with "images/" is used as it is; any other is taken from the game's
// own folder, so "canon.png" becomes "images/minigames/minigame_bubbles/canon.png".
std::string img(const std::string& name) { return name.rfind("images/", 0) == 0 ? name : std::string(kImages) + name; }
minigame_scene::ScreenBounds field() { return minigame_scene::screen_bounds(true); }

// Falls back to an empty object because value() with a default works on an object and throws on
// other types. The shared pointer lets the document outlive create(), since later methods read
// colours, levels and shot speeds from it.
std::shared_ptr<Json> load_data() {
  auto doc = utils::loadTable("data/minigames/minigame_bubbles.json", utils::Base::resource);
  if (!doc || !doc->is_object()) {
    LOG.always("data/minigames/minigame_bubbles.json is missing or does not parse; the game is drawn plain");
    return std::make_shared<Json>(Json::object());
  }
  return std::make_shared<Json>(std::move(*doc));
}

NodePtr image(const std::string& file, double w, double h, Group& into, double x, double y, const std::string& name) {
  auto i = std::make_shared<engine::display::Image>(img(file), w, h);
  i->x = x;
  i->y = y;
  i->name = name;
  into.insert(i);
  return i;
}

using minigame_puzzle::tween;

// Every sound the game plays, read from disk while the scene comes in rather than at its
// first play, when a shot lands or a group pops.
constexpr const char* kSounds[] = {"bub_next_ball",   "bub_throw_ball", "bub_wall_bounce", "bub_bubble_hit",
                                   "bub_bubble_gone", "bub_bird_saved", "bub_new_stack",   "bub_color_change"};

}  // namespace

// Maps a skeleton attachment to its picture. With colour "3", "legs" comes from folder 0, "2/body"
// becomes "3/body.png", any other name with a one-character folder such as "2/tail" keeps that
// folder, and a bare "wing" becomes "3/wing.png". The body test must come before the general slash
// test, or the body would keep the folder in its name instead of the bird's colour.
std::string bird_attachment(const std::string& name, const std::string& colour) {
  const std::string folder = home_lib_inventory::kBirdImages;
  if (name == "legs" || name == "eyes_on") return folder + "0/" + name + ".png";
  if (name.size() >= 6 && name.compare(1, 5, "/body") == 0) return folder + colour + "/body.png";
  if (name.size() > 1 && name[1] == '/') return folder + name + ".png";
  return folder + colour + "/" + name + ".png";
}

MinigameBubbles::MinigameBubbles() { name = kScene; }

// ---- building ----

void MinigameBubbles::create() {
  // The data comes first because nearly everything built below reads its places and sizes from it.
  data_ = load_data();
  for (const char* s : kSounds) sounds::load_sound(s);
  const auto b = field();
  grid.build(b.cx, b.cy);
  // Layers are added from back to front, so bubbles cover the scenery, the cannon covers the
  // bubbles and score notices lie on top.
  for (const char* l : {"back", "balls_layer", "front", "effects_layer"}) add_layer(l);
  auto& back = *layers["back"];
  const Json& d = *data_;
  // The picture: sky, grass, clouds, hills, crown, field, rope, trunks and their shadows.
  for (const auto& row : d.value("picture", Json::array())) {
    const std::string n = row.value("name", "");
    if (n == "clouds") {
      auto clouds = std::make_shared<Group>();
      clouds->name = "clouds";
      back.insert(clouds);
      groups["clouds"] = clouds;
      const int count = static_cast<int>(rnd()(3, 5));
      // Both vectors get their size before the first new_cloud(), which refuses an index beyond
      // clouds_.size(). The group is registered before that too, as new_cloud() looks it up by
      // name.
      clouds_.assign(static_cast<std::size_t>(count), nullptr);
      cloud_speed_.assign(static_cast<std::size_t>(count), 0);
      for (int i = 1; i <= count; ++i) new_cloud(i, true);
      continue;
    }
    // A width or height that is not a number, such as null, spans the whole field.
    const double w = row["width"].is_number() ? row["width"].get<double>() : b.W;
    const double h = row["height"].is_number() ? row["height"].get<double>() : b.H;
    auto i = image(row.value("image", ""), w, h, back, b.cx + row.value("x", 0.0), b.cy + row.value("y", 0.0), n);
    if (row.value("mirrored", false)) i->x_scale = -1;
  }
  // The touch overlay over the field, for aiming.
  auto& front = *layers["front"];
  auto overlay = std::make_shared<engine::display::Rect>(b.W, b.H);
  overlay->name = "touch_overlay";
  overlay->x = b.cx;
  overlay->y = b.cy;
  // The overlay is not drawn, but the hit-test flag on the next line lets it receive touches all
  // the same.
  overlay->is_visible = false;
  overlay->is_hit_testable = true;
  // The listeners hold the game weakly: the game owns the nodes that own the listeners, so a
  // strong pointer here would close a cycle and keep all of them alive.
  std::weak_ptr<Node> self = weak_from_this();
  overlay->add_touch_listener([self](const engine::TouchEvent& e) {
    auto g = std::static_pointer_cast<MinigameBubbles>(self.lock());
    return !g || g->destroyed() || g->aim_touch(e);
  });
  front.insert(overlay);
  items["touch_overlay"] = overlay;
  // The cannon: its contents turn about a point nine tenths down their bounds.
  const Json c = d.value("cannon", Json::object());
  cannon_group_ = std::make_shared<Group>();
  cannon_group_->name = "cannon_group";
  cannon_group_->x = b.cx + c.value("x", 0.0);
  cannon_group_->y = b.cy + c.value("y", 210.0);
  front.insert(cannon_group_);
  groups["cannon_group"] = cannon_group_;
  const Json hl = c.value("hint_line", Json::object()), tc = c.value("tube_cannon", Json::object());
  const double top = hl.value("bottom", -30.0) - hl.value("height", 157.0), bottom = tc.value("bottom", 36.0);
  cannon_inner_ = std::make_shared<Group>();
  cannon_inner_->name = "cannon_inner";
  // Shifts the contents so that the pivot lies on cannon_group_'s origin, the point it rotates
  // about. With the default numbers top is -30 - 157 = -187 and bottom is 36, so the pivot is at
  // -187 + 0.9 * 223 = 13.7 and the inner group moves to y = -13.7. Parts added to cannon_inner_
  // then turn with the barrel.
  cannon_inner_->y = -(top + c.value("pivot", 0.9) * (bottom - top));
  cannon_group_->insert(cannon_inner_);
  auto hint = std::make_shared<engine::display::Rect>(hl.value("width", 5.0), hl.value("height", 157.0));
  hint->name = "hint_line";
  hint->y = hl.value("bottom", -30.0) - hl.value("height", 157.0) / 2;
  // The line stays hidden, yet it must exist and keep its height: fire() takes the direction of
  // the shot from its upper end.
  hint->is_visible = false;
  cannon_inner_->insert(hint);
  hint_line_ = hint;
  items["hint_line"] = hint;
  items["tube_cannon"] = image(tc.value("image", "canon.png"), tc.value("width", 48.0), tc.value("height", 72.0),
                               *cannon_inner_, 0, bottom - tc.value("height", 72.0) / 2, "tube_cannon");
  const Json sh = c.value("shadow", Json::object());
  // The shadow goes into the back layer and not into the cannon group, so it stays put while the
  // cannon turns.
  image(sh.value("image", "canon_shadow.png"), sh.value("width", 73.0), sh.value("height", 12.0), back,
        b.cx + sh.value("x", 0.0), b.cy + sh.value("y", 231.0), "canon_shadow");
  // The bowl with the waiting bubble.
  const Json bw = d.value("bowl", Json::object());
  bowl_group_ = std::make_shared<Group>();
  bowl_group_->name = "bowl_group";
  bowl_group_->x = b.cx + bw.value("x", 95.0);
  bowl_group_->y = b.cy + bw.value("y", 217.0);
  front.insert(bowl_group_);
  groups["bowl_group"] = bowl_group_;
  const Json bs = bw.value("shadow", Json::object());
  auto bowl_shadow = image(bs.value("image", "canon_shadow.png"), bs.value("width", 73.0), bs.value("height", 12.0),
                           *bowl_group_, 0, bs.value("y", 13.0), "bowl_shadow");
  bowl_shadow->x_scale = bowl_shadow->y_scale = bs.value("scale", 0.75);
  // Back and front of the bowl are separate pictures so that the waiting bubble can be drawn
  // between them; whoever adds a bubble inserts bowl_front again to bring it to the top.
  image("bowl_back.png", 53, 26, *bowl_group_, 0, 0, "bowl_back");
  items["bowl_front"] = image("bowl_front.png", 53, 26, *bowl_group_, 0, 0, "bowl_front");
  // The pet watches from the grass.
  const Json pet = d.value("pet", Json::object());
  lib_character::Options po;
  po.follow_eyes = true;
  po.char_flip = false;
  po.no_autoplay = true;
  po.force_no_follow_eyes = false;
  if (auto ch = lib_character::new_character(po)) {
    ch->name = "character";
    ch->x = b.cx + pet.value("x", -100.0);
    ch->y = b.cy + pet.value("y", 225.0);
    ch->x_scale = ch->y_scale = pet.value("scale", 0.5);
    back.insert(ch);
    items["character"] = ch;
    send_action("mng_bubbles_idle");
    std::weak_ptr<lib_character::Character> wc = ch;
    const int costume = pet.value("costume", 17);
    // The costume is put on from a timer, after create() has returned. The character is held
    // weakly, so a timer that fires once it is gone does nothing.
    timers.set("dress", lib_object::timers().after(1, guard([wc, costume](const engine::TimerEvent&) {
                                                     if (auto p = wc.lock()) p->set_full_skin({{"costume", costume}, {"is_minigame", true}});
                                                   })));
  }
  create_bird();
  // The aim dots.
  const Json ad = d.value("aim_dots", Json::object());
  // aim_touch() and show_aim_dots() work out a dot's number as its index in dots_ plus 3, so
  // "first" in the data has to stay 3 for the names and distances to agree.
  for (int i = ad.value("first", 3); i <= ad.value("last", 12); ++i) {
    auto dot = image(ad.value("start_image", "aim_particle_8.png"), 8, 8, front, b.cx, b.cy, "aim_dot_" + std::to_string(i));
    dot->alpha = 0;
    items[dot->name] = dot;
    dots_.push_back(dot);
  }
  // Colours loaded into the cannon count from 1, so 0 makes the first set_anim_dots() see a change
  // and pick a picture.
  current_aim_color = 0;
  // The swap areas over the cannon and the bowl.
  for (const char* n : {"ball_switch_1", "ball_switch_2"}) {
    const Json a = d["touch_areas"].value(n, Json::object());
    auto area = std::make_shared<engine::display::Rect>(a.value("width", 45.0), a.value("height", 45.0));
    area->name = n;
    area->x = b.cx + a.value("x", 0.0);
    area->y = b.cy + a.value("y", 208.0);
    area->is_visible = false;
    area->is_hit_testable = true;
    std::weak_ptr<Node> wa = area;
    area->add_touch_listener([self, wa](const engine::TouchEvent& e) {
      auto g = std::static_pointer_cast<MinigameBubbles>(self.lock());
      auto ar = wa.lock();
      // Unlike the overlay's listener, this one returns false when the game or the area is gone,
      // which leaves the touch unhandled.
      return g && ar && !g->destroyed() && g->swap_touch(ar, e);
    });
    front.insert(area);
    items[n] = area;
  }
  init_cannon_cloud_particles();
  listen(true);
  timers.set("start", lib_object::timers().after(1, guard([this](const engine::TimerEvent&) { start_game(); })));
}

// Replaces the cloud in slot index, which counts from 1. At the start the clouds are spread out,
// cloud 1 at x 150 to 300 and cloud 2 at 300 to 450; later ones begin 100 to 300 beyond the right
// edge and drift in. An empty list or a bad index leaves the slot as it was.
void MinigameBubbles::new_cloud(int index, bool at_start) {
  const auto b = field();
  const Json& list = (*data_)["clouds"];
  if (!list.is_array() || list.empty() || index < 1 || index > static_cast<int>(clouds_.size())) return;
  auto group = groups["clouds"];
  if (auto& old = clouds_[static_cast<std::size_t>(index - 1)]) old->remove_self();
  const Json& row = list[static_cast<std::size_t>(rnd()(1, static_cast<long long>(list.size())) - 1)];
  auto cloud = std::make_shared<engine::display::Image>(row.value("image", ""), row.value("width", 100.0), row.value("height", 40.0));
  cloud->name = "cloud_" + std::to_string(index);
  cloud->y = b.cy + static_cast<double>(rnd()(100, 135));
  cloud->x = at_start ? static_cast<double>(rnd()(0, 150)) + 150.0 * index : static_cast<double>(rnd()(static_cast<long long>(b.right + 100), static_cast<long long>(b.right + 300)));
  if (rnd()() < 0.5) cloud->x_scale = -1;
  double speed = 1.5 * static_cast<double>(rnd()(60, 90)) / 1000;
  // The speed is a distance per frame, so it is halved at 60 frames a second to keep the drift the
  // same as at 30. A draw of 80 gives 0.12 a frame at 30 and 0.06 at 60.
  if (rt().fps() >= 60) speed /= 2;
  cloud_speed_[static_cast<std::size_t>(index - 1)] = speed;
  if (group) group->insert(cloud);
  clouds_[static_cast<std::size_t>(index - 1)] = cloud;
}

void MinigameBubbles::create_bird() {
  const auto b = field();
  const Json bd = (*data_).value("bird", Json::object());
  bird = std::make_shared<Bird>();
  bird->name = "bird";
  bird->game = std::static_pointer_cast<LibObject>(shared_from_this());
  const Json& stats = lib_stats::state().data;
  // Colour 1 stands unless the saved living room names a bird colour as an integer; each level of
  // the saved data is tested before it is entered.
  int colour = 1;
  if (stats.contains("rooms") && stats["rooms"].is_object() && stats["rooms"].contains("livingroom")) {
    const Json& lr = stats["rooms"]["livingroom"];
    if (lr.is_object() && lr.contains("bird") && lr["bird"].is_number_integer()) colour = lr["bird"].get<int>();
  }
  bird->color = colour;
  lib_object_spine::Params p;
  p.json_filename = bd.value("skeleton", "images/minigames/minigame_globe_trotters/bird/bird_skeleton");
  p.spine_scale = bd.value("scale", 0.2125);
  p.spine_speed = 2000;  // the bird's clips play at half speed
  p.skip_off_screen_check = true;
  const std::string skin = std::to_string(colour);
  p.create_image = [skin](const engine::skeleton::Slot&, const engine::skeleton::RegionAttachment& a) {
    return std::make_shared<engine::display::Image>(bird_attachment(a.image_name(), skin), a.width, a.height);
  };
  bird->spine = lib_object_spine::new_spine_object(p);
  if (bird->spine) {
    bird->spine->create();
    // Attachments were already named after the wanted colour through create_image, but the
    // skeleton itself needs a skin it knows, hence the fall back to "1".
    if (bird->spine->skeleton && !bird->spine->skeleton->set_skin(skin)) {
      LOG.always("the bird has no skin " + skin + "; it wears the first");
      bird->spine->skeleton->set_skin("1");
    }
    bird->insert(bird->spine);
    bird->items["spine"] = bird->spine;
    std::weak_ptr<Bird> wb = bird;
    bird->spine->on_spine_event = [wb](const lib_object_spine::SpineEvent& e) {
      auto bd2 = wb.lock();
      // Chooses the next sad clip whenever one completes, about one in five being bubble_sad2. The
      // state test matters once the bird is freed: without it, the end of the fly or collect clip
      // would put the bird back to being sad.
      if (!bd2 || e.phase != "onComplete" || bd2->animation_state != "sad_loop" || !bd2->spine->state) return;
      bd2->spine->state->set_animation(0, rnd()(1, 5) == 5 ? "bubble_sad2" : "bubble_sad", false);
    };
  }
  // The feathers it sheds when freed, behind the skeleton.
  auto sheet = engine::display::ImageSheet::make(bd.value("folder", std::string(home_lib_inventory::kBirdImages)) + bd.value("feathers", "bird_feathers.png"),
                                                 sprite_sheets_def::getBirdFeathersData());
  auto feathers = std::make_shared<engine::display::Sprite>(sheet, sprite_sheets_def::getBirdFeatherSequences(colour));
  feathers->name = "feather_sprite";
  feathers->y = bd.value("feather_y", -15.0);
  feathers->is_visible = false;
  bird->insert(feathers);
  bird->items["feather_sprite"] = feathers;
  if (bird->spine) bird->insert(bird->spine);  // in front of the feathers
  bird->x = b.cx;
  bird->y = b.cy;
  layers["back"]->insert(bird);
  // Listed among the items so that LibObject::destroy() takes the bird down with the rest.
  items["bird"] = bird;
}

// "trapped" puts the bird behind the bubbles and bounces it in; any other mode frees it. Freeing
// flies it to the centre in 700 ms and then plays the collect clip. The name bird_anim is used
// first for the flight and then for a 1200 ms timer, so busy() holds for about 1900 ms and
// level_won() waits that long before it builds the next level.
void Bird::animate(const std::string& mode) {
  auto g = std::static_pointer_cast<MinigameBubbles>(game.lock());
  if (!g) return;
  cancel_transition("bird_anim");
  auto play = [this](const std::string& clip, bool loop) {
    if (!spine || !spine->state) return;
    // When the clip cannot be set, the skeleton goes back to its setup pose instead of freezing in
    // the middle of the previous clip.
    if (!spine->state->set_animation(0, clip, loop) && spine->skeleton) spine->skeleton->set_to_setup_pose();
  };
  auto self = std::static_pointer_cast<Bird>(shared_from_this());
  if (mode == "trapped") {
    play("bubble_sad2", true);
    animation_state = "sad_loop";
    x_scale = y_scale = 0.001;
    // insert() moves a node that already has a parent. Here it puts the bird behind the balls
    // layer, and the freed case below lifts it to the front.
    g->layers["back"]->insert(self);
    ui_effects::BounceParams bp;
    bp.name = "bird_bounce";
    bp.times = {100, 125, 125};
    bp.scales = {0.001, 1.1, 1};
    ui_effects::bounce(self, bp);
    return;
  }
  play("fly", true);
  animation_state = "saved_loop";
  g->layers["front"]->insert(self);
  const auto b = field();
  std::weak_ptr<Bird> w = self;
  transitions.set("bird_anim", tween(self, {{"x", b.cx}, {"y", b.cy}}, 700, "inOutSine", 0, [w, play] {
    auto me = w.lock();
    if (!me) return;
    play("collect", true);
    // The bird stays busy a while over its collect clip.
    me->timers.set("bird_anim", lib_object::timers().after(1200, [w](const engine::TimerEvent&) {
      if (auto m = w.lock()) m->timers.erase("bird_anim");
    }));
    me->timers.set("feathers", lib_object::timers().after(150, [w](const engine::TimerEvent&) {
      auto m = w.lock();
      if (!m) return;
      auto f = std::dynamic_pointer_cast<engine::display::Sprite>(m->items["feather_sprite"]);
      if (!f) return;
      f->is_visible = true;
      f->play();
      // The feathers are hidden after one run of their sequence; 400 ms stands in when the
      // sequence gives no time.
      const double length = f->sequence() && f->sequence()->time > 0 ? f->sequence()->time : 400;
      m->timers.set("feathers_off", lib_object::timers().after(length, [w](const engine::TimerEvent&) {
        if (auto m2 = w.lock())
          if (auto f2 = m2->items["feather_sprite"]) f2->is_visible = false;
      }));
    }));
  }));
  g->send_action("mng_bubbles_win");
  // Counted as the flight begins, not when it ends. This is the field that BubblesScene hands to
  // the frame through game_parts.
  ++g->birds_freed;
}

// Needs cannon_inner_ to exist, so it runs after the cannon is built: the emitter is placed in
// that group and the smoke turns with the barrel. Settings the particle kit does not know are
// logged and passed over.
void MinigameBubbles::init_cannon_cloud_particles() {
  auto& k = particles();
  engine::particles::Settings s;
  auto doc = utils::loadTable("data/particles.json", utils::Base::resource);
  const Json row = doc && doc->contains("bubbles_cannon_cloud") ? (*doc)["bubbles_cannon_cloud"] : Json::object();
  const Json settings = row.value("settings", Json::object());
  for (const auto& [key, value] : settings.items())
    if (!engine::particles::set_setting(s, key, value)) LOG.always("cannon cloud: unknown setting " + key);
  k.create_type("CannonCloud", s);
  k.create_emitter("CannonCloudEmmiter");
  k.set_group("CannonCloudEmmiter", cannon_inner_);
  const Json sm = (*data_)["cannon"].value("smoke", Json::object());
  k.set_position("CannonCloudEmmiter", sm.value("x", 0.0), sm.value("y", -42.0));
  k.attach("CannonCloudEmmiter", "CannonCloud", row.value("rate", 25), row.value("duration", 200));
}

void MinigameBubbles::listen(bool on) {
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo& f) { enter_frame(f.time_ms); });
}

// Clouds move by a fixed amount a frame, whatever time has passed, and one that is 100 beyond the
// left edge is replaced in its own slot. The bird's skeleton is advanced from here too, so both
// stand still while the listener is off.
void MinigameBubbles::enter_frame(double time_ms) {
  const auto b = field();
  for (std::size_t i = 0; i < clouds_.size(); ++i) {
    auto& c = clouds_[i];
    if (!c) continue;
    c->x -= cloud_speed_[i];
    if (c->x <= b.left - 100) new_cloud(static_cast<int>(i) + 1, false);
  }
  if (bird && bird->spine) bird->spine->enterFrame(time_ms);
}

void MinigameBubbles::sound(const std::string& n) {
  sounds_played.push_back(n);
  // Keeps the last 256 names, so the record does not grow with a long game.
  if (sounds_played.size() > 256) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(n);
}

void MinigameBubbles::send_action(const std::string& action) {
  actions_sent.push_back(action);
  rt().bus().post("stats_update", Json{{"action", action}});
}

// ---- levels ----

void MinigameBubbles::start_game() {
  // Names are gathered first and destroyed afterwards, so items is not changed while it is walked.
  // Being in the balls layer is the test, which takes in leftover pop sprites and a fired bubble
  // as well as the grid's own.
  std::vector<std::string> named;
  for (const auto& [key, node] : items)
    if (node && node->parent() == layers["balls_layer"].get()) named.push_back(key);
  for (const auto& key : named) destroy_item(key);
  ++level;
  const LevelRow row = level_row((*data_)["levels"], level);
  grid.init_start_level(row.colors, row.rows, rnd());
  grid.fill_bubble_row(rnd());
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c)
      if (Cell* cl = grid.cell(r, c); cl->color)
        new_bubble("game_bubble" + std::to_string(r) + std::to_string(c), *cl->color, cl->x, cl->y, *layers["balls_layer"]);
  cancel_timer("start_timer");
  timers.set("start_timer", lib_object::timers().after(500, guard([this](const engine::TimerEvent&) {
                                                         // Forgetting the waiting colour makes
                                                         // show_new_bubble() draw both bubbles afresh, so no
                                                         // colour of the last level is carried over.
                                                         next_color.reset();
                                                         if (auto k = grid.calculate_new_index(true, rnd())) show_new_bubble(*k);
                                                       })));
  if (level >= 2) {
    if (auto u = ui.lock()) {
      u->increase_game_level();
      // Reaching level 3 adds 25 * 3 = 75. The first level adds nothing, and the bonus is skipped
      // along with the notice when there is no frame to show it.
      const double bonus = 25.0 * level;
      score += bonus;
      const auto b = field();
      minigame_lib_ui::MinigameUi::Notice n;
      n.inc_score = bonus;
      n.group = layers["effects_layer"];
      n.x = b.cx;
      n.y = b.cy + 100;
      n.size = 16;
      n.fade = 125;
      n.distance = 10;
      u->set_score_text(score, n);
    }
    sound("bub_new_stack");
  }
  // The bird's cell: row 2 or 3, never at a row's end.
  const int r = rnd()(1, 2) == 1 ? 2 : 3;
  const int c = static_cast<int>(r == 2 ? rnd()(2, 6) : rnd()(2, 7));
  Cell* cell = grid.cell(r, c);
  const std::string key = "game_bubble" + std::to_string(r) + std::to_string(c);
  // The cell drawn for the bird may be empty, so it gets an ordinary bubble first; the code below
  // then turns that node, or the one already there, into the bird's bubble. Colour 0 in the cell
  // is what marks the bird from here on.
  if (!cell->color) new_bubble(key, 1, cell->x, cell->y, *layers["balls_layer"]);
  cell->color = 0;
  if (auto bubble = std::dynamic_pointer_cast<engine::display::Image>(items[key])) {
    bubble->file = img("bubble_12.png");
    bubble->props["color_index"] = "bird";
  }
  if (bird) {
    bird->x = cell->x;
    bird->y = cell->y + 17;
    bird->animate("trapped");
  }
  // Runs after the bird's bubble is in place so that it grows in with the others.
  for (const auto& child : layers["balls_layer"]->children()) {
    child->x_scale = child->y_scale = 0;
    ui_effects::BounceParams bp;
    bp.name = "transition";
    bp.times = {100, 125, 125};
    bp.scales = {0.01, 1.1, 1};
    ui_effects::bounce(child, bp);
  }
}

// Polls every 250 ms, the trailing 0 making the timer repeat, until the pops are over and the bird
// has finished its flight. It cancels itself before start_game(), or the next tick would start yet
// another level.
void MinigameBubbles::level_won() {
  cancel_timer("next_timer");
  timers.set("next_timer", lib_object::timers().after(250, guard([this](const engine::TimerEvent&) {
                                                        if (!board_ready || (bird && bird->busy())) return;
                                                        cancel_timer("next_timer");
                                                        start_game();
                                                      }),
                                                      0));
}

// ---- the grid's pictures ----

NodePtr MinigameBubbles::new_bubble(const std::string& item, int colour, double x, double y, Group& parent) {
  destroy_item(item);
  const Json& colours = (*data_)["colors"];
  const int index = colour == 0 ? 12 : colour;
  const int number = colours.is_array() && index >= 1 && index <= static_cast<int>(colours.size())
                         ? colours[static_cast<std::size_t>(index - 1)].value("img_index", index)
                         : index;
  auto i = std::make_shared<engine::display::Image>(img("bubble_" + std::to_string(number) + ".png"), kBubble, kBubble);
  i->x = x;
  i->y = y;
  i->name = item;
  // The bird's bubble carries a string here, which destroy_sprite() tells apart from a colour
  // number and maps back to entry 12.
  i->props["color_index"] = colour == 0 ? Json("bird") : Json(colour);
  i->props["name"] = item;
  parent.insert(i);
  items[item] = i;
  return i;
}

// Plays the pop in place of the bubble. The bubble is only hidden, because its removal from items
// is left to the caller's own timer; the sprite lives under the bubble's name plus "_sprite" and
// is destroyed when its sequence has run.
void MinigameBubbles::destroy_sprite(const NodePtr& bubble) {
  if (!bubble) return;
  const Json ci = bubble->props.value("color_index", Json(1));
  const int index = ci.is_number_integer() ? ci.get<int>() : 12;
  const Json& colours = (*data_)["colors"];
  const Json entry = colours.is_array() && index >= 1 && index <= static_cast<int>(colours.size())
                         ? colours[static_cast<std::size_t>(index - 1)]
                         : Json::object();
  const bool is_new = entry.value("is_new", false);
  const auto sheet = engine::display::ImageSheet::make(
      is_new ? "images/minigames/minigame_bubbles/seed_particles_2.png" : "images/minigames/minigame_globe_trotters/seed_particles.png",
      is_new ? sprite_sheets_def::getBubblesSheetDataNew() : sprite_sheets_def::getBubblesSheetDataOld());
  Json seqs = sprite_sheets_def::getBubblesSequences(entry.value("sequence_index", 1));
  double length = 300;
  if (seqs.is_array() && !seqs.empty()) {
    length = seqs[0].value("time", 300.0);
    // A sequence that names frames the sheet lacks plays the frames there are.
    const int start = seqs[0].value("start", 1), count = seqs[0].value("count", 1);
    if (start + count - 1 > sheet->frame_count()) {
      LOG.always("the pop sequence names frames its sheet lacks; it plays what there is");
      // With 24 frames in the sheet, start 20 and count 10 would need frame 29, so count becomes
      // 24 - 20 + 1 = 5. A start of 30 lies outside altogether and becomes frame 1 with a count of
      // 1.
      seqs[0]["count"] = std::max(1, sheet->frame_count() - start + 1);
      if (start > sheet->frame_count()) seqs[0]["start"] = 1;
    }
  }
  auto sprite = std::make_shared<engine::display::Sprite>(sheet, seqs);
  const std::string n = bubble->name + "_sprite";
  sprite->name = n;
  sprite->x = bubble->x;
  sprite->y = bubble->y;
  sprite->x_scale = sprite->y_scale = kBubble / 64 * 1.4;
  layers["balls_layer"]->insert(sprite);
  // Clears an earlier sprite of this name while items still points to it; after the next line the
  // call would destroy the new one.
  destroy_item(n);
  items[n] = sprite;
  sprite->play();
  bubble->is_visible = false;
  std::weak_ptr<engine::display::Sprite> w = sprite;
  timers.set(n + "timer", lib_object::timers().after(length, guard([this, n, w](const engine::TimerEvent&) {
                                                       // Another sprite may have taken the name since, so
                                                       // the timer destroys the item only if it is still
                                                       // the one it was set for.
                                                       if (items[n] == w.lock()) destroy_item(n);
                                                     })));
}

// Carries out what the grid's checks put in removal_list. P counts the matching group and Q the
// bubbles left hanging; with fewer than three matching, the list goes back to the grid and nothing
// is animated. Otherwise the pops and the falls run side by side, each 70 ms apart, so the third
// pop starts at 140 ms. One point is scored for each entry, the bird's included.
void MinigameBubbles::removal_step() {
  auto& list = grid.removal_list;
  int P = 0, Q = 0;
  for (const auto& e : list) (e.is_unconnected ? Q : P)++;
  if (P < 3) {
    grid.restore_removals();
    list.clear();
    return;
  }
  // Blocks firing, swapping and the next level until the timer at the end sets it again.
  board_ready = false;
  int p = 0, q = 0;
  for (const auto& e : list) {
    const std::string key = "game_bubble" + std::to_string(e.row) + std::to_string(e.column);
    NodePtr bubble = items[key];
    if (!bubble) continue;
    std::weak_ptr<Node> wb = bubble;
    // The name may belong to a new bubble by the time this fires, so the node is compared before
    // it is destroyed.
    auto remove_later = [this, key, wb](double ms) {
      timers.set("remove_" + key, lib_object::timers().after(ms, guard([this, key, wb](const engine::TimerEvent&) {
                                                               if (items[key] == wb.lock()) destroy_item(key);
                                                             })));
    };
    if (!e.is_unconnected) {
      const double delay = 70.0 * p++;
      timers.set("pop_" + key, lib_object::timers().after(delay, guard([this, wb, remove_later](const engine::TimerEvent&) {
                                                            sound("bub_bubble_gone");
                                                            destroy_sprite(wb.lock());
                                                            remove_later(250);
                                                          })));
      continue;
    }
    const double delay = 70.0 * q++;
    if (e.color == 0) {
      sound("bub_bird_saved");
      // Set at once and not in the timer, because land() reads it as soon as this method returns
      // to decide between the next bubble and the next level.
      shot_freed_bird = true;
      timers.set("pop_" + key, lib_object::timers().after(delay, guard([this, wb, remove_later](const engine::TimerEvent&) {
                                                            if (auto bb = wb.lock()) bb->props["color_index"] = 12;
                                                            destroy_sprite(wb.lock());
                                                            if (bird) bird->animate("saved");
                                                            remove_later(250);
                                                          })));
      continue;
    }
    timers.set("pop_" + key, lib_object::timers().after(delay, guard([this, key, wb](const engine::TimerEvent&) {
      auto bb = wb.lock();
      if (!bb) return;
      sound("bub_bubble_gone");
      // Inserting it again brings the falling bubble in front of those that stay.
      layers["balls_layer"]->insert(bb);
      const double drop = static_cast<double>(rnd()(100, 150));
      const double nx = bb->x + static_cast<double>(rnd()(-5, 5));
      const double ny = bb->y + 0.65 * drop;
      // The fall has two parts that share the drop: a drop of 120 covers 78 while speeding up over
      // 375 ms, then 42 in 125 ms while fading out. Both run under the same name, the second
      // replacing the first.
      transitions.set("fall_" + key, tween(bb, {{"x", nx}, {"y", ny}}, 375, "inQuad", 0, guard([this, key, wb, drop] {
                                               auto b2 = wb.lock();
                                               if (!b2) return;
                                               transitions.set("fall_" + key, tween(b2, {{"y", b2->y + 0.35 * drop}, {"alpha", 0}}, 125, "", 0,
                                                                                    guard([this, key, wb] {
                                                                                      if (items[key] == wb.lock()) destroy_item(key);
                                                                                    })));
                                             })));
    })));
  }
  cancel_timer("show_new_restart");
  // Waits for the longer of the two rows of animations. The last pop starts at 70 * (P - 1) and is
  // removed 250 ms later; the last fall starts at 70 * (Q - 1) and takes 375 + 125 ms. With P = 3
  // and Q = 2 that is max(460, 640) = 640 ms. Anything shorter would let the player shoot while
  // popped bubbles are still in the layer.
  timers.set("show_new_restart", lib_object::timers().after(std::max(70.0 * P + 250, 70.0 * Q + 500),
                                                            guard([this](const engine::TimerEvent&) { board_ready = true; })));
  score += static_cast<double>(list.size());
  if (auto u = ui.lock()) u->set_score_text(score);
  list.clear();
}

// ---- cannon, aiming and the shot ----

void MinigameBubbles::show_new_bubble(int k) {
  // Moves the queue on: the waiting colour goes into the cannon and k takes its place in the bowl.
  // With 2 waiting and k = 5, the cannon gets 2 and the bowl 5. When nothing is waiting, k is
  // loaded directly and a second colour is drawn for the bowl.
  sound("bub_next_ball");
  int load;
  if (!next_color) {
    load = k;
    next_color = grid.calculate_new_index(false, rnd());
  } else {
    // The waiting colour may have left the board since it was drawn, and such a bubble could match
    // nothing, so another is drawn in its place. If none comes back, k is loaded.
    if (std::find(grid.colors_in_play.begin(), grid.colors_in_play.end(), *next_color) == grid.colors_in_play.end())
      next_color = grid.calculate_new_index(false, rnd());
    load = next_color.value_or(k);
    next_color = k;
  }
  loaded_color = load;
  auto tube = new_bubble("tube_bubble", load, 0, 11.5, *cannon_inner_);
  tube->x_scale = tube->y_scale = 0.001;
  set_anim_dots();
  engine::tween::Params grow(200, "inOutQuad");
  std::weak_ptr<Node> wt = tube;
  grow.on_complete = guard([this, wt] {
    // The second step is stored under the same name, so loading() covers the growth to 0.9 and the
    // settling to 0.8 alike, about 250 ms in all.
    if (auto t = wt.lock()) transitions.set("ball_add", tween(t, {{"xScale", 0.8}, {"yScale", 0.8}}, 50, "inOutQuad"));
  });
  transitions.set("ball_add", lib_object::tweens().to(tube, {{"xScale", 0.9}, {"yScale", 0.9}}, grow));
  if (next_color) {
    auto second = new_bubble("second_bubble", *next_color, 0, -12, *bowl_group_);
    // The new bubble was added on top of everything in the bowl; this brings the bowl's front edge
    // before it again.
    bowl_group_->insert(items["bowl_front"]);
    second->x_scale = second->y_scale = 0.001;
    engine::tween::Params g2(200, "inOutQuad");
    g2.delay = 300;
    std::weak_ptr<Node> ws = second;
    g2.on_complete = guard([this, ws] {
      if (auto s = ws.lock()) transitions.set("ball_add_2", tween(s, {{"xScale", 0.75}, {"yScale", 0.75}}, 50, "inOutQuad"));
    });
    transitions.set("ball_add_2", lib_object::tweens().to(second, {{"xScale", 0.8}, {"yScale", 0.8}}, g2));
  }
}

// Gives the dots the colour of the loaded bubble, going through the same img_index lookup as
// new_bubble(). It leaves early when the colour has not changed.
void MinigameBubbles::set_anim_dots() {
  if (!loaded_color || !items["tube_bubble"] || *loaded_color == current_aim_color) return;
  current_aim_color = *loaded_color;
  const Json& colours = (*data_)["colors"];
  const int number = colours.is_array() && current_aim_color >= 1 && current_aim_color <= static_cast<int>(colours.size())
                         ? colours[static_cast<std::size_t>(current_aim_color - 1)].value("img_index", current_aim_color)
                         : current_aim_color;
  for (auto& d : dots_)
    if (auto i = std::dynamic_pointer_cast<engine::display::Image>(d)) i->file = img("aim_particle_" + std::to_string(number) + ".png");
}

// Old timers and tweens are cancelled first, since a quick change between on and off would
// otherwise leave both working on the same dots. Dot numbers start at 3: the first appears after
// 35 * 2 = 70 ms and number 12 after 385 ms, and fading out runs in the same order at 25 ms a
// step.
void MinigameBubbles::show_aim_dots(bool on) {
  cancel_timer("animate_all_dots");
  for (std::size_t k = 0; k < dots_.size(); ++k) {
    lib_object::cancel_owned(*dots_[k]);
    cancel_transition("dot_" + std::to_string(k));
    cancel_timer("dot_" + std::to_string(k));
  }
  aim_mode = on;
  for (std::size_t k = 0; k < dots_.size(); ++k) {
    const int i = static_cast<int>(k) + 3;
    auto dot = dots_[k];
    std::weak_ptr<Node> wd = dot;
    if (on) {
      dot->alpha = 0;
      timers.set("dot_" + std::to_string(k), lib_object::timers().after(35.0 * (i - 1), guard([this, wd, k](const engine::TimerEvent&) {
        auto d = wd.lock();
        if (!d) return;
        d->x_scale = d->y_scale = 0.0001;
        d->alpha = 1;
        transitions.set("dot_" + std::to_string(k), tween(d, {{"xScale", 1}, {"yScale", 1}}, 500, "outBack"));
      })));
    } else {
      transitions.set("dot_" + std::to_string(k), tween(dot, {{"alpha", 0}}, 250, "", 25.0 * (i - 1)));
    }
  }
  if (!on) return;
  // Repeats every 3 seconds while aiming and sends a swelling along the line. Dot 12 starts last,
  // at 65 * 11 = 715 ms, and needs 230 ms, so one wave is over well before the next.
  timers.set("animate_all_dots", lib_object::timers().after(3000, guard([this](const engine::TimerEvent&) {
    for (std::size_t k = 0; k < dots_.size(); ++k) {
      std::weak_ptr<Node> wd = dots_[k];
      const int i = static_cast<int>(k) + 3;
      engine::tween::Params up(115, "inOutSine");
      up.delay = 65.0 * (i - 1);
      up.on_complete = guard([this, wd, k] {
        if (auto d = wd.lock()) transitions.set("pulse_" + std::to_string(k), tween(d, {{"xScale", 1}, {"yScale", 1}}, 115, "inOutSine"));
      });
      transitions.set("pulse_" + std::to_string(k), lib_object::tweens().to(dots_[k], {{"xScale", 1.4}, {"yScale", 1.4}}, up));
    }
  }), 0));
}

// A name can stay in transitions after its tween has ended, so the tween itself is looked up as
// well.
bool MinigameBubbles::loading() const {
  return transitions.contains("ball_add") && lib_object::tweens().exists(transitions.get("ball_add"));
}

// True from take-off to the end of the collect clip: the flight is held under this name in
// transitions, the wait that follows it in timers.
bool Bird::busy() const {
  return (transitions.contains("bird_anim") && lib_object::tweens().exists(transitions.get("bird_anim"))) ||
         (timers.contains("bird_anim") && lib_object::timers().exists(timers.get("bird_anim")));
}

// Uses at() because a const map has no operator[]. Pausing is not tested here; aim_touch() turns
// touches away before it gets this far.
bool MinigameBubbles::can_fire() const {
  return items.count("tube_bubble") && items.at("tube_bubble") && !in_flight && !loading() && board_ready &&
         !game_lost;
}

bool MinigameBubbles::aim_touch(const engine::TouchEvent& e) {
  if (paused) return true;
  const auto at = minigame_portrait::touch_to_game(true, e.x, e.y);
  const double x = at.u, y = at.v;
  const auto b = field();
  // Touches below the line at cy + 147 do not aim, and sliding down past it hides the dots, which
  // lets the player call off a shot. The angle is measured from the point at cy + 210.
  const double death = b.cy + 147, px = b.cx, py = b.cy + 210;
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began || e.phase == TouchPhase::moved) {
    if (y > death) {
      if (aim_mode) show_aim_dots(false);
      return true;
    }
    if (!aim_mode) show_aim_dots(true);
    if (y < py) {
      // The arguments are swapped from the usual order so that 0 is straight up and right is
      // positive: 100 to the right and 100 up gives 45 degrees. The clamp keeps the barrel within
      // 65 degrees to either side unless the data sets another limit.
      const double deg = std::atan2(x - px, py - y) * 180 / 3.141592653589793;
      const double max = (*data_)["cannon"].value("max_rotation", 65.0);
      rotation = std::clamp(deg, -max, max);
      cannon_group_->rotation = rotation;
    }
    const double th = rotation * 3.141592653589793 / 180;
    for (std::size_t k = 0; k < dots_.size(); ++k) {
      const int i = static_cast<int>(k) + 3;
      // The dots stand 20 apart along the path and are mirrored at the walls, as the shot will be.
      // At 65 degrees dot 12 would be at 240 * sin(65) = 217.5 from the centre; past the wall at
      // 150 it folds back to 300 - 217.5 = 82.5.
      double dx = b.cx + 20.0 * i * std::sin(th);
      if (dx < b.cx - 150) dx = 2 * (b.cx - 150) - dx;
      if (dx > b.cx + 150) dx = 2 * (b.cx + 150) - dx;
      dots_[k]->x = dx;
      dots_[k]->y = py - 20.0 * i * std::cos(th);
    }
    return true;
  }
  // Lifting the finger above the line hides the dots even when the shot is refused. The shot
  // follows the angle from the last began or moved touch.
  if (e.phase == TouchPhase::ended && y < death) {
    show_aim_dots(false);
    if (can_fire()) fire();
  }
  return true;
}

bool MinigameBubbles::swap_touch(const NodePtr& area, const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began) {
    // The swap needs both bubbles at rest in their places. Returning false leaves the touch
    // unhandled.
    if (paused || !board_ready || in_flight || loading() || !items["tube_bubble"] || !items["second_bubble"] ||
        !next_color || !loaded_color)
      return false;
    // The swap happens as the finger goes down; the focus and the stored id only make sure that
    // the rest of this touch comes here and that other fingers are ignored.
    area->set_focus(e.id);
    swap_touch_ = e.id;
    const int was = *loaded_color;
    loaded_color = *next_color;
    next_color = was;
    // new_bubble() destroys the old node of that name, so the two are rebuilt with exchanged
    // colours instead of being moved. They start at 0.8 and 0.75, the sizes at which
    // show_new_bubble() leaves them.
    auto tube = new_bubble("tube_bubble", *loaded_color, 0, 11.5, *cannon_inner_);
    tube->x_scale = tube->y_scale = 0.8;
    auto second = new_bubble("second_bubble", *next_color, 0, -12, *bowl_group_);
    bowl_group_->insert(items["bowl_front"]);
    second->x_scale = second->y_scale = 0.75;
    set_anim_dots();
    ui_effects::BounceParams a;
    a.times = {100, 100};
    a.scales = {0.85, 0.8};
    ui_effects::bounce(tube, a);
    ui_effects::BounceParams c;
    c.times = {100, 100};
    c.scales = {0.8, 0.75};
    ui_effects::bounce(second, c);
    sound("bub_color_change");
    return true;
  }
  if (e.id != swap_touch_) return false;
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    area->release_focus(e.id);
    swap_touch_ = -1;
  }
  return true;
}

void MinigameBubbles::fire() {
  auto& k = particles();
  // Stopped first so that a burst still running from the last shot begins anew.
  k.stop("CannonCloudEmmiter");
  k.start("CannonCloudEmmiter");
  ui_effects::BounceParams bb;
  bb.times = {75, 75, 75};
  bb.scales = {0.85, 1.1, 1};
  ui_effects::bounce(items["tube_cannon"], bb);
  sound("bub_throw_ball");
  auto tube = items["tube_bubble"];
  double cx, cy;
  // The bubble's centre is converted from the turned cannon to the game's coordinates before it
  // changes parent. After the insert its x and y count in the balls layer, so without the
  // conversion it would jump away from the barrel.
  tube->local_to_content(0, 0, cx, cy);
  double gx, gy;
  content_to_local(cx, cy, gx, gy);
  layers["balls_layer"]->insert(tube);
  tube->x = gx;
  tube->y = gy;
  tube->rotation = 0;
  tube->x_scale = tube->y_scale = 0.8;
  tube->name = "tube_bubble";
  if (auto second = items["second_bubble"]) {
    std::weak_ptr<Node> ws = second;
    // The waiting bubble swells a little and shrinks away while the shot flies; show_new_bubble()
    // builds a new one afterwards.
    transitions.set("ball_add_2", tween(second, {{"xScale", 0.85}, {"yScale", 0.85}}, 100, "", 0, guard([this, ws] {
                                          if (auto s = ws.lock()) transitions.set("ball_add_2", tween(s, {{"xScale", 0.001}, {"yScale", 0.001}}, 100, ""));
                                        })));
  }
  // Squash and stretch on the picture's corners.
  std::weak_ptr<Node> wt = tube;
  transitions.set("squash", tween(tube, {{"path.y1", 3}, {"path.y4", 3}}, 25, "", 0, guard([this, wt] {
                                    if (auto t = wt.lock())
                                      transitions.set("squash", tween(t, {{"path.y1", -2.5}, {"path.y4", -2.5}, {"path.y2", 3}, {"path.y3", 3}}, 75, ""));
                                  })));
  // Towards the top edge of the hint line.
  double hx, hy, tx, ty;
  hint_line_->local_to_content(0, -hint_line_->height() / 2, hx, hy);
  content_to_local(hx, hy, tx, ty);
  // The step is the unit vector to the hint line's end times the speed. An offset of 30 and -40
  // has length 50, so at speed 23 the bubble moves 13.8 across and 18.4 up a step. With no length
  // to divide by, it goes straight up.
  const double len = std::hypot(tx - gx, ty - gy);
  const Json shot = (*data_).value("shot", Json::object());
  // Both speeds are distances per step, not per second, so the higher frame rate takes the smaller
  // one.
  const double speed = rt().fps() >= 60 ? shot.value("speed_60fps", 12.65) : shot.value("speed_30fps", 23.0);
  vx = len > 0 ? (tx - gx) / len * speed : 0;
  vy = len > 0 ? (ty - gy) / len * speed : -speed;
  in_flight = true;
  // The trailing 0 repeats the step until land() cancels the timer.
  timers.set("bubble_shoot", lib_object::timers().after(globals().frame_time, guard([this](const engine::TimerEvent&) { shot_step(); }), 0));
}

void MinigameBubbles::shot_step() {
  auto tube = items["tube_bubble"];
  if (!tube || !in_flight) return;
  const auto b = field();
  tube->x += vx;
  tube->y += vy;
  if (tube->x - 18.5 < b.cx - 150 || tube->x + 18.5 > b.cx + 150) {
    // Reversing vx is enough: the next step goes back by the same amount, to about the x before
    // the wall, so the shot does not reverse twice in a row.
    vx = -vx;
    sound("bub_wall_bounce");
  }
  bool stop = tube->y < b.cy - 152.25;
  for (const auto& o : layers["balls_layer"]->children()) {
    if (stop) break;
    if (o == tube) continue;
    // 27.75 is less than two radii of 18.5, so a shot may overlap its neighbours somewhat and slip
    // through narrow gaps before it sticks. The shot is itself in this layer and has to be left
    // out, or it would stop at once.
    stop = std::hypot(o->x - tube->x, o->y - tube->y) < 27.75;
  }
  if (stop) land();
}

void MinigameBubbles::land() {
  sound("bub_bubble_hit");
  cancel_timer("bubble_shoot");
  in_flight = false;
  auto tube = items["tube_bubble"];
  const double sx = tube->x, sy = tube->y;
  // The colour is taken before it is cleared; an empty loaded_color then tells swap_touch() and
  // set_anim_dots() that the cannon holds nothing.
  const int colour = loaded_color.value_or(1);
  loaded_color.reset();
  const auto at = grid.get_closest_position(sx, sy);
  if (!at) {
    destroy_item("tube_bubble");
    return;
  }
  const auto [r, c] = *at;
  Cell* cell = grid.cell(r, c);
  const std::string key = "game_bubble" + std::to_string(r) + std::to_string(c);
  // The settled bubble appears where the shot stopped and slides to its cell in 100 ms, while the
  // grid counts it as placed at once.
  auto settled = new_bubble(key, colour, sx, sy, *layers["balls_layer"]);
  transitions.set("bubble_set", tween(settled, {{"x", cell->x}, {"y", cell->y}}, 100, "outQuad"));
  cell->color = colour;
  grid.removal_list.clear();
  shot_freed_bird = false;
  const bool popped = grid.check_bubble_destroy(r, c, colour);
  // Only a pop can cut other bubbles loose, so the search for hanging ones is left out without
  // one.
  if (popped) grid.check_bubbles_fall();
  removal_step();
  hit_effect(sx, sy);
  destroy_item("tube_bubble");
  // Tested after the pops: a bubble landing in the last row loses the game only if its cell still
  // holds a colour.
  if (r == kRows && cell->color) {
    game_lost = true;
    death_callback();
    send_action("mng_bubbles_lose_start");
    return;
  }
  const auto next = grid.calculate_new_index(popped, rnd());
  // No colour to draw and a freed bird both end the level; the bird does so even with bubbles left
  // on the board.
  if (next && !shot_freed_bird)
    show_new_bubble(*next);
  else
    level_won();
}

// Sends a ripple out from the impact: the first step takes longer with distance, so far bubbles
// react later. At distance 0, k is 1.5 and the bubble goes through 0.925, 1.0375 and 0.98125 back
// to 1; from 150 on, k is 0 and the size does not change.
void MinigameBubbles::hit_effect(double x, double y) {
  for (const auto& o : layers["balls_layer"]->children()) {
    const double d = std::min(150.0, std::hypot(o->x - x, o->y - y));
    const double k = (150 - d) / 100;
    ui_effects::BounceParams bp;
    bp.name = "transition";
    bp.times = {d + static_cast<double>(rnd()(0, 50)), 175, 125, 100};
    bp.scales = {1 - 0.05 * k, 1 + 0.025 * k, 1 - 0.0125 * k, 1};
    ui_effects::bounce(o, bp);
  }
}

// ---- the frame's callbacks ----

void MinigameBubbles::pause_callback() {
  // This toggles, so callers that want a definite state have to look at paused first, as the two
  // methods below do.
  minigame_scene::toggle_pause(*this, paused, {.particles = true, .listen = [this](bool on) { listen(on); }});
}

void MinigameBubbles::death_callback() {
  cancel_timer("death_delay");
  timers.set("death_delay", lib_object::timers().after(500, guard([this](const engine::TimerEvent&) {
                                                         if (!paused) pause_callback();
                                                         // Pausing stops the particles along with the game;
                                                         // they are released again here, while the rest stays
                                                         // paused for the frame's death dialogue.
                                                         particles().set_frozen(false);
                                                         if (auto u = ui.lock()) u->death_controller();
                                                       })));
}

void MinigameBubbles::continue_callback() {
  if (paused) pause_callback();
  send_action("mng_bubbles_lose_reset");
  game_lost = false;
  // Clears row 8 and everything below it to make room. The bird is placed in row 2 or 3, so this
  // cannot remove it. Node and cell colour go together, or the grid would keep matching bubbles
  // that are no longer drawn.
  for (int r = 8; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c) {
      destroy_item("game_bubble" + std::to_string(r) + std::to_string(c));
      grid.cell(r, c)->color.reset();
    }
  // Drawn after the rows are cleared, so the choice is made from what is still on the board.
  const auto k = grid.calculate_new_index(true, rnd());
  // With no colour left the cannon would hold nothing: the level ends instead.
  if (k)
    show_new_bubble(*k);
  else
    level_won();
}

void MinigameBubbles::destroy() {
  // A second call does nothing. The frame listener goes first, so no frame reaches clouds or bird
  // while they are taken down.
  if (destroyed()) return;
  listen(false);
  dots_.clear();
  clouds_.clear();
  LibObject::destroy();  // the bird among the items
  bird.reset();
}

// Building is kept out of the constructor because create() uses weak_from_this() and create_bird()
// uses shared_from_this(), which work only once a shared_ptr owns the object.
MinigameBubblesPtr new_minigame_bubbles() {
  auto g = std::make_shared<MinigameBubbles>();
  g->create();
  return g;
}

// ---- the scene ----

namespace {

// Ties the game to the minigame frame: make_game() puts it into the view and names birds_freed as
// the count the frame reads.
class BubblesScene : public minigame_scene::MinigameScene {
 public:
  BubblesScene() : MinigameScene("mng_bg_music", true) {}

 protected:
  minigame_scene::GameParts make_game(engine::display::Group& view) override {
    game_ = new_minigame_bubbles();
    view.insert(game_);
    return minigame_scene::game_parts(game_, &MinigameBubbles::birds_freed);
  }
  void after_frame() override {
    // Until this has run the game has no frame interface, which is why the game tests ui.lock()
    // before each use.
    if (game_ && ui()) game_->ui = ui();
  }

 private:
  MinigameBubblesPtr game_;
};

}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  // The factory builds a new scene object each time it is called, so no game state passes from one
  // to the next.
  composer.register_scene(kScene, [] { return std::make_shared<BubblesScene>(); });
}

}  // namespace game::minigame_bubbles
