// The house-ad creative view: block boxes, placement of items, the rating strip, what a
// template may set, and the touch and key rules.
#include "game/lib_ads/lib_ads_zerilo_view.hpp"

#include <gtest/gtest.h>

#include "engine/display/bitmap_font.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/display/stage.hpp"
#include "engine/native/native.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_ads_zerilo {
namespace {

constexpr double W = 480, H = 320;

TEST(CreativeBlocks, BlocksDivideTheAreaInTheirDirectionAndStopAtTheRest) {
  struct Case {
    const char* name;
    Json layout;
    std::vector<std::array<double, 4>> boxes;  // x_min, y_min, x_max, y_max
  };
  const Case cases[] = {
      {"portrait rest ends the list", {{"blocks", {{{"h", 100}}, {{"h", 0}}, {{"h", 50}}}}},
       {{-240, -160, 240, -60}, {-240, -60, 240, 160}}},
      {"landscape rest ends the list", {{"type", "landscape"}, {"blocks", {{{"w", "120"}}, {{"w", 0}}, {{"w", 30}}}}},
       {{-240, -160, -120, 160}, {-120, -160, 240, 160}}},
      {"over the height: cut at the bottom", {{"blocks", {{{"h", 200}}, {{"h", 200}}, {{"h", 10}}}}},
       {{-240, -160, 240, 40}, {-240, 40, 240, 160}}},
      {"no blocks: the whole area", Json::object(), {{-240, -160, 240, 160}}},
      {"another type: none", {{"type", "diagonal"}, {"blocks", {{{"h", 10}}}}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = block_boxes(c.layout, W, H);
    ASSERT_EQ(got.size(), c.boxes.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].x_min, c.boxes[i][0]);
      EXPECT_DOUBLE_EQ(got[i].y_min, c.boxes[i][1]);
      EXPECT_DOUBLE_EQ(got[i].x_max, c.boxes[i][2]);
      EXPECT_DOUBLE_EQ(got[i].y_max, c.boxes[i][3]);
    }
  }
}

class CreativeViewTest : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    engine::native::NativeSettings ns;
    ns.paths.documents = docs;
    native = std::make_unique<engine::native::NativeServices>(h->rt(), std::make_shared<engine::display::Group>(), ns);
    g->native = native.get();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    h->inspector().watch(stage, nullptr);
  }
  void TearDown() override {
    if (view) view->destroy();
    view.reset();
    parental_gate::close();
    g->stage.reset();
    stage->detach();
    g->native = nullptr;
    native.reset();
    RoomsTest::TearDown();
  }
  Json creative(Json extra = Json::object()) {
    Json c{{"url", "https://store.example.com/app"}, {"assets", {{"bg", "host/img/bg.png"}, {"button", "host/img/get.png"}}}};
    c.update(extra);
    return c;
  }
  CreativeViewPtr build(const Json& items, Json layout = Json::object(), Json data = Json()) {
    layout["items"] = items;
    view = new_creative_view(Json{{"assets_data", data.is_null() ? creative() : data}, {"template_data", {{"layout", layout}}}}, W, H);
    return view;
  }
  // The view on the stage, centred as the provider opens it.
  void open() {
    view->x = W / 2;
    view->y = H / 2;
    stage->insert(view);
  }
  engine::display::NodePtr item(const std::string& name) {
    for (auto& [k, n] : view->items)
      if (n->name == name) return n;
    return nullptr;
  }

  std::unique_ptr<engine::native::NativeServices> native;
  std::shared_ptr<engine::display::Stage> stage;
  CreativeViewPtr view;
};

TEST_F(CreativeViewTest, WithoutALayoutOrAssetsThereIsNoView) {
  EXPECT_FALSE(new_creative_view(Json{{"assets_data", creative()}, {"template_data", {{"version", 1}}}}, W, H));
  EXPECT_FALSE(new_creative_view(Json{{"assets_data", {{"url", "https://x"}}}, {"template_data", {{"layout", Json::object()}}}}, W, H));
  ASSERT_TRUE(build(Json::object()));
  for (const char* layer : {"back", "main", "front"}) EXPECT_TRUE(view->layers.count(layer));
  EXPECT_EQ(view->action_url, "https://store.example.com/app");
}

TEST_F(CreativeViewTest, ItemsArePlacedByTheirBlockEdgeOrFixedPositionInZOrder) {
  build({{"left_edge", {{"asset", "bg"}, {"w", 100}, {"h", 50}, {"position", "relative"}, {"left", true}, {"z", 3}}},
         {"centred", {{"asset", "bg"}, {"w", 100}, {"h", 50}, {"position", "relative"}, {"block", 2}, {"z", "2"}}},
         {"aligned", {{"asset", "bg"}, {"w", 100}, {"h", 40}, {"position", "relative"}, {"block", 2}, {"block_align", true},
                      {"align_x", 0}, {"align_y", 1}, {"align_mode", "space"}}},
         {"pushed_in", {{"type", "rect"}, {"w", 60}, {"h", 60}, {"x", 230}, {"y", -150}, {"fix_coords", true}, {"offset_x", 5}}},
         {"missing_asset", {{"asset", "nothing"}}},
         {"odd_type", {{"type", "video"}}},
         {"first_layer", {{"type", "rect"}, {"layer", "top"}, {"layer_x", 10}, {"z", 4}}},
         {"second_layer", {{"type", "rect"}, {"layer", "top"}, {"layer_x", 30}, {"z", 5}}}},
        {{"blocks", {{{"h", 100}}, {{"h", 0}}}}});
  ASSERT_TRUE(view);
  // A relative image with `left` and no block: its left edge at the area's left.
  auto left = item("left_edge");
  ASSERT_TRUE(left);
  EXPECT_DOUBLE_EQ(left->content_bounds().x_min, -W / 2);
  // None of left, right and block_align: the middle of the area, whatever the block.
  auto centred = item("centred");
  EXPECT_DOUBLE_EQ(centred->x, 0);
  EXPECT_DOUBLE_EQ(centred->y, 0);
  // By alignment in the "space" mode: at the left of block 2 (y from -60 to 160), on its floor.
  auto aligned = item("aligned");
  EXPECT_DOUBLE_EQ(aligned->content_bounds().x_min, -W / 2);
  EXPECT_DOUBLE_EQ(aligned->content_bounds().y_max, H / 2);
  // Pushed back inside the area after the offset.
  auto pushed = item("pushed_in");
  EXPECT_DOUBLE_EQ(pushed->content_bounds().x_max, W / 2);
  EXPECT_DOUBLE_EQ(pushed->content_bounds().y_min, -H / 2);
  // Nothing for a missing asset or an unknown type; the order follows z.
  EXPECT_FALSE(item("missing_asset"));
  EXPECT_FALSE(item("odd_type"));
  EXPECT_EQ(view->items.size(), 6u);
  auto idx = [&](const char* name) { return item(name)->props.value("idx", 0); };
  EXPECT_LT(idx("aligned"), idx("centred"));
  EXPECT_EQ(idx("centred") + 1, idx("left_edge"));
  EXPECT_EQ(idx("left_edge") + 1, idx("first_layer"));
  EXPECT_EQ(view->items[std::to_string(idx("centred"))], centred);
  // A new layer goes on top; the later item names its place.
  ASSERT_TRUE(view->layers.count("top"));
  EXPECT_DOUBLE_EQ(view->layers["top"]->x, 30);
  EXPECT_EQ(view->index_of(view->layers["top"].get()), int(view->num_children()) - 1);
  // The image comes from the cache folder under the address's last segment.
  EXPECT_EQ(std::dynamic_pointer_cast<engine::display::Image>(left)->file, (docs / "xpcache" / "bg.png").string());
}

TEST_F(CreativeViewTest, ATemplateSetsOnlyPlainPropertiesAndTheBlur) {
  build({{"tinted", {{"type", "rect"},
                     {"custom_params", {{"x", 12}, {"alpha", 0.5}, {"isVisible", false}, {"color", {0, 1, 0}}, {"xScale", 2},
                                        {"width", 900}, {"name", "renamed"}, {"anchorX", 0}, {"maskX", 3}}},
                     {"effect", {{"name", "filter.custom.flag_shader"}, {"params", {{"speed", 9}}}}}}},
         {"blurred", {{"type", "rect"}, {"w", 20}, {"h", 20}, {"blur", "lots"}}},
         {"filtered", {{"type", "rect"}, {"w", 20}, {"h", 20}, {"effect", {{"name", "filter.blurGaussian"}, {"params", {{"sigma", 7}}}}}}}});
  auto tinted = std::dynamic_pointer_cast<engine::display::Rect>(item("tinted"));
  ASSERT_TRUE(tinted);
  EXPECT_DOUBLE_EQ(tinted->x, 12);
  EXPECT_DOUBLE_EQ(tinted->alpha, 0.5);
  EXPECT_FALSE(tinted->is_visible);
  EXPECT_DOUBLE_EQ(tinted->x_scale, 2);
  EXPECT_EQ(tinted->fill, (engine::display::Color{0, 1, 0, 1}));
  // Size, name, anchor and mask are not the template's to set; nor other filters.
  EXPECT_DOUBLE_EQ(tinted->width(), W);
  EXPECT_EQ(tinted->name, "tinted");
  EXPECT_DOUBLE_EQ(tinted->anchor_x, 0.5);
  EXPECT_FALSE(tinted->mask);
  EXPECT_TRUE(tinted->effect.name.empty());
  double v = 0;
  auto blurred = item("blurred");
  EXPECT_EQ(blurred->effect.name, "filter.blurGaussian");
  ASSERT_TRUE(blurred->effect.get("blurSize", v));
  EXPECT_DOUBLE_EQ(v, 64);
  auto filtered = item("filtered");
  EXPECT_EQ(filtered->effect.name, "filter.blurGaussian");
  ASSERT_TRUE(filtered->effect.get("sigma", v));
  EXPECT_DOUBLE_EQ(v, 7);
}

TEST_F(CreativeViewTest, TheRatingStripShowsTenthsOfAStarAndAGroupedCount) {
  struct Case {
    Json rating;
    std::vector<int> frames;
  };
  const Case cases[] = {{3.26, {11, 11, 11, 4, 1}}, {"7", {11, 11, 11, 11, 11}}, {-2, {1, 1, 1, 1, 1}}, {"many", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rating.dump());
    build({{"stars", {{"type", "rating"}, {"x", 0}, {"y", 0}}}}, Json::object(),
          creative({{"rating_value", c.rating}, {"rating_show", true}, {"users_value", "1000000"}, {"users_show", true}}));
    auto strip = std::dynamic_pointer_cast<RatingStrip>(item("stars"));
    ASSERT_TRUE(strip);
    std::vector<int> frames;
    for (auto& s : strip->stars) frames.push_back(s->sheet_frame());
    EXPECT_EQ(frames, c.frames);
    if (!strip->stars.empty()) {
      EXPECT_NEAR(strip->stars[0]->x, -89.94, 0.005);
      EXPECT_NEAR(strip->stars[0]->y, -5.56, 0.005);
      EXPECT_NEAR(strip->stars[1]->x - strip->stars[0]->x, 11.12 + 2.85, 0.005);
    }
    auto count = std::dynamic_pointer_cast<engine::display::BitmapText>(strip->find("users_count"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text, "1 000 000");
    view->destroy();
  }
  EXPECT_EQ(grouped_digits(-1234), "-1 234");
  EXPECT_EQ(grouped_digits(999), "999");
  // Switched off: no stars and no count.
  build({{"stars", {{"type", "rating"}}}}, Json::object(), creative({{"rating_value", 4}, {"users_value", 5}, {"users_show", false}}));
  auto strip = std::dynamic_pointer_cast<RatingStrip>(item("stars"));
  ASSERT_TRUE(strip);
  EXPECT_TRUE(strip->stars.empty());
  EXPECT_FALSE(strip->find("users_count"));
}

TEST_F(CreativeViewTest, TheCloseLayerTheGatedActionAndTheBackKeyAfterASecond) {
  std::vector<bool> closes;
  auto make = [&] {
    build({{"picture", {{"asset", "bg"}, {"layer", "back"}}},
           {"close_all", {{"type", "control"}, {"object", "layers"}, {"object_id", "back"}, {"touch_id", "close"}, {"z", 2}}},
           {"get", {{"asset", "button"}, {"w", 100}, {"h", 40}, {"y", 100}, {"touch_id", "action"}, {"layer", "front"}, {"z", 3}}},
           {"button", {{"animate", 1}, {"type", "none"}}}});
    ASSERT_TRUE(view);
    view->on_close = [&](bool clicked) { closes.push_back(clicked); };
    open();
  };
  // A tap on the back layer closes without click.
  make();
  h->touch(0, engine::TouchPhase::began, 40, 40);
  h->touch(0, engine::TouchPhase::ended, 40, 40);
  h->advance(20);
  EXPECT_EQ(closes, std::vector<bool>{false});
  EXPECT_TRUE(view->destroyed());

  // The action pulses, and a touch that began on it and ends anywhere opens the gate; the
  // gate switched off opens the store page at once and closes with click.
  closes.clear();
  g->zerilo_settings["parental_gate"] = true;
  make();
  auto get = item("get");
  h->advance(800);
  EXPECT_LT(get->path.x1, -1);
  EXPECT_GT(get->path.y2, 0.5);
  h->touch(0, engine::TouchPhase::began, W / 2, H / 2 + 100);
  h->touch(0, engine::TouchPhase::ended, 30, 30);
  h->advance(20);
  EXPECT_TRUE(parental_gate::is_open());
  EXPECT_TRUE(closes.empty());
  parental_gate::close();
  g->zerilo_settings["parental_gate"] = false;
  h->touch(0, engine::TouchPhase::began, W / 2, H / 2 + 100);
  h->touch(0, engine::TouchPhase::ended, W / 2, H / 2 + 100);
  h->advance(20);
  EXPECT_EQ(closes, std::vector<bool>{true});
  ASSERT_FALSE(native->launcher.requests().empty());
  EXPECT_EQ(native->launcher.requests().back().details.value("url", ""), "https://store.example.com/app");

  // The back key: swallowed and ignored for the first second, then it closes.
  closes.clear();
  int reached = 0;
  // The game acts on a key going down; the release after the view has closed is its own.
  const auto game_keys = h->rt().input().add_key_listener([&](const engine::KeyEvent& e) {
    if (e.phase == engine::KeyPhase::down) ++reached;
    return true;
  });
  make();
  h->advance(500);
  h->key("back");
  EXPECT_TRUE(closes.empty());
  h->advance(600);
  h->key("back");
  EXPECT_EQ(closes, std::vector<bool>{false});
  EXPECT_EQ(reached, 0);
  h->rt().input().remove_listener(game_keys);
}

}  // namespace
}  // namespace game::lib_ads_zerilo
