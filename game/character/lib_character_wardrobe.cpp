// The wardrobe wish: now and then, when the wardrobe opens, the pet wishes for one item it may
// wear and the player does not own yet, shown on a small paper doll of the pet in its bubble.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/character/lib_character_speech.hpp"
#include "game/core/globals.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_character {

namespace {

constexpr const char* kShopDir = "images/shop/wardrobe/";
constexpr const char* kSpeech = "images/interface/speech/";
// The bubble image is anchored at its bottom left, so it covers x 0 to 62 and y -54 to 0.
constexpr double kBubbleW = 62, kBubbleH = 54;

// The paper doll, back to front: part, image, size and place. The head is the last.
struct DollPart {
  const char* name;
  const char* image;
  double w, h, x, y;
};
// The order is also a numbering: the places used for items further down count from 1 in this list,
// so place 4 lies over leg_l and under arm_l. Moving or adding a part shifts where clothes,
// bottoms and costumes are drawn.
constexpr DollPart kDoll[] = {{"leg_r", "leg", 19, 42, 23, 40},
                              {"body", "body", 84, 82, 0, 0},
                              {"leg_l", "leg", 19, 42, -24, 40},
                              {"arm_l", "arm", 13, 40, -14, 6},
                              {"head", "head", 99, 95, 4, -70}};
// Has to equal the y of the head in kDoll, since hats, glasses and earings are placed from it.
constexpr double kHeadY = -70;

// How each category frames the doll: its scale and offset, and whether only the head shows.
struct Framing {
  const char* category;
  double scale, x, y;
  bool head_only;
};
// Needs a row for each name in wardrobe_wish_categories(), because the bubble uses the row it
// finds without a further check.
constexpr Framing kFraming[] = {{"clothes", 0.5, 0, 2, false},  {"bottoms", 0.5, 0, -10, false},
                                {"shoes", 0.6, 0, -23, false},   {"hats", 0.4, 0, 30, true},
                                {"glasses", 0.45, 0, 33, true},  {"earings", 0.45, 0, 33, true},
                                {"neck", 0.5, -5, 12, false},    {"wings", 0.5, 17, 17, false},
                                {"necklace", 0.5, -5, 12, false}, {"costume", 0.3, 0, 10, false}};

double num(const Json& r, const char* key, double fallback = 0) {
  auto it = r.find(key);
  return it != r.end() && it->is_number() ? it->get<double>() : fallback;
}
std::string text(const Json& r, const char* key) {
  auto it = r.find(key);
  return it != r.end() && it->is_string() ? it->get<std::string>() : "";
}

// An item without a pack is always on offer; one with a pack needs that pack set to true in
// item_packs, so a missing entry or a value of another type counts as off.
bool pack_on(const std::string& pack) {
  if (pack.empty()) return true;
  const Json& packs = globals().zerilo_settings.value("item_packs", Json::object());
  auto it = packs.find(pack);
  return it != packs.end() && it->is_boolean() && it->get<bool>();
}

// A saved wish of the right form that names an existing item.
std::optional<WardrobeWish> saved_wish() {
  const Json* d = lib_stats::get_game_data("wardrobe_speech_data");
  if (!d || !d->is_object()) return std::nullopt;
  const std::string name = text(*d, "name");
  const auto& cats = wardrobe_wish_categories();
  // The name is checked against the known categories before it is used for a lookup, as saved data
  // may hold anything.
  if (std::find(cats.begin(), cats.end(), name) == cats.end()) return std::nullopt;
  auto idx = d->find("index");
  if (idx == d->end() || !idx->is_number_integer()) return std::nullopt;
  WardrobeWish w{name, idx->get<int>(), 0};
  if (!items_def_wardrobe::item(name, w.index)) return std::nullopt;
  // A wish without a time keeps 0 and so counts as very old, while a time that is not a number
  // discards the whole wish.
  if (auto t = d->find("time"); t != d->end()) {
    if (!t->is_number()) return std::nullopt;
    w.time = t->get<double>();
  }
  return w;
}

}  // namespace

// Serves both as the list of categories to draw from and as the test of whether a saved or
// requested category is acceptable.
const std::vector<std::string>& wardrobe_wish_categories() {
  static const std::vector<std::string> cats{"clothes", "bottoms", "shoes", "hats",     "glasses",
                                             "earings", "neck",    "wings", "necklace", "costume"};
  return cats;
}

// Returns a wish only once the saved time has come. A saved wish is kept while it is young enough,
// otherwise one is drawn at random from what the pet may wear and the player lacks. Both the wish
// and the next time are stored in the game data, so calling this changes state even when it
// returns nothing.
std::optional<WardrobeWish> pick_wardrobe_wish() {
  const double now = lib_stats::now();
  double time = 0;
  const Json* t = lib_stats::get_game_data("wardrobe_speech_time");
  if (t && t->is_number()) {
    time = t->get<double>();
  } else {
    // The first call ever only sets the waiting time, unless the delay is 0, in which case it goes
    // on at once.
    time = now + constants::num("buy_wardrobe_first_request_delay", 0);
    lib_stats::set_game_data("wardrobe_speech_time", time);
  }
  if (time - now > 0) return std::nullopt;
  std::optional<WardrobeWish> wish;
  if (auto saved = saved_wish()) {
    // The wish has been fulfilled: it is cleared, the cooldown starts, and no new wish is made in
    // this call.
    if (lib_stats::is_item_owned("wardrobe", saved->name, saved->index)) {
      lib_stats::set_game_data("wardrobe_speech_time", now + constants::num("buy_wardrobe_cooldown", 0));
      lib_stats::set_game_data("wardrobe_speech_data", Json());
      return std::nullopt;
    }
    // A reused wish keeps its original time, so it goes on ageing and is replaced once it is older
    // than the change timeout.
    if (now - saved->time <= constants::num("buy_wardrobe_change_timeout", 0)) wish = saved;
  }
  if (!wish) {
    const double level = lib_stats::stat("level", true) > 0 ? lib_stats::stat("level", true) : 1;
    std::vector<WardrobeWish> found;
    for (const auto& cat : wardrobe_wish_categories()) {
      const auto& list = items_def_wardrobe::list(cat);
      for (std::size_t i = 0; i < list.size(); ++i) {
        // Item indexes count from 1, in the saved data and in the ownership check alike.
        const int index = int(i + 1);
        if (list[i].locked <= level && !lib_stats::is_item_owned("wardrobe", cat, index) && pack_on(list[i].pack))
          found.push_back({cat, index, now});
      }
    }
    if (!found.empty()) {
      // The generator gives 1 to n, hence the minus 1: with three candidates a draw of 3 takes
      // found[2].
      wish = found[std::size_t(rt().random()((long long)found.size()) - 1)];
      lib_stats::set_game_data("wardrobe_speech_data", Json{{"name", wish->name}, {"index", wish->index}, {"time", now}});
    }
  }
  // Runs for a kept wish as well as a new one. With nothing to wish for, the time stays as it was
  // and the next call searches again.
  if (wish) lib_stats::set_game_data("wardrobe_speech_time", now + constants::num("buy_wardrobe_request_timeout", 0));
  return wish;
}

// Builds the speech bubble in layers: the bubble image, a masked group over it, the doll scaled to
// suit the category, and then the item's pictures put between the doll's parts. Returns null for
// an unknown category or item, before any sound is played.
SpeechBubblePtr new_wardrobe_bubble(const std::string& category, int index) {
  const auto* item = items_def_wardrobe::item(category, index);
  const auto& cats = wardrobe_wish_categories();
  if (!item || std::find(cats.begin(), cats.end(), category) == cats.end()) return nullptr;
  const Json& r = item->row;
  auto b = std::make_shared<SpeechBubble>();
  b->name = "speech_bubble";
  b->say_what = "wardrobe";
  b->row = wish_bubble("wardrobe");
  b->wardrobe_category = category;
  b->wardrobe_index = index;
  sounds::play_sound("ui_bubble_speach");
  lib_object::add_image(Json{{"image", std::string(kSpeech) + "bbl_bubble.png"}, {"width", kBubbleW}, {"height", kBubbleH},
                             {"anchorX", 0}, {"anchorY", 1}, {"name", "bubble"}},
                        b.get());
  auto masked = b->add_group("wardrobe");
  masked->name = "wardrobe";
  // Close to the middle of the 62 by 54 bubble, so the doll's offsets are measured from its
  // centre.
  masked->x = 31;
  masked->y = -27.75;
  const bool hd = globals().suffix == "-hd";
  engine::display::MaskSetting mask;
  mask.file = std::string(kSpeech) + (hd ? "mask-bbl_bubble-hd.png" : "mask-bbl_bubble.png");
  // The hd mask is drawn at half scale so that it covers the same area as the normal one.
  if (hd) mask.x_scale = mask.y_scale = 0.5;
  masked->mask = mask;

  const Framing* f = nullptr;
  for (const auto& fr : kFraming)
    if (category == fr.category) f = &fr;
  auto doll = std::make_shared<engine::display::Group>();
  doll->name = "doll";
  doll->x_scale = doll->y_scale = f->scale;
  doll->x = f->x;
  doll->y = f->y;
  masked->insert(doll);
  b->icon = doll;
  // The picture is made without a parent; each caller then chooses its place in the draw order.
  auto image = [](const std::string& img, double w, double h, double x, double y, const std::string& name) {
    auto n = lib_object::add_image(Json{{"image", std::string(kShopDir) + img + ".png"}, {"width", w}, {"height", h}, {"x", x},
                                        {"y", y}})
                 .object;
    n->name = name;
    return n;
  };
  // Parts left out of the doll are not in this map, so the code for sleeves, legs and shoes has to
  // look before it uses one.
  std::map<std::string, engine::display::NodePtr> parts;
  for (const auto& p : kDoll) {
    if (f->head_only && std::string(p.name) != "head") continue;
    // Leaving out this leg moves the later places down by one: place 4 is then over the arm and
    // just under the head.
    if (category == "costume" && std::string(p.name) == "leg_l" && r.value("hide_leg", false) == true) continue;
    auto n = image(p.image, p.w, p.h, p.x, p.y, p.name);
    doll->insert(n);
    parts[p.name] = n;
  }
  // Inserts at a 1-based place of the draw order (beyond the end: on top).
  auto put = [&](const engine::display::NodePtr& n, std::optional<int> at) {
    // With the five parts in place, 4 inserts at index 3, under the arm, and 5 just under the
    // head. No place, 0 or 6 and above puts the picture on top.
    if (!at || *at < 1 || std::size_t(*at) > doll->children().size()) doll->insert(n);
    else doll->insert(std::size_t(*at - 1), n);
  };
  auto after = [&](const engine::display::NodePtr& n, const engine::display::NodePtr& below) {
    // Looks the neighbour up each time, because earlier inserts have shifted the positions.
    const auto& kids = doll->children();
    auto it = std::find(kids.begin(), kids.end(), below);
    if (it == kids.end()) doll->insert(n);
    else doll->insert(std::size_t(it - kids.begin()) + 1, n);
  };
  auto opt_int = [](const Json& row, const char* k) -> std::optional<int> {
    auto it = row.find(k);
    if (it == row.end() || !it->is_number()) return std::nullopt;
    return int(it->get<double>());
  };
  const std::string img = text(r, "img");
  const double w = num(r, "w"), h = num(r, "h"), ox = num(r, "off_x"), oy = num(r, "off_y");
  // The bubble is still returned, showing the doll without the item.
  if (img.empty()) {
    log_line("wardrobe " + category + " " + std::to_string(index) + " has no preview picture");
  } else if (category == "clothes") {
    // A picture 82 high, the height of the body, sits at x -2 unless the row gives an off_x; an
    // explicit 0 stays 0.
    const double x = (h == 82 && !r.contains("off_x")) ? -2 : ox;
    put(image(img, w, h, x, oy, "item"), 4);
    if (auto sleeve = text(r, "sleeve"); !sleeve.empty() && parts.count("arm_l")) {
      const auto& arm = parts["arm_l"];
      auto s = image(sleeve, num(r, "sw"), num(r, "sh"), arm->x - 1.9, arm->y - 8, "sleeve");
      s->x_scale = s->y_scale = 1.03;
      // Directly above the arm, so the sleeve covers it but stays under the head. With the arm at
      // (-14, 6) the sleeve lands at (-15.9, -2).
      after(s, arm);
    }
  } else if (category == "bottoms") {
    // Place 3 lies over the body and under leg_l; the leg covers added below go on top. Note that
    // off_x is subtracted here.
    put(image(img, w, h, -ox, oy, "item"), 3);
    const std::string mid = text(r, "mid"), bot = text(r, "bot");
    // The right leg uses the left leg's pictures unless the row has its own.
    const std::string mid2 = text(r, "mid2").empty() ? mid : text(r, "mid2");
    const std::string bot2 = text(r, "bot2").empty() ? bot : text(r, "bot2");
    struct Leg {
      const char* part;
      std::string mid, bot;
      double dx, dy;
    };
    for (const Leg& leg : {Leg{"leg_l", mid, bot, 1.25, -6}, Leg{"leg_r", mid2, bot2, 1.5, -5.75}}) {
      // Without a mid picture the leg gets no bot picture either, since the foot is placed
      // relative to the cover.
      if (leg.mid.empty() || !parts.count(leg.part)) continue;
      const auto& l = parts[leg.part];
      auto cover = image(leg.mid, 17, 30, l->x + leg.dx, l->y + leg.dy, std::string("mid_") + leg.part);
      cover->x_scale = cover->y_scale = 1.03;
      doll->insert(cover);
      if (!leg.bot.empty()) {
        auto foot = image(leg.bot, 18, 19, cover->x - 2, cover->y + 17, std::string("bot_") + leg.part);
        foot->x_scale = foot->y_scale = 1.03;
        after(foot, cover);
      }
    }
  } else if (category == "shoes") {
    // The right foot comes first so that the left one is drawn in front. For leg_r at (23, 40) the
    // shoe is at (23.25, 56.5).
    for (const char* p : {"leg_r", "leg_l"}) {
      if (!parts.count(p)) continue;
      const auto& l = parts[p];
      auto shoe = image(img, w, h, l->x + 0.25, l->y + 16.5, std::string("shoe_") + p);
      doll->insert(shoe);
      if (auto boot = text(r, "boot"); !boot.empty())
        doll->insert(image(boot, 19, 19, shoe->x - 0.5, shoe->y - 5.5, std::string("boot_") + p));
    }
  } else if (category == "hats") {
    // A positive off_y raises the hat: 10 gives -70 - 24 - 10 = -104.
    const double y = kHeadY - 24 - oy;
    if (auto back = text(r, "back"); !back.empty()) doll->insert(0, image(back, w, h, ox, y, "back"));
    const int extra = int(num(r, "extra"));
    auto hat = image(img, w, h, ox, y, "item");
    // Inserted at the bottom after the back picture, so this hat lies behind that one too.
    if (extra == 1) doll->insert(0, hat);
    else put(hat, extra == 2 ? std::optional<int>(8) : std::nullopt);
  } else if (category == "glasses" || category == "earings") {
    auto a = image(img, w, h, ox, kHeadY - oy, "item");
    a->rotation = num(r, "r");
    doll->insert(a);
    if (auto img2 = text(r, "img2"); !img2.empty()) {
      // The second picture has its own size and x, but takes the first one's off_y unless off_y2
      // is given, and always its rotation.
      auto b2 = image(img2, num(r, "w2"), num(r, "h2"), num(r, "off_x2"), kHeadY - num(r, "off_y2", oy), "item2");
      b2->rotation = a->rotation;
      doll->insert(b2);
    }
  } else if (category == "costume") {
    // Each insert counts the pictures already added: a further image that also asks for place 4
    // slides in under the main one, which moves up to 5.
    put(image(img, w, h, ox, oy, "item"), opt_int(r, "ins_index").value_or(4));
    if (auto it = r.find("images"); it != r.end() && it->is_array())
      for (const Json& e : *it)
        if (e.is_object() && !text(e, "img").empty())
          put(image(text(e, "img"), num(e, "w"), num(e, "h"), num(e, "off_x"), num(e, "off_y"), "item_more"),
              opt_int(e, "ins_index").value_or(4));
  } else {  // neck, wings, necklace
    // Without an ins_index these go on top; 1 puts them behind the whole doll.
    put(image(img, w, h, ox, -oy, "item"), opt_int(r, "ins_index"));
  }
  b->listen_for_touches();
  return b;
}

// The wish has the lowest claim on the pet's voice: it is asked for only on the floor, outside
// friend mode, with no illness and with no wc, food or sleep need. A need that is not set counts
// as none.
void Character::request_wardrobe() {
  if (!is_main_character || lib_stats::state().friend_mode || current_state != "floor") return;
  const Json ill = lib_stats::health_priority();
  if (!ill.is_null() && ill != false) return;
  for (auto need : {lib_stats::wc_priority(), lib_stats::food_priority(), lib_stats::sleep_priority()})
    if (need.value_or(false)) return;
  speak("wardrobe");
}

}  // namespace game::lib_character
