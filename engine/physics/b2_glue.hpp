#pragma once
// What the physics sources share about Box2D: unit conversions, body types and the way a
// Box2D body finds its wrapper. Not part of the physics interface.
#include <box2d/box2d.h>

#include "engine/physics/physics.hpp"

namespace engine::physics {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDeg = 180.0 / kPi;
// Shapes closer than this (in metres) are one point to the engine.
inline constexpr double kWeldMetres = 0.005;

inline b2BodyType to_b2(BodyType t) {
  switch (t) {
    case BodyType::static_body: return b2_staticBody;
    case BodyType::kinematic_body: return b2_kinematicBody;
    case BodyType::dynamic_body: break;
  }
  return b2_dynamicBody;
}

inline BodyType from_b2(b2BodyType t) {
  if (t == b2_staticBody) return BodyType::static_body;
  if (t == b2_kinematicBody) return BodyType::kinematic_body;
  return BodyType::dynamic_body;
}

// A point or vector in content units as the engine's metres.
inline b2Vec2 in_metres(double x, double y, double scale) { return b2Vec2(float(x / scale), float(y / scale)); }

inline Body* body_of_b2(b2Body* b) { return b ? reinterpret_cast<Body*>(b->GetUserData().pointer) : nullptr; }

}  // namespace engine::physics
