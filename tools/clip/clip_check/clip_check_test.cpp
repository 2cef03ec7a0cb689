// The pet's clip library as shipped, and the checker's answers to broken libraries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "engine/display/assets.hpp"
#include "tools/clip/clip_check/clip_check.hpp"

namespace fs = std::filesystem;
using clip_check::Json;

namespace {

const fs::path kRoot = TOLVY_SOURCE_DIR;
const fs::path kLibrary = kRoot / "assets/images/tolvy_spine";
// The part images, as the build renders their drawings.
const fs::path kImages = fs::path(engine::display::rendered_art_dir()) / "images/tolvy_spine";

// A file that cannot be read is a non-fatal failure naming the path: the caller still gets
// whatever j holds and carries on, so later expectations in the same test may fail as a
// consequence of the first.
Json read(const fs::path& p) {
  Json j;
  EXPECT_TRUE(clip_check::read_json(p, j)) << p;
  return j;
}

// GoogleTest builds a new fixture for each test, so each one opens the library afresh. The ASSERT
// in SetUp keeps the test body from running when the library does not open.
class ShippedLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lib.open(kLibrary)); }
  // ASSERT macros need a function that returns void, so a clip that is not found is recorded here
  // by name and the empty pointer still goes back to the caller. Pass doc to get the clip's JSON
  // as well, for keys a test wants to read directly.
  clip_check::sk::AnimationPtr clip(const std::string& name, Json* doc = nullptr) {
    auto c = lib.clip(name, doc);
    EXPECT_TRUE(c) << name;
    return c;
  }
  clip_check::Library lib;
};

TEST_F(ShippedLibrary, PassesEveryCheck) {
  // check_library makes the report and the two calls after it add to the same one, so its errors
  // are read only when all three have run.
  auto report = clip_check::check_library(kLibrary, read(kRoot / "tools/clip/manifest.json"),
                                          read(kRoot / "tools/clip/clip_check/skeleton_names.json"));
  clip_check::check_game_clips(kLibrary, read(kRoot / "assets/data/def_animations.json"),
                               read(kRoot / "assets/data/def_sequences.json"), report);
  clip_check::check_sequence_joins(kLibrary, read(kRoot / "assets/data/def_animations.json"),
                                   read(kRoot / "assets/data/def_sequences.json"), report);
  for (const auto& e : report.errors) ADD_FAILURE() << e;
  // A check that found nothing to compare would also report no errors; the seam count shows that
  // the joins were really visited.
  EXPECT_GT(report.seams, 100);
}

// The joins inside a variant: a bark from the angry pose meets it; the standing bark does not.
TEST_F(ShippedLibrary, JoinsInsideAVariant) {
  const Json list = read(kRoot / "assets/data/def_animations.json");
  // Clip ids are positions in the list counted from 1, so the entry at index 0 has id 1. An
  // unknown name gives 0, which is no clip id.
  auto id = [&](const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i]["name"] == name) return int(i + 1);
    return 0;
  };
  // Wraps the clips in a table with one sequence "s" and one variant 1, whose loop list is played
  // loops times. With loops at 1 the last clip is not joined back to the first; with 2 that join
  // is checked too.
  auto faults = [&](std::vector<std::string> clips, int loops = 1) {
    Json ids = Json::array();
    for (auto& c : clips) ids.push_back(id(c));
    clip_check::Report r;
    clip_check::check_sequence_joins(kLibrary, list,
                                     {{"s", {{{"id", 1}, {"id_animation_loop", ids}, {"loops", loops}}}}}, r);
    return r.errors;
  };
  EXPECT_TRUE(faults({"angry_start", "angry_bark_01", "angry_end"}).empty());
  auto got = faults({"angry_start", "bark_01", "angry_end"});
  // The standing bark breaks the join on each side of it, into bark_01 and out of it, which makes
  // two faults. The size is asserted because got[0] is read next.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find("sequence s variant 1: angry_start -> bark_01 jumps"), std::string::npos) << got[0];
  EXPECT_EQ(faults({"angry_start", "angry_bark_01"}, 2).size(), 1u);  // the repeat joins the bark to angry_start
}

// The catalogue's families by their names, counted from the files on disk; the placeholders
// for the rest of the game's clip list do not count.
TEST_F(ShippedLibrary, HoldsTheCatalogueFamilies) {
  std::set<std::string> placeholders;
  const Json manifest = read(kRoot / "tools/clip/manifest.json");
  for (const auto& e : manifest["clips"])
    if (e["family"] == "placeholder") placeholders.insert(e["name"].get<std::string>());
  // Guards the filter above: if the family label no longer matched, the set would be empty and the
  // placeholders would be counted as catalogue clips below.
  EXPECT_GT(placeholders.size(), 500u);
  std::map<std::string, int> count;
  // rfind with position 0 matches only at the start of the name, so "angry_bark_01" counts under
  // "angry_" and not under "bark_". A name with none of these prefixes is its own family, which is
  // how "POZA" and "idle_normal_01" get their own counts.
  auto family = [](const std::string& n) -> std::string {
    for (const char* p : {"bed_", "angry_", "bark_", "bored_", "bubbles_", "changing_", "comp_tab_", "conductor_", "dance_",
                          "beekeeper_", "before_eating_"})
      if (n.rfind(p, 0) == 0) return p;
    return n;
  };
  for (const auto& f : fs::directory_iterator(kLibrary / "animations")) {
    // stem() drops ".json" and substr(5) drops the five characters of "anim_", so
    // "anim_bed_reading_end.json" becomes "bed_reading_end". A file name with a stem shorter than
    // five characters would make substr throw.
    std::string n = f.path().stem().string().substr(5);
    if (!placeholders.count(n)) count[family(n)]++;
  }
  // Indexing the map with a family that has no files yields 0, so a lost family shows up as a
  // wrong total and not as an exception.
  EXPECT_EQ(count["POZA"] + count["ani_start"] + count["angry_"] + count["bark_"], 18);  // with the bark from the angry pose
  EXPECT_EQ(count["bed_"], 24 + 28);
  EXPECT_EQ(count["beekeeper_"] + count["before_eating_"], 6);
  EXPECT_EQ(count["bored_"], 13);
  EXPECT_EQ(count["bubbles_"], 17);
  EXPECT_EQ(count["changing_"], 6);
  EXPECT_EQ(count["comp_tab_"], 9);
  EXPECT_EQ(count["conductor_"], 8);
  EXPECT_EQ(count["dance_"], 17);
  EXPECT_EQ(count["idle_normal_01"], 1);
}

TEST_F(ShippedLibrary, ClipsTheGameRelyOn) {
  EXPECT_EQ(clip("bubbles_lose_02")->duration, 0);

  auto angry = clip("angry_04");
  // Names are gathered in the order the clip stores its events, and the vector comparison below
  // pins that order too: "angry_ua_20" comes before "step" at the same moment.
  std::vector<std::string> at_07;
  for (const auto& e : angry->events)
    if (std::abs(e.time - 0.7) < 1e-6) {
      at_07.push_back(e.name);
      EXPECT_EQ(e.string_value, "free_channel") << e.name;
    }
  EXPECT_EQ(at_07, (std::vector<std::string>{"angry_ua_20", "step"}));

  // The size is asserted before events[0] is read. The times are frames of a 1/30 s grid rounded
  // to four decimals: frame 16 is 0.5333 and frame 7 is 0.2333. The 1e-9 tolerance pins the
  // rounded value, since the exact 16/30 is about 3e-5 away.
  ASSERT_EQ(clip("bed_reading_start")->events.size(), 1u);
  EXPECT_EQ(clip("bed_reading_start")->events[0].name, "book_open");
  EXPECT_NEAR(clip("bed_reading_start")->events[0].time, 0.5333, 1e-9);
  ASSERT_EQ(clip("bed_reading_end")->events.size(), 1u);
  EXPECT_NEAR(clip("bed_reading_end")->events[0].time, 0.2333, 1e-9);

  Json doc;
  EXPECT_NEAR(clip("changing_04", &doc)->duration, 2.9, 1e-9);
  // The latest attachment key over the head and mouth slots. It must fall at 2.7 s in a clip of
  // 2.9 s, so the face takes its last picture 0.2 s before the clip ends. A key without a time
  // would make get<double> throw.
  double last_face = 0;
  for (const char* s : {"head", "mouth"})
    for (const auto& k : doc["slots"][s]["attachment"]) last_face = std::max(last_face, k["time"].get<double>());
  EXPECT_NEAR(last_face, 2.7, 1e-9);
}

// The numbered anger clips begin and end in the rest pose that angry_start reaches.
TEST_F(ShippedLibrary, AngerClipsJoinTheirBrackets) {
  auto start = clip("angry_start"), end = clip("angry_end");
  // seam_jump takes the clip that ends and then the clip that begins, and returns an empty string
  // when they meet. The name is built with a fixed "0", so the loop only works for single-digit
  // numbers.
  for (int i = 1; i <= 9; ++i) {
    auto c = clip("angry_0" + std::to_string(i));
    EXPECT_EQ(clip_check::seam_jump(lib.data(), *start, *c), "") << i;
    EXPECT_EQ(clip_check::seam_jump(lib.data(), *c, *end), "") << i;
  }
  // The brackets themselves do jump against the setup pose when swapped: the check can tell.
  EXPECT_NE(clip_check::seam_jump(lib.data(), *start, *start), "");
}

// The nightmare chains its six run clips in any order, each from where the last one stopped,
// and cuts into the struggle from any of them: every end meets every start.
TEST_F(ShippedLibrary, TheRunClipsMeetInEveryOrder) {
  // One skeleton serves all 36 ordered pairs. A clip paired with itself is included, because a run
  // clip may follow itself.
  clip_check::sk::Skeleton s(lib.data());
  std::vector<clip_check::sk::AnimationPtr> run;
  for (int i = 1; i <= 6; ++i) run.push_back(clip("runner_0" + std::to_string(i)));
  for (std::size_t a = 0; a < run.size(); ++a)
    for (std::size_t b = 0; b < run.size(); ++b)
      EXPECT_EQ(clip_check::chain_jump(s, *run[a], *run[b]), "") << "runner_0" << a + 1 << " -> runner_0" << b + 1;
  EXPECT_EQ(clip_check::chain_jump(s, *run[0], *clip("runner_catch")), "");
  // Against the standing pet the run does not meet: the check can tell.
  EXPECT_NE(clip_check::chain_jump(s, *run[0], *clip("idle_normal_01")), "");
}

TEST_F(ShippedLibrary, DrawsTheSetupPoseAsPicture) {
  // Two skins are merged into one so that a single set_skin call supplies the attachments of both.
  // main.cpp builds its skin from the comma-separated list in the same way.
  auto skin = std::make_shared<clip_check::sk::Skin>("combined_skin");
  skin->add_skin(*lib.data()->find_skin("c3"));
  skin->add_skin(*lib.data()->find_skin("pupil_02"));
  clip_check::sk::Skeleton s(lib.data());
  s.set_skin(skin);
  s.set_to_setup_pose();
  // World transforms are computed from the pose, so this comes after the setup pose is set and
  // before the drawing, the same order as in main.cpp.
  s.update_world_transform();
  fs::path out = fs::temp_directory_path() / "clip_check_setup.png";
  // The picture is 460 by 720 pixels at scale 1, with its left edge at skeleton x -230 and its top
  // edge at y 700. The lambda below relies on these two numbers, so change them together.
  ASSERT_TRUE(clip_check::draw_png(s, kImages, out.string(), 460, 720, -230, 700, 1.0));
  clip_check::Picture pic;
  ASSERT_TRUE(clip_check::load_png(out.string(), pic));
  ASSERT_EQ(pic.w, 460);
  // Skeleton y grows upwards and picture rows grow downwards, hence 700 - y. The point (-60, 240)
  // lands on column 170 of row 460. Each pixel takes four values, red first, so the index is (460
  // * 460 + 170) * 4.
  auto at = [&](double x, double y) {  // skeleton point to the pixel's red value
    int px = static_cast<int>(x + 230), py = static_cast<int>(700 - y);
    return pic.px[(static_cast<std::size_t>(py) * pic.w + px) * 4];
  };
  // Fur colour 3 (a brown) on the body, its light shade on the cheek, the background above.
  EXPECT_NEAR(at(-60, 240), 160 / 255.0, 0.02);
  // The light shade is 45 percent fur and 55 percent white: 0.45 * 0.627 + 0.55 is about 0.832,
  // against 0.627 for the plain fur on the body.
  EXPECT_NEAR(at(90, 440), 0.45 * 160 / 255.0 + 0.55, 0.02);
  EXPECT_NEAR(at(0, 690), 0.86, 0.01);
  fs::remove(out);
}

// A library in a temporary folder: the shipped skeleton, clips written by the test.
class BrokenLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("clip_check_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder name is built from the seed and the test name, so a run that was cut short can
    // leave the same folder behind. It has to go first, since copy_file throws when the target
    // already exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "animations");
    fs::copy_file(kLibrary / "tolvy_skeleton.json", dir / "tolvy_skeleton.json");
    // Only an empty clip list: families, seams and chains are absent until a test adds them, so a
    // test sees only the checks it asks for.
    manifest = {{"clips", Json::array()}};
  }
  // GoogleTest also runs this after a failed assertion in the test body, so the folder does not
  // outlive a failing test.
  void TearDown() override { fs::remove_all(dir); }

  // Keeps the manifest and the folder in step: the entry's name also names the file. Tests that
  // want one without the other write to the manifest or the folder directly. The stream is a
  // temporary, closed at the end of the statement, so the document is on disk before errors()
  // reads it.
  void add(const Json& entry, const Json& doc) {
    manifest["clips"].push_back(entry);
    std::ofstream(dir / "animations" / ("anim_" + entry["name"].get<std::string>() + ".json")) << doc.dump();
  }
  // Runs the whole check again on each call, so changes to the manifest between two calls take
  // effect. The faults are joined one per line, and an empty string means there were none. The
  // default names object asks nothing of the skeleton.
  std::string errors(const Json& names = Json::object()) {
    auto r = clip_check::check_library(dir, manifest, names);
    std::string all;
    for (const auto& e : r.errors) all += e + "\n";
    return all;
  }

  fs::path dir;
  Json manifest;
};

// A timeline of two keys, at t0 and t1. When it is the longest timeline in a clip, t1 is also the
// clip's length.
Json rotate_keys(double t0, double a0, double t1, double a1) {
  return Json::array({{{"time", t0}, {"angle", a0}}, {{"time", t1}, {"angle", a1}}});
}

// The tail turns from 0 to 360 degrees, which must count as a closed loop because a full turn ends
// in the pose it began in. The event stands in both the manifest and the document, with the same
// time, name and string.
TEST_F(BrokenLibrary, SoundClipPasses) {
  add({{"name", "wag"}, {"family", "x"}, {"length", 0.5}, {"events", {{0.2333, "step", "free_channel"}}}},
      {{"bones", {{"tail", {{"rotate", rotate_keys(0, 0, 0.5, 360)}}}}},
       {"events", {{{"time", 0.2333}, {"name", "step"}, {"string", "free_channel"}}}}});
  EXPECT_EQ(errors(), "");
}

// Each case brings a manifest entry and a clip document, and the text that must appear among the
// faults. The text is searched for and not compared whole, so a case may raise other faults as
// well.
TEST_F(BrokenLibrary, NamesEachFault) {
  struct Case {
    const char* what;
    Json entry;
    Json doc;
    const char* fault;
  };
  // One second long and ending at the angle it starts from, so it satisfies length 1 and closes
  // its loop. The cases built on it are left with the defect they are about.
  const Json ok_bones = {{"tail", {{"rotate", rotate_keys(0, 0, 1, 0)}}}};
  // 0.05 s is frame 1.5. In the first two cases the body has a key at 1 s, which keeps the clip at
  // its declared length although the tail stops early. In the "event time" case 0.4667 is frame
  // 14, so it is on the grid but one frame ahead of the declared 0.5.
  const std::vector<Case> cases = {
      {"off the grid", {{"length", 1}}, {{"bones", {{"tail", {{"rotate", rotate_keys(0, 0, 0.05, 0)}}}, {"body", {{"rotate", rotate_keys(0, 0, 1, 0)}}}}}}, "off the 1/30 s grid at 0.05"},
      {"five decimals", {{"length", 1}}, {{"bones", {{"tail", {{"rotate", rotate_keys(0, 0, 0.03333, 0)}}}, {"body", {{"rotate", rotate_keys(0, 0, 1, 0)}}}}}}, "off the 1/30 s grid"},
      {"unknown bone", {{"length", 1}}, {{"bones", {{"wing", {{"rotate", rotate_keys(0, 0, 1, 0)}}}}}}, "unknown bone wing"},
      {"unknown slot", {{"length", 1}}, {{"bones", ok_bones}, {"slots", {{"cape", {{"attachment", {{{"time", 0}, {"name", "0"}}}}}}}}}, "unknown slot cape"},
      {"unknown attachment", {{"length", 1}}, {{"bones", ok_bones}, {"slots", {{"mouth", {{"attachment", {{{"time", 0}, {"name", "mm_99"}}}}}}}}}, "unknown attachment mm_99"},
      {"undeclared event", {{"length", 1}, {"events", {{0.5, "meow"}}}}, {{"bones", ok_bones}, {"events", {{{"time", 0.5}, {"name", "meow"}}}}}, "undeclared event meow"},
      {"length", {{"length", 2}}, {{"bones", ok_bones}}, "lasts 1 s, the manifest says 2"},
      {"event time", {{"length", 1}, {"events", {{0.5, "step"}}}}, {{"bones", ok_bones}, {"events", {{{"time", 0.4667}, {"name", "step"}}}}}, "event 1 is"},
      {"free channel lost", {{"length", 1}, {"events", {{0.5, "step", "free_channel"}}}}, {{"bones", ok_bones}, {"events", {{{"time", 0.5}, {"name", "step"}}}}}, "event 1 is"},
      {"event count", {{"length", 1}}, {{"bones", ok_bones}, {"events", {{{"time", 0.5}, {"name", "step"}}}}}, "fires 1 events"},
      {"loop jump", {{"length", 1}}, {{"bones", {{"tail", {{"rotate", rotate_keys(0, 0, 1, 30)}}}}}}, "jumps at its loop point on bone tail"},
      {"eye frames", {{"length", 1}, {"eyes", "e1 e6"}}, {{"bones", ok_bones}, {"slots", {{"head", {{"attachment", {{{"time", 0}, {"name", "e1"}}}}}}, {"head_eyelashes", {{"attachment", {{{"time", 0}, {"name", "e1"}}}}}}}}}, "eye frames differ"},
      {"lashes apart", {{"length", 1}, {"eyes", "e1"}}, {{"bones", ok_bones}, {"slots", {{"head", {{"attachment", {{{"time", 0}, {"name", "e1"}}}}}}}}}, "eyelash frames differ"},
      {"stray field", {{"length", 1}}, {{"bones", ok_bones}, {"ik", Json::object()}}, "unknown field ik"},
      {"curve at the end", {{"length", 1}}, {{"bones", {{"tail", {{"rotate", {{{"time", 0}, {"angle", 0}}, {{"time", 1}, {"angle", 0}, {"curve", "stepped"}}}}}}}}}, "curve on its last key"},
      {"curved attachment", {{"length", 1}}, {{"bones", ok_bones}, {"slots", {{"mouth", {{"attachment", {{{"time", 0}, {"name", "mm_1"}, {"curve", "stepped"}}}}}}}}}, "attachment key with a curve"},
      {"short colour", {{"length", 1}}, {{"bones", ok_bones}, {"slots", {{"body", {{"color", {{{"time", 0}, {"color", "ffffff"}}}}}}}}}, "not eight hexadecimal digits"},
  };
  for (const auto& c : cases) {
    // The cases share one fixture and all use the name "c", so without this the manifest would
    // collect the entries of earlier cases.
    manifest["clips"] = Json::array();
    for (const auto& f : fs::directory_iterator(dir / "animations")) fs::remove(f.path());
    // The case is const, so the name and family that all entries need are added to a copy.
    Json entry = c.entry;
    entry["name"] = "c";
    entry["family"] = "x";
    add(entry, c.doc);
    std::string got = errors();
    EXPECT_NE(got.find(c.fault), std::string::npos) << c.what << ":\n" << got;
  }
}

TEST_F(BrokenLibrary, FamiliesFilesAndSeams) {
  // Ends at 30 degrees after starting at 0. A clip is taken to loop unless its entry says
  // otherwise, so "loop" is false here to leave the jump to the seam check.
  add({{"name", "a"}, {"family", "x"}, {"length", 1}, {"loop", false}}, {{"bones", {{"tail", {{"rotate", rotate_keys(0, 0, 1, 30)}}}}}});
  add({{"name", "b"}, {"family", "x"}, {"length", 1}}, {{"bones", {{"tail", {{"rotate", rotate_keys(0, 0, 1, 0)}}}}}});
  // In the manifest without a file; the stray document below is the opposite case, a file without
  // an entry.
  manifest["clips"].push_back({{"name", "gone"}, {"family", "y"}, {"length", 1}});
  std::ofstream(dir / "animations" / "anim_stray.json") << Json{{"bones", Json::object()}}.dump();
  manifest["families"] = {{"x", 3}};
  // "a" ends at 30 and "b" begins at 0, so a -> b jumps. "b" ends at 0 where "a" begins, so b -> a
  // must stay out of the faults.
  manifest["seams"] = Json::array({{{"from", {"a"}}, {"to", {"b"}}}, {{"from", {"b"}}, {"to", {"a"}}}});
  std::string got = errors({{"bones", {"tail", "antenna"}}, {"skins", {"c1", "c12"}}});
  EXPECT_NE(got.find("a -> b: jumps at the seam on bone tail"), std::string::npos) << got;
  EXPECT_EQ(got.find("b -> a"), std::string::npos) << got;
  EXPECT_NE(got.find("family x: has 2 clips, not 3"), std::string::npos) << got;
  EXPECT_NE(got.find("gone: has no readable clip document"), std::string::npos) << got;
  EXPECT_NE(got.find("stray: is in the library but not in the manifest"), std::string::npos) << got;
  EXPECT_NE(got.find("lacks the bones entry antenna"), std::string::npos) << got;
  EXPECT_NE(got.find("lacks the skins entry c12"), std::string::npos) << got;
  // Looks for "entry tail" and not just "tail", because the seam fault above also names that bone.
  // A name the skeleton does have must not be reported.
  EXPECT_EQ(got.find("entry tail"), std::string::npos) << got;
}

// Clips chained in any order: "b" holds the tail where "a" leaves it but also keys the body,
// which "a" leaves at the setup pose: after "a" the body stays put, so b's first frame does not
// meet a's last one although b's own timelines do. "c" keys the same timelines as "a".
TEST_F(BrokenLibrary, ChainsMeetInEveryOrderAndClipsMoveEnough) {
  // The tail goes from 10 to 40 degrees and back, a range of 30, which satisfies the 20 asked for.
  // It begins and ends at 10, the angle at which the other two clips hold it.
  add({{"name", "a"}, {"family", "x"}, {"length", 1}, {"moves", {{"tail rotate", 20}}}},
      {{"bones", {{"tail", {{"rotate", Json::array({{{"time", 0}, {"angle", 10}}, {{"time", 0.5}, {"angle", 40}},
                                                    {{"time", 1}, {"angle", 10}}})}}}}}});
  add({{"name", "b"}, {"family", "x"}, {"length", 1}},
      {{"bones", {{"tail", {{"rotate", rotate_keys(0, 10, 1, 10)}}}, {"body", {{"rotate", rotate_keys(0, 15, 1, 15)}}}}}});
  add({{"name", "c"}, {"family", "x"}, {"length", 1}, {"moves", {{"tail rotate", 20}, {"hip y", 1}, {"wing rotate", 1}}}},
      {{"bones", {{"tail", {{"rotate", rotate_keys(0, 10, 1, 10)}}}}}});
  // First a chain that meets, as a control. "c" still fails what it is asked to move, so the
  // search is for the word "chain" and not for an empty result.
  manifest["chains"] = Json::array({Json::array({"a", "c"})});
  EXPECT_EQ(errors().find("chain"), std::string::npos) << errors();
  // "d" has no clip. It must be named without keeping the other three from being compared.
  manifest["chains"] = Json::array({Json::array({"a", "b", "c", "d"})});
  std::string got = errors();
  for (const char* pair : {"a -> b", "b -> a", "b -> c", "c -> b"})
    EXPECT_NE(got.find(std::string(pair) + ": the chain does not meet on bone body"), std::string::npos) << pair << "\n" << got;
  // In these pairs either both clips key the body or neither does, so nothing is left over from
  // one clip to the next.
  for (const char* pair : {"a -> c", "c -> a", "a -> a", "b -> b"}) EXPECT_EQ(got.find(pair), std::string::npos) << pair;
  EXPECT_NE(got.find("chain: names d, which is no clip of the library"), std::string::npos) << got;
  // "a" swings its tail 30 degrees; "c" holds it still and never lifts the hip.
  EXPECT_EQ(got.find("a: moves"), std::string::npos) << got;
  // Both tail keys of "c" are at 10 degrees. The movement is the range of the value and not its
  // distance from the setup pose, so it is 0.
  EXPECT_NE(got.find("c: moves tail rotate by 0, the manifest asks at least 20"), std::string::npos) << got;
  EXPECT_NE(got.find("c: moves hip y by 0, the manifest asks at least 1"), std::string::npos) << got;
  EXPECT_NE(got.find("c: the manifest asks it to move the unknown bone value wing rotate"), std::string::npos) << got;
}

TEST_F(BrokenLibrary, GameClipsWithoutDocuments) {
  add({{"name", "sit"}, {"family", "x"}, {"length", 1}}, {{"bones", {{"tail", {{"rotate", rotate_keys(0, 0, 1, 0)}}}}}});
  // Two clips are listed but only "sit" has a document. The sequences below refer to them by the
  // numbers 1 and 2.
  const Json list = Json::array({{{"id", "1"}, {"note", "sit"}, {"name", "sit"}}, {{"id", "2"}, {"note", "x"}, {"name", "yawn"}}});
  auto faults = [&](const Json& sequences) {
    clip_check::Report r;
    clip_check::check_game_clips(dir, list, sequences, r);
    std::string all;
    for (const auto& e : r.errors) all += e + "\n";
    return all;
  };
  // This sequence plays only clip 1, yet "yawn" is reported: the clip list is checked on its own,
  // whether or not a sequence uses the clip. Comparing the whole text shows that there is no other
  // fault.
  std::string got = faults(Json::object({{"rest", {{{"id", 1}, {"id_animation_start", {1}}, {"id_animation_loop", {1}}}}}}));
  EXPECT_EQ(got, "yawn: is clip id 2 of the clip list but has no clip document\n");
  // The variant is named by its id, 2, although it is the only one in the sequence. Ids run from 1
  // to the length of the list, so 0 and 3 both fall outside. The loop field holds a bare number
  // here, which is checked like a list.
  got = faults({{"nap", {{{"id", 2}, {"id_animation_start", {1, 2}}, {"id_animation_end", {0}}, {"id_animation_loop", 3}}}}});
  EXPECT_NE(got.find("sequence nap variant 2: id_animation_start plays yawn, which has no clip document"), std::string::npos) << got;
  EXPECT_NE(got.find("sequence nap variant 2: id_animation_end names 0, which is no clip id"), std::string::npos) << got;
  EXPECT_NE(got.find("sequence nap variant 2: id_animation_loop names 3, which is no clip id"), std::string::npos) << got;
  EXPECT_NE(faults(Json::array()).find("is not a table of sequences"), std::string::npos);
}

}  // namespace

// A pet in bed hides its body under the blanket: a clip that leaves its legs or tail drawn
// (a head above loose legs) is a fault, and the shipped bed clips hide them together.
TEST_F(ShippedLibrary, ABodyHiddenInBedTakesItsLegsAndTailWithIt) {
  clip_check::sk::Skeleton s(lib.data());
  for (const char* name : {"bed_idle_happy", "bed_idle_normal", "bed_reading_end"}) {
    clip_check::Report r;
    clip_check::check_covered_parts(s, name, *clip(name), r);
    EXPECT_TRUE(r.ok()) << name << ": " << (r.errors.empty() ? "" : r.errors[0]);
  }
  // The body hidden alone, as the bed clips once did.
  Json doc = {{"slots", {{"body", {{"color", {{{"time", 0}, {"color", "ffffff00"}}}}}},
                         {"tail", {{"color", {{{"time", 0}, {"color", "ffffff00"}}}}}}}}};
  // The clip is read straight from the JSON against the shipped skeleton, with no file. The last
  // two of the eight colour digits are the opacity, so 00 hides the body and the tail, while the
  // legs have no key and stay drawn.
  auto loose = lib.data()->read_animation("loose_legs", doc);
  ASSERT_TRUE(loose);
  clip_check::Report r;
  clip_check::check_covered_parts(s, "loose_legs", *loose, r);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("hides the body but shows"), std::string::npos) << r.errors[0];
}

// A figure's skeleton with its pictures: a whole one passes; a missing or wrongly sized picture,
// a missing clip, a clip of the wrong length, one off the frame grid and a loop that jumps are
// each named.
TEST(FigureCheck, NamesEachFaultOfAFigure) {
  // The process id keeps test processes that run side by side out of each other's folders.
  const fs::path dir = fs::temp_directory_path() / ("tolvy-figure-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Writes a plain grey picture, three floats per pixel, so 20 by 10 takes 600. Calling it again
  // with the same name replaces the file. The ASSERT leaves only this lambda, and the test goes on
  // after it.
  auto picture = [&](const std::string& name, int w, int h) {
    clip_check::Canvas c{w, h, std::vector<float>(std::size_t(w) * h * 3, 0.5f)};
    ASSERT_TRUE(clip_check::save_png(c, (dir / (name + ".png")).string(), 0, 0, w, h));
  };
  auto rotate = [](std::vector<std::pair<double, double>> keys) {
    Json r = Json::array();
    for (auto [t, a] : keys) r.push_back({{"time", t}, {"angle", a}});
    return Json{{"bones", {{"leg", {{"rotate", r}}}}}};
  };
  // The smallest figure that has everything to check: the skin gives the sizes the pictures must
  // have, "hop" returns to 0, "kick" stops at 10 degrees after starting at 0, and "odd" has a key
  // at 0.25 s, which is frame 7.5.
  Json doc = {{"skeleton", {{"spine", "2.1.27"}}},
              {"bones", {{{"name", "root"}}, {{"name", "leg"}, {"parent", "root"}}}},
              {"slots", {{{"name", "body"}, {"bone", "root"}, {"attachment", "body"}},
                         {{"name", "leg"}, {"bone", "leg"}, {"attachment", "leg"}}}},
              {"skins", {{"default", {{"body", {{"body", {{"width", 20}, {"height", 10}}}}},
                                      {"leg", {{"leg", {{"width", 4}, {"height", 8}}}}}}}}},
              {"animations", {{"hop", rotate({{0, 0}, {0.5, 20}, {1, 0}})},
                              {"kick", rotate({{0, 0}, {0.5, 30}, {1, 10}})},
                              {"odd", rotate({{0, 0}, {0.25, 5}, {1, 0}})}}}};
  const fs::path file = dir / "figure_skeleton.json";
  std::ofstream(file) << doc.dump();
  picture("body", 20, 10);
  picture("leg", 4, 8);
  auto faults = [&](std::vector<clip_check::FigureClip> clips) {
    std::string all;
    for (const auto& e : clip_check::check_figure(file, dir, clips).errors) all += e + "\n";
    return all;
  };
  // Only the clips asked for are held to their rules: "kick" and "odd" are in the same document,
  // but their faults do not show here.
  EXPECT_EQ(faults({{"hop", 1, true}}), "");
  const std::string bad = faults({{"hop", 2, false}, {"kick", 1, true}, {"odd", 1, false}, {"fly", 1, false}});
  for (const char* want : {"hop: lasts 1 s, not 2", "kick: loops with a jump of leg", "odd: leg rotate has a key off the 1/30 s grid at 0.25",
                           "fly: is not in the skeleton"})
    EXPECT_NE(bad.find(want), std::string::npos) << want << "\n" << bad;
  // The clip asked for below is sound, so the faults that follow come from the pictures. A missing
  // picture must not keep the wrongly sized one from being reported in the same run.
  picture("leg", 5, 8);
  fs::remove(dir / "body.png");
  const std::string pictures = faults({{"hop", 1, true}});
  EXPECT_NE(pictures.find("has no picture body.png"), std::string::npos) << pictures;
  EXPECT_NE(pictures.find("leg.png is 5x8, its attachment 4x8"), std::string::npos) << pictures;
  fs::remove_all(dir);
}
