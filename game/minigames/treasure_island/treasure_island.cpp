/*
 * Sets up one round of the game, moves its scenery and pet frame by frame, and takes everything
 * down again. The scene's factory makes the object and then calls `create()`, which goes in a
 * fixed order: layers, pools, physics world, scenery with its static bodies, then the frame
 * listener, the first spawn and the touch area. From there `frame()` does the drifting, while the
 * pet's excitement runs on a timer that sets itself again. Thrown pieces go back through
 * `return_to_pool()`, which shares the map of timers keyed by piece with `destroy()`, so that no
 * timer outlives the throw or the game it was set for.
 */
#include "game/minigames/treasure_island/treasure_island.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/pool.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/treasure_island/internal.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_treasure_island {

using namespace detail;

// ---- the thrown item ----

void Item::reset() {
  // Wipes what the last throw left behind, since items are used again from the pool: a stale
  // `picked` or an old tag in `touching` would count against the new throw. The type and the bomb
  // and health flags stay, as an item keeps its kind for life.
  picked = false;
  touching.clear();
  is_visible = true;
  // An item may have no body, as after `destroy()` has let go of them. Speed and spin are zeroed
  // so that the next launch does not start with the motion of the last.
  if (body) {
    body->set_linear_velocity(0, 0);
    body->set_angular_velocity(0);
    body->set_sensor(true);
  }
  rotation = static_cast<double>(rnd(1, 360));
}

// ---- the game ----

MinigameTreasureIsland::MinigameTreasureIsland() { name = kScene; }

void MinigameTreasureIsland::sound(const std::string& n) {
  // Logged before it is played, with the newest last; the 65th entry pushes out the oldest, so a
  // long game does not grow the list.
  sounds_played.push_back(n);
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(n);
}

void MinigameTreasureIsland::pet_clip(const std::string& clip, bool loop, bool queued) {
  // Logged even when there is no pet, so the list holds the clips asked for, not those that were
  // shown.
  clips_played.push_back(clip);
  if (clips_played.size() > 64) clips_played.erase(clips_played.begin());
  if (!dog) return;
  if (queued) dog->queue_clip(0, clip, loop);
  else dog->play_clip(0, clip, loop);
}

// Kept apart from the constructor because it needs `weak_from_this()`, which stays empty until a
// shared_ptr owns the object.
void MinigameTreasureIsland::create() {
  const Tables& t = tables();
  const auto b = minigame_scene::view_bounds(true);
  W = b.W;
  H = b.H;
  CX = b.cx;
  CY = b.cy;
  score = t.start_score;
  combo = int(t.start_combo);
  difficulty = t.start_difficulty;
  health = t.start_health;
  const Json& sc = sec(t.doc, "scenery");
  const std::string game_dir = kImages;

  // 1. The layers, the offset, the hidden pool layer and the clouds' alpha.
  for (const char* l : {"background", "clouds", "islands", "ships", "back", "middle", "game_back", "game", "game_front", "front",
                        "recycled"})
    add_layer(l)->name = l;
  // A quarter of the difference in height becomes the game's own y: a view 480 high gives (480 -
  // 704) / 4 = -56, one of 704 gives 0.
  y = (H - t.offset_base) / t.offset_per;
  layer("recycled")->is_visible = false;
  layer("clouds")->alpha = 0.5;
  // Needs the "recycled" layer, so it comes after the loop that adds the layers. Until this line
  // `take_from_pool()` answers null and `pool_size()` zero.
  pools_ = std::make_unique<minigame_pool::Pools>(*this, layer("recycled"), kPrefix, minigame_pool::Parking{-200, 1000});

  // 2. The clouds, then the mask over the caught items.
  load_clouds();
  const Json& m = sec(t.doc, "mask");
  auto g = layer("game");
  g->set_mask(m.value("image", std::string()));
  if (g->mask) {
    g->mask->x = CX;
    g->mask->y = m.value("y", 325.0);
    g->mask->x_scale = m.value("x_scale", 2.0);
  }
  // Only this layer starts hidden. The chest and the touch area sit in "game_back" and
  // "game_front", so they are not hidden with it.
  g->is_visible = false;

  // 3. The world.
  if (const auto* row = minigame_scene::scene_row(kScene)) physics_running = minigame_scene::start_game_physics(*row);

  // 4. The scenery, the ship, the pet and the chest.
  {
    auto bg = picture(game_dir + sec(sc, "bg").value("image", "bg.png"), W, H, "bg_1", CX, CY);
    layer("background")->insert(bg);
    items["bg_1"] = bg;
    bg->props["type"] = "outside";
    const Json& o = sec(sec(t.doc, "static_bodies"), "outside");
    const Json box = o.value("box", Json::array({300, 20}));
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    // The fixture takes half sizes, so a box of 300 by 20 goes in as 150 and 10. The last number
    // sets it 400 below the picture's centre, at y 640 in a view 480 high.
    world().add_body(bg, def, {ph::FixtureDef::box(box[0].get<double>() / 2, box[1].get<double>() / 2, 0, 400)});

    const Json& sb = sec(sc, "sea_back");
    auto sea_back = picture(game_dir + sb.value("image", "sea_back.png"), W, sb.value("height", 184.0), "sea_back", CX,
                            sb.value("bottom", 524.0));
    // Makes y the lower edge, which is why the table gives a bottom: 184 high at 524 covers 340 to
    // 524.
    sea_back->anchor_y = 1;
    layer("background")->insert(sea_back);
    items["sea_back"] = sea_back;
  }
  init_stars_particles();
  add_island();  // the far islands, the back layer with the island, the sea front and the rings
  new_ship();
  // Before the chest, because both go into "game_back" and the later one is drawn in front.
  create_character();
  {
    const Json& ch = sec(sc, "chest");
    chest = std::make_shared<d::Group>();
    chest->name = "chest";
    chest->x = CX;
    chest->y = ch.value("y", 400.0);
    chest->props["type"] = "pickup";
    // Each part is a row of name, width, height, y within the chest and alpha. Nothing in
    // `read_tables` checks these rows, so an entry of the wrong type throws here.
    for (const auto& p : ch.value("parts", Json::array())) {
      auto i = picture(game_dir + p[0].get<std::string>() + ".png", p[1].get<double>(), p[2].get<double>(), p[0].get<std::string>(),
                       0, p[3].get<double>());
      i->alpha = p[4].get<double>();
      chest->insert(i);
    }
    layer("game_back")->insert(chest);
    items["chest"] = chest;
    const Json& pk = sec(sec(t.doc, "static_bodies"), "pickup");
    const Json box = pk.value("box", Json::array({120, 4}));
    // Only the second entry of the centre is used. The first is a word, not a number, and the body
    // gets x offset 0 from the chest, which already stands at CX.
    const double cy = pk.value("centre", Json::array({"CX", 370}))[1].get<double>();
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    // Turns the centre from view coordinates into an offset from the chest: 370 - 400 = -30, so
    // the thin plate lies 30 above the chest's own y.
    world().add_body(chest, def, {ph::FixtureDef::box(box[0].get<double>() / 2, box[1].get<double>() / 2, 0, cy - chest->y)});
    const Json f = ch.value("front", Json::array({"chest_front", 106, 69}));
    chest_front = picture(game_dir + f[0].get<std::string>() + ".png", f[1].get<double>(), f[2].get<double>(), "chest_front", CX,
                          chest->y);
    layer("game_front")->insert(0, chest_front);
    items["chest_front"] = chest_front;
  }

  // 5. The per-frame update, the combo text and the spawn timer.
  listen(true);
  {
    const Json& ct = sec(t.doc, "combo_text");
    auto text = std::make_shared<d::Text>("1" + languages::get_text("mng_combo"),
                                          utils::text_field(globals().curr_lang, "font_name"), ct.value("size", 16.0));
    text->name = "combo_text";
    text->align = d::TextAlign::center;
    text->x = CX;
    text->y = CY + ct.value("dy", -50.0);
    // Present from the start but fully transparent, so the wording given above is only a first
    // filling.
    text->alpha = 0;
    layer("front")->insert(text);
    items["combo_text"] = text;
    combo_text = text;
  }
  schedule_spawn(t.spawn_first);

  // 6. The particles, then the touch area on top.
  init_explosion_particles();
  auto area = std::make_shared<d::Rect>(W, H);
  area->name = "touch";
  area->x = CX;
  area->y = CY;
  area->is_visible = false;
  // An invisible node gets no touches by default; this lets the area receive them without being
  // drawn. It covers the whole view, so a finger may go down anywhere.
  area->is_hit_testable = true;
  layer("game_front")->insert(area);
  items["touch"] = area;
  touch_area = area;
  // A weak pointer, because the area belongs to the game: a strong one in its listener would make
  // a cycle and keep the game alive. Once the game is gone or destroyed, a late touch is answered
  // with true and goes no further.
  std::weak_ptr<d::Node> self = weak_from_this();
  touch_listener_ = area->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    return alive && !destroyed() ? touch(e) : true;
  });
  mini.debug("started, W " + std::to_string(W) + " H " + std::to_string(H));
}

void MinigameTreasureIsland::listen(bool on) {
  // The callback holds a bare `this`, which is why `destroy()` switches it off before it drops
  // anything that `frame()` uses.
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo& f) { frame(f); });
}

// ---- pools ----

void MinigameTreasureIsland::return_to_pool(const d::NodePtr& piece) {
  // A piece already waiting is left alone, so handing it back twice does not put it in the pool
  // twice.
  if (!piece || !pools_ || pools_->waiting(*piece)) return;
  // The game's timers kept for the piece go with it: the push after a bomb, the catch's recycle.
  auto& ts = lib_object::timers();
  // Without this a timer set for the last throw could fire after the piece has been taken out
  // again, and act on the new throw.
  if (auto it = keyed_.find(piece.get()); it != keyed_.end()) {
    ts.cancel(it->second);
    keyed_.erase(it);
  }
  if (auto o = std::dynamic_pointer_cast<lib_object::LibObject>(piece)) o->cancel_timer(std::string("recycle"));
  if (!pools_->give_back(piece)) return;
  // Waits without falling; the next launch gives it its weight back.
  if (auto b = world().body_of(piece.get())) b->set_gravity_scale(0);
}

d::NodePtr MinigameTreasureIsland::take_from_pool(const std::string& type) { return pools_ ? pools_->take(type) : nullptr; }

std::size_t MinigameTreasureIsland::pool_size(const std::string& type) const { return pools_ ? pools_->count(type) : 0; }

// ---- the pet ----

void MinigameTreasureIsland::create_character() {
  const Json& p = sec(tables().doc, "pet");
  dog = minigame_figure::create_character(kScene);
  // The game runs on without a pet: `frame()`, `pet_clip()` and `schedule_excitement()` each test
  // `dog` themselves.
  if (!dog) return;
  dog->name = "dog";
  dog->x = CX;
  dog->y = p.value("y", 388.0);
  dog->x_scale = dog->y_scale = p.value("scale", 0.8);
  layer("game_back")->insert(dog);
  items["dog"] = dog;
  const Json& ex = sec(p, "excitement");
  const Json first = ex.value("first", Json::array({2000, 4000}));
  schedule_excitement(static_cast<double>(rnd(first[0].get<long long>(), first[1].get<long long>())));
}

void MinigameTreasureIsland::schedule_excitement(double ms) {
  if (!dog) return;
  // Drops the pending timer first, so a second call replaces the wait and does not start another
  // chain beside it.
  dog->cancel_timer(std::string("animations"));
  std::weak_ptr<d::Node> self = weak_from_this();
  dog->timers.set("animations", lib_object::timers().after(ms, guard([this](const engine::TimerEvent&) {
    const Json& p = sec(tables().doc, "pet");
    const Json& ex = sec(p, "excitement");
    const Json lo = ex.value("low", Json::array({2000, 5, 1000})), hi = ex.value("high", Json::array({4000, 10, 2500}));
    // The wait shortens as the combo grows, each end down to its own floor: 2000 to 4000 ms
    // without a combo, 1500 to 3000 at 100, and 1000 to 2500 from 200 on.
    const auto low = static_cast<long long>(std::max(lo[0].get<double>() - lo[1].get<double>() * combo, lo[2].get<double>()));
    const auto high = static_cast<long long>(std::max(hi[2].get<double>(), hi[0].get<double>() - hi[1].get<double>() * combo));
    // Set again before the clip is considered, so the chain goes on even when nothing is played.
    // The inner max keeps the range from turning over if the table's floors cross.
    schedule_excitement(static_cast<double>(rnd(low, std::max(low, high))));
    const Json& clips = sec(p, "excited");
    // The combo and `catching` are read when the timer fires, not when it was set, so a combo lost
    // in the meantime keeps the pet calm.
    if (catching && combo > 0 && clips.is_array() && !clips.empty())
      pet_clip(clips[static_cast<std::size_t>(rnd(1, static_cast<long long>(clips.size())) - 1)].get<std::string>(), false);
  })));
}

// ---- each frame ----

void MinigameTreasureIsland::frame(const engine::FrameInfo& f) {
  if (paused) return;
  if (dog) dog->step(f.time_ms);
  const double wrap = drift_.wrap;
  // A rate of zero would divide by zero below, so 60 stands in until there is a measured one.
  const double fps = rt().fps() > 0 ? rt().fps() : 60;
  for (auto& cl : clouds_) {
    // Speeds are meant per frame at `at_fps`. With 30 there, a cloud of speed 1 moves half a unit
    // per frame at 60 fps and a whole one at 30, which is 30 units a second either way.
    cl.node->x += cl.speed * drift_.at_fps / fps;
    bool wrapped = false;
    // Both edges are tested because a speed may have either sign. The comparisons are strict, so a
    // cloud set exactly on the far edge is not sent straight back in the same place.
    if (cl.node->x < -wrap) {
      cl.node->x = W + wrap;
      wrapped = true;
    } else if (cl.node->x > W + wrap) {
      cl.node->x = -wrap;
      wrapped = true;
    }
    // Drawn around `base_y` and not the current y, so a cloud does not wander off over many
    // crossings.
    if (wrapped && cl.high) cl.node->y = cl.base_y + static_cast<double>(rnd(drift_.high_jitter[0], drift_.high_jitter[1]));
  }
  if (ship_) {
    const double range = drift_.ship_range;
    ship_->x += ship_speed_;
    bool wrapped = false;
    if (ship_->x < -range) {
      ship_->x = W + range;
      wrapped = true;
    } else if (ship_->x > W + range) {
      ship_->x = -range;
      wrapped = true;
    }
    if (wrapped) {
      // Runs before the height is set, so the new y stands whatever the reset does. With the
      // default base of 362 the ship comes back between 360 and 364.
      reset_ship();
      ship_->y = ship_base_y_ + static_cast<double>(rnd(drift_.ship_jitter[0], drift_.ship_jitter[1]));
    }
  }
}

// ---- leaving ----

void MinigameTreasureIsland::destroy() {
  // Makes a second call harmless; the listeners, timers and world are given up once only.
  if (destroyed()) return;
  listen(false);
  if (touch_listener_ && touch_area) touch_area->remove_touch_listener(touch_listener_);
  touch_listener_ = 0;
  auto& ts = lib_object::timers();
  // Cancelled before the map is cleared, since the ids in it are the only hold on these timers
  // here.
  for (const auto& [node, id] : keyed_) ts.cancel(id);
  keyed_.clear();
  // The effects went with the scene's clean-up, which removes every type and emitter once.
  for (auto& i : all_items_) i->body.reset();
  all_items_.clear();
  clouds_.clear();
  rings_.clear();
  LibObject::destroy();
  // After the base class's clean-up. From here on `return_to_pool()` does nothing, because it
  // tests `pools_` first.
  pools_.reset();
  if (physics_running) minigame_scene::reset_game_physics();
  physics_running = false;
}

MinigameTreasureIslandPtr new_minigame_treasure_island() {
  auto g = std::make_shared<MinigameTreasureIsland>();
  g->create();
  return g;
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // The row turns the view and the frame; the game object runs its own physics world.
  composer.register_scene(kScene, [] {
    // The table's error goes in as a function, like the game's factory, so registering the scene
    // reads no table and builds no game.
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameTreasureIsland>>(
        "pirate_bg_music", [] { return new_minigame_treasure_island(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_treasure_island
