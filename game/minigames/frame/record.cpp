/*
 * Keeps a game's best and last scores in a saved table and shows them as centre notices and as
 * marker lines. Reading turns missing or damaged values into 0; writing returns the updated
 * record, which the caller must keep, since it is not read back from the file. Notices are stored
 * in the game's items under a key for each kind, which lets a later notice find and replace an
 * earlier one.
 */
#include "game/minigames/frame/record.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"

namespace game::minigame_record {

namespace {

using Json = nlohmann::json;

// Gives 0 for a missing key, a value that is not a number, an infinite one, and a negative one
// unless signed values are allowed.
double field(const Json& doc, const char* key, bool signed_values) {
  if (!doc.is_object() || !doc.contains(key) || !doc[key].is_number()) return 0;
  const double v = doc[key].get<double>();
  if (!std::isfinite(v)) return 0;
  return v >= 0 || signed_values ? v : 0;
}

std::shared_ptr<engine::display::Text> text(const std::string& key, double size) {
  return std::make_shared<engine::display::Text>(languages::get_text(key),
                                                 utils::text_field(globals().curr_lang, "font_name"), size);
}

// The notice's fade: to nothing while growing to 1.1.
void fade_out(const engine::display::NodePtr& n) {
  engine::tween::Params p(200, "outSine");
  lib_object::set_tween_slot(*n, "transition", lib_object::tweens().to(n, {{"alpha", 0}, {"xScale", 1.1}, {"yScale", 1.1}}, p));
}

}  // namespace

Record read(const std::string& name, bool signed_values) {
  auto doc = utils::loadTable(name);
  if (!doc) return {};
  return {field(*doc, "best", signed_values), field(*doc, "last", signed_values)};
}

// A stored best of 40 with a new score of 25 gives last 25 and best 40. Without signed values a
// score of -5 is kept as 0.
Record write(const std::string& name, const Record& stored, double score, bool signed_values) {
  Record r = stored;
  r.last = signed_values ? score : std::max(0.0, score);
  r.best = std::max(r.best, r.last);
  // A record that cannot be written is said once here; the game goes on with it in memory.
  if (!utils::saveTable(Json{{"best", r.best}, {"last", r.last}}, name))
    engine::log::always("MINIGAME_RECORD", name + " could not be written; the record is kept for this visit only");
  return r;
}

// Plays as a chain, each stage started by the end of the one before: 100 ms growing to half size,
// a bounce of 500 ms, a pause and a swell of 100 ms each, then a fade of 200 ms.
engine::display::NodePtr show_notice(lib_object::LibObject& game, Notice kind, double size, engine::display::Color fill) {
  const bool record = kind == Notice::new_record;
  const std::string key = record ? "new_record" : "better_than_last";
  if (record) {
    auto it = game.items.find("better_than_last");
    // A faded notice stays in the items with alpha 0, so being present does not mean it can be
    // seen. One still showing is faded out to make room for the new record in the same place.
    if (it != game.items.end() && it->second && it->second->is_visible && it->second->alpha > 0) {
      lib_object::cancel_tween_slot(*it->second, "transition");
      fade_out(it->second);
    }
  }
  game.destroy_item(key);
  auto t = text(record ? "mng_new_record" : "mng_last_score", size);
  t->name = key;
  t->color = fill;
  double lx = lib_dimensions::center_x(), ly = lib_dimensions::center_y();
  // The centre is known in content coordinates, but the notice is placed inside the game object,
  // which may be moved or scaled.
  game.content_to_local(lib_dimensions::center_x(), lib_dimensions::center_y(), lx, ly);
  t->x = lx;
  t->y = ly;
  window_edges::keep_at_middle(t, {t});
  t->x_scale = t->y_scale = 0.01;
  game.insert(t);
  game.items[key] = t;
  // The callbacks hold the notice weakly and check it at each stage, so one destroyed midway ends
  // the chain and is not kept alive by it.
  std::weak_ptr<engine::display::Node> w = t;
  engine::tween::Params grow(100);
  grow.on_complete = [w] {
    auto n = w.lock();
    if (!n) return;
    ui_effects::BounceParams b;
    b.times = {200, 75, 75, 75, 75};
    b.scales = {1.1, 0.9, 1.05, 0.95, 1};
    // Every stage goes by the name "transition", so cancelling that one slot stops the notice
    // whichever stage it is in.
    b.name = "transition";
    b.callback = [w] {
      auto n2 = w.lock();
      if (!n2) return;
      engine::tween::Params swell(100);
      swell.delay = 100;
      swell.on_complete = [w] {
        if (auto n3 = w.lock()) fade_out(n3);
      };
      lib_object::set_tween_slot(*n2, "transition", lib_object::tweens().to(n2, {{"xScale", 1.05}, {"yScale", 1.05}}, swell));
    };
    ui_effects::bounce(n, b);
  };
  lib_object::set_tween_slot(*t, "transition", lib_object::tweens().to(t, {{"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 1}}, grow));
  return t;
}

engine::display::GroupPtr place_marker(engine::display::Group& layer, Marker kind, double line_y, double label_y,
                                       double inset, engine::display::Color colour, std::optional<Span> span) {
  const bool best = kind == Marker::best;
  // The visible width as the player sees it: within the design area, whose bars cover a wider window.
  const auto v = lib_overlay::visible_area();
  // A given span replaces the visible width. With edges 0 and 320 and an inset of 10, the line is
  // 320 wide around 160 and the label ends at 310.
  const double left = span ? span->left : v.left;
  const double right = span ? span->right : v.right;
  auto g = std::make_shared<engine::display::Group>();
  g->name = best ? "best_marker" : "last_marker";
  auto line = std::make_shared<engine::display::Rect>(right - left, 2);
  line->name = best ? "best_line" : "last_line";
  line->fill = colour;
  line->x = (left + right) / 2;
  line->y = line_y;
  g->insert(line);
  auto label = text(best ? "mng_best_go" : "mng_last_go", 12);
  label->name = best ? "best_text" : "last_text";
  label->color = colour;
  // Anchored at its right edge, so translations of different lengths grow to the left and keep the
  // same inset.
  label->anchor_x = 1;
  label->x = right - inset;
  label->y = label_y;
  g->insert(label);
  layer.insert(g);
  return g;
}

}  // namespace game::minigame_record
