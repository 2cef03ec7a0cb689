// The surf race's course: its table, the pooled objects, the scroll and the upkeep that lays
// sections, fill rows, the shore with its decorations, waves, sharks and fish.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/surf_race/surf_race.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_surf_race {

namespace d = engine::display;
namespace ph = engine::physics;
using minigame_scene::tween;

namespace {
constexpr const char* kPrefix = "MINIGAME SURF RACE";
constexpr const char* kTable = "data/minigames/minigame_surf_race.json";

using minigame_scene::static_def;
using minigame_scene::world;
constexpr minigame_scene::Kit mini{kPrefix, ""};

// Gathers what read_tables finds wrong in the shared error string without stopping the read. A bad
// text comes back empty and a bad image is left out of its list, so one pass still goes through
// the whole document.
struct Reader {
  std::string& error;
  // Only the first fault is kept: once error holds a message, later calls change nothing, so the
  // text names the earliest bad field and not one that follows from it.
  void fault(const std::string& what) {
    if (error.empty()) error = std::string(kTable) + ": " + what;
  }
  double number(const Json& j, const char* key, double fallback, const std::string& where) {
    return table_number(j, key, fallback, error, std::string(kTable) + ": " + where + ".");
  }
  std::string text(const Json& j, const char* key, const std::string& where) {
    const std::string s = utils::text_field(j, key);
    if (s.empty()) fault(where + "." + key + " is not a text");
    return s;
  }
  // [key, file, width, height, x?, y?]
  std::vector<Look> looks(const Json& list, const std::string& where, const std::string& folder) {
    std::vector<Look> out;
    if (!list.is_array() || list.empty()) fault(where + " has no images");
    for (const auto& l : list.is_array() ? list : Json::array()) {
      if (!l.is_array() || l.size() < 4 || !l[0].is_string() || !l[1].is_string() || !l[2].is_number() || !l[3].is_number()) {
        fault(where + " has an image that is not [key, file, width, height]");
        continue;
      }
      Look k{l[0].get<std::string>(), l[1].get<std::string>(), l[2].get<double>(), l[3].get<double>()};
      // A bare file name, or one that starts with "sprite_", is taken to lie in the given folder;
      // any other path with a slash stays as written. With the folder "img/", "a.png" becomes
      // "img/a.png" and "sprite_b/a.png" becomes "img/sprite_b/a.png", while "other/a.png" is
      // kept.
      if (k.file.find('/') == std::string::npos || k.file.rfind("sprite_", 0) == 0) k.file = folder + k.file;
      if (l.size() > 4 && l[4].is_number()) k.x = l[4].get<double>();
      if (l.size() > 5 && l[5].is_number()) k.y = l[5].get<double>();
      out.push_back(k);
    }
    return out;
  }
};

// Builds a sheet's frame list from a regular grid, row by row. The columns list gives the x of
// each column and the rows are row_step apart from top: with 3 columns, frame index 4 lands in row
// 1, column 1. Without columns there is one frame a row at x 0, and per_row is held at 1 or more
// so that the division can't be by zero.
Json grid_layout(const Json& g, double sheet_w, double sheet_h) {
  Json frames = Json::array();
  const int count = g.value("count", 0);
  const Json cols = g.value("columns", Json::array());
  const double w = g.value("width", 0.0), h = g.value("height", 0.0), top = g.value("top", 0.0), step = g.value("row_step", 0.0);
  const int per_row = std::max<int>(1, static_cast<int>(cols.size()));
  for (int i = 0; i < count; ++i) {
    const int row = i / per_row, col = i % per_row;
    frames.push_back({{"x", cols.empty() ? 0.0 : cols[static_cast<std::size_t>(col)].get<double>()},
                      {"y", top + row * step},
                      {"width", w},
                      {"height", h}});
  }
  return {{"frames", frames}, {"sheetContentWidth", sheet_w}, {"sheetContentHeight", sheet_h}};
}
}  // namespace

// Both limits start at 0, the x where the section joins the course, so min_x <= 0 <= max_x
// whatever the points are. A section whose points run from 20 to 90 gets 0 to 90. next_section
// relies on this to keep the joining point and the objects inside the water as well as the path.
void section_extent(Section& s) {
  s.min_x = 0;
  s.max_x = 0;
  for (const auto& p : s.paths) {
    s.min_x = std::min(s.min_x, p.x);
    s.max_x = std::max(s.max_x, p.x);
  }
  for (const auto& o : s.objects) {
    s.min_x = std::min(s.min_x, o.x);
    s.max_x = std::max(s.max_x, o.x);
  }
}

// Turns the JSON document into Tables. Faults go to t.error by way of the Reader, which holds a
// reference to it, so a caller has to look at error before it uses the rest. Only a document that
// isn't an object ends the read at once.
Tables read_tables(const Json& doc) {
  Tables t;
  Reader r{t.error};
  if (!doc.is_object()) {
    r.fault("missing or not an object");
    return t;
  }
  const Json c = doc.value("constants", Json::object());
  t.images = r.text(c, "images", "constants");
  t.lives = static_cast<int>(r.number(c, "lives", 3, "constants"));
  t.start_speed = r.number(c, "start_speed", 3, "constants");
  t.top_speed = r.number(c, "top_speed", 5, "constants");
  t.speed_rise = r.number(c, "speed_rise", 0.0003, "constants");
  t.bonus_decay = r.number(c, "bonus_decay", 0.005, "constants");
  t.surfer_line = r.number(c, "surfer_line", 100, "constants");
  t.distance_points = r.number(c, "distance_points", 10, "constants");
  t.distance_every = r.number(c, "distance_every", 500, "constants");
  t.star_base = r.number(c, "star_points_base", 5, "constants");
  t.star_per_speed = r.number(c, "star_points_per_speed", 2.5, "constants");
  t.life_loss_wait = r.number(c, "life_loss_wait", 1000, "constants");
  t.game_over_wait = r.number(c, "game_over_wait", 1000, "constants");
  t.blink_tick = r.number(c, "blink_tick", 250, "constants");
  t.blink_ticks = static_cast<int>(r.number(c, "blink_ticks", 12, "constants"));
  t.record_file = r.text(c, "record_file", "constants");

  const Json s = doc.value("sounds", Json::object());
  t.ambience = r.text(s, "ambience", "sounds");
  t.ambience_fade = r.number(s, "ambience_fade_in", 2000, "sounds");
  t.move = r.text(s, "move", "sounds");
  t.touch = r.text(s, "touch", "sounds");
  t.restart = r.text(s, "restart", "sounds");
  t.star = r.text(s, "star", "sounds");
  t.speed = r.text(s, "speed", "sounds");
  for (const auto& n : s.value("crash", Json::array()))
    if (n.is_string()) t.crash.push_back(n.get<std::string>());
  if (t.crash.empty()) r.fault("sounds.crash has no names");

  const Json m = doc.value("markers", Json::object());
  // Reads one record marker. The colour is given as three numbers from 0 to 255 and scaled to 0 to
  // 1, so 51 becomes 0.2; the alpha is fixed at 1. A colour of another shape is a fault and leaves
  // the marker's colour as it was.
  auto marker = [&](const char* key, Marker& mk) {
    const Json j = m.value(key, Json::object());
    const Json col = j.value("colour", Json::array());
    if (col.is_array() && col.size() == 3 && col[0].is_number() && col[1].is_number() && col[2].is_number())
      mk.colour = {col[0].get<float>() / 255, col[1].get<float>() / 255, col[2].get<float>() / 255, 1};
    else
      r.fault(std::string("markers.") + key + ".colour is not a colour");
    mk.line_y = r.number(j, "line_y", 0, std::string("markers.") + key);
    mk.label_y = r.number(j, "label_y", 0, std::string("markers.") + key);
    mk.inset = r.number(j, "inset", 3, std::string("markers.") + key);
  };
  marker("best", t.best);
  marker("last", t.last);
  t.marker_line_height = r.number(m, "line_height", 2, "markers");
  t.marker_label_size = r.number(m, "label_size", 12, "markers");

  const Json k = doc.value("kinds", Json::object());
  const Json island = k.value("island", Json::object());
  t.island_look = r.looks(island.value("look", Json()), "kinds.island", t.images);
  t.island_radius = r.number(island, "circle", 47, "kinds.island");
  // The variants are keyed "1" and "2" in the table and keep those numbers as indices here;
  // add_stone and add_buoy bring any other variant back to 1 for that reason. A stone can have
  // several outlines, each of which becomes a polygon of its body, while a buoy has a single
  // circle.
  for (const char* kind : {"stone", "buoy"}) {
    const Json v = k.value(kind, Json::object()).value("variants", Json::object());
    for (int i = 1; i <= 2; ++i) {
      const std::string key = std::to_string(i), where = std::string("kinds.") + kind + "." + key;
      const Json row = v.value(key, Json::object());
      auto looks = r.looks(row.value("look", Json()), where, t.images);
      if (std::string(kind) == "stone") {
        t.stone_look[i] = looks;
        for (const auto& o : row.value("outlines", Json::array()))
          if (o.is_string()) t.stone_outlines[i].push_back(o.get<std::string>());
        if (t.stone_outlines[i].empty()) r.fault(where + " has no outlines");
      } else {
        t.buoy_look[i] = looks;
        t.buoy_radius[i] = r.number(row, "circle", 16, where);
      }
    }
  }
  const Json boat = k.value("boat", Json::object());
  {
    // The post and the hull are single images, so each is wrapped in a one-element array to go
    // through the same checks as the image lists. The result is empty when the image is bad, hence
    // the tests before index 0 is read.
    auto post = r.looks(Json::array({boat.value("post", Json())}), "kinds.boat.post", t.images);
    auto hull = r.looks(Json::array({boat.value("hull", Json())}), "kinds.boat.hull", t.images);
    if (!post.empty()) t.post = post[0];
    if (!hull.empty()) t.hull = hull[0];
    t.rope_height = r.number(boat, "rope_height", 1, "kinds.boat");
    t.rope_width = r.number(boat, "rope_width", 50, "kinds.boat");
    t.post_radius = r.number(boat, "post_circle", 7, "kinds.boat");
  }
  t.shore_x = r.number(k, "shore_x", 318.5, "kinds");
  {
    const Json mid = k.value("shore_middle", Json::object());
    const Json box = mid.value("box", Json()), off = mid.value("box_offset", Json());
    if (box.is_array() && box.size() == 2 && off.is_array() && off.size() == 2) {
      t.shore_box_w = box[0].get<double>();
      t.shore_box_h = box[1].get<double>();
      t.shore_box_dx = off[0].get<double>();
      t.shore_box_dy = off[1].get<double>();
    } else {
      r.fault("kinds.shore_middle needs its box and offset");
    }
  }
  const Json star = k.value("star", Json::object());
  t.star_look = r.looks(star.value("look", Json()), "kinds.star", t.images);
  t.star_radius = r.number(star, "circle", 13, "kinds.star");
  const Json sp = k.value("speed_1", Json::object());
  t.speed_look = r.looks(sp.value("look", Json()), "kinds.speed_1", t.images);
  t.speed_radius = r.number(sp, "circle", 13, "kinds.speed_1");
  t.speed_circle_alpha = r.number(sp, "circle_alpha", 0.7, "kinds.speed_1");
  t.sparkle_image = utils::text_field(k.value("sparkle", Json::object()), "image", t.sparkle_image);

  // The object is kept in a named copy because items() only refers to it: a temporary from
  // doc.value() could be gone before the loop reads its first entry. The same holds for the
  // outlines, sheets and ripples below.
  const Json object_images_doc = doc.value("object_images", Json::object());
  for (const auto& [name, v] : object_images_doc.items()) {
    Look l{name, utils::text_field(v, "image"), r.number(v, "width", 0, "object_images." + name),
           r.number(v, "height", 0, "object_images." + name)};
    if (l.file.empty() || l.width <= 0 || l.height <= 0) r.fault("object_images." + name + " needs an image and a size");
    t.object_images[name] = l;
  }
  // add_shore and place_object fetch these looks with at(), which throws on an unknown name, so a
  // gap in the table is reported here and not in the middle of a run.
  for (const char* need : {"palm", "parasol", "towel", "pier", "wave", "shore_bottom", "shore_middle", "shore_up"})
    if (!t.object_images.count(need)) r.fault(std::string("object_images lacks ") + need);

  const Json object_outlines_doc = doc.value("object_outlines", Json::object());
  for (const auto& [name, v] : object_outlines_doc.items()) {
    std::vector<double> pts;
    for (const auto& n : v)
      if (n.is_number()) pts.push_back(n.get<double>());
    // An outline is a flat list of x, y pairs, so a polygon needs an even count and at least three
    // points, which is six numbers. Entries that aren't numbers are dropped before the count is
    // taken.
    if (pts.size() < 6 || pts.size() % 2) r.fault("object_outlines." + name + " is not a polygon");
    t.outlines[name] = pts;
  }
  for (const char* need : {"shore_up", "shore_bottom", "player", "boat", "stone1", "stone2_1", "stone2_2"})
    if (!t.outlines.count(need)) r.fault(std::string("object_outlines lacks ") + need);

  const Json sheets_doc = doc.value("sheets", Json::object());
  for (const auto& [name, v] : sheets_doc.items()) {
    SheetDef sd;
    sd.image = t.images + utils::text_field(v, "image");
    const double w = r.number(v, "width", 0, "sheets." + name), h = r.number(v, "height", 0, "sheets." + name);
    // A sheet gives its frames either as a grid or as a list of [x, y, width, height]. Both end in
    // the same layout form, so the code that makes the image sheet needn't know which was used.
    // List entries of another shape are dropped, and a sheet left with no frames is a fault.
    if (v.contains("grid")) {
      sd.layout = grid_layout(v["grid"], w, h);
    } else {
      Json frames = Json::array();
      for (const auto& f : v.value("frames", Json::array()))
        if (f.is_array() && f.size() == 4) frames.push_back({{"x", f[0]}, {"y", f[1]}, {"width", f[2]}, {"height", f[3]}});
      sd.layout = {{"frames", frames}, {"sheetContentWidth", w}, {"sheetContentHeight", h}};
    }
    sd.sequence = v.value("sequence", Json::object());
    if (sd.layout["frames"].empty() || !sd.sequence.contains("name")) r.fault("sheets." + name + " has no frames or sequence");
    t.sheets[name] = sd;
  }
  for (const char* need : {"fish_1", "fish_2", "shark", "splash", "speed"})
    if (!t.sheets.count(need)) r.fault(std::string("sheets lacks ") + need);

  const Json ripples_doc = doc.value("ripples", Json::object());
  for (const auto& [name, v] : ripples_doc.items())
    t.ripples[name] = {r.number(v, "time", 1500, "ripples." + name), r.number(v, "scale", 1.25, "ripples." + name),
                       r.number(v, "alpha", 1, "ripples." + name)};

  const Json rows = doc.value("sections", Json::array());
  // The count is fixed because rows refer to each other by number: a next entry is a row from 1 to
  // 30, and next_section takes sections[n - 1]. Adding or removing a row means changing this test
  // and the range test on the next entries, and renumbering the entries that point past it.
  if (!rows.is_array() || rows.size() != 30) r.fault("sections is not thirty rows");
  int n = 0;
  for (const auto& row : rows.is_array() ? rows : Json::array()) {
    ++n;
    const std::string where = "sections row " + std::to_string(n);
    Section sec;
    for (const auto& p : row.value("paths", Json::array())) {
      if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
        sec.paths.push_back({p[0].get<double>(), p[1].get<double>()});
      else
        r.fault(where + " has a path point that is not (x, y)");
    }
    for (const auto& o : row.value("objects", Json::array())) {
      SectionObject so;
      const Json ty = o.value("type", Json());
      // The type may be one kind or a list of kinds. Both fill so.kinds, and section_object_step
      // draws one of them each time the section is laid, so the same row can show a stone on one
      // pass and a buoy on another.
      if (ty.is_string()) so.kinds.push_back(ty.get<std::string>());
      for (const auto& e : ty.is_array() ? ty : Json::array())
        if (e.is_string()) so.kinds.push_back(e.get<std::string>());
      for (const auto& kind : so.kinds)
        if (kind != "island" && kind != "stone" && kind != "buoy" && kind != "boat") r.fault(where + " has an object of kind " + kind);
      if (so.kinds.empty()) r.fault(where + " has an object without a kind");
      so.x = r.number(o, "x", 0, where);
      so.y = r.number(o, "y", 0, where);
      so.must = o.value("must", false);
      so.random_x = o.value("random_x", 0.0);
      so.random_y = o.value("random_y", 0.0);
      sec.objects.push_back(so);
    }
    for (const auto& e : row.value("next", Json::array())) {
      // A bad next entry is only logged and left out, since the row still works with its other
      // entries. It becomes a fault when no entry is left, as the row would then lead nowhere.
      if (e.is_number_integer() && e.get<int>() >= 1 && e.get<int>() <= 30)
        sec.next.push_back(e.get<int>());
      else
        engine::log::always(kPrefix, where + ": a next entry " + e.dump() + " is not a row from 1 to 30, skipped");
    }
    if (sec.next.empty()) r.fault(where + " has no next rows");
    section_extent(sec);
    t.sections.push_back(sec);
  }
  return t;
}

const Tables& tables() {
  return minigame_scene::cached_tables<Tables>(kTable, kPrefix, [](const Json& doc) { return read_tables(doc); });
}

// Boxes are given by their centre and full size, and touching edges count as an overlap: two boxes
// 80 wide overlap with centres up to and including 80 apart.
bool boxes_overlap(const Box& a, const Box& b) {
  return std::abs(a.x - b.x) <= (a.width + b.width) / 2 && std::abs(a.y - b.y) <= (a.height + b.height) / 2;
}

// ---- the pieces ----

ph::BodyPtr Piece::body() const {
  if (!globals().rt || !world().running()) return nullptr;
  return world().body_of(this);
}

// Stars and speed pick-ups stay sensors whatever is asked, so the surfer passes through them. This
// lets place_object and add_shore ask for a solid piece without looking at its type.
void Piece::set_solid(bool solid) {
  if (type == "star" || type == "speed_1") solid = false;
  if (auto b = body()) b->set_sensor(!solid);
}

// The piece's box in its parent's coordinates, given by its centre. Obstacles are built from
// several pictures that needn't be centred on the piece, such as a boat's hull beside its post, so
// their drawn bounds are measured and the centre is moved to match. Other pieces use the size of
// their "image" item around x and y, and without one the box has no size.
Box Piece::box() const {
  if (type == "island" || type == "stone" || type == "buoy" || type == "boat") {
    const auto b = bounds_under(engine::display::Affine{1, 0, 0, 1, 0, 0});
    return {x + (b.x_min + b.x_max) / 2, y + (b.y_min + b.y_max) / 2, b.x_max - b.x_min, b.y_max - b.y_min};
  }
  double w = 0, h = 0;
  if (auto it = items.find("image"); it != items.end() && it->second) {
    w = it->second->width();
    h = it->second->height();
  }
  return {x, y, w, h};
}

// Runs when a pick-up is taken, and has to count once even if the contact is reported again. A
// speed piece uses its own alpha as the mark, which add_speed sets back to 1; a star uses picked,
// which add_star clears. Neither is recycled here: the unseen piece scrolls on and goes to its
// pool past the bottom.
void Piece::pickup() {
  auto g = game.lock();
  if (!g) return;
  const Tables& t = tables();
  if (type == "speed_1") {
    if (alpha <= 0) return;
    alpha = 0;
    // Halving before adding 2 makes repeated pick-ups worth less and less: from 0 the bonus goes
    // to 2, 3, 3.5 and so on, and never reaches 4.
    g->speed_bonus = g->speed_bonus / 2 + 2;
    g->sound(t.speed);
    return;
  }
  if (type != "star" || picked) return;
  picked = true;
  g->sound(t.star);
  auto self = std::static_pointer_cast<Piece>(shared_from_this());
  if (auto s = items["star"]) {
    cancel_transition("star");
    transitions.set("star", tween(s, {{"xScale", 1.1}, {"yScale", 1.1}, {"alpha", 0}}, 50, "inSine"));
  }
  if (auto s = items["shadow"]) {
    cancel_transition("shadow");
    transitions.set("shadow", tween(s, {{"alpha", 0}}, 50, "outSine"));
  }
  // The sparkle.
  auto sp = g->place_object(g->layers["stars"], "sparkle", x, y + 10);
  if (sp) {
    std::weak_ptr<Piece> ws = sp;
    std::weak_ptr<MinigameSurfRace> wg = g;
    // The fade sits in the "transition" slot, the one recycle_object cancels, so a sparkle can't
    // go back to its pool with a fade still acting on it. The weak pointers let the callback do
    // nothing if the piece or the game has gone by then.
    sp->transitions.set("transition", tween(sp, {{"alpha", 0}}, 100, "", [ws, wg] {
                          auto s = ws.lock();
                          auto gg = wg.lock();
                          if (s && gg && !gg->destroyed()) gg->recycle_object(s);
                        }, 750));
  }
  g->add_star_points(x, y);
}

// ---- making and taking ----

d::ImageSheetPtr MinigameSurfRace::sheet(const std::string& name) {
  if (auto it = sheets_.find(name); it != sheets_.end()) return it->second;
  const Tables& t = tables();
  d::ImageSheetPtr s;
  if (name == "sparkle")
    s = d::ImageSheet::make(t.sparkle_image, sprite_sheets_def::getSparkleParticlesData());
  else if (auto it = t.sheets.find(name); it != t.sheets.end())
    s = d::ImageSheet::make(it->second.image, it->second.layout);
  sheets_[name] = s;
  return s;
}

namespace {
std::shared_ptr<d::Image> picture(const Look& l, const std::string& key = {}) {
  auto i = std::make_shared<d::Image>(l.file, l.width, l.height);
  i->name = key.empty() ? l.key : key;
  i->x = l.x;
  i->y = l.y;
  return i;
}
void add_to(Piece& p, const std::shared_ptr<d::Node>& n, const std::string& key) {
  p.insert(n);
  p.items[key] = n;
}
// Fixtures of the obstacles, shore pieces and pick-ups pass through here and share the group index
// -1, so a change of filter in this place reaches all of them. Pick-ups and islands add sensor()
// to the result themselves.
ph::FixtureDef solid(ph::FixtureDef f) {
  ph::Filter filter;
  filter.group_index = -1;
  return f.with(0, 0, 0).with_filter(filter);
}
}  // namespace

// Makes an empty piece and enters it in items under its type and a running number, such as
// "star_12". The number never repeats, so a new piece can't displace an older one, and the entry
// keeps the piece alive while it waits in a pool outside the visible groups.
PiecePtr MinigameSurfRace::make_piece(const std::string& type) {
  auto p = std::make_shared<Piece>();
  p->type = type;
  p->name = type;
  p->props["type"] = type;
  p->game = std::static_pointer_cast<MinigameSurfRace>(shared_from_this());
  items[type + "_" + std::to_string(++course.made)] = p;
  return p;
}

// Takes a piece out of its type's pool, or returns null when there is none, which tells the caller
// to make one. With a colour only a piece of that colour will do, even if others wait; with random
// each pooled piece is equally likely; otherwise the one that has waited longest comes first. The
// piece still has its old place, alpha and parent, so the caller must set these.
PiecePtr MinigameSurfRace::take(const std::string& type, std::optional<int> colour, bool random) {
  auto it = course.pools.find(type);
  if (it == course.pools.end() || it->second.empty()) return nullptr;
  auto& pool = it->second;
  std::size_t i = 0;
  if (colour) {
    auto f = std::find_if(pool.begin(), pool.end(), [&](const PiecePtr& p) { return p->color == *colour; });
    if (f == pool.end()) return nullptr;
    i = static_cast<std::size_t>(f - pool.begin());
  } else if (random) {
    i = static_cast<std::size_t>(rnd(1, static_cast<long long>(pool.size())) - 1);
  }
  PiecePtr p = pool[i];
  pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  return p;
}

// Puts a piece back in its type's pool. The search comes first because a piece entered twice could
// later be handed out as two objects. Its body becomes a sensor so that it blocks nothing while it
// waits, and the move to the recycle layer takes it out of the groups that scroll and the overlap
// tests walk.
void MinigameSurfRace::recycle_object(const PiecePtr& p) {
  if (!p || p->type.empty()) return;
  auto& pool = course.pools[p->type];
  if (std::find(pool.begin(), pool.end(), p) != pool.end()) return;
  if (auto b = p->body()) b->set_sensor(true);
  p->cancel_transition("transition");
  if (auto r = layers["recycle"]) r->insert(p);
  pool.push_back(p);
}

// Starts the endless ripple of the "circle" picture, for types listed in the ripples table. Each
// round puts the circle back to its first size and alpha, then grows and fades it. It is started
// only when a piece is made: recycle_object leaves the "ripple" slot alone, so the ripple runs on
// through the pool.
void MinigameSurfRace::animate(const PiecePtr& p) {
  const Tables& t = tables();
  auto it = t.ripples.find(p->type);
  auto circle = p->items["circle"];
  if (it == t.ripples.end() || !circle) return;
  const Ripple r = it->second;
  circle->alpha = r.alpha;
  circle->x_scale = circle->y_scale = 1;
  std::weak_ptr<Piece> w = p;
  auto once = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> wonce = once;
  *once = [w, r, wonce] {
    auto q = w.lock();
    auto c = q ? q->items["circle"] : nullptr;
    if (!q || !c || q->destroyed()) return;
    c->alpha = r.alpha;
    c->x_scale = c->y_scale = 1;
    auto again = wonce.lock();
    q->transitions.set("ripple", tween(c, {{"xScale", r.scale}, {"yScale", r.scale}, {"alpha", 0}}, r.time, "outSine", [again] {
                         if (again) (*again)();
                       }));
  };
  p->ripple = once;
  (*once)();
}

// ---- the obstacles ----

PiecePtr MinigameSurfRace::add_boat(double x, double y, std::optional<int> colour) {
  const Tables& t = tables();
  PiecePtr p = take("boat", std::nullopt, true);
  if (!p) {
    p = make_piece("boat");
    p->color = colour.value_or(static_cast<int>(rnd(1, 3)));
    Look hull = t.hull;
    hull.file = t.hull.file + std::to_string(p->color) + ".png";
    auto line = std::make_shared<d::Rect>(t.rope_width, t.rope_height);
    line->name = "line";
    line->anchor_x = 0;
    line->fill = {0.36f, 0.25f, 0.15f, 1};
    add_to(*p, line, "line");
    add_to(*p, picture(t.post), "post");
    auto h = picture(hull, "boat");
    h->anchor_x = 1;
    add_to(*p, h, "boat");
  }
  p->x = x;
  p->y = y;
  group("land")->insert(p);
  boat_reset(p);
  return p;
}

// Gives the boat a new random pose each time it is placed. Since the hull moves and turns relative
// to the post, the rope and the body's shapes both depend on the pose and have to be made afresh.
void MinigameSurfRace::boat_reset(const PiecePtr& p) {
  const Tables& t = tables();
  auto hull = p->items["boat"];
  auto line = p->items["line"];
  if (!hull || !line) return;
  hull->x = -static_cast<double>(rnd(10, 30));
  hull->y = static_cast<double>(rnd(1, 30) - 15);
  hull->rotation = static_cast<double>(rnd(1, 20) - 10);
  // The rope from the hull's bow point to the post.
  auto to_boat = [&](double hx, double hy, double& bx, double& by) {
    const auto m = hull->local_transform();
    bx = m.a * hx + m.c * hy + m.tx;
    by = m.b * hx + m.d * hy + m.ty;
  };
  double rx = 0, ry = 0;
  to_boat(33, -2, rx, ry);
  // The rope starts at (rx, ry) and ends at (0, 2) by the post. With rx = -30 and ry = -2 this
  // gives dx = 30 and dy = 4, a length of about 30.3 and a turn of about 7.6 degrees. The picture
  // starts at its left end, because its anchor_x is 0, while the physics box below is centred on
  // the midpoint, here (-15, 0).
  const double dx = 0 - rx, dy = 2 - ry;
  const double len = std::hypot(dx, dy);
  line->x = rx;
  line->y = ry;
  line->set_width(std::max(len, 0.5));
  line->rotation = std::atan2(dy, dx) * 180 / M_PI;
  // The body follows the hull.
  if (!world().running()) return;
  // Without this the shapes of the previous pose would stay in the world beside the new ones. The
  // outline is then mapped point by point through to_boat, which turns it together with the hull.
  if (auto b = world().body_of(p.get())) world().remove_body(b);
  std::vector<double> pts;
  const auto& o = t.outlines.at("boat");
  for (std::size_t i = 0; i + 1 < o.size(); i += 2) {
    double bx = 0, by = 0;
    to_boat(o[i], o[i + 1], bx, by);
    pts.push_back(bx);
    pts.push_back(by);
  }
  world().add_body(p, static_def(),
                   {solid(ph::FixtureDef::polygon(pts)), solid(ph::FixtureDef::circle(t.post_radius)),
                    solid(ph::FixtureDef::box(len / 2, 1, rx + dx / 2, ry + dy / 2, line->rotation))});
}

// An island differs from another only in its decorations, so any pooled one serves any variant.
// The palms, towels and parasols are put in with the island as parent: they move with it, their
// positions count from its centre, and they go back to their own pools with it.
PiecePtr MinigameSurfRace::add_island(double x, double y, std::optional<int> variant) {
  const Tables& t = tables();
  PiecePtr p = take("island");
  if (!p) {
    p = make_piece("island");
    for (const auto& l : t.island_look) {
      auto i = picture(l);
      i->x = i->y = -1;
      add_to(*p, i, l.key);
    }
    p->x = x;
    p->y = y;
    if (world().running()) world().add_body(p, static_def(), {solid(ph::FixtureDef::circle(t.island_radius)).sensor()});
    animate(p);
  }
  for (const char* k : {"circle", "island"})
    if (auto i = p->items[k]) i->x = i->y = 0;
  const int v = variant.value_or(static_cast<int>(rnd(1, 3)));
  p->color = v;
  // The old decorations must leave before new ones are asked for; otherwise they would stay on the
  // island under the new set.
  for (auto& dcr : p->decorations) recycle_object(dcr);
  p->decorations.clear();
  auto deco = [&](const std::string& kind, double dx, double dy, std::optional<int> c, double rot) {
    if (auto o = place_object(p, kind, dx, dy, c)) {
      o->rotation = rot;
      p->decorations.push_back(o);
    }
  };
  if (v == 1) {
    deco("palm", static_cast<double>(rnd(1, 20) - 11), static_cast<double>(rnd(1, 20) - 11), std::nullopt, 0);
  } else if (v == 2) {
    deco("towel", 9, 9, static_cast<int>(rnd(2, 3)), -30);
    deco("palm", -7, -13, std::nullopt, 0);
  } else {
    deco("towel", 9, 9, static_cast<int>(rnd(1, 3)), -30);
    deco("parasol", -9, -13, std::nullopt, 0);
  }
  p->x = x;
  p->y = y;
  group("land")->insert(p);
  return p;
}

// The variant counts only when the pool is empty, because the pictures and the outlines of the
// body are fixed when the stone is made. A pooled stone keeps its own variant, so the mix seen in
// play comes from what start_course made.
PiecePtr MinigameSurfRace::add_stone(double x, double y, std::optional<int> variant) {
  const Tables& t = tables();
  PiecePtr p = take("stone");
  if (!p) {
    p = make_piece("stone");
    p->color = variant.value_or(static_cast<int>(rnd(1, 2)));
    if (p->color != 2) p->color = 1;
    for (const auto& l : t.stone_look.at(p->color)) add_to(*p, picture(l), l.key);
    p->x = x;
    p->y = y;
    if (world().running()) {
      std::vector<ph::FixtureDef> f;
      for (const auto& o : t.stone_outlines.at(p->color)) f.push_back(solid(ph::FixtureDef::polygon(t.outlines.at(o))));
      world().add_body(p, static_def(), f);
    }
    animate(p);
  }
  p->x = x;
  p->y = y;
  group("land")->insert(p);
  return p;
}

PiecePtr MinigameSurfRace::add_buoy(double x, double y, std::optional<int> variant) {
  const Tables& t = tables();
  PiecePtr p = take("buoy");
  if (!p) {
    p = make_piece("buoy");
    p->color = variant.value_or(static_cast<int>(rnd(1, 2)));
    if (p->color != 2) p->color = 1;
    for (const auto& l : t.buoy_look.at(p->color)) add_to(*p, picture(l), l.key);
    p->x = x;
    p->y = y;
    if (world().running()) world().add_body(p, static_def(), {solid(ph::FixtureDef::circle(t.buoy_radius.at(p->color)))});
    animate(p);
  }
  p->x = x;
  p->y = y;
  group("land")->insert(p);
  return p;
}

// ---- the pick-ups ----

PiecePtr MinigameSurfRace::add_star(double x, double y) {
  const Tables& t = tables();
  PiecePtr p = take("star");
  if (!p) {
    p = make_piece("star");
    for (const auto& l : t.star_look) add_to(*p, picture(l), l.key);
    p->x = x;
    p->y = y;
    if (world().running()) world().add_body(p, static_def(), {solid(ph::FixtureDef::circle(t.star_radius)).sensor()});
  }
  // A pooled star may have been picked up and so be grown and faded out, possibly with a tween
  // still running. The tweens are cancelled before the values are set back, or they would go on
  // changing them.
  p->cancel_transition("star");
  p->cancel_transition("shadow");
  if (auto s = p->items["shadow"]) s->alpha = 1;
  if (auto s = p->items["star"]) {
    s->alpha = 1;
    s->x_scale = s->y_scale = 1;
    s->y = 0;
  }
  p->picked = false;
  p->x = x;
  p->y = y;
  layers["stars"]->insert(p);
  return p;
}

PiecePtr MinigameSurfRace::add_speed(double x, double y, int kind) {
  const Tables& t = tables();
  const std::string type = "speed_" + std::to_string(kind);
  PiecePtr p = take(type);
  if (!p) {
    p = make_piece(type);
    for (const auto& l : t.speed_look) {
      auto i = picture(l);
      i->alpha = t.speed_circle_alpha;
      add_to(*p, i, l.key);
    }
    const auto& sd = t.sheets.at("speed");
    p->sprite = std::make_shared<d::Sprite>(sheet("speed"), sd.sequence);
    p->sprite->name = "speed";
    add_to(*p, p->sprite, "speed");
    if (kind == 1) p->sprite->play();
    p->x = x;
    p->y = y;
    if (world().running()) world().add_body(p, static_def(), {solid(ph::FixtureDef::circle(t.speed_radius)).sensor()});
    animate(p);
  }
  p->alpha = 1;
  p->x_scale = p->y_scale = 1;
  // next_section measures the distance to this piece before it lays another speed pick-up, so
  // pooled pieces have to be recorded here as well as new ones.
  course.last_speed = p;
  p->x = x;
  p->y = y;
  layers["stars"]->insert(p);
  return p;
}

// ---- the shore ----

PiecePtr MinigameSurfRace::add_shore() {
  const Tables& t = tables();
  std::string kind = "shore_bottom";
  // The longer the run, the likelier its end. At stretch 1 the draw is from 1 to 3, so a middle
  // always follows the bottom piece; at 2 it is from 1 to 4 and a middle comes three times in
  // four; at 3 it is three times in five.
  if (course.stretch > 0) kind = rnd(1, course.stretch + 2) < 4 ? "shore_middle" : "shore_up";
  PiecePtr p = take(kind);
  const Look& look = t.object_images.at(kind);
  if (!p) {
    p = make_piece(kind);
    auto i = picture({look.key, t.images + look.file + ".png", look.width, look.height});
    i->name = kind;
    i->anchor_y = 1;
    add_to(*p, i, "image");
    p->x = t.shore_x;
    p->y = 1000;
    if (world().running()) {
      if (kind == "shore_middle")
        world().add_body(p, static_def(), {solid(ph::FixtureDef::box(t.shore_box_w / 2, t.shore_box_h / 2, t.shore_box_dx, t.shore_box_dy))});
      else
        world().add_body(p, static_def(), {solid(ph::FixtureDef::polygon(t.outlines.at(kind)))});
    }
  }
  group("shore")->insert(p);
  p->x = t.shore_x;
  p->y = kind == "shore_bottom" ? top - 900 : course.last_shore_y - course.last_shore_height;
  p->set_solid(true);
  course.last_shore = p;
  course.last_shore_y = p->y;
  course.last_shore_height = look.height;
  course.shore_countdown += look.height;
  double lo = p->y, hi = p->y;
  if (kind == "shore_middle") {
    ++course.stretch;
    hi = p->y - 570;
  } else if (kind == "shore_up") {
    course.stretch = 0;
    hi = p->y - 30;
    // This replaces the height just added: after the end piece the countdown is a random stretch
    // of open water before the next run starts.
    course.shore_countdown = static_cast<double>(rnd(250, 1000));
  } else {
    course.stretch = 1;
    hi = p->y - 153;
    lo = p->y - 120;
  }
  // Sets up the decorating of this piece for decoration_step, which works upwards from deco_y to
  // deco_stop. A middle piece gets most of its height. On shore_up the start is at least 26 above
  // the lower edge and the stop is 30 above it, so the 5 taken off at the end of the first step
  // already finishes it.
  course.last_deco = "none";
  course.deco_y = lo - 25 - static_cast<double>(rnd(1, 25));
  course.deco_stop = hi;
  course.decorating = true;
  return p;
}

// ---- placing ----

PiecePtr MinigameSurfRace::place_object(d::GroupPtr parent, const std::string& kind, std::optional<double> x,
                                        std::optional<double> y, std::optional<int> variant) {
  const Tables& t = tables();
  if (kind.empty() || !x || !y) return nullptr;
  PiecePtr p;
  if (kind == "boat") p = add_boat(*x, *y, variant);
  if (kind == "island") p = add_island(*x, *y, variant);
  if (kind == "stone") p = add_stone(*x, *y, variant);
  if (kind == "buoy") p = add_buoy(*x, *y, variant);
  if (kind == "shore") p = add_shore();
  if (!p) {
    if (!parent) return nullptr;
    // With a variant the pooled piece must have that colour, as a towel's picture can't be changed
    // once made; if none has it, a new piece is made and the pool grows by one.
    p = variant ? take(kind, variant) : take(kind, std::nullopt, true);
    if (!p) {
      p = make_piece(kind);
      if (kind == "towel" || kind == "parasol") {
        p->color = variant.value_or(static_cast<int>(rnd(1, 3)));
        const Look& l = t.object_images.at(kind);
        add_to(*p, picture({kind, t.images + l.file + std::to_string(p->color) + ".png", l.width, l.height}), "image");
      } else if (kind == "palm" || kind == "pier" || kind == "wave") {
        const Look& l = t.object_images.at(kind);
        add_to(*p, picture({kind, t.images + l.file + ".png", l.width, l.height}), "image");
        if (kind == "pier") {
          p->x = *x;
          p->y = *y;
          parent->insert(p);
          if (world().running()) world().add_body(p, static_def(), {solid(ph::FixtureDef::box(l.width / 2, l.height / 2))});
        }
      } else if (kind == "shark" || kind == "fish" || kind == "sparkle") {
        std::string sheet_name = kind == "fish" ? (rnd(1, 2) == 1 ? "fish_1" : "fish_2") : kind;
        Json seq = kind == "sparkle" ? sprite_sheets_def::getSparkleParticlesSequence() : t.sheets.at(sheet_name).sequence;
        p->sprite = std::make_shared<d::Sprite>(sheet(sheet_name), seq);
        p->sprite->name = kind;
        add_to(*p, p->sprite, "sprite");
        if (kind == "sparkle") p->sprite->blend = d::BlendMode::add;
        p->sprite->play();
      }
    }
    p->x = *x;
    p->y = *y;
    p->rotation = 0;
    p->alpha = 1;
    parent->insert(p);
    if (variant) p->color = *variant;
    // The movement.
    std::weak_ptr<Piece> w = p;
    std::weak_ptr<MinigameSurfRace> wg = std::static_pointer_cast<MinigameSurfRace>(shared_from_this());
    auto back = [w, wg] {
      auto q = w.lock();
      auto g = wg.lock();
      if (q && g && !g->destroyed()) g->recycle_object(q);
    };
    if (kind == "sparkle" && p->sprite) {
      p->sprite->set_frame(1);
      p->sprite->play();
    } else if (kind == "shark") {
      p->cancel_transition("transition");
      // The crossing takes less time as the game speeds up: before the random part it is 3000 at
      // speed 2.5 and 2500 at speed 5. The callback at the end recycles the shark; scroll moves it
      // down but never takes it away.
      p->transitions.set("transition", tween(p, {{"x", W + 100}}, 2000 + 2500 / speed + static_cast<double>(rnd(1, 500)), "", back));
    } else if (kind == "fish") {
      p->cancel_transition("transition");
      p->transitions.set("transition", tween(p, {{"y", top - 70}}, 2000 + 2500 / speed + static_cast<double>(rnd(1, 500)), "", back));
    } else if (kind == "wave") {
      p->alpha = 0;
      p->cancel_transition("transition");
      const double T = 4500 + static_cast<double>(rnd(1, 500));
      const double end_x = W + 15;
      const double mid = cx;
      // A wave fades in up to the middle and out over the second half. The second tween goes into
      // the same slot as the first, so recycle_object can stop either. The wave isn't recycled at
      // its end: it waits, unseen, until scroll carries it past the bottom.
      p->transitions.set("transition", tween(p, {{"x", mid}, {"alpha", 1}}, T / 2, "", [w, T, end_x] {
                           if (auto q = w.lock()) q->transitions.set("transition", tween(q, {{"x", end_x}, {"alpha", 0}}, T / 2));
                         }));
    }
  }
  p->touched = false;
  // Recycling turned the body into a sensor, so a reused obstacle would let the surfer through
  // without this. It also makes an island solid, whose body is built as a sensor.
  p->set_solid(true);
  return p;
}

// ---- the scroll and the upkeep ----

d::GroupPtr MinigameSurfRace::group(const std::string& name) const {
  auto it = groups.find(name);
  return it == groups.end() ? nullptr : it->second;
}

// Looks among the groups first and then the layers, and returns a list of its own. Callers may
// therefore recycle pieces during the walk, which moves them to another parent and changes the
// group's children.
std::vector<PiecePtr> MinigameSurfRace::pieces(const std::string& name) const {
  std::vector<PiecePtr> out;
  d::GroupPtr g = group(name);
  if (!g) {
    auto it = layers.find(name);
    if (it != layers.end()) g = it->second;
  }
  if (!g) return out;
  out.reserve(g->children().size());
  for (const auto& c : g->children())
    if (dynamic_cast<Piece*>(c.get())) out.push_back(std::static_pointer_cast<Piece>(c));
  return out;
}

// Moves everything that lies on the water down by step and recycles what has left the screen. An
// island's decorations aren't in these groups, as they move with their parent. The cursor moves
// too, because it is a place on the course given in screen coordinates.
void MinigameSurfRace::scroll(double step) {
  for (const char* name : {"waves", "shore", "land", "on_shore_pier", "on_shore_towel", "on_shore_parasol", "on_shore_palm"}) {
    auto list = pieces(name);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const auto& p = *it;
      p->y += step;
      double h = 0, anchor = 0.5;
      if (p->type.rfind("shore", 0) == 0) {
        h = p->items["image"] ? p->items["image"]->height() : 0;
        anchor = 1;
      } else if (p->y > bottom) {
        // A drawn box is never of negative height: one still above the bottom stays, and its
        // box (a walk of its whole picture) is measured only once it is past.
        h = p->box().height;
      } else {
        continue;
      }
      // A shore piece hangs upwards from its y, so it leaves only when its whole height is past
      // the bottom; the others are centred and leave after half. With bottom at 480, a shore piece
      // 600 high stays until y passes 1080, and a stone 40 high until 500.
      if (p->y > bottom + h * anchor) {
        if (p->type == "island") {
          for (auto& dcr : p->decorations) recycle_object(dcr);
          p->decorations.clear();
        }
        recycle_object(p);
      }
    }
  }
  for (const auto& p : pieces("animals")) p->y += step;
  course.cursor.y += step;
  auto list = pieces("stars");
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    (*it)->y += step;
    if ((*it)->y > bottom) recycle_object(*it);
  }
  // The record markers are not pieces: they scroll with the stars.
  for (const char* k : {"best_marker", "last_marker"})
    if (auto it = items.find(k); it != items.end() && it->second) it->second->y += step;
}

// Keeps the course laid ahead of the screen. The shore comes before the section, so a run of shore
// begun in this call already narrows the choice of section. Decorations, section objects and fill
// rows advance by one step a call, which spreads the work over the calls. The step has to be the
// one given to scroll, or the decorations drift off their shore.
void MinigameSurfRace::upkeep(double step) {
  if (course.shore_countdown <= 0) add_shore();
  if (course.decorating) decoration_step(step);
  // Once the end of the laid course is within 150 of the top edge, the next section is due.
  // Whatever is still to be placed or filled of the old one is dropped, since next_section
  // overwrites the state that work uses.
  if (course.cursor.y >= top - 150) {
    course.placing = course.filling = false;
    next_section();
  }
  if (course.placing) section_object_step();
  if (course.filling) fill_step();
  // The remainder is below speed for about one speed's length in every 60 of distance: at speed 4,
  // a distance of 121 gives 1 and lays a wave, while 125 gives 5 and doesn't.
  if (std::fmod(distance, 60) < speed)
    place_object(group("waves"), "wave", -15, 0.8 * H - static_cast<double>(rnd(1, static_cast<long long>(2 * H))));
  // The mark moves only when a shark is placed, so a row blocked by land is tried again at a later
  // distance with a new y. After a shark the mark lies up to 500 ahead, which makes the gap to the
  // next one more than 1000 to 1500.
  if (std::fmod(distance, 10) <= 1 && distance - course.shark_mark > 1000) {
    const double y = static_cast<double>(rnd(1, 100));
    if (!land_overlaps_row(y, 45)) {
      place_object(layers["animals"], "shark", -100, y);
      course.shark_mark = distance + static_cast<double>(rnd(1, 500));
    }
  }
  if (distance - course.fish_mark > 600 * speed) {
    const double x = static_cast<double>(rnd(30, static_cast<long long>(W - 30)));
    if (!land_overlaps_column(x, 30)) {
      place_object(layers["back"], "fish", x, bottom + 70);
      course.fish_mark = distance + static_cast<double>(rnd(1, static_cast<long long>(150 * speed)));
    }
  }
}

// Makes one draw: half of the draws give a palm, two in ten a towel, one in ten a pier, one a
// parasol and one an empty gap. A kind that stands too close to its last one is passed over for
// this step. deco_y goes up by at least 5 each time, so the work ends.
void MinigameSurfRace::decoration_step(double step) {
  Course& c = course;
  const long long r = rnd(1, 10);
  // Both positions first move with the water, so they keep their place on a shore that has
  // scrolled since the last call.
  c.deco_y += step;
  c.deco_stop += step;
  auto last_y = [](const std::weak_ptr<Piece>& w) {
    auto p = w.lock();
    // A kind not placed yet counts as standing at -100, so a pier or parasol is allowed as soon as
    // deco_y is above the screen by more than 350, that is, below -350.
    return p ? p->y : -100.0;
  };
  if (r <= 5) {
    place_object(group("on_shore_palm"), "palm", static_cast<double>(rnd(325, 350)), c.deco_y);
    c.deco_y -= static_cast<double>(rnd(40, 50));
    c.last_deco = "palm";
  } else if (r == 6) {
    if (last_y(c.last_pier) - c.deco_y > 250) {
      c.deco_y -= 10;
      if (c.last_deco == "towel") c.deco_y -= static_cast<double>(rnd(10, 20));
      c.last_pier = place_object(group("on_shore_pier"), "pier", static_cast<double>(rnd(340, 370)), c.deco_y);
      c.deco_y -= static_cast<double>(rnd(50, 80));
      c.last_deco = "pier";
    }
  } else if (r <= 8) {
    if (last_y(c.last_towel) - c.deco_y > 100) {
      c.last_towel = place_object(group("on_shore_towel"), "towel", static_cast<double>(rnd(350, 360)), c.deco_y,
                                  static_cast<int>(rnd(1, 3)));
      c.deco_y -= static_cast<double>(rnd(40, 60));
      c.last_deco = "towel";
    }
  } else if (r == 9) {
    if (last_y(c.last_parasol) - c.deco_y > 250) {
      c.last_parasol = place_object(group("on_shore_parasol"), "parasol", static_cast<double>(rnd(320, 350)), c.deco_y);
      c.deco_y -= static_cast<double>(rnd(50, 80));
      c.last_deco = "parasol";
    }
  } else {
    c.deco_y -= static_cast<double>(rnd(10, 50));
  }
  c.deco_y -= 5;
  if (c.deco_y < c.deco_stop) c.decorating = false;
}

// Chooses the next section and lays its path, leaving its objects and fill rows to later calls.
// Candidates are the rows the current section leads to, or all rows when there is no current one,
// without those in recent. They are drawn at random until one fits the width, or none is left and
// a short drift is laid.
void MinigameSurfRace::next_section() {
  const Tables& t = tables();
  Course& c = course;
  double margin = 0;
  // This test looks at top - 901 and top + 301, which takes in a run just begun with its lower
  // edge at top - 900. The right limit then moves in by 80. The second test looks nearer, at top -
  // 601 and top + 1, and moves the limit in by 140.
  if (shore_overlaps(top - 300, 600)) {
    margin = -80;
    if (shore_or_pier_overlaps(W - 75, top - 300, 150, 600)) margin = -140;
  }
  const double x0 = c.cursor.x, y0 = c.cursor.y - 60;
  std::vector<int> candidates;
  if (c.current) {
    for (int n : c.current->next)
      if (std::find(c.recent.begin(), c.recent.end(), n) == c.recent.end()) candidates.push_back(n);
  } else {
    for (int n = 1; n <= static_cast<int>(t.sections.size()); ++n)
      if (std::find(c.recent.begin(), c.recent.end(), n) == c.recent.end()) candidates.push_back(n);
  }
  const Section* chosen = nullptr;
  int drawn = 0;
  while (!candidates.empty()) {
    const std::size_t i = static_cast<std::size_t>(rnd(1, static_cast<long long>(candidates.size())) - 1);
    drawn = candidates[i];
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
    if (drawn < 1 || drawn > static_cast<int>(t.sections.size())) continue;
    const Section& s = t.sections[static_cast<std::size_t>(drawn - 1)];
    // The section is shifted to start at x0 and needs 35 free on both sides. With W 320, a margin
    // of -80 and x0 160, a max_x of 40 gives 235 and fits under 240, while 50 gives 245 and is
    // turned down.
    if (x0 + s.min_x - 35 > 0 && x0 + s.max_x + 35 < W + margin) {
      chosen = &s;
      break;
    }
  }
  // The last row drawn is remembered even if it didn't fit. The list holds ten at most, the oldest
  // leaving first.
  if (drawn) {
    c.recent.push_back(drawn);
    if (c.recent.size() > 10) c.recent.erase(c.recent.begin());
  }
  static const Section kDriftLeft{{{-40, 0}}, {}, {}, -40, 0};
  static const Section kDriftRight{{{40, 0}}, {}, {}, 0, 40};
  const Section* laid = chosen;
  // The drift is one path point 40 towards the middle and 60 further up, with no objects. Since
  // current is then null, the next call draws from all rows, with more room on the side that was
  // too narrow.
  if (!chosen) laid = x0 < cx ? &kDriftRight : &kDriftLeft;
  c.current = chosen;
  const double s = stretch();
  c.path_boxes.clear();
  int i = 0;
  for (const auto& p : laid->paths) {
    ++i;
    Box b{x0 + p.x, y0 + p.y * s, 80, 80};
    c.path_boxes.push_back(b);
    // Only every second path point gets a pick-up. It is a speed piece in about 9 cases of 100,
    // and only if the last one lies more than 200 further down; otherwise it is a star.
    if (i % 2 == 0) {
      auto ls = c.last_speed.lock();
      const double last_y = ls ? ls->y : -100;
      if (rnd(1, 100) < 10 && last_y - b.y > 200)
        add_speed(b.x, b.y, 1);
      else
        add_star(b.x, b.y);
    }
  }
  if (!c.path_boxes.empty()) c.cursor = {c.path_boxes.back().x, c.path_boxes.back().y};
  c.objects = laid->objects;
  c.object_index = 0;
  c.start_x = x0;
  c.fill_y = y0;
  c.end_y = c.cursor.y;
  c.placing = true;
  mini.debug("section " + std::to_string(chosen ? drawn : 0) + " at " + std::to_string(static_cast<int>(x0)));
}

// Places at most one of the section's objects a call. An object without must has to win two draws,
// about 1 in 2 and then 49 in 100, so it appears in roughly a quarter of the cases. Even a must
// object is left out where it would touch the shore or a pier.
void MinigameSurfRace::section_object_step() {
  Course& c = course;
  const double s = stretch();
  // The section's positions are stored as they were when it was laid, but scroll moves only the
  // cursor. Its distance from end_y is therefore how far the section has come down: with end_y at
  // -700 and the cursor at -640, all stored y values need 60 added.
  const double shift = c.cursor.y - c.end_y;
  if (c.object_index < c.objects.size()) {
    const SectionObject& o = c.objects[c.object_index++];
    if (o.must || rnd(1, 2) == 1) {
      // fill_y still holds the section's starting y here. fill_step is what lowers it, so filling
      // may start only once the last object has been handled.
      double x = c.start_x + o.x, y = c.fill_y + o.y * s + shift;
      const std::string kind =
          o.kinds.size() == 1 ? o.kinds[0] : o.kinds[static_cast<std::size_t>(rnd(1, static_cast<long long>(o.kinds.size())) - 1)];
      if (o.random_x > 0) x += static_cast<double>(rnd(1, static_cast<long long>(2 * o.random_x))) - o.random_x;
      if (o.random_y > 0) y += static_cast<double>(rnd(1, static_cast<long long>(2 * o.random_y))) - o.random_y;
      if ((o.must || rnd(1, 100) < 50) && !shore_or_pier_overlaps(x, y, 60, 60)) place_object(nullptr, kind, x, y);
    }
  }
  if (c.object_index >= c.objects.size()) {
    c.placing = false;
    c.filling = true;
  }
}

// Fills one row of the section a call with at most one more obstacle, clear of the path. Near the
// left edge an island goes in if it has room; in the right half one row in ten tries for a boat,
// which needs a wider space; the rest get a stone or a buoy.
void MinigameSurfRace::fill_step() {
  Course& c = course;
  const double s = stretch();
  const double size = 75 * s;
  const double shift = c.cursor.y - c.end_y;
  const double row_y = c.fill_y + shift;
  if (auto spot = find_free_spot(0, W, row_y, row_y, size, size, shift)) {
    const double x = spot->x, y = spot->y;
    auto stone_or_buoy = [&] { place_object(nullptr, rnd(1, 2) == 1 ? "stone" : "buoy", x, y); };
    if (x < 50 && find_free_spot(x, x, row_y, row_y, 120, 120, shift)) {
      place_object(nullptr, "island", x - 10, y);
    } else if (x > cx && rnd(1, 10) == 1) {
      if (find_free_spot(x, x, row_y, row_y, 150, 75, 0))
        place_object(nullptr, "boat", x + 75, y);
      else
        stone_or_buoy();
    } else {
      stone_or_buoy();
    }
  }
  // The rows spread out as the course is stretched: 75 apart at a stretch of 1, and 90 + 10 = 100
  // at 1.2. fill_y and end_y are both stored without the shift, so they can be compared directly.
  c.fill_y -= size + 50 * (s - 1);
  if (c.fill_y <= c.end_y - 60) c.filling = false;
}

// Tries random centres in the given range for a box of w by h. A range of a single point is tried
// once, a small one 5 times and a larger one 11 times. A spot on the shore or on land costs one
// try, but one on the path ends the search, so an empty result doesn't mean that the whole row is
// full.
std::optional<Point> MinigameSurfRace::find_free_spot(double x0, double x1, double y0, double y1, double w, double h,
                                                      double shift) {
  int tries = 11;
  if (x0 == x1 && y0 == y1)
    tries = 1;
  else if (x1 - x0 <= 50 && y1 - y0 <= 50)
    tries = 5;
  // Taken once before the tries, as pieces() builds a new list each time and nothing is placed
  // during the search.
  const auto land = pieces("land");
  for (int i = 0; i < tries; ++i) {
    const double x = x0 == x1 ? x0 : static_cast<double>(rnd(static_cast<long long>(x0), static_cast<long long>(x1)));
    const double y = y0 == y1 ? y0 : static_cast<double>(rnd(static_cast<long long>(y0), static_cast<long long>(y1)));
    if (shore_or_pier_overlaps(x, y, w, h)) continue;
    bool blocked = false;
    for (const auto& p : land) {
      Box b{p->type == "boat" ? x + 45 : x, y, w, h};
      if (boxes_overlap(b, p->box())) {
        blocked = true;
        break;
      }
    }
    // The path is tested with a square of half the width, so obstacles may stand fairly close to
    // it: for w 75 the square is 37.5, and against a path box of 80 the centres must be more than
    // 58.75 apart in x or in y.
    if (path_overlaps(x, y, w / 2, shift)) return std::nullopt;
    if (!blocked) return Point{x, y};
  }
  return std::nullopt;
}

// Tests the two ends of the span, y - (reach + 1) and y + (reach + 1), against each shore piece,
// which covers the range from its y up by its picture's height.
bool MinigameSurfRace::shore_overlaps(double y, double reach) const {
  for (const auto& p : pieces("shore")) {
    const double h = p->items.count("image") && p->items.at("image") ? p->items.at("image")->height() : 0;
    auto within = [&](double v) { return v >= p->y - h && v <= p->y; };
    if (within(y - (reach + 1)) || within(y + (reach + 1))) return true;
  }
  return false;
}

// Where there is no shore at this height the answer is no, without a look at the piers, as they
// stand only on shore. Beside a shore, a box whose right edge is beyond x 300 counts as touching
// it; further left only a pier can be in the way.
bool MinigameSurfRace::shore_or_pier_overlaps(double x, double y, double w, double h) const {
  if (!shore_overlaps(y, h / 2)) return false;
  if (x + w / 2 > 300) return true;
  const Box b{x, y, w, h};
  for (const auto& p : pieces("on_shore_pier"))
    if (boxes_overlap(b, p->box())) return true;
  return false;
}

// Used to find a free row for a shark. Only the shore, islands and stones block it; boats and
// buoys are passed over.
bool MinigameSurfRace::land_overlaps_row(double y, double reach) const {
  if (shore_overlaps(y, reach)) return true;
  for (const auto& p : pieces("land")) {
    if (p->type != "island" && p->type != "stone") continue;
    const Box b = p->box();
    if (b.y + b.height / 2 >= y - reach && b.y - b.height / 2 <= y + reach) return true;
  }
  return false;
}

// The same for a fish's way up: w is the full width of the lane, so 30 means 15 to each side of x.
// The shore matters only for the last 85 at the right.
bool MinigameSurfRace::land_overlaps_column(double x, double w) const {
  if (x > W - 85 && shore_overlaps(cy - 75, H + 75)) return true;
  for (const auto& p : pieces("land")) {
    if (p->type != "island" && p->type != "stone") continue;
    const Box b = p->box();
    if (b.x + b.width / 2 >= x - w / 2 && b.x - b.width / 2 <= x + w / 2) return true;
  }
  return false;
}

// The boxes are stored as they were laid, so each is copied and moved down by shift before the
// test; the stored ones must stay as they are for the next call.
bool MinigameSurfRace::path_overlaps(double x, double y, double size, double shift) const {
  const Box b{x, y, size, size};
  for (Box p : course.path_boxes) {
    p.y += shift;
    if (boxes_overlap(b, p)) return true;
  }
  return false;
}

// ---- the start-up ----

void MinigameSurfRace::start_course() {
  auto& ts = lib_object::timers();
  timers.set("for_j_6", ts.after(150, guard([this](const engine::TimerEvent& e) {
                                   const int j = e.count;
                                   if (j >= 6) timers.erase("for_j_6");
                                   // Each outer tick gets a slot of its own. The inner timer takes
                                   // 3 x 50 = 150, as long as the outer interval, so with a shared
                                   // name a new timer could take the slot of one that hasn't
                                   // finished.
                                   const std::string slot = "for_i_3" + std::to_string(j);
                                   timers.set(slot, lib_object::timers().after(50, guard([this, j, slot](const engine::TimerEvent& ei) {
                                                                                 const int i = ei.count;
                                                                                 if (i >= 3) timers.erase(slot);
                                                                                 // The inner count also serves as the colour, so each
                                                                                 // outer tick asks for towels of colours 1, 2 and 3.
                                                                                 // The later calls for a given colour can then be met
                                                                                 // from the pool.
                                                                                 place_object(group("on_shore_towel"), "towel", 0, 1000, i);
                                                                                 if (j < 3) {
                                                                                   place_object(group("on_shore_parasol"), "parasol", 0, 1000, i);
                                                                                   add_boat(0, 1000, i);
                                                                                   add_island(0, 1000, i);
                                                                                 }
                                                                               }),
                                                                               3));
                                 }),
                                 6));
  course.stone_variant = 1;
  timers.set("start_make_objects", ts.after(100, guard([this](const engine::TimerEvent& e) {
                                              const int c = e.count;
                                              if (c >= 29) timers.erase("start_make_objects");
                                              if (c < 4) add_speed(0, 1000, 1);
                                              if (c < 6) place_object(group("on_shore_pier"), "pier", 0, 1000);
                                              if (c < 20) add_stone(0, 1000, course.stone_variant);
                                              if (c < 23) place_object(group("waves"), "wave", 0, 1000);
                                              if (c < 25) place_object(group("on_shore_palm"), "palm", 0, 1000);
                                              add_star(0, 1000);
                                              add_buoy(0, 1000, course.stone_variant);
                                              // Alternating between 1 and 2 gives new stones and
                                              // buoys both looks in turn. This matters because
                                              // add_stone and add_buoy ignore the variant when
                                              // they take a piece from the pool.
                                              course.stone_variant = course.stone_variant == 1 ? 2 : 1;
                                              // The frame listener starts on the tenth tick, about
                                              // a second in, when much of the stock exists. The
                                              // remaining ticks go on beside the running game, and
                                              // from then on may get back pooled pieces instead of
                                              // making new ones.
                                              if (c == 10) {
                                                frame_factor();
                                                minigame_scene::listen_frame(*this, frame_listener, true,
                                                                             [this](const engine::FrameInfo&) { frame(); });
                                              }
                                            }),
                                            29));
}

}  // namespace game::minigame_surf_race
