// Furniture edit mode: the sticks a layout makes, the one trial, stepping through the variants
// this room may show, saving a confirmed choice, and the pet's reaction once editing ends.
#include "game/rooms/edit_mode.hpp"

#include <functional>
#include <set>

#include "engine/display/stage.hpp"
#include "game/app/app_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/rooms/bird.hpp"
#include "game/rooms/home_bathroom_props.hpp"
#include "game/rooms/kitchen_table.hpp"
#include "game/rooms/props.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/rooms/window.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/state/event_callbacks.hpp"

namespace game::rooms::testing {
namespace {

using home_lib_interface::EditButton;
using home_lib_interface::Interface;
using home_lib_interface::main_interface;

// A variant row of the fixture's pieces; `extra` adds exclude_rooms, pack and the like.
Json row(Json extra = Json::object()) {
  // The plain row is free, unlocked and belongs to no pack, so stepping has no reason to pass it.
  Json r = {{"locked", 0}, {"price", 0}, {"image", {{"image", "images/home/livingroom/lvr_carpet.png"}, {"width", 40}, {"height", 20}}}};
  // update replaces whole top-level keys, so an extra "image" would take the place of the full
  // image object and not be merged into it.
  r.update(extra);
  return r;
}

// A layout row: the item's stick at the offset, or at the place when fixed.
inv::EditRow at(const std::string& item, double x, double y, bool fixed = false, bool r = false) {
  // Just the place and two flags are set here; the mirroring, the panel offset and the level
  // note's side keep the defaults of EditRow.
  inv::EditRow e;
  e.item = item;
  e.x = x;
  e.y = y;
  e.fixed = fixed;
  e.r = r;
  return e;
}

// A hand-built living room with a sofa, a lamp and a gift box stands on a stage together with the
// HUD. Tests start editing with enter or room->edit, then step either by real taps on the sticks
// or by calling edit_step, and read the outcome from the props, the HUD's price_params and the
// recorded changes.
class EditMode : public RoomsTest {
 protected:
  // The base set-up has to run first, because h and g are used from the next line on.
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    hud = std::make_shared<Interface>();
    hud->create();
    // The room is never handed this HUD. It reaches it through the global, which therefore has to
    // be set before any editing starts.
    main_interface() = hud;
    room = inv::new_room(inv::RoomParams{"livingroom", 970, std::nullopt, std::nullopt});
    // The layers must exist before add runs, since it builds the furniture into "middle". The
    // sticks' own layer, "edit_buttons", is not in this list.
    for (const char* l : {"back", "middle", "goodies", "trash", "darkness"}) room->add_layer(l);
    // The sofa: variant 2 belongs to a pack that is off, 3 is not for the living room, 4 is
    // not for the bedroom.
    add("sofa", Json::array({row(), row({{"pack", "christmas"}}), row({{"exclude_rooms", {{"livingroom", true}}}}),
                             row({{"exclude_rooms", {{"bedroom", true}}}}), row()}),
        100, 250);
    // Three plain rows: no step on the lamp passes anything, so one press moves it by exactly one
    // variant.
    add("lamp", Json::array({row(), row(), row()}), 300, 200);
    // A bare group is enough for the gift box, as the tests look at nothing but its visibility.
    auto box = std::make_shared<engine::display::Group>();
    room->items["gift_box"] = box;
    room->layers["middle"]->insert(box);
    room->on_create();
    stage->insert(0, room);
    stage->insert(hud);
  }
  // The global and g->stage each hold a second reference, to the HUD and to the stage. Both have
  // to be let go along with the fixture's own pointers, or those objects would outlive the test.
  // The base tears down last.
  void TearDown() override {
    main_interface().reset();
    hud.reset();
    room.reset();
    g->stage.reset();
    stage.reset();
    RoomsTest::TearDown();
  }
  // Builds a piece showing variant 1, with its rows stored in def under its own key, which is also
  // its def_name. The callback keeps a copy of the key and appends what it hears to changes[key],
  // so the order of the reports can be checked.
  void add(const std::string& key, const Json& rows, double x, double y) {
    inv::PropCallbacks cb;
    cb.edit_callback = [this, key](const Json& change) { changes[key].push_back(change); };
    auto f = inv::new_furniture(Json{{"def_name", key}, {"def", {{key, rows}}}, {"id", 1}, {"x", x}, {"y", y}},
                                room->layers["middle"].get(), cb);
    f->name = key;
    f->idx = key;
    // The room finds a piece by this key, and layouts, edit_step and the saved room data have to
    // use the same one.
    room->items[key] = f;
  }
  // An unknown key throws from at, while an item that is no Prop, such as the gift box, gives
  // null.
  std::shared_ptr<inv::Prop> prop(const std::string& key) { return std::dynamic_pointer_cast<inv::Prop>(room->items.at(key)); }
  std::shared_ptr<EditButton> stick(const std::string& item) {
    // The HUD files a stick under "button_edit_" plus the item's key. A missing one gives null, so
    // a test can also assert that no stick was made.
    auto it = hud->items.find("button_edit_" + item);
    return it == hud->items.end() ? nullptr : std::dynamic_pointer_cast<EditButton>(it->second);
  }
  // Taps the middle of the node's content bounds, so it hits the node wherever its parents have
  // moved it. The ASSERT leaves this helper alone: after a failure the calling test runs on.
  void tap(const engine::display::NodePtr& n) {
    ASSERT_TRUE(n);
    auto b = n->content_bounds();
    h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    h->frames(2);
  }
  // Opens the item's stick and presses its arrow `times` times.
  void press(const std::string& item, const char* arrow, int times) {
    auto s = stick(item);
    ASSERT_TRUE(s) << item;
    // The pin is tapped just when the stick is still closed, so a second press on the same item
    // goes on from the open panel. With `times` 0 the stick is opened and no arrow is touched.
    if (!s->expanded) {
      tap(s->pin);
      h->advance(300);
    }
    for (int i = 0; i < times; ++i) tap(s->items.at(arrow));
  }
  void enter(const inv::EditLayout& layout = {at("sofa", 10, -20), at("lamp", 300, 100, true, true)}) {
    // The flag is set by hand because room->edit is called directly here, without the HUD's button
    // that would otherwise start the mode.
    home_lib_interface::fields().edit_mode = true;
    room->edit(true, layout);
    h->advance(1600);  // the sticks have grown
  }
  static double game_number(const char* key) {
    const Json* v = lib_stats::get_game_data(key);
    // A missing or non-numeric value reads as -1, which cannot be mistaken for the 0 or 1 of a
    // flag.
    return v && v->is_number() ? v->get<double>() : -1;
  }

  std::shared_ptr<engine::display::Stage> stage;
  std::shared_ptr<Interface> hud;
  inv::RoomPtr room;
  // Filled by the callbacks from add: item key to its {old_id, new_id} reports, oldest first.
  std::map<std::string, std::vector<Json>> changes;
};

TEST_F(EditMode, SticksStandByTheLayoutsItemsWhileTheEditorHidesAndDisablesTheRoom) {
  // Variant 4 is saved while the piece was built with 1, so the checks can tell which of the two
  // the editor starts from.
  lib_stats::set_room_data("livingroom", "sofa", 4);
  // Switched on by hand first, so that finding it off during editing and on again afterwards shows
  // that the editor did both.
  prop("sofa")->enable(true);
  // "ghost" names no item of this room: it gets no stick, and the rows beside it still work.
  enter({at("sofa", 10, -20), at("lamp", 300, 100, true, true), at("ghost", 0, 0)});
  auto sofa = stick("sofa"), lamp = stick("lamp");
  ASSERT_TRUE(sofa);
  ASSERT_TRUE(lamp);
  EXPECT_FALSE(stick("ghost"));
  EXPECT_EQ(sofa->parent(), room->layers.at("edit_buttons").get());
  // The sofa stands at (100, 250) and its row is an offset of (10, -20), which puts the stick at
  // (110, 230).
  EXPECT_DOUBLE_EQ(sofa->x, 110);
  EXPECT_DOUBLE_EQ(sofa->y, 230);
  EXPECT_DOUBLE_EQ(lamp->x, 300);  // a fixed row is the stick's own place
  EXPECT_DOUBLE_EQ(lamp->y, 100);
  EXPECT_TRUE(lamp->params.value("r", false));
  // The editor starts from the player's saved variant, and nothing is shown differently yet.
  EXPECT_EQ(room->edit_selected("sofa"), 4);
  EXPECT_EQ(prop("sofa")->selected_id, 4);
  // Nothing is saved for the lamp, so its selection is the variant 1 it was built with.
  EXPECT_EQ(room->edit_selected("lamp"), 1);
  EXPECT_FALSE(prop("sofa")->enabled);
  for (const char* l : {"trash", "goodies", "darkness"}) EXPECT_FALSE(room->layers.at(l)->is_visible) << l;
  EXPECT_FALSE(room->items.at("gift_box")->is_visible);
  EXPECT_TRUE(room->camera_on());

  room->edit(false, {});
  EXPECT_TRUE(prop("sofa")->enabled);
  for (const char* l : {"trash", "goodies", "darkness"}) EXPECT_TRUE(room->layers.at(l)->is_visible) << l;
  EXPECT_TRUE(room->items.at("gift_box")->is_visible);

  // An empty layout (the school's) offers nothing, but the room still cannot be played with.
  hud->destroy_edit_buttons();
  room->edit(true, {});
  EXPECT_FALSE(stick("sofa"));
  EXPECT_FALSE(prop("lamp")->enabled);
}

TEST_F(EditMode, TryingThreeVariantsThenAnotherStickRevertsTheFirstItem) {
  lib_stats::set_room_data("livingroom", "sofa", 1);
  // Saved as 2, not the 1 the lamp was built with, so the checks on the trial and the price button
  // can tell the saved variant from the first one.
  lib_stats::set_room_data("livingroom", "lamp", 2);
  enter();
  press("sofa", "arrow_r", 3);  // 1 -> 4 -> 5 -> 1: the pack and the excluded variant are passed
  EXPECT_EQ(prop("sofa")->id, 1);
  // Each report's old_id is the new_id of the one before it. The passed variants 2 and 3 appear in
  // none, so a piece hears of the landing and not of the tries.
  EXPECT_EQ(changes["sofa"], (std::vector<Json>{{{"old_id", 1}, {"new_id", 4}}, {{"old_id", 4}, {"new_id", 5}}, {{"old_id", 5}, {"new_id", 1}}}));
  // One step back from 1 wraps to the last row, 5, which nothing excludes.
  press("sofa", "arrow_l", 1);
  EXPECT_EQ(prop("sofa")->id, 5);
  // curr_id stays at the saved variant while 5 is on trial, so the price button can tell the two
  // apart.
  EXPECT_EQ(hud->price_params.value("curr_id", 0), 1);
  EXPECT_FALSE(prop("sofa")->enabled);

  press("lamp", "arrow_r", 0);  // opening the lamp's stick takes the sofa's trial back
  EXPECT_EQ(prop("sofa")->id, 1);
  EXPECT_EQ(prop("sofa")->selected_id, 1);
  // Taking a trial back is a variant change like the others, so the piece is told of it too: from
  // 5 to 1.
  EXPECT_EQ(changes["sofa"].back(), (Json{{"old_id", 5}, {"new_id", 1}}));
  EXPECT_FALSE(prop("sofa")->enabled);
  ASSERT_TRUE(room->edit_trial);
  EXPECT_EQ(room->edit_trial->item, "lamp");
  EXPECT_EQ(room->edit_trial->id, 2);
  // The price button now shows the lamp's variant in use.
  EXPECT_EQ(hud->price_params.value("save_group", ""), "furniture");
  EXPECT_EQ(hud->price_params.value("save_name", ""), "lamp");
  EXPECT_EQ(hud->price_params.value("id", 0), 2);
  EXPECT_EQ(hud->price_params.value("curr_id", 0), 2);
  EXPECT_EQ(hud->price_params.value("offset_x", 0), -1);
  EXPECT_EQ(hud->price_params["data"], row());
  // None of the trials touched the saved variant.
  EXPECT_EQ(lib_stats::get_room_data("livingroom", "sofa")->get<int>(), 1);
}

TEST_F(EditMode, SteppingWrapsBothWaysAndSkipsWhatThisRoomMayNotShow) {
  // `from` is the saved variant the editing starts at. pack_on and pack_owned decide whether
  // variant 2 may be offered, and `lands` is the variant expected after one step.
  struct Case {
    const char* what;
    int from, step;
    bool pack_on, pack_owned;
    int lands;
  };
  // Forward from 1 the step tries 2 (pack off) and 3 (excluded here) and lands on 4. Back from 4
  // it tries 3 and 2 and lands on 1. Owning variant 2 or switching its pack on makes the same
  // forward step stop at 2.
  const Case cases[] = {
      {"forward from the last wraps to 1", 5, 1, false, false, 1},
      {"back from 1 wraps to the last", 1, -1, false, false, 5},
      {"forward passes the switched-off pack and the excluded variant", 1, 1, false, false, 4},
      {"back passes them too", 4, -1, false, false, 1},
      {"an owned variant of a switched-off pack is offered", 1, 1, false, true, 2},
      {"a switched-on pack is offered", 1, 1, true, false, 2},
      {"a variant excluded elsewhere is offered here", 3, 1, false, false, 4},
  };
  for (const Case& c : cases) {
    // Pack, ownership and saved variant are set before edit, because editing starts from the saved
    // variant.
    g->zerilo_settings["item_packs"] = {{"christmas", c.pack_on}};
    // The last argument is the reverse of pack_owned, so each case states the ownership afresh and
    // inherits nothing from the one before.
    lib_stats::save_owned_item("furniture", "sofa", 2, !c.pack_owned);
    lib_stats::set_room_data("livingroom", "sofa", c.from);
    room->edit(true, {at("sofa", 0, 0)});
    // The 0 step starts the trial without moving the variant: `lands` counts the second step
    // alone.
    room->edit_step("sofa", 0);
    room->edit_step("sofa", c.step);
    EXPECT_EQ(prop("sofa")->id, c.lands) << c.what;
    EXPECT_EQ(room->edit_selected("sofa"), c.lands) << c.what;
    // Answered with false, the trial is given up and not saved, so the next case starts from its
    // own saved variant.
    room->edit_room_callback("sofa", false);
    room->edit(false, {});
    hud->destroy_edit_buttons();
  }
  // With every other variant excluded the item keeps its variant.
  lib_stats::set_room_data("livingroom", "sofa", 1);
  room->edit(true, {at("sofa", 0, 0)});
  // The second exclusion is written as 1 and has to count just like true. Forward the tries are 2,
  // 3 and then 1 again, backward 3, 2 and 1, so the search ends where it began.
  const Json only_one = Json::array({row(), row({{"exclude_rooms", {{"livingroom", true}}}}), row({{"exclude_rooms", {{"livingroom", 1}}}})});
  // The rows are swapped after editing has started, so this relies on edit_step reading them at
  // the time of the step.
  prop("sofa")->def = only_one;
  room->edit_step("sofa", 1);
  room->edit_step("sofa", -1);
  EXPECT_EQ(prop("sofa")->id, 1);
}

TEST_F(EditMode, AConfirmedVariantIsSavedAndATrialEndedByTheHudGoesBack) {
  enter();
  // A single press goes from 1 to 4, past the two variants this room may not show.
  press("sofa", "arrow_r", 1);
  ASSERT_TRUE(hud->price_room_callback);
  // true is the HUD's word that the choice is kept: the variant is saved, the change is noted for
  // the pet, and the trial is closed so that nothing can revert it.
  hud->price_room_callback(true);
  EXPECT_EQ(lib_stats::get_room_data("livingroom", "sofa")->get<int>(), 4);
  EXPECT_EQ(game_number("furniture_changed"), 1);
  EXPECT_FALSE(room->edit_trial);
  // A kept variant is not taken back by the next stick.
  press("lamp", "arrow_r", 1);
  EXPECT_EQ(prop("sofa")->id, 4);
  EXPECT_EQ(prop("lamp")->id, 2);
  // Edit mode ending with the lamp on trial puts it back.
  hud->end_edit_mode();
  EXPECT_EQ(prop("lamp")->id, 1);
  // A null pointer: the lamp had no saved variant before, and the trial left none behind.
  EXPECT_FALSE(lib_stats::get_room_data("livingroom", "lamp"));
}

TEST_F(EditMode, LeavingAfterAChangeHasThePetReactAHundredMillisecondsLater) {
  // `changed` tells whether a variant is confirmed before leaving. in_bed and sleeping are the
  // pet's saved state, which decides the action sent.
  struct Case {
    const char* what;
    bool changed;
    int in_bed, sleeping;
    const char* action;  // none: nothing is sent
  };
  const Case cases[] = {
      {"awake on the floor", true, 0, 0, "change_furniture"},
      {"awake in bed", true, 1, 0, "change_furniture_bed"},
      {"asleep in bed", true, 1, 1, nullptr},
      {"nothing confirmed", false, 0, 0, nullptr},
  };
  int bed_actions = 0;
  // The room's bed action is replaced by a counter, to see whether the request's callback leads
  // back to it.
  room->select_bed_action = [&] { ++bed_actions; };
  for (const Case& c : cases) {
    lib_stats::set_game_data("in_bed", c.in_bed);
    lib_stats::set_game_data("char_sleeping", c.sleeping);
    room->edit(true, {at("sofa", 0, 0)});
    if (c.changed) {
      // Confirmed variants stay saved from case to case, so the sofa goes 1 to 4, then 4 to 5,
      // then 5 to 1. Each is a real change.
      room->edit_step("sofa", 1);
      room->edit_room_callback("sofa", true);
    }
    // Only the editor's requests: the needs tick sends its own.
    auto sent = std::make_shared<std::vector<Json>>();
    // The vector is shared with the listener, so it stays valid even if a failed ASSERT leaves the
    // test before the listener is removed.
    const auto listener = h->rt().bus().add("stats_update", [sent](Json& e) {
      // Searching back from position 0 can match at the start alone, which lets both
      // "change_furniture" and "change_furniture_bed" through.
      if (e.value("action", "").rfind("change_furniture", 0) == 0) sent->push_back(e);
    });
    room->edit(false, {});
    // The note of a change is used up at once on leaving and does not wait for the delayed
    // request, so a later visit to the editor cannot send it again.
    EXPECT_NE(game_number("furniture_changed"), 1) << c.what;
    // Nothing may have come after 80 ms; the further 20 ms make up the hundred.
    h->advance(80);
    EXPECT_TRUE(sent->empty()) << c.what;
    h->advance(20);
    if (!c.action) {
      EXPECT_TRUE(sent->empty()) << c.what;
    } else {
      ASSERT_EQ(sent->size(), 1u) << c.what;
      EXPECT_EQ((*sent)[0].value("action", ""), c.action) << c.what;
      if (std::string(c.action) == "change_furniture_bed") {
        // The request carries its follow-up as a registered callback. Calling it plays the part of
        // the receiver whose animation has ended.
        event_callbacks::call((*sent)[0]["anim_callback"]);
        // Exactly 1 because a single case sends the bed request.
        EXPECT_EQ(bed_actions, 1);
      }
    }
    h->advance(500);
    h->rt().bus().remove(listener);
    hud->destroy_edit_buttons();
  }
}

}  // namespace
}  // namespace game::rooms::testing

// ---- the home rooms' layouts ----

namespace game::rooms::testing {
namespace {

// Runs against the whole launched game, not a hand-built room: scenes are entered through the
// composer, and the editor is opened and closed with the same button events the HUD handles.
class RoomLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start(std::string("edit-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), false,
                "home_kitchen");
    h = game_.harness.get();
    // The tutorial is switched off in the game data and in the live state, which are two separate
    // values.
    lib_stats::set_game_data("tutorial_mode", false, true);
    lib_stats::state().tutorial_mode = false;
  }
  void TearDown() override { game_.stop(); }
  std::shared_ptr<Interface> enter(const std::string& scene) {
    auto& composer = game_.app->composer();
    // A scene that is already current is left first and entered again, so the room is shown anew.
    // The kitchen steps aside to the bathroom, the others to the kitchen.
    if (composer.current_name() == scene) {
      composer.goto_scene(scene == "home_kitchen" ? "home_bathroom" : "home_kitchen");
      h->advance(1000);
    }
    EXPECT_TRUE(composer.goto_scene(scene));
    h->advance(1000);
    auto hud = main_interface();
    // Entering may bring up a popup, which is removed so that it does not stand over the editor.
    // The HUD can be null, so callers assert on it.
    if (hud) hud->destroy_popup();
    return hud;
  }
  static std::set<std::string> sticks(const Interface& hud) {
    std::set<std::string> out;
    // The prefix "button_edit_" is 12 characters long, so "button_edit_bed" gives "bed".
    for (const auto& [key, item] : hud.items)
      if (key.rfind("button_edit_", 0) == 0) out.insert(key.substr(12));
    return out;
  }
  game::testing::LaunchedGame game_;
  engine::testing::Harness* h = nullptr;
};

TEST_F(RoomLayouts, EveryHomeRoomPutsAStickByEachItemOfItsLayoutAndTheSchoolNone) {
  struct Case {
    const char* scene;
    std::set<std::string> items;
  };
  // The sets are compared whole, so a stick too many fails as surely as a missing one. A change to
  // a room's layout has to be repeated here.
  const Case cases[] = {
      {"home_livingroom", {"wall", "floor", "bookshelf", "hifi", "rocking_chair", "carpet", "birdstand", "fireplace", "bird", "door_left", "door_right"}},
      {"home_bedroom", {"lamp", "window", "curtain", "bed", "desk", "wardrobe", "clock", "floor", "wall", "toy", "blanket", "shelf", "door_left", "door_right"}},
      {"home_kitchen", {"oven", "sink", "drawer_right", "upper_drawer_1", "upper_drawer_2", "upper_drawer_3", "fridge", "floor", "wall", "tiles", "clock", "table", "door_left", "door_right"}},
      {"home_bathroom", {"toilet", "mirror", "sink", "med_cabinet", "bath", "floor", "wall", "door_left", "door_right", "washer"}},
  };
  for (const Case& c : cases) {
    auto hud = enter(c.scene);
    ASSERT_TRUE(hud) << c.scene;
    hud->_button_handler({{"name", "button_buy"}, {"which", "furniture"}});
    h->advance(100);
    EXPECT_TRUE(home_lib_interface::fields().edit_mode) << c.scene;
    EXPECT_EQ(sticks(*hud), c.items) << c.scene;
    hud->_button_handler({{"name", "button_close"}});
    h->advance(500);
    EXPECT_FALSE(home_lib_interface::fields().edit_mode) << c.scene;
    EXPECT_TRUE(sticks(*hud).empty()) << c.scene;
  }
  // The school is no furniture room; its own editing offers nothing but still stills the room.
  auto hud = enter("home_school");
  auto* school = dynamic_cast<RoomScene*>(game_.app->composer().get_scene("home_school"));
  ASSERT_TRUE(school && school->room);
  // Called on the scene itself, not through the buy button, and still expected to switch the room
  // off and on again.
  school->edit(true);
  EXPECT_TRUE(sticks(*hud).empty());
  EXPECT_FALSE(school->room->enabled);
  school->edit(false);
  EXPECT_TRUE(school->room->enabled);
}

}  // namespace
}  // namespace game::rooms::testing

namespace game::rooms::testing {
namespace {

TEST_F(RoomLayouts, InTheKitchenAVariantChangeLeavesTheTableShownAndEmpty) {
  auto hud = enter("home_kitchen");
  ASSERT_TRUE(hud);
  hud->_button_handler({{"name", "button_buy"}, {"which", "furniture"}});
  h->advance(100);
  auto* kitchen = dynamic_cast<RoomScene*>(game_.app->composer().get_scene("home_kitchen"));
  ASSERT_TRUE(kitchen && kitchen->room);
  auto table = std::dynamic_pointer_cast<inv::KitchenTable>(kitchen->room->items["table"]);
  ASSERT_TRUE(table);
  // The 0 step starts the trial on the current variant, and the next one moves from 1 to 2.
  kitchen->room->edit_step("table", 0);
  kitchen->room->edit_step("table", 1);
  EXPECT_EQ(table->id, 2);
  EXPECT_TRUE(table->shown);
  // The slots count from 1, and none may hold a node after the change.
  for (int slot = 1; slot <= 3; ++slot) EXPECT_FALSE(table->slots[slot].node) << slot;
}

}  // namespace
}  // namespace game::rooms::testing

namespace game::rooms::testing {
namespace {

// Pieces of every kind change their variant and hear of it in their own way: the radio tells
// its speakers, the bedroom's window puts its blind back, the toilet (no prop) just changes.
TEST_F(RoomLayouts, EachKindOfPieceChangesAndHearsOfItsNewVariant) {
  lib_stats::set_game_data("bedroom_window_cover", 23.25);
  struct Case {
    const char* scene;
    const char* item;
    std::function<void(inv::Room&)> check;
  };
  const Case cases[] = {
      {"home_livingroom", "hifi",
       [](inv::Room& r) {
         // The speakers are never stepped themselves; their variant 2 can come from nowhere but
         // the hifi's change.
         for (const char* s : {"speaker_left", "speaker_right"})
           EXPECT_EQ(std::dynamic_pointer_cast<inv::Prop>(r.items.at(s))->id, 2) << s;
       }},
      {"home_bedroom", "window",
       [](inv::Room& r) {
         auto window = std::dynamic_pointer_cast<inv::Window>(r.items.at("window"));
         ASSERT_TRUE(window);
         EXPECT_EQ(window->id, 2);
         // The light comes from the cover of 23.25 saved above, so a new variant that lost the
         // blind's position would fail here.
         EXPECT_NEAR(window->get_light(), 0.5, 1e-9);
       }},
      {"home_livingroom", "bird",
       [](inv::Room& r) {
         auto bird = std::dynamic_pointer_cast<inv::Bird>(r.items.at("bird"));
         ASSERT_TRUE(bird);
         EXPECT_EQ(bird->id, 2);
         // The id alone is not enough for the bird: the skin on show has to follow it.
         EXPECT_EQ(bird->curr_skin_name, inv::bird_skin(2));
       }},
      {"home_bathroom", "toilet",
       [](inv::Room& r) {
         auto toilet = std::dynamic_pointer_cast<inv::Toilet>(r.items.at("toilet"));
         ASSERT_TRUE(toilet);
         EXPECT_EQ(toilet->id, 2);
       }},
  };
  for (const Case& c : cases) {
    auto hud = enter(c.scene);
    ASSERT_TRUE(hud) << c.scene;
    hud->_button_handler({{"name", "button_buy"}, {"which", "furniture"}});
    h->advance(100);
    auto* scene = dynamic_cast<RoomScene*>(game_.app->composer().get_scene(c.scene));
    ASSERT_TRUE(scene && scene->room) << c.scene;
    scene->room->edit_step(c.item, 0);
    scene->room->edit_step(c.item, 1);
    EXPECT_EQ(scene->room->edit_selected(c.item), 2) << c.scene;
    // A failed ASSERT inside a check leaves that lambda alone, so the editor is still closed below
    // before the next scene.
    c.check(*scene->room);
    hud->_button_handler({{"name", "button_close"}});
    h->advance(500);
  }
}


// The arrows carry the editor round the whole ring, the land included: every room on the way
// opens it again and shows its sticks (the land those of its house).
TEST_F(RoomLayouts, TheEditorGoesRoundTheRingThroughTheLand) {
  auto hud = enter("home_bedroom");
  ASSERT_TRUE(hud);
  hud->_button_handler({{"name", "button_buy"}, {"which", "furniture"}});
  h->advance(100);
  ASSERT_TRUE(home_lib_interface::fields().edit_mode);
  auto& composer = game_.app->composer();
  // Five steps of "next" from the bedroom, ending in the bedroom again.
  for (const char* room : {"home_tolvyland", "home_bathroom", "home_kitchen", "home_livingroom", "home_bedroom"}) {
    hud->_button_handler({{"name", "button_next"}});
    h->advance(1000);
    if (main_interface()->popup()) main_interface()->destroy_popup();
    EXPECT_EQ(composer.current_name(), room);
    EXPECT_TRUE(home_lib_interface::fields().edit_mode) << room;
    EXPECT_TRUE(home_lib_interface::fields().shop_mode) << room;
    // keep_edit_mode has to be down again after each arrival, while edit_mode and shop_mode stay
    // up.
    EXPECT_FALSE(home_lib_interface::fields().keep_edit_mode) << room;
    EXPECT_FALSE(sticks(*hud).empty()) << room;
  }
  hud->_button_handler({{"name", "button_close"}});
  h->advance(500);
  EXPECT_FALSE(home_lib_interface::fields().edit_mode);
  EXPECT_TRUE(sticks(*hud).empty());
}

}  // namespace
}  // namespace game::rooms::testing
