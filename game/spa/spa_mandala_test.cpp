// The mandala table: the colours file's forms, painting with undo and clear, touches through
// the masks, the two menus and the paint bursts; and the mandala set itself.
#include "game/spa/spa_mandala.hpp"

#include "engine/display/sprite.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "engine/core/runtime.hpp"
#include "engine/display/assets.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using engine::TouchEvent;
using engine::TouchPhase;
namespace md = game::spa::mandala;
namespace ls = game::lib_stats;

class SpaMandalaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("spa-mandala-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
  }
  void TearDown() override { game_.stop(); }
  // Enters the table from the reception and waits out the colours menu's intro when asked.
  std::shared_ptr<md::Table> enter(bool past_intro = true) {
    auto& c = game_.app->composer();
    EXPECT_TRUE(c.goto_scene("spa_reception"));
    game_.harness->advance(600);
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    EXPECT_TRUE(c.goto_scene("spa_mandala"));
    game_.harness->advance(past_intro ? 1200 : 50);
    auto* scene = dynamic_cast<md::SpaMandala*>(c.get_scene("spa_mandala"));
    return scene ? scene->table() : nullptr;
  }
  Json file() { return game::utils::loadTable(md::kColorsFile).value_or(Json()); }
  // The content point of a region's centre on the big mandala.
  std::pair<double, double> at_region(md::Table& t, int region) {
    auto n = t.mandala->items["img_" + std::to_string(region)];
    double x = 0, y = 0;
    n->parent()->local_to_content(n->x, n->y, x, y);
    return {x, y};
  }
  void tap(double x, double y) {
    game_.harness->tap(x, y);
    game_.harness->advance(20);
  }
  std::array<float, 3> fill(md::Mandala& m, int region) {
    auto r = std::dynamic_pointer_cast<engine::display::Rect>(m.items["img_" + std::to_string(region)]);
    return {r->fill.r, r->fill.g, r->fill.b};
  }
  static std::array<float, 3> colour(int id) {
    auto c = md::palette_color(id);
    return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  }
  // The visible tip of a brush: 30 units in from its left end.
  std::pair<double, double> brush_tip(md::Table& t, int id) {
    const auto b = t.colors_menu->brush_of(id)->node->content_bounds();
    return {b.x_min + 30, (b.y_min + b.y_max) / 2};
  }
  game::testing::LaunchedGame game_;
};

// Every definition keeps the rules the scene builds on, and every image it names is drawn.
TEST(MandalaSet, DefinitionsMapsAndArtAgree) {
  game::testing::LaunchedGame g;
  g.start("mandala-set");
  const auto& defs = md::definitions();
  ASSERT_FALSE(defs.empty());
  engine::display::AssetPaths paths;
  for (std::size_t k = 0; k < defs.size(); ++k) {
    const int id = static_cast<int>(k) + 1;
    const auto& objs = defs[k].objects;
    ASSERT_GE(objs.size(), 2u) << id;
    int lines = 0;
    for (std::size_t i = 0; i < objs.size(); ++i) {
      const auto& o = objs[i];
      lines += o.is_lines();
      EXPECT_EQ(o.file.size() > 4 ? o.file.substr(o.file.size() - 4) : "", ".png") << id << " " << o.file;
      EXPECT_GT(o.width, 0) << o.file;
      EXPECT_GT(o.height, 0) << o.file;
      const std::string base = std::string(md::kImages) + o.file.substr(0, o.file.size() - 4);
      EXPECT_FALSE(paths.resolve(base + ".png").empty()) << base;
      if (o.is_lines()) continue;
      EXPECT_FALSE(paths.resolve(base + "-hd.png").empty()) << base;
      const auto* map = md::particle_map(id, static_cast<int>(i) + 1);
      ASSERT_TRUE(map) << id << " region " << i + 1;
      // The map covers the region's box in cells of about 10 units, and marks only cells whose
      // centre the region's mask shows (turned with the region, as it is drawn).
      const auto mask = engine::display::load_pixels(paths.resolve(base + ".png"));
      ASSERT_FALSE(mask.empty()) << base;
      const double cols = static_cast<double>(map->front().size()), rows = static_cast<double>(map->size());
      const double cw = o.width / cols, ch = o.height / rows;
      EXPECT_TRUE(cw > 5 && cw < 15 && ch > 5 && ch < 15) << base << " cells " << cw << " by " << ch;
      const double turn = -o.rotation * M_PI / 180;
      int marked = 0;
      for (std::size_t r = 0; r < map->size(); ++r) {
        EXPECT_EQ((*map)[r].size(), map->front().size()) << id << " region " << i + 1;
        for (std::size_t c = 0; c < (*map)[r].size(); ++c) {
          const int cell = (*map)[r][c];
          EXPECT_TRUE(cell == 0 || cell == 1);
          if (cell != 1) continue;
          ++marked;
          const double dx = (static_cast<double>(c) + 0.5 - cols / 2) * cw, dy = (static_cast<double>(r) + 0.5 - rows / 2) * ch;
          const double lx = dx * std::cos(turn) - dy * std::sin(turn) + o.width / 2, ly = dx * std::sin(turn) + dy * std::cos(turn) + o.height / 2;
          const int px = std::clamp(static_cast<int>(lx * mask.w / o.width), 0, mask.w - 1);
          const int py = std::clamp(static_cast<int>(ly * mask.h / o.height), 0, mask.h - 1);
          const std::uint8_t* p = &mask.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(mask.w) + static_cast<std::size_t>(px)) * 4];
          EXPECT_GE(p[3] * (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0 / 255.0, 0.25)
              << id << " region " << i + 1 << " cell " << r + 1 << "," << c + 1;
        }
      }
      EXPECT_GT(marked, 0) << id << " region " << i + 1;
    }
    EXPECT_EQ(lines, 1) << id;
    EXPECT_TRUE(objs.back().is_lines()) << id;
    EXPECT_TRUE(defs[k].region_count() >= 8 && defs[k].region_count() <= 30) << id;
  }
  EXPECT_GE(defs.size(), 9u);  // nine slides close the wheel
  g.stop();
}

// The file's forms: glitter as a map or an array with nulls, keys by their numeric value,
// missing mandalas appended unpainted, extra entries kept.
TEST_F(SpaMandalaTest, TheColoursFileIsReadInEveryForm) {
  const auto& defs = md::definitions();
  ASSERT_GE(defs.size(), 2u);
  struct Case {
    Json glitter;
    std::map<int, std::string> want;
  };
  for (const Case& c : {Case{{{"12", "glitter_gold"}, {"3", "glitter_white"}}, {{3, "glitter_white"}, {12, "glitter_gold"}}},
                        Case{Json::array({nullptr, "glitter_purple", nullptr, "glitter_gold"}), {{2, "glitter_purple"}, {4, "glitter_gold"}}},
                        Case{{{"012", "glitter_gold"}, {"x", "glitter_gold"}}, {{12, "glitter_gold"}}}, Case{Json::array(), {}},
                        Case{Json::object(), {}}}) {
    ASSERT_TRUE(game::utils::saveTable(Json::array({{{"colors", {19, 30}}, {"glitter", c.glitter}}}), md::kColorsFile));
    const md::ColorState s = md::read_colors();
    ASSERT_EQ(s.size(), defs.size());
    EXPECT_EQ(s[0].colors, (std::vector<int>{19, 30}));
    EXPECT_EQ(s[0].glitter, c.want) << c.glitter.dump();
    EXPECT_EQ(s[1].colors, std::vector<int>(static_cast<std::size_t>(defs[1].region_count()), 30));
    EXPECT_TRUE(s[1].glitter.empty());
  }
  Json many = Json::array();
  for (std::size_t k = 0; k < defs.size() + 2; ++k) many.push_back({{"colors", Json::array({1})}});
  ASSERT_TRUE(game::utils::saveTable(many, md::kColorsFile));
  EXPECT_EQ(md::read_colors().size(), defs.size() + 2);
  EXPECT_EQ(md::colors_json(md::read_colors())[0], (Json{{"colors", Json::array({1})}, {"glitter", Json::object()}}));
}

// Entry loads the chosen mandala, writes a complete file once and remembers the choice; the
// tools wait for the colours menu's intro, the menus and buttons do not.
TEST_F(SpaMandalaTest, EntryLoadsTheChosenMandalaAndWritesTheFile) {
  game::globals().session["choosen_mandala"] = 2;
  auto t = enter(false);
  ASSERT_TRUE(t && t->mandala);
  EXPECT_EQ(t->mandala->id, 2);
  EXPECT_EQ(file().size(), md::definitions().size());
  EXPECT_EQ(game::globals().session["choosen_mandala"], 2);
  EXPECT_EQ(t->tool, md::Tool{});
  EXPECT_TRUE(t->is_busy);
  auto [x, y] = at_region(*t, md::definitions()[1].region_count());
  tap(x, y);
  EXPECT_TRUE(t->undo_stack.empty());
  game_.harness->advance(1100);
  EXPECT_FALSE(t->is_busy);
  t->select_tool(md::Tool{9, ""});
  tap(x, y);
  EXPECT_EQ(t->undo_stack.size(), 1u);
  EXPECT_EQ(fill(*t->mandala, md::definitions()[1].region_count()), colour(9));
}

// Painting, undo and clear, on the big mandala and its thumbnail, with the buttons' states.
TEST_F(SpaMandalaTest, PaintUndoAndClearKeepStateThumbnailAndButtons) {
  game::globals().session["choosen_mandala"] = 1;
  auto t = enter();
  ASSERT_TRUE(t && t->mandala);
  auto thumb = t->thumbnail(1);
  ASSERT_TRUE(thumb);
  md::Entry& e = t->mandala->entry();
  const int r = md::definitions()[0].region_count();  // the centre, on top of everything
  EXPECT_FALSE(t->button_active("undo_button"));
  EXPECT_FALSE(t->button_active("clear_button"));

  t->select_tool(md::Tool{30, ""});
  t->paint(r);  // white on white: nothing to undo
  EXPECT_TRUE(t->undo_stack.empty());
  EXPECT_FALSE(t->changed);

  t->select_tool(md::Tool{19, ""});
  t->paint(r);
  EXPECT_EQ(e.colors[static_cast<std::size_t>(r - 1)], 19);
  EXPECT_EQ(fill(*thumb, r), colour(19));
  EXPECT_TRUE(t->button_active("undo_button") && t->button_active("clear_button"));
  t->paint(r);  // the same colour again: no record
  EXPECT_EQ(t->undo_stack.size(), 1u);

  t->select_tool(md::Tool{19, "glitter_gold"});
  t->paint(r);
  t->paint(r);  // the same glitter again: no record
  EXPECT_EQ(t->undo_stack.size(), 2u);
  EXPECT_EQ(e.colors[static_cast<std::size_t>(r - 1)], 19);
  EXPECT_EQ(e.glitter[r], "glitter_gold");

  t->select_tool(md::Tool{7, ""});
  t->paint(r);  // a colour over glitter takes the glitter off
  EXPECT_FALSE(e.glitter.count(r));
  t->undo();    // and one undo brings both back
  EXPECT_EQ(e.colors[static_cast<std::size_t>(r - 1)], 19);
  EXPECT_EQ(e.glitter[r], "glitter_gold");
  EXPECT_EQ(fill(*thumb, r), colour(19));
  t->undo();    // the glitter alone goes
  EXPECT_EQ(e.colors[static_cast<std::size_t>(r - 1)], 19);
  EXPECT_FALSE(e.glitter.count(r));

  t->select_tool(md::Tool{3, ""});
  t->paint(1);
  t->clear();
  EXPECT_EQ(std::count(e.colors.begin(), e.colors.end(), 30), static_cast<long>(e.colors.size()));
  EXPECT_TRUE(t->button_active("undo_button"));
  EXPECT_FALSE(t->button_active("clear_button"));
  EXPECT_EQ(file()[0]["colors"][0], 30);  // a clear saves
  t->undo();  // the clear comes back in one step
  EXPECT_EQ(e.colors[0], 3);
  EXPECT_EQ(e.colors[static_cast<std::size_t>(r - 1)], 19);
  EXPECT_TRUE(t->button_active("clear_button"));

  // White over the only painted region leaves clear active; a clear then records nothing.
  t->clear();
  t->undo_stack.clear();
  t->select_tool(md::Tool{4, ""});
  t->paint(2);
  t->select_tool(md::Tool{30, ""});
  t->paint(2);
  EXPECT_TRUE(t->button_active("clear_button"));
  const auto depth = t->undo_stack.size();
  t->clear();
  EXPECT_EQ(t->undo_stack.size(), depth);
}

// A touch takes the topmost region whose mask is opaque there; the line art and overlays let
// it through, and a drag across other regions paints nothing more.
TEST_F(SpaMandalaTest, TouchesPaintTheRegionUnderTheFingerThroughItsMask) {
  game::globals().session["choosen_mandala"] = 1;
  auto t = enter();
  ASSERT_TRUE(t && t->mandala);
  t->select_tool(md::Tool{12, ""});
  const auto& objs = md::definitions()[0].objects;
  // A petal (region 3) over the disk (region 2): the petal's centre paints the petal; a point
  // beside the petal inside its box, where its mask is clear, paints the disk beneath.
  auto [px, py] = at_region(*t, 3);
  tap(px, py);
  md::Entry& e = t->mandala->entry();
  EXPECT_EQ(e.colors[2], 12);
  EXPECT_EQ(e.colors[1], 30);
  const double turn = objs[2].rotation * M_PI / 180, half = objs[2].width / 2 - 1;
  tap(px + std::cos(turn) * half - std::sin(turn) * (objs[2].height / 2 - 2), py + std::sin(turn) * half + std::cos(turn) * (objs[2].height / 2 - 2));
  EXPECT_EQ(e.colors[1], 12);
  // A drag begun on the centre paints only the centre.
  t->select_tool(md::Tool{20, ""});
  auto [cx, cy] = at_region(*t, static_cast<int>(objs.size()) - 1);
  game_.harness->drag(cx, cy, px, py, 300);
  game_.harness->advance(50);
  EXPECT_EQ(e.colors[objs.size() - 2], 20);
  EXPECT_EQ(e.colors[2], 12);
}

// Switching empties the undo stack and writes the file; a tap on the loaded mandala's
// thumbnail switches nothing and writes nothing; a drag of the wheel glides the nearest
// thumbnail to the centre and loads nothing.
TEST_F(SpaMandalaTest, TheWheelSwitchesOnATapAndOnlyGlidesOnADrag) {
  game::globals().session["choosen_mandala"] = 1;
  auto t = enter();
  ASSERT_TRUE(t && t->mandala && t->mandalas_menu);
  t->select_tool(md::Tool{2, ""});
  t->paint(1);
  ASSERT_TRUE(game::utils::saveTable(Json("marker"), md::kColorsFile));
  ASSERT_TRUE(game_.harness->tap("slide_1"));
  game_.harness->advance(500);
  EXPECT_EQ(file(), Json("marker"));
  EXPECT_EQ(t->undo_stack.size(), 1u);

  ASSERT_TRUE(game_.harness->tap("slide_2"));
  game_.harness->advance(800);
  EXPECT_EQ(t->mandala->id, 2);
  EXPECT_TRUE(t->undo_stack.empty());
  EXPECT_EQ(file()[0]["colors"][0], 2);
  EXPECT_EQ(game::globals().session["choosen_mandala"], 2);
  auto centre = t->mandalas_menu->slide_of(2);
  EXPECT_NEAR(centre->shown_y, 0, 1);

  double x = 0, y = 0;
  ASSERT_TRUE(game_.harness->position_of("slide_2", x, y));
  game_.harness->drag(x, y, x, y - 70, 400);
  game_.harness->advance(1500);
  EXPECT_EQ(t->mandala->id, 2);
  int centred = 0;
  for (const auto& s : t->mandalas_menu->slides) centred += std::abs(s->shown_y) <= 1;
  EXPECT_EQ(centred, 1);
  EXPECT_NE(t->mandalas_menu->target->id, 2);
  // The wheel keeps the ids in order around it.
  auto around = t->mandalas_menu->slides;  // the wheel's order is that of the unbent places
  std::sort(around.begin(), around.end(), [](const auto& a, const auto& b) { return a->y < b->y; });
  std::vector<int> ids;
  for (const auto& s : around) ids.push_back(s->id);
  const int n = static_cast<int>(ids.size());
  for (int k = 0; k + 1 < n; ++k) EXPECT_EQ(ids[static_cast<std::size_t>(k + 1)], ids[static_cast<std::size_t>(k)] % n + 1);
}

// The wheel's layout: scale and shown place by distance from the centre.
TEST_F(SpaMandalaTest, TheWheelShrinksAndBendsWithDistance) {
  auto t = enter();
  ASSERT_TRUE(t && t->mandalas_menu);
  auto& m = *t->mandalas_menu;
  m.stop_glide();
  auto ref = m.slide_of(1);
  ref->touch_index = ref->index;
  struct Case {
    double o, scale, shown;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{55, 0.8, 48.11}, Case{110, 0.6, 80.96}, Case{165, 0.4, 95.22}, Case{220, 0.2, 83.76}}) {
    m.layout(ref.get(), c.o);
    EXPECT_NEAR(ref->node->x_scale, c.scale, 1e-9) << c.o;
    EXPECT_NEAR(ref->shown_y, c.shown, 0.01) << c.o;
  }
}

// The brushes: a tap selects, a drag does not; a flick glides a brush to the centre; a slow
// release leaves the strip where it was let go. The flick's reach by its speed, as a table.
TEST_F(SpaMandalaTest, BrushesSelectOnATapAndCoastAfterAFlick) {
  struct Reach {
    double v;
    long long steps;
  };
  for (const Reach& r : {Reach{0.5, 3}, Reach{1, 5}, Reach{2, 13}, Reach{-2, -13}, Reach{0.1, 0}, Reach{-0.05, 0}})
    EXPECT_EQ(md::flick_steps(r.v), r.steps) << r.v;
  auto t = enter();
  ASSERT_TRUE(t && t->colors_menu);
  auto& cm = *t->colors_menu;
  auto [x, y] = brush_tip(*t, 9);
  game_.harness->tap(x, y);
  game_.harness->advance(300);
  EXPECT_EQ(t->tool.color, 9);
  std::vector<double> before;
  for (const auto& s : cm.slides) before.push_back(s->y);
  std::tie(x, y) = brush_tip(*t, 10);
  game_.harness->drag(x, y, x, y + 20, 2000);  // slow: 0.01 units per ms
  game_.harness->advance(500);
  EXPECT_EQ(t->tool.color, 9);
  EXPECT_EQ(cm.glide_frame, 0u);
  EXPECT_NEAR(cm.slides.front()->y - before.front(), 20, 2);  // left between two brushes
  std::tie(x, y) = brush_tip(*t, 12);
  game_.harness->drag(x, y, x, y - 150, 150);
  game_.harness->advance(2000);
  ASSERT_TRUE(cm.target);
  EXPECT_NEAR(cm.target->y, 0, 1);
  EXPECT_EQ(t->tool.color, 9);
}

// The bursts: one marked cell spawns one particle in every mode; a dry pool makes new ones that
// then stay; switching the mandala sends its particles in flight back at once.
TEST_F(SpaMandalaTest, PaintBurstsComeFromThePoolsAndEndWithTheirMandala) {
  game::globals().session["choosen_mandala"] = 1;
  auto t = enter();
  ASSERT_TRUE(t && t->mandala);
  EXPECT_EQ(t->smoke_pool.size(), 100u);
  EXPECT_EQ(t->sparkle_pool.size(), 50u);
  auto visible = [&] {
    int n = 0;
    for (const auto& c : t->particles->children()) n += c->alpha > 0;
    return n;
  };
  // The biggest region drains the smoke pool when painted quickly.
  for (int k = 0; k < 12; ++k) {
    t->select_tool(md::Tool{k % 2 ? 30 : 5, ""});
    t->paint(2);
  }
  game_.harness->advance(600);
  EXPECT_GT(t->particles_made, 0);
  const auto made = t->particles_made;
  EXPECT_GT(visible(), 0);
  game_.harness->advance(1200);
  EXPECT_EQ(visible(), 0);
  EXPECT_EQ(t->smoke_pool.size(), 100u + static_cast<std::size_t>(made));
  t->paint(2);
  game_.harness->advance(300);
  ASSERT_GT(visible(), 0);
  t->load_mandala(2);
  EXPECT_EQ(visible(), 0);
  EXPECT_EQ(t->smoke_pool.size(), 100u + static_cast<std::size_t>(made));
  // A dot of mandala 2 has one marked cell: one particle a burst, whatever the mode.
  const auto* dot = md::particle_map(2, 2);
  ASSERT_TRUE(dot);
  int marked = 0;
  for (const auto& row : *dot)
    for (int c : row) marked += c;
  ASSERT_EQ(marked, 1);
  // The sparkles come from the mandala's own sheet of eight frames.
  for (const auto& p : t->sparkle_pool) {
    auto sp = std::dynamic_pointer_cast<engine::display::Sprite>(p);
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->sheet->frame_count(), 8);
  }
  for (const md::Tool& tool : {md::Tool{9, ""}, md::Tool{30, ""}, md::Tool{9, "glitter_white"}}) {
    t->select_tool(tool);
    const auto smoke = t->smoke_pool.size(), sparkle = t->sparkle_pool.size();
    t->paint(2);
    EXPECT_EQ(smoke - t->smoke_pool.size(), tool.glitter.empty() ? 1u : 0u) << tool.color << tool.glitter;
    EXPECT_EQ(sparkle - t->sparkle_pool.size(), tool.glitter.empty() ? 0u : 2u) << tool.color << tool.glitter;
    game_.harness->advance(1300);
  }
}

// On a wide and on a 4:3 window the paper covers the screen and every piece that acts stays on
// it; the pictures go to the temporary folder to be looked at ("tolvy-mandala-WxH.png").
TEST(SpaMandalaLayout, TheTableFillsWideAndSquareScreens) {
  using Bounds = engine::display::Node::Bounds;
  for (const auto& [w, h] : {std::pair{1138, 640}, std::pair{960, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    game::testing::LaunchedGame g;
    engine::testing::HarnessOptions ho;
    ho.window = true;
    ho.window_width = w;
    ho.window_height = h;
    g.start("spa-mandala-layout-" + std::to_string(w), false, "", Json::object(), ho);
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    auto& c = g.app->composer();
    ASSERT_TRUE(c.goto_scene("spa_reception"));
    g.harness->advance(600);
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    ASSERT_TRUE(c.goto_scene("spa_mandala"));
    g.harness->advance(1500);
    auto* scene = dynamic_cast<md::SpaMandala*>(c.get_scene("spa_mandala"));
    ASSERT_TRUE(scene && scene->table());
    auto t = scene->table();
    t->select_tool(md::Tool{19, ""});
    t->paint(1);
    t->select_tool(md::Tool{5, "glitter_purple"});
    t->paint(3);
    g.harness->advance(300);
    const auto& s = g.harness->rt().screen();
    const double vw = std::min(s.actual_content_width(), 570.0), vh = std::min(s.actual_content_height(), 360.0);
    const Bounds screen{s.content_width() / 2 - vw / 2, s.content_height() / 2 - vh / 2, s.content_width() / 2 + vw / 2,
                        s.content_height() / 2 + vh / 2};
    const Bounds bg = t->layers["background"]->content_bounds();
    EXPECT_TRUE(bg.x_min <= screen.x_min + 0.5 && bg.x_max >= screen.x_max - 0.5 && bg.y_min <= screen.y_min + 0.5 &&
                bg.y_max >= screen.y_max - 0.5);
    auto inside = [&](const Bounds& b) {
      return b.x_min >= screen.x_min - 0.5 && b.x_max <= screen.x_max + 0.5 && b.y_min >= screen.y_min - 0.5 && b.y_max <= screen.y_max + 0.5;
    };
    for (const char* k : {"home_button", "undo_button", "clear_button", "tube_glitter_gold", "tube_glitter_white", "tube_glitter_purple", "mandala"})
      EXPECT_TRUE(inside(t->items.at(k)->content_bounds())) << k;
    // The big mandala lies clear of both menus and the tubes.
    const Bounds m = t->mandala->items.at("lines")->content_bounds();
    for (const char* k : {"tube_glitter_gold", "tube_glitter_white", "tube_glitter_purple"})
      EXPECT_LE(t->items.at(k)->content_bounds().x_min, m.x_min) << k;
    const auto brush = t->colors_menu->brush_of(8)->node->content_bounds();
    EXPECT_LT(brush.x_min, screen.x_max - 30);
    EXPECT_GT(brush.x_min, m.x_max);
    // No glitter tube lies over a shown thumbnail of the wheel.
    auto overlap = [](const Bounds& a, const Bounds& b) {
      return a.x_min < b.x_max && b.x_min < a.x_max && a.y_min < b.y_max && b.y_min < a.y_max;
    };
    for (int id = 1; auto s = t->mandalas_menu->slide_of(id); ++id) {
      if (!s->node->is_visible) continue;
      for (const char* k : {"tube_glitter_gold", "tube_glitter_white", "tube_glitter_purple"})
        EXPECT_FALSE(overlap(t->items.at(k)->content_bounds(), s->node->content_bounds())) << k << " over thumbnail " << id;
    }
    const auto thumb = t->mandalas_menu->slide_of(t->mandala->id)->node->content_bounds();
    EXPECT_GE(thumb.x_min, screen.x_min - 0.5);
    EXPECT_LT(thumb.x_max, m.x_min + 10);
    const auto shot = std::filesystem::temp_directory_path() / ("tolvy-mandala-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    EXPECT_TRUE(g.app->screenshot(shot.string()));
    g.stop();
  }
}

}  // namespace
