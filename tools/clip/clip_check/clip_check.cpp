/*
 * Tests the animation clips of a skeleton against a manifest, the game's sequences or a figure's
 * wanted list, and draws posed skeletons to PNG in software. Library loads the skeleton data first
 * and then reads clip documents into it; the checks take both the raw JSON and the runtime
 * animation made from it. Problems are gathered as lines in a Report, so one bad clip does not end
 * the run. One scratch skeleton is reused for many clips, so each check puts it back to the setup
 * pose before it applies a clip. Drawing goes from place through render to save_png, and expects
 * world transforms that are already up to date.
 */
#include "tools/clip/clip_check/clip_check.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace clip_check {

// Parsing runs with exceptions off: a syntax error gives a discarded value, which becomes the
// false result. By then `out` has been overwritten, so a caller must not go on using it after a
// failure.
bool read_json(const std::filesystem::path& path, Json& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  out = Json::parse(text.str(), nullptr, false);
  return !out.is_discarded();
}

// A stream's default precision is six significant digits, so 1/30 prints as 0.0333333. Good for
// messages, too coarse for comparing.
std::string fmt(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Four decimals round a time by at most 0.00005 s, which is 0.0015 of a frame, so 0.003 leaves
// room. 0.0333 gives 0.999 frames and passes; 0.033 gives 0.99 and fails. The second test refuses
// extra decimals: 0.033333 times 10000 is 333.33, no whole number.
bool on_grid(double t) {
  double frames = t * 30;
  if (std::abs(frames - std::round(frames)) > 0.003) return false;
  return std::abs(t * 1e4 - std::round(t * 1e4)) < 1e-6;
}

// Splits at white space and drops what stands before the first colon of a token, so "0:e1 0.2:e6"
// gives e1 and e6. A field that is not a string, null included, gives an empty list.
std::vector<std::string> frame_names(const Json& field) {
  std::vector<std::string> out;
  if (!field.is_string()) return out;
  std::istringstream in(field.get<std::string>());
  for (std::string tok; in >> tok;) {
    auto colon = tok.find(':');
    out.push_back(colon == std::string::npos ? tok : tok.substr(colon + 1));
  }
  return out;
}

// The five lists run parallel in the order of s.bones(), which pose_jump relies on. The values are
// local ones, so no update_world_transform is needed before this.
PoseState capture(const sk::Skeleton& s) {
  PoseState p;
  for (const auto& b : s.bones()) {
    p.x.push_back(b.x);
    p.y.push_back(b.y);
    p.rotation.push_back(b.rotation);
    p.scale_x.push_back(b.scale_x);
    p.scale_y.push_back(b.scale_y);
  }
  return p;
}

// Both poses must come from skeletons of `data`, since one index serves both poses and the bone
// names.
std::string pose_jump(const sk::SkeletonData& data, const PoseState& a, const PoseState& b) {
  for (std::size_t i = 0; i < a.x.size(); ++i) {
    // The remainder folds whole turns away: 359 against -1 differs by 360 and counts as 0, while
    // 359 against 0 counts as one degree and is a jump.
    double turn = std::remainder(a.rotation[i] - b.rotation[i], 360.0);
    if (std::abs(a.x[i] - b.x[i]) > 1.01 || std::abs(a.y[i] - b.y[i]) > 1.01 || std::abs(turn) > 0.5 ||
        std::abs(a.scale_x[i] - b.scale_x[i]) > 0.01 || std::abs(a.scale_y[i] - b.scale_y[i]) > 0.01)
      return data.bones[i].name;
  }
  return {};
}

// Must succeed before any other method is used: the others go through data_ without testing it.
bool Library::open(const std::filesystem::path& dir, double scale) {
  dir_ = dir;
  Json doc;
  if (!read_json(dir / "tolvy_skeleton.json", doc)) return false;
  data_ = sk::SkeletonData::read(doc, scale);
  return data_ != nullptr;
}

// The file is read on every call, even for an animation the data already holds, so that `doc_out`
// can be filled. A missing or broken file gives null and leaves `doc_out` alone.
sk::AnimationPtr Library::clip(const std::string& name, Json* doc_out) {
  Json doc;
  if (!read_json(dir_ / "animations" / ("anim_" + name + ".json"), doc)) return nullptr;
  // A clip asked for again, as the sequence joins do, gets the animation that is already there
  // instead of a second reading. The document is moved out, so it must not be used after this.
  if (auto a = data_->find_animation(name)) {
    if (doc_out) *doc_out = std::move(doc);
    return a;
  }
  auto a = data_->read_animation(name, doc);
  if (doc_out) *doc_out = std::move(doc);
  return a;
}

// The slot must exist, and one skin that has the name on that slot is enough.
// has_attachment_anywhere below drops the slot and compares the names of the skin entries alone.
bool Library::has_attachment(const std::string& slot_name, const std::string& name) const {
  int slot = data_->find_slot(slot_name);
  if (slot < 0) return false;
  for (const auto& skin : data_->skins)
    if (skin->find(slot, name)) return true;
  return false;
}

bool Library::has_attachment_anywhere(const std::string& name) const {
  for (const auto& skin : data_->skins)
    for (const auto& e : skin->entries())
      if (e.name == name) return true;
  return false;
}

void check_names(const Library& lib, const Json& names, Report& r) {
  const auto& d = *lib.data();
  // A key that the names document leaves out is skipped, so it may list just some of the kinds.
  // Each missing name gets its own error.
  auto each = [&](const char* key, auto&& has) {
    if (!names.contains(key)) return;
    for (const auto& n : names[key])
      if (!has(n.get<std::string>())) r.fail("skeleton", std::string("lacks the ") + key + " entry " + n.get<std::string>());
  };
  each("bones", [&](const std::string& n) { return d.find_bone(n) >= 0; });
  each("slots", [&](const std::string& n) { return d.find_slot(n) >= 0; });
  each("skins", [&](const std::string& n) { return d.find_skin(n) != nullptr; });
  each("events", [&](const std::string& n) { return d.find_event(n) >= 0; });
  each("attachments", [&](const std::string& n) { return lib.has_attachment_anywhere(n); });
}

// Returns the latest key time met in the timelines, which check_library hands on as the clip's
// length. A document without keys gives 0. Unknown bones and slots are reported and their
// timelines still checked, so one run shows as much as it can.
double check_document(const Library& lib, const std::string& name, const Json& doc, Report& r) {
  const auto& d = *lib.data();
  double last = 0;
  // Shared by every kind of timeline; it also raises `last`. With strict rising, times 0, 0.2, 0.2
  // are an error; without it they pass, which events need because two may fire at the same moment.
  auto times = [&](const std::string& where, const Json& keys, bool strictly_rising) {
    if (!keys.is_array()) {
      r.fail(name, where + " is not a list of keys");
      return;
    }
    // A curve shapes the way to the next key, and the last key has none.
    if (!keys.empty() && keys.back().is_object() && keys.back().contains("curve"))
      r.fail(name, where + " has a curve on its last key");
    // Starts below zero so that a first key at 0 counts as rising.
    double prev = -1;
    for (const auto& k : keys) {
      // A key without a time stands at 0.
      double t = k.value("time", 0.0);
      if (!on_grid(t)) r.fail(name, where + " has a key off the 1/30 s grid at " + fmt(t));
      if (strictly_rising ? t <= prev : t < prev) r.fail(name, where + " has keys out of order at " + fmt(t));
      prev = t;
      last = std::max(last, t);
    }
  };
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "bones" && it.key() != "slots" && it.key() != "events" && it.key() != "drawOrder")
      r.fail(name, "unknown field " + it.key());
  if (doc.contains("bones"))
    for (auto b = doc["bones"].begin(); b != doc["bones"].end(); ++b) {
      if (d.find_bone(b.key()) < 0) r.fail(name, "keys the unknown bone " + b.key());
      for (auto tl = b->begin(); tl != b->end(); ++tl) {
        if (tl.key() != "rotate" && tl.key() != "translate" && tl.key() != "scale")
          r.fail(name, "bone " + b.key() + " has a timeline of kind " + tl.key());
        times("bone " + b.key() + " " + tl.key(), *tl, true);
      }
    }
  if (doc.contains("slots"))
    for (auto s = doc["slots"].begin(); s != doc["slots"].end(); ++s) {
      if (d.find_slot(s.key()) < 0) r.fail(name, "keys the unknown slot " + s.key());
      for (auto tl = s->begin(); tl != s->end(); ++tl) {
        if (tl.key() == "attachment") {
          for (const auto& k : *tl) {
            if (k.contains("curve")) r.fail(name, "slot " + s.key() + " has an attachment key with a curve");
            // A null or absent name shows no attachment, so there is nothing to look up for it.
            const auto& n = k.value("name", Json());
            if (n.is_string() && !lib.has_attachment(s.key(), n.get<std::string>()))
              r.fail(name, "slot " + s.key() + " shows the unknown attachment " + n.get<std::string>());
          }
        } else if (tl.key() == "color") {
          for (const auto& k : *tl) {
            sk::Color c;
            // The length is tested apart from the parser, so a colour needs its alpha digits too,
            // whatever shorter forms parse_color may take.
            if (!sk::parse_color(k.value("color", ""), c) || k.value("color", "").size() != 8)
              r.fail(name, "slot " + s.key() + " has a colour key that is not eight hexadecimal digits");
          }
        } else {
          r.fail(name, "slot " + s.key() + " has a timeline of kind " + tl.key());
        }
        times("slot " + s.key() + " " + tl.key(), *tl, true);
      }
    }
  if (doc.contains("events")) {
    times("events", doc["events"], false);
    for (const auto& e : doc["events"])
      if (d.find_event(e.value("name", "")) < 0) r.fail(name, "fires the undeclared event " + e.value("name", ""));
  }
  if (doc.contains("drawOrder")) times("drawOrder", doc["drawOrder"], true);
  return last;
}

void check_against_manifest(const std::string& name, const Json& entry, const Json& doc, double length,
                            const sk::Animation& clip, Report& r) {
  // A manifest entry without a length gets -1, which no clip length can match, so the omission is
  // reported.
  double want = entry.value("length", -1.0);
  // The length is compared twice: once as the last key time of the document, once as the duration
  // the runtime worked out. A difference between the two shows a reading problem, not a wrong key.
  if (std::abs(length - want) > 1e-4) r.fail(name, "lasts " + fmt(length) + " s, the manifest says " + fmt(want));
  if (std::abs(clip.duration - want) > 1e-4) r.fail(name, "reads as " + fmt(clip.duration) + " s long");
  const Json want_events = entry.value("events", Json::array());
  const Json got = doc.value("events", Json::array());
  // Sizes are compared first because the loop below indexes both lists with one counter.
  if (want_events.size() != got.size()) {
    r.fail(name, "fires " + std::to_string(got.size()) + " events, the manifest lists " + std::to_string(want_events.size()));
  } else {
    for (std::size_t i = 0; i < got.size(); ++i) {
      const auto& w = want_events[i];
      const auto& g = got[i];
      // A manifest event is a list of time, name and an optional string; one with two items
      // expects the empty string.
      std::string ws = w.size() > 2 ? w[2].get<std::string>() : "";
      if (std::abs(g.value("time", -1.0) - w[0].get<double>()) > 1e-4 || g.value("name", "") != w[1].get<std::string>() ||
          g.value("string", "") != ws)
        r.fail(name, "event " + std::to_string(i + 1) + " is " + g.dump() + ", the manifest says " + w.dump());
    }
  }
  if (clip.events.size() != want_events.size()) r.fail(name, "the runtime reads " + std::to_string(clip.events.size()) + " events");
  // The attachment names of a slot in key order, without their times; a slot with no attachment
  // timeline gives an empty list.
  auto keyed = [&](const char* slot) {
    std::vector<std::string> out;
    if (doc.contains("slots") && doc["slots"].contains(slot) && doc["slots"][slot].contains("attachment"))
      for (const auto& k : doc["slots"][slot]["attachment"]) out.push_back(k.value("name", ""));
    return out;
  };
  auto eyes = frame_names(entry.value("eyes", Json()));
  // An entry that has the field but lists no frames still counts: the head must then key nothing.
  // Without the field the eyes are not checked.
  if (!eyes.empty() || entry.contains("eyes")) {
    if (keyed("head") != eyes) r.fail(name, "eye frames differ from the manifest");
    // A "lashes" field in the entry, whatever its value, lifts the rule that the eyelashes follow
    // the head frame by frame.
    if (!entry.contains("lashes") && keyed("head_eyelashes") != keyed("head"))
      r.fail(name, "eyelash frames differ from the eye frames");
  }
}

void check_poses(sk::Skeleton& s, const std::string& name, const sk::Animation& clip, Report& r) {
  for (double t : {0.0, clip.duration / 2, clip.duration}) {
    // Without this reset, bones the clip does not key would keep what the sample or clip before
    // left in them.
    s.set_to_setup_pose();
    clip.apply(s, t);
    // apply sets local values; the world values tested below are worked out here.
    s.update_world_transform();
    for (const auto& b : s.bones())
      if (!std::isfinite(b.world_x) || !std::isfinite(b.world_y) || !std::isfinite(b.a) || !std::isfinite(b.d)) {
        r.fail(name, "poses bone " + b.data->name + " to a non-finite place at " + fmt(t));
        // One report is enough: a bad bone usually spoils its children and the later samples as
        // well.
        return;
      }
  }
}

void check_covered_parts(sk::Skeleton& s, const std::string& name, const sk::Animation& clip, Report& r) {
  const auto& d = *s.data();
  const int body = d.find_slot("body"), head = d.find_bone("head");
  // A skeleton without a body slot or a head bone has nothing this rule could apply to.
  if (body < 0 || head < 0) return;
  // Climbs the parents until a negative index ends the chain; the head bone itself counts as under
  // the head.
  auto under_head = [&](int bone) {
    for (int b = bone; b >= 0; b = d.bones[b].parent)
      if (b == head) return true;
    return false;
  };
  auto shown = [](const sk::Slot& slot) { return !slot.attachment_name.empty() && slot.color.a > 0; };
  for (double t : {0.0, clip.duration / 2, clip.duration}) {
    s.set_to_setup_pose();
    clip.apply(s, t);
    // The rule holds just for moments when the body is hidden. Only slot state is read here, so
    // world transforms are not brought up to date.
    if (shown(s.slots()[body])) continue;
    for (const auto& slot : s.slots())
      if (shown(slot) && !under_head(slot.data->bone)) {
        r.fail(name, "hides the body but shows " + slot.data->name + " at " + fmt(t));
        return;
      }
  }
}

// There is no reset between the two clips, so a bone that `to` does not key keeps the end value of
// `from` and compares equal. The end pose has to be captured before the second apply overwrites
// it.
std::string seam_jump(sk::Skeleton& s, const sk::Animation& from, const sk::Animation& to) {
  s.set_to_setup_pose();
  from.apply(s, from.duration);
  PoseState end = capture(s);
  to.apply(s, 0);
  return pose_jump(*s.data(), end, capture(s));
}

std::string seam_jump(const sk::SkeletonDataPtr& data, const sk::Animation& from, const sk::Animation& to) {
  sk::Skeleton s(data);
  return seam_jump(s, from, to);
}

// The second reset is the difference from seam_jump. If `from` leaves an arm at 30 degrees, the
// setup pose has it at 0 and `to` does not key it, seam_jump compares 30 with 30 and passes, while
// this compares 30 with 0 and names the arm.
std::string chain_jump(sk::Skeleton& s, const sk::Animation& from, const sk::Animation& to) {
  s.set_to_setup_pose();
  from.apply(s, from.duration);
  PoseState end = capture(s);
  s.set_to_setup_pose();
  to.apply(s, 0);
  return pose_jump(*s.data(), end, capture(s));
}

// Rotations are compared as they stand, not folded to one turn, so a bone keyed from 0 to 360
// degrees travels 360.
double bone_travel(sk::Skeleton& s, const sk::Animation& clip, const std::string& bone, const std::string& value) {
  const int b = s.data()->find_bone(bone);
  if (b < 0 || (value != "rotate" && value != "x" && value != "y")) return -1;
  double lo = INFINITY, hi = -INFINITY;
  // The small term keeps rounding noise from adding a frame: 0.5 s gives 15, hence 16 samples from
  // 0 to 15. A length between frames is rounded up, and the min below then puts the last sample
  // exactly at the clip's end.
  const int frames = static_cast<int>(std::ceil(clip.duration * 30 - 1e-6));
  for (int f = 0; f <= frames; ++f) {
    s.set_to_setup_pose();
    clip.apply(s, std::min(clip.duration, f / 30.0));
    const auto& pose = s.bones()[b];
    const double v = value == "rotate" ? pose.rotation : value == "x" ? pose.x : pose.y;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return hi - lo;
}

// The order matters: the clip loop fills `clips`, `listed` and `family_count`, and the family,
// folder, seam and chain checks after it read them. An unreadable skeleton ends the run at once,
// since nothing else can be checked without it.
Report check_library(const std::filesystem::path& dir, const Json& manifest, const Json& names) {
  Report r;
  Library lib;
  if (!lib.open(dir)) {
    r.fail("skeleton", "cannot read " + (dir / "tolvy_skeleton.json").string());
    return r;
  }
  check_names(lib, names, r);
  sk::Skeleton scratch(lib.data());

  std::map<std::string, int> family_count;
  std::map<std::string, sk::AnimationPtr> clips;
  std::set<std::string> listed;
  for (const auto& entry : manifest.value("clips", Json::array())) {
    std::string name = entry.value("name", "");
    // Noted before the clip is read, as is the family count, so a clip with a broken document is
    // reported once and not again as unlisted or as missing from its family.
    listed.insert(name);
    family_count[entry.value("family", "")]++;
    Json doc;
    auto clip = lib.clip(name, &doc);
    if (!clip) {
      r.fail(name, "has no readable clip document");
      continue;
    }
    ++r.clips;
    clips[name] = clip;
    double length = check_document(lib, name, doc, r);
    check_against_manifest(name, entry, doc, length, *clip, r);
    check_poses(scratch, name, *clip, r);
    check_covered_parts(scratch, name, *clip, r);
    // Looping is the default; an entry must say "loop": false to be let off. The clip is played
    // after itself, so its end meets its own start.
    if (entry.value("loop", true)) {
      std::string bone = seam_jump(scratch, *clip, *clip);
      if (!bone.empty()) r.fail(name, "jumps at its loop point on bone " + bone);
    }
    // Each key is a bone and a value with a space between: "tail rotate" splits at index 4 into
    // "tail" and "rotate". A key without a space gets -1, the same answer bone_travel gives for an
    // unknown bone or value.
    const Json moves = entry.value("moves", Json::object());
    for (auto m = moves.begin(); m != moves.end(); ++m) {
      const std::string what = m.key();
      const auto space = what.find(' ');
      const double want = m->is_number() ? m->get<double>() : 0;
      const double got = space == std::string::npos
                             ? -1
                             : bone_travel(scratch, *clip, what.substr(0, space), what.substr(space + 1));
      if (got < 0) r.fail(name, "the manifest asks it to move the unknown bone value " + what);
      else if (got + 1e-9 < want) r.fail(name, "moves " + what + " by " + fmt(got) + ", the manifest asks at least " + fmt(want));
    }
  }
  const Json families = manifest.value("families", Json::object());
  // Indexing the map adds a zero for a family no clip belongs to, so it is reported as having 0
  // clips.
  for (auto it = families.begin(); it != families.end(); ++it)
    if (family_count[it.key()] != it->get<int>())
      r.fail("family " + it.key(), "has " + std::to_string(family_count[it.key()]) + " clips, not " + std::to_string(it->get<int>()));
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty walk instead of an
  // exception.
  for (const auto& f : std::filesystem::directory_iterator(dir / "animations", ec)) {
    std::string file = f.path().filename().string();
    if (file.rfind("anim_", 0) == 0 && f.path().extension() == ".json") {
      // The prefix and the extension take five characters each: "anim_walk.json" has 14, so four
      // are kept from index 5, "walk".
      std::string name = file.substr(5, file.size() - 10);
      if (!listed.count(name)) r.fail(name, "is in the library but not in the manifest");
    }
  }
  // Every `from` of a group is paired with every `to`: two and three names make six seams.
  for (const auto& group : manifest.value("seams", Json::array()))
    for (const auto& a : group["from"])
      for (const auto& b : group["to"]) {
        auto from = clips.find(a.get<std::string>());
        auto to = clips.find(b.get<std::string>());
        // A pair with a clip that was not loaded is passed over and not counted in r.seams.
        if (from == clips.end() || to == clips.end()) continue;
        ++r.seams;
        std::string bone = seam_jump(scratch, *from->second, *to->second);
        if (!bone.empty()) r.fail(a.get<std::string>() + " -> " + b.get<std::string>(), "jumps at the seam on bone " + bone);
      }
  for (const auto& chain : manifest.value("chains", Json::array())) {
    std::vector<std::pair<std::string, sk::AnimationPtr>> members;
    for (const auto& n : chain) {
      // An entry that is no string is written out as JSON, so it shows up in the message instead
      // of throwing.
      const std::string name = n.is_string() ? n.get<std::string>() : n.dump();
      auto it = clips.find(name);
      if (it == clips.end()) r.fail("chain", "names " + name + ", which is no clip of the library");
      else members.emplace_back(name, it->second);
    }
    // Every ordered pair is tried, a clip with itself included, because the chain may take any
    // order: three members make nine seams.
    for (const auto& [a, from] : members)
      for (const auto& [b, to] : members) {
        ++r.seams;
        std::string bone = chain_jump(scratch, *from, *to);
        if (!bone.empty()) r.fail(a + " -> " + b, "the chain does not meet on bone " + bone);
      }
  }
  return r;
}

void check_game_clips(const std::filesystem::path& dir, const Json& clip_list, const Json& sequences, Report& r) {
  if (!clip_list.is_array() || clip_list.empty()) {
    r.fail("clip list", "is not a list of clips");
    return;
  }
  // present[i] belongs to clip id i + 1. A bad row is still pushed, so the ids of the rows after
  // it do not shift.
  std::vector<bool> present;
  for (const auto& row : clip_list) {
    std::string name = row.is_object() ? row.value("name", "") : "";
    bool found = !name.empty() && std::filesystem::exists(dir / "animations" / ("anim_" + name + ".json"));
    // The row is not pushed yet, so the size plus one is its own id.
    if (!found) r.fail(name.empty() ? "clip list" : name, "is clip id " + std::to_string(present.size() + 1) + " of the clip list but has no clip document");
    present.push_back(found);
  }
  if (!sequences.is_object()) {
    r.fail("sequences", "is not a table of sequences");
    return;
  }
  for (auto seq = sequences.begin(); seq != sequences.end(); ++seq)
    for (const auto& variant : *seq) {
      if (!variant.is_object()) continue;
      std::string where = "sequence " + seq.key() + " variant " + variant.value("id", Json(0)).dump();
      for (const char* field : {"id_animation_start", "id_animation_loop", "id_animation_end"}) {
        if (!variant.contains(field)) continue;
        // A field may hold one id or a list of them; a single id is wrapped so that one loop
        // serves both.
        Json ids = variant[field].is_array() ? variant[field] : Json::array({variant[field]});
        for (const auto& id : ids) {
          // Anything but an integer becomes 0, which is below the first id and so falls into the
          // range error.
          long n = id.is_number_integer() ? id.get<long>() : 0;
          if (n < 1 || n > static_cast<long>(present.size()))
            r.fail(where, std::string(field) + " names " + id.dump() + ", which is no clip id");
          else if (!present[n - 1])
            r.fail(where, std::string(field) + " plays " + clip_list[n - 1].value("name", "") + ", which has no clip document");
        }
      }
    }
}

// Bad shapes and an unreadable library end this without a report; check_game_clips is the one that
// reports a clip list or sequence table of the wrong kind.
void check_sequence_joins(const std::filesystem::path& dir, const Json& clip_list, const Json& sequences, Report& r) {
  if (!clip_list.is_array() || !sequences.is_object()) return;
  Library lib;
  if (!lib.open(dir)) return;
  sk::Skeleton scratch(lib.data());
  auto name_of = [&](const Json& id) -> std::string {
    const long n = id.is_number_integer() ? id.get<long>() : 0;
    if (n < 1 || n > static_cast<long>(clip_list.size())) return "";
    return clip_list[n - 1].value("name", "");
  };
  auto ids = [](const Json& v, const char* field) {
    if (!v.contains(field)) return Json::array();
    return v[field].is_array() ? v[field] : Json::array({v[field]});
  };
  // Shared by all sequences, so a pair is posed once however often it occurs, and its error names
  // the first variant that has it.
  std::set<std::pair<std::string, std::string>> seen;
  for (auto seq = sequences.begin(); seq != sequences.end(); ++seq)
    for (const auto& variant : *seq) {
      if (!variant.is_object()) continue;
      // The clips in play order; a loop part played twice also joins its end to its start.
      std::vector<std::string> order;
      for (const auto& id : ids(variant, "id_animation_start")) order.push_back(name_of(id));
      const Json loop = ids(variant, "id_animation_loop");
      // Two passes already contain the join from the loop's end to its start; more would only
      // repeat pairs. Start 1, loop 2 3, end 4 with five loops gives 1 2 3 2 3 4, which adds the
      // join 3 to 2.
      const int passes = variant.value("loops", 1) > 1 ? 2 : 1;
      for (int p = 0; p < passes; ++p)
        for (const auto& id : loop) order.push_back(name_of(id));
      for (const auto& id : ids(variant, "id_animation_end")) order.push_back(name_of(id));
      for (std::size_t i = 1; i < order.size(); ++i) {
        const std::string& a = order[i - 1];
        const std::string& b = order[i];
        // An id out of range stays in the order as an empty name, so its two neighbours are not
        // taken for a join that never plays.
        if (a.empty() || b.empty() || !seen.insert({a, b}).second) continue;
        auto from = lib.clip(a), to = lib.clip(b);
        if (!from || !to) continue;
        ++r.seams;
        std::string bone = seam_jump(scratch, *from, *to);
        if (!bone.empty())
          r.fail("sequence " + seq.key() + " variant " + variant.value("id", Json(0)).dump(),
                 a + " -> " + b + " jumps at the join on bone " + bone);
      }
    }
}

Report check_figure(const std::filesystem::path& skeleton_file, const std::filesystem::path& images,
                    const std::vector<FigureClip>& clips) {
  Report r;
  const std::string who = skeleton_file.stem().string();
  Json doc;
  if (!read_json(skeleton_file, doc)) {
    r.fail(who, "cannot be read");
    return r;
  }
  // Scale 1 keeps attachment sizes in the document's own units, which are compared with picture
  // pixels below.
  auto data = sk::SkeletonData::read(doc, 1);
  if (!data) {
    r.fail(who, "is no skeleton");
    return r;
  }
  for (const auto& skin : data->skins)
    for (const auto& e : skin->entries()) {
      if (!e.attachment) continue;
      const std::string file = e.attachment->image_name() + ".png";
      Picture pic;
      if (!load_png((images / file).string(), pic)) {
        r.fail(who, "has no picture " + file);
        continue;
      }
      if (pic.w != static_cast<int>(std::lround(e.attachment->width)) ||
          pic.h != static_cast<int>(std::lround(e.attachment->height)))
        r.fail(who, file + " is " + std::to_string(pic.w) + "x" + std::to_string(pic.h) + ", its attachment " +
                        fmt(e.attachment->width) + "x" + fmt(e.attachment->height));
    }
  sk::Skeleton s(data);
  const Json& docs = doc.contains("animations") ? doc["animations"] : Json::object();
  for (const auto& want : clips) {
    auto clip = data->find_animation(want.name);
    // Both are needed: the animation for posing, and its document for the key times.
    if (!clip || !docs.contains(want.name)) {
      r.fail(want.name, "is not in the skeleton");
      continue;
    }
    ++r.clips;
    // Keys on the grid and in order, in every timeline of every bone and slot.
    for (const char* part : {"bones", "slots"}) {
      if (!docs[want.name].contains(part)) continue;
      for (const auto& [owner, timelines] : docs[want.name][part].items())
        for (const auto& [kind, keys] : timelines.items()) {
          double prev = -1;
          for (const auto& k : keys) {
            const double t = k.value("time", 0.0);
            if (!on_grid(t)) r.fail(want.name, owner + " " + kind + " has a key off the 1/30 s grid at " + fmt(t));
            if (t < prev) r.fail(want.name, owner + " " + kind + " has keys out of order at " + fmt(t));
            prev = t;
          }
        }
    }
    if (std::abs(clip->duration - want.length) > 1e-6)
      r.fail(want.name, "lasts " + fmt(clip->duration) + " s, not " + fmt(want.length));
    check_poses(s, want.name, *clip, r);
    // A travel above half a unit or half a degree on any bone will do. Scale, attachments and
    // colours do not count, so a clip that changes nothing else is reported.
    bool moves = false;
    for (const auto& b : data->bones)
      for (const char* v : {"rotate", "x", "y"}) moves = moves || bone_travel(s, *clip, b.name, v) > 0.5;
    if (!moves) r.fail(want.name, "moves nothing");
    // Both poses start from the setup pose, so a bone the clip leaves alone is equal in both and
    // cannot cause a jump.
    if (want.loop) {
      s.set_to_setup_pose();
      clip->apply(s, 0);
      const auto start = capture(s);
      s.set_to_setup_pose();
      clip->apply(s, clip->duration);
      const std::string bone = pose_jump(*data, start, capture(s));
      if (!bone.empty()) r.fail(want.name, "loops with a jump of " + bone);
    }
  }
  return r;
}

// On failure `out` is left as it was; render relies on that, since a width of 0 marks a picture
// that is not loaded.
bool load_png(const std::string& path, Picture& out) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return false;
  // This format puts the bytes in the order r, g, b, a on any machine, so the copy below needs no
  // knowledge of the file's own format.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  out.w = s->w;
  out.h = s->h;
  out.px.resize(static_cast<std::size_t>(out.w) * out.h * 4);
  for (int y = 0; y < out.h; ++y) {
    // Rows are stepped by pitch, which may be larger than the width times four.
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int i = 0; i < out.w * 4; ++i) out.px[(static_cast<std::size_t>(y) * out.w) * 4 + i] = row[i] / 255.0f;
  }
  SDL_FreeSurface(s);
  return true;
}

namespace {

// render fills the canvas with this, and draw_framed_png takes a pixel that still has it for
// undrawn.
constexpr float kBackground[3] = {0.86f, 0.93f, 0.86f};

// Where a shown slot's attachment lies in the skeleton frame: the image-local (u, v) to
// skeleton matrix (ma mb / mc md), its centre, and its half sizes. False when nothing of the
// slot is drawn.
struct Placed {
  double ma = 0, mb = 0, mc = 0, md = 0, cx = 0, cy = 0, hw = 0, hh = 0;
};
// Multiplies the bone's world matrix by the attachment's own and carries the attachment's offset
// through the bone. A determinant near zero means the image is squashed to a line; refusing it
// here keeps render from dividing by zero.
bool place(const sk::Skeleton& s, const sk::Slot& slot, Placed& p) {
  if (!slot.attachment || slot.color.a <= 0) return false;
  const auto& at = *slot.attachment;
  const auto& bone = s.bones()[slot.data->bone];
  p.ma = bone.a * at.m00 + bone.b * at.m10, p.mb = bone.a * at.m01 + bone.b * at.m11;
  p.mc = bone.c * at.m00 + bone.d * at.m10, p.md = bone.c * at.m01 + bone.d * at.m11;
  p.cx = bone.a * at.x + bone.b * at.y + bone.world_x, p.cy = bone.c * at.x + bone.d * at.y + bone.world_y;
  p.hw = at.width / 2, p.hh = at.height / 2;
  return std::abs(p.ma * p.md - p.mb * p.mc) >= 1e-12;
}

}  // namespace

Canvas render(const sk::Skeleton& s, const std::filesystem::path& image_dir, int w, int h, double left, double top,
              double scale) {
  Canvas cv{w, h, std::vector<float>(static_cast<std::size_t>(w) * h * 3)};
  auto& canvas = cv.rgb;
  for (std::size_t i = 0; i < canvas.size(); i += 3) std::copy(kBackground, kBackground + 3, &canvas[i]);
  std::map<std::string, Picture> cache;
  // Later slots are blended over earlier ones, so this order decides what covers what.
  for (int idx : s.draw_order()) {
    const auto& slot = s.slots()[idx];
    Placed pl;
    if (!place(s, slot, pl)) continue;
    const auto& at = *slot.attachment;
    auto& pic = cache[at.image_name()];
    if (pic.w == 0 && !load_png((image_dir / (at.image_name() + ".png")).string(), pic)) continue;
    const double ma = pl.ma, mb = pl.mb, mc = pl.mc, md = pl.md, cx = pl.cx, cy = pl.cy, hw = pl.hw, hh = pl.hh;
    const double det = ma * md - mb * mc;
    // The box around the four turned corners limits the pixels to visit. Skeleton y points up and
    // canvas y down, hence the subtraction from `top`.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (double u : {-hw, hw})
      for (double v : {-hh, hh}) {
        double px = (ma * u + mb * v + cx - left) * scale, py = (top - (mc * u + md * v + cy)) * scale;
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
      }
    // For an attachment wholly outside the canvas the clamped start lies past the end, and the
    // loops do not run.
    int ix0 = std::max(0, static_cast<int>(std::floor(x0))), ix1 = std::min(w - 1, static_cast<int>(std::ceil(x1)));
    int iy0 = std::max(0, static_cast<int>(std::floor(y0))), iy1 = std::min(h - 1, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y)
      for (int x = ix0; x <= ix1; ++x) {
        // Works backwards from each pixel's centre to a point of the image, through the inverse
        // matrix, so a turned or enlarged image leaves no holes.
        double wx = (x + 0.5) / scale + left - cx, wy = top - (y + 0.5) / scale - cy;
        double u = (md * wx - mb * wy) / det, v = (-mc * wx + ma * wy) / det;
        // One edge of each direction is left out, so two images that share an edge do not both
        // paint a pixel lying exactly on it.
        if (u < -hw || u >= hw || v <= -hh || v > hh) continue;
        // Takes the nearest picture pixel; the picture may differ in size from the attachment.
        // With width 100 and a picture 200 wide, u = 0 reads column 100. The min guards against
        // rounding up past the last column.
        int sx = std::min(pic.w - 1, static_cast<int>((u + hw) / at.width * pic.w));
        int sy = std::min(pic.h - 1, static_cast<int>((hh - v) / at.height * pic.h));
        const float* p = &pic.px[(static_cast<std::size_t>(sy) * pic.w + sx) * 4];
        float a = p[3] * slot.color.a * at.color.a;
        if (a <= 0) continue;
        float* c = &canvas[(static_cast<std::size_t>(y) * w + x) * 3];
        // Straight alpha blending: a value of 1 at alpha 0.5 over 0.86 gives 0.5 + 0.43 = 0.93.
        c[0] = p[0] * slot.color.r * a + c[0] * (1 - a);
        c[1] = p[1] * slot.color.g * a + c[1] * (1 - a);
        c[2] = p[2] * slot.color.b * a + c[2] * (1 - a);
      }
  }
  return cv;
}

// The rectangle must lie inside the canvas, because Canvas::at does not test its bounds.
bool save_png(const Canvas& cv, const std::string& out, int x0, int y0, int w, int h) {
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surf) return false;
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<Uint8*>(surf->pixels) + y * surf->pitch;
    for (int x = 0; x < w; ++x) {
      const float* c = cv.at(x0 + x, y0 + y);
      // Adding a half rounds to the nearest byte: 0.86 becomes 219.3, then 219.
      for (int k = 0; k < 3; ++k) row[x * 4 + k] = static_cast<Uint8>(std::clamp(c[k], 0.0f, 1.0f) * 255 + 0.5f);
      row[x * 4 + 3] = 255;
    }
  }
  bool ok = IMG_SavePNG(surf, out.c_str()) == 0;
  SDL_FreeSurface(surf);
  return ok;
}

bool draw_png(const sk::Skeleton& s, const std::filesystem::path& image_dir, const std::string& out, int w, int h,
              double left, double top, double scale) {
  return save_png(render(s, image_dir, w, h, left, top, scale), out, 0, 0, w, h);
}

bool draw_framed_png(const sk::Skeleton& s, const std::filesystem::path& image_dir, const std::string& out, int margin) {
  constexpr int size = 2400;  // far beyond any pose: the skeleton's feet at its middle
  const Canvas cv = render(s, image_dir, size, size, -size / 2.0, size / 2.0, 1.0);
  // The bounds start inside out, so the first drawn pixel sets all four, and x1 stays at -1 when
  // nothing is drawn.
  int x0 = size, y0 = size, x1 = -1, y1 = -1;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float* c = cv.at(x, y);
      if (std::abs(c[0] - kBackground[0]) + std::abs(c[1] - kBackground[1]) + std::abs(c[2] - kBackground[2]) < 1e-3f)
        continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  if (x1 < 0) x0 = y0 = size / 2 - 50, x1 = y1 = size / 2 + 50;  // nothing drawn: a small empty picture
  // Clamping after the margin keeps the rectangle inside the canvas, as save_png needs. The bounds
  // include their last pixel, hence the + 1 in the sizes.
  x0 = std::max(0, x0 - margin), y0 = std::max(0, y0 - margin);
  x1 = std::min(size - 1, x1 + margin), y1 = std::min(size - 1, y1 + margin);
  return save_png(cv, out, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

}  // namespace clip_check
