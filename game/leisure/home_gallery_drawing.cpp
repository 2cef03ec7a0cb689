/*
 * Runs the full-screen easel on which a child repaints one gallery picture. Touches become dots or
 * stamps on a surface for the current stroke; a finished stroke or dropped sticker becomes an undo
 * step in drawing_snapshot, and the oldest steps are flattened into final_snapshot. The eraser
 * works on the flattened surface, so its undo goes through temporary picture files. Leaving
 * composes the flattened picture over white and writes it as a new version before the list and the
 * old file change. The scene at the end owns the board, the back button and suspend handling, and
 * tells the scene beneath when it closes.
 */
#include "game/leisure/home_gallery_drawing.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/capture.hpp"
#include "engine/display/shapes.hpp"
#include "engine/core/json_file.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "engine/widgets/slider.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/sound/sounds.hpp"

namespace game::home_gallery_drawing {

namespace files = gallery_files;
using engine::TouchPhase;
using engine::display::Circle;
using engine::display::Color;
using engine::display::Group;
using engine::display::Image;
using engine::display::Rect;
using engine::display::Snapshot;

namespace {
engine::log::Logger LOG{"HOME_GALLERY_DRAWING"};
const std::string kDraw = "images/home/gallery/drawing/";
const std::string kBrushes = kDraw + "brushes/";
// The side of the square canvas. Strokes are measured from its centre, so the paper runs from -135
// to 135 both ways.
constexpr double kCanvas = 270;
// The canvas centre as seen from the board's centre: the paper spans x -125 to 145 and y -120 to
// 150 on the board. Touches and dropped stickers subtract this offset to reach canvas coordinates.
constexpr double kCanvasX = 10, kCanvasY = 15;
// The easel's edges across, from the board's centre: the tool columns stand beyond them.
constexpr double kEaselLeft = -125, kEaselRight = 145;

// Colours count from 1 while the table counts from 0. A number outside the table gives black.
Color palette_colour(int n) {
  const Json& t = def()["drawing_colours"];
  return n >= 1 && n <= int(t.size()) ? rgb(t[n - 1]) : Color{0, 0, 0, 1};
}
double sx_cx() { return rt().screen().content_width() / 2; }
double sx_cy() { return rt().screen().content_height() / 2; }
// Makes a surface of the canvas's size. In discard mode, what is put on its canvas stays as pixels
// only; in append mode, it moves into the surface's group once painted and can be taken out again,
// which undo depends on.
SnapshotPtr surface(Snapshot::CanvasMode mode, const std::string& name) {
  auto s = std::make_shared<Snapshot>(kCanvas, kCanvas);
  s->canvas_mode = mode;
  s->name = name;
  return s;
}

// The pixels of a snapshot at once, or none while nothing draws.
engine::display::Pixels read_now(Snapshot& s) {
  auto& reader = rt().single<engine::display::SnapshotReader>();
  return reader.read ? reader.read(s) : engine::display::Pixels{};
}

// The sum of the distances along both axes, so (0, 0) to (3, 4) gives 7 and not 5. The stroke
// thresholds of 5 and 10 are in this measure.
double manhattan(const Pt& a, const Pt& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }
}  // namespace

const Json& def() { return data_table("data/leisure/gallery.json", "HOME_GALLERY"); }
// Turns channels of 0 to 255 into 0 to 1: [255, 51, 0] becomes 1, 0.2, 0. Anything but an array of
// at least three entries gives opaque black.
Color rgb(const Json& c) {
  if (!c.is_array() || c.size() < 3) return Color{0, 0, 0, 1};
  return Color{float(c[0].get<double>() / 255), float(c[1].get<double>() / 255), float(c[2].get<double>() / 255), 1};
}
std::filesystem::path docs() { return std::filesystem::absolute(globals().documents_dir); }

// With a null parent the image belongs to no group, and the caller must insert it or keep the
// returned pointer.
std::shared_ptr<Image> image(const std::string& file, double w, double h, Group* parent, double x, double y, const std::string& name) {
  auto im = std::make_shared<Image>(file, w, h);
  im->x = x;
  im->y = y;
  im->name = name;
  if (parent) parent->insert(im);
  return im;
}

// The hue is in degrees, below 360, and picks one of six sectors of 60. For h 90 with sat and v at
// 1, hp is 1.5 and x is 0.5, so the second sector gives red 0.5, green 1, blue 0. The starting
// values of r, g and b serve the last sector, 300 and up.
std::array<double, 4> hsv_to_rgb(double h, double sat, double v) {
  if (sat <= 0) return {v, v, v, 1};
  const double hp = h / 60, c = v * sat, x = c * (1 - std::abs(std::fmod(hp, 2) - 1)), m = v - c;
  double r = c, g = 0, b = x;
  if (hp < 1) r = c, g = x, b = 0;
  else if (hp < 2) r = x, g = c, b = 0;
  else if (hp < 3) r = 0, g = c, b = x;
  else if (hp < 4) r = 0, g = x, b = c;
  else if (hp < 5) r = x, g = 0, b = c;
  return {r + m, g + m, b + m, 1};
}

// Maps the slider's 0 to 100 to a brush width: 2 to 35 for tools 1 to 3, and 15 to 82 for the
// pattern brushes from 4 up. At 50 a pencil is floor(16.67 + 0.5) + 2 = 19 wide.
int brush_size(int tool, int slider) {
  return tool >= 4 ? int(std::floor(slider / 1.5 + 0.5)) + 15 : int(std::floor(slider / 3.0 + 0.5)) + 2;
}

Board::Board(int slot) : id(slot) { name = "gallery_drawing"; }

// Building is split from the constructor because create_board calls shared_from_this, which works
// only once a shared pointer owns the board. Make boards through here.
std::shared_ptr<Board> Board::make(int slot) {
  auto b = std::make_shared<Board>(slot);
  b->create_board();
  return b;
}

// Halfway between the view's left edge and the easel, from the board's centre. With the view's
// edge at -285 the column stands at (-285 - 125) / 2 = -205.
double Board::left_column() const { return (lib_dimensions::min_x() - sx_cx() + kEaselLeft) / 2; }
double Board::right_column() const { return (kEaselRight + lib_dimensions::max_x() - sx_cx()) / 2; }

// The order matters: the layers come before the things put in them, the touch catcher before the
// controls that must lie over it, and the tools before reset_scene, which sets the undo and clear
// buttons.
void Board::create_board() {
  for (const char* l : {"background", "back", "image_bg", "snapshots", "front"}) add_layer(l)->name = l;
  x = sx_cx();
  y = sx_cy();
  files = files::read_list(docs());
  build_landscape();
  build_easel();
  // The landscape and the easel's tools stand still but for the clouds and what is touched.
  for (const char* l : {"background", "front"}) layers[l]->cached = true;
  // The easel, its canvas and its tools together are one picture while nothing on them
  // changes: the white canvas and the painted picture then cost nothing over the tools'
  // picture, which spans the screen anyway. The landscape stays apart, its clouds move.
  auto easel = std::make_shared<Group>();
  easel->name = "easel";
  easel->cached = true;
  // Index 1 is just over the background. The four other layers then move into the easel in their
  // old order, so the stacking stays as it was.
  insert(1, easel);
  for (const char* l : {"back", "image_bg", "snapshots", "front"}) {
    layers[l]->remove_self();
    easel->insert(layers[l]);
  }
  // The exit button above all layers, with the top bar under it.
  const double L = lib_dimensions::min_x() - sx_cx(), T = lib_dimensions::min_y() - sx_cy();
  auto bar = image("images/minigames/ui_minigames/ui_mg_black.png", lib_dimensions::W(), 25, this, 0, T + 20, "top_bar");
  bar->alpha = 0.35;
  bar->blend = engine::display::BlendMode::multiply;
  auto exit = image("images/interface/ui_button_home.png", 35, 35, this, L + 25, T + 21, "exit_button");
  // The listeners hold the board weakly. The board owns the nodes that own the listeners, so a
  // strong pointer here would form a cycle and the board would never be freed.
  std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
  exit->add_touch_listener([self](const engine::TouchEvent& e) {
    if (e.phase == TouchPhase::ended)
      if (auto b = self.lock()) b->exit_pressed();
    return true;
  });
  items["exit_button"] = exit;
  window_edges::keep(shared_from_this(), window_edges::Objects({bar, exit}, {bar}));
  size = 20;
  colour = 27;
  // The stroke catcher over the screen, under the controls.
  auto c = std::make_shared<Rect>(lib_dimensions::W(), lib_dimensions::H());
  c->name = "canvas";
  // Not drawn, yet still hit by touches. It goes into the front layer before the palettes and
  // tools, so a touch on a control meets that control first and does not start a stroke.
  c->is_visible = false;
  c->is_hit_testable = true;
  c->add_touch_listener([self](const engine::TouchEvent& e) {
    auto b = self.lock();
    return b ? b->touch(e) : true;
  });
  layers["front"]->insert(c);
  catcher = c;
  add_color_pallete();
  add_stickers_pallete();
  add_tools();
  // reset_scene shows the stored picture as a plain node over the surfaces; apply_pending_clear
  // then paints it into final_snapshot, so that strokes and the eraser have pixels to work on.
  reset_scene();
  apply_pending_clear();
  update_brush();
  // The two columns of tools stand halfway between the view's side edges and the easel, and
  // stay so at any shape the window takes; the catchers cover the view.
  window_edges::Objects columns;
  // Sorts the controls by position: left of -125 goes with the left column, right of 145 with the
  // right one. The easel's parts and the catcher lie between and are passed over.
  for (const auto& n : layers["front"]->children()) {
    if (n->x < kEaselLeft) columns.halfway_left.push_back(n);
    else if (n->x > kEaselRight) columns.halfway_right.push_back(n);
  }
  // The colour panel itself sits at x 0, with the offset in its swatches, so the loop above does
  // not pick it up.
  columns.halfway_right.push_back(colours_panel);
  columns.covering.push_back(c);
  auto idle = std::make_shared<Rect>(lib_dimensions::W(), lib_dimensions::H());
  idle->name = "touch_idle";
  idle->is_visible = false;
  idle->is_hit_testable = true;
  idle->add_touch_listener([self](const engine::TouchEvent& e) {
    if (auto b = self.lock(); b && e.phase == TouchPhase::began) b->cancel_timer("saving_after_no_touch");
    // Returning false lets the touch go on to whatever lies below. This node only notices that a
    // touch began and puts off the idle save.
    return false;
  });
  layers["front"]->insert(idle);
  columns.covering.push_back(idle);
  window_edges::keep(shared_from_this(), std::move(columns));
}

void Board::destroy() {
  // The frame listener belongs to the runtime and not to the board, so it has to be taken off by
  // hand. Zero means none is set, which makes a second call harmless here.
  if (cloud_mover) rt().remove_stage(cloud_mover);
  cloud_mover = 0;
  LibObject::destroy();
}

// ---- scenery ----

void Board::build_landscape() {
  auto& bg = *layers["background"];
  const double W = lib_dimensions::W(), H = lib_dimensions::H();
  const std::string o = "images/outside/";
  auto sky = image(o + "bg_day.png", W + 50, 360, &bg, 0, 0, "bg_day");
  auto cloud_group = std::make_shared<Group>();
  cloud_group->name = "clouds";
  bg.insert(cloud_group);
  groups["clouds"] = cloud_group;
  load_clouds();
  const double ground = 76;  // the grass's top edge
  struct Piece {
    const char* file;
    double w, h, x;
  };
  // The scenery is inserted from back to front. With anchor_y at 1 a piece's y is its bottom edge,
  // so the pieces stand on a common line whatever their heights: the mountains at 46, the hills at
  // 80.
  for (const Piece& p : {Piece{"mountain_2_day.png", 182, 133, -150}, Piece{"mountain_3_day.png", 82, 112, -40},
                         Piece{"mountain_4_day.png", 95, 125, 90}, Piece{"mountain_5_day.png", 82, 115, 190}}) {
    auto m = image(o + p.file, p.w, p.h, &bg, p.x, ground - 30);
    m->anchor_y = 1;
  }
  for (const Piece& p : {Piece{"hill_2_day.png", 419, 95, -90}, Piece{"hill_3_day.png", 227, 67, 180}}) {
    auto m = image(o + p.file, p.w, p.h, &bg, p.x, ground + 4);
    m->anchor_y = 1;
  }
  for (const Piece& p : {Piece{"land_tree_4.png", 12, 39.2, -200}, Piece{"land_tree_5.png", 21, 58, -170},
                         Piece{"land_tree_9.png", 35, 42, 200}, Piece{"land_tree_3.png", 20, 50, 230}}) {
    auto t = image(o + p.file, p.w, p.h, &bg, p.x, ground);
    t->anchor_y = 1;
  }
  auto strip = image(o + "land_1.png", 510, 22, &bg, 0, ground);
  strip->anchor_y = 1;
  auto grass = image(o + "grass.png", W, 106, &bg, 0, ground);
  grass->anchor_y = 0;
  grass->name = "grass";
  // The sky and the grass span the view, and take its new width after each change of shape.
  window_edges::keep(shared_from_this(), window_edges::Objects({}, {sky, grass}));
  auto tree = image(o + "tree_7.png", 117.6, 187.2, &bg, -200, ground + 40);
  tree->anchor_y = 1;
  for (const Piece& p : {Piece{"bush_mini_3.png", 74.2, 36.4, 200}, Piece{"bush_2.png", 162, 109, 230},
                         Piece{"bush_1.png", 204, 85, -230}}) {
    image(o + "bush_shadow.png", p.w * 0.9, 12, &bg, p.x, ground + 62);
    auto b = image(o + p.file, p.w, p.h, &bg, p.x, ground + 64);
    b->anchor_y = 1;
  }
  auto dim = std::make_shared<Rect>(W + 50, H + 50);
  dim->name = "dim";
  dim->fill = Color{0, 0, 0, 1};
  dim->alpha = 0.3;
  bg.insert(dim);
  window_edges::cover_view(dim);
}

void Board::load_clouds() {
  auto& g = *groups["clouds"];
  const double W = lib_dimensions::W(), H = lib_dimensions::H();
  // One direction for the whole sky, so that the clouds' own speeds share a sign.
  const int d = rnd(1, 2) == 1 ? 1 : -1;
  // Scales the movement by the frame's length so that speed on screen stays about the same. A
  // frame_time of 32 gives 30 / (1000 / 33) = 0.99 and a frame_time of 16 gives 0.51, half the
  // step at twice the frames.
  clouds_speed_factor = 30.0 / std::max(1.0, 1000.0 / (globals().frame_time + 1));
  int n = 0;
  for (const char* kind : {"low", "high"}) {
    const Json& images = def()["clouds"][kind];
    const int count = std::string(kind) == "low" ? 5 : 3;
    const double spacing = (W + 300) / count;
    for (int i = 1; i <= count; ++i) {
      const Json& pick = images[std::size_t(rnd(0, static_cast<long long>(images.size()) - 1))];
      auto c = std::make_shared<lib_object::LibObject>();
      c->name = "cloud_" + std::to_string(++n);
      // Spreads the clouds evenly over the view and 150 beyond each side. With W at 600 the five
      // low ones stand 180 apart, from -450 to 270.
      c->x = -W / 2 - 150 + (i - 1) * spacing;
      c->y = -H / 2 + std::fmod(100.0 * (i - 1), H) / 2 + 50;
      auto im = image("images/outside/" + pick[0].get<std::string>(), pick[1].get<double>(), pick[2].get<double>(), c.get());
      if (std::string(kind) == "low") im->anchor_y = 1;
      const double s = rnd(8, 10) / 10.0;
      c->x_scale = c->y_scale = s;
      c->props["kind"] = kind;
      c->props["speed"] = d * double(rnd(1, 5)) / 15.0;
      c->props["original_y"] = c->y;
      g.insert(c);
      items[c->name] = c;
      clouds.push_back(c->name);
    }
  }
  std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
  // The listener looks the clouds up by name and holds the board weakly, so a frame that comes
  // after the board has gone does nothing.
  cloud_mover = rt().on_enter_frame([self](const engine::FrameInfo&) {
    auto b = self.lock();
    if (!b) return;
    const double W = lib_dimensions::W();
    for (const auto& name : b->clouds) {
      auto it = b->items.find(name);
      if (it == b->items.end()) continue;
      auto& c = *it->second;
      c.x += c.props.value("speed", 0.0) * b->clouds_speed_factor + 0.1;
      // Worked out before x is changed, since afterwards neither test would hold. A cloud leaving
      // on one side comes back on the other, and a high one also takes a new height near its
      // original_y, so heights do not wander off over many rounds.
      const bool wrapped = c.x < -W / 2 - 150 || c.x > W / 2 + 150;
      if (c.x < -W / 2 - 150) c.x = W / 2 + 150;
      else if (c.x > W / 2 + 150) c.x = -W / 2 - 150;
      if (wrapped && c.props.value("kind", "") == "high") c.y = c.props.value("original_y", 0.0) + double(rnd(-24, 25));
    }
  });
}

void Board::build_easel() {
  auto& back = *layers["back"];
  auto& front = *layers["front"];
  image(kDraw + "stand_leg.png", 66, 41, &back, -102, 161, "stand_leg_left");
  auto right = image(kDraw + "stand_leg.png", 66, 41, &back, 122, 161, "stand_leg_right");
  right->x_scale = -1;
  image(kDraw + "stand_top.png", 101, 70, &front, 10, -143, "stand_top");
  image(kDraw + "stand_bottom.png", 162, 36, &front, 10, 151, "stand_bottom");
  for (const char* l : {"image_bg", "snapshots"}) {
    layers[l]->x = kCanvasX;
    layers[l]->y = kCanvasY;
  }
  auto white = std::make_shared<Rect>(kCanvas, kCanvas);
  white->name = "snapshot_bg";
  white->fill = Color{1, 1, 1, 1};
  layers["image_bg"]->insert(white);
  snapshot_bg = white;
  // From bottom to top: saving_snapshot is used to compose the picture for the file,
  // final_snapshot holds the flattened picture, and drawing_snapshot holds the steps that can
  // still be undone. Only the last one appends, because its steps must remain as nodes.
  saving_snapshot = surface(Snapshot::CanvasMode::discard, "saving_snapshot");
  final_snapshot = surface(Snapshot::CanvasMode::discard, "final_snapshot");
  drawing_snapshot = surface(Snapshot::CanvasMode::append, "drawing_snapshot");
  for (auto& s : {saving_snapshot, final_snapshot, drawing_snapshot}) layers["snapshots"]->insert(s);
}

// ---- the canvas and its undo steps ----

// A step handed over since the last frame still waits in the canvas of drawing_snapshot, to be
// painted and then kept in its group: the steps are the group's, then the canvas's.
int Board::undo_steps() const { return int(drawing_snapshot->group->num_children() + drawing_snapshot->canvas->num_children()); }

// Takes one step out, from the end of the joined order for undo or from its start for flattening.
// The waiting canvas is newer than the group, so the newest is looked for there first and the
// oldest in the group first. Gives null when there is no step.
NodePtr Board::take_step(bool newest) {
  auto& kept = *drawing_snapshot->group;
  auto& waiting = *drawing_snapshot->canvas;
  auto& from = newest ? (waiting.num_children() ? waiting : kept) : (kept.num_children() ? kept : waiting);
  if (!from.num_children()) return nullptr;
  auto step = from.child(newest ? from.num_children() - 1 : 0);
  from.remove(step.get());
  return step;
}

// Leaves at most limit undo steps. With 7 steps and a limit of 5 the two oldest are painted into
// final_snapshot, oldest first so that later strokes stay on top, and can no longer be undone.
// With discard they are dropped unpainted.
void Board::update_snapshot(int limit, bool discard) {
  if (undo_steps() <= limit) return;
  while (undo_steps() > limit) {
    auto oldest = take_step(false);
    if (!discard) final_snapshot->canvas->insert(oldest);
  }
  final_snapshot->invalidate_canvas();
  // The steps taken out are still in the surface's pixels, so it must be drawn again from those
  // that remain. Otherwise a half-transparent stroke would show twice.
  drawing_snapshot->invalidate();
}

// Drops the steps unpainted and redraws all three surfaces, so that no pixels of the earlier state
// show through around the newly loaded picture.
void Board::on_reset_scene() {
  update_snapshot(0, true);
  for (auto& s : {saving_snapshot, final_snapshot, drawing_snapshot}) s->invalidate();
}

// Moves the loaded picture from its node into final_snapshot, replacing what was there. It does
// this once per load: base_picture is then empty, and later calls stop after clearing
// saving_snapshot. Steps made before this call are dropped, so callers commit before they add any.
void Board::commit_base_picture() {
  saving_snapshot->invalidate();
  if (!base_picture) return;
  update_snapshot(0, true);
  final_snapshot->invalidate();
  drawing_snapshot->invalidate();
  base_picture->x = base_picture->x;  // already in canvas coordinates
  final_snapshot->canvas->insert(base_picture);
  final_snapshot->invalidate_canvas();
  base_picture.reset();
}

// Run before new paint goes down. A clear stays undoable until then; here the steps are flattened
// and a white sheet is painted over them, so undo cannot reach behind the clear once drawing goes
// on.
void Board::apply_pending_clear() {
  if (pending_clear) {
    update_snapshot(0);
    auto white = std::make_shared<Rect>(kCanvas, kCanvas);
    white->fill = Color{1, 1, 1, 1};
    final_snapshot->canvas->insert(white);
    final_snapshot->invalidate_canvas();
    final_snapshot->invalidate();
    drawing_snapshot->invalidate();
    pending_clear = false;
  }
  commit_base_picture();
}

// Hands the whole stroke surface to drawing_snapshot as one node, so a single undo removes the
// full stroke. The eraser has no stroke surface, so for it this only trims the steps and ends the
// drawing state.
void Board::finish_stroke() {
  if (stroke) {
    undo_on->is_visible = true;
    clear_on->is_visible = true;
    stroke->remove_self();
    drawing_snapshot->canvas->insert(stroke);
    drawing_snapshot->invalidate_canvas();
    stroke.reset();
  }
  update_snapshot();
  drawing = false;
}

// Removes the newest step if there is one. Without steps, an eraser stroke is taken back by
// painting the previous temporary picture over final_snapshot, because erased pixels cannot be had
// back from nodes.
void Board::undo_step() {
  sounds::play_sound("button_sound");
  const int before = undo_steps();
  if (before > 0) {
    take_step(true);
    drawing_snapshot->invalidate();
    // The step just removed may be the white sheet of a clear. Left set, the flag would make the
    // next stroke wipe the canvas after all.
    pending_clear = false;
  } else if (eraser_undo && previous_temp) {
    const std::string file = files::temp_name(*previous_temp);
    auto restore = std::make_shared<Image>((docs() / file).string(), kCanvas, kCanvas);
    final_snapshot->canvas->insert(restore);
    final_snapshot->invalidate_canvas();
    eraser_undo = false;
    const std::string timer = "undo" + file;
    cancel_timer(timer);
    // The file goes a second later, which leaves time for the image made from it to be painted.
    // The callback holds only the file name, so it does not depend on the board.
    timers.set(timer, lib_object::timers().after(1000, [file](const engine::TimerEvent&) {
      std::error_code ec;
      std::filesystem::remove(docs() / file, ec);
    }));
  }
  // The count was taken before the removal: with 2 steps one is left and the button stays lit,
  // with 1 or 0 it goes dark.
  undo_on->is_visible = before > 1;
  clear_on->is_visible = true;
  // With the eraser in hand the state after the undo is written out, so that the next rubbing has
  // a picture to go back to.
  if (tool == 2) save_temp_snapshot(false);
}

// Ends a running stroke first, so that it becomes a step of its own beneath the white sheet, and
// paints the loaded picture into final_snapshot so that the sheet can cover it. The sheet follows
// as an ordinary undo step.
void Board::clear_pressed() {
  sounds::play_sound("button_sound");
  undo_on->is_visible = true;
  finish_stroke();
  commit_base_picture();
  cancel_timer("clear_screen");
  std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
  timers.set("clear_screen", lib_object::timers().after(100, [self](const engine::TimerEvent&) {
    auto b = self.lock();
    if (!b || b->destroyed()) return;
    auto white = std::make_shared<Rect>(kCanvas, kCanvas);
    white->fill = Color{1, 1, 1, 1};
    b->drawing_snapshot->canvas->insert(white);
    b->drawing_snapshot->invalidate_canvas();
    b->update_snapshot();
  }));
  pending_clear = true;
  clear_on->is_visible = false;
}

// ---- strokes ----

bool Board::touch(const engine::TouchEvent& e) {
  last_touch_x = e.x;
  last_touch_y = e.y;
  const Pt p{e.x - sx_cx() - kCanvasX, e.y - sx_cy() - kCanvasY};
  // Reaches 15 beyond the paper's edge at 135, so a stroke may start just outside and its thick
  // brush still marks the border.
  auto inside = [](const Pt& q) { return q.x >= -150 && q.x <= 150 && q.y >= -150 && q.y <= 150; };
  if (e.phase == TouchPhase::began) {
    catcher->set_focus(e.id);
    catcher_focus = true;
    catcher_touch = e.id;
    finish_stroke();
    update_snapshot();
    points = {p};
    trail.clear();
    if (inside(p)) draw_line();
  } else if (e.phase == TouchPhase::moved) {
    if (!catcher_focus || points.empty()) return true;
    // Smaller moves are left out, which keeps the points apart and the jitter of a resting finger
    // out of the line.
    if (manhattan(p, points.back()) >= 5) {
      points.push_back(p);
      // A stroke that began too far out starts when the finger comes in; once started it goes on
      // outside too, so the line leaves the paper and returns without a break.
      if (inside(p) || drawing) draw_line();
    }
  } else if (catcher_focus) {
    catcher->release_focus(e.id);
    catcher_focus = false;
    // Written before finish_stroke while drawing is still set. Passing true keeps the picture from
    // before the rubbing as the one undo restores.
    if (drawing && tool == 2) save_temp_snapshot(true);
    finish_stroke();
    points.clear();
    trail.clear();
    cancel_timer("saving_after_no_touch");
    std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
    // Three seconds without a new touch write a temporary picture. Setting it up anew at the end
    // of each touch, after cancelling the old one, keeps a single timer running.
    timers.set("saving_after_no_touch", lib_object::timers().after(3000, [self](const engine::TimerEvent&) {
      if (auto b = self.lock(); b && !b->destroyed()) b->save_temp_snapshot(false);
    }));
  }
  return true;
}

// The first call of a stroke prepares its surface; each call then paints the part that belongs to
// the newest point.
void Board::draw_line() {
  if (!drawing) {
    changed = true;
    undo_on->is_visible = true;
    drawing = true;
    // Must come before any paint of this stroke, as it clears the canvas and lays down the loaded
    // picture.
    apply_pending_clear();
    if (tool == 2) {
      // The eraser rubs on final_snapshot alone, so the steps have to be flattened into it first;
      // strokes still lying above would not be erased. They can no longer be undone one by one
      // afterwards.
      update_snapshot(0);
      eraser_undo = true;
    } else {
      stroke = surface(Snapshot::CanvasMode::discard, "stroke");
      layers["snapshots"]->insert(stroke);
      eraser_undo = false;
      // The transparency is set on the whole surface and not on the dots, so that overlapping dots
      // within one marker stroke do not grow darker.
      if (tool == 3) stroke->alpha = 0.5;
      // Remembers the stamp size at each whole position from 0 to 300, canvas coordinates shifted
      // by 150. It starts empty for each stroke, so stamps keep clear of their own stroke and may
      // cover older ones.
      if (tool >= 4) grid.assign(301, std::vector<double>(301, 0));
    }
  }
  Snapshot& target = stroke ? *stroke : *final_snapshot;
  if (tool >= 4) {
    // A tap stamps at once. After that nothing is stamped until the finger is more than 10 from
    // the start or there are more than 5 points: from (0, 0), a move to (4, 3) is 7 and waits, one
    // to (8, 5) is 13 and stamps. A tap thus leaves one stamp and no cluster.
    const bool go = points.size() == 1 || points.size() > 5 || manhattan(points.back(), points.front()) > 10;
    if (!go) return;
    draw_pattern(target);
  } else {
    draw_stroke(target);
  }
  target.invalidate_canvas();
}

// Lays round dots from the point before the newest, P, to the newest, Q. Each dot is a weighted
// mean of the raw position and two earlier dots, which rounds off the corners between touch
// points.
void Board::draw_stroke(Snapshot& target) {
  const Pt Q = points.back();
  Pt P = points.size() > 1 ? points[points.size() - 2] : Q;
  const double dx = P.x - Q.x, dy = P.y - Q.y, L = std::abs(dx) + std::abs(dy);
  // Thicker brushes take wider steps. A brush of 20 with a move of 10 gives 10 / 1.571 = 6.4, so 7
  // steps; a tap has length 0 and still gets 1.
  int n = std::max(1, int(std::ceil(L / (size / 35 + 1))));
  const double ex = dx / n, ey = dy / n;
  double start = 1;
  // A rainbow stroke's first dot is a small rainbow picture. When the second point comes, one
  // extra dot is laid at the start itself so that the coloured line covers that picture.
  if (colour == 30 && points.size() == 2) {
    start = 0;
    ++n;
  }
  Pt A = trail.size() >= 2 ? trail[trail.size() - 2] : P;
  Pt B = trail.size() >= 3 ? trail[trail.size() - 3] : P;
  // Runs past Q, since the smoothed dots lag behind the raw position: with n at 7 the last k is 8,
  // one step beyond the finger.
  const int last = int(std::floor(1.1 * n + 1));
  // The three weights add up to 1 in both cases, so a dot stays among the positions it is made
  // from. Long moves of 50 or more trust the raw position twice as much, which shortens the lag.
  const double wr = L >= 50 ? 0.2 : 0.1, wa = L >= 50 ? 0.5 : 0.55, wb = L >= 50 ? 0.3 : 0.35;
  for (int k = int(start); k <= last; ++k) {
    const Pt R{P.x - k * ex, P.y - k * ey};
    const Pt D{wr * R.x + wa * A.x + wb * B.x, wr * R.y + wa * A.y + wb * B.y};
    const Pt before = B;
    B = A;
    A = D;
    trail.push_back(D);
    engine::display::NodePtr dot;
    if (colour == 30 && points.size() == 1 && tool != 2) {
      auto im = std::make_shared<Image>(kBrushes + "rainbow.png", std::max(1.0, size - 1), std::max(1.0, size - 1));
      im->set_mask(kBrushes + "circle_mask.png");
      im->mask->x_scale = im->mask->y_scale = (size - 1) / 224;
      dot = im;
    } else {
      auto c = std::make_shared<Circle>(size / 2);
      c->set_mask(kBrushes + "circle_mask.png");
      c->mask->x_scale = c->mask->y_scale = size / 224;
      if (tool == 2) {
        c->fill = Color{1, 1, 1, 1};
        // The erase blend takes paint away from the surface instead of adding white, and the white
        // sheet beneath the surfaces shows through.
        c->blend = engine::display::BlendMode::erase;
      } else if (colour == 28 || colour == 29) {
        const Json& g = def()["gradient_colours"][std::size_t(colour - 28)];
        c->gradient = engine::display::Gradient{rgb(g[0]), rgb(g[1]), 90};
        // The direction from the dot two back to this one, brought into 0 to 360. Moving straight
        // down gives 90 and a rotation of 270, so the gradient turns with the line.
        const double a = std::fmod(std::atan2(D.y - before.y, D.x - before.x) * 180 / M_PI + 360, 360);
        c->rotation = 360 - a;
      } else if (colour == 30) {
        // The hue follows the distance travelled and not the time. It is halved before use, so a
        // full round of the rainbow takes 720 units, and as hue is a member the next stroke goes
        // on from there.
        hue += std::abs(ex) + std::abs(ey);
        const auto h = hsv_to_rgb(std::fmod(hue / 2, 360), 1, 1);
        c->fill = Color{float(h[0]), float(h[1]), float(h[2]), 1};
      } else {
        c->fill = palette_colour(colour);
      }
      dot = c;
    }
    dot->x = D.x;
    dot->y = D.y;
    target.canvas->insert(dot);
  }
  // The smoothing reads no further back than three dots from the end, so a long trail can be cut
  // to a few dots without losing the curve.
  if (trail.size() > 50) trail = {trail[trail.size() - 4], trail[trail.size() - 3], trail[trail.size() - 2]};
}

// Scatters small pictures around the path without letting them overlap within one stroke.
// Positions are worked out in grid coordinates and turned back to canvas coordinates for the
// stamp.
void Board::draw_pattern(Snapshot& target) {
  const Pt Q = points.back();
  const Pt P = points.size() > 1 ? points[points.size() - 2] : Q;
  const double dx = P.x - Q.x, dy = P.y - Q.y, L = std::abs(dx) + std::abs(dy);
  const int n = std::max(1, int(std::ceil(L / (size / 10 + 1))));
  const double b = std::max(size, 10.0);
  const double r = std::max(std::ceil(b / 2), 2.0);
  const std::string stem = def()["pattern_brushes"][std::size_t(std::clamp(tool - 4, 0, 2))].get<std::string>();
  for (int k = 1; k <= n; ++k) {
    const double cx = P.x - k * dx / n + 150, cy = P.y - k * dy / n + 150;
    // Parts of the path outside the grid are skipped, which also keeps the index sums below within
    // its bounds.
    if (!(cx > 0 && cx < 300 && cy > 0 && cy < 300)) continue;
    struct Cell {
      int x, y;
      double s;
    };
    std::vector<Cell> near;
    // The square searched for neighbours goes 1.5 r each way, cut to 1 to 300. For a brush of 20,
    // r is 10, so a stamp at 150 looks at 135 to 165.
    const int x0 = int(std::floor(std::max(1.0, cx - 1.5 * r))), x1 = int(std::ceil(std::min(cx + 1.5 * r, 300.0)));
    const int y0 = int(std::floor(std::max(1.0, cy - 1.5 * r))), y1 = int(std::ceil(std::min(cy + 1.5 * r, 300.0)));
    for (int i = x0; i <= x1; ++i)
      for (int j = y0; j <= y1; ++j)
        if (grid[std::size_t(i)][std::size_t(j)] > 0) near.push_back({i, j, grid[std::size_t(i)][std::size_t(j)]});
    // A tap gives the largest stamp, 0.35 of the brush, as in the preview; a stroke varies from
    // 0.20 to 0.35. A brush of 40 stamps 14 on a tap and 8 to 14 along a line.
    const double t = points.size() == 1 ? 0.35 * b : b * double(rnd(20, 35)) / 100;
    const double u = 0.9 * r - t / 2;
    int sx = int(std::lround(cx)), sy = int(std::lround(cy));
    // With no neighbours the stamp goes right on the path. Otherwise up to six random places
    // around it are tried, and if all of them clash this step leaves no stamp, which limits how
    // dense going over the same spot can get.
    if (!near.empty()) {
      bool found = false;
      for (int tries = 0; tries < 6 && !found; ++tries) {
        const int px = int(rnd(static_cast<long long>(std::max(1 + t / 2, cx - u)), static_cast<long long>(std::min(cx + u, 300 - t / 2))));
        const int py = int(rnd(static_cast<long long>(std::max(1 + t / 2, cy - u)), static_cast<long long>(std::min(cy + u, 300 - t / 2))));
        bool clash = false;
        // Treats the stamps as circles: two of sizes 8 and 6 need their centres at least 7 apart.
        for (const Cell& c : near)
          if (std::hypot(px - c.x, py - c.y) < (c.s + t) / 2) clash = true;
        if (!clash) sx = px, sy = py, found = true;
      }
      if (!found) continue;
    }
    // Colours 28 to 30 have pictures of their own, ending in _01 to _03. The plain colours tint
    // the one base picture instead.
    const bool coloured = colour >= 28;
    auto stamp = std::make_shared<Image>(kBrushes + stem + (coloured ? "_0" + std::to_string(colour - 27) : "") + ".png", t, t);
    if (!coloured) stamp->tint = palette_colour(colour);
    stamp->alpha = double(rnd(60, 100)) / 100;
    stamp->rotation = double(rnd(1, 360));
    stamp->x = sx - 150;
    stamp->y = sy - 150;
    // Stores the size at the stamp's centre, so that later steps and later points of this stroke
    // keep clear of it.
    if (sx >= 1 && sx <= 300 && sy >= 1 && sy <= 300) grid[std::size_t(sx)][std::size_t(sy)] = t;
    target.canvas->insert(stamp);
  }
}

// ---- controls ----

namespace {
// A button of two images, the "_on" one over the "_off" one, in the group.
std::shared_ptr<Group> two_state(const std::string& stem, double w, double h, double x, double y, Group& parent, NodePtr& on) {
  auto g = std::make_shared<Group>();
  g->name = stem.substr(stem.rfind('/') + 1);
  g->x = x;
  g->y = y;
  // The "_off" image is never hidden; showing or hiding the "_on" image over it is all that
  // switches the button.
  image(stem + "_off.png", w, h, g.get());
  on = image(stem + "_on.png", w, h, g.get());
  parent.insert(g);
  return g;
}
}  // namespace

// Tools 1 to 3 stand in a column at y -60, -20 and 20; tools 4 to 6 share a row at y 60, at 32 to
// the left, in the middle and 32 to the right. Their number is the value of tool that the drawing
// code tests.
void Board::add_tools() {
  static const char* const kTools[] = {"pencil", "rubber", "marker", "brush_star", "brush_heart", "brush_dog"};
  const double lc = left_column();
  std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
  for (int i = 1; i <= 6; ++i) {
    const double w = i <= 3 ? 35 : 32;
    const double tx = i <= 3 ? lc : lc + (i - 5) * 32, ty = i <= 3 ? -60 + (i - 1) * 40 : 60;
    NodePtr on;
    auto g = two_state(kDraw + "ui/" + kTools[i - 1], w, w, tx, ty, *layers["front"], on);
    g->props["brush_mode"] = i;
    on->is_visible = i == tool;
    items[std::string("tool_on_") + std::to_string(i)] = on;
    g->add_touch_listener([self, i](const engine::TouchEvent& e) {
      if (auto b = self.lock(); b && e.phase == TouchPhase::began) b->select_tool(i);
      return true;
    });
  }
  // At y -100 the undo button keeps clear of the exit button at the top left (at -110 their
  // edges met).
  add_undo_button(lc - 18, -100);
  add_clear_button(lc + 18, -100);
  // The rim goes in before any preview, as update_brush puts each new preview on top. It is a
  // black disc that shows only as a thin edge around the eraser's white one.
  preview_rim = std::make_shared<Circle>(10);
  static_cast<Circle&>(*preview_rim).fill = Color{0, 0, 0, 1};
  image(kDraw + "brush_size.png", 55, 55, layers["front"].get(), lc, 110, "brush_size");
  preview_rim->x = lc;
  preview_rim->y = 110;
  layers["front"]->insert(preview_rim);
  add_slider(lc, 144);
}

void Board::add_undo_button(double bx, double by) {
  auto g = two_state(kDraw + "ui/undo", 35, 35, bx, by, *layers["front"], undo_on);
  undo_on->is_visible = false;
  std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
  g->add_touch_listener([self](const engine::TouchEvent& e) {
    auto b = self.lock();
    if (!b || e.phase != TouchPhase::began) return true;
    // The lit image doubles as the button's enabled state, so code that changes what can be undone
    // has to keep undo_on up to date.
    if (b->undo_on->is_visible) b->undo_step();
    else sounds::play_sound("button_sound_empty");
    return true;
  });
}

void Board::add_clear_button(double bx, double by) {
  auto g = two_state(kDraw + "ui/new", 35, 35, bx, by, *layers["front"], clear_on);
  g->name = "clear";
  std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
  g->add_touch_listener([self](const engine::TouchEvent& e) {
    auto b = self.lock();
    if (!b || e.phase != TouchPhase::began) return true;
    if (b->clear_on->is_visible) b->clear_pressed();
    else sounds::play_sound("button_sound_empty");
    return true;
  });
}

void Board::add_slider(double sx, double sy) {
  auto sheet = engine::display::ImageSheet::make("images/interface/slider_sheet.png", sprite_sheets_def::getSliderSheetData());
  // The handle and the track parts are paused sprites held on one frame of the sheet. The track's
  // 8, 64 and 8 add up to the slider's length of 80, which is why their centres lie at 4, 40 and
  // 76.
  auto frame = [&](int f, double w, double h) {
    auto sp = std::make_shared<engine::display::Sprite>(sheet, Json::object());
    sp->pause();
    sp->set_frame(f);
    sp->set_width(w);
    sp->set_height(h);
    return sp;
  };
  auto track = std::make_shared<Group>();
  auto left = frame(3, 8, 15);
  left->x = 4;
  auto middle = frame(1, 64, 15);
  middle->x = 40;
  auto right = frame(2, 8, 15);
  right->x = 76;
  for (auto& part : {left, middle, right}) track->insert(part);
  engine::widgets::SliderOptions o;
  o.id = "slider";
  o.length = 80;
  o.value = slider;
  o.track = track;
  o.handle = frame(5, 15, 15);
  std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
  o.listener = [self](const engine::widgets::SliderEvent& e) {
    auto b = self.lock();
    if (!b) return;
    if (e.phase == "began") sounds::play_sound("button_sound");
    b->slider = e.value;
    b->update_brush();
  };
  auto s = engine::widgets::Slider::make(engine::widgets::Context(rt(), lib_object::tweens()), o);
  s->name = "slider";
  // The track runs from 0 to 80 in the widget, so half its length is taken off to centre it on the
  // column.
  s->x = sx - 40;
  s->y = sy;
  layers["front"]->insert(s);
  slider_widget = s;
}

// Keeps the value within 0 to 100, the range brush_size is made for, and brings both the handle
// and the preview into line with it.
void Board::set_slider(int value) {
  slider = std::clamp(value, 0, 100);
  if (auto s = std::dynamic_pointer_cast<engine::widgets::Slider>(slider_widget)) s->set_value(slider);
  update_brush();
}

void Board::select_tool(int mode) {
  sounds::play_sound("button_sound");
  if (auto it = items.find("tool_on_" + std::to_string(tool)); it != items.end()) it->second->is_visible = false;
  tool = std::clamp(mode, 1, 6);
  if (auto it = items.find("tool_on_" + std::to_string(tool)); it != items.end()) it->second->is_visible = true;
  // The eraser has no undo step, so the picture as it stands is written out now; it is what undo
  // goes back to after the first rubbing.
  if (tool == 2) save_temp_snapshot(false);
  update_brush();
}

void Board::select_colour(int n) {
  sounds::play_sound("button_sound");
  colour = std::clamp(n, 1, 30);
  update_brush();
}

// Works out the brush width anew from tool and slider and replaces the preview. Call it after any
// change of tool, slider or colour, or both the size used by the strokes and the preview stay
// behind.
void Board::update_brush() {
  size = brush_size(tool, slider);
  const double lc = left_column();
  if (preview) preview->remove_self();
  const bool pattern = tool >= 4;
  if (pattern) {
    const std::string stem = def()["pattern_brushes"][std::size_t(tool - 4)].get<std::string>();
    // A pattern is shown at 0.35 of the brush, the size of its largest stamp, and not at the full
    // width within which the stamps are scattered.
    preview = image(kBrushes + stem + (colour >= 28 ? "_0" + std::to_string(colour - 27) : "") + ".png", 0.35 * size, 0.35 * size,
                    nullptr, lc, 110);
  } else {
    auto c = std::make_shared<Circle>(size / 2);
    c->x = lc;
    c->y = 110;
    preview = c;
  }
  preview->name = "brush_preview";
  layers["front"]->insert(preview);
  const double opacity = tool == 3 ? 0.5 : 1;
  preview->alpha = opacity;
  // A little larger than the preview: at a size of 35 the rim's radius is 18 against 17.5.
  static_cast<Circle&>(*preview_rim).set_radius((size * 35.5 / 35 + 0.5) / 2);
  preview_rim->is_visible = tool == 2;
  if (auto c = std::dynamic_pointer_cast<Circle>(preview)) {
    if (tool == 2) c->fill = Color{1, 1, 1, 1};
    else if (colour == 28 || colour == 29) {
      const Json& g = def()["gradient_colours"][std::size_t(colour - 28)];
      c->gradient = engine::display::Gradient{rgb(g[0]), rgb(g[1]), 90};
    } else if (colour == 30) {
      c->image_fill = engine::display::ImageFill{kBrushes + "rainbow.png"};
    } else {
      c->fill = palette_colour(colour);
    }
  } else if (colour < 28) {
    preview->tint = palette_colour(colour);
  }
}

void Board::add_color_pallete() {
  const double rc = right_column();
  std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
  auto colours = two_state(kDraw + "ui/paint_button", 35, 35, rc - 18, -110, *layers["front"], colours_on);
  colours->name = "colors_button";
  auto stick = two_state(kDraw + "ui/stickers_button", 35, 35, rc + 18, -110, *layers["front"], stickers_on);
  stick->name = "stickers_button";
  stickers_on->is_visible = false;
  for (auto& [button, wants_stickers] : {std::pair{colours, false}, std::pair{stick, true}}) {
    const bool want = wants_stickers;
    button->add_touch_listener([self, want](const engine::TouchEvent& e) {
      auto b = self.lock();
      if (!b || e.phase != TouchPhase::began) return true;
      // Each button asks for one panel. If that panel is already showing, the touch gives only the
      // empty sound; otherwise both buttons lead to the same switch.
      if (b->stickers_shown != want) {
        sounds::play_sound("button_sound");
        b->switch_colors_stickers();
      } else {
        sounds::play_sound("button_sound_empty");
      }
      return true;
    });
  }
  auto panel = std::make_shared<Group>();
  panel->name = "colours";
  for (int n = 1; n <= 30; ++n) {
    // Three columns and ten rows, 24 apart. Swatch 5 has column 1 and row 1, so it sits at rc and
    // -52; swatch 30 ends up at rc + 24 and 140.
    const double px = rc - 24 + 24 * ((n - 1) % 3), py = -76 + 24 * ((n - 1) / 3);
    NodePtr swatch;
    if (n == 30) {
      auto im = image(kDraw + "ui/rainbow.png", 24 * 1.15, 24, nullptr, px, py);
      swatch = im;
    } else {
      auto r = std::make_shared<Rect>(22, 22, 4);
      r->x = px;
      r->y = py;
      r->stroke = Color{0.2f, 0.13f, 0.09f, 1};
      r->stroke_width = 1.25;
      if (n == 28) r->gradient = engine::display::Gradient{rgb(def()["gradient_colours"][0][1]), rgb(def()["gradient_colours"][0][0]), 0};
      else if (n == 29) r->gradient = engine::display::Gradient{rgb(def()["gradient_colours"][1][0]), rgb(def()["gradient_colours"][1][1]), 0};
      else r->fill = palette_colour(n);
      swatch = r;
    }
    swatch->name = "swatch_" + std::to_string(n);
    swatch->add_touch_listener([self, n](const engine::TouchEvent& e) {
      // The panel is still visible for a moment while it fades out, so a swatch ignores touches
      // once the stickers are on. Returning true still keeps the touch from starting a stroke on
      // the catcher below.
      if (auto b = self.lock(); b && e.phase == TouchPhase::began && !b->stickers_shown) b->select_colour(n);
      return true;
    });
    panel->insert(swatch);
  }
  layers["front"]->insert(panel);
  colours_panel = panel;
}

void Board::add_stickers_pallete() {
  const double rc = right_column(), H = lib_dimensions::H();
  engine::widgets::ScrollViewOptions o;
  o.id = "stickers";
  o.width = 80;
  o.height = H - 60;
  o.horizontal_scroll_disabled = true;
  o.hide_background = true;
  auto list = engine::widgets::ScrollView::make(engine::widgets::Context(rt(), lib_object::tweens()), o);
  list->name = "stickers";
  list->x = rc - 40;
  list->y = 30 - (H - 60) / 2;
  list->alpha = 0;
  list->is_visible = false;
  // The upper edge of the next sticker. One of height 40 at 35 has its centre at 55, and the next
  // begins at 80, after a gap of 5.
  double top = 35;
  std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
  const Json& sizes = def()["sticker_sizes"];
  for (int n = 1; n <= 30; ++n) {
    const double w = sizes[std::size_t(n - 1)][0].get<double>(), h = sizes[std::size_t(n - 1)][1].get<double>();
    const std::string file = kDraw + "stickers/sticker_" + std::to_string(n) + ".png";
    auto s = image(file, w, h, nullptr, 40, top + h / 2, "sticker_" + std::to_string(n));
    top += h + 5;
    // The listener is kept by the sticker, which the list keeps in turn, so both are held weakly
    // here to avoid a cycle.
    std::weak_ptr<engine::widgets::ScrollView> wl = list;
    std::weak_ptr<Image> ws = s;
    s->add_touch_listener([self, wl, ws, file, w, h](const engine::TouchEvent& e) {
      auto b = self.lock();
      auto l = wl.lock();
      if (!b || !l || !b->stickers_shown) return true;
      if (e.phase == TouchPhase::began) {
        if (auto me = ws.lock()) me->set_focus(e.id);
        return true;
      }
      if (e.phase != TouchPhase::moved) {
        if (auto me = ws.lock()) me->release_focus(e.id);
        return true;
      }
      // The direction of the drag decides what it means: more than 5 sideways pulls out a copy of
      // the sticker, while more than 10 up or down hands the touch to the list for scrolling.
      // Until then nothing happens.
      const double sideways = std::abs(e.x - e.x_start), upright = std::abs(e.y - e.y_start);
      if (sideways > 5) {
        if (auto me = ws.lock()) me->release_focus(e.id);
        auto copy = std::make_shared<Image>(file, w, h);
        copy->name = "sticker_copy";
        // Event positions are on the screen and the front layer is centred on the board, so the
        // board's own position is taken off.
        copy->x = e.x - b->x;
        copy->y = e.y - b->y;
        b->layers["front"]->insert(copy);
        std::weak_ptr<Image> wc = copy;
        copy->add_touch_listener([self, wc](const engine::TouchEvent& ev) {
          auto bb = self.lock();
          auto c = wc.lock();
          // A dropped copy becomes part of the picture but keeps its listener. The "placed" mark
          // stops it from being dragged again.
          if (!bb || !c || c->props.value("placed", false)) return true;
          if (ev.phase == TouchPhase::began) {
            sounds::play_sound("button_sound");
            c->set_focus(ev.id);
          } else if (ev.phase == TouchPhase::moved) {
            c->x = ev.x - bb->x;
            c->y = ev.y - bb->y;
          } else {
            c->release_focus(ev.id);
            c->props["placed"] = true;
            bb->sticker_dropped(c);
          }
          return true;
        });
        // The finger is already down, so the copy would get no began of its own. This one makes it
        // take the focus, and the same drag carries on with the copy.
        copy->dispatch_touch(engine::TouchEvent{e.id, TouchPhase::began, e.x, e.y, e.x, e.y, e.time});
      } else if (upright > 10) {
        l->take_focus(e);
      }
      return true;
    });
    list->insert(s);
  }
  // top stands one gap beyond the last sticker, so the gap of 5 is taken off and a margin of 3
  // added.
  list->set_scroll_height(top - 5 + 3);
  layers["front"]->insert(list);
  stickers_panel = list;
}

// Any overlap of the sticker's box with the paper counts as a hit. The paper's left edge is at
// -125: a sticker 40 wide at x -140 reaches -120 and sticks, at -146 it reaches -126 and does not.
void Board::sticker_dropped(const NodePtr& copy) {
  const double hw = copy->width() / 2, hh = copy->height() / 2;
  const bool over = copy->x + hw > kCanvasX - kCanvas / 2 && copy->x - hw < kCanvasX + kCanvas / 2 &&
                    copy->y + hh > kCanvasY - kCanvas / 2 && copy->y - hh < kCanvasY + kCanvas / 2;
  drawing = false;
  if (!over) {
    // A miss shrinks and fades away. The end callback holds the copy itself, so it lives until the
    // tween is over and is then removed.
    lib_object::tweens().to(copy, {{"alpha", 0}, {"xScale", 0.5}, {"yScale", 0.5}},
                            [copy] {
                              engine::tween::Params p(200, "outSine");
                              p.on_complete = [copy] { copy->remove_self(); };
                              return p;
                            }());
    return;
  }
  // Needed before the sticker is added: it lays down a loaded picture or a pending clear, which
  // would otherwise drop or cover the new step.
  apply_pending_clear();
  copy->remove_self();
  // From board to canvas coordinates, as the copy changes from the front layer to the drawing
  // surface. One at (10, 15) lands in the centre, at (0, 0).
  copy->x -= kCanvasX;
  copy->y -= kCanvasY;
  drawing_snapshot->canvas->insert(copy);
  drawing_snapshot->invalidate_canvas();
  update_snapshot();
  changed = true;
  undo_on->is_visible = true;
  clear_on->is_visible = true;
  sounds::play_sound("draw_sticker");
}

// Fades one panel in and the other out. The panel going out is hidden only at the end of its fade,
// while stickers_shown changes at once and already steers the touches.
void Board::switch_colors_stickers() {
  stickers_shown = !stickers_shown;
  colours_on->is_visible = !stickers_shown;
  stickers_on->is_visible = stickers_shown;
  NodePtr show = stickers_shown ? stickers_panel : colours_panel, hide = stickers_shown ? colours_panel : stickers_panel;
  show->is_visible = true;
  lib_object::tweens().to(show, {{"alpha", 1}}, engine::tween::Params(150));
  engine::tween::Params p(150);
  p.on_complete = [hide] { hide->is_visible = false; };
  lib_object::tweens().to(hide, {{"alpha", 0}}, p);
  // The first time the stickers open on this board, the list jumps down by 500 and glides back to
  // the top within a second, which shows that it can be scrolled.
  if (stickers_shown && !props.value("scroll_hint", false)) {
    props["scroll_hint"] = true;
    if (auto l = std::dynamic_pointer_cast<engine::widgets::ScrollView>(stickers_panel)) {
      l->scroll_to_position(std::nullopt, -500, 0);
      l->scroll_to_position(std::nullopt, 0, 1000);
      sounds::play_sound("shelf_slide");
    }
  }
}

// ---- files ----

NodePtr Board::make_base_picture() {
  const auto dir = docs();
  std::error_code ec;
  if (newest_temp && std::filesystem::is_regular_file(dir / files::temp_name(*newest_temp), ec))
    return std::make_shared<Image>((dir / files::temp_name(*newest_temp)).string(), kCanvas, kCanvas);
  const int v = files.versions[std::size_t(id - 1)];
  if (v > 0 && std::filesystem::is_regular_file(dir / files::picture_name(id, v), ec))
    return std::make_shared<Image>((dir / files::picture_name(id, v)).string(), kCanvas, kCanvas);
  const Json& base = def()["board_pictures"][std::size_t(id - 1)];
  auto tree = std::make_shared<Image>("images/outside/tree_" + std::to_string(id) + ".png", 0.9 * base[0].get<double>(),
                                      0.9 * base[1].get<double>());
  tree->y = 24.75;
  return tree;
}

// Puts the board back to a freshly loaded picture, on opening and again after a resume. The steps
// and a running stroke are dropped, so on a resume what was painted since the last temporary
// picture is not brought back.
void Board::reset_scene() {
  pending_clear = false;
  if (base_picture) base_picture->remove_self();
  base_picture.reset();
  cancel_timer("saving_after_no_touch");
  undo_on->is_visible = false;
  clear_on->is_visible = true;
  if (stroke) stroke->remove_self();
  stroke.reset();
  base_picture = make_base_picture();
  base_picture->name = "base_picture";
  layers["snapshots"]->insert(base_picture);
  on_reset_scene();
}

bool Board::write_layer_png(const std::string& name) {
  // The snapshots layer as it shows, through a surface of its own.
  auto& layer = *layers["snapshots"];
  auto shot = surface(Snapshot::CanvasMode::discard, "temp_shot");
  // A copy of the child list, because inserting a node elsewhere takes it out of the layer and
  // would upset a loop over the layer's own children.
  std::vector<NodePtr> parts(layer.children().begin(), layer.children().end());
  for (auto& p : parts) shot->canvas->insert(p);
  shot->invalidate_canvas();
  auto px = read_now(*shot);
  // Put back only after the pixels are read, and in the same order, so that the layer's stacking
  // is unchanged.
  for (auto& p : parts) layer.insert(p);
  const std::string bytes = engine::display::encode_png(px);
  if (bytes.empty() || !engine::native::write_file_atomic(docs() / name, bytes)) {
    LOG.always("cannot write " + name);
    return false;
  }
  return true;
}

// Writes the present picture and moves the two numbers undo uses. Picking the eraser may write 5,
// so both are 5; after rubbing, 6 is written with keep_previous, so newest_temp is 6 and
// previous_temp stays 5, the state undo loads. If the write fails both keep their values.
void Board::save_temp_snapshot(bool keep_previous) {
  const auto dir = docs();
  std::error_code ec;
  if (previous_temp) std::filesystem::remove(dir / files::temp_name(*previous_temp - 1), ec);
  ++temp_counter;
  const std::string name = files::temp_name(temp_counter);
  if (!write_layer_png(name)) return;
  // The list is written too, so that temporary pictures left behind by a session that ended early
  // can be found and deleted when the overlay next opens.
  files.temporaries.push_back(name);
  files::write_list(dir, files);
  previous_temp = keep_previous && newest_temp ? newest_temp : std::optional<int>(temp_counter);
  newest_temp = temp_counter;
}

bool Board::save() {
  // A clear does not set changed, but its white sheet counts as a step, so a canvas that was only
  // cleared is saved as well. False means that nothing was written.
  if (!changed && undo_steps() == 0) return false;
  const int old = files.versions[std::size_t(id - 1)];
  const int version = files::next_version(old);
  commit_base_picture();
  // Flattens all remaining steps, since only final_snapshot goes into the file.
  update_snapshot(0);
  // The picture over the white sheet, composed in the saving surface.
  auto& snaps = *layers["snapshots"];
  // Noted before final_snapshot moves into the saving surface, which takes it out of its layer. It
  // goes back to this place, below drawing_snapshot.
  const int final_at = snaps.index_of(final_snapshot.get());
  // The white sheet goes in first, so that places the eraser left transparent are white in the
  // file. Both nodes return to their layers after the pixels are read.
  saving_snapshot->canvas->insert(snapshot_bg);
  saving_snapshot->canvas->insert(final_snapshot);
  saving_snapshot->invalidate_canvas();
  auto px = read_now(*saving_snapshot);
  layers["image_bg"]->insert(snapshot_bg);
  snaps.insert(std::size_t(std::max(0, final_at)), final_snapshot);
  const auto dir = docs();
  const std::string file = files::picture_name(id, version);
  const std::string bytes = engine::display::encode_png(px);
  // The new version goes in beside the old one; the list follows, and only then does the old
  // picture go, so a failed write keeps the old picture and its entry.
  if (bytes.empty() || !engine::native::write_file_atomic(dir / file, bytes)) {
    LOG.always("the painting could not be written; the old picture is kept: " + file);
    return false;
  }
  files.versions[std::size_t(id - 1)] = version;
  if (!files::write_list(dir, files)) {
    // The list on disk still names the old version, so the one in memory is set back and the new
    // file removed. When both have the same number there is only one file, and it is kept.
    files.versions[std::size_t(id - 1)] = old;
    std::error_code ec;
    if (old != version) std::filesystem::remove(dir / file, ec);
    LOG.always("the painting list could not be written; the old picture is kept");
    return false;
  }
  if (old > 0 && old != version) {
    std::error_code ec;
    std::filesystem::remove(dir / files::picture_name(id, old), ec);
  }
  // Posted only once both the picture and the list are on disk, so a failed save does not count
  // for the challenge.
  rt().bus().post("daily_challenge", Json{{"task", "picture_painted"}});
  return true;
}

void Board::exit_pressed() {
  // The flag stays set through the bounce and the question, so a second press cannot open a second
  // dialog. Only a "no" clears it.
  if (isPressed) return;
  isPressed = true;
  sounds::play_sound("button_sound");
  auto exit = items["exit_button"];
  std::weak_ptr<Board> self = std::static_pointer_cast<Board>(shared_from_this());
  ui_effects::BounceParams p;
  p.scales = {0.9, 1.05, 1};
  p.times = {80, 100, 80};
  p.name = "transition";
  p.callback = [self] {
    auto b = self.lock();
    auto& hud = home_lib_interface::main_interface();
    if (!b || b->destroyed()) return;
    auto answer = [self](bool yes) {
      auto bb = self.lock();
      if (!bb || bb->destroyed()) return;
      if (yes) {
        // Saved before leaving, as on_leave starts closing the overlay and the scene beneath is
        // then told to look at its pictures again.
        bb->save();
        if (bb->on_leave) bb->on_leave();
      } else {
        bb->isPressed = false;
      }
    };
    // Without an interface to ask through, the answer is taken as yes: the picture is saved and
    // the overlay closes.
    if (hud) hud->show_want_to_exit_dialog(true, answer);
    else answer(true);
  };
  ui_effects::bounce(exit, p);
}

// ---- the overlay scene ----

void DrawingScene::create(const engine::scene::SceneEvent& e) {
  auto list = files::read_list(docs());
  // Clears away temporary pictures left by an earlier session. It has to run before Board::make,
  // which reads the list for itself.
  files::delete_temp_files(docs(), list);
  int slot = 1;
  // A missing or non-integer id opens slot 1, and others are brought into range, because the board
  // uses id - 1 as an index unchecked.
  if (e.params.is_object() && e.params.contains("id") && e.params["id"].is_number_integer())
    slot = std::clamp(e.params["id"].get<int>(), 1, files::kSlots);
  parent_ = e.parent;
  if (board) board->destroy();
  board = Board::make(slot);
  std::weak_ptr<Board> wb = board;
  board->on_leave = [] {
    if (globals().composer) globals().composer->hide_overlay("fade", 400);
  };
  view()->insert(board);
  // This listener and the next hold the scene by a plain pointer, so destroy has to remove both
  // before the scene goes away.
  back_listener_ = rt().bus().add("DrawingBackButton", [this](Json&) { DrawingBackButton(); });
  app_listener_ = rt().on_app_event([this](engine::AppEvent ev) {
    if (!board) return;
    // Going into the background drops the stroke under the finger instead of finishing it, since
    // the end of that touch may never arrive. The focus is released, so the next touch starts
    // fresh.
    if (ev == engine::AppEvent::suspend) {
      board->cancel_timer("saving_after_no_touch");
      if (board->catcher_focus) board->catcher->release_focus(board->catcher_touch);
      board->catcher_focus = false;
      if (board->stroke) board->stroke->remove_self();
      board->stroke.reset();
      board->drawing = false;
      board->points.clear();
      board->trail.clear();
    } else if (ev == engine::AppEvent::resume) {
      if (utils::text_field(globals().zerilo_settings, "targetPlatform") != "itunes") board->reset_scene();
    }
  });
}

// The interface gets the button first, and if it used the press, drawing goes on. Otherwise a
// running stroke is ended with a made-up touch at its last position, so that it is part of the
// picture, and the exit question follows.
void DrawingScene::DrawingBackButton() {
  if (home_lib_interface::onBackButtonPressed(true)) {
    if (auto& hud = home_lib_interface::main_interface()) hud->enable(true);
    return;
  }
  if (board) {
    if (board->catcher_focus)
      board->touch(engine::TouchEvent{board->catcher_touch, TouchPhase::ended, board->last_touch_x, board->last_touch_y,
                                      board->last_touch_x, board->last_touch_y, 0});
    board->exit_pressed();
    return;
  }
  if (globals().composer) globals().composer->hide_overlay("fade", 400);
}

// The scene beneath is told in the will phase, when the file is already written. The board itself
// stays until the later phase, so it can still be seen during the fade.
void DrawingScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    // Takes the parent from this event, else the one kept from create, else the current scene. The
    // cast gives null for a scene that is no DrawingParent, and then no one is told.
    engine::scene::Scene* under = e.parent ? e.parent : parent_;
    if (!under && globals().composer) under = globals().composer->current();
    if (auto* parent = dynamic_cast<DrawingParent*>(under)) parent->back_from_drawing();
    return;
  }
  if (board) board->destroy();
  board.reset();
}

// Removes the temporary pictures and both listeners. The ids are set to 0, and hide may already
// have dropped the board, so each part is checked before use.
void DrawingScene::destroy(const engine::scene::SceneEvent&) {
  auto list = files::read_list(docs());
  files::delete_temp_files(docs(), list);
  if (back_listener_) rt().bus().remove(back_listener_);
  if (app_listener_) rt().remove_app_listener(app_listener_);
  back_listener_ = app_listener_ = 0;
  if (board) board->destroy();
  board.reset();
}

void register_scene(engine::scene::SceneManager& composer) {
  // Registering twice does nothing. The factory makes a new scene each time it is called, so no
  // board is carried over from one opening to the next through it.
  if (!composer.has_scene("home_gallery_drawing"))
    composer.register_scene("home_gallery_drawing", [] { return std::make_shared<DrawingScene>(); });
}

}  // namespace game::home_gallery_drawing
