// The level rewards dialog: the coins and diamonds of a level and every item it unlocks, by
// category, each category box leading to its shop. At a level-up it celebrates with a shine,
// the doubling offer and fresh "new" marks; otherwise arrows browse the levels.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "engine/core/json_file.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/levels_def.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
// How far a finger may move and still be a tap on a category box.
constexpr double kTapSlop = 15;
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
const char* const NEXT = "images/interface/next_level/";


// An item row of any table: its unlock level, outdoor flag and name, when it has them all.
struct Found {
  Json item;  // {id} or {subcategory, id}
  std::string name;
};
// The name is an output, written only after the level and the outdoor flag have matched; on false
// the caller must not use it. Rows without a numeric level or without name fields are passed over.
bool row_matches(const Json& row, int level, bool outside, std::string& name) {
  if (!row.is_object() || !row.contains("locked") || !row["locked"].is_number() || !row.contains("name_array") ||
      !row.contains("name_index"))
    return false;
  // Equal, not at most: only what this very level unlocks is listed, nothing from earlier levels.
  if (row["locked"].get<double>() != level) return false;
  if (utils::is_true(row, "is_outside") != outside) return false;
  name = item_display_name(utils::text_field(row, "name_array"), row["name_index"]);
  // Without a translation the row's own name is used, and without that the array name and index,
  // such as "x 7" for index 7 of an array named x.
  if (name.empty()) name = utils::text_field(row, "name", utils::text_field(row, "name_array") + " " + row["name_index"].dump());
  return true;
}

// The table name decides both where the rows come from and what an item looks like. Foods use
// their own id, the others their 1-based position, and inventory items also need their subcategory
// because ids start again in each.
std::vector<Found> search(const std::string& table, int level, bool outside) {
  std::vector<Found> out;
  std::string name;
  if (table == "minigames_def") {
    auto text = utils::read_file(game::globals().resource_dir / "data/minigames_def.json");
    // An unreadable file gives an empty document, and so an empty list of games.
    const Json doc = text ? engine::native::parse_json_value(*text) : Json();
    const Json& games = doc.is_object() ? doc.value("games", Json::array()) : Json::array();
    // Rows that do not match still count towards the position, so an id stays valid for the whole
    // list.
    for (std::size_t i = 0; games.is_array() && i < games.size(); ++i)
      if (row_matches(games[i], level, outside, name)) out.push_back({{{"id", int(i) + 1}}, name});
  } else if (table == "inventory_items") {
    const Json& cat = home_lib_inventory::inventory_items();
    for (auto it = cat.begin(); cat.is_object() && it != cat.end(); ++it) {
      if (!it->is_array()) continue;
      for (std::size_t i = 0; i < it->size(); ++i)
        if (row_matches((*it)[i], level, outside, name)) out.push_back({{{"subcategory", it.key()}, {"id", int(i) + 1}}, name});
    }
  } else if (table == "items_def_food") {
    for (const auto& f : items_def_food::all())
      if (row_matches(f.raw, level, outside, name)) out.push_back({{{"id", f.id}}, name});
  } else {
    const auto& list = items_def_wardrobe::list(table);
    for (std::size_t i = 0; i < list.size(); ++i) {
      // A copy, because the lock level may have to be added below and the shared wardrobe table
      // must not change.
      Json row = list[i].row;
      if (!row.is_object()) continue;
      if (!row.contains("locked")) row["locked"] = list[i].locked;
      if (row_matches(row, level, outside, name)) out.push_back({{{"id", int(i) + 1}}, name});
    }
  }
  return out;
}

// Levels count from 1 without gaps, so the number of rows is also the last level.
int highest_level() { return int(levels_def::all().size()); }
}  // namespace

LevelRewardsDialog::LevelRewardsDialog(const Options& o) : DialogBody("level_rewards_dialog", o) {}

// Adds one category box at height y and returns the height it used, so the caller can sum up the
// results. A category with nothing to show returns 0 and leaves no gap. The index counts from 1.
double LevelRewardsDialog::add_category_box(int index, const std::string& box_name, const std::string& table, double y) {
  const Json& cats = dialog_def("level_categories");
  const Json& cat = cats.is_array() && index >= 1 && std::size_t(index) <= cats.size() ? cats[std::size_t(index) - 1] : Json::object();
  // Outdoor items appear only in the outdoor box; the other boxes ask for the rows without that
  // flag, so nothing is listed twice.
  auto found = search(table, level, box_name == "outside_box");
  if (found.empty()) return 0;
  // Only a level-up sets "new" marks; browsing to a level must not mark its items again. The marks
  // rely on the reset made before the boxes are added.
  if (level_up) {
    Json items = Json::array();
    for (auto& f : found) items.push_back(f.item);
    Json p = {{"action", "add"}, {"category", box_name}, {"items", items}};
    if (box_name == "minigames_box") {
      auto text = utils::read_file(game::globals().resource_dir / "data/minigames_def.json");
      const Json doc = text ? engine::native::parse_json_value(*text) : Json();
      p["def"] = doc.is_object() ? doc.value("games", Json::array()) : Json::array();
    }
    set_breadcrumbs(p);
  }
  std::vector<std::string> names;
  for (auto& f : found) names.push_back(f.name);
  // Only the shown names are sorted. The items for the marks were gathered from the search result
  // and are not affected.
  std::sort(names.begin(), names.end());
  const DialogStyle& st = dialog_style();
  // 38 for the heading and 12 per name: three names make a box of 74, and the method then returns
  // 78 with the gap of 4.
  const double h = 38 + 12 * double(names.size());
  auto group = std::make_shared<engine::display::Group>();
  group->name = box_name;
  group->x = 115;
  // The group is placed by its centre, so half its height is added to put the top edge at y.
  group->y = y + h / 2;
  auto frame = new_ui_bg_box({{"def_id", "round_no_edge"}, {"width", 210}, {"height", h}});
  group->insert(frame);
  const double top = -h / 2;
  new_image({{"image", std::string(NEXT) + utils::text_field(cat, "icon") + ".png"}, {"width", 20}, {"height", 20}, {"x", -105 + 17}, {"y", top + 15}},
            group.get());
  std::string title = item_display_name("reward_categories", int(field_number(cat, "name_entry", 1)));
  if (title.empty()) title = box_name;
  auto name = new_plain_text(title, st.size_text, st.color_accent, group.get());
  name->anchor_x = 0;
  name->align = engine::display::TextAlign::left;
  name->x = -105 + 32;
  name->y = top + 15;
  new_image({{"image", std::string(NEXT) + "ui_levels_list_dot.png"}, {"width", 9}, {"height", 14}, {"x", 105 - 14}, {"y", top + 15}}, group.get());
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto t = new_plain_text(names[i], st.size_small, st.color_text, group.get());
    t->anchor_x = 0;
    t->align = engine::display::TextAlign::left;
    t->x = -105 + 32;
    t->y = top + 33 + 12 * double(i);
    auto tt = t;
    // The trimming measures candidates by writing them into the text itself and reading its width,
    // so the result has to be assigned at the end whatever was tried last.
    t->text = utils::trim_new_text(*t, names[i], [tt](const std::string& s) {
      tt->text = s;
      return tt->width();
    }, {{"width", 145}, {"suffix", "..."}, {"align", "left"}});
  }
  list_view->insert(group);
  // Where the box leads is stored on the node, so open_category needs nothing but the tapped box.
  group->props["button"] = utils::text_field(cat, "button");
  group->props["target"] = utils::text_field(cat, "target");
  group->props["wardrobe"] = utils::text_field(cat, "wardrobe");
  items[box_name] = group;
  listen(group, "category");
  // Added after the dialog's own listener, so it hears a moving finger first: a drag that
  // starts on a box scrolls the list.
  list_view->hand_off(group, kTapSlop, engine::widgets::Axis::vertical);
  data["buttons"][box_name] = true;
  std::weak_ptr<Node> wg = group;
  actions_[box_name] = [this, wg] {
    if (auto g = wg.lock()) act("category", g);
  };
  return h + 4;
}

// Bounces the box, closes the dialog and then drives the main interface as if its own buttons had
// been pressed.
void LevelRewardsDialog::open_category(const NodePtr& box_node) {
  is_touch = true;
  ui_effects::BounceParams p;
  p.name = "transition";
  p.scales = {0.96, 1.04, 1};
  p.times = {80, 70, 60};
  // Copied now, because the callback runs after the bounce and closes the dialog, box included,
  // before it reads these fields.
  const Json props = box_node->props;
  p.callback = guard([this, props] {
    // Fetched before close(), as the rest of the callback works on it after the dialog has gone.
    auto hud = main_interface();
    close();
    const std::string wardrobe = utils::text_field(props, "wardrobe");
    // Set before the button handler runs, so that the screen it opens can already find the chosen
    // wardrobe.
    if (!wardrobe.empty()) game::globals().active_wardrobe = wardrobe;
    if (!hud) return;
    const std::string button = utils::text_field(props, "button"), target = utils::text_field(props, "target");
    Json t = {{"name", button}, {"which", target}, {"no_transition", true}};
    if (button == "button_games") t["scene_name"] = target;
    hud->_button_handler(t);
    // The world takes two steps: first the world itself, then its buy button for the target.
    if (button == "button_world") hud->_button_handler({{"name", "button_buy"}, {"which", target}, {"no_transition", true}});
    hud->is_visible = true;
  });
  ui_effects::bounce(box_node, p);
}

PopupPtr new_level_rewards_dialog(std::optional<int> level_arg, bool animate, bool level_up) {
  const int pet_level = std::max(1, int(lib_stats::stat("level", true)));
  // Without an argument this is the pet's own level; zero or a negative level becomes 1.
  const int level = std::max(1, level_arg.value_or(pet_level));
  DialogBody::Options o;
  o.width = 235;
  o.height = 235;
  // The arrows pass false, so browsing swaps the content without bouncing in anew each time.
  o.bounce_in = animate;
  auto d = std::make_shared<LevelRewardsDialog>(o);
  d->level = level;
  d->level_up = level_up;
  d->data["level"] = level;
  d->data["level_up"] = level_up;
  const DialogStyle& st = dialog_style();
  // Decides between the wording for a level already gained and for one still to come, in the title
  // and in both lines of the list.
  const bool reached = level <= pet_level;
  // A turning shine behind the box at a level-up.
  if (level_up) {
    double side = 360;
    if (auto* rt = game::globals().rt) side = rt->screen().actual_content_height();
    // The shine covers the screen's height but is at least 203 * 1.75 = 355.25, so it stays larger
    // than the box on a low screen.
    side = std::max(side, 203 * 1.75);
    for (int i = 0; i < 2; ++i) {
      auto shine = new_image({{"image", "images/wheel/wf_bonus_shine.png"}, {"width", side}, {"height", side}, {"rotation", i * 90.0}, {"alpha", 0.35}},
                             nullptr);
      shine->blend = engine::display::BlendMode::add;
      shine->name = "shine";
      // Inserted at the bottom of the group, so box and texts stay in front of it.
      d->front->insert(0, shine);
      engine::tween::Params p(35000);
      p.iterations = 0;
      // A full turn from its own start angle in 35 seconds. It ends looking as it began, so a
      // repeat shows no jump.
      d->transitions.set("shine_" + std::to_string(i), lib_object::tweens().to(shine, {{"rotation", i * 90.0 + 360}}, p));
    }
  }
  // The title.
  std::string title;
  if (reached) {
    const std::string word = dialog_text("intf_level").text, n = std::to_string(level);
    // Some languages need a sentence with places for word and number. The others join the parts in
    // order, such as "Level", "5" and "reached".
    const Json& entry = game::globals().curr_lang.value("intf_reached", Json::object());
    title = utils::is_true(entry, "is_formated") ? dialog_text("intf_reached", {word, n}).text
                                                 : word + " " + n + " " + dialog_text("intf_reached").text;
  } else {
    title = dialog_text("intf_reac_level").text + " " + std::to_string(level);
  }
  auto t = new_plain_text(title, st.size_title, st.color_text, d->front.get());
  t->name = "title";
  t->y = d->top() + 25;
  d->items["title"] = t;
  d->add_line(d->top() + 45, 175);
  // The arrows while browsing.
  if (!level_up) {
    // Level 1 has no earlier level, so it gets no left arrow.
    if (level > 1) {
      auto left = new_image({{"image", "images/interface/ui_r_next.png"}, {"width", 35}, {"height", 35}, {"x", -d->half_width() - 22}});
      left->x_scale = -1;
      // The action handler adds this step to the shown level, so both arrows share one action.
      left->props["step"] = -1;
      d->add_part("arrow_left", left, "arrow");
    }
    auto right = new_image({{"image", "images/interface/ui_r_next.png"}, {"width", 35}, {"height", 35}, {"x", d->half_width() + 22}});
    right->props["step"] = 1;
    d->add_part("arrow_right", right, "arrow");
  }
  // The list.
  engine::widgets::ScrollViewOptions so;
  so.id = "level_rewards_list";
  so.width = 230;
  so.height = 181;
  so.scroll_width = 230;
  so.scroll_height = 186;
  so.hide_background = true;
  so.horizontal_scroll_disabled = true;
  d->list_view = engine::widgets::ScrollView::make(engine::widgets::Context(*game::globals().rt, lib_object::tweens()), so);
  d->list_view->name = "level_rewards_list";
  // Half the list's width to the left of the dialog's centre. Inside the list x therefore runs
  // from 0 to 230, with the middle at 115.
  d->list_view->x = -115;
  d->list_view->y = d->top() + 52;
  d->front->insert(d->list_view);
  // Takes a node built around x = 0, moves it to the middle of the list and sets its height.
  auto in_list = [&](const NodePtr& n, double y) {
    n->x += 115;
    n->y = y;
    d->list_view->insert(n);
  };
  double y = 12;
  auto first = new_dialog_text(reached ? "intf_you_won_reward" : "intf_to_win_reward", st.size_text, st.color_text);
  first->name = "first_line";
  in_list(first, y);
  // The reward row.
  const LevelReward reward = get_level_reward(level);
  y += 26;
  auto row = std::make_shared<engine::display::Group>();
  row->name = "reward_row";
  new_image({{"image", "images/interface/ui_mg_big_coins.png"}, {"width", 20}, {"height", 20}, {"anchor_x", 0}}, row.get())->name = "coins_icon";
  d->coins_text = new_plain_text(utils::number_text(reward.coins), st.size_amount, st.color_dark, row.get());
  d->coins_text->name = "coins_text";
  d->coins_text->anchor_x = 0;
  d->coins_text->align = engine::display::TextAlign::left;
  d->coins_text->x = 25;
  d->coins_text->props["last_coins"] = reward.coins;
  // Without a diamond reward the icon and text stay null, and later code tests diamonds_text to
  // tell the two cases apart.
  if (reward.diamonds > 0) {
    d->diamonds_icon = new_image({{"image", "images/interface/ui_mg_big_diamonds.png"}, {"width", 20}, {"height", 20}, {"anchor_x", 0}}, row.get());
    d->diamonds_icon->name = "diamonds_icon";
    d->diamonds_text = new_plain_text(utils::number_text(reward.diamonds), st.size_amount, st.color_dark, row.get());
    d->diamonds_text->name = "diamonds_text";
    d->diamonds_text->anchor_x = 0;
    d->diamonds_text->align = engine::display::TextAlign::left;
    d->diamonds_text->props["last_diamonds"] = reward.diamonds;
  }
  d->row = row;
  d->lay_out_reward_row();
  in_list(row, y);
  // Set again because in_list has just added 115 to the centred position that lay_out_reward_row
  // had already given the row.
  row->x = 115 - d->row_width / 2;
  y += 22;
  // Has to come before the category boxes, which add this level's marks; a later reset would wipe
  // them.
  if (level_up) set_breadcrumbs({{"action", "reset"}});
  // The doubling offer at a level-up.
  double extra = 0;
  const std::string hook = constants::text("rv_name_double_coins_minigame", "double_coins_minigame");
  // Only at a level-up, and only if a video can be shown now; otherwise the list moves up into the
  // space.
  if (level_up && can_show_video(hook, true)) {
    DoubleCoinsParams p;
    p.group = d->list_view->content();
    p.x = 115;
    p.y = y + 16;
    p.emitter_x = 115;
    p.emitter_y = y + 16;
    p.coins_text = d->coins_text;
    if (d->diamonds_text) p.diamonds_text = d->diamonds_text;
    p.video = hook;
    std::weak_ptr<LevelRewardsDialog> wd = d;
    // Doubled amounts can be wider, so the row is centred again, and the scroll height is measured
    // anew from what the list now contains.
    p.ui_fix_callback = [wd] {
      auto s = wd.lock();
      if (!s) return;
      s->lay_out_reward_row();
      // Levels divisible by 10, such as 10 and 20, are logged as the ones with diamonds.
      utils::logEvent("rewarded_video_double_level_up",
                      s->level % 10 == 0 ? Json{{"level_up_with_diamonds", 1}} : Json{{"level_up_without_diamonds", 1}});
      s->list_view->set_scroll_height(s->list_view->content()->content_bounds().y_max - s->list_view->content()->content_bounds().y_min);
    };
    p.spender = Spender::level_double;
    auto button = new_double_coins_button(p);
    d->items["double_coins_button"] = button;
    std::weak_ptr<DoubleCoinsButton> wb = button;
    // Passes the video's outcome on to the button, and does nothing when the button has already
    // gone.
    d->double_game_coins = [wb](bool success) {
      if (auto b = wb.lock()) b->double_game_coins(success);
    };
    auto line2 = new_image({{"image", "images/minigames/ui_minigames/ui_mg_line.png"}, {"width", 175}, {"height", 1}});
    in_list(line2, p.y + 31);
    // Without the offer the second line stands at 12 + 26 + 22 = 60 and the first box at 78. With
    // it the button is at 76, the rule at 107, the second line at 123 and the first box at 141.
    extra = 63;
  }
  y += extra;
  // At the last level the line is left out, as nothing more is announced; its space is still added
  // below.
  if (level < highest_level()) {
    auto second = new_dialog_text(reached ? "intf_and_unlocked" : "intf_and_unlock", st.size_text, st.color_text);
    second->name = "second_line";
    in_list(second, y);
    d->items["second_line"] = second;
  }
  y += 18;
  // The categories.
  const Json& cats = dialog_def("level_categories");
  // The order of the definition is the order on screen. Each box reports its height, so empty
  // categories close up.
  for (std::size_t i = 0; cats.is_array() && i < cats.size(); ++i)
    y += d->add_category_box(int(i) + 1, utils::text_field(cats[i], "box"), utils::text_field(cats[i], "table"), y);
  // Never below the initial 186; a longer list gets 10 of room under its last box.
  d->list_view->set_scroll_height(std::max(186.0, y + 10));
  d->add_exit_button();
  std::weak_ptr<LevelRewardsDialog> wd = d;
  d->on_action = [wd](const std::string& type, const NodePtr& part, const engine::TouchEvent& e) {
    auto s = wd.lock();
    if (!s) return;
    if (type == "category") {
      // A finger lifted away from where it went down was a drag, not a tap.
      if (std::hypot(e.x - e.x_start, e.y - e.y_start) > kTapSlop) return;
      return s->open_category(part);
    }
    if (type == "arrow") {
      // Set before the bounce, so that further presses during it do not open another level.
      s->is_touch = true;
      const int next = s->level + int(field_number(part->props, "step", 1));
      bounce_button(part, s->guard([next] {
        if (auto h = main_interface()) h->show_rewards_dialog(true, std::max(1, next), false, false);
      }));
    }
  };
  if (animate) {
    d->start();
    // Once it stands, a level-up is saved to the cloud.
    if (level_up)
      d->timers.set("cloud_save", lib_object::timers().after(260, d->guard([](const engine::TimerEvent&) {
                                                                if (auto& gn = game::globals().gamenetworks) gn->auto_save_game();
                                                              })));
  }
  // Done last, when all marks of this level have been added, so the refresh and the save cover
  // them all.
  if (level_up) set_breadcrumbs({{"menu", "main_menu"}, {"refresh", true}, {"save", true}});
  return d;
}

// Places the amounts side by side by their real widths and centres the row. It is called again
// after doubling, so it has to work from scratch and must not build on earlier positions.
void LevelRewardsDialog::lay_out_reward_row() {
  double w = 25 + coins_text->width();
  if (diamonds_text) {
    // With texts 30 and 10 wide, the coins end at 55, the diamond icon starts at 80 and its text
    // at 105. The row is then 115 wide and starts at 115 - 57.5 = 57.5.
    diamonds_icon->x = w + 25;
    diamonds_text->x = w + 25 + 25;
    w = diamonds_text->x + diamonds_text->width();
  }
  row_width = w;
  if (row) row->x = 115 - w / 2;
}

}  // namespace game::home_lib_interface
