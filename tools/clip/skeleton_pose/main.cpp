// skeleton_pose FILE CLIP TIME [SCALE]
// Reads a skeleton document, poses the setup pose with one clip at one time, and prints every
// bone's local values and world transform and every slot's attachment, colour and place in the
// draw order as JSON. World values are in the document's frame (y up):
//   x' = a*x + b*y + worldX,  y' = c*x + d*y + worldY.
// Exit status 2 with a message on stderr for bad input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/skeleton/skeleton.hpp"

namespace sk = engine::skeleton;
using Out = nlohmann::ordered_json;  // keeps fields in the order written

namespace {

int fail(const std::string& message) {
  std::cerr << "skeleton_pose: " << message << "\n";
  return 2;
}

bool parse_number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(out);
}

// Six decimals are plenty for checking poses and keep the output readable.
double tidy(double v) {
  if (!std::isfinite(v * 1e6)) return v;
  double r = std::round(v * 1e6) / 1e6;
  return r == 0 ? 0 : r;
}

std::string hex(const sk::Color& c) {
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char buf[9];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return fail("usage: skeleton_pose FILE CLIP TIME [SCALE]");
  double time = 0, scale = 1;
  if (!parse_number(argv[3], time)) return fail(std::string("TIME is not a number: ") + argv[3]);
  if (argc == 5 && (!parse_number(argv[4], scale) || scale <= 0))
    return fail(std::string("SCALE is not a positive number: ") + argv[4]);
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail(std::string("cannot read ") + argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  auto data = sk::SkeletonData::read_text(text.str(), scale);
  if (!data) return fail(std::string(argv[1]) + " is not a skeleton document");
  auto clip = data->find_animation(argv[2]);
  if (!clip) return fail(std::string("no clip named ") + argv[2]);

  sk::Skeleton skeleton(data);
  skeleton.set_to_setup_pose();
  clip->apply(skeleton, time);
  skeleton.update_world_transform();

  Out out;
  out["clip"] = clip->name;
  out["time"] = time;
  out["duration"] = tidy(clip->duration);
  out["scale"] = scale;
  Out bones = Out::array();
  for (const auto& b : skeleton.bones()) {
    bones.push_back({{"name", b.data->name},
                     {"parent", b.parent >= 0 ? Out(data->bones[b.parent].name) : Out()},
                     {"x", tidy(b.x)},
                     {"y", tidy(b.y)},
                     {"rotation", tidy(b.rotation)},
                     {"scaleX", tidy(b.scale_x)},
                     {"scaleY", tidy(b.scale_y)},
                     {"a", tidy(b.a)},
                     {"b", tidy(b.b)},
                     {"c", tidy(b.c)},
                     {"d", tidy(b.d)},
                     {"worldX", tidy(b.world_x)},
                     {"worldY", tidy(b.world_y)}});
  }
  out["bones"] = std::move(bones);
  std::vector<int> place(skeleton.slots().size(), 0);
  for (std::size_t i = 0; i < skeleton.draw_order().size(); ++i) place[skeleton.draw_order()[i]] = static_cast<int>(i);
  Out slots = Out::array();
  for (const auto& s : skeleton.slots()) {
    slots.push_back({{"name", s.data->name},
                     {"bone", data->bones[s.data->bone].name},
                     {"attachment", s.attachment ? Out(s.attachment_name) : Out()},
                     {"color", hex(s.color)},
                     {"drawOrder", place[s.index]}});
  }
  out["slots"] = std::move(slots);
  std::cout << out.dump(1) << "\n";
  return 0;
}
