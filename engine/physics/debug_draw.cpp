// The bodies' outlines, as data and drawn as lines on a layer.
#include "engine/physics/physics.hpp"

#include <cmath>
#include <unordered_map>

#include "engine/physics/b2_glue.hpp"
#include "engine/physics/draw_mode.hpp"

namespace engine::physics {

// ---- debug drawing ----

std::vector<DebugOutline> World::debug_outlines() const {
  // Gives one outline per engine fixture, so a polygon that was split into pieces yields several.
  // scale_ turns the engine's metres back into content units.
  std::vector<DebugOutline> out;
  for (const auto& b : bodies_) {
    if (b->removed()) continue;
    const b2Transform& xf = b->b2_->GetTransform();
    // Shape vertices are relative to the body, so each goes through the body's transform before
    // scaling. With scale_ 30, a world point of (2, 1) metres becomes (60, 30).
    auto put = [&](DebugOutline& o, const b2Vec2& local) {
      const b2Vec2 w = b2Mul(xf, local);
      o.points.push_back({double(w.x) * scale_, double(w.y) * scale_});
    };
    for (b2Fixture* f = b->b2_->GetFixtureList(); f; f = f->GetNext()) {
      DebugOutline o;
      o.body = b.get();
      o.fixture = fixture_index(f);
      o.type = from_b2(b->b2_->GetType());
      o.is_sensor = f->IsSensor();
      o.is_awake = b->b2_->IsAwake();
      const b2Shape* shape = f->GetShape();
      if (shape->GetType() == b2Shape::e_circle) {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        // A circle has no vertices, so it becomes 16 points, 22.5 degrees apart, around its own
        // centre m_p, which need not be the body's origin.
        for (int i = 0; i < 16; ++i) {
          const double a = 2 * kPi * i / 16;
          put(o, c->m_p + b2Vec2(float(c->m_radius * std::cos(a)), float(c->m_radius * std::sin(a))));
        }
      } else if (shape->GetType() == b2Shape::e_polygon) {
        const auto* p = static_cast<const b2PolygonShape*>(shape);
        for (int i = 0; i < p->m_count; ++i) put(o, p->m_vertices[i]);
      } else if (shape->GetType() == b2Shape::e_chain) {
        const auto* ch = static_cast<const b2ChainShape*>(shape);
        o.closed = false;  // a loop repeats its first point at the end
        for (int i = 0; i < ch->m_count; ++i) put(o, ch->m_vertices[i]);
      } else if (shape->GetType() == b2Shape::e_edge) {
        const auto* e = static_cast<const b2EdgeShape*>(shape);
        o.closed = false;
        put(o, e->m_vertex1);
        put(o, e->m_vertex2);
      }
      out.push_back(std::move(o));
    }
  }
  return out;
}

void World::draw_debug(display::Group& layer, double line_width) const {
  layer.remove_all();
  for (const DebugOutline& o : debug_outlines()) {
    display::Color colour{0.9f, 0.6f, 0.6f, 0.9f};  // dynamic, awake
    if (o.type == BodyType::static_body) colour = {0.5f, 0.9f, 0.5f, 0.9f};
    else if (o.type == BodyType::kinematic_body) colour = {0.5f, 0.5f, 0.9f, 0.9f};
    else if (!o.is_awake) colour = {0.6f, 0.6f, 0.6f, 0.9f};
    if (o.is_sensor) colour.a = 0.5f;
    const std::size_t n = o.points.size();
    // A closed outline has as many edges as points, an open one has one less. Four points give
    // edges 0-1, 1-2, 2-3 and, when closed, 3-0 by way of the modulo. The n > 0 test keeps the
    // unsigned n - 1 from wrapping on an empty outline.
    const std::size_t edges = o.closed ? n : (n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i < edges && n > 1; ++i) {
      const Vec2& p = o.points[i];
      const Vec2& q = o.points[(i + 1) % n];
      // An edge is a thin rectangle anchored at the middle of its left end, so placing it at p and
      // turning it towards q makes it span both. From (0, 0) to (30, 40) it is 50 long, turned by
      // about 53.1 degrees.
      auto line = std::make_shared<display::Rect>(std::hypot(q.x - p.x, q.y - p.y), line_width);
      line->anchor_x = 0;
      line->anchor_y = 0.5;
      line->x = p.x;
      line->y = p.y;
      line->rotation = std::atan2(q.y - p.y, q.x - p.x) * kDeg;
      line->fill = colour;
      line->name = "physics_outline";
      layer.insert(line);
    }
  }
}

// ---- the draw mode ----

namespace {
struct DrawModeSetting {
  explicit DrawModeSetting(Runtime&) {}
  DrawMode mode = DrawMode::normal;
};
DrawModeSetting& setting(Runtime& rt) { return rt.single<DrawModeSetting>(); }
// The layers by world. Kept apart from the runtime, because a world may be destroyed while
// its runtime's facilities are (a world held by one of them).
std::unordered_map<const World*, std::shared_ptr<display::Group>>& layers() {
  static std::unordered_map<const World*, std::shared_ptr<display::Group>> by_world;
  return by_world;
}
}  // namespace

void set_draw_mode(Runtime& rt, DrawMode mode) { setting(rt).mode = mode; }
DrawMode draw_mode(Runtime& rt) { return setting(rt).mode; }

std::shared_ptr<display::Group> draw_mode_layer(Runtime&, const World& world) {
  auto it = layers().find(&world);
  return it == layers().end() ? nullptr : it->second;
}

void draw_mode_forget(Runtime&, const World& world) {
  auto it = layers().find(&world);
  if (it == layers().end()) return;
  // The parent group holds the layer as well, so it is detached before the map entry goes; erasing
  // the entry alone would leave the last outlines on screen.
  if (it->second) it->second->remove_self();
  layers().erase(it);
}

void draw_mode_frame(Runtime& rt, const World& world) {
  auto& s = setting(rt);
  display::Group* group = nullptr;
  std::vector<DebugOutline> outlines;
  if (world.running() && s.mode == DrawMode::hybrid) {
    outlines = world.debug_outlines();
    for (const DebugOutline& o : outlines) {
      auto owner = o.body ? o.body->node() : nullptr;
      if (owner && owner->parent()) {
        group = owner->parent();
        break;
      }
    }
  }
  // Reached in normal mode, for a world that isn't running, or when no outlined body has an owner
  // in a group. Dropping the layer here clears the outlines after a switch back from hybrid.
  if (!group) {
    draw_mode_forget(rt, world);
    return;
  }
  auto& layer = layers()[&world];
  if (!layer) {
    layer = std::make_shared<display::Group>();
    layer->name = "physics_draw_mode";
  }
  // The layer follows the deciding owner into another group. Within the same group it is raised
  // each frame, so objects added since don't cover it.
  if (layer->parent() != group) {
    layer->remove_self();
    group->insert(layer);
  } else {
    group->to_front(layer.get());
  }
  world.draw_debug(*layer);
}

}  // namespace engine::physics
