// clip_check LIBRARY MANIFEST NAMES [CLIP_LIST SEQUENCES]
//   Checks every clip of the pet's clip library (LIBRARY/animations/anim_<clip>.json) against
//   the manifest and the skeleton LIBRARY/tolvy_skeleton.json, and the skeleton against the
//   names file; with the game's clip list and sequences, also that every clip they name is
//   there. Prints one line per fault; exit status 1 when there is any, 2 for bad input.
// clip_check --draw [--images DIR] LIBRARY OUT_DIR SKINS [CLIP:TIME ...]
//   Draws the setup pose, and each clip at the given time, with the comma-separated skins
//   combined, as PNG files in OUT_DIR (setup.png, CLIP_TIME.png), each framed to its drawing.
//   The part images come from DIR (the build's rendered drawings of the pet), else from LIBRARY.
// clip_check --figure SKELETON IMAGES OUT_DIR CLIP:LENGTH[:loop] ...
//   Checks a figure's skeleton document (an animal, a creature) with its pictures in IMAGES
//   and the clips it must have, and draws its setup pose and each clip at its start and middle
//   into OUT_DIR for people to look at.
#include <cstdio>
#include <iostream>

#include "tools/clip/clip_check/clip_check.hpp"

namespace {

int usage() {
  std::cerr << "usage: clip_check LIBRARY MANIFEST NAMES [CLIP_LIST SEQUENCES]\n"
               "       clip_check --draw [--images DIR] LIBRARY OUT_DIR SKINS [CLIP:TIME ...]\n"
               "       clip_check --figure SKELETON IMAGES OUT_DIR CLIP:LENGTH[:loop] ...\n";
  return 2;
}

int draw(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path images;
  if (argc >= 7 && std::string(argv[2]) == "--images") {
    images = argv[3];
    argv += 2;
    argc -= 2;
  }
  fs::path dir = argv[2], out = argv[3];
  if (images.empty()) images = dir;
  clip_check::Library lib;
  if (!lib.open(dir)) {
    std::cerr << "clip_check: cannot read " << (dir / "tolvy_skeleton.json") << "\n";
    return 2;
  }
  fs::create_directories(out);
  auto skin = std::make_shared<clip_check::sk::Skin>("combined_skin");
  std::string skins = argv[4];
  for (std::size_t at = 0; at <= skins.size();) {
    std::size_t comma = std::min(skins.find(',', at), skins.size());
    std::string name = skins.substr(at, comma - at);
    if (auto s = lib.data()->find_skin(name)) skin->add_skin(*s);
    else if (!name.empty()) std::cerr << "clip_check: no skin " << name << "\n";
    at = comma + 1;
  }
  auto shoot = [&](const std::string& file, const clip_check::sk::Animation* clip, double time) {
    clip_check::sk::Skeleton s(lib.data());
    s.set_skin(skin);
    s.set_to_setup_pose();
    if (clip) clip->apply(s, time);
    s.update_world_transform();
    bool ok = clip_check::draw_framed_png(s, images, (out / file).string());
    std::cout << (ok ? "wrote " : "could not write ") << (out / file).string() << "\n";
    return ok;
  };
  bool ok = shoot("setup.png", nullptr, 0);
  for (int i = 5; i < argc; ++i) {
    std::string arg = argv[i];
    auto colon = arg.rfind(':');
    if (colon == std::string::npos) return usage();
    std::string name = arg.substr(0, colon);
    auto clip = lib.clip(name);
    if (!clip) {
      std::cerr << "clip_check: no clip " << name << "\n";
      ok = false;
      continue;
    }
    std::string time = arg.substr(colon + 1);
    ok = shoot(name + "_" + time + ".png", clip.get(), std::atof(time.c_str())) && ok;
  }
  return ok ? 0 : 1;
}

int figure(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<clip_check::FigureClip> clips;
  for (int i = 5; i < argc; ++i) {
    std::string arg = argv[i];
    clip_check::FigureClip c;
    auto colon = arg.find(':');
    if (colon == std::string::npos) return usage();
    c.name = arg.substr(0, colon);
    std::string rest = arg.substr(colon + 1);
    if (rest.size() > 5 && rest.compare(rest.size() - 5, 5, ":loop") == 0) {
      c.loop = true;
      rest.resize(rest.size() - 5);
    }
    c.length = std::atof(rest.c_str());
    clips.push_back(c);
  }
  const fs::path file = argv[2], images = argv[3], out = argv[4];
  auto report = clip_check::check_figure(file, images, clips);
  clip_check::Json doc;
  if (report.ok() && clip_check::read_json(file, doc)) {
    auto data = clip_check::sk::SkeletonData::read(doc, 1);
    fs::create_directories(out);
    auto shoot = [&](const std::string& name, const clip_check::sk::Animation* clip, double t) {
      clip_check::sk::Skeleton s(data);
      s.set_to_setup_pose();
      if (clip) clip->apply(s, t);
      s.update_world_transform();
      if (!clip_check::draw_framed_png(s, images, (out / name).string())) report.fail(name, "could not be drawn");
    };
    shoot("setup.png", nullptr, 0);
    for (const auto& c : clips)
      for (double t : {0.0, c.length / 2}) shoot(c.name + "_" + clip_check::fmt(t) + ".png", data->find_animation(c.name).get(), t);
  }
  for (const auto& e : report.errors) std::cout << e << "\n";
  std::cout << report.clips << " clips of " << file.filename().string() << " checked, " << report.errors.size() << " faults\n";
  return report.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "--draw") return draw(argc, argv);
  if (argc >= 5 && std::string(argv[1]) == "--figure") return figure(argc, argv);
  if (argc != 4 && argc != 6) return usage();
  clip_check::Json manifest, names;
  if (!clip_check::read_json(argv[2], manifest) || !manifest.contains("clips")) {
    std::cerr << "clip_check: " << argv[2] << " is not a clip manifest\n";
    return 2;
  }
  if (!clip_check::read_json(argv[3], names)) {
    std::cerr << "clip_check: " << argv[3] << " is not a names file\n";
    return 2;
  }
  auto report = clip_check::check_library(argv[1], manifest, names);
  if (argc == 6) {
    clip_check::Json clip_list, sequences;
    if (!clip_check::read_json(argv[4], clip_list) || !clip_check::read_json(argv[5], sequences)) {
      std::cerr << "clip_check: cannot read " << argv[4] << " or " << argv[5] << "\n";
      return 2;
    }
    clip_check::check_game_clips(argv[1], clip_list, sequences, report);
    clip_check::check_sequence_joins(argv[1], clip_list, sequences, report);
  }
  for (const auto& e : report.errors) std::cout << e << "\n";
  std::cout << report.clips << " clips and " << report.seams << " seams checked, " << report.errors.size() << " faults\n";
  return report.ok() ? 0 : 1;
}
