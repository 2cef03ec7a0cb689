/*
 * Draws, measures and exports things for the people who build the game; results go to the stage,
 * the log or files. The exporters pass a loaded Json table through table_2_kel and its two
 * mutually recursive writers. The memory tools share read_memory, which keeps the highs and lows
 * in State. State also holds the banner, the overlay and the frame callback ids, so that a
 * repeated call takes down the earlier one before it builds again. That teardown comes before any
 * k_debug_build check, and the point and table converters work in every build.
 */
#include "game/devtools/dev_aids.hpp"

#include "game/devtools/fps.hpp"

#include <cstdio>
#include <fstream>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::dev_aids {

namespace {
const engine::log::Logger k_log{"DEV"};

// With no stage the text is still made and returned, just not inserted, so callers need no null
// check.
std::shared_ptr<engine::display::Text> coord_text(const std::string& text, double x, double y) {
  auto t = std::make_shared<engine::display::Text>(text, "native.systemFontBold", 8);
  t->color = {1, 0, 0, 1};
  t->x = x;
  t->y = y;
  if (auto& stage = globals().stage) stage->insert(t);
  return t;
}

// Shows the node's name and position with the offsets added. A fresh call replaces the three
// texts, as the name may belong to another object; other calls only rewrite the two numbers.
void write_coords(engine::display::Node& n, double ox, double oy, bool fresh) {
  auto& c = coord_texts();
  if (fresh) {
    for (auto* t : {&c.coord_name, &c.coord_x, &c.coord_y})
      if (*t) (*t)->remove_self();
    c.coord_name = coord_text("id: " + n.name, 300, 50);
    c.coord_x = coord_text("", 300, 60);
    c.coord_y = coord_text("", 300, 70);
  }
  // The texts are held as plain nodes, hence the cast. A cast of null gives null, so a call before
  // the first fresh one writes nothing.
  if (auto* t = dynamic_cast<engine::display::Text*>(c.coord_x.get())) t->text = "x: " + utils::number_text(n.x + ox);
  if (auto* t = dynamic_cast<engine::display::Text*>(c.coord_y.get())) t->text = "y: " + utils::number_text(n.y + oy);
}

void write_value(std::string& out, const Json& v, const std::string& indent, bool compact);

// Writes arrays and objects alike as a JSON object. The array [5, 7] in compact form becomes
// {"1":5,"2":7}. An empty table still gets both braces.
void write_table(std::string& out, const Json& table, const std::string& indent, bool compact) {
  // Both are empty in compact mode, so the same code below serves the two layouts.
  const std::string nl = compact ? "" : "\n";
  const std::string inner = compact ? "" : indent + "    ";
  out += "{" + nl;
  bool first = true;
  auto entry = [&](const std::string& key, const Json& value) {
    // An entry with an empty key is dropped before the comma is written, so a skipped entry leaves
    // no stray separator.
    if (key.empty()) return;
    if (!first) out += "," + nl;
    first = false;
    out += inner + Json(key).dump() + (compact ? ":" : ": ");
    write_value(out, value, inner, compact);
  };
  // Array positions become text keys counted from 1, not 0.
  if (table.is_array())
    for (std::size_t i = 0; i < table.size(); ++i) entry(std::to_string(i + 1), table[i]);
  else
    for (auto& [k, v] : table.items()) entry(k, v);
  if (!first) out += nl;
  out += (compact ? "" : indent) + "}";
}

// Sends nested tables back to write_table with the deeper indent; strings, numbers, booleans and
// null go through dump, which also does the quoting and escaping.
void write_value(std::string& out, const Json& v, const std::string& indent, bool compact) {
  if (v.is_object() || v.is_array())
    write_table(out, v, indent, compact);
  else
    out += v.dump();
}

}  // namespace

CoordTexts& coord_texts() { return globals().module<CoordTexts>(); }

// Works by adding a touch listener to the object. The setting is read once, here, so turning it on
// later has no effect on objects already passed in.
void show_coords(const std::shared_ptr<engine::display::Node>& object, double offset_x, double offset_y) {
  if (!k_debug_build || !object || !settings::flag(globals().zerilo_settings, "debug")) return;
  struct Drag {
    double dx = 0, dy = 0;
  };
  // Shared, so the grab offset stored when a touch begins is still there for the moves that
  // follow, even if the listener is copied.
  auto drag = std::make_shared<Drag>();
  // The node owns its listener, so a strong pointer captured there would keep the node alive for
  // good.
  std::weak_ptr<engine::display::Node> w = object;
  object->add_touch_listener([w, drag, offset_x, offset_y](const engine::TouchEvent& e) {
    auto n = w.lock();
    if (!n) return false;
    double px = e.x, py = e.y;
    // The node's x and y are in its parent's coordinates, so the touch point has to be converted
    // before the two are compared. Without a parent the raw point is used.
    if (n->parent()) n->parent()->content_to_local(e.x, e.y, px, py);
    switch (e.phase) {
      case engine::TouchPhase::began:
        n->set_focus(e.id);
        // Keeps the distance between finger and node, so the node does not jump to the finger. A
        // node at x 100 touched at 110 gives dx -10; a move to 150 then puts it at 140.
        drag->dx = n->x - px;
        drag->dy = n->y - py;
        write_coords(*n, offset_x, offset_y, true);
        break;
      case engine::TouchPhase::moved:
        n->x = px + drag->dx;
        n->y = py + drag->dy;
        write_coords(*n, offset_x, offset_y, false);
        break;
      // Covers the end of the touch as well as a cancelled one, so the focus taken at the start is
      // given back either way. The logged position leaves out the offsets that the texts on screen
      // include.
      default:
        n->release_focus(e.id);
        write_coords(*n, offset_x, offset_y, false);
        k_log.always("coords: x = " + utils::number_text(n->x) + ", y = " + utils::number_text(n->y));
    }
    return true;
  });
}

// The line is only built here; the caller inserts it. Four numbers, two points, are the least it
// accepts.
std::shared_ptr<engine::display::Line> draw_outline(const std::vector<double>& flat) {
  if (!k_debug_build || flat.size() < 4) return nullptr;
  auto line = std::make_shared<engine::display::Line>(flat);
  return line;
}

std::vector<double> polygon2outline(const std::vector<Point>& points) {
  std::vector<double> out;
  for (const auto& p : points) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

// Undoes polygon2outline. A last number without a partner is dropped: five numbers give two
// points. Testing i + 1 against the size also keeps an empty list from wrapping round.
std::vector<Point> outline2polygon(const std::vector<double>& flat) {
  std::vector<Point> out;
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2) out.push_back({flat[i], flat[i + 1]});
  return out;
}

// The indent applies to the entries and the closing brace, not to the opening one, which follows
// the prefix directly.
std::string table_2_kel(const Json& table, const std::string& indent, const std::string& prefix, bool compact) {
  if (!table.is_object() && !table.is_array()) {
    k_log.always("ERROR: not a table " + utils::to_text(table));
    return prefix;
  }
  std::string out = prefix;
  write_table(out, table, indent, compact);
  if (!compact) out += "\n";
  return out;
}

// False means that the source could not be loaded or that both writes failed. An empty output name
// reuses the input name.
bool json_2_kel(const std::string& name, const std::string& output, const std::string& folder) {
  if (!k_debug_build) return false;
  auto table = utils::loadTable(name + ".json", utils::Base::resource);
  if (!table) return false;
  const std::string file = (folder.empty() ? "" : folder + "/") + (output.empty() ? name : output) + ".json";
  const std::string text = table_2_kel(*table);
  auto path = utils::path_for(file, utils::Base::resource);
  if (utils::write_file_atomic(path, text)) return true;
  k_log.always("ERROR: new json");
  // Second try after a failed write to the resource folder; the folder argument is left out of
  // this path.
  return utils::write_file_atomic(utils::path_for(output.empty() ? name + ".json" : output + ".json"), text);
}

std::string print_timers() {
  if (!k_debug_build) return {};
  std::string out = "-- TIMERS -----------------------------------\ntimer count: " +
                    std::to_string(globals().rt->timers().size());
  k_log.always(out);
  return out;
}

std::string list_timers() {
  if (!k_debug_build) return {};
  std::string out = "-- TIMER LIST ---------------------------\n";
  for (const auto& t : globals().rt->timers().list())
    out += "id: " + std::to_string(t.id) + ", name: " + t.name + ", remaining: " + utils::number_text(t.remaining_ms) +
           ", iterations: " + std::to_string(t.iterations) + ", paused: " + (t.paused ? "true" : "false") + "\n";
  out += "-----------------------------------------";
  k_log.always(out);
  return out;
}

State& state() { return globals().module<State>(); }

namespace {

// Anchored at the top, and by default at the left, so x and y give the text's top left corner. An
// anchor_x of 1 makes x the right edge.
std::shared_ptr<engine::display::Text> label(engine::display::Group& g, const std::string& text, double x, double y,
                                             double size, engine::display::Color c, double anchor_x = 0) {
  auto t = std::make_shared<engine::display::Text>(text, "native.systemFontBold", size);
  t->color = c;
  t->anchor_x = anchor_x;
  t->anchor_y = 0;
  t->x = x;
  t->y = y;
  g.insert(t);
  return t;
}

struct Visible {
  double left, top, width, height;
};
// The part of the content coordinates that the screen really shows, which need not start at 0.
Visible visible() {
  const auto& s = globals().rt->screen();
  return {s.screen_origin_x(), s.screen_origin_y(), s.actual_content_width(), s.actual_content_height()};
}

void add_to_stage(const std::shared_ptr<engine::display::Node>& n) {
  if (auto& stage = globals().stage) stage->insert(n);
}

// The second field of statm is the resident size in pages, counted here as 4096 bytes each: 25000
// pages give 102.4 MB of a million bytes. Returns 0 when the file cannot be read.
double resident_mb() {
  std::ifstream f("/proc/self/statm");
  double pages = 0, resident = 0;
  if (!(f >> pages >> resident)) return 0;
  return resident * 4096 / 1'000'000;
}

// Fixed number of decimals, so 12.5 with 8 gives "12.50000000". snprintf cuts a longer text to the
// buffer instead of running past it.
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

struct Reading {
  double mem, tex;
};
// Each call also updates the highs and lows in State, so the log monitor and the overlay report
// the same highs.
Reading read_memory() {
  auto& st = state();
  Reading r{resident_mb(), st.texture_bytes ? st.texture_bytes() / 1'000'000 : 0};
  st.mem_high = std::max(st.mem_high, r.mem);
  st.mem_low = std::min(st.mem_low, r.mem);
  st.tex_high = std::max(st.tex_high, r.tex);
  st.tex_low = std::min(st.tex_low, r.tex);
  return r;
}

}  // namespace

// Steps of zero or less are refused, since the loops would not advance with them.
std::shared_ptr<engine::display::Group> grid(double step_x, double step_y) {
  if (!k_debug_build || step_x <= 0 || step_y <= 0) return nullptr;
  const auto& s = globals().rt->screen();
  const Visible v = visible();
  auto g = std::make_shared<engine::display::Group>();
  const engine::display::Color red{1, 0, 0, 1}, white{1, 1, 1, 0.5f};
  // Exact comparison, so the edges and the middle turn red only where a line falls on them. With a
  // size of 320, a step of 20 hits the middle at 160 and a step of 30 passes it by.
  auto special = [](double at, double size) { return at == 0 || at == size || at == size / 2; };
  int n = 0;
  // Starts at the first multiple of the step inside the visible area, so the lines stay aligned to
  // 0. A left edge of -44 with step 20 gives -40.
  for (double x = std::ceil(v.left / step_x) * step_x; x <= v.left + v.width && n < 100; x += step_x, ++n) {
    auto l = std::make_shared<engine::display::Line>(std::vector<double>{x, v.top, x, v.top + v.height});
    l->stroke = special(x, s.content_width()) ? red : white;
    g->insert(l);
    label(*g, utils::number_text(x), x, v.top, 6, red);
  }
  // The limit of 100 counts anew for the horizontal lines.
  n = 0;
  for (double y = std::ceil(v.top / step_y) * step_y; y <= v.top + v.height && n < 100; y += step_y, ++n) {
    auto l = std::make_shared<engine::display::Line>(std::vector<double>{v.left, y, v.left + v.width, y});
    l->stroke = special(y, s.content_height()) ? red : white;
    g->insert(l);
    label(*g, utils::number_text(y), v.left, y, 6, red);
  }
  add_to_stage(g);
  return g;
}

std::shared_ptr<engine::display::Rect> safe_frame() {
  if (!k_debug_build) return nullptr;
  const auto& s = globals().rt->screen();
  auto r = std::make_shared<engine::display::Rect>(480, 320);
  r->x = s.content_width() / 2;
  r->y = s.content_height() / 2;
  r->fill = {0, 0, 0, 0};
  r->stroke = {0, 0, 1, 1};
  r->stroke_width = 1;
  add_to_stage(r);
  return r;
}

// Can be called with no banner up; the reset makes a second call do nothing.
void removeSimulateAds() {
  auto& st = state();
  if (st.ad) st.ad->remove_self();
  st.ad.reset();
}

// The old banner goes before the settings are checked, so a call after switching them off just
// clears it.
void simulateAds(engine::display::Node::TouchListener touch, bool plain) {
  removeSimulateAds();
  const Json& cfg = globals().zerilo_settings;
  if (!k_debug_build || !settings::flag(cfg, "simulateAds") || !settings::flag(cfg, "showAds")) return;
  const Visible v = visible();
  std::shared_ptr<engine::display::Node> ad;
  if (plain) {
    auto r = std::make_shared<engine::display::Rect>(v.width, 50);
    r->fill = {0, 0, 0, 1};
    ad = r;
  } else {
    ad = std::make_shared<engine::display::Image>("zerilo_banner-vertical.png", 360, 50);
  }
  ad->anchor_x = 0.5;
  ad->anchor_y = 0;
  ad->x = globals().rt->screen().content_width() / 2;
  ad->y = v.top;
  // Moved from, so touch must not be used after this line.
  if (touch) ad->add_touch_listener(std::move(touch));
  add_to_stage(ad);
  state().ad = ad;
}

std::string memUsage(const std::string& prefix) {
  if (!k_debug_build) return {};
  auto& st = state();
  const Reading r = read_memory();
  std::string out = prefix + "| MEM: " + fixed(r.mem, 8) + " - high: " + fixed(st.mem_high, 8) +
                    " | TEX: " + fixed(r.tex, 6) + " - high: " + fixed(st.tex_high, 6) + " |";
  k_log.always(out);
  return out;
}

// Removing the earlier callback first keeps a repeated call from logging twice per frame. An id of
// 0 means that none is registered.
void monitorMem(bool stop) {
  auto& st = state();
  auto* rt = globals().rt;
  if (st.monitor_stage) rt->remove_stage(st.monitor_stage);
  st.monitor_stage = 0;
  if (stop || !k_debug_build) return;
  st.monitor_stage = rt->on_enter_frame([](const engine::FrameInfo&) { memUsage(); });
}

// Takes down the callback, the group and the running flag first, then builds anew unless told to
// hide. The frame-rate meter is destroyed only if an overlay existed.
void displayMemUsage(bool hide) {
  auto& st = state();
  auto* rt = globals().rt;
  if (st.mem_stage) rt->remove_stage(st.mem_stage);
  st.mem_stage = 0;
  if (st.mem_group) {
    st.mem_group->remove_self();
#if TOLVY_DEVTOOLS
    fps::PerformanceOutput::destroy();
#endif
  }
  st.mem_group.reset();
  st.mem_running = false;
  if (hide || !k_debug_build) return;
  const Visible v = visible();
  auto g = std::make_shared<engine::display::Group>();
  g->x = v.left;
  g->y = v.top;
  auto strip = std::make_shared<engine::display::Rect>(v.width, 26);
  strip->fill = {0, 0, 0, 0.5f};
  strip->anchor_x = strip->anchor_y = 0;
  g->insert(strip);
  const engine::display::Color green{0, 1, 0, 1};
  label(*g, "MEM: ", 3, 2, 8, green);
  label(*g, "TEX: ", 4, 12, 8, green);
  label(*g, "high: ", 100, 2, 8, green);
  label(*g, "high: ", 100, 12, 8, green);
  // Right-aligned at x 90 and 190, so the figures grow to the left and their last digits stay in
  // line.
  auto mem = label(*g, "", 90, 2, 8, green, 1), tex = label(*g, "", 90, 12, 8, green, 1);
  auto mem_high = label(*g, "", 190, 2, 8, green, 1), tex_high = label(*g, "", 190, 12, 8, green, 1);
  // Holds the four texts by shared pointer, so they live as long as the registered callback does.
  auto update = [mem, tex, mem_high, tex_high](const engine::FrameInfo&) {
    const Reading r = read_memory();
    auto& st = state();
    mem->text = fixed(r.mem, 8);
    tex->text = fixed(r.tex, 8);
    mem_high->text = fixed(st.mem_high, 8);
    tex_high->text = fixed(st.tex_high, 8);
  };
  // Fills in the figures at once, before the first frame callback.
  update({});
#if TOLVY_DEVTOOLS
  // The frame-rate meter in the strip's top row.
  auto meter = fps::PerformanceOutput::make();
  // Detaches the meter's group from any parent it has, so it can move into the overlay and leave
  // with it.
  meter->group->remove_self();
  meter->group->x = 230;
  meter->group->y = 2;
  g->insert(meter->group);
#endif
  add_to_stage(g);
  st.mem_group = g;
  st.mem_stage = rt->on_enter_frame(update);
  st.mem_running = true;
}

// The counter goes up with each touch that begins, so file names do not repeat while the State
// lives: shots_android_1.jpg, then shots_android_2.jpg. Without save_screen the name is only
// logged.
std::shared_ptr<engine::display::Rect> screenshotButton(int mode) {
  if (!k_debug_build) return nullptr;
  const Visible v = visible();
  auto strip = std::make_shared<engine::display::Rect>(v.width, 50);
  strip->anchor_x = strip->anchor_y = 0;
  strip->x = v.left;
  strip->y = v.top;
  strip->alpha = 0.01;
  strip->add_touch_listener([mode](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::began) return true;
    auto& st = state();
    const std::string name = "shots_android_" + std::to_string(st.screenshot_counter) + ".jpg";
    if (st.save_screen) st.save_screen(utils::path_for(name).string(), mode);
    k_log.always("taking screenshot: " + name);
    ++st.screenshot_counter;
    return true;
  });
  add_to_stage(strip);
  return strip;
}

// Adds a stage listener that collects one point per finished touch and gives back false each time,
// so it does not claim the touch.
void create_polygon(const Json& options, std::shared_ptr<engine::display::Group> group) {
  auto& stage = globals().stage;
  if (!k_debug_build || !stage) return;
  struct Recording {
    std::vector<double> flat;
    std::shared_ptr<engine::display::Line> line;
  };
  auto rec = std::make_shared<Recording>();
  engine::display::Color colour{1, 0, 0, 1};
  if (auto it = options.find("color"); it != options.end() && it->is_array() && it->size() >= 3)
    colour = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), 1};
  const bool terminal = utils::is_true(options, "terminal");
  const std::string filename = utils::text_field(options, "filename");
  // Weak pointers, because the stage owns this listener and must not be kept alive by it.
  // has_group tells a group that has gone, where recording stops, from one that was never given,
  // where the stage is used.
  std::weak_ptr<engine::display::Group> wg = group, ws = stage;
  const bool has_group = bool(group);
  stage->add_touch_listener([=](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::ended) return false;
    auto target = has_group ? wg.lock() : ws.lock();
    if (!target) return false;
    double x = e.x, y = e.y;
    if (has_group) target->content_to_local(e.x, e.y, x, y);
    rec->flat.push_back(x);
    rec->flat.push_back(y);
    // A line needs two points: the first tap only stores its numbers, the second makes four and
    // creates the line, and later taps extend it.
    if (rec->flat.size() == 4) {
      rec->line = draw_outline(rec->flat);
      rec->line->stroke = colour;
      target->insert(rec->line);
    } else if (rec->line) {
      rec->line->append(x, y);
    }
    // The whole list is printed or saved again after each tap, so the file holds the full shape so
    // far.
    if (terminal) utils::print_r(Json(rec->flat));
    if (!filename.empty()) utils::saveTable(Json(rec->flat), filename + ".json");
    return false;
  });
}

// False means that the skeleton could not be loaded or is not an object. The clip list holds bare
// names without the prefix and goes through saveTable in both modes.
bool skeleton_export_animations(const std::string& skeleton_file, const std::string& skeleton_output,
                                const std::string& prefix, bool as_module, const std::string& folder) {
  if (!k_debug_build) return false;
  auto skeleton = utils::loadTable(skeleton_file, utils::Base::resource);
  if (!skeleton || !skeleton->is_object()) return false;
  Json names = Json::array();
  const std::string sub = folder.empty() ? "" : folder + "/";
  // A named copy, since items() refers to its object and needs it to outlive the loop. A missing
  // "animations" key gives no clips and an empty list.
  const Json clips = skeleton->value("animations", Json::object());
  for (auto& [name, clip] : clips.items()) {
    const std::string file = prefix + name + ".json";
    if (as_module) {
      // When the resource folder cannot be written, the clip is saved through saveTable under its
      // bare file name instead.
      if (!utils::write_file_atomic(utils::path_for(sub + "animations/" + file, utils::Base::resource),
                                    table_2_kel(clip))) {
        k_log.always("ERROR: new animation: " + name);
        utils::saveTable(clip, file);
      }
    } else {
      utils::saveTable(clip, file);
    }
    k_log.always("EXPORTING ANIMATION: " + file);
    names.push_back(name);
  }
  utils::saveTable(names, prefix + "animation_list.json");
  if (!skeleton_output.empty()) {
    Json rest = *skeleton;
    // Clears the clips in a copy but keeps the key, as an empty object.
    rest["animations"] = Json::object();
    if (as_module) {
      if (!utils::write_file_atomic(utils::path_for(sub + skeleton_output + ".json", utils::Base::resource),
                                    table_2_kel(rest))) {
        k_log.always("ERROR: new skeleton");
        utils::saveTable(rest, skeleton_output + ".json");
      }
    } else {
      utils::saveTable(rest, skeleton_output + ".json");
    }
  }
  return true;
}

}  // namespace game::dev_aids
