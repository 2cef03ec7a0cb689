// The shipped furniture catalogue and room presets keep their rules; the module's helpers.
#include <filesystem>
#include <functional>

#include "engine/particles/kit.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

namespace fs = std::filesystem;

// Every "images/..." file named anywhere in a document.
void images_in(const Json& j, std::vector<std::string>& out) {
  // The walk goes down through arrays and objects alike. A range-for over a JSON object yields its
  // values, so a path used as a key is not collected, and numbers, booleans and null end the
  // recursion without adding anything.
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // rfind with position 0 only tries the very start of the string, which makes it a prefix test.
    // The size test stands before substr so that size() - 4 cannot wrap round on a shorter string.
    if (s.rfind("images/", 0) == 0 && s.size() > 4 && s.substr(s.size() - 4) == ".png") out.push_back(s);
  } else if (j.is_structured()) {
    for (const auto& v : j) images_in(v, out);
  }
}

using RoomCatalogue = RoomsTest;

// Walks from each room's section to the list it names, then checks that list's rows one by one.
// ASSERT is used where later lines would index into the value; EXPECT is used elsewhere, so one
// run reports as many bad rows as possible.
TEST_F(RoomCatalogue, EditableListsAreForSaleAndNamed) {
  const Json& c = inv::inventory_items();
  // With exceptions switched off, text that does not parse gives a discarded value instead of a
  // throw. That value is not an array, so last_level then falls back to 100.
  const Json& levels = Json::parse(*utils::read_file(g->resource_dir / "data/levels_def.json"), nullptr, false);
  ASSERT_FALSE(c.empty());
  const Json lang = Json::parse(*utils::read_file(g->resource_dir / "languages/language_eng.json"));
  const int last_level = levels.is_array() ? static_cast<int>(levels.size()) : 100;
  int packs = 0, friend_out = 0, room_out = 0;
  for (auto& [room, items] : home_rooms_data()["rooms_section"].items()) {
    for (auto& [key, def_name] : items.items()) {
      // value() hands back a temporary, and binding it to a const reference keeps it alive for the
      // loop body. A name the catalogue lacks becomes null and stops the test at the next line.
      const Json& list = c.value(def_name.get<std::string>(), Json());
      ASSERT_TRUE(list.is_array()) << def_name;
      EXPECT_GE(list.size(), 3u) << def_name;
      for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& row = list[i];
        const std::string where = def_name.get<std::string>() + " row " + std::to_string(i + 1);
        // Sort indexes count from 1 without gaps: list[0] must carry 1, list[1] must carry 2. The
        // default 0 makes a row without the key fail too.
        EXPECT_EQ(row.value("sort_index", 0), static_cast<int>(i + 1)) << where;
        // The default -1 turns a missing level into a failure, while 0 is accepted.
        EXPECT_GE(row.value("locked", -1), 0) << where;
        // The bathroom floors keep their tabled levels, which run past the last level.
        if (def_name != "bathroom_floor") { EXPECT_LE(row.value("locked", 0), last_level) << where; }
        EXPECT_TRUE(row.contains("price") && row.contains("currency")) << where;
        const std::string arr = row.value("name_array", "");
        const int at = row.value("name_index", 0);
        // name_index counts from 1, so index 3 reads lang[arr][2]. The defaults "" and 0 cannot
        // pass because at must be at least 1. This has to be an ASSERT, since the next line
        // indexes with at - 1.
        ASSERT_TRUE(lang.contains(arr) && lang[arr].is_array() && at >= 1 && at <= static_cast<int>(lang[arr].size())) << where;
        EXPECT_TRUE(lang[arr][at - 1]["text"].is_string()) << where;
        // A true comparison adds 1. The three counters do not judge a row; they only record that
        // the flag occurs somewhere.
        packs += row.value("pack", "") == "christmas";
        friend_out += row.value("exclude_friend", false);
        // Counted by the key's presence, whatever it holds, unlike exclude_friend, which must be
        // true to count.
        room_out += row.contains("exclude_rooms");
      }
    }
  }
  // At least one row must use each kind of exclusion, otherwise the catalogue could lose a flag
  // altogether without a row check noticing.
  EXPECT_GT(packs, 0);
  EXPECT_GT(friend_out, 0);
  EXPECT_GT(room_out, 0);
  // These entries are one level deeper than the lists above: an object whose members are the
  // lists.
  for (const char* set : {"gym", "school", "disco", "gallery", "spa", "hospital_reception"}) {
    ASSERT_TRUE(c.value(set, Json()).is_object()) << set;
    for (auto& [name, list] : c[set].items()) EXPECT_TRUE(list.is_array()) << set << "." << name;
  }
  for (const char* name : {"window_outside", "timers", "trash", "spiderweb", "livingroom_hifi_meters", "scooter_body_def"})
    EXPECT_TRUE(c.value(name, Json()).is_array()) << name;
  // The hospital entrance's clouds: a low and a high list.
  for (const char* height : {"low", "high"}) EXPECT_FALSE(c["clouds"].value(height, Json::array()).empty()) << height;
}

// The expected values are written out here instead of being read from the data, so a change to a
// bathroom floor's level or price must be made in both places.
TEST_F(RoomCatalogue, BathroomFloorsAsTabledAndPrizeSpotsOpen) {
  const Json& floors = inv::def_list("bathroom_floor");
  ASSERT_EQ(floors.size(), 10u);
  // Both tables are indexed by n - 1. Floor 4, for example, is floors[3], opens at level 21 and
  // costs 100.
  const int locked[] = {0, 5, 12, 21, 29, 37, 45, 54, 61, 70}, price[] = {0, 75, 75, 100, 100, 250, 250, 500, 750, 1000};
  for (int n = 1; n <= 10; ++n) {
    const Json& r = floors[n - 1];
    EXPECT_EQ(r["locked"], locked[n - 1]);
    EXPECT_EQ(r["price"], price[n - 1]);
    EXPECT_EQ(r["tiles"], "images/home/floor/bath_floor_" + std::to_string(n) + ".png");
  }
  // The positions here count from 0, so floors[7] is the eighth floor and its border image carries
  // the number 8.
  EXPECT_EQ(floors[7]["border"], "images/home/floor/bord_bot_8.png");
  EXPECT_EQ(floors[8]["grid_x"], 6);
  EXPECT_EQ(floors[9]["grid_y"], 1);
  // The hidden-prize spots name parts that open.
  struct Spot {
    const char* def;
    std::vector<std::string> parts;
  };
  for (const Spot& s : {Spot{"bathroom_sink", {"drawer_top", "drawer_bottom"}}, Spot{"kitchen_drawer", {"drawer_top", "drawer_bottom"}},
                        Spot{"kitchen_fridge", {"drawer_top", "drawer_bottom"}}, Spot{"livingroom_bookshelf", {"drawer_bottom"}},
                        Spot{"kitchen_sink", {"door"}}, Spot{"kitchen_upper_drawer", {"door"}}})
    for (const Json& row : inv::def_list(s.def))
      for (const auto& part : s.parts) {
        // A door is a key of the row itself, while drawer parts are looked up one level down in
        // the row's "drawers" object.
        const bool has = part == "door" ? row.contains("door") : row["drawers"].contains(part);
        EXPECT_TRUE(has) << s.def << " " << part;
      }
}

// Gathers image paths from three documents and a few fixed names, then looks for an SVG under art
// for each. A path named twice is simply checked twice.
TEST_F(RoomCatalogue, EveryNamedImageHasADrawing) {
  std::vector<std::string> files;
  images_in(inv::inventory_items(), files);
  images_in(Json::parse(*utils::read_file(g->resource_dir / "data/room_particles.json")), files);
  images_in(inv::cooking_boxes_def(), files);
  for (const char* extra : {"images/home/wall/sidewall_shadow.png", "images/home/home_recycle/bin_back.png",
                            "images/home/home_recycle/bin_front.png"})
    files.push_back(extra);
  // Without this floor an empty or wrongly walked document would leave few files to check, and the
  // loop below would pass while proving nothing.
  ASSERT_GT(files.size(), 100u);
  for (const auto& f : files) {
    std::string name = f;
    if (name.find('/') == std::string::npos) name = "images/particles/" + name;
    // The last four characters, ".png", are swapped for ".svg" and the rest of the path is kept:
    // images/home/wall/sidewall_shadow.png is looked for as
    // art/images/home/wall/sidewall_shadow.svg.
    EXPECT_TRUE(fs::exists(g->resource_dir / "art" / (name.substr(0, name.size() - 4) + ".svg"))) << f;
  }
}

// Pointing resource_dir at the docs folder takes the catalogue away. Both lookups must then give
// an empty result, and together they may log the missing file only once.
TEST_F(RoomCatalogue, AMissingCatalogueIsNamedOnceAndLeavesEmptyProps) {
  g->resource_dir = docs;
  EXPECT_TRUE(inv::inventory_items().empty());
  EXPECT_TRUE(inv::def_list("kitchen_sink").is_null());
  EXPECT_EQ(lines_with("home_lib_inventory_def.json is missing"), 1);
  fs::create_directories(docs / "data");
  // The file exists but is not JSON, so this reaches the parse failure and not the missing-file
  // case. It is closed before the call because fputs may leave the text in the stream's buffer
  // until then.
  std::FILE* f = std::fopen((docs / "data/room_particles.json").c_str(), "w");
  std::fputs("{ not json", f);
  std::fclose(f);
  inv::init_dust_particles();
  EXPECT_EQ(lines_with("room_particles.json does not parse"), 1);
}

TEST_F(RoomCatalogue, PickDefIdSkipsFriendRowsAndSwitchedOffPacks) {
  // Each inner brace pair becomes an object, so the outer list becomes an array of three rows.
  // Rows 1 and 3 are barred by exclude_friend, row 2 by its pack for as long as that pack is off.
  Json list = {{{"exclude_friend", true}}, {{"pack", "christmas"}}, {{"exclude_friend", true}}};
  // With no row left to choose, the second argument comes back unchanged, even 7, which lies
  // beyond the three rows. Left out, it counts as 1.
  EXPECT_EQ(inv::pick_def_id(list, 7), 7);
  EXPECT_EQ(inv::pick_def_id(list, 0), 0);
  EXPECT_EQ(inv::pick_def_id(nullptr), 1);
  g->zerilo_settings["item_packs"] = {{"christmas", true}};
  // Switching the pack on frees row 2 alone, so the result is certain. It is 2 and not 1 because
  // ids count from 1.
  EXPECT_EQ(inv::pick_def_id(list, 0), 2);
  std::set<int> seen;
  // Empty rows carry no exclusion, so all three can be drawn. If they are equally likely, 40 draws
  // miss one of them about three times in ten million runs.
  for (int i = 0; i < 40; ++i) seen.insert(inv::pick_def_id(Json::array({Json::object(), Json::object(), Json::object()})));
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST_F(RoomCatalogue, SharedValuesCookingBoxesAndTheLogLine) {
  const auto& s = inv::shared();
  EXPECT_EQ(s.screen_right, 480);
  EXPECT_EQ(s.center_y, 160);
  EXPECT_EQ(s.frame_factor, 0.5);
  EXPECT_EQ(inv::cooking_boxes_def()["pie"]["image"], "images/home/kitchen/boxes/cooking_pie.png");
  EXPECT_EQ(inv::cooking_boxes_def()["pizza"]["width"], 56);
  inv::log("hello");
  EXPECT_EQ(lines_with("HOME_LIB_INVENTORY (1700000000): hello"), 1);
  // The first message must have been written before this switch; afterwards the same call leaves
  // no line.
  g->zerilo_settings["debug"] = false;
  inv::log("quiet");
  EXPECT_EQ(lines_with("quiet"), 0);
}

// ---- presets and helpers ----

using RoomPresets = RoomsTest;

engine::particles::Kit& kit(engine::Runtime& rt) { return engine::particles::Kit::global(rt); }

// Covers the whole life of a preset: a repeated init must not attach a second P_DUST to the
// emitter, and destroy must take away both the emitter and its particle type.
TEST_F(RoomPresets, MadeOnceAndDestroyedWhole) {
  inv::init_dust_particles();
  inv::init_dust_particles();
  EXPECT_TRUE(kit(h->rt()).has_emitter("E_DUST"));
  EXPECT_EQ(kit(h->rt()).attached("E_DUST").size(), 1u);
  inv::init_dust_particles(Json{{"destroy", true}});
  EXPECT_FALSE(kit(h->rt()).has_emitter("E_DUST"));
  EXPECT_FALSE(kit(h->rt()).has_type("P_DUST"));
  inv::init_dust_particles(Json{{"destroy", true}});  // nothing left: nothing happens
  inv::init_box_diamond_particles();
  auto node = kit(h->rt()).emitter_node("BoxEmmiter");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->y, -2);
  for (const auto& c : node->children()) EXPECT_FALSE(c->is_visible);  // the direction marker stays hidden
}

// Both drips run side by side under emitter names that end in the given name, so the sound count
// shows whether only the kitchen's drops are heard.
TEST_F(RoomPresets, TheKitchenDripPlaysOnEachDeathAndTheSnowKeepsItsFirstRate) {
  inv::init_waterdrip_particles(Json{{"name", "_kitchen"}});
  inv::init_waterdrip_particles(Json{{"name", "_bath"}});
  auto& k = kit(h->rt());
  ASSERT_TRUE(k.has_emitter("KIT_E_WATERDRIP_kitchen"));
  k.start("KIT_E_WATERDRIP_kitchen");
  k.start("KIT_E_WATERDRIP_bath");
  h->advance(3000);
  k.stop("KIT_E_WATERDRIP_kitchen");
  k.stop("KIT_E_WATERDRIP_bath");
  // Stopping ends the emission, but drops already falling still have to die, and it is the death
  // that plays the sound. The extra second lets them finish before the count.
  h->advance(1000);
  EXPECT_GE(played("water_drop"), 2);
  EXPECT_LE(played("water_drop"), 8);  // the bath's drops stay silent
  inv::init_window_snow_particles();
  // The rate is copied into a double, so the later calls cannot change the value they are compared
  // with. Five repeats make it unlikely that a newly drawn rate would match by chance.
  const double rate = *k.rate("roomWINDOW_SNOW_E", "roomWINDOW_SNOW_P");
  EXPECT_GE(rate, 5);
  EXPECT_LE(rate, 20);
  for (int i = 0; i < 5; ++i) inv::init_window_snow_particles();
  EXPECT_EQ(*k.rate("roomWINDOW_SNOW_E", "roomWINDOW_SNOW_P"), rate);
  inv::init_notes_particles();  // a name is required
  EXPECT_EQ(lines_with("needs name"), 1);
}

TEST_F(RoomPresets, PreloaderControlEntryLayersAndTouches) {
  // The "_control" row feeds the preloader's fields and makes no item, yet it still takes up a
  // position. The unnamed second row is therefore called image_2 and gets item_id 2.
  Json data = {{{"name", "_control"}, {"kind", "light_bulb"}},
               {{"image", "images/t/a.png"}, {"width", 5}, {"height", 5}, {"layer", "top"}, {"layer_x", 3}, {"touchable", true}},
               {{"name", "bulb"}, {"image", "images/t/b.png"}, {"width", 5}, {"height", 5}, {"group", "g"}, {"group_y", 7}}};
  // Declared before the preloader because the callback holds a reference to it; locals are
  // destroyed in reverse order, so the counter outlives the callback.
  int touches = 0;
  auto pre = inv::new_preloader(Json{{"data", data}}, nullptr, [&](const engine::TouchEvent&) { ++touches; });
  EXPECT_EQ(pre->fields["kind"], "light_bulb");
  EXPECT_FALSE(pre->fields.contains("name"));
  ASSERT_TRUE(pre->items.count("image_2") && pre->items.count("bulb"));
  EXPECT_EQ(pre->items["image_2"]->props["item_id"], 2);
  EXPECT_EQ(pre->layers["top"]->x, 3);
  EXPECT_EQ(pre->groups["g"]->y, 7);
  EXPECT_TRUE(pre->items["image_2"]->dispatch_touch({0, engine::TouchPhase::began, 0, 0}));
  EXPECT_EQ(touches, 1);
  pre->enable(false);
  // Disabling keeps the item but makes its dispatch report the touch as unhandled.
  EXPECT_FALSE(pre->items["image_2"]->dispatch_touch({0, engine::TouchPhase::began, 0, 0}));
  // The same rows without a callback: "touchable" alone does not add a listener.
  auto silent = inv::new_preloader(Json{{"data", data}});
  EXPECT_FALSE(silent->items["image_2"]->has_touch_listeners());
}

// Without scale or alpha the web is mirrored for the right side and 0.9 opaque. The second web
// shows that given values replace those defaults and that the left side keeps a positive x scale.
TEST_F(RoomPresets, SpiderwebsFollowTheirPlacement) {
  auto bl = inv::new_spiderweb(Json{{"pos", "bottom_right"}});
  EXPECT_EQ(bl->id, 2);
  EXPECT_EQ(bl->kind, "dirt");
  EXPECT_EQ(bl->x, 480);
  EXPECT_EQ(bl->y, 320);
  EXPECT_DOUBLE_EQ(bl->alpha, 0.9);
  EXPECT_LT(bl->items["web"]->x_scale, 0);
  auto tl = inv::new_spiderweb(Json{{"pos", "top_left"}, {"scale", 2}, {"alpha", 0.5}});
  EXPECT_EQ(tl->id, 1);
  EXPECT_EQ(tl->x, 240);
  EXPECT_EQ(tl->items["web"]->anchor_y, 0);
  EXPECT_EQ(tl->items["web"]->x_scale, 2);
  EXPECT_DOUBLE_EQ(tl->alpha, 0.5);
}

}  // namespace
}  // namespace game::rooms::testing
