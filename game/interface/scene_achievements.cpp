/*
 * Shows the achievements table of the settings as a scrolling overlay, with the steps done read
 * from the stored game data. load_list joins the two and sorts them, build lays out the dimmer,
 * the panel and the list, and box draws one achievement. The scene keeps the panel, a weak hold on
 * its list and the id of a per-frame callback, and that callback must be removed whenever the
 * panel is dropped. When the window changes shape the whole overlay is built again at the same
 * scroll place, without the opening animation or its event.
 */
#include "game/interface/scene_achievements.hpp"

#include <algorithm>
#include <optional>
#include <sstream>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/tween/tween.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::scene_achievements {

namespace hli = home_lib_interface;
using engine::display::Color;

namespace {
// The list inside the frame is 396 wide. Two boxes of 188 centred 99 either side of its middle
// leave 10 between them and 5 at each side, so a change to one of these widths needs box_position
// changed too.
constexpr double kFrameWidth = 420;
constexpr double kBoxW = 188, kBoxH = 70;
const Color kTeal{54 / 255.f, 143 / 255.f, 153 / 255.f, 1};
const Color kGold{1, 181 / 255.f, 0, 1};
const Color kBrown{85 / 255.f, 31 / 255.f, 31 / 255.f, 1};

std::string text_or(const char* key, const char* fallback) {
  const std::string t = hli::lang_text(key);
  return t.empty() ? fallback : t;
}
// A missing or non-numeric field gives the fallback, so a badly filled record does not throw here.
double number(const Json& r, const char* key, double fallback) {
  auto it = r.find(key);
  return it != r.end() && it->is_number() ? it->get<double>() : fallback;
}
// Rounds down, so 2.9 steps read as 2 and a step counts only when it is whole.
std::string steps_text(double v) {
  std::ostringstream s;
  s << static_cast<long long>(std::floor(v));
  return s.str();
}
}  // namespace

// A blank is only remembered when met and written before the next visible character. Runs
// therefore shrink to one space and blanks at either end vanish: " a \n b " becomes "a b".
std::string one_line(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    const bool space = c == '\n' || c == ' ' || c == '\t' || c == '\r';
    if (space) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// "a\nb\nc" becomes "a\nb c". Text without a line break comes back as it is, and runs of spaces
// are kept, unlike in one_line.
std::string two_lines(const std::string& text) {
  const auto nl = text.find('\n');
  if (nl == std::string::npos) return text;
  std::string rest = text.substr(nl + 1);
  std::replace(rest.begin(), rest.end(), '\n', ' ');
  return text.substr(0, nl) + "\n" + rest;
}

std::vector<Entry> load_list() {
  std::vector<Entry> out;
  // The table is held in a named local because the loop below walks it by reference.
  const Json table = globals().zerilo_settings.value("achievements", Json::object());
  if (!table.is_object()) return out;
  for (const auto& [key, rec] : table.items()) {
    if (!rec.is_object()) continue;
    Entry e{key, rec, 0, false};
    const Json* steps = lib_stats::get_game_data(key, true);
    e.curr_steps = steps && steps->is_number() ? steps->get<double>() : 0;
    // A record without max_steps is complete after one step.
    e.completed = e.curr_steps >= number(rec, "max_steps", 1);
    out.push_back(std::move(e));
  }
  // Records with the same name_index keep the order the table gave them, and those without one
  // count as 0.
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    return number(a.record, "name_index", 0) < number(b.record, "name_index", 0);
  });
  return out;
}

// Whole-number division gives the row and the remainder the column. In a list 396 wide, positions
// 0, 1 and 2 lie at (99, 47), (297, 47) and (99, 122).
std::pair<double, double> box_position(std::size_t i, double list_width) {
  const double mid = list_width / 2;
  const double x = i % 2 == 0 ? mid - 99 : mid + 99;
  return {x, 47 + 75 * static_cast<double>(i / 2)};
}

namespace {

class AchievementsScene : public GameScene {
 public:
  void create(const engine::scene::SceneEvent&) override { build(true); }
  void hide(const engine::scene::SceneEvent& e) override {
    // The earlier phase is passed over, so the scene is removed only after it has left the screen.
    if (e.phase != engine::scene::Phase::did) return;
    // Built anew each time it opens.
    if (auto* c = globals().composer) c->remove_scene("scene_achievements");
  }
  void destroy(const engine::scene::SceneEvent&) override {
    // The panel is tested before it is reset, so the hide event goes out only when a panel was
    // really built.
    if (panel) globals().rt->bus().post("achievements_display_event", {{"phase", "hide"}});
    panel.reset();
    if (shown_rows_) globals().rt->remove_stage(shown_rows_);
    shown_rows_ = 0;
  }

 private:
  std::shared_ptr<engine::display::Group> panel;
  // Weak, because the panel's tree owns the list; it is locked again before each use.
  std::weak_ptr<engine::widgets::ScrollView> list_;
  // The id of the per-frame callback of show_visible_rows; 0 means none is set.
  std::uint64_t shown_rows_ = 0;

  // A window given another shape gets the overlay built again for it, as it stands: grown in,
  // at the list's place.
  void lay_out_again() {
    auto list = list_.lock();
    // The scroll place has to be read before the old panel goes, since the list goes with it.
    const double y = list ? list->content_y() : 0;
    if (shown_rows_) globals().rt->remove_stage(shown_rows_);
    shown_rows_ = 0;
    for (const char* name : {"achievements_bg", "achievements_panel"})
      if (auto n = view()->find(name)) n->remove_self();
    panel.reset();
    build(false);
    // The new list may be taller and so have a shorter way to scroll, hence the old place is held
    // within the new limits.
    if (auto l = list_.lock()) l->scroll_to_position(std::nullopt, std::clamp(y, l->min_y(), l->max_y()), 0);
  }

  // Only the boxes that reach into the list's visible strip are shown: the others lie wholly
  // outside its clip, and drawing them (or weighing them for the panel's picture) costs a
  // walk over every box each frame. Checked each frame before drawing, so a scroll never
  // shows a gap.
  void show_visible_rows(const std::weak_ptr<engine::widgets::ScrollView>& list) {
    // The last place starts empty, so the first frame sets every box; later frames return at once
    // until the list has moved.
    shown_rows_ = globals().rt->on_enter_frame([list, last = std::optional<double>()](const engine::FrameInfo&) mutable {
      auto view = list.lock();
      if (!view || last == view->content_y()) return;
      last = view->content_y();
      for (const auto& b : view->content()->children()) {
        // Box y is a centre and the strip runs from 0 to the view's height. A first-row box at 47
        // spans 12 to 82; with the content at -90 its lower edge is at -8 and it is hidden.
        // Anything else put into the content would be measured as a box too.
        const double top = b->y - kBoxH / 2 + *last, bottom = b->y + kBoxH / 2 + *last;
        b->is_visible = bottom > 0 && top < view->height();
      }
    });
  }

  // With a HUD the closing goes through it; without one the overlay is hidden directly.
  void close() {
    if (hli::main_interface()) hli::show_achievements(false);
    else if (auto* c = globals().composer) c->hide_overlay();
  }

  // A touch takes the focus when it begins and acts when it ends; moves do nothing.
  static void on_release(engine::display::Node& n, std::function<void()> act) {
    // The listener is stored on the node it refers to, so the plain reference lasts as long as the
    // listener. Focus is released before act runs because act may take the node away. A cancelled
    // touch acts like an ended one.
    n.add_touch_listener([&n, act](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchPhase::began) n.set_focus(e.id);
      if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
        n.release_focus(e.id);
        act();
      }
      return true;
    });
  }

  // With opening false the overlay appears at once in its final state, which is what a rebuild
  // after a window change needs.
  void build(bool opening) {
    auto& v = *view();
    // Laid out in what the player sees: in a tall window the screen reaches past the view's
    // black bars, and a frame as tall as the screen would lose its title and exit under them.
    const auto shown = lib_overlay::visible_area();
    const double cx = (shown.left + shown.right) / 2, cy = (shown.top + shown.bottom) / 2;
    auto bg = hli::new_image({{"image", "images/minigames/ui_minigames/ui_mg_bg.png"},
                              {"width", shown.width()},
                              {"height", shown.height()},
                              {"x", cx},
                              {"y", cy}},
                             &v);
    bg->name = "achievements_bg";
    bg->alpha = opening ? 0 : 0.5;
    on_release(*bg, [this] { close(); });
    if (opening) lib_object::tweens().to(bg, {{"alpha", 0.5}}, engine::tween::Params(150));

    panel = std::make_shared<engine::display::Group>();
    panel->name = "achievements_panel";
    // The panel stands still once it has grown in: one picture of it, drawn again only
    // while it grows or its list scrolls.
    panel->cached = true;
    panel->x = cx;
    panel->y = cy;
    v.insert(panel);
    // Leaves 25 units free above and below the frame.
    const double frame_h = shown.height() - 50;
    auto frame = hli::new_ui_bg_box({{"def_id", "round"}, {"width", kFrameWidth}, {"height", frame_h}});
    frame->name = "achievements_frame";
    // Takes the touches on the frame, which would otherwise reach the dimmer behind and close the
    // screen.
    frame->add_touch_listener([](const engine::TouchEvent&) { return true; });
    panel->insert(frame);
    const double top = -frame_h / 2, left = -kFrameWidth / 2;

    auto exit = hli::new_image({{"image", "images/minigames/ui_minigames/ui_mg_cancel.png"},
                                {"width", 27}, {"height", 27}, {"x", kFrameWidth / 2 - 4}, {"y", top + 4}},
                               panel.get());
    exit->name = "ui_mg_cancel";
    // The listener sits on the exit image itself, so a strong pointer in it would keep the image
    // alive for good.
    std::weak_ptr<engine::display::Node> exit_alive = exit;
    on_release(*exit, [this, exit_alive] {
      auto n = exit_alive.lock();
      if (!n) return;
      sounds::play_sound("button_sound");
      ui_effects::BounceParams p;
      p.times = {50, 50, 50, 50};
      p.scales = {0.9, 1.1, 0.95, 1};
      p.callback = [this, exit_alive] {
        // The bounce ends later, when the overlay may already be gone, so the image is checked
        // before the scene is used.
        if (!exit_alive.expired()) close();
      };
      ui_effects::bounce(n, p);
    });

    auto title = hli::new_text(text_or("achievements_title", "ACHIEVEMENTS"), 16, panel.get());
    title->name = "achievements_title";
    title->color = kTeal;
    title->y = top + 22;
    auto line = hli::new_image({{"image", "images/minigames/ui_minigames/ui_mg_line.png"},
                                {"width", 170}, {"height", 1}, {"y", title->y + 21}},
                               panel.get());
    line->name = "achievements_line";

    const auto list = load_list();
    const long done = std::count_if(list.begin(), list.end(), [](const Entry& e) { return e.completed; });
    const double list_w = kFrameWidth - 24;
    const double list_left = left + 12;
    auto medal = hli::new_image({{"image", "images/achievements/ai_medal.png"}, {"width", 14}, {"height", 21},
                                 {"x", list_left + 8 + 7}, {"y", line->y + 3 + 10.5}},
                                panel.get());
    medal->name = "ai_medal";
    auto info = hli::new_text(std::to_string(done) + "/" + std::to_string(list.size()) + " " +
                                  text_or("achievements_completed", "COMPLETED"),
                              14, panel.get());
    info->name = "achievements_info";
    info->color = kTeal;
    info->anchor_x = 0;
    info->x = medal->x + 7 + 8;
    info->y = medal->y;

    engine::widgets::ScrollViewOptions so;
    so.id = "achievements_list";
    so.width = list_w;
    const double list_top = medal->y + 10.5;
    // The medal's lower edge is 67 below the frame's top, so the height is frame_h - 84: a frame
    // of 270 gives 186. A very low window still gets 40.
    so.height = std::max(40.0, (frame_h / 2 - 17) - list_top);
    so.hide_background = true;
    so.horizontal_scroll_disabled = true;
    const double rows = std::ceil(static_cast<double>(list.size()) / 2);
    // Room for the last row's centre, half a box and 30 to spare. Five entries make 3 rows and 47
    // + 150 + 35 + 30 = 262; an empty list counts as one row and gives 112.
    so.scroll_height = 47 + 75 * std::max(0.0, rows - 1) + kBoxH / 2 + 30;
    auto view_list = engine::widgets::ScrollView::make(engine::widgets::Context(*globals().rt, lib_object::tweens()), so);
    view_list->name = "achievements_list";
    view_list->x = list_left;
    view_list->y = list_top;
    panel->insert(view_list);
    for (std::size_t i = 0; i < list.size(); ++i) view_list->insert(box(list[i], box_position(i, list_w)));
    show_visible_rows(view_list);
    list_ = view_list;
    std::weak_ptr<engine::display::Group> alive = panel;
    window_edges::follow(panel, [this, alive] {
      // Each build sets its own follower. One left from a panel that has been replaced finds
      // another panel in place and does nothing.
      if (alive.lock() == panel) lay_out_again();
    });
    if (!opening) return;

    // Set to nothing before the bounce starts, so the panel is not seen at full size first.
    panel->x_scale = panel->y_scale = 0;
    ui_effects::BounceParams grow;
    grow.times = {120, 80, 50};
    grow.scales = {1.1, 0.95, 1};
    grow.start_scale_x = grow.start_scale_y = 0;
    ui_effects::bounce(panel, grow);
    globals().rt->bus().post("achievements_display_event", {{"phase", "show"}});
  }

  std::shared_ptr<engine::display::Group> box(const Entry& e, std::pair<double, double> at) {
    auto g = std::make_shared<engine::display::Group>();
    g->name = "achievement_" + e.key;
    g->x = at.first;
    g->y = at.second;
    g->insert(hli::new_ui_bg_box({{"def_id", "round_no_edge"}, {"width", kBoxW}, {"height", kBoxH}}));
    const double x0 = -kBoxW / 2 + 10, y0 = -kBoxH / 2 + 7;
    const Json list = globals().curr_lang.value(utils::text_field(e.record, "name_array"), Json::array());
    const double index = number(e.record, "name_index", 0);
    Json texts = Json::object();
    // name_index counts from 1, so 1 reads the first text. Out of range, or without a list, the
    // texts stay an empty object.
    if (list.is_array() && index >= 1 && index <= static_cast<double>(list.size()))
      texts = list[static_cast<std::size_t>(index) - 1];
    // Only shrinks: the room is 168, so a text 210 wide is scaled to 0.8 and a shorter one keeps
    // its size.
    auto fit = [&](const hli::TextPtr& t) {
      const double room = kBoxW - 20;
      if (t->width() > room) t->x_scale = t->y_scale = room / t->width();
    };
    auto title = hli::new_text(one_line(utils::text_field(texts, "title")), 11, g.get());
    title->name = "title";
    title->color = kGold;
    title->anchor_x = title->anchor_y = 0;
    title->x = x0;
    title->y = y0;
    fit(title);
    auto desc = hli::new_text(two_lines(utils::text_field(texts, "text")), 8, g.get());
    desc->name = "text";
    desc->color = kTeal;
    desc->anchor_x = desc->anchor_y = 0;
    desc->x = x0;
    desc->y = y0 + 16;
    fit(desc);
    // At least 1, because the fill divides by it.
    const double max_steps = std::max(1.0, number(e.record, "max_steps", 1));
    // Steps beyond the goal are not shown: 12 of 10 reads "10 / 10".
    const double shown = std::clamp(e.curr_steps, 0.0, max_steps);
    const double bar_w = kBoxW - 70, bar_y = desc->y + 21 + 6, bar_x = x0;
    // Takes the left edge and turns it into the centre the image is placed by.
    auto part = [&](const std::string& img, double x, double w, const char* name) {
      auto n = hli::new_image({{"image", "images/achievements/" + img}, {"width", w}, {"height", 12},
                               {"x", x + w / 2}, {"y", bar_y}},
                              g.get());
      n->name = name;
      return n;
    };
    // Background, fill and cover are inserted in that order so that each lies over the one before.
    // Two end pieces of 4 and a middle stretched to 110 make up the bar's 118.
    part("pb_left_bg.png", bar_x, 4, "pb_left_bg");
    part("pb_middle_bg.png", bar_x + 4, bar_w - 8, "pb_middle_bg");
    part("pb_right_bg.png", bar_x + bar_w - 4, 4, "pb_right_bg");
    // The fill starts 2 inside the bar and ends at most 2 before its end: half the steps give 114
    // * 0.5 = 57. With no steps no image is made, rather than one of no width.
    const double fill_w = (bar_w - 4) * std::clamp(e.curr_steps / max_steps, 0.0, 1.0);
    if (fill_w > 0) part("pb_fill.png", bar_x + 2, fill_w, "pb_fill");
    part("pb_left_over.png", bar_x, 4, "pb_left_over");
    part("pb_middle_over.png", bar_x + 4, bar_w - 8, "pb_middle_over");
    part("pb_right_over.png", bar_x + bar_w - 4, 4, "pb_right_over");
    auto steps = hli::new_text(steps_text(shown) + " / " + steps_text(max_steps), 8, g.get());
    steps->name = "steps";
    steps->color = kBrown;  // dark letters read on the light bar, empty or filled
    steps->x = bar_x + bar_w / 2;
    steps->y = bar_y;
    auto diamond = hli::new_image({{"image", "images/interface/ui_mg_big_diamonds.png"}, {"width", 14}, {"height", 14},
                                   {"x", kBoxW / 2 - 50 + 7}, {"y", bar_y}},
                                  g.get());
    diamond->name = "reward_icon";
    auto reward = hli::new_text(steps_text(number(e.record, "reward", 0)), 14, g.get());
    reward->name = "reward";
    reward->color = kBrown;
    reward->anchor_x = 0;
    reward->x = diamond->x + 7 + 3;
    reward->y = bar_y;
    return g;
  }
};

}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  // A second call leaves the first registration in place.
  if (!composer.has_scene("scene_achievements"))
    composer.register_scene("scene_achievements", [] { return std::make_shared<AchievementsScene>(); });
}

}  // namespace game::scene_achievements
