// Questions to the world: ray casts and the bodies in a region.
#include "engine/physics/physics.hpp"

#include <algorithm>

#include "engine/physics/b2_glue.hpp"

namespace engine::physics {

// ---- queries ----

namespace {

// Gathers hits for one ray. Box2D steers by what `ReportFixture` returns: -1 ignores the fixture,
// a fraction shortens the ray to that point, and 1 carries on at full length.
class RayCollector : public b2RayCastCallback {
 public:
  RayCollector(RayMode mode, const RayFilter& filter, double scale) : mode_(mode), filter_(filter), scale_(scale) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
    Body* body = body_of_b2(f->GetBody());
    if (!body || body->removed()) return -1;
    if (filter_.skip_sensors && f->IsSensor()) return -1;
    if (filter_.skip_body == body) return -1;
    RayHit hit;
    hit.body = body->shared_from_this();
    // The user data holds the fixture index plus one, so a stored 0 comes out as -1.
    hit.fixture = int(f->GetUserData().pointer) - 1;
    hit.x = double(p.x) * scale_;
    hit.y = double(p.y) * scale_;
    hit.normal_x = n.x;
    hit.normal_y = n.y;
    hit.fraction = fraction;
    if (mode_ == RayMode::closest) {
      // Replaces the earlier hit. The returned fraction clips the ray, so whatever is reported
      // afterwards is no farther away.
      hits.assign(1, std::move(hit));
      return fraction;
    }
    hits.push_back(std::move(hit));
    return 1;
  }
  std::vector<RayHit> hits;

 private:
  RayMode mode_;
  RayFilter filter_;
  double scale_;
};

class RegionCollector : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* f) override {
    Body* body = body_of_b2(f->GetBody());
    // A body with several fixtures is reported once for each, so it is added only the first time.
    if (body && !body->removed() && std::find(seen.begin(), seen.end(), body) == seen.end()) seen.push_back(body);
    return true;
  }
  std::vector<Body*> seen;
};

}  // namespace

std::vector<RayHit> World::ray_cast(double x1, double y1, double x2, double y2, RayMode mode,
                                    const RayFilter& filter) const {
  if (!b2_ || locked()) return {};
  const b2Vec2 p1(float(x1 / scale_), float(y1 / scale_)), p2(float(x2 / scale_), float(y2 / scale_));
  // Box2D asserts on a ray without length, so equal end points return no hits.
  if ((p2 - p1).LengthSquared() <= 0) return {};
  RayCollector rc(mode, filter, scale_);
  b2_->RayCast(&rc, p1, p2);
  // Box2D reports fixtures in no set order; sorting by fraction puts the nearest first.
  std::sort(rc.hits.begin(), rc.hits.end(), [](const RayHit& a, const RayHit& b) { return a.fraction < b.fraction; });
  return rc.hits;
}

std::vector<BodyPtr> World::query_region(double x1, double y1, double x2, double y2) const {
  if (!b2_ || locked()) return {};
  b2AABB box;
  // Min and max let the caller give any two opposite corners, since Box2D needs lower and upper
  // bounds in order.
  box.lowerBound.Set(float(std::min(x1, x2) / scale_), float(std::min(y1, y2) / scale_));
  box.upperBound.Set(float(std::max(x1, x2) / scale_), float(std::max(y1, y2) / scale_));
  RegionCollector rc;
  b2_->QueryAABB(&rc, box);
  std::vector<BodyPtr> out;
  for (Body* b : rc.seen) out.push_back(b->shared_from_this());
  return out;
}

}  // namespace engine::physics
