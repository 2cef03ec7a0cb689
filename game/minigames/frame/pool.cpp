/*
 * Holds pieces that have left play in one queue per name and hands them out again in the order
 * they came. The set of waiting pieces mirrors the queues, so giving back and taking must change
 * both together. Parking runs as a zero-delay timer in the owner's slots, which taking a piece
 * cancels. Taking does not undo the hiding, the sensor flag or the move to the recycle layer; the
 * taker has to.
 */
#include "game/minigames/frame/pool.hpp"

#include <cmath>
#include <sstream>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/globals.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_pool {

namespace {

// Null without a runtime or while physics is stopped, so pieces can be pooled in games that run no
// physics.
engine::physics::World* world() {
  auto* rt = globals().rt;
  if (!rt) return nullptr;
  auto& w = rt->single<engine::physics::World>();
  return w.running() ? &w : nullptr;
}

std::string size_text(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

Pools::Pools(lib_object::LibObject& owner, engine::display::GroupPtr recycle, std::string prefix, Parking parking)
    : owner_(owner), recycle_(std::move(recycle)), prefix_(std::move(prefix)), parking_(parking) {}

std::string Pools::pool_name(const engine::display::Node& piece) {
  if (!piece.name.empty()) return piece.name;
  auto it = piece.props.find("type");
  if (it != piece.props.end() && it->is_string()) return it->get<std::string>();
  return {};
}

// The address keeps pieces of the same name apart and gives one piece the same slot each time, so
// its timer can be found and cancelled.
std::string Pools::park_slot(const engine::display::Node& piece) const {
  std::ostringstream s;
  s << "park_" << static_cast<const void*>(&piece);
  return s.str();
}

bool Pools::give_back(const engine::display::NodePtr& piece) {
  if (!piece || waiting(*piece)) return false;
  const std::string name = pool_name(*piece);
  if (name.empty()) {
    minigame_scene::debug_line(prefix_, "Error recycling " + size_text(piece->width()) + "x" + size_text(piece->height()));
    return false;
  }
  if (auto* w = world())
    if (auto body = w->body_of(piece.get())) body->set_sensor(true);
  lib_object::cancel_tween_slot(*piece, "transition");
  lib_object::cancel_timer_slot(*piece, "timer");
  piece->is_visible = false;
  if (recycle_) recycle_->insert(piece);
  pools_[name].push_back(piece);
  waiting_.insert(piece.get());

  // The move off screen waits for the next frame: a collision handler may be giving it back.
  std::weak_ptr<engine::display::Node> weak = piece;
  const auto park = parking_;
  const std::string slot = park_slot(*piece);
  owner_.cancel_timer(slot);
  lib_object::LibObject* owner = &owner_;
  // The callback captures the owner, a weak pointer and copies, not the pools object itself. Scale
  // and rotation are reset only here, so a piece taken before this runs still has its old ones.
  owner_.timers.set(slot, lib_object::timers().after(0, owner_.guard([owner, weak, park, slot](const engine::TimerEvent&) {
    owner->timers.erase(slot);
    auto p = weak.lock();
    if (!p) return;
    p->x = park.x;
    p->y = park.y;
    p->x_scale = p->y_scale = 1;
    p->rotation = 0;
    if (auto* w = world())
      if (auto body = w->body_of(p.get())) {
        // The body is moved along with the node, and its speeds are cleared so that it carries no
        // motion over from play.
        body->set_position(park.x, park.y);
        body->set_rotation(0);
        body->set_linear_velocity(0, 0);
        body->set_angular_velocity(0);
      }
  })));
  return true;
}

engine::display::NodePtr Pools::take(const std::string& name) {
  auto it = pools_.find(name);
  if (it == pools_.end() || it->second.empty()) return nullptr;
  auto piece = it->second.front();
  it->second.pop_front();
  waiting_.erase(piece.get());
  owner_.cancel_timer(park_slot(*piece));
  return piece;
}

void Pools::adopt(const engine::display::NodePtr& piece, const std::string& name) {
  if (!piece) return;
  if (!name.empty()) piece->name = name;
  const std::string base = pool_name(*piece);
  // The running number keeps equal names from replacing each other: two pieces named "ship23"
  // become "ship23#1" and "ship23#2".
  owner_.items[(base.empty() ? std::string("piece") : base) + "#" + std::to_string(++made_)] = piece;
}

std::size_t Pools::count(const std::string& name) const {
  auto it = pools_.find(name);
  return it == pools_.end() ? 0 : it->second.size();
}

}  // namespace game::minigame_pool
