// The picnic place: the blanket spreading and packing, and feeding the seated pet from it.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/app/app_test_support.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/objects/picnic_place.hpp"
#include "game/state/items_def_food.hpp"
#include "game/land/land_test_support.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
namespace ls = game::lib_stats;

// Each test opens the land, scrolls to the picnic place and keeps two handles: the map object and
// its PicnicPlace behaviour. The helpers set the stock and the pet's state directly, so a test
// chooses what the blanket offers and who sits at it without playing up to that point.
class PicnicTest : public land_testing::LandGameTest {
 protected:
  void SetUp() override {
    start("picnic", false);
    // A fatal failure inside open_land only leaves open_land, so it is caught here to keep SetUp
    // from going on with a land that did not open.
    ASSERT_NO_FATAL_FAILURE(open_land());
    land->add_scene_char(true);
    ASSERT_NE(entry("picnic_place"), nullptr);
    world->load_map(entry("picnic_place")->x);
    game_.harness->advance(100);
    place = world->object("picnic_place");
    picnic = picnic_of(place.get());
    ASSERT_NE(picnic, nullptr);
  }
  // The handles are shared pointers, so they are dropped before the base class tears the game
  // down; otherwise the fixture would still keep these objects alive.
  void TearDown() override {
    picnic.reset();
    place.reset();
    LandGameTest::TearDown();
  }
  // Drags slot 1's item from where it stands to (x, y) of the picnic and lets go there.
  void drag_to(double x, double y) {
    // item_move counts slots from 1 while shown counts from 0, so shown[0] and slot 1 are the same
    // item. The item must be there, so a test has to call show_food first.
    auto& it = picnic->browser->shown[0];
    ASSERT_NE(it.item, nullptr);
    double ix = 0, iy = 0, tx = 0, ty = 0;
    // The item and the picnic have different local spaces; both ends of the drag are turned into
    // content coordinates, which the touch events carry.
    it.item->local_to_content(0, 0, ix, iy);
    place->local_to_content(x, y, tx, ty);
    auto ev = [&](engine::TouchPhase p, double ex, double ey) {
      engine::TouchEvent e;
      e.phase = p;
      e.x = ex;
      e.y = ey;
      return e;
    };
    picnic->item_move(1, ev(engine::TouchPhase::began, ix, iy));
    // A press and release on one spot skips the moved event, leaving just began and ended.
    if (tx != ix || ty != iy) picnic->item_move(1, ev(engine::TouchPhase::moved, tx, ty));
    picnic->item_move(1, ev(engine::TouchPhase::ended, tx, ty));
    game_.harness->advance(400);
  }
  // Passes the item's own position as the target. It is mapped into the picnic's space because
  // drag_to expects that and maps it back.
  void tap_item() {
    auto& it = picnic->browser->shown[0];
    ASSERT_NE(it.item, nullptr);
    double ix = 0, iy = 0, px = 0, py = 0;
    it.item->local_to_content(0, 0, ix, iy);
    place->content_to_local(ix, iy, px, py);
    drag_to(px, py);
  }
  // Only these foods are owned.
  static void stock(std::initializer_list<std::pair<int, double>> rows) {
    // Adding the negative of the present quantity brings each food to zero, whatever the save
    // held, before the wanted rows are added. Potions keep their quantities.
    for (const auto& d : game::items_def_food::all())
      if (!d.is_potion) ls::inc_food_qty(d.id, -ls::get_food_qty(d.id), true);
    for (auto [id, q] : rows) ls::inc_food_qty(id, q, true);
  }
  // Takes the ids from the food table in its order, so the tests depend on no fixed id. Potions
  // and disabled foods are left out.
  std::vector<int> foods() const {
    std::vector<int> ids;
    for (const auto& d : game::items_def_food::all())
      if (!d.is_potion && !d.disabled) ids.push_back(d.id);
    return ids;
  }
  void seat_pet() {
    auto pet = world->get_character();
    ASSERT_NE(pet, nullptr);
    // The pet leaves its old parent before it joins the picnic's character layer, and its position
    // is then set in that layer's coordinates. The state is written directly, so no walk to the
    // place has to be played.
    pet->remove_self();
    place->layers["character"]->insert(pet);
    pet->x = -80;
    pet->y = 0;
    pet->current_state = "table";
  }

  MapObjectPtr place;
  std::shared_ptr<PicnicPlace> picnic;
};

TEST_F(PicnicTest, TheBlanketSpreadsAndPacksAndIgnoresCallsOnTheWay) {
  std::vector<std::string> calls;
  auto cb = [&](bool on, const std::string& phase) { calls.push_back((on ? "open " : "close ") + phase); };
  auto blanket = place->items.at("blanket");
  EXPECT_FALSE(blanket->is_visible);
  picnic->open(true, cb);
  EXPECT_TRUE(place->props.value("is_open", false));
  picnic->open(false, cb);  // while it spreads: ignored
  game_.harness->advance(1100);
  // Just two entries prove that the early close was dropped and not queued: a queued one would
  // have added "close began".
  EXPECT_EQ(calls, (std::vector<std::string>{"open began", "open ended"}));
  EXPECT_TRUE(picnic->opened);
  EXPECT_EQ(blanket->parent(), place->layers["basket"].get());
  EXPECT_NEAR(blanket->x, 0, 0.01);
  EXPECT_NEAR(blanket->y, 0, 0.01);
  EXPECT_NEAR(blanket->x_scale, 1, 0.01);
  EXPECT_TRUE(place->items.at("basket_opened")->is_visible);
  EXPECT_FALSE(place->items.at("shadow")->is_visible);
  picnic->open(false, cb);
  game_.harness->advance(600);
  EXPECT_EQ(calls.back(), "close ended");
  EXPECT_FALSE(picnic->opened);
  EXPECT_FALSE(blanket->is_visible);
  EXPECT_TRUE(place->items.at("basket_closed")->is_visible);
  EXPECT_FALSE(place->items.at("basket_opened")->is_visible);
}

TEST_F(PicnicTest, TheBasketAndBlanketTakeTheNightsCastAndLoseItByDay) {
  ASSERT_TRUE(place->set_darkness);
  // The tints are read right after the call with no time advanced, so the cast has to be applied
  // within it.
  world->set_darkness(true, true);
  for (const char* name : {"basket_closed", "basket_opened", "blanket"}) {
    const auto& t = place->items.at(name)->tint;
    EXPECT_LT(t.g, t.b) << name;  // the violet of the night tint
    EXPECT_LT(t.r, 1) << name;
  }
  world->set_darkness(false, true);
  for (const char* name : {"basket_closed", "basket_opened", "blanket"}) {
    const auto& t = place->items.at(name)->tint;
    EXPECT_EQ(t.r, 1) << name;
    EXPECT_EQ(t.g, 1) << name;
  }
}

TEST_F(PicnicTest, TheSeatedPetEatsWhatReachesItsMouthAndTheLastOneShowsTheShop) {
  const auto ids = foods();
  ASSERT_GE(ids.size(), 2u);
  const int a = ids[0], b = ids[1];
  // One of the first food and two of the second, so a single meal empties a kind while another
  // still leaves the list filled.
  stock({{a, 1}, {b, 2}});
  ls::set_stats_data("food", 10);  // hungry: never refuses
  seat_pet();
  picnic->show_food(true);
  EXPECT_TRUE(place->layers["food_items"]->is_visible);
  ASSERT_EQ(picnic->browser->shown_ids(), (std::vector<int>{a, b}));
  // A tap feeds it: the last of a kind leaves the list.
  actions.clear();
  tap_item();
  EXPECT_EQ(count("picnic_eat"), 1);
  EXPECT_DOUBLE_EQ(ls::get_food_qty(a), 0);
  EXPECT_EQ(picnic->browser->shown_ids(), (std::vector<int>{b}));
  // Let go far from the mouth: it goes back and the pet idles at the picnic.
  actions.clear();
  drag_to(-200, -20);
  EXPECT_EQ(count("picnic_eat"), 0);
  EXPECT_EQ(count("picnic_idle"), 1);
  EXPECT_DOUBLE_EQ(ls::get_food_qty(b), 2);
  // To the mouth: eaten, twice, and then the shop button's time has come.
  for (int i = 0; i < 2; ++i) {
    const auto [mx, my] = picnic->mouth();
    auto& it = picnic->browser->shown[0];
    const auto bounds = it.item->content_bounds();
    // The drop point lies half the item's height below the mouth: an item 40 high with the mouth
    // at y -50 is let go at -30. Mouth, item and bounds are read again on each pass because the
    // first meal may change them.
    drag_to(mx, my + (bounds.y_max - bounds.y_min) / 2);
  }
  EXPECT_EQ(count("picnic_eat"), 2);
  EXPECT_TRUE(picnic->browser->food_table.empty());
  EXPECT_DOUBLE_EQ(ls::get_food_qty(b), 0);
}

TEST_F(PicnicTest, ASickPetRefusesEveryDrag) {
  const auto ids = foods();
  ASSERT_FALSE(ids.empty());
  stock({{ids[0], 3}});
  ls::set_game_data("sick", Json{{"name", "virus"}});
  seat_pet();
  picnic->show_food(true);
  actions.clear();
  // Each round tries both ways of feeding, so six refused attempts must leave the quantity at 3.
  for (int i = 0; i < 3; ++i) {
    const auto [mx, my] = picnic->mouth();
    drag_to(mx, my);
    tap_item();
  }
  EXPECT_EQ(count("picnic_eat"), 0);
  EXPECT_DOUBLE_EQ(ls::get_food_qty(ids[0]), 3);
}

}  // namespace
