// The treasure island's play: the throws and when they come, the chest's lid, the contacts, the
// combo and the health, the bomb, the end with its continue, and the pause.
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

// ---- spawning ----

void MinigameTreasureIsland::schedule_spawn(double ms) {
  // The slot spawn0 holds the next tick, and cancelling first leaves one chain of ticks even if
  // this is called while a tick is pending.
  cancel_timer(std::string("spawn0"));
  timers.set("spawn0", lib_object::timers().after(ms, guard([this](const engine::TimerEvent&) { spawn_tick(); })));
}

// Each tick books the next one, raises the difficulty and throws a burst, so the throws go on
// until spawn0 is paused or cancelled. The next gap is drawn with the difficulty from before the
// rise, the burst size with the one after it.
void MinigameTreasureIsland::spawn_tick() {
  const Tables& t = tables();
  const Range gap = spawn_gap(t, difficulty);
  schedule_spawn(static_cast<double>(rnd(gap.low, gap.high)));
  ++spawn_ticks;
  // Rounding to six decimals stops the error of repeated additions from building up: three steps
  // of 0.1 give 0.3 and not 0.30000000000000004. The cap is tested before the step, so the last
  // rise may pass it by less than one step.
  if (difficulty < t.difficulty_cap) difficulty = std::round((difficulty + t.difficulty_step) * 1e6) / 1e6;
  const int n = static_cast<int>(rnd(1, burst_max(t, difficulty)));
  for (int i = 1; i <= n; ++i) {
    const std::string key = "spawn" + std::to_string(i);
    cancel_timer(key);
    // The first throw has no delay and the others follow at equal distances: with burst_apart at
    // 200, three throws come after 0, 200 and 400. A throw still waiting in the same slot from an
    // earlier burst is cancelled first.
    timers.set(key, lib_object::timers().after((i - 1) * t.burst_apart, guard([this](const engine::TimerEvent&) { add_item(); })));
  }
}

void MinigameTreasureIsland::pause_spawns(bool on) {
  auto& ts = lib_object::timers();
  // Slot 0 is the next tick and the slots from 1 up are the throws of a burst. burst_timers has to
  // be at least the largest burst, or its last throws would run on through a pause.
  for (int i = 0; i <= tables().burst_timers; ++i)
    if (const auto id = timers.get("spawn" + std::to_string(i))) {
      if (on) ts.pause(id);
      else ts.resume(id);
    }
}

void MinigameTreasureIsland::add_item() {
  const Tables& t = tables();
  const int draw = static_cast<int>(rnd(1, 100));
  // The count goes up before is_bomb sees it, so it includes this throw, and a bomb sets it back
  // to 0.
  ++items_since_bomb;
  const bool bomb = is_bomb(t, difficulty, draw, items_since_bomb);
  // A separate draw, made only when the throw is no bomb. The comparison is strict: with a chance
  // of 10, the draws 1 to 9 give health.
  const bool healing = !bomb && rnd(1, 100) < t.health_chance;
  std::string type;
  if (bomb) {
    type = "bomb";
    items_since_bomb = 0;
  } else if (healing) {
    type = "health";
  } else {
    // The type is at once the pool's key, the node's tag and the picture's file name. Each kind of
    // gold is pooled apart, so a reused item already shows the right picture.
    type = "gold" + std::to_string(rnd(1, t.gold_kinds));
  }
  auto item = std::dynamic_pointer_cast<Item>(take_from_pool(type));
  if (!item) {
    const Json& it = sec(t.doc, "items");
    item = std::make_shared<Item>();
    item->type = type;
    item->props["type"] = type;
    item->bomb = bomb;
    item->health = healing;
    item->name = type;
    if (bomb) {
      const Json& bs = sec(t.doc, "bomb_sheet");
      auto sheet = d::ImageSheet::make(std::string(kImages) + sec(it, "bomb").value("image", "bomb.png"), bs);
      auto sprite = std::make_shared<d::Sprite>(sheet, Json::array({bs["sequence"]}));
      sprite->name = "bomb_sprite";
      sprite->x = sec(it, "bomb").value("x", 8.0);
      sprite->y = sec(it, "bomb").value("y", -2.0);
      sprite->set_sequence("bomb");
      sprite->play();
      item->insert(sprite);
      item->sprite = sprite;
      item->items["sprite"] = sprite;
    } else if (healing) {
      const Json& h = sec(it, "health");
      item->insert(picture(std::string(kImages) + h.value("image", "health.png"), h.value("width", 35.0), h.value("height", 50.0),
                           "health_image"));
    } else {
      const Json& gd = sec(it, "gold");
      item->insert(picture(std::string(kImages) + type + ".png", gd.value("width", 33.0), gd.value("height", 33.0), type + "_image"));
    }
    layer("game_front")->insert(item);
    ph::BodyDef def;
    def.gravity_scale = bomb ? t.bomb_gravity_scale : 1;
    // A sensor reports its contacts without pushing anything, so items fly through one another and
    // the chest. Catching and sinking are decided in item_contact.
    item->body = world().add_body(item, def, {ph::FixtureDef::circle(t.item_radius).with(0, 0, 0).sensor()});
    if (item->body) {
      // The item holds the body and the body holds this callback, so both the item and the scene
      // are captured weakly and checked again on each contact.
      std::weak_ptr<Item> wi = item;
      std::weak_ptr<d::Node> self = weak_from_this();
      item->body->collision = [this, self, wi](const ph::CollisionEvent& e) {
        auto alive = self.lock();
        auto i = wi.lock();
        if (!alive || !i || destroyed() || !e.other_node) return;
        const std::string tag = pool_type(*e.other_node);
        // The end of a contact that began before the item was thrown again is not this
        // throw's: a piece taken back at once leaves the sea only when the launch moves it.
        if (e.phase == ph::Phase::began) i->touching.insert(tag);
        else if (i->touching.erase(tag) == 0) return;
        // The end of a contact is passed on as well as its start. An item that met the pickup area
        // too low or with the lid shut is thus judged once more as it leaves.
        item_contact(i, tag);
      };
    }
    pools_->adopt(item);
    // Items are added here once, when they are built, and stay listed while they wait in the pool.
    // The bomb's push therefore has to filter out those not in flight.
    all_items_.push_back(item);
  }
  // New and reused items both pass through launch, whose first act is to reset the item. Anything
  // left over from the last throw has to be cleared before the item can be caught again.
  launch(*item);
  layer("game_front")->insert(item);  // on top
  layer("game_front")->to_front(item.get());
  if (touch_area) layer("game_front")->to_front(touch_area.get());
}

// Chooses a side, a start, a target and an angle at random, lets solve_launch work out the
// velocity, and gives the result to the body.
void MinigameTreasureIsland::launch(Item& item) {
  const Tables& t = tables();
  const auto& L = t.launch;
  item.reset();
  // Left is chosen only when it is behind by more than side_lead. With a lead of 1 the first
  // throws go right, right, left, right, left: from then on the sides alternate.
  const bool left = left_throws - right_throws < -L.side_lead;
  if (left) ++left_throws;
  else ++right_throws;
  const double o = static_cast<double>(rnd(static_cast<long long>(L.offset_min), static_cast<long long>(L.offset_max)));
  // A taller view starts the throw higher up: with H at 580 and a shift divisor of 2 the start
  // moves up by 50. At a height of 480 there is no shift.
  const double y0 = static_cast<double>(rnd(static_cast<long long>(L.start_y_min), static_cast<long long>(L.start_y_max))) -
                    (H - 480) / L.start_y_shift_per;
  // The further outside an item starts, the lower the largest angle: with angle_high 60, an offset
  // of 40 and a divisor of 10 the limit is 56. The table's values must keep this limit at or above
  // angle_low.
  const double a = static_cast<double>(
      rnd(static_cast<long long>(L.angle_low), static_cast<long long>(std::floor(L.angle_high - o / L.angle_offset_per))));
  const auto near = static_cast<long long>(L.target_near), far = static_cast<long long>(L.target_far);
  double x0 = 0, target = 0, angle = 0, s = 0;
  // The two sides mirror each other: the start lies beyond the edge, the target past the centre on
  // the far side, and angle and speed change sign together.
  if (left) {
    x0 = -o;
    target = CX + static_cast<double>(rnd(near, far));
    angle = -a;
    s = L.speed;
  } else {
    x0 = W + o;
    target = CX - static_cast<double>(rnd(near, far));
    angle = a;
    s = -L.speed;
  }
  const Launch plan = solve_launch(t, x0, y0, target, angle, s);
  item.x = x0;
  item.y = y0;
  item.props["target_x"] = target;
  if (item.body) {
    item.body->set_gravity_scale(item.bomb ? t.bomb_gravity_scale : 1);
    item.body->set_position(x0, y0);
    // The plan counts in pixels per step and the body in seconds: 2 per step at 30 steps per
    // second becomes 60.
    item.body->set_linear_velocity(L.steps_per_second * plan.vx, L.steps_per_second * plan.vy);
    // A body that was stopped at the water may have fallen asleep in the pool, and a sleeping body
    // would not be moved by the simulation.
    item.body->set_awake(true);
  }
}

// ---- the lid ----

void MinigameTreasureIsland::set_lid(bool open) {
  if (!chest) return;
  if (auto o = chest->find("chest_top_opened")) o->alpha = open ? 1 : 0;
  if (auto c = chest->find("chest_top_closed")) c->alpha = open ? 0 : 1;
}

// Holding a finger down keeps the lid open and lets items be caught, and lifting it ends both.
// Touches during a lock or pause are used up without effect, including the lift, which is why
// on_bomb_caught lets go of the finger itself.
bool MinigameTreasureIsland::touch(const engine::TouchEvent& e) {
  if (locked || paused) return true;
  if (e.phase == engine::TouchPhase::began) {
    if (touch_area) touch_area->set_focus(e.id);
    // The latest finger is the one that counts. Lifting another leaves the lid as it is, because
    // the ids are compared below.
    touch_id_ = e.id;
    set_lid(true);
    catching = true;
    // Caught items are moved into this layer, so they are seen falling inside the chest only while
    // it is open.
    layer("game")->is_visible = true;
  } else if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && touch_id_ && *touch_id_ == e.id) {
    if (touch_area) touch_area->release_focus(e.id);
    touch_id_.reset();
    set_lid(false);
    catching = false;
    layer("game")->is_visible = false;
    const auto& idle = sec(sec(tables().doc, "pet"), "idle");
    if (idle.is_array() && !idle.empty())
      pet_clip(idle[static_cast<std::size_t>(rnd(1, static_cast<long long>(idle.size())) - 1)].get<std::string>(), true, true);
  }
  return true;
}

// ---- contacts ----

void MinigameTreasureIsland::item_contact(const ItemPtr& item, const std::string& tag) {
  // Several contacts can arrive for one item. Once it is caught or hidden the later ones are
  // ignored, so it cannot score or cost health twice.
  if (!item || !item->is_visible || item->picked) return;
  const Tables& t = tables();
  const bool gold = item->type.rfind("gold", 0) == 0;
  if (tag == "pickup") {
    // The item's centre has to be centre_margin or more above the rim, and y grows downwards. With
    // the chest front at 400, a rim of 30 and a margin of 5, an item at 365 is caught and one at
    // 366 is missed.
    const double line = (chest_front ? chest_front->y : 400) - t.lid_rim;
    if (!catching || item->y + t.centre_margin > line) {
      // Missing gold ends the combo here already, before it reaches the water. A bomb or health
      // item passing by leaves the combo alone.
      if (gold) update_combo(false);
      return;
    }
    // Caught: it falls on inside the chest, out of sight under the mask.
    item->picked = true;
    layer("game")->insert(item);
    const double ix = item->x, iy = item->y;
    if (item->bomb) {
      update_combo(false);
      new_explosion(ix, iy);
      for (const auto& other : all_items_) {
        // Only items still in flight are pushed: the list also holds those waiting in the pool,
        // and caught ones have left the front layer.
        if (other == item || !other->is_visible || other->picked || other->parent() != layer("game_front").get()) continue;
        // The push weakens with height above the bomb. With a start of 10, a divisor of 20 and a
        // most of 6, an item 60 above gets 10 - 3 = 7 and one 200 above gets 4. An item below the
        // bomb gets more than 10.
        const double f = t.push_start - std::min((iy - other->y) / t.push_per, t.push_most);
        // Items go sideways away from the centre of the view, whichever side of the bomb they are
        // on, and the negative y sends them up.
        if (other->body) other->body->apply_force(other->x < CX ? -f / t.push_across : f / t.push_across, -f / t.push_up, ix, iy);
        std::weak_ptr<Item> wo = other;
        auto& ts = lib_object::timers();
        // An item may be pushed again while its timer from an earlier bomb runs. Cancelling that
        // one leaves a single timer per item in keyed_.
        if (auto it = keyed_.find(other.get()); it != keyed_.end()) ts.cancel(it->second);
        const auto id = ts.after(t.push_recycle, guard([this, wo](const engine::TimerEvent&) {
          if (auto o = wo.lock()) {
            keyed_.erase(o.get());
            o->is_visible = false;
            return_to_pool(o);
          }
        }));
        ts.own(id, static_cast<const d::Node*>(this));
        keyed_[other.get()] = id;
      }
      on_bomb_caught();
    } else if (gold) {
      // The combo rises before the points are worked out, so the first piece is scored with a
      // combo of 1 and not 0.
      update_combo(true);
      const auto& cs = sec(sec(t.doc, "effects"), "catch_sounds");
      if (cs.is_array() && !cs.empty()) sound(cs[static_cast<std::size_t>(rnd(1, static_cast<long long>(cs.size())) - 1)].get<std::string>());
      const int points = gold_points(t, difficulty, combo);
      score += points;
      if (auto u = ui.lock()) {
        const Json& pp = sec(t.doc, "popup");
        minigame_lib_ui::MinigameUi::Notice n;
        n.inc_score = points;
        n.group = layer("front");
        n.x = ix;
        n.y = iy;
        n.size = pp.value("size", 15.0);
        n.fade = pp.value("fade", 175.0);
        n.distance = pp.value("distance", 20.0);
        u->set_score_text(score, n);
      }
    } else if (item->health) {
      sound(sec(sec(t.doc, "effects"), "health_sound").is_string() ? sec(sec(t.doc, "effects"), "health_sound").get<std::string>()
                                                                    : "treas_catch_health");
      // change_health takes its amount off, so a negative one heals. Health stops at 100: 95 with
      // a bonus of 10 gives 100.
      change_health(-t.health_bonus, "health");
    }
    if (!item->bomb) new_sparkle(ix, iy + sec(sec(t.doc, "effects"), "sparkle").value("dy", 10.0));
    std::weak_ptr<Item> wi = item;
    item->cancel_timer(std::string("recycle"));
    // The caught item keeps falling for recycle_caught before it goes back. The timer sits on the
    // item itself, hence the weak pointer.
    item->timers.set("recycle", lib_object::timers().after(t.recycle_caught, guard([this, wi](const engine::TimerEvent&) {
      if (auto i = wi.lock()) return_to_pool(i);
    })));
    return;
  }
  if (tag == "water") {
    if (gold) {
      // This looks ahead to the loss on the next line and has to come before it: afterwards health
      // would already be lower and the damage would be counted twice. With health 10 and a damage
      // of 10 the flying items are cleared.
      if (health - t.miss_damage <= 0) clear_flying(t.clear_after);
      change_health(t.miss_damage, "gold");
    }
    new_splash(*item);
    const auto& ss = sec(sec(t.doc, "effects"), "splash").value("sounds", Json::array());
    if (ss.is_array() && !ss.empty()) sound(ss[static_cast<std::size_t>(rnd(1, static_cast<long long>(ss.size())) - 1)].get<std::string>());
    item->is_visible = false;
    if (item->body) item->body->set_linear_velocity(0, 0);
    return_to_pool(item);
    return;
  }
  // An item already lying in the pool can still report this contact, and the check keeps it from
  // being handed back a second time.
  if (tag == "outside" && !pools_->waiting(*item)) {
    item->is_visible = false;
    return_to_pool(item);
  }
}

void MinigameTreasureIsland::clear_flying(double after_ms) {
  cancel_timer(std::string("clear_flying"));
  timers.set("clear_flying", lib_object::timers().after(after_ms, guard([this](const engine::TimerEvent&) {
    std::vector<d::NodePtr> out;
    // The nodes are gathered first and returned afterwards, so the walk does not depend on the
    // layer's children staying as they are. Sparkles and splashes carry a type too and are cleared
    // with the items.
    for (const auto& c : layer("game_front")->children())
      if (c != chest_front && c != touch_area && !pool_type(*c).empty()) out.push_back(c);
    for (const auto& c : out) {
      c->is_visible = false;
      return_to_pool(c);
    }
  })));
}

// ---- combo and health ----

void MinigameTreasureIsland::update_combo(bool rise) {
  const Json& ct = sec(tables().doc, "combo_text");
  auto text = std::dynamic_pointer_cast<d::Text>(combo_text);
  const double fade = ct.value("fade", 250.0);
  if (rise) {
    ++combo;
    if (text) {
      text->text = std::to_string(combo) + languages::get_text("mng_combo");
      // The text needs to fade in only at the first piece, since it is already showing for the
      // later ones. The fade out uses the same slot, so the newer of the two takes over.
      if (combo == 1) transitions.set("combo_fade", tween(text, {{"alpha", 1}}, fade));
      const double s = ct.value("pulse_scale", 1.2), pt = ct.value("pulse_time", 200.0);
      std::weak_ptr<d::Text> wt = text;
      // The pulse has two halves in one slot: when the growth ends, its callback sets the way back
      // to 1. The text is held weakly and the scene is checked because both may be gone by then.
      transitions.set("combo_pulse", tween(text, {{"xScale", s}, {"yScale", s}}, pt, {}, [this, wt, pt] {
                        if (auto t = wt.lock(); t && !destroyed()) transitions.set("combo_pulse", tween(t, {{"xScale", 1}, {"yScale", 1}}, pt));
                      }));
    }
    return;
  }
  // With no combo running the text is already out or fading, so a further miss does not start the
  // fade again.
  if (combo <= 0) return;
  combo = 0;
  if (text) transitions.set("combo_fade", tween(text, {{"alpha", 0}}, fade));
}

void MinigameTreasureIsland::set_bar() {
  auto u = ui.lock();
  if (!u || !u->bar_fill) return;
  // Health of 45 gives a scale of 0.45. An empty bar gets 0.001, which keeps the scale above zero.
  u->bar_fill->x_scale = health > 0 ? std::min(1.0, health / 100) : 0.001;
}

// Takes damage as a positive amount and healing as a negative one. The cause only decides how long
// the end waits in death_callback.
void MinigameTreasureIsland::change_health(double amount, const std::string& cause) {
  health = std::min(100.0, health - amount);
  if (health >= 0) set_bar();
  // A blow can take health below 0, for example 10 - 25 = -15, and then the line above has left
  // the bar alone, so it is emptied here. out_of_health lets the end begin once until
  // continue_callback clears it.
  if (health <= 0 && !out_of_health) {
    set_bar();
    death_callback(cause);
  }
}

// ---- the bomb ----

void MinigameTreasureIsland::on_bomb_caught() {
  const Tables& t = tables();
  const auto& hit = sec(sec(t.doc, "pet"), "hit");
  if (hit.is_array() && !hit.empty())
    pet_clip(hit[static_cast<std::size_t>(rnd(1, static_cast<long long>(hit.size())) - 1)].get<std::string>(), false);
  // The throws stop and input is locked for lock_time. The timer below then shuts the lid, unlocks
  // and lets the throws go on with the time they had left.
  pause_spawns(true);
  // The finger is let go here because touch ignores its lift while locked is set. Otherwise the
  // touch area would keep the focus and the id would remain.
  if (touch_area && touch_id_) touch_area->release_focus(static_cast<int>(*touch_id_));
  touch_id_.reset();
  locked = true;
  catching = false;
  change_health(t.bomb_damage, "bomb");
  cancel_timer(std::string("lose_life"));
  timers.set("lose_life", lib_object::timers().after(t.lock_time, guard([this](const engine::TimerEvent&) {
    timers.erase("lose_life");
    set_lid(false);
    locked = false;
    pause_spawns(false);
  })));
}

// ---- end and continue ----

void MinigameTreasureIsland::death_callback(const std::string& cause) {
  // Set at once and not when the timer fires, since more gold may reach the water in between and
  // would start the end again.
  out_of_health = true;
  const Tables& t = tables();
  cancel_timer(std::string("show_over"));
  timers.set("show_over", lib_object::timers().after(cause == "bomb" ? t.end_after_bomb : t.end_after_gold,
                                                       guard([this](const engine::TimerEvent&) {
                                                         timers.erase("show_over");
                                                         mini.debug("out of health");
                                                         if (auto u = ui.lock()) u->death_controller();
                                                         // The lock is lifted before the pause is toggled. If
                                                         // it stayed on, pause_callback would hold the throws
                                                         // again when the game continues.
                                                         locked = false;
                                                         if (!paused) {
                                                           pause_spawns(false);
                                                           pause_callback();
                                                           // Remembers that this pause was made by the end of
                                                           // the game and not by the player, so that
                                                           // continue_callback knows whether it has one to
                                                           // undo.
                                                           resume = true;
                                                         }
                                                       })));
}

void MinigameTreasureIsland::continue_callback() {
  if (resume) {
    pause_callback();
    resume = false;
  } else {
    pause_spawns(false);
  }
  // Cleared after pause_callback, which reads it to choose freeze. Both the pause at the end of
  // the game and its undoing thus run with the same setting.
  out_of_health = false;
  // Always back to full health, however far the last blow took it below 0.
  health = 100;
  set_bar();
}

void MinigameTreasureIsland::pause_callback() {
  // One call pauses and the next resumes: toggle_pause changes paused, and the lines after it read
  // the new state. The flag's waving amount is taken from the table each time, so it can be put
  // back after having been 0.
  const double amount = sec(sec(sec(sec(tables().doc, "scenery"), "island"), "flag"), "effect").value("amount", 0.07);
  mini.toggle_pause(*this, paused,
                    {.world = true, .particles = true, .freeze = !out_of_health, .listen = [this](bool on) { listen(on); }});
  // A bomb lock still running keeps the throws waiting for its remaining time.
  if (!paused && locked) pause_spawns(true);
  if (flag_) flag_->effect.set("amount", paused ? 0.0 : amount);
}

}  // namespace game::minigame_treasure_island
