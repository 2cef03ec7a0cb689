// The breadcrumbs record ("new" marks after a level-up), kept in "breadcrumbs.json", and
// the few requests the controls make of the HUD.
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/services/lib_notification.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
constexpr const char* kFile = "breadcrumbs.json";

// An empty `record` means nothing usable is held, while an empty JSON object means a record with
// no marks; saving and drawing tell the two apart.
struct Crumbs {
  std::optional<Json> record;
};
Crumbs& crumbs() { return game::globals().module<Crumbs>(); }

// Whether the item is new by the box's test.
bool is_new(const BreadcrumbBox& box, const Json& item, const Json& def) {
  // A `test` outside the four handled here makes nothing new, so an unrecognised box never raises
  // a mark.
  const std::string& test = box.test;
  const Json id = item.value("id", Json());
  const std::string sub = utils::text_field(item, "subcategory");
  if (test == "minigame") {
    if (!def.is_array() && !def.is_object()) return false;
    // A single definition is wrapped in an array so that one loop serves both shapes. The first
    // entry with the item's id decides by its `scene_name`.
    for (const Json& d : def.is_array() ? def : Json::array({def})) {
      if (d.value("id", Json()) == id) return !lib_stats::is_minigame_owned(utils::text_field(d, "scene_name"));
    }
    // An object may also be a table keyed by id. A string id is used raw because `dump()` would
    // add quotes; a number 7 is looked up as "7". The `contains` check must come first, since the
    // const `operator[]` may not be used on a missing key.
    if (def.is_object() && def.contains(id.is_string() ? id.get<std::string>() : id.dump())) {
      const Json& d = def[id.is_string() ? id.get<std::string>() : id.dump()];
      return !lib_stats::is_minigame_owned(utils::text_field(d, "scene_name"));
    }
    return false;
  }
  if (test == "wardrobe")
    return !lib_stats::is_item_owned("wardrobe", sub.empty() ? box.group : sub, id);
  if (test == "furniture") return !lib_stats::is_item_owned("furniture", sub, id);
  if (test == "food") return !lib_stats::is_food_owned(id);
  return false;
}
}  // namespace

// Points into the stored optional, so read it at once: a later "load" that fails empties the
// record and leaves the pointer dangling.
const Json* breadcrumbs() {
  auto& r = crumbs().record;
  return r ? &*r : nullptr;
}

// Runs in three steps: the action changes the record in memory, then it is written if `save` is
// set, then the menu named by `menu` is redrawn if `refresh` is set. "reset" and "add" do not set
// `save` themselves, so the caller passes it when the change must last.
void set_breadcrumbs(const Json& params) {
  auto& rec = crumbs().record;
  bool refresh = utils::is_true(params, "refresh");
  bool save = utils::is_true(params, "save");
  const std::string action = utils::text_field(params, "action");
  if (action == "reset") {
    rec = Json::object();
  } else if (action == "load") {
    auto doc = utils::load_document(kFile);
    if (doc.status == utils::Document::ok) {
      rec = doc.value;
    } else if (doc.status == utils::Document::missing) {
      // A missing file is an ordinary first start: the empty record is written at once.
      rec = Json::object();
      save = true;
    } else {
      // With the record dropped, the write below is skipped, so this call leaves a file it could
      // not load as it was.
      rec.reset();
    }
  } else if (action == "save") {
    save = true;
  } else if (action == "add") {
    if (!rec) rec = Json::object();
    const auto& boxes = defs().breadcrumb_boxes;
    const std::string category = utils::text_field(params, "category");
    const Json& list = params.value("items", Json());
    if (boxes.count(category) && list.is_array()) {
      const BreadcrumbBox& box = boxes.at(category);
      const Json def = params.value("def", Json());
      for (const Json& item : list) {
        // Marks belong to the category's box and not to single items, so the first new item
        // settles it and the loop ends.
        if (!item.is_object() || !is_new(box, item, def)) continue;
        const std::pair<const char*, const std::string*> menus[] = {
            {"main_menu", &box.main_menu}, {"shop_menu", &box.shop_menu}, {"skin_menu", &box.skin_menu}};
        // An empty key means the box has no mark in that menu. A box with `main_menu`
        // "button_shop" and an empty `skin_menu` sets `main_menu.button_shop` to true and adds
        // nothing under `skin_menu`.
        for (const auto& [menu, key] : menus)
          if (!key->empty()) (*rec)[menu][*key] = true;
        break;
      }
    }
  } else if (action == "remove") {
    if (!rec) rec = Json::object();
    const std::string menu = utils::text_field(params, "menu"), button = utils::text_field(params, "button");
    // Looks before indexing, because `operator[]` on a missing menu would insert a null entry into
    // the record.
    Json* m = rec->contains(menu) ? &(*rec)[menu] : nullptr;
    if (m && m->is_object() && m->contains(button)) {
      m->erase(button);
      save = true;
    } else {
      // Nothing was removed, so the drawn marks still match the record and a requested redraw is
      // dropped.
      refresh = false;
    }
  }
  // A failed write is only logged; the record in memory stays changed and the redraw still
  // follows.
  if (save && rec && !utils::saveTable(*rec, kFile)) LOG.always("ERROR - " + std::string(kFile) + " cannot be written");
  if (!refresh) return;
  // Only "main_menu" and "shop_menu" are redrawn here; "skin_menu" marks are recorded without a
  // redraw.
  const std::string menu = utils::text_field(params, "menu");
  if (menu == "main_menu") {
    refresh_hud_breadcrumbs();
  } else if (menu == "shop_menu") {
    if (auto& hud = main_interface()) {
      auto it = hud->items.find("shop_menu");
      if (it != hud->items.end())
        if (auto bar = std::dynamic_pointer_cast<ShopMenu>(it->second)) bar->refresh_breadcrumbs();
    }
  }
}

void refresh_hud_breadcrumbs() {
  auto& hud = main_interface();
  if (!hud) return;
  const Json* rec = breadcrumbs();
  for (const char* key : {"button_shop", "button_games"}) {
    const std::string mark = std::string("mark_icon_") + key;
    // The old mark goes before any check, so it also disappears when its button is gone or its
    // entry was removed.
    hud->destroy_item(mark);
    auto it = hud->items.find(key);
    if (it == hud->items.end() || !it->second->parent()) continue;
    const Json main = rec && rec->contains("main_menu") ? (*rec)["main_menu"] : Json::object();
    if (!main.is_object() || !main.value(key, false)) continue;
    // The mark joins the button's own parent, so both share coordinates: a button at (100, 40)
    // gets its mark at (110, 30).
    auto m = new_image({{"image", "images/interface/ui_exclamation.png"}, {"width", 15}, {"height", 15},
                        {"x", it->second->x + 10}, {"y", it->second->y - 10}},
                       it->second->parent());
    m->name = mark;
    // Stored under the name that `destroy_item` is given on the next refresh, which keeps marks
    // from piling up.
    hud->items[mark] = m;
  }
}

// ---- what the controls ask of the HUD ----

void show_level_popup() {
  if (auto& hud = main_interface()) return hud->check_show_next_level(true);
  game::globals().session["show_new_level"] = true;  // shown once a HUD exists
  utils::saveSession();
}

bool popup_open() {
  // Asks for the default slot, "popup_dialog"; the tutorial, dropdown and start-up slots are not
  // consulted.
  auto& hud = main_interface();
  return hud && hud->popup();
}

void show_level_rewards(int level) {
  if (auto& hud = main_interface()) hud->show_rewards_dialog(true, level, true);
}

void show_level_popup_if_due() {
  if (auto& hud = main_interface()) hud->check_show_next_level();
}

void open_language_dropdown(const Json& selected, const std::string& return_dialog) {
  // A selection that is not a number, null included, falls back to "1".
  if (auto& hud = main_interface())
    hud->show_dropdown_menu(true, "language", selected.is_number() ? utils::number_text(selected.get<double>()) : "1",
                            return_dialog);
}

void close_language_dropdown() {
  if (auto& hud = main_interface()) hud->destroy_dropdown();
}

void close_startup_dialog() {
  if (auto& hud = main_interface()) hud->show_startup_dialog(false);
}

void open_tutorial(int page, bool effect) {
  if (auto& hud = main_interface()) hud->show_tutorial_dialog(true, page, effect);
}

void close_tutorial(bool call_on_close) {
  if (auto& hud = main_interface()) hud->destroy_popup_tutorial(call_on_close);
}

// After a change of language the scheduled reminders are replaced by the same series in the
// new language.
void register_notifications_again() {
  if (lib_notification::is_loaded()) lib_notification::register_notifications();
}

namespace {
// Game services sign in after the tutorial only when the player turned them on and is not
// taken for a child; once connected the cloud save is offered, and when none is taken the
// achievements are fetched.
void sign_in_step() {
  auto& g = game::globals();
  if (!g.gamenetworks || !utils::is_true(g.session, "gpgs") || utils::is_true(g.session, "coppa")) return;
  // Set before the sign-in starts, so it already reads true while the answer is pending.
  fields().gpgs_already_signing_in = true;
  g.gamenetworks->user_signin([](bool) {
    // Fetched again instead of captured, as the answer may arrive after the object is gone. The
    // connection state decides, not the callback's own argument.
    auto& gn = game::globals().gamenetworks;
    if (!gn || !gn->is_connected()) return;
    utils::show_loading(true);
    gn->load_game(utils::text_field(game::globals().zerilo_settings, "snapshot_file_name"), [](bool loaded) {
      // Hides the loading screen whether or not a save was taken.
      utils::show_loading(false);
      if (!loaded) lib_gamenetworks::get_achievements();
    }, true);
  });
}
}  // namespace

void sign_in_after_tutorial() {
  auto& g = game::globals();
  // On iOS builds the cloud comes first: its save is offered, or its warning shown.
  if (utils::text_field(g.zerilo_settings, "targetPlatform") != "itunes" || !g.gamenetworks) return sign_in_step();
  if (g.gamenetworks->is_connected()) {
    utils::show_loading(true);
    // The sign-in step waits for this answer, so the two cloud loads do not overlap, and it runs
    // whatever the answer is.
    g.gamenetworks->load_game(utils::text_field(g.zerilo_settings, "snapshot_file_name"), [](bool) {
      utils::show_loading(false);
      sign_in_step();
    }, true);
    return;
  }
  // Without a connection there is no save to wait for, so the sign-in step follows directly after
  // the warning call.
  g.gamenetworks->show_cloud_warning();
  sign_in_step();
}

}  // namespace game::home_lib_interface
