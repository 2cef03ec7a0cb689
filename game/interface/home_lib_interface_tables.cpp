// The HUD's shared definition tables, read once a run into their records.
#include "game/interface/home_lib_interface.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_internal.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_cmp.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/lib_gdpr_notice.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/services/lib_notification.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/store_defs.hpp"

namespace game::home_lib_interface {

using namespace detail;

// ---- the shared definition tables ----

namespace {
// Falls back when the key is absent and also when its value is not a number, so a width written as
// "20" in quotes counts as missing. The contains test has to come first, because reading an absent
// key through a const record is undefined.
double num(const Json& r, const char* key, double fallback = 0) {
  return r.contains(key) && r[key].is_number() ? r[key].get<double>() : fallback;
}
std::string str(const Json& r, const char* key) { return utils::text_field(r, key); }
// The values fill IconDef by position, so their order must match the order of its fields. Anything
// but an object, including the null used for a missing entry, gives a default IconDef.
IconDef icon_def(const Json& r) {
  if (!r.is_object()) return {};
  return {str(r, "image"), num(r, "width"), num(r, "height"), num(r, "spacing"), num(r, "offset"), num(r, "rotation")};
}
// A pair [x, y] of numbers into x and y; left as they are otherwise.
void pair(const Json& r, const char* key, double& x, double& y) {
  // Both numbers are taken or neither: [12, 30] sets x and y, while [12] or [12, "a"] leaves the
  // caller's defaults in both.
  if (!r.contains(key) || !r[key].is_array() || r[key].size() != 2 || !r[key][0].is_number() || !r[key][1].is_number())
    return;
  x = r[key][0].get<double>();
  y = r[key][1].get<double>();
}
// Turns a table of named records into a map by passing each one to read. Entries that are not
// objects are dropped, and a table that is not an object gives an empty map.
template <class T, class F>
std::map<std::string, T> rows(const Json& table, F read) {
  std::map<std::string, T> out;
  if (table.is_object())
    for (auto& [key, r] : table.items())
      if (r.is_object()) out[key] = read(r);
  return out;
}
Defs read_defs(const Json& d) {
  Defs out;
  // The value calls below throw on anything but an object, so a bad root leaves here with empty
  // tables.
  if (!d.is_object()) return out;
  // Skipped entries leave no gap: ["a", 5, "b"] gives two rooms, with "b" at index 1.
  for (const Json& r : d.value("rooms", Json::array()))
    if (r.is_string()) out.rooms.push_back(r.get<std::string>());
  // Room and icon are read as doubles and cut towards zero, so 2.7 becomes 2 and a missing one
  // becomes 0.
  for (const Json& r : d.value("status_defs", Json::array()))
    if (r.is_object())
      out.status_defs.push_back({str(r, "need"), str(r, "scene_name"), str(r, "image"), int(num(r, "room")), int(num(r, "icon"))});
  for (const Json& r : d.value("shop_categories", Json::array()))
    if (r.is_object())
      out.shop_categories.push_back({str(r, "kind"), str(r, "icon"), str(r, "icon_active"), num(r, "width", 20), num(r, "height", 20)});
  out.store_button_defs = rows<StoreButtonDef>(d.value("store_button_defs", Json()), [](const Json& r) {
    StoreButtonDef b;
    b.opens = str(r, "opens");
    b.image = str(r, "image");
    b.width = num(r, "width", 31.5);
    b.height = num(r, "height", 31.5);
    // Without a numeric x the field keeps StoreButtonDef's own initial value, whereas a missing y
    // becomes 0.
    if (r.contains("x") && r["x"].is_number()) b.x = r["x"].get<double>();
    b.y = num(r, "y");
    // Here the fallback covers only a missing key, so a value that is present must be a boolean.
    b.in_group = r.value("in_group", false);
    return b;
  });
  out.currency_icons = rows<IconDef>(d.value("currency_icons", Json()), icon_def);
  // One record rather than a table: currency_icon copies it for potion keys, and takes an empty
  // image to mean there is none.
  out.potion_currency_icon = icon_def(d.value("potion_currency_icon", Json()));
  out.price_ad_badge = icon_def(d.value("price_ad_badge", Json()));
  out.price_bar_skins = rows<PriceBarSkin>(d.value("price_bar_skins", Json()), [](const Json& r) {
    // These eight go in by position. Two swapped strings or two swapped numbers would still
    // compile, so keep them in step with PriceBarSkin's fields.
    PriceBarSkin k{str(r, "side"),       str(r, "middle"),      str(r, "active_side"),  str(r, "active_middle"),
                   num(r, "side_width"), num(r, "side_height"), num(r, "middle_width"), num(r, "middle_height")};
    k.text_size = num(r, "text_size", 9);
    k.text_raise = num(r, "text_raise", 1);
    k.icon_width = num(r, "icon_width", 15);
    k.icon_height = num(r, "icon_height", 20);
    k.icon_raise = num(r, "icon_raise", 0);
    k.xl_icons = r.value("xl_icons", false);
    return k;
  });
  out.box_skins = rows<BoxSkin>(d.value("box_skins", Json()), [](const Json& r) {
    return BoxSkin{str(r, "corner_top"),   str(r, "corner_bottom"), str(r, "edge_top"),       str(r, "edge_bottom"),
                   str(r, "side"),         str(r, "center"),        num(r, "corner_width"),   num(r, "corner_height"),
                   num(r, "side_width"),   num(r, "side_height")};
  });
  out.bar_skins = rows<BarSkin>(d.value("bar_skins", Json()), [](const Json& r) {
    return BarSkin{str(r, "end"), str(r, "middle"), num(r, "width"), num(r, "height")};
  });
  out.text_box_icons = rows<IconDef>(d.value("text_box_icons", Json()), icon_def);
  out.text_presets = rows<TextPreset>(d.value("text_presets", Json()), [](const Json& r) {
    return TextPreset{str(r, "text_id"), num(r, "offset_x")};
  });
  out.switch_skins = rows<SwitchSkin>(d.value("switch_skins", Json()), [](const Json& r) {
    return SwitchSkin{str(r, "on"), str(r, "off"), num(r, "width"), num(r, "height")};
  });
  for (const Json& r : d.value("challenge_day_rewards", Json::array()))
    if (r.is_object()) out.challenge_day_rewards.push_back({str(r, "day"), num(r, "coins")});
  // The values here are plain strings, which rows would drop, so this table has its own loop.
  if (d.contains("need_icons") && d["need_icons"].is_object())
    for (auto& [k, v] : d["need_icons"].items())
      if (v.is_string()) out.need_icons[k] = v.get<std::string>();
  out.breadcrumb_boxes = rows<BreadcrumbBox>(d.value("breadcrumb_boxes", Json()), [](const Json& r) {
    return BreadcrumbBox{str(r, "test"), str(r, "group"), str(r, "main_menu"), str(r, "shop_menu"), str(r, "skin_menu")};
  });
  for (const Json& r : d.value("tutorial_pages", Json::array()))
    if (r.is_object()) {
      TutorialPage page;
      page.page = int(num(r, "page"));
      page.room = int(num(r, "room"));
      page.title = str(r, "title");
      page.text = str(r, "text");
      page.action = str(r, "action");
      page.speech = str(r, "speech");
      out.tutorial_pages.push_back(page);
    }
  // A missing or malformed edit_stick skips the whole block, leaving EditStickDef's own defaults,
  // not the 29 and 46 given below.
  if (const Json& e = d.value("edit_stick", Json()); e.is_object()) {
    EditStickDef& s = out.edit_stick;
    s.pin = str(e, "pin");
    s.pin_new = str(e, "pin_new");
    s.pin_pressed = str(e, "pin_pressed");
    s.reversed_suffix = str(e, "reversed_suffix");
    s.pin_width = num(e, "pin_width", 29);
    s.pin_height = num(e, "pin_height", 46);
    pair(e, "anchor", s.anchor_x, s.anchor_y);
    pair(e, "anchor_reversed", s.anchor_reversed_x, s.anchor_reversed_y);
    pair(e, "panel", s.panel_x, s.panel_y);
    pair(e, "panel_reversed", s.panel_reversed_x, s.panel_reversed_y);
    // The panel's pieces are stretched, so their records give a size, not the drawing's.
    for (auto [key, piece] : {std::pair{"bar", &s.bar}, {"cap", &s.cap}, {"arrow", &s.arrow}}) {
      const Json& r = e.value(key, Json());
      // A piece without a record keeps its defaults; the other pieces are still read.
      if (!r.is_object()) continue;
      piece->image = str(r, "image");
      pair(r, "size", piece->width, piece->height);
    }
  }
  return out;
}
}  // namespace

// Loads the tables on the first call and keeps them in the shared state; later calls return the
// same object while it stays set.
const Defs& defs() {
  State& s = state();
  if (!s.defs) {
    Json d = store_defs::load_data("home_lib_interface_defs", Json::object());
    if (!d.is_object()) LOG.always("home_lib_interface_defs is not a record; the HUD is built without its tables");
    // Stored even when the record was bad, so the empty tables count as loaded and neither the
    // load nor the log line is repeated on the next call.
    s.defs = read_defs(d);
  }
  return *s.defs;
}

// Returns null for an unknown key, so callers must check. The pointer leads into the stored map,
// whose entries do not move when others are added, so potion rows added later leave it valid.
const IconDef* currency_icon(const std::string& key) {
  State& s = state();
  // Called only to make sure s.defs is filled; the lookup goes through the state because defs()
  // returns a const reference and a row may be added.
  defs();
  auto& icons = s.defs->currency_icons;
  if (auto it = icons.find(key); it != icons.end()) return &it->second;
  // The potions' rows ("potion_3", "potion_3_xl") are added the first time they are needed.
  if (key.rfind("potion_", 0) == 0 && !s.defs->potion_currency_icon.image.empty()) {
    // The row is a copy stored under the full key, so the next call finds it above. A "potion_3"
    // row already in the table is found first and is never replaced by this one.
    icons[key] = s.defs->potion_currency_icon;
    return &icons[key];
  }
  return nullptr;
}

}  // namespace game::home_lib_interface
