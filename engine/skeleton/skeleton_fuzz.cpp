// Fuzz entry points of the skeleton runtime: reading documents and clips, and posing.
#include <cmath>

#include "engine/core/json_file.hpp"
#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "engine/testing/fuzz.hpp"

namespace engine::testing::fuzz {

namespace sk = engine::skeleton;

int skeleton_read(const std::uint8_t* data, std::size_t size) {
  const auto text = text_of(data, size);
  // Parsed once and kept for later calls, so each input meets the same two bones and one slot.
  static const auto base = sk::SkeletonData::read_text(R"({"bones":[{"name":"root"},{"name":"b","parent":"root"}],
      "slots":[{"name":"s","bone":"b"}]})");
  if (auto d = sk::SkeletonData::read_text(text, 0.5)) {
    // The negated test also catches a NaN duration, which a plain `< 0` would let through.
    for (const auto& a : d->animations())
      if (!a || !(a->duration >= 0)) fail("skeleton_read", "a clip without a duration of at least 0");
  }
  // A clip document alone, read onto a small skeleton and posed.
  if (base) {
    // base outlives the call, so clips read from an earlier input are dropped first; otherwise
    // they would pile up and a result could depend on past inputs.
    base->clear_animations();
    if (auto a = base->read_animation_text("clip", text)) {
      sk::Skeleton s(base);
      a->apply(s, a->duration / 2);
      s.update_world_transform();
    }
  }
  return 0;
}

int skeleton_pose(const std::uint8_t* data, std::size_t size) {
  auto d = sk::SkeletonData::read_text(text_of(data, size), 1);
  if (!d) return 0;
  sk::Skeleton s(d);
  for (const auto& a : d->animations()) {
    // Start, middle and end of the clip, then a time before it, one far past it and one that is
    // not a number.
    for (double t : {0.0, a->duration / 2, a->duration, -1.0, 1e308, std::nan("")}) {
      // A timeline leaves its value alone before its first key, so without this reset the previous
      // time's pose would leak into the next.
      s.set_to_setup_pose();
      a->apply(s, t);
      s.update_world_transform();
    }
    sk::AnimationState st(d);
    // The looping entry gives way to the queued one at the end of a pass, so the steps below can
    // cross both a loop and a hand-over.
    st.set_animation(0, a, true);
    st.add_animation(0, a, false);
    for (double dt : {0.0, 0.016, 1.0, 1e9, 1e300, -5.0}) {
      st.update(dt);
      st.apply(s);
      s.update_world_transform();
    }
  }
  return 0;
}

int json_document(const std::uint8_t* data, std::size_t size) {
  auto doc = native::parse_json(text_of(data, size));
  if (!doc) return 0;
  // What the parser accepts, the writer can write, and it reads back the same.
  const std::string again = doc->dump(-1, ' ', false, native::Json::error_handler_t::replace);
  auto back = native::parse_json(again);
  if (!back) fail("json_document", "a document that parsed did not parse again once written");
  // Text is compared, not values, because replaced bytes can make the second document differ from
  // the first.
  if (back->dump() != again) fail("json_document", "a written document read back differently");
  return 0;
}

}  // namespace engine::testing::fuzz
