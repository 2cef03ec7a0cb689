// The land's sheep and its other dog on the launched game: the sheep's clips by day, night and
// touch while its object is on screen; the dog's looks, voice and pitch; the placeholder that
// lends it a spot, a stroll and one greeting.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/objects/land_character.hpp"
#include "game/land/objects/placeholders.hpp"
#include "game/land/objects/sheep.hpp"
#include "game/sound/sounds.hpp"
#include "game/land/land_test_support.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
namespace ls = game::lib_stats;
using game::lib_object_spine::SpineObject;

class CreaturesTest : public land_testing::LandGameTest {
 protected:
  void SetUp() override {
    start("creatures", false);
    ls::set_game_data("night", 0, true);
    ASSERT_NO_FATAL_FAILURE(open_land());
    stats_listener = game_.harness->rt().bus().add("stats_update", [this](Json& e) {
      if (e.is_object() && e.value("action", "") == "extra_character_animation") dog_requests.push_back(e);
    });
  }
  void TearDown() override {
    game_.harness->rt().bus().remove(stats_listener);
    made.clear();
    LandGameTest::TearDown();
  }
  MapObjectPtr make(const std::string& id, void (*mixin)(World&, MapObject&), const Json& props = Json::object()) {
    auto o = new_map_object(id, id + "_test_" + std::to_string(made.size()));
    o->props.update(props);
    o->x = 240;  // on screen: a skeleton off screen stands still
    o->y = 270;
    world->layers["map_objects"]->insert(o);
    mixin(*world, *o);
    add_darkness_functions(*o);  // as the world does for an object with day and night parts
    made.push_back(o);
    return o;
  }
  std::shared_ptr<SpineObject> sheep_of(MapObject& o) { return std::dynamic_pointer_cast<SpineObject>(o.items["sheep"]); }
  void night(bool on) { ls::set_game_data("night", on ? 1 : 0, true); }

  std::vector<MapObjectPtr> made;
  std::vector<Json> dog_requests;
  std::uint64_t stats_listener = 0;
};

// Shown by day it idles; nightfall lays it down to sleep; a touch at night lifts its head and
// the action goes on when that ends, once, while the sheep sleeps on; daybreak gets it up; a
// touch by day makes it hop. Off screen it hears nothing, and shown again it starts afresh.
TEST_F(CreaturesTest, TheSheepPlaysItsDayNightAndTouchClipsOnlyWhileShown) {
  auto o = make("sheep", add_sheep_functions);
  auto sheep = sheep_of(*o);
  ASSERT_NE(sheep, nullptr);
  EXPECT_EQ(sheep->object_name, "sheep");
  EXPECT_EQ(sheep->current_state, "stand");
  EXPECT_FALSE(sheep->is_started());
  o->on_show();
  game_.harness->advance(100);
  EXPECT_EQ(sheep->current_clip(), "idle");

  night(true);
  o->set_darkness(true, false);
  game_.harness->advance(100);
  EXPECT_EQ(sheep->current_clip(), "start_sleep");
  game_.harness->advance(1300);
  EXPECT_EQ(sheep->current_clip(), "sleep");

  int done = 0;
  o->touch_animate([&] { ++done; });
  game_.harness->advance(100);
  EXPECT_EQ(sheep->current_clip(), "tuch_sheep_night");
  game_.harness->advance(1400);
  EXPECT_EQ(done, 0);
  game_.harness->advance(300);
  EXPECT_EQ(done, 1);
  game_.harness->advance(200);
  EXPECT_EQ(sheep->current_clip(), "sleep");

  night(false);
  o->set_darkness(false, false);
  game_.harness->advance(100);
  EXPECT_EQ(sheep->current_clip(), "sleep_end");
  game_.harness->advance(1400);
  EXPECT_EQ(sheep->current_clip(), "idle");

  // Two sheep on screen both hop; the action goes on once.
  auto other = make("sheep", add_sheep_functions);
  other->on_show();
  o->touch_animate([&] { ++done; });
  game_.harness->advance(100);
  EXPECT_EQ(sheep->current_clip(), "tuch_sheep_day");
  EXPECT_EQ(sheep_of(*other)->current_clip(), "tuch_sheep_day");
  game_.harness->advance(1600);
  EXPECT_EQ(done, 2);
  game_.harness->advance(200);
  EXPECT_EQ(sheep->current_clip(), "idle");

  // Off screen: no listening, and a touch goes straight on.
  o->on_hide();
  EXPECT_FALSE(sheep->is_started());
  night(true);
  o->set_darkness(true, false);
  game_.harness->advance(1500);
  EXPECT_EQ(sheep->current_clip(), "idle");
  EXPECT_EQ(sheep_of(*other)->current_clip(), "sleep");
  o->touch_animate([&] { ++done; });
  EXPECT_EQ(done, 3);
  o->on_show();
  game_.harness->advance(100);
  EXPECT_EQ(sheep->current_clip(), "sleep");
}

TEST_F(CreaturesTest, WithoutASheepInSequencesTheActionGoesOnAtOnce) {
  auto none = make("bird_placeholder", add_sheep_functions);
  none->on_show();
  none->on_hide();
  int done = 0;
  none->touch_animate([&] { ++done; });
  EXPECT_EQ(done, 1);
  auto manual = make("sheep", add_sheep_functions);
  manual->on_show();
  sheep_of(*manual)->animation_mode = "manual";
  manual->touch_animate([&] { ++done; });
  EXPECT_EQ(done, 2);
}

// Each look gives its fur and clothes, a voice pitch (0.9 male, 1.2 otherwise) and volume
// 0.3; an unknown name gets a random look and "idle". Without pitch changes allowed the
// channel keeps its pitch; the dog puts it back to 1 when it goes.
TEST_F(CreaturesTest, TheDogsLookGivesItsSkinVoiceAndClips) {
  auto* audio = game::sounds::audio();
  ASSERT_NE(audio, nullptr);
  game::globals().zerilo_settings["allow_pitch"] = true;
  struct Case {
    const char* look;
    int color, clothes;  // 0: any
    double pitch;
    const char* clip;
  };
  const Case cases[] = {{"oskar", 6, 63, 0.9, "oskar"}, {"mrs_oskar", 9, 47, 1.2, "oskar"}, {"tessa_2", 6, 38, 0.9, "tessa"},
                        {"pim_3", 9, 67, 1.2, "pim"},    {"nobody", 0, 0, 1.2, "idle"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look);
    auto dog = new_character(Json{{"name", "dog_test"}});
    EXPECT_EQ(dog->event_id, "dog_test");
    EXPECT_EQ(dog->events_sound_channel, kExtraCharacterChannel);
    EXPECT_TRUE(dog->original_sound_event_id);
    dog->set_character_skin(c.look);
    if (c.color) {
      EXPECT_EQ(dog->custom_skin_data.value("color", 0), c.color);
      EXPECT_EQ(dog->custom_skin_data.value("clothes", 0), c.clothes);
    } else {
      EXPECT_TRUE(dog->custom_skin_data.is_object());
    }
    EXPECT_DOUBLE_EQ(audio->pitch(kExtraCharacterChannel), c.pitch);
    EXPECT_DOUBLE_EQ(dog->events_sound_volume.value_or(0), 0.3);
    dog_requests.clear();
    dog->start_animation(c.look);
    ASSERT_EQ(dog_requests.size(), 1u);
    EXPECT_EQ(dog_requests[0]["event_id"], "dog_test");
    EXPECT_EQ(dog_requests[0]["animation"]["anim_name"], c.clip);
    EXPECT_EQ(dog_requests[0]["random_walk"], true);
    dog->destroy();
    EXPECT_DOUBLE_EQ(audio->pitch(kExtraCharacterChannel), 1);
  }
  auto dog = new_character(Json::object());
  EXPECT_EQ(dog->event_id.rfind("char_", 0), 0u);
  game::globals().zerilo_settings["allow_pitch"] = false;
  dog->set_pitch(1.7);
  EXPECT_DOUBLE_EQ(audio->pitch(kExtraCharacterChannel), 1);
  dog->destroy();
}

// A placeholder in view takes the free dog: within its stroll range, at 0.8 times its scale,
// in its look; another in view meanwhile gets nothing. The pet is greeted once, the first
// frame it stands within 100 units, and not while it swims; leaving the screen lets go.
TEST_F(CreaturesTest, APlaceholderLendsTheDogASpotAndOneGreeting) {
  auto dog = extra_character_of(*world);
  ASSERT_NE(dog, nullptr);
  auto holder = world->object("extra_character");
  auto pet = world->get_character();
  ASSERT_NE(pet, nullptr);
  double pet_x = 0, pet_y = 0;
  pet->local_to_content(0, 0, pet_x, pet_y);

  auto ranged = make("char_placeholder", add_char_placeholder_functions,
                     Json{{"character_name", Json::array({"oskar", "tessa"})}, {"min_walk_x", -100}, {"max_walk_x", 50},
                          {"char_scale", 0.7}, {"no_enter_frame", true}});
  const std::string name = ranged->props["character_name"];
  EXPECT_TRUE(name == "oskar" || name == "tessa");
  ranged->on_show();
  EXPECT_EQ(holder->parent(), ranged.get());
  EXPECT_EQ(dog->parent(), holder.get());
  EXPECT_TRUE(dog->is_visible);
  EXPECT_GE(dog->x, -75);
  EXPECT_LE(dog->x, 37.5);
  EXPECT_DOUBLE_EQ(std::fmod(dog->x / 0.75, 1), 0);
  EXPECT_NEAR(std::fabs(dog->x_scale), 0.56, 1e-9);
  EXPECT_NEAR(dog->y_scale, 0.56, 1e-9);
  ASSERT_TRUE(dog->get_random_walk_borders);
  const auto b = dog->get_random_walk_borders();
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->local_coords);
  EXPECT_EQ(b->min, -100);
  EXPECT_EQ(b->max, 50);
  EXPECT_EQ(b->d, 25);
  EXPECT_FALSE(ranged->on_map_enterFrame);

  // Held: a second placeholder shows nothing; once let go, the next one in view takes it.
  auto greeter = make("char_placeholder", add_char_placeholder_functions, Json{{"character_name", "pim"}});
  greeter->x = pet_x + 99;
  greeter->y = pet_y;
  greeter->on_show();
  EXPECT_EQ(holder->parent(), ranged.get());
  ranged->on_hide();
  EXPECT_FALSE(dog->is_visible);
  EXPECT_FALSE(dog->props.contains("placeholding"));
  greeter->on_show();
  EXPECT_EQ(holder->parent(), greeter.get());
  EXPECT_DOUBLE_EQ(dog->x, 0);
  ASSERT_TRUE(greeter->on_map_enterFrame);

  dog_requests.clear();
  pet->current_state = "sea";
  greeter->on_map_enterFrame(1);
  EXPECT_TRUE(dog_requests.empty());
  pet->current_state = "floor";
  greeter->on_map_enterFrame(1);
  ASSERT_EQ(dog_requests.size(), 1u);
  EXPECT_EQ(dog_requests[0]["animation"]["anim_name"], "world_hello");
  EXPECT_LT(dog->x_scale, 0);  // the pet stands to its left
  EXPECT_EQ(greeter->props["no_enter_frame"], true);
  game_.harness->advance(50);
  EXPECT_FALSE(greeter->on_map_enterFrame);
  greeter->on_hide();
  greeter->on_show();
  EXPECT_FALSE(greeter->on_map_enterFrame);

  // A night dog is not shown by day.
  greeter->on_hide();
  auto night_spot = make("char_placeholder", add_char_placeholder_functions, Json{{"char_daytime", "night"}});
  night_spot->on_show();
  EXPECT_NE(holder->parent(), night_spot.get());
}

}  // namespace
