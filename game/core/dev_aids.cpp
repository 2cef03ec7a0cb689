/*
 * Shows an object's coordinates on screen while it is dragged, and turns points, tables and timers
 * into other forms or text. show_coords installs a touch listener that moves the object and feeds
 * write_coords; the three texts live in the globals, so all dragged objects share one set. The
 * table exporters rest on write_table and write_value, which call each other for nested data. The
 * point converters and table_2_kel work in any build, while dragging, outlines, file export and
 * timer listings return early unless k_debug_build is set.
 */
#include "game/core/dev_aids.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::dev_aids {

namespace {
#ifdef NDEBUG
// A constant instead of conditional blocks around the tools keeps their code compiled in both
// kinds of build.
constexpr bool k_debug_build = false;
#else
constexpr bool k_debug_build = true;
#endif
const engine::log::Logger k_log{"DEV"};

std::shared_ptr<engine::display::Text> coord_text(const std::string& text, double x, double y) {
  auto t = std::make_shared<engine::display::Text>(text, "native.systemFontBold", 8);
  t->color = {1, 0, 0, 1};
  t->x = x;
  t->y = y;
  if (auto& stage = globals().stage) stage->insert(t);
  return t;
}

// A fresh call, made when a drag begins, replaces the three texts so that they name the new
// object; later calls only rewrite the two numbers. The offsets are added to the shown values and
// do not move the object.
void write_coords(engine::display::Node& n, double ox, double oy, bool fresh) {
  auto& c = coord_texts();
  if (fresh) {
    for (auto* t : {&c.coord_name, &c.coord_x, &c.coord_y})
      if (*t) (*t)->remove_self();
    c.coord_name = coord_text("id: " + n.name, 300, 50);
    c.coord_x = coord_text("", 300, 60);
    c.coord_y = coord_text("", 300, 70);
  }
  // The texts are kept as plain nodes; the cast also gives null for an empty pointer, so nothing
  // is written before the first press.
  if (auto* t = dynamic_cast<engine::display::Text*>(c.coord_x.get())) t->text = "x: " + utils::number_text(n.x + ox);
  if (auto* t = dynamic_cast<engine::display::Text*>(c.coord_y.get())) t->text = "y: " + utils::number_text(n.y + oy);
}

// Declared ahead because write_table and write_value call each other.
void write_value(std::string& out, const Json& v, const std::string& indent, bool compact);

// Writes no indent before the opening brace, since that follows a prefix or a key on the same
// line. Entries get four blanks more than indent, and the closing brace goes back to indent.
void write_table(std::string& out, const Json& table, const std::string& indent, bool compact) {
  const std::string nl = compact ? "" : "\n";
  const std::string inner = compact ? "" : indent + "    ";
  out += "{" + nl;
  bool first = true;
  auto entry = [&](const std::string& key, const Json& value) {
    // Entries with an empty key are left out. Returning before the comma and the change of first
    // keeps the separators right around them.
    if (key.empty()) return;
    if (!first) out += "," + nl;
    first = false;
    // Dumping the key as JSON quotes it and escapes special characters.
    out += inner + Json(key).dump() + (compact ? ":" : ": ");
    write_value(out, value, inner, compact);
  };
  // Arrays come out as objects with keys counted from 1: [7, 8] in compact form is {"1":7,"2":8}.
  if (table.is_array())
    for (std::size_t i = 0; i < table.size(); ++i) entry(std::to_string(i + 1), table[i]);
  else
    for (auto& [k, v] : table.items()) entry(k, v);
  // An empty table already has its line break from the opening brace, so it gets no second one.
  if (!first) out += nl;
  out += (compact ? "" : indent) + "}";
}

void write_value(std::string& out, const Json& v, const std::string& indent, bool compact) {
  if (v.is_object() || v.is_array())
    write_table(out, v, indent, compact);
  else
    out += v.dump();
}

}  // namespace

CoordTexts& coord_texts() { return globals().module<CoordTexts>(); }

void show_coords(const std::shared_ptr<engine::display::Node>& object, double offset_x, double offset_y) {
  if (!k_debug_build || !object || !settings::flag(globals().zerilo_settings, "debug")) return;
  struct Drag {
    double dx = 0, dy = 0;
  };
  // Shared, so the grip taken at the press is still there when later events reach the listener.
  auto drag = std::make_shared<Drag>();
  // The object owns its listener; a strong pointer here would make it keep itself alive.
  std::weak_ptr<engine::display::Node> w = object;
  object->add_touch_listener([w, drag, offset_x, offset_y](const engine::TouchEvent& e) {
    auto n = w.lock();
    if (!n) return false;
    double px = e.x, py = e.y;
    // An object's x and y count in its parent's space, so the touch is brought there first.
    // Without a parent the content coordinates serve as they are.
    if (n->parent()) n->parent()->content_to_local(e.x, e.y, px, py);
    switch (e.phase) {
      case engine::TouchPhase::began:
        n->set_focus(e.id);
        // Keeps the distance between finger and origin so that the object does not jump. Pressed
        // at 110 with x at 100, dx is -10; a move to 130 puts x at 120.
        drag->dx = n->x - px;
        drag->dy = n->y - py;
        write_coords(*n, offset_x, offset_y, true);
        break;
      case engine::TouchPhase::moved:
        n->x = px + drag->dx;
        n->y = py + drag->dy;
        write_coords(*n, offset_x, offset_y, false);
        break;
      // Every phase other than began and moved ends the drag, so a cancelled touch gives up the
      // focus too.
      default:
        n->release_focus(e.id);
        write_coords(*n, offset_x, offset_y, false);
        k_log.always("coords: x = " + utils::number_text(n->x) + ", y = " + utils::number_text(n->y));
    }
    return true;
  });
}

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

std::vector<Point> outline2polygon(const std::vector<double>& flat) {
  std::vector<Point> out;
  // Stops before an unpaired last number: five numbers give two points.
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2) out.push_back({flat[i], flat[i + 1]});
  return out;
}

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

bool json_2_kel(const std::string& name, const std::string& output, const std::string& folder) {
  if (!k_debug_build) return false;
  auto table = utils::loadTable(name + ".json", utils::Base::resource);
  if (!table) return false;
  // Name "cups" with folder "data" and no output gives "data/cups.json".
  const std::string file = (folder.empty() ? "" : folder + "/") + (output.empty() ? name : output) + ".json";
  const std::string text = table_2_kel(*table);
  auto path = utils::path_for(file, utils::Base::resource);
  if (utils::write_file_atomic(path, text)) return true;
  k_log.always("ERROR: new json");
  // The second try leaves the folder out of the name and uses path_for's default base.
  return utils::write_file_atomic(utils::path_for(output.empty() ? name + ".json" : output + ".json"), text);
}

std::string print_timers() {
  if (!k_debug_build) return {};
  std::string out = "-- TIMERS -----------------------------------\ntimer count: " +
                    std::to_string(globals().rt->timers().size());
  k_log.always(out);
  return out;
}

// Gives the same text to the log and to the caller, one line per timer, with the remaining time in
// milliseconds.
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

}  // namespace game::dev_aids
