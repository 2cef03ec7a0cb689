#pragma once
// Checks of the pet's clip library against its manifest and its skeleton, and a small software
// drawing of a posed skeleton to PNG so people can look at the poses.
//
// The library folder holds tolvy_skeleton.json, the part images and animations/anim_<clip>.json.
// The manifest (tools/clip/manifest.json) lists every clip with its family, length, events,
// eye frames and whether it must loop without a jump, the expected clip count of each family,
// groups of clips that are played one after another (their seams must not jump), groups of clips
// chained in any order, and per clip the least travel of the bones that make its motion.
// The names file lists the bones, slots, attachments, skins and events the game asks of the
// skeleton.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/skeleton/skeleton.hpp"

namespace clip_check {

namespace sk = engine::skeleton;
using Json = nlohmann::json;

struct Report {
  std::vector<std::string> errors;
  int clips = 0;
  int seams = 0;
  void fail(const std::string& clip, const std::string& what) { errors.push_back(clip + ": " + what); }
  bool ok() const { return errors.empty(); }
};

// Reads a JSON file; false when it is missing or does not parse.
bool read_json(const std::filesystem::path& path, Json& out);

// A number as a stream writes it, for messages.
std::string fmt(double v);

// A key time must be a whole number of 1/30 s written to at most four decimals.
bool on_grid(double t);

// The frame names of a face list in the manifest: "e1 e6 e1" or "0:e1 0.2:e6".
std::vector<std::string> frame_names(const Json& field);

// Local bone values, compared across seams.
struct PoseState {
  std::vector<double> x, y, rotation, scale_x, scale_y;
};

PoseState capture(const sk::Skeleton& s);

// The first bone whose values differ more than a frame's worth of drawing would show; empty
// when the poses match.
std::string pose_jump(const sk::SkeletonData& data, const PoseState& a, const PoseState& b);

class Library {
 public:
  // Reads the skeleton document of the folder (and later its clips) at a scale; false when it
  // cannot be read.
  bool open(const std::filesystem::path& dir, double scale = 1);
  const sk::SkeletonDataPtr& data() const { return data_; }

  // The clip document of one clip, read into the skeleton data; null when it is missing.
  sk::AnimationPtr clip(const std::string& name, Json* doc_out = nullptr);

  bool has_attachment(const std::string& slot_name, const std::string& name) const;
  bool has_attachment_anywhere(const std::string& name) const;

 private:
  std::filesystem::path dir_;
  sk::SkeletonDataPtr data_;
};

// Every name the game asks of the skeleton exists in it.
void check_names(const Library& lib, const Json& names, Report& r);

// The document itself: known fields, known names, keys on the grid and in order, the length.
double check_document(const Library& lib, const std::string& name, const Json& doc, Report& r);

// What the manifest fixes of the clip: length, events, eye frames.
void check_against_manifest(const std::string& name, const Json& entry, const Json& doc, double length,
                            const sk::Animation& clip, Report& r);

// Poses the clip at its start, middle and end from the setup pose (on a skeleton of the data,
// reused across clips: making one is the costly part); every world value must be finite.
void check_poses(sk::Skeleton& s, const std::string& name, const sk::Animation& clip, Report& r);

// A clip that hides the body has the pet under a blanket: nothing that belongs to the hidden
// body (a leg, an arm, the tail, the neck) may stay drawn, or a head floats above loose legs.
// Only the head and what hangs from it show. Checked at the start, the middle and the end.
void check_covered_parts(sk::Skeleton& s, const std::string& name, const sk::Animation& clip, Report& r);

// Plays `to` right after `from` (from the setup pose): the bones `to` keys at its first frame
// must be where `from` left them.
std::string seam_jump(sk::Skeleton& s, const sk::Animation& from, const sk::Animation& to);

std::string seam_jump(const sk::SkeletonDataPtr& data, const sk::Animation& from, const sk::Animation& to);

// Clips that a game chains in any order, each from where the last one stopped: the pose at the
// end of `from` and the pose at the start of `to`, each posed from the setup pose, must match on
// every bone, so a bone that one clip keys and another leaves alone is caught as well.
std::string chain_jump(sk::Skeleton& s, const sk::Animation& from, const sk::Animation& to);

// How far the clip moves one bone value ("rotate", "x" or "y" of the local pose), sampled on
// every frame from the setup pose: the largest value less the smallest; -1 for an unknown bone
// or value.
double bone_travel(sk::Skeleton& s, const sk::Animation& clip, const std::string& bone, const std::string& value);

Report check_library(const std::filesystem::path& dir, const Json& manifest, const Json& names);

// The game's clip list (rows {id, note, name}; a clip id is a row's place, from 1) and its
// sequences (variants naming clip ids in id_animation_start, _loop and _end): every row's clip
// and every clip a variant plays must have a clip document in the library.
void check_game_clips(const std::filesystem::path& dir, const Json& clip_list, const Json& sequences, Report& r);

// The clips of a variant play back to back with no mixing: each join inside a variant (and the
// loop part's end to its start when it repeats) must not jump.
void check_sequence_joins(const std::filesystem::path& dir, const Json& clip_list, const Json& sequences, Report& r);

// One clip a figure (an animal, a creature) must have: its name, its length in seconds, and
// whether it loops (its end pose is its start pose).
struct FigureClip {
  std::string name;
  double length = 0;
  bool loop = false;
};

// A figure's skeleton document, whole with its clips: it reads; every attachment of every skin
// has its picture (IMAGES/<path or name>.png, the build's rendering) at the attachment's size;
// every clip named is there, keyed on the 1/30 s grid, as long as asked, poses every bone to a
// finite place, moves something, and a looping one ends where it starts.
Report check_figure(const std::filesystem::path& skeleton_file, const std::filesystem::path& images,
                    const std::vector<FigureClip>& clips);

// ---- drawing ----

// An RGBA image held in memory; pixels are straight alpha, rows top first.
struct Picture {
  int w = 0, h = 0;
  std::vector<float> px;  // r, g, b, a
};

bool load_png(const std::string& path, Picture& out);

// An RGB canvas over the pictures' background colour, rows top first.
struct Canvas {
  int w = 0, h = 0;
  std::vector<float> rgb;
  const float* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

// Draws the posed skeleton (document frame, y up) into a canvas of w by h pixels whose top
// left corner is the skeleton point (left, top), `scale` pixels per unit, over the background.
// Attachment images come from `image_dir`.
Canvas render(const sk::Skeleton& s, const std::filesystem::path& image_dir, int w, int h, double left, double top,
              double scale);
// Writes the part of the canvas from (x0, y0), w by h pixels, as a PNG.
bool save_png(const Canvas& canvas, const std::string& out, int x0, int y0, int w, int h);

// render, then the whole canvas written as a PNG.
bool draw_png(const sk::Skeleton& s, const std::filesystem::path& image_dir, const std::string& out, int w, int h,
              double left, double top, double scale);
// Draws the posed skeleton at one pixel a unit in a picture framed to what it draws, with a
// margin on every side, so no pose is cut at the picture's edge.
bool draw_framed_png(const sk::Skeleton& s, const std::filesystem::path& image_dir, const std::string& out,
                     int margin = 20);

}  // namespace clip_check
