#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "engine/testing/harness.hpp"

namespace sk = engine::skeleton;
namespace display = engine::display;

namespace {

std::string read_file(const std::string& name) {
  std::ifstream in(std::string(SOURCE_ROOT_DIR) + "/engine/skeleton/testdata/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

sk::SkeletonDataPtr small_data(double scale = 1) {
  static const std::string text = read_file("small.json");
  return sk::SkeletonData::read_text(text, scale);
}

// Captures log lines for the test's lifetime, so expected complaints stay off stderr.
using engine::testing::LogCapture;

// Poses one clip at a time from the setup pose.
void pose(sk::Skeleton& s, const std::string& clip, double t) {
  s.set_to_setup_pose();
  s.data()->find_animation(clip)->apply(s, t);
  s.update_world_transform();
}

// The cubic Bézier from (0,0) to (1,1), solved by plain bisection.
double bezier_reference(double cx1, double cy1, double cx2, double cy2, double x) {
  auto b = [](double p1, double p2, double t) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 100; ++i) {
    double mid = (lo + hi) / 2;
    (b(cx1, cx2, mid) < x ? lo : hi) = mid;
  }
  return b(cy1, cy2, (lo + hi) / 2);
}

std::shared_ptr<display::Image> image_named(const sk::Skeleton& s, const std::string& name) {
  for (auto& c : s.group()->children())
    if (c->name == name) return std::static_pointer_cast<display::Image>(c);
  return nullptr;
}

std::vector<std::string> drawn_names(const sk::Skeleton& s) {
  std::vector<std::string> out;
  for (auto& c : s.group()->children()) out.push_back(c->name);
  return out;
}

}  // namespace

TEST(SkeletonRead, ReadsBonesSlotsSkinsEventsAndClipsWithScale) {
  auto data = small_data(0.5);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->bones.size(), 13u);
  EXPECT_EQ(data->slots.size(), 6u);
  EXPECT_EQ(data->skins.size(), 4u);
  ASSERT_EQ(data->ik.size(), 2u);
  EXPECT_EQ(data->ik[0].bones.size(), 2u);
  EXPECT_EQ(data->ik[0].bend_direction, 1);
  const auto& hip = data->bones[data->find_bone("hip")];
  EXPECT_DOUBLE_EQ(hip.y, 50);  // positions and lengths scaled
  EXPECT_DOUBLE_EQ(hip.length, 25);
  EXPECT_FALSE(data->bones[data->find_bone("child_norot")].inherit_rotation);
  EXPECT_FALSE(data->bones[data->find_bone("child_noscale")].inherit_scale);
  EXPECT_EQ(data->slots[3].blend, display::BlendMode::add);
  auto body = data->default_skin()->find(0, "body");
  ASSERT_TRUE(body);
  EXPECT_DOUBLE_EQ(body->width, 20);  // attachment sizes scaled
  EXPECT_DOUBLE_EQ(body->y, 5);
  EXPECT_EQ(data->find_skin("spots")->find(0, "body")->image_name(), "body_spots");
  const auto& step = data->events[data->find_event("step")];
  EXPECT_EQ(step.int_value, 1);
  EXPECT_EQ(step.string_value, "left");
  // Translate keys scale too; a clip's length is its last key.
  auto curves = data->find_animation("curves");
  EXPECT_DOUBLE_EQ(curves->bone_timelines[0].xs[1], 50);
  EXPECT_DOUBLE_EQ(curves->duration, 3);
  EXPECT_DOUBLE_EQ(data->find_animation("zero")->duration, 0);
  EXPECT_EQ(data->find_animation("nope"), nullptr);
}

TEST(SkeletonRead, ClipListCanGrowShrinkAndEmpty) {
  auto data = small_data();
  const auto n = data->animations().size();
  auto extra = data->read_animation("extra", sk::Json::parse(R"({"bones":{"hip":{"rotate":[{"time":2,"angle":5}]}}})"));
  ASSERT_TRUE(extra);
  EXPECT_EQ(data->animations().size(), n + 1);
  EXPECT_EQ(data->find_animation("extra"), extra);
  EXPECT_DOUBLE_EQ(extra->duration, 2);
  const std::string first = data->animations().front()->name;
  data->remove_first_animation();
  EXPECT_EQ(data->find_animation(first), nullptr);
  EXPECT_TRUE(data->remove_animation("extra"));
  EXPECT_FALSE(data->remove_animation("extra"));
  data->clear_animations();
  EXPECT_TRUE(data->animations().empty());
}

TEST(SkeletonRead, BadInputIsLoggedAndSkipped) {
  LogCapture log;
  EXPECT_EQ(sk::SkeletonData::read_text("not json"), nullptr);
  EXPECT_EQ(sk::SkeletonData::read(sk::Json::parse(R"({"slots":[]})")), nullptr);
  EXPECT_EQ(sk::SkeletonData::read(sk::Json::array()), nullptr);
  auto data = sk::SkeletonData::read(sk::Json::parse(R"({
    "bones": [{"name":"root"}, {"name":"lost","parent":"nobody"}, {"name":"arm","parent":"root","x":"bad"}],
    "slots": [{"name":"s1","bone":"ghost"}, {"name":"s2","bone":"arm"}],
    "events": {"e": {}},
    "animations": {"a": {
      "bones": {"ghost": {"rotate": [{"time":1,"angle":1}]}, "arm": {"rotate": [{"time":2,"angle":3}]}},
      "slots": {"s1": {"attachment": [{"time":4,"name":"x"}]}},
      "events": [{"time":0.5,"name":"undeclared"}, {"time":0.25,"name":"e"}],
      "drawOrder": [{"time":0.1,"offsets":[{"slot":"s2","offset":5}]}]}}})"));
  ASSERT_TRUE(data);
  ASSERT_EQ(data->bones.size(), 2u);
  EXPECT_DOUBLE_EQ(data->bones[1].x, 0);  // a field of the wrong type takes its default
  ASSERT_EQ(data->slots.size(), 1u);
  EXPECT_EQ(data->slots[0].name, "s2");
  auto a = data->find_animation("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->bone_timelines.size(), 1u);
  EXPECT_TRUE(a->attachment_timelines.empty());
  ASSERT_EQ(a->events.size(), 1u);
  EXPECT_DOUBLE_EQ(a->duration, 2);
  EXPECT_TRUE(log.logged("unknown parent nobody"));
  EXPECT_TRUE(log.logged("unknown bone ghost"));
  EXPECT_TRUE(log.logged("unknown slot s1"));
  EXPECT_TRUE(log.logged("undeclared event undeclared"));
  ASSERT_EQ(a->draw_order.size(), 1u);
  EXPECT_TRUE(a->draw_order[0].order.empty());  // out of range: the setup order
  EXPECT_TRUE(log.logged("draw-order key out of range"));
  EXPECT_EQ(data->read_animation("b", sk::Json(3)), nullptr);
  EXPECT_EQ(data->find_animation("b"), nullptr);
}

TEST(SkeletonRead, RealDocumentReadsWholeAndPosesBothClips) {
  auto data = sk::SkeletonData::read_text(read_file("trex.json"), 0.25);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->bones.size(), 19u);
  EXPECT_EQ(data->slots.size(), 35u);
  ASSERT_TRUE(data->default_skin());
  sk::Skeleton s(data, "images/trex/");
  std::size_t attached = 0;
  for (auto& slot : s.slots()) attached += slot.attachment ? 1 : 0;
  EXPECT_EQ(s.group()->num_children(), attached);
  EXPECT_EQ(attached, 17u);  // every setup attachment of the document found in its skin
  for (const char* name : {"idle", "run"}) {
    auto clip = data->find_animation(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_GT(clip->duration, 0) << name;
    EXPECT_FALSE(clip->bone_timelines.empty()) << name;
    // Posing at several times moves bones, keeps every number finite.
    double moved = 0;
    for (double t = 0; t <= clip->duration; t += clip->duration / 7) {
      pose(s, name, t);
      for (auto& b : s.bones()) {
        ASSERT_TRUE(std::isfinite(b.world_x) && std::isfinite(b.world_y) && std::isfinite(b.a)) << name;
        moved += std::abs(b.rotation - b.data->rotation) + std::abs(b.x - b.data->x);
      }
    }
    EXPECT_GT(moved, 0) << name;
  }
  auto b = s.content_bounds();
  EXPECT_GT(b.x_max - b.x_min, 50);
}

// A kept key list must pose exactly as a fresh search does, whichever way time moves; and each
// image's plain fields must agree with its matrix (the even-scale shortcut against the general form).
TEST(SkeletonRead, KeptKeysPoseAsAFreshSearchAndPlainFieldsMatchTheMatrix) {
  auto data = sk::SkeletonData::read_text(read_file("trex.json"), 0.25);
  ASSERT_TRUE(data);
  sk::Skeleton kept(data, "images/trex/"), fresh(data, "images/trex/");
  auto clip = data->find_animation("run");
  ASSERT_TRUE(clip);
  const double d = clip->duration;
  sk::Animation::KeyCache keys;
  // Forward in small steps, a step back, a jump past the end, the very end, back to the start.
  for (double t : {0.0, d / 9, d / 8, d / 3, d / 4, d * 0.99, d, d * 3, 0.0, -1.0, d / 2}) {
    kept.set_to_setup_pose();
    fresh.set_to_setup_pose();
    clip->apply(kept, t, &keys);
    clip->apply(fresh, t);
    kept.update_world_transform();
    fresh.update_world_transform();
    for (std::size_t i = 0; i < kept.bones().size(); ++i) {
      EXPECT_EQ(kept.bones()[i].rotation, fresh.bones()[i].rotation) << "t " << t << " bone " << i;
      EXPECT_EQ(kept.bones()[i].x, fresh.bones()[i].x) << "t " << t << " bone " << i;
    }
    for (std::size_t i = 0; i < kept.slots().size(); ++i) {
      EXPECT_EQ(kept.slots()[i].attachment_name, fresh.slots()[i].attachment_name) << "t " << t;
      EXPECT_EQ(kept.slots()[i].color.a, fresh.slots()[i].color.a) << "t " << t;
    }
    for (const auto& n : kept.group()->children()) {
      const auto& m = n->matrix;
      const double sx = std::sqrt(m.a * m.a + m.b * m.b);
      EXPECT_NEAR(n->x_scale, sx, 1e-9);
      EXPECT_NEAR(n->y_scale, (m.a * m.d - m.b * m.c) / sx, 1e-9);
      const double turn = std::remainder(n->rotation - std::atan2(m.b, m.a) * 180 / M_PI, 360.0);
      EXPECT_NEAR(turn, 0, 1e-9) << n->name;
    }
  }
}

TEST(SkeletonCurves, BezierSteppedAndLinearValues) {
  auto data = small_data();
  sk::Skeleton s(data);
  struct Case {
    double t, x;
  };
  const double b25 = 100 * bezier_reference(0.25, 0, 0.75, 1, 0.25);
  const double b70 = 100 * bezier_reference(0.25, 0, 0.75, 1, 0.7);
  for (const Case& c : {Case{0, 0}, Case{0.25, b25}, Case{0.5, 50}, Case{0.7, b70}, Case{1, 100},
                        Case{1.5, 100}, Case{1.99, 100}, Case{2, 200}, Case{2.5, 250}, Case{3, 300},
                        Case{5, 300}}) {
    pose(s, "curves", c.t);
    EXPECT_NEAR(s.find_bone("hip")->x, c.x, 1e-6) << "t=" << c.t;
  }
  EXPECT_LT(b25, 25);  // eases in: slower than linear at first
  EXPECT_GT(b70, 70);
  // The curve helper against the reference for an asymmetric curve.
  sk::Curve curve;
  curve.kind = sk::Curve::bezier;
  curve.cx1 = 0.1, curve.cy1 = 0.8, curve.cx2 = 0.4, curve.cy2 = 1.0;
  curve.prepare();
  for (double x : {0.05, 0.3, 0.6, 0.95}) EXPECT_NEAR(curve.value(x), bezier_reference(0.1, 0.8, 0.4, 1.0, x), 1e-7);
}

TEST(SkeletonCurves, RotationTakesTheShorterWay) {
  auto data = small_data();
  sk::Skeleton a(data), b(data);
  for (double t : {0.0, 0.3, 0.5, 1.0}) {
    pose(a, "turn_413", t);
    pose(b, "turn_53", t);
    EXPECT_NEAR(a.find_bone("hip")->rotation, b.find_bone("hip")->rotation, 1e-9) << t;
    EXPECT_NEAR(a.find_bone("neck")->world_x, b.find_bone("neck")->world_x, 1e-9) << t;
  }
  EXPECT_NEAR(a.find_bone("hip")->rotation, 53.79, 1e-9);
  // 170 to -170 passes through 180, not through 0.
  pose(a, "cross", 0.5);
  EXPECT_NEAR(std::abs(a.find_bone("hip")->rotation), 180, 1e-9);
  pose(a, "cross", 0.25);
  EXPECT_NEAR(a.find_bone("hip")->rotation, 175, 1e-9);
}

TEST(SkeletonPose, InheritFlagsAndWorldTransforms) {
  sk::Skeleton s(small_data());
  const sk::Bone& big = *s.find_bone("big");
  EXPECT_NEAR(big.world_rotation, 30, 1e-12);
  const sk::Bone& all = *s.find_bone("child_all");
  EXPECT_NEAR(all.world_rotation, 40, 1e-12);
  EXPECT_NEAR(all.world_scale_x, 3, 1e-12);
  EXPECT_NEAR(all.world_scale_y, 3, 1e-12);
  // Its origin sits 10 units along the parent's scaled x axis.
  EXPECT_NEAR(all.world_x, 20 * std::cos(M_PI / 6), 1e-9);
  EXPECT_NEAR(all.world_y, -100 + 20 * std::sin(M_PI / 6), 1e-9);
  const sk::Bone& norot = *s.find_bone("child_norot");
  EXPECT_NEAR(norot.world_rotation, 10, 1e-12);
  EXPECT_NEAR(norot.world_scale_x, 2, 1e-12);
  const sk::Bone& noscale = *s.find_bone("child_noscale");
  EXPECT_NEAR(noscale.world_rotation, 40, 1e-12);
  EXPECT_NEAR(noscale.world_scale_x, 1.5, 1e-12);
  EXPECT_NEAR(noscale.world_scale_y, 1, 1e-12);
  EXPECT_NEAR(noscale.a, 1.5 * std::cos(40 * M_PI / 180), 1e-12);
  // Positions in the display group have y pointing down; setup positions stay put.
  double x, y;
  ASSERT_TRUE(s.bone_position("neck", x, y));
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, -150, 1e-9);
  pose(s, "curves", 3);
  ASSERT_TRUE(s.bone_position("neck", x, y));
  EXPECT_NEAR(x, 300, 1e-9);
  ASSERT_TRUE(s.setup_position("neck", x, y));
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, -150, 1e-9);
  EXPECT_FALSE(s.bone_position("nope", x, y));
}

// The root bone's matrix at angles in every quarter, far turns and exact quarter turns: the
// same as the library's sine and cosine, and exactly 0 and 1 at quarter turns.
TEST(SkeletonPose, BoneMatrixAtEveryQuarterAndFarTurns) {
  sk::Skeleton s(small_data());
  sk::Bone& root = s.bones()[0];
  for (double deg : {0.0, 30.0, 44.999, 45.0, 45.001, 89.5, 90.0, 135.0, 180.0, 225.5, 270.0, 315.0, 359.9, -1.0,
                     -90.0, -135.0, -180.0, -271.0, 3600.0 + 17.25, -7200.5, 123456.789}) {
    root.rotation = deg;
    root.scale_x = 2;
    root.scale_y = 3;
    s.update_world_transform();
    const double r = deg * M_PI / 180;
    EXPECT_NEAR(root.a, 2 * std::cos(r), 1e-12) << deg;
    EXPECT_NEAR(root.c, 2 * std::sin(r), 1e-12) << deg;
    EXPECT_NEAR(root.b, -3 * std::sin(r), 1e-12) << deg;
    EXPECT_NEAR(root.d, 3 * std::cos(r), 1e-12) << deg;
    if (std::fmod(deg, 90.0) == 0) {
      EXPECT_EQ(std::abs(root.a) + std::abs(root.c), 2) << deg;  // one of them exactly 0
      EXPECT_EQ(root.a * root.c, 0) << deg;
    }
  }
}

TEST(SkeletonPose, LocalPositionWrittenBeforeWorldUpdateMovesTheBone) {
  sk::Skeleton s(small_data());
  sk::AnimationState st(s.data());
  st.set_animation(0, "nod", true);
  st.update(0.5);
  st.apply(s);
  sk::Bone* pupil = s.find_bone("pupil");
  pupil->x += 3;
  s.update_world_transform();
  const sk::Bone& neck = *s.find_bone("neck");
  EXPECT_NEAR(pupil->world_x, neck.world_x + 8 * neck.a + 2 * neck.b, 1e-9);
  EXPECT_NEAR(pupil->world_y, neck.world_y + 8 * neck.c + 2 * neck.d, 1e-9);
}

TEST(SkeletonIk, OneBonePointsAtTargetAndTwoBonesReachIt) {
  sk::Skeleton s(small_data());
  // One bone: pointer at (-100, 0) aims at look at (-100, 50).
  EXPECT_NEAR(s.find_bone("pointer")->world_rotation, 90, 1e-9);
  EXPECT_NEAR(s.find_bone("pointer")->rotation, 0, 1e-12);  // the clip's value stays
  // Two bones: the tip of lower lands on reach, bending the positive way.
  auto tip = [&](double& x, double& y) {
    const sk::Bone& lower = *s.find_bone("lower");
    x = lower.world_x + lower.a * lower.data->length;
    y = lower.world_y + lower.c * lower.data->length;
  };
  double x, y;
  tip(x, y);
  EXPECT_NEAR(x, 130, 1e-6);
  EXPECT_NEAR(y, 30, 1e-6);
  const sk::Bone& upper = *s.find_bone("upper");
  const sk::Bone& lower = *s.find_bone("lower");
  double bend = std::fmod(lower.world_rotation - upper.world_rotation + 540, 360) - 180;
  EXPECT_GT(bend, 0);
  // Negative bend: same reach, other elbow.
  s.ik_constraints()[0].bend_direction = -1;
  s.update_world_transform();
  tip(x, y);
  EXPECT_NEAR(x, 130, 1e-6);
  EXPECT_NEAR(y, 30, 1e-6);
  bend = std::fmod(s.find_bone("lower")->world_rotation - s.find_bone("upper")->world_rotation + 540, 360) - 180;
  EXPECT_LT(bend, 0);
  // Out of reach: the chain points straight at the target.
  s.find_bone("reach")->x = 400;
  s.update_world_transform();
  EXPECT_NEAR(s.find_bone("upper")->world_rotation, std::atan2(30, 300) * 180 / M_PI, 1e-6);
  EXPECT_NEAR(s.find_bone("lower")->world_rotation, s.find_bone("upper")->world_rotation, 1e-6);
  // Half mix lands halfway between the clip's rotation and the solved one.
  s.ik_constraints()[1].mix = 0.5;
  s.update_world_transform();
  EXPECT_NEAR(s.find_bone("pointer")->world_rotation, 45, 1e-9);
}

TEST(SkeletonSlots, AttachmentColourAndDrawOrderKeys) {
  sk::Skeleton s(small_data());
  EXPECT_EQ(drawn_names(s), (std::vector<std::string>{"body", "head", "face_1", "arm", "badge"}));
  pose(s, "slots", 0.25);
  EXPECT_EQ(s.find_slot("face")->attachment_name, "face_1");
  EXPECT_NEAR(s.find_slot("body")->color.r, 0.75, 1e-6);
  EXPECT_NEAR(s.find_slot("body")->color.b, 0.25, 1e-6);
  EXPECT_NEAR(s.find_slot("body")->color.a, 128 / 255.0 + 0.25 * (1 - 128 / 255.0), 1e-6);
  // body drawn above arm by its draw-order key.
  EXPECT_EQ(drawn_names(s), (std::vector<std::string>{"head", "face_1", "arm", "body", "badge"}));
  EXPECT_NEAR(image_named(s, "body")->tint.r, 0.75, 1e-6);
  pose(s, "slots", 0.5);
  EXPECT_EQ(s.find_slot("face")->attachment_name, "face_2");
  EXPECT_TRUE(image_named(s, "face_2"));
  EXPECT_FALSE(image_named(s, "face_1"));
  pose(s, "slots", 1);
  EXPECT_FALSE(s.find_slot("face")->attachment);  // a null key empties the slot
  EXPECT_EQ(drawn_names(s), (std::vector<std::string>{"body", "head", "arm", "badge"}));
  EXPECT_EQ(image_named(s, "body")->tint, (display::Color{0, 0, 1, 1}));
}

TEST(SkeletonSlots, TimelineHoldsItsValueUntilItsFirstKey) {
  sk::Skeleton s(small_data());
  s.find_bone("hip")->x = 7;
  s.set_attachment(*s.find_slot("face"), "face_2");
  auto late = s.data()->find_animation("late");
  late->apply(s, 0.5);
  EXPECT_DOUBLE_EQ(s.find_bone("hip")->x, 7);
  EXPECT_EQ(s.find_slot("face")->attachment_name, "face_2");
  s.set_attachment(*s.find_slot("face"), "face_1");
  late->apply(s, 0.99);
  EXPECT_EQ(s.find_slot("face")->attachment_name, "face_1");
  late->apply(s, 1);
  EXPECT_DOUBLE_EQ(s.find_bone("hip")->x, 50);
  EXPECT_EQ(s.find_slot("face")->attachment_name, "face_2");
}

// A kept clip reasserts its key's attachment whenever the slot shows something else, whether
// the game swapped it within the key's span or the setup pose cleared it, and follows the keys
// through a jump back.
TEST(SkeletonSlots, KeptAttachmentKeysRestoreASlotChangedBetweenFrames) {
  sk::Skeleton s(small_data());
  auto clip = s.data()->find_animation("slots");
  sk::Animation::KeyCache keys;
  sk::Slot& face = *s.find_slot("face");
  struct Case {
    double t;
    const char* set_before;  // written into the slot ahead of the apply; null: left alone
    bool setup_before;
    const char* shown;
  };
  for (const Case& c : {Case{0.1, nullptr, false, "face_1"}, Case{0.2, "face_2", false, "face_1"},
                        Case{0.6, nullptr, false, "face_2"}, Case{0.7, nullptr, true, "face_2"},
                        Case{0.8, "", false, "face_2"}, Case{1.2, nullptr, false, ""},
                        Case{1.5, "face_1", false, ""}, Case{0.2, nullptr, false, "face_1"}}) {
    if (c.setup_before) s.set_to_setup_pose();
    if (c.set_before) s.set_attachment(face, c.set_before);
    clip->apply(s, c.t, &keys);
    EXPECT_EQ(face.attachment_name, c.shown) << "t " << c.t;
  }
}

// An image placed for one attachment and then for another in the same slot (a skin swap with
// its own offset, and back) sits where a skeleton made with that skin places it.
TEST(SkeletonDisplay, ASwappedAttachmentIsPlacedByItsOwnOffset) {
  auto data = small_data();
  sk::Skeleton s(data);
  auto placed = [](const sk::Skeleton& k) {
    auto b = image_named(k, k.skin() && k.skin()->name() == "spots" ? "body_spots" : "body");
    return b ? b->matrix : display::Affine{};
  };
  for (const char* skin : {"spots", "", "spots"}) {
    if (*skin) s.set_skin(skin);
    else s.set_skin(sk::SkinPtr{});
    s.update_world_transform();
    sk::Skeleton fresh(data);
    if (*skin) fresh.set_skin(skin);
    fresh.update_world_transform();
    const auto m = placed(s), f = placed(fresh);
    EXPECT_EQ(m.tx, f.tx) << skin;
    EXPECT_EQ(m.ty, f.ty) << skin;
    EXPECT_EQ(m.a, f.a) << skin;
  }
  EXPECT_NE(placed(s).ty, placed(sk::Skeleton(data)).ty);  // the fixture's two bodies do sit apart
}

TEST(SkeletonDisplay, ImagesCarryNameSizeAndFullTransform) {
  sk::Skeleton s(small_data(), "images/pet/");
  auto body = image_named(s, "body");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->file, "images/pet/body.png");
  EXPECT_EQ(body->props["attachment"], "body");
  EXPECT_EQ(body->props["slot"], "body");
  EXPECT_DOUBLE_EQ(body->width(), 40);
  EXPECT_DOUBLE_EQ(body->height(), 60);
  EXPECT_TRUE(body->use_matrix);
  EXPECT_NEAR(body->matrix.ty, -110, 1e-9);  // hip at 100 plus 10, y pointing down
  EXPECT_NEAR(body->y, -110, 1e-9);
  // The head's attachment turn undoes the neck's: upright.
  auto head = image_named(s, "head");
  EXPECT_NEAR(head->matrix.a, 1, 1e-9);
  EXPECT_NEAR(head->matrix.b, 0, 1e-9);
  EXPECT_NEAR(head->rotation, 0, 1e-9);
  // The badge on a rotated, unevenly scaled bone gets a sheared matrix: flip * bone * attachment * flip.
  auto badge = image_named(s, "badge");
  display::Affine flip{1, 0, 0, -1, 0, 0};
  display::Affine expect = flip * display::Affine::make(0, -100, 30, 2, 3) * display::Affine::make(5, 0, 45, 1, 1) * flip;
  EXPECT_NEAR(badge->matrix.a, expect.a, 1e-9);
  EXPECT_NEAR(badge->matrix.b, expect.b, 1e-9);
  EXPECT_NEAR(badge->matrix.c, expect.c, 1e-9);
  EXPECT_NEAR(badge->matrix.d, expect.d, 1e-9);
  EXPECT_NEAR(badge->matrix.tx, expect.tx, 1e-9);
  EXPECT_NEAR(badge->matrix.ty, expect.ty, 1e-9);
  // Shear: the image's axes are no longer perpendicular.
  EXPECT_GT(std::abs(expect.a * expect.c + expect.b * expect.d), 0.1);
  auto b = s.content_bounds();
  EXPECT_LT(b.y_min, -140);
  EXPECT_GT(b.x_max, 100);
}

TEST(SkeletonDisplay, GameAlphaSurvivesPosingAndSkinChanges) {
  sk::Skeleton s(small_data());
  image_named(s, "face_1")->alpha = 0.3;
  for (double t : {0.0, 0.6, 0.2}) pose(s, "slots", t);
  s.set_skin("spots");
  s.set_to_setup_pose();
  s.update_world_transform();
  auto face = image_named(s, "face_1");
  ASSERT_TRUE(face);
  EXPECT_DOUBLE_EQ(face->alpha, 0.3);
  // The image of a skin entry, found by slot and attachment name while it is drawn.
  EXPECT_EQ(s.drawn_image(2, "face_1"), face);
  EXPECT_EQ(s.drawn_image(2, "face_2"), nullptr);
  EXPECT_EQ(s.drawn_image(4, "face_1"), nullptr);
}

TEST(SkeletonSkins, SkinByNameOrObjectWithDefaultFallbackAndRuntimeSkins) {
  auto data = small_data();
  sk::Skeleton s(data);
  {
    LogCapture log;
    EXPECT_FALSE(s.set_skin("missing"));
  }
  ASSERT_TRUE(s.set_skin("spots"));
  s.set_to_setup_pose();
  s.update_world_transform();
  // body from the skin, head from the default skin.
  EXPECT_EQ(drawn_names(s), (std::vector<std::string>{"body_spots", "head", "face_1", "arm", "badge"}));
  // A skin made at run time: the later entry for a slot and name wins.
  auto combined = std::make_shared<sk::Skin>("combined_skin");
  combined->add_skin(*data->find_skin("hat_a"));
  combined->add_skin(*data->find_skin("hat_b"));
  combined->add_skin(*data->find_skin("spots"));
  EXPECT_EQ(combined->size(), 2u);
  auto entries = combined->entries();
  EXPECT_EQ(entries[0].key(), "0:body");
  EXPECT_EQ(entries[1].key(), "1:head");
  EXPECT_EQ(entries[1].attachment->name, "hat_b");
  s.set_skin(combined);
  s.set_to_setup_pose();
  s.update_world_transform();
  EXPECT_EQ(drawn_names(s), (std::vector<std::string>{"body_spots", "hat_b", "face_1", "arm", "badge"}));
  // Removing entries: gone from the skin, so the setup pose falls back to the default skin.
  {
    LogCapture log;
    EXPECT_FALSE(combined->remove(1, ""));
    EXPECT_TRUE(log.logged("name cannot be nil."));
  }
  EXPECT_TRUE(combined->remove(1, "head"));
  EXPECT_FALSE(combined->remove(1, "head"));
  EXPECT_EQ(combined->size(), 1u);
  s.set_to_setup_pose();
  s.update_world_transform();
  EXPECT_EQ(image_named(s, "head")->width(), 30);
}

// ---- animation state ----

namespace {

struct Recorder {
  std::vector<std::string> log;
  void attach(sk::AnimationState& st) {
    st.listener.start = [this](int t, sk::TrackEntry& e) { log.push_back("start " + std::to_string(t) + " " + e.name()); };
    st.listener.end = [this](int t, sk::TrackEntry& e) { log.push_back("end " + std::to_string(t) + " " + e.name()); };
    st.listener.complete = [this](int t, sk::TrackEntry& e, int n) {
      log.push_back("complete " + std::to_string(t) + " " + e.name() + " " + std::to_string(n));
    };
    st.listener.event = [this](int, sk::TrackEntry&, const sk::Event& ev) {
      log.push_back("event " + ev.name + " " + ev.string_value);
    };
  }
};

void step(sk::AnimationState& st, sk::Skeleton& s, double dt) {
  st.update(dt);
  st.apply(s);
  s.update_world_transform();
}

using Lines = std::vector<std::string>;

}  // namespace

// Entries come out by slot, then by name, whatever order they went in; a name added again
// replaces its entry; a slot index below 0 is refused.
TEST(SkeletonSkins, EntriesBySlotThenNameAndReplacedInPlace) {
  LogCapture log;
  sk::Skin skin("made");
  auto att = [](const std::string& n) {
    auto a = std::make_shared<sk::RegionAttachment>();
    a->name = n;
    return sk::AttachmentPtr(a);
  };
  skin.add(3, "b", att("b1"));
  skin.add(0, "z", att("z"));
  skin.add(3, "a", att("a"));
  skin.add(3, "ab", att("ab"));
  skin.add(3, "b", att("b2"));
  skin.add(-1, "x", att("x"));
  EXPECT_TRUE(log.logged("below 0"));
  std::vector<std::string> keys;
  for (const auto& e : skin.entries()) keys.push_back(e.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"0:z", "3:a", "3:ab", "3:b"}));
  EXPECT_EQ(skin.size(), 4u);
  EXPECT_EQ(skin.find(3, "b")->name, "b2");
  EXPECT_FALSE(skin.find(3, "c"));
  EXPECT_FALSE(skin.find(2, "a"));
  EXPECT_FALSE(skin.find(-1, "x"));
  EXPECT_FALSE(skin.find(99, "a"));
  EXPECT_TRUE(skin.remove(3, "ab"));
  EXPECT_EQ(skin.find(3, "b")->name, "b2");
  EXPECT_EQ(skin.size(), 3u);
}

// A skeleton of the small document with a state whose notifications are recorded.
class SkeletonState : public ::testing::Test {
 protected:
  SkeletonState() { r.attach(st); }
  void step(double dt) { ::step(st, s, dt); }
  sk::Skeleton s{small_data()};
  sk::AnimationState st{s.data()};
  Recorder r;
};

TEST_F(SkeletonState, EventsFireOncePerPassWithTheirValues) {
  std::vector<sk::Event> seen;
  st.set_animation(0, "events", true)->listener.event = [&](int, sk::TrackEntry&, const sk::Event& e) {
    seen.push_back(e);
  };
  step(0);  // the key at 0 fires when the clip starts
  step(0);  // and not again
  for (int i = 0; i < 4; ++i) step(0.125);
  EXPECT_EQ(r.log, (Lines{"start 0 events", "event blink ", "event step right", "event blink "}));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].int_value, 1);  // declared defaults fill what the key leaves out
  EXPECT_DOUBLE_EQ(seen[1].float_value, 0.5);
  r.log.clear();
  for (int i = 0; i < 8; ++i) step(0.125);
  EXPECT_EQ(r.log, (Lines{"event step left", "complete 0 events 1", "event blink ", "event step right", "event blink "}));
}

TEST_F(SkeletonState, OneLongStepCatchesUpOnEveryEventAndCompletion) {
  st.set_animation(0, "events", true);
  step(0.25);  // blink at 0 fired
  r.log.clear();
  step(10);    // to 10.25: ten passes end
  Lines want{"event step right", "event blink ", "event step left", "complete 0 events 1"};
  for (int pass = 2; pass <= 10; ++pass) {
    for (const char* l : {"event blink ", "event step right", "event blink ", "event step left"}) want.push_back(l);
    want.push_back("complete 0 events " + std::to_string(pass));
  }
  want.push_back("event blink ");
  EXPECT_EQ(r.log, want);
  EXPECT_NEAR(s.find_bone("hip")->rotation, 2.5, 1e-6);  // posed at 0.25 of the eleventh pass
}

TEST_F(SkeletonState, QueuedClipsStartAtTheEndWithTimeCarriedOver) {
  st.set_animation(0, "short", false);
  st.add_animation(0, "events", false);
  st.add_animation(0, "nod", true);
  step(0.4);
  EXPECT_EQ(st.current(0)->name(), "short");
  step(0.2);  // 0.1 past the end of short
  ASSERT_EQ(st.current(0)->name(), "events");
  EXPECT_NEAR(st.current(0)->time(), 0.1, 1e-12);
  EXPECT_NEAR(s.find_bone("hip")->rotation, 1, 1e-9);  // events at 0.1: 10 * 0.1
  // A long step runs through the rest of the queue in order.
  step(1.5);  // events ends 0.9 into the step; nod gets the other 0.6
  EXPECT_EQ(r.log, (Lines{"start 0 short", "complete 0 short 1", "end 0 short", "start 0 events", "event blink ",
                          "event step right", "event blink ", "event step left", "complete 0 events 1",
                          "end 0 events", "start 0 nod"}));
  ASSERT_EQ(st.current(0)->name(), "nod");
  EXPECT_NEAR(st.current(0)->time(), 0.6, 1e-9);
  EXPECT_NEAR(s.find_bone("neck")->rotation, 90 + 40 * 0.6, 1e-9);
  // Time scales: the carried time follows each entry's own scale.
  sk::AnimationState st2(s.data());
  st2.set_animation(0, "short", false)->time_scale = 2;
  auto next = st2.add_animation(0, "events", false);
  next->time_scale = 0.5;
  st2.time_scale = 0.5;
  st2.update(0.6);  // short runs at 1 per second: 0.1 past its end, 0.1 s ago
  st2.apply(s);
  EXPECT_NEAR(next->time(), 0.1 * 0.25, 1e-12);  // events runs at 0.25 per second
}

TEST_F(SkeletonState, QueuedAfterALoopStartsAtTheEndOfThePass) {
  st.set_animation(0, "short", true);
  step(0.7);  // second pass
  st.add_animation(0, "nod", false);
  step(0.2);
  EXPECT_EQ(st.current(0)->name(), "short");
  step(0.2);  // 1.1: the pass ended at 1.0
  ASSERT_EQ(st.current(0)->name(), "nod");
  EXPECT_NEAR(st.current(0)->time(), 0.1, 1e-9);
}

TEST_F(SkeletonState, EndOnReplaceAndClearCompleteWithLoopCounts) {
  st.set_animation(0, "short", true);
  step(1.6);
  st.set_animation(0, "nod", false);
  st.set_animation(1, "short", false);
  st.clear_track(1);
  step(0.1);
  st.clear_tracks();
  EXPECT_EQ(r.log, (Lines{"start 0 short", "complete 0 short 1", "complete 0 short 2", "complete 0 short 3",
                          "end 0 short", "start 0 nod", "start 1 short", "end 1 short", "end 0 nod"}));
  EXPECT_EQ(st.current(0), nullptr);
  // An unknown clip answers nothing and leaves the track alone.
  LogCapture log;
  st.set_animation(0, "nod", true);
  EXPECT_EQ(st.set_animation(0, "nope", true), nullptr);
  EXPECT_EQ(st.add_animation(0, "nope", true), nullptr);
  EXPECT_EQ(st.current(0)->name(), "nod");
}

TEST_F(SkeletonState, ZeroLengthClipCompletesAtOnceUnlessLooping) {
  st.set_animation(0, "zero", false);
  step(0);
  EXPECT_EQ(r.log, (Lines{"start 0 zero", "event blink ", "complete 0 zero 1", "end 0 zero"}));
  EXPECT_EQ(st.current(0), nullptr);
  EXPECT_NEAR(s.find_bone("hip")->rotation, 30, 1e-12);  // the pose stays
  r.log.clear();
  st.set_animation(0, "zero", true);
  for (int i = 0; i < 5; ++i) step(0.5);
  EXPECT_EQ(r.log, (Lines{"start 0 zero", "event blink "}));
  EXPECT_EQ(st.current(0)->name(), "zero");
}

TEST_F(SkeletonState, ListenersMayChangeTheStateFromInsideACallback) {
  // On the first complete, replace the clip; on an event, queue one; on end, set another.
  auto first = st.set_animation(0, "short", false);
  first->listener.complete = [&](int t, sk::TrackEntry&, int) { st.set_animation(t, "events", false); };
  step(0.6);
  ASSERT_EQ(st.current(0)->name(), "events");
  EXPECT_NEAR(st.current(0)->time(), 0, 1e-12);
  st.current(0)->listener.event = [&](int t, sk::TrackEntry& e, const sk::Event& ev) {
    if (ev.string_value == "right") {
      e.listener.event = nullptr;  // a listener may drop itself
      st.add_animation(t, "nod", false);
    }
  };
  st.current(0)->listener.end = [&](int, sk::TrackEntry&) { st.clear_track(1); };
  st.set_animation(1, "nod", true);
  step(1.2);
  EXPECT_EQ(st.current(0)->name(), "nod");
  EXPECT_NEAR(st.current(0)->time(), 0.2, 1e-9);
  EXPECT_EQ(st.current(1), nullptr);
  // Clearing from inside an event listener stops the remaining keys of that step.
  r.log.clear();
  st.set_animation(0, "events", false)->listener.event = [&](int t, sk::TrackEntry&, const sk::Event&) {
    st.clear_track(t);
  };
  step(1);
  EXPECT_EQ(r.log, (Lines{"end 0 nod", "start 0 events", "end 0 events"}));
  EXPECT_EQ(st.current(0), nullptr);
}

TEST_F(SkeletonState, TracksLayerAndTimeIsSettable) {
  auto e = st.set_animation(0, "events", true);
  st.set_animation(1, "nod", true);
  e->set_time(0.6);
  step(0.1);
  EXPECT_NEAR(s.find_bone("hip")->rotation, 7, 1e-9);
  EXPECT_NEAR(s.find_bone("neck")->rotation, 94, 1e-9);
  EXPECT_DOUBLE_EQ(e->end_time(), 1);
  EXPECT_NEAR(e->time(), 0.7, 1e-12);
  // Keys before a time that was set do not fire.
  r.log.clear();
  st.set_animation(0, "events", false)->set_time(0.5);
  step(0);
  EXPECT_EQ(r.log, (Lines{"end 0 events", "start 0 events", "event step right", "event blink "}));
}

TEST_F(SkeletonState, ResolverLoadsOnDemandAndPlayingClipsOutliveTheCache) {
  auto data = s.data();
  int loads = 0;
  st.set_resolver([&](const std::string& name) -> sk::AnimationPtr {
    if (name != "wave") return nullptr;
    ++loads;
    return data->read_animation(name, sk::Json::parse(R"({"bones":{"hip":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":90}]}}})"));
  });
  st.set_animation(0, "wave", false);
  st.add_animation(0, "wave", true);
  EXPECT_EQ(loads, 1);
  data->clear_animations();  // a cache emptied while the clip plays
  step(0.5);
  EXPECT_NEAR(s.find_bone("hip")->rotation, 45, 1e-9);
  step(0.75);
  EXPECT_EQ(st.current(0)->name(), "wave");
  EXPECT_NEAR(s.find_bone("hip")->rotation, 22.5, 1e-9);
  LogCapture log;
  EXPECT_EQ(st.set_animation(0, "other", false), nullptr);
  EXPECT_TRUE(log.logged("no clip named other"));
}

// Odd clips from files: a loop of 1e-17 s once spun forever, and a Bézier span wider than a
// double once indexed its guess table at -2^31. Times and fractions that are not numbers
// are refused at the entry points.
TEST(SkeletonOddInput, TinyLoopsWideSpansAndTimesThatAreNotNumbers) {
  auto data = sk::SkeletonData::read_text(read_file("odd_clips.json"));
  ASSERT_TRUE(data);
  sk::Skeleton s{data};
  sk::AnimationState st{data};
  Recorder r;
  r.attach(st);
  st.set_animation(0, "tiny", true);
  step(st, s, 1.0);
  step(st, s, 1e300);
  EXPECT_EQ(r.log, (Lines{"start 0 tiny"}));  // held like a clip of length 0
  st.add_animation(0, "wide", false);
  step(st, s, 0.1);
  ASSERT_EQ(st.current(0)->name(), "wide");
  for (double t : {0.0, 1e308, -1e308, 5e307}) {
    s.set_to_setup_pose();
    data->find_animation("wide")->apply(s, t);
    s.update_world_transform();
    EXPECT_TRUE(std::isfinite(s.bones()[1].x)) << t;
  }
  const double nan = std::nan("");
  for (double x : {nan, -1.0, 0.0, 2.0, std::numeric_limits<double>::infinity()}) {
    const double v = data->find_animation("wide")->bone_timelines[0].curves[0].value(x);
    EXPECT_TRUE(v >= 0 && v <= 1) << x;
  }
  auto e = st.current(0);
  const double before = e->time();
  e->set_time(nan);
  st.update(std::numeric_limits<double>::infinity());
  EXPECT_EQ(e->time(), before + 0);
  // A real loop far past its end keeps its place and announces its end once per apply.
  sk::Skeleton s2{small_data()};
  sk::AnimationState st2{s2.data()};
  Recorder r2;
  r2.attach(st2);
  st2.set_animation(0, "events", true)->set_time(1e300);
  step(st2, s2, 1e12);
  step(st2, s2, 1e12);
  EXPECT_GE(r2.log.size(), 3u);
  EXPECT_LE(r2.log.size(), 20u);
}
