// Skeleton runtime: posing a 60-bone, 40-slot skeleton with two tracks playing, and reading
// a 20 KB clip document, from an already parsed document (as clip modules come) and from text.
#include <cstdio>
#include <string>

#include "bench/summary.hpp"
#include "engine/skeleton/animation_state.hpp"

namespace sk = engine::skeleton;
using Json = sk::Json;

namespace {

constexpr int kBones = 60;
constexpr int kSlots = 40;

std::string named(char prefix, int i) {
  std::string s(1, prefix);  // built by appending: GCC 12 warns falsely on "x" + to_string()
  s += std::to_string(i);
  return s;
}
// Clips find their bones by these names alone, so make_skeleton and make_clip must both build them
// here.
std::string bone_name(int i) { return named('b', i); }

// Six limbs of ten bones under a root; a slot with two region attachments on most bones.
Json make_skeleton() {
  Json doc;
  doc["skeleton"] = {{"spine", "2.1.27"}};
  Json bones = Json::array();
  bones.push_back({{"name", bone_name(0)}});
  for (int i = 1; i < kBones; ++i) {
    // Bones 1, 11, 21 and so on start a limb at the root; the others hang from the bone before, so
    // 12 goes under 11. A parent thus comes before its children in the list.
    int parent = (i - 1) % 10 == 0 ? 0 : i - 1;
    // Limb heads are set apart by y; the rest sit 20 along x, the length of their parent. Rotation
    // stays within -45 to 44: bone 12 gives 444 % 90 - 45 = 39.
    bones.push_back({{"name", bone_name(i)}, {"parent", bone_name(parent)}, {"length", 20},
                     {"x", parent == 0 ? 0 : 20}, {"y", parent == 0 ? i : 0}, {"rotation", (i * 37) % 90 - 45}});
  }
  doc["bones"] = bones;
  doc["ik"] = Json::array({{{"name", "reach"}, {"bones", {bone_name(8), bone_name(9)}}, {"target", bone_name(15)}}});
  Json slots = Json::array();
  Json skin = Json::object();
  for (int i = 0; i < kSlots; ++i) {
    std::string slot = named('s', i);
    slots.push_back({{"name", slot}, {"bone", bone_name(1 + i % (kBones - 1))}, {"attachment", slot + "_a"}});
    skin[slot][slot + "_a"] = {{"x", 10}, {"rotation", 90}, {"width", 30}, {"height", 12}};
    skin[slot][slot + "_b"] = {{"x", 10}, {"width", 28}, {"height", 14}};
  }
  doc["slots"] = slots;
  doc["skins"] = {{"default", skin}};
  doc["events"] = {{"step", Json::object()}};
  return doc;
}

// A clip keying rotate and translate of the given bones every 2/30 s with Bézier curves,
// flipping attachments and colours of some slots, with a few events and draw-order keys.
Json make_clip(int first_bone, int bones, int keys, int slots) {
  const Json curve = Json::array({0.25, 0, 0.75, 1});
  Json clip;
  for (int b = first_bone; b < first_bone + bones; ++b) {
    Json rot = Json::array(), tr = Json::array();
    for (int k = 0; k < keys; ++k) {
      // The divisor is a double, so nothing is cut off: 16 keys end at 1 s, 10 keys at 0.6 s.
      double t = k * 2 / 30.0;
      Json r = {{"time", t}, {"angle", (k * 13 + b * 7) % 60 - 30}};
      Json m = {{"time", t}, {"x", (k + b) % 5}, {"y", (k * 3 + b) % 7}};
      // The last key gets no curve, as no key follows for it to ease towards.
      if (k + 1 < keys) r["curve"] = curve, m["curve"] = curve;
      rot.push_back(r);
      tr.push_back(m);
    }
    clip["bones"][bone_name(b)] = {{"rotate", rot}, {"translate", tr}};
  }
  for (int s = 0; s < slots; ++s) {
    std::string slot = named('s', s);
    Json att = Json::array(), col = Json::array();
    for (int k = 0; k < keys; k += 2) {
      double t = k * 2 / 30.0;
      att.push_back({{"time", t}, {"name", slot + ((k / 2) % 2 ? "_b" : "_a")}});
      col.push_back({{"time", t}, {"color", (k / 2) % 2 ? "ffffff80" : "ffffffff"}});
    }
    clip["slots"][slot] = {{"attachment", att}, {"color", col}};
  }
  const double end = (keys - 1) * 2 / 30.0;
  clip["events"] = Json::array({{{"time", 0}, {"name", "step"}}, {{"time", end / 2}, {"name", "step"}}});
  clip["drawOrder"] = Json::array({{{"time", 0}}, {{"time", end}}});
  return clip;
}

// data comes first because skeleton and state are built from it. The listener captures this, so a
// Scene must stay where it was constructed.
struct Scene {
  sk::SkeletonDataPtr data = sk::SkeletonData::read(make_skeleton(), 0.25);
  sk::Skeleton skeleton{data};
  sk::AnimationState state{data};
  int events = 0;
  Scene() {
    data->read_animation("body", make_clip(1, kBones - 1, 16, 10));
    // Bones 40 to 54 and slots 0 to 3 are keyed by both clips, so the two tracks meet on them.
    data->read_animation("face", make_clip(40, 15, 10, 4));
    state.set_animation(0, "body", true);
    state.set_animation(1, "face", true);
    state.listener.event = [this](int, sk::TrackEntry&, const sk::Event&) { ++events; };
  }
};

// Setup stays outside the timed loop. Each pass advances 1/60 s, so passes fall at varying points
// between keys; world transforms come last because they are worked out from the local pose that
// apply sets.
void BM_PoseTwoTracks(benchmark::State& bs) {
  Scene scene;
  for (auto _ : bs) {
    scene.state.update(1.0 / 60);
    scene.state.apply(scene.skeleton);
    scene.skeleton.update_world_transform();
    benchmark::DoNotOptimize(scene.skeleton.bones().back().world_x);
  }
}
BENCHMARK(BM_PoseTwoTracks);

// About 20 KB of JSON text.
Json clip_20k() {
  Json clip = make_clip(1, 13, 12, 4);
  // Google Benchmark calls a benchmark function several times, and three of them come here, so the
  // size is printed once; stderr keeps it apart from the summary lines.
  static bool shown = false;
  if (!shown) {
    std::fprintf(stderr, "clip document: %zu bytes\n", clip.dump().size());
    shown = true;
  }
  return clip;
}

void BM_ReadClipTable(benchmark::State& bs) {
  auto data = sk::SkeletonData::read(make_skeleton(), 0.25);
  const Json clip = clip_20k();
  for (auto _ : bs) {
    benchmark::DoNotOptimize(data->read_animation("walk", clip));
    // Clearing is timed too; it keeps clips of earlier passes out of the next read.
    data->clear_animations();
  }
}
BENCHMARK(BM_ReadClipTable);

void BM_ReadClipText(benchmark::State& bs) {
  auto data = sk::SkeletonData::read(make_skeleton(), 0.25);
  const std::string text = clip_20k().dump();
  for (auto _ : bs) {
    benchmark::DoNotOptimize(data->read_animation_text("walk", text));
    data->clear_animations();
  }
}
BENCHMARK(BM_ReadClipText);

// The JSON parse alone, the floor under reading from text.
void BM_ParseClipText(benchmark::State& bs) {
  const std::string text = clip_20k().dump();
  for (auto _ : bs) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_ParseClipText);

}  // namespace

using bench::budget;
using bench::peer;

// The benchmark names must match the registered ones, since run() passes over a figure it finds no
// result for. For the text figure the ratio is parse time over read time: 0.10 ms against 0.125 ms
// prints 0.80.
int main(int argc, char** argv) {
  return bench::run(argc, argv,
                    {
                        budget("skeleton_pose_60_bones_40_slots_two_tracks", "BM_PoseTwoTracks", "us", 4),
                        budget("skeleton_clip_read_20kb_table", "BM_ReadClipTable", "ms", 0.2),
                        peer("skeleton_clip_read_20kb_text", "BM_ReadClipText", "ms",
                             "nlohmann_parse_alone", "BM_ParseClipText"),
                    }, 5);
}
