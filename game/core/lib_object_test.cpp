/*
 * Exercises LibObject through the shared tweens, timers and sounds, on the stage that ToolkitTest
 * provides. The sound table is loaded before each test because play_sound looks names up in it.
 * Tests of a live object get it from make, act on it and read back its registries, slots and
 * children. Where a callback could still arrive late, run_for lets time pass before the final
 * checks.
 */
#include "game/core/lib_object.hpp"

#include "engine/display/shapes.hpp"
#include "game/core/toolkit_test_support.hpp"
#include "game/sound/sounds.hpp"

namespace game::lib_object {
namespace {

using engine::display::Sprite;

class LibObjectTest : public testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // A fatal failure here keeps the test body from running without a sound table.
    ASSERT_TRUE(sounds::load());
  }
  // The object goes on the stage, so it has a parent that destroy can be seen to take away.
  ObjectPtr make() {
    auto o = new_object();
    stage_->insert(o);
    return o;
  }
  // The cast is valid because a look with sprite_data and an image yields a Sprite. It is playing
  // already, since the look has no no_autoplay, and it has no parent yet.
  std::shared_ptr<Sprite> make_sprite() {
    auto made = LibObject::add_image({{"sprite_data", "sprite_fire"}, {"image", "sprite_fire.png"}});
    return std::static_pointer_cast<Sprite>(made.object);
  }
};

// Four things could raise fired, each held another way: a timer in the registry, a timer in a
// single slot, a tween in the child's slot and a tween in the object's registry. All are due at
// 100 ms, so a count of 0 after 300 ms shows that destroy reached every one.
TEST_F(LibObjectTest, DestroyRunsTheHookFirstAndNothingFiresAfterwards) {
  auto o = make();
  int fired = 0;
  o->timers.set("tick", timers().after(100, [&](const engine::TimerEvent&) { ++fired; }));
  set_timer_slot(*o, "timer", timers().after(100, [&](const engine::TimerEvent&) { ++fired; }));
  auto img = std::make_shared<engine::display::Image>("a.png", 10, 10);
  o->insert(img);
  o->items["img"] = img;
  engine::tween::Params p(100);
  p.on_complete = [&] { ++fired; };
  set_tween_slot(*img, "transition", tweens().to(img, {{"x", 50}}, p));
  o->transitions.set("slide", tweens().to(img, {{"y", 50}}, p));  // the object's own tween, on a child
  auto nested = new_object();
  o->insert(nested);
  o->items["nested"] = nested;
  bool nested_hook = false;
  // This hook firing shows that an object held in items is torn down through its own destroy, not
  // just taken off the stage.
  nested->on_destroy = [&] { nested_hook = true; };
  o->add_group("g", "front");

  bool timers_alive = false;
  int hook_calls = 0;
  o->on_destroy = [&] {
    ++hook_calls;
    // Read inside the hook: the timer must still exist and the item still be registered, which
    // holds only if the hook runs before the teardown.
    timers_alive = timers().exists(o->timers.get("tick")) && o->items.count("img");
    o->destroy();  // a hook that destroys again changes nothing
  };
  o->destroy();
  EXPECT_TRUE(timers_alive);
  EXPECT_EQ(hook_calls, 1);
  EXPECT_TRUE(nested_hook);
  EXPECT_TRUE(o->destroyed());
  EXPECT_EQ(o->parent(), nullptr);
  EXPECT_EQ(img->parent(), nullptr);
  EXPECT_TRUE(o->items.empty() && o->groups.empty() && o->layers.empty() && o->timers.empty());
  run_for(300);
  EXPECT_EQ(fired, 0);
  // Calls on a destroyed object do nothing harmful.
  o->destroy_item("img");
  o->cancel_timer();
  o->cancel_transition("x");
  o->pause(true);
  o->cancel_sound();
  // 0 stands for no channel, as real channels are above 0.
  EXPECT_EQ(o->play_sound("toy_drop_bed"), 0);
}

// The hook counts changes of state, not calls: 0 after the first resume, 1 after two pauses, 2
// after the last resume. The tween sits in the slot of the child group, so it is paused only if
// pause goes on from the object to its groups.
TEST_F(LibObjectTest, PauseIsAppliedOnceAndReachesSlotsAndRegistries) {
  auto o = make();
  int hook_calls = 0;
  o->on_pause = [&](bool) { ++hook_calls; };
  o->timers.set("t", timers().after(100, [](const engine::TimerEvent&) {}));
  auto g = o->add_group("g");
  set_tween_slot(*g, "transition", tweens().to(g, {{"x", 10}}, engine::tween::Params(500)));
  o->pause(false);  // not paused yet: nothing
  EXPECT_EQ(hook_calls, 0);
  o->pause(true);
  o->pause(true);
  EXPECT_EQ(hook_calls, 1);
  EXPECT_TRUE(timers().is_paused(o->timers.get("t")));
  EXPECT_TRUE(tweens().is_paused(tween_slot(*g, "transition")));
  o->pause(false);
  EXPECT_EQ(hook_calls, 2);
  EXPECT_FALSE(timers().is_paused(o->timers.get("t")));
  EXPECT_FALSE(tweens().is_paused(tween_slot(*g, "transition")));
}

TEST_F(LibObjectTest, SpritesAndNestedObjectsOnPause) {
  auto o = make();
  auto standing = make_sprite();
  standing->pause();  // stood still before the pause: resume starts it all the same
  auto ignoring = make_sprite();
  // On a sprite ignore_pause spares the frame animation only; the tween in its slot is still
  // paused and resumed with the object.
  ignoring->props["ignore_pause"] = true;
  set_tween_slot(*ignoring, "transition", tweens().to(ignoring, {{"x", 10}}, engine::tween::Params(500)));
  auto nested = new_object();
  // On a nested object the same prop keeps pause out altogether, so is_paused never gets a value.
  nested->props["ignore_pause"] = true;
  for (auto& [k, n] : std::vector<std::pair<std::string, NodePtr>>{{"a", standing}, {"b", ignoring}, {"c", nested}}) {
    o->insert(n);
    o->items[k] = n;
  }
  o->pause(true);
  EXPECT_FALSE(standing->is_playing());
  EXPECT_TRUE(ignoring->is_playing());
  EXPECT_TRUE(tweens().is_paused(tween_slot(*ignoring, "transition")));
  EXPECT_FALSE(nested->is_paused.has_value());
  o->pause(false);
  EXPECT_TRUE(standing->is_playing());
  EXPECT_FALSE(tweens().is_paused(tween_slot(*ignoring, "transition")));
}

TEST_F(LibObjectTest, LayersAndGroupsAreReusedAndMissingLayersMade) {
  auto o = make();
  EXPECT_EQ(o->add_layer(""), nullptr);
  auto back = o->add_layer("back");
  auto front = o->add_layer("front");
  EXPECT_EQ(o->add_layer("back"), back);
  // Asking for "back" again answered the existing layer, so two children remain after three named
  // calls.
  EXPECT_EQ(o->num_children(), 2u);
  EXPECT_EQ(o->child(1), front);  // later layers on top

  auto g = o->add_group("g", "top");  // no such layer: made on top of the object
  ASSERT_TRUE(o->layers.count("top"));
  EXPECT_EQ(g->parent(), o->layers["top"].get());
  EXPECT_EQ(o->child(2), o->layers["top"]);
  EXPECT_EQ(o->add_group("g", "back"), g);  // existing group moves into the named layer
  EXPECT_EQ(g->parent(), back.get());
  // A missing layer is made only for a new group, as "top" was above. An existing group stays with
  // its parent and no layer is added.
  EXPECT_EQ(o->add_group("g", "nowhere"), g);  // unknown layer: left where it is
  EXPECT_EQ(g->parent(), back.get());
  auto plain = o->add_group("plain");
  EXPECT_EQ(plain->parent(), o.get());
  EXPECT_EQ(o->add_group(""), nullptr);
}

TEST_F(LibObjectTest, AddImagePrecedenceAndFields) {
  const Json sprite = {{"sprite_data", "sprite_fire"}, {"image", "sprite_fire.png"}};
  const Json fill = {{"fill", {{"image", "tile.png"}, {"grid_x", 4}, {"grid_y", 2}}}, {"width", 100}, {"height", 50}};
  const Json shape = {{"shape", "newCircle"}, {"shape_params", {0, 0, 20}}};
  const Json image = {{"image", "a.png"}, {"width", 30}, {"height", 40}};
  // The first look is taken by value, so the constants stay unchanged; update lets later looks
  // overwrite equal keys.
  auto merged = [](Json a, std::initializer_list<Json> more) {
    for (const auto& m : more) a.update(m);
    return a;
  };
  // The looks mix the fields of several kinds, and type names the one that wins: sprite before
  // fill, fill before shape, shape before image. An unknown shape name, or a shape without
  // shape_params, falls back to the image.
  struct Case {
    Json look;
    const char* type;
  } cases[] = {
      {merged(sprite, {fill, shape}), "sprite"},
      {merged(fill, {shape}), "rect"},
      {merged(shape, {image}), "circle"},
      {merged(image, {{{"shape", "newNoSuchShape"}, {"shape_params", {1}}}}), "image"},
      {merged(image, {{{"shape", "newCircle"}}}), "image"},  // no shape_params
  };
  // The look is printed on failure, since the loop gives no other clue to the row.
  for (auto& c : cases) EXPECT_STREQ(LibObject::add_image(c.look).object->type_name(), c.type) << c.look.dump();

  auto made = LibObject::add_image(sprite);
  ASSERT_TRUE(made.sheet);
  EXPECT_TRUE(std::static_pointer_cast<Sprite>(made.object)->is_playing());
  auto still = LibObject::add_image(merged(sprite, {{{"no_autoplay", true}}}));
  EXPECT_FALSE(std::static_pointer_cast<Sprite>(still.object)->is_playing());

  auto rect = std::static_pointer_cast<engine::display::Rect>(LibObject::add_image(fill).object);
  ASSERT_TRUE(rect->image_fill);
  // The tile's scale is one over the grid: 4 columns give 0.25 of the width, 2 rows give 0.5 of
  // the height.
  EXPECT_DOUBLE_EQ(rect->image_fill->scale_x, 0.25);
  EXPECT_DOUBLE_EQ(rect->image_fill->scale_y, 0.5);

  auto parent = std::make_shared<engine::display::Group>();
  // Pairs a general field with a narrower one: scale sets both axes to 2, then scale_y raises y
  // alone to 3. Only anchor_x is given, so anchor_y keeps 0.5, and a tint of 255 becomes 1.
  Json look = merged(image, {{{"x", 5},
                                  {"anchor_x", 0},
                                  {"scale", 2},
                                  {"scale_y", 3},
                                  {"visible", false},
                                  {"tint", {255, 0, 0}},
                                  {"blend", "add"},
                                  {"path", {{"x1", 4}}},
                                  {"params", {{"kind", "cup"}, {"rotation", 45}}}}});
  auto n = LibObject::add_image(look, parent.get()).object;
  EXPECT_EQ(n->parent(), parent.get());
  EXPECT_DOUBLE_EQ(n->x, 5);
  EXPECT_DOUBLE_EQ(n->anchor_x, 0);
  EXPECT_DOUBLE_EQ(n->anchor_y, 0.5);
  EXPECT_DOUBLE_EQ(n->x_scale, 2);
  EXPECT_DOUBLE_EQ(n->y_scale, 3);
  EXPECT_FALSE(n->is_visible);
  EXPECT_EQ(n->tint, (engine::display::Color{1, 0, 0, 1}));
  EXPECT_EQ(n->blend, engine::display::BlendMode::add);
  EXPECT_DOUBLE_EQ(n->path.x1, 4);
  // A params key that is not a node field lands in props, while rotation sets the field itself.
  EXPECT_EQ(n->props["kind"], "cup");
  EXPECT_DOUBLE_EQ(n->rotation, 45);  // params come after the fields
}

TEST_F(LibObjectTest, DestroyItemStopsEffectsAndIgnoresUnknownKeys) {
  auto o = make();
  auto img = std::make_shared<engine::display::Image>("a.png", 10, 10);
  // Stands for an image caught in the middle of a bounce; destroy_item has to put the scale back
  // to 1 as well as cancel the tween.
  img->x_scale = img->y_scale = 1.4;
  o->insert(img);
  o->items["img"] = img;
  set_tween_slot(*img, "bounce", tweens().to(img, {{"xScale", 2}}, engine::tween::Params(500)));
  o->destroy_item("nothing");
  EXPECT_EQ(o->items.size(), 1u);
  o->destroy_item("img");
  EXPECT_TRUE(o->items.empty());
  EXPECT_EQ(img->parent(), nullptr);
  EXPECT_DOUBLE_EQ(img->x_scale, 1);
  // The set is shared, so a size of 0 means no tween is left for any object.
  EXPECT_EQ(tweens().size(), 0u);
}

TEST_F(LibObjectTest, FadeCancelAndNewSoundKeepsTheNewChannel) {
  auto o = make();
  int ended = 0;
  const int first = o->play_sound("toy_drop_bed", {0, std::nullopt, [&] { ++ended; }});
  ASSERT_GT(first, 0);
  o->fade_sound(100);
  EXPECT_TRUE(o->sound_fading);
  o->cancel_sound();
  EXPECT_FALSE(o->sound_channel());
  // The stopped sound reports its end later. This flag tells that late end to leave the slot
  // alone; without it the end would wipe the channel of the sound started next.
  EXPECT_TRUE(o->dont_nil_channel);
  const int second = o->play_sound("toy_drop_table");
  ASSERT_GT(second, 0);
  run_for(100);  // the stopped sound's end arrives
  // The first sound's callback still runs once although it was cancelled, and its end uses up the
  // flag, so the second sound can clear the slot normally.
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(o->sound_channel(), second);
  EXPECT_FALSE(o->dont_nil_channel);
  EXPECT_FALSE(o->sound_fading);
  run_for(400);  // the new one plays out and clears the slot
  EXPECT_FALSE(o->sound_channel());
}

TEST_F(LibObjectTest, PlaySoundOptionsAndTheSoundSwitch) {
  auto o = make();
  g_.session["sound"] = false;
  EXPECT_EQ(o->play_sound("toy_drop_bed"), 0);
  g_.session["sound"] = true;
  const int ch = o->play_sound("toy_drop_bed", {0, 0.3, nullptr});
  EXPECT_DOUBLE_EQ(sounds::audio()->volume(ch), 0.3);
  g_.session["sound"] = false;
  EXPECT_EQ(o->play_sound("toy_drop_bed"), ch);  // the switch off answers the channel held
  g_.session["sound"] = true;
  EXPECT_EQ(o->play_sound("no_such_sound"), ch);  // a name without a row plays nothing
  // The table's own volume, without the player's sound volume.
  sounds::setVolumes("sound", 0.5);
  auto other = make();
  // The table's 0.3 comes through unchanged; multiplied by the player's 0.5 it would be 0.15.
  EXPECT_DOUBLE_EQ(sounds::audio()->volume(other->play_sound("amb_mandala")), 0.3);
  // The object still holds ch, because the two calls that played nothing left the slot as it was.
  o->pause(true);
  EXPECT_TRUE(sounds::audio()->is_paused(ch));
  o->pause(false);
  EXPECT_FALSE(sounds::audio()->is_paused(ch));
  o->destroy();
  EXPECT_FALSE(sounds::audio()->is_active(ch));
}

// With one size missing the object falls back to a plain group. kind has to agree with
// is_container, because clips reads kind.
TEST_F(LibObjectTest, ContainerNeedsBothSizes) {
  EXPECT_TRUE(new_object({true, 100, 50})->is_container());
  EXPECT_EQ(new_object({true, 100, 50})->kind(), engine::display::NodeKind::container);
  EXPECT_FALSE(new_object({true, 100, std::nullopt})->is_container());
  EXPECT_EQ(new_object()->kind(), engine::display::NodeKind::group);
}

}  // namespace
}  // namespace game::lib_object
