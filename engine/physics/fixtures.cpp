// Fixtures: the shape descriptions a body is made of, and turning them into the engine's
// shapes in metres.
#include "engine/physics/physics.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/b2_glue.hpp"
#include "engine/physics/polygon.hpp"

namespace engine::physics {

// ---- fixture definitions ----

FixtureDef FixtureDef::circle(double r, double ox, double oy) {
  FixtureDef f;
  f.kind = ShapeKind::circle;
  f.radius = r;
  f.offset_x = ox;
  f.offset_y = oy;
  return f;
}

// Sizes are half extents, and angle is in degrees; create_fixture converts it to radians.
FixtureDef FixtureDef::box(double hw, double hh, double ox, double oy, double angle) {
  FixtureDef f;
  f.kind = ShapeKind::box;
  f.half_width = hw;
  f.half_height = hh;
  f.offset_x = ox;
  f.offset_y = oy;
  f.angle = angle;
  return f;
}

// The points are a flat list, x and y in turn: {0, 0, 10, 0, 10, 5} is three points.
FixtureDef FixtureDef::polygon(std::vector<double> flat) {
  FixtureDef f;
  f.kind = ShapeKind::polygon;
  f.points = std::move(flat);
  return f;
}

FixtureDef FixtureDef::chain(std::vector<double> flat, bool loop) {
  FixtureDef f;
  f.kind = ShapeKind::chain;
  f.points = std::move(flat);
  f.loop = loop;
  return f;
}

// Works on a copy, so one definition can serve as a base for several variants.
FixtureDef FixtureDef::with(double d, double fr, double b) const {
  FixtureDef f = *this;
  f.density = d;
  f.friction = fr;
  f.bounce = b;
  return f;
}

FixtureDef FixtureDef::with_filter(Filter flt) const {
  FixtureDef f = *this;
  f.filter = flt;
  return f;
}

FixtureDef FixtureDef::sensor(bool on) const {
  FixtureDef f = *this;
  f.is_sensor = on;
  return f;
}

// A dynamic body whose fixtures weigh nothing gets a mass of 1 kg, spread as its shapes are.
void World::ensure_mass(Body& body) {
  if (body.b2_->GetType() != b2_dynamicBody || body.b2_->GetMass() > 0) return;
  float mass = 0, inertia = 0;
  b2Vec2 centre(0, 0);
  for (b2Fixture* f = body.b2_->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData md;
    // At density 1 a shape's mass equals its area, so larger shapes weigh more in the centre and
    // inertia.
    f->GetShape()->ComputeMass(&md, 1.0f);
    mass += md.mass;
    centre += md.mass * md.center;
    inertia += md.I;
  }
  b2MassData out;
  out.mass = 1;
  // Dividing by the summed mass scales the result to the 1 kg set above. Areas 1 at (0, 0) and 3
  // at (4, 0) give a centre of (12, 0) / 4 = (3, 0). Chains have no area; a body made of them
  // alone gets its origin as centre and no inertia.
  out.center = mass > 0 ? (1.0f / mass) * centre : b2Vec2(0, 0);
  out.I = mass > 0 ? inertia / mass : 0;
  body.b2_->SetMassData(&out);
}

// Returns false when nothing was created. A polygon can create several engine fixtures, all tagged
// with the same index.
bool World::create_fixture(Body& body, const display::Node* owner, const FixtureDef& def, int index) {
  const double s = scale_;
  const double tol = kWeldMetres * s;  // content units
  b2FixtureDef fd;
  fd.density = float(def.density);
  fd.friction = float(def.friction);
  fd.restitution = float(def.bounce);
  fd.filter.categoryBits = def.filter.category_bits;
  fd.filter.maskBits = def.filter.mask_bits;
  fd.filter.groupIndex = def.filter.group_index;
  fd.isSensor = def.is_sensor;
  // Stored one higher, so an untagged fixture, whose pointer is 0, reads back as -1.
  fd.userData.pointer = uintptr_t(index + 1);
  const std::string what = "fixture " + std::to_string(index) + ": ";

  auto make_box = [&](double hw, double hh, double ox, double oy, double angle) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(hw > tol / 2) || !(hh > tol / 2)) {
      log(what + "box without size, skipped");
      return false;
    }
    b2PolygonShape shape;
    shape.SetAsBox(float(hw / s), float(hh / s), in_metres(ox, oy, s), float(angle / kDeg));
    // The engine clones the shape in CreateFixture, so this local need not outlive the call.
    fd.shape = &shape;
    body.b2_->CreateFixture(&fd);
    return true;
  };

  switch (def.kind) {
    case ShapeKind::bounds: {
      if (!owner) {
        log(what + "no shape given and no display object to take its size from, skipped");
        return false;
      }
      // The body's origin lies at the owner's anchor, so the box is shifted by the anchor's
      // distance from the middle. A width of 100 with anchor_x 0 gives an offset of 50; with 0.5
      // it gives 0.
      const double w = owner->width(), h = owner->height();
      return make_box(w / 2, h / 2, (0.5 - owner->anchor_x) * w, (0.5 - owner->anchor_y) * h, 0);
    }
    case ShapeKind::box: return make_box(def.half_width, def.half_height, def.offset_x, def.offset_y, def.angle);
    case ShapeKind::circle: {
      if (!(def.radius > tol / 2)) {
        log(what + "circle without radius, skipped");
        return false;
      }
      b2CircleShape shape;
      shape.m_radius = float(def.radius / s);
      shape.m_p.Set(float(def.offset_x / s), float(def.offset_y / s));
      fd.shape = &shape;
      body.b2_->CreateFixture(&fd);
      return true;
    }
    case ShapeKind::polygon: {
      PolygonPieces prepared = prepare_polygon(def.points, tol, b2_maxPolygonVertices);
      if (!prepared.problem.empty()) log(what + "polygon " + prepared.problem);
      for (const auto& piece : prepared.pieces) {
        b2Vec2 v[b2_maxPolygonVertices];
        int n = 0;
        for (const Point& p : piece) v[n++].Set(float(p.x / s), float(p.y / s));
        b2PolygonShape shape;
        shape.Set(v, n);
        fd.shape = &shape;
        body.b2_->CreateFixture(&fd);
      }
      return !prepared.pieces.empty();
    }
    case ShapeKind::chain: {
      std::vector<Point> pts;
      // A trailing x without its y is ignored.
      for (std::size_t i = 0; i + 1 < def.points.size(); i += 2) pts.push_back({def.points[i], def.points[i + 1]});
      pts = clean_outline(pts, tol);
      if (pts.size() < (def.loop ? 3u : 2u)) {
        log(what + "chain with too few distinct points, skipped");
        return false;
      }
      std::vector<b2Vec2> v;
      for (const Point& p : pts) v.emplace_back(float(p.x / s), float(p.y / s));
      b2ChainShape shape;
      if (def.loop) {
        shape.CreateLoop(v.data(), int32(v.size()));
      } else {
        // An open chain needs a neighbour point beyond each end for smooth collisions there.
        // Extending the end segment straight supplies it: from (0, 0) and (1, 0) the point before
        // is (-1, 0).
        const b2Vec2 prev = v[0] + (v[0] - v[1]);
        const b2Vec2 next = v.back() + (v.back() - v[v.size() - 2]);
        shape.CreateChain(v.data(), int32(v.size()), prev, next);
      }
      fd.shape = &shape;
      body.b2_->CreateFixture(&fd);
      return true;
    }
  }
  return false;
}

}  // namespace engine::physics
