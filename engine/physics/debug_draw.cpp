// The bodies' outlines, as data and drawn as lines on a layer.
#include "engine/physics/physics.hpp"

#include <cmath>

#include "engine/physics/b2_glue.hpp"

namespace engine::physics {

// ---- debug drawing ----

std::vector<DebugOutline> World::debug_outlines() const {
  std::vector<DebugOutline> out;
  for (const auto& b : bodies_) {
    if (b->removed()) continue;
    const b2Transform& xf = b->b2_->GetTransform();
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
    const std::size_t edges = o.closed ? n : (n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i < edges && n > 1; ++i) {
      const Vec2& p = o.points[i];
      const Vec2& q = o.points[(i + 1) % n];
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
}  // namespace

void set_draw_mode(Runtime& rt, DrawMode mode) { rt.single<DrawModeSetting>().mode = mode; }
DrawMode draw_mode(Runtime& rt) { return rt.single<DrawModeSetting>().mode; }

// In hybrid mode the outlines are traced anew each frame, after the step, in the group that
// holds the first body's owner (the world's coordinates), in front of everything there.
void World::update_overlay() {
  display::Group* group = nullptr;
  if (b2_ && draw_mode(rt_) == DrawMode::hybrid)
    for (const Synced& s : synced_)
      if (!s.node.expired() && s.owner && s.owner->parent()) {
        group = s.owner->parent();
        break;
      }
  if (!group) {
    if (overlay_) overlay_->remove_self();
    overlay_.reset();
    return;
  }
  if (!overlay_) {
    overlay_ = std::make_shared<display::Group>();
    overlay_->name = "physics_draw_mode";
  }
  if (overlay_->parent() != group) {
    overlay_->remove_self();
    group->insert(overlay_);
  } else {
    group->to_front(overlay_.get());
  }
  draw_debug(*overlay_);
}

}  // namespace engine::physics
