// The pet's wish and dream bubbles, the tables behind them, and the pet's speaking, falling
// silent, dreaming and sleep particles.
#include "game/character/lib_character_speech.hpp"

#include <algorithm>
#include <set>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/hud_hooks.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/land_position.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_character {

namespace {

constexpr double kBubbleW = 62, kBubbleH = 54;
const char* const kSpeechDir = "images/interface/speech/";

// State shared by all pets: the tables read from the data file, the dreams still to be shown, and
// the names of sheets already reported as missing. It is kept as a module of globals().
struct SpeechModule {
  SpeechTables tables;
  std::vector<int> dreams_queue;
  std::set<std::string> logged;  // missing pictures reported once
};
SpeechModule& speech() { return globals().module<SpeechModule>(); }

// A value of the wrong type counts as absent. The optional keeps "not given" apart from a real 0,
// which matters for positions.
std::optional<double> opt_num(const Json& r, const char* k) {
  if (r.contains(k) && r[k].is_number()) return r[k].get<double>();
  return std::nullopt;
}
std::string text(const Json& r, const char* k) { return r.contains(k) && r[k].is_string() ? r[k].get<std::string>() : ""; }
bool flag(const Json& r, const char* k) { return r.contains(k) && r[k].is_boolean() && r[k].get<bool>(); }

// Turns one table row into a wish, with a default for whatever is left out: size 0, scale 1,
// rotation 0. The position and the close delay stay unset, so the code that builds and shows the
// bubble can choose them.
WishBubble read_wish(const std::string& key, const Json& r) {
  WishBubble w;
  w.key = key;
  w.image = text(r, "image");
  w.width = opt_num(r, "width").value_or(0);
  w.height = opt_num(r, "height").value_or(0);
  if (r.contains("sequences")) w.sequences = r["sequences"];
  if (r.contains("options")) w.options = r["options"];
  // A tint needs exactly three entries, and they must be numbers, since get<double>() throws on a
  // string.
  if (r.contains("tint") && r["tint"].is_array() && r["tint"].size() == 3)
    w.tint = std::array<double, 3>{r["tint"][0].get<double>(), r["tint"][1].get<double>(), r["tint"][2].get<double>()};
  w.xScale = opt_num(r, "xScale").value_or(1);
  w.yScale = opt_num(r, "yScale").value_or(1);
  w.rotation = opt_num(r, "rotation").value_or(0);
  w.use_character_flip = flag(r, "use_character_flip");
  w.x = opt_num(r, "x");
  w.y = opt_num(r, "y");
  w.double_mark = flag(r, "double");
  w.goto_scene = text(r, "goto_scene");
  w.hide_interface = flag(r, "hide_interface");
  w.check_minigame = flag(r, "check_minigame");
  w.check_hen = flag(r, "check_hen");
  if (r.contains("target") && r["target"].is_object()) w.target = r["target"];
  w.close_delay = opt_num(r, "close_delay");
  w.dont_close = flag(r, "dont_close");
  return w;
}

// Each section is checked by itself, so one that is absent or of the wrong form leaves just its
// own table empty.
void load_tables(SpeechTables& t) {
  // Marked before reading, so a file that cannot be read is not tried again at every lookup.
  t.loaded = true;
  const Json d = read_data_table("data/character_speech.json", "LIB_CHARACTER", "the pet has no wishes");
  if (d.contains("wish_bubbles") && d["wish_bubbles"].is_object())
    for (auto& [k, r] : d["wish_bubbles"].items())
      if (r.is_object()) t.wish_bubbles[k] = read_wish(k, r);
  if (d.contains("dream_defs") && d["dream_defs"].is_object())
    for (auto& [k, r] : d["dream_defs"].items()) {
      if (!r.is_object()) continue;
      DreamDef def;
      def.name = text(r, "name");
      def.image = text(r, "image");
      def.sheet_data = text(r, "sheet_data");
      if (r.contains("bubble") && r["bubble"].is_object()) {
        def.bubble_image = text(r["bubble"], "image");
        def.bubble_width = opt_num(r["bubble"], "width").value_or(0);
        def.bubble_height = opt_num(r["bubble"], "height").value_or(0);
      }
      if (r.contains("action") && r["action"].is_object()) def.action = r["action"];
      t.dream_defs[k] = def;
    }
  // The dreams queue stores positions in this list counted from 1, so the order of the rows
  // matters.
  if (d.contains("dreams_list") && d["dreams_list"].is_array())
    for (auto& r : d["dreams_list"])
      if (r.is_object()) t.dreams_list.push_back({text(r, "key"), opt_num(r, "sleep_below")});
  if (d.contains("commands_def") && d["commands_def"].is_array())
    for (auto& r : d["commands_def"]) {
      // A malformed row is still added, with its defaults, because commands are looked up by
      // position and dropping one would shift those after it.
      CommandDef c;
      c.locked = int(opt_num(r, "locked").value_or(1));
      c.action = text(r, "action");
      c.info = text(r, "info");
      c.offset = opt_num(r, "offset");
      c.stay = flag(r, "stay");
      t.commands_def.push_back(c);
    }
  if (d.contains("swipe_directions") && d["swipe_directions"].is_object())
    for (auto& [k, v] : d["swipe_directions"].items())
      if (v.is_number_integer()) t.swipe_directions[k] = v.get<int>();
  // An entry that is not text becomes an empty string instead of being skipped.
  // build_phone_minigames pairs entry i with mini-game definition i + 1, so the places must not
  // move.
  if (d.contains("phone_minigames") && d["phone_minigames"].is_array())
    for (auto& v : d["phone_minigames"]) t.phone_minigames.push_back(v.is_string() ? v.get<std::string>() : "");
  if (d.contains("hint_angles") && d["hint_angles"].is_object())
    for (auto& [k, v] : d["hint_angles"].items())
      if (v.is_number()) t.hint_angles[k] = v.get<double>();
}

// Zero counts as positive, so the result can be used as a facing without a special case.
double sign(double v) { return v < 0 ? -1 : 1; }

// The group bubbles and sleep particles go into: speech_group, else the pet's parent.
engine::display::Group* speech_parent(Character& pet) {
  // The result is a plain pointer that does not keep the group alive, and it is null when the pet
  // has no parent either. Callers test it before inserting.
  if (auto g = pet.speech_group.lock()) return g.get();
  return pet.parent();
}

// The pet's own point (lx, ly) in the coordinates of group g.
std::pair<double, double> pet_point_in(const Character& pet, const engine::display::Group* g, double lx, double ly) {
  double cx = 0, cy = 0, gx = cx, gy = cy;
  pet.local_to_content(lx, ly, cx, cy);
  if (g) g->content_to_local(cx, cy, gx, gy);
  else gx = cx, gy = cy;
  return {gx, gy};
}

}  // namespace

// The tables are loaded at the first call and then left unchanged by the code here, so a bubble
// can keep a pointer to its row.
const SpeechTables& speech_tables() {
  auto& t = speech().tables;
  if (!t.loaded) load_tables(t);
  return t;
}

const WishBubble* wish_bubble(const std::string& key) {
  const auto& w = speech_tables().wish_bubbles;
  auto it = w.find(key);
  return it == w.end() ? nullptr : &it->second;
}

// Commands count from 1: index 1 gives the first row, while 0 or one past the end gives null.
const CommandDef* command_def(int index) {
  const auto& c = speech_tables().commands_def;
  return index >= 1 && index <= int(c.size()) ? &c[std::size_t(index - 1)] : nullptr;
}

std::vector<int>& dreams_queue() { return speech().dreams_queue; }

// Refills the queue only once it has run out, so the remaining dreams are shown before any
// repeats. It can stay empty if the list is empty or each entry has a sleep limit that is not met.
void reset_dreams_queue(bool shuffle) {
  auto& q = dreams_queue();
  if (!q.empty()) return;
  const auto& list = speech_tables().dreams_list;
  const double sleep = lib_stats::stat("sleep", true);
  // An entry without a limit is always taken. One with a limit of 30, say, is taken at sleep 29
  // but not at 30.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i].sleep_below || sleep < *list[i].sleep_below) q.push_back(int(i + 1));
  if (!shuffle || q.size() < 2) return;
  auto& g = globals();
  const bool videos = utils::is_true(g.session, "show_video") && g.lib_ads && g.lib_ads->is_video_ready("sleep_potion_video");
  const long long roll = rt().random()(1, 100);
  // Only the first two places can change, and the rest keep the table's order. The comparison is
  // strict, so the swap happens for 74 of 100 draws when a video is ready and for 49 of 100
  // otherwise.
  if (roll < (videos ? 75 : 50)) std::swap(q[0], q[1]);
}

void clear_animations_storage() {
  auto& m = module();
  m.clips.clear();
  m.missing.clear();
}

// ---- the wish bubble ----

SpeechHooks& speech_hooks() { return globals().module<SpeechHooks>(); }

void SpeechBubble::fix_orientation() {
  // In a mirrored bubble the icon is mirrored too, and the two flips cancel so the picture reads
  // the right way round. Taking the absolute value first makes repeated calls give the same
  // result.
  if (icon) icon->x_scale = std::abs(icon->x_scale) * sign(x_scale);
}

void SpeechBubble::play() {
  // An icon that is a plain image is not a Sprite, so the cast gives null and nothing is played.
  if (auto s = std::dynamic_pointer_cast<engine::display::Sprite>(icon)) s->play();
}

// In the tutorial no listener is added. The listener holds a weak pointer, because a strong one
// stored in the bubble itself would keep it alive for good.
void SpeechBubble::listen_for_touches() {
  if (lib_stats::state().tutorial_mode) return;
  std::weak_ptr<Node> w = weak_from_this();
  listening = true;
  add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<SpeechBubble>(w.lock());
    if (!s || s->destroyed() || !s->listening) return false;
    return s->on_touch(e);
  });
}

bool SpeechBubble::on_touch(const engine::TouchEvent& e) {
  // Later phases of a touch are claimed without doing anything, so one tap acts once, at its
  // start.
  if (e.phase != engine::TouchPhase::began) return true;
  // Switched off before acting, so a second tap while a scene change or dialog is under way does
  // not start it again.
  listening = false;
  if (dream_callback) {
    // The call runs on a copy, so it does not depend on the member if the callback changes the
    // bubble.
    auto cb = dream_callback;
    cb(e);
    return true;
  }
  if (say_what == "wardrobe") {
    if (hud_hooks::present()) {
      // The chosen garment is stored before the button is pressed, so it is in place while the
      // press is handled.
      globals().active_wardrobe = wardrobe_category;
      globals().active_wardrobe_index = wardrobe_index;
      hud_hooks::press(Json{{"name", "button_buy"}, {"which", "clothes"}, {"no_transition", true}});
    }
    return true;
  }
  go();
  return true;
}

// Carries out the wish: a scene change if the row names a scene, otherwise a press on the row's
// target, if it has one. The scene change may first be handed to a dialog or to the mini-game
// check.
void SpeechBubble::go() {
  if (!row) return;
  auto& g = globals();
  const std::string here = lib_stats::current_scene_name();
  if (!row->goto_scene.empty()) {
    if (here == row->goto_scene) return;
    const std::string scene = row->goto_scene;
    const bool hide = row->hide_interface;
    // The scene change is wrapped up with copies of all it needs, because a dialog may run it
    // later, when the bubble has already faded and been destroyed.
    auto leave = [scene, hide, here] {
      auto& gg = globals();
      if (!gg.composer) return;
      // A wish naming a scene the game does not have leaves the room and its HUD as they are.
      if (!gg.composer->has_scene(scene)) {
        engine::log::Logger("LIB_CHARACTER").always("wish bubble names unknown scene \"" + scene + "\"");
        return;
      }
      if (hide) hud_hooks::hide();
      // The land position has to be stored before the scene changes, and only when the tap was
      // made there.
      if (here == "home_tolvyland") lib_stats::remember_land_position();
      utils::log_error_data({"Character wish - go to scene", scene});
      engine::scene::GotoOptions o;
      o.effect = gg.effect_next;
      o.time = gg.effect_time * 2;
      gg.composer->goto_scene(scene, o);
    };
    if (row->check_hen) {
      const double now = lib_stats::now();
      // 43200 seconds are twelve hours. Without a stored time the start falls back to a full
      // period ago, meaning that the wait is over.
      const double timeout = 43200;
      const Json* cow = lib_stats::get_game_data("cow_sleep", true);
      const bool has = cow && cow->is_number();
      const double last = has ? cow->get<double>() : now - timeout;
      // The hook may be unset, so it is tested before the call. While rest time is left, the
      // dialog takes over: its callback clears the stored time and then leaves, and go() ends
      // here.
      if (speech_hooks().hen_rest_left && speech_hooks().hen_rest_left(now) > 0) {
        Json dialog{{"dialog_type", "milk"}, {"item_index", 6}, {"start_time", has ? last : now}, {"time_difference", timeout}};
        hud_hooks::show_grow_timer_dialog(dialog, [leave] {
          lib_stats::set_game_data("cow_sleep", Json(), true);
          leave();
        });
        return;
      }
    }
    // A true answer means that the check has taken charge of leaving. Going on here as well could
    // change the scene twice.
    if (row->check_minigame && hud_hooks::check_can_play_minigame(leave, character.lock())) return;
    leave();
    return;
  }
  if (!row->target.is_null()) hud_hooks::press(row->target);
  (void)g;
}

// Builds the bubble with its icon and touch listener, but does not place it; speak() puts it into
// a group and lets it grow. An unknown key gives null before any sound is played.
SpeechBubblePtr new_speech_bubble(const std::string& key, bool flipped, const std::shared_ptr<Character>& pet) {
  const WishBubble* row = wish_bubble(key);
  if (!row) return nullptr;
  auto b = std::make_shared<SpeechBubble>();
  b->name = "speech_bubble";
  b->say_what = key;
  b->row = row;
  b->character = pet;
  sounds::play_sound("ui_bubble_speach");
  // The anchor (0, 1) puts the bubble's origin at its lower left corner, so the picture extends to
  // the right and up from the point where speak() places it.
  LibObject::add_image(Json{{"image", std::string(kSpeechDir) + "bbl_bubble.png"}, {"width", kBubbleW}, {"height", kBubbleH},
                            {"anchorX", 0}, {"anchorY", 1}, {"name", "bubble"}},
                       b.get());
  Json look{{"image", std::string(kSpeechDir) + row->image}, {"width", row->width}, {"height", row->height}, {"name", "icon"}};
  NodePtr icon;
  // An animated icon needs both the sequences and the sheet options; with either missing, the
  // picture is added as a plain image.
  if (!row->sequences.is_null() && row->options.is_object()) {
    auto sheet = engine::display::ImageSheet::make(look["image"].get<std::string>(), row->options);
    auto sprite = std::make_shared<engine::display::Sprite>(sheet, row->sequences);
    sprite->name = "icon";
    icon = sprite;
    b->insert(icon);
  } else {
    icon = LibObject::add_image(look, b.get()).object;
  }
  // Named after the wish, so a script or a dump can tell which one the pet makes.
  icon->name = "bubble_" + key;
  if (row->tint) icon->tint = {float((*row->tint)[0]), float((*row->tint)[1]), float((*row->tint)[2]), 1};
  icon->x_scale = row->xScale;
  icon->y_scale = row->yScale;
  icon->rotation = row->rotation;
  if (row->use_character_flip && !flipped) {
    // Brings the angle into 0 to 360, so -90 becomes 270. At a quarter turn the icon's own y axis
    // lies along the screen's horizontal, and a left-right flip has to negate the y scale.
    const int r = int(std::lround(std::fmod(std::fmod(row->rotation, 360) + 360, 360)));
    if (r == 90 || r == 270) icon->y_scale = -icon->y_scale;
    else icon->x_scale = -icon->x_scale;
  }
  // Without a position of its own the icon sits in the middle of the 62 by 54 bubble, at (31,
  // -27); y is negative because the origin is at the bottom.
  icon->x = row->x.value_or(kBubbleW / 2);
  icon->y = row->y.value_or(-kBubbleH / 2);
  if (row->double_mark) {
    auto mark = LibObject::add_image(Json{{"image", "images/interiors/school/2x.png"}, {"width", 18}, {"height", 11},
                                          {"name", "double"}},
                                     b.get())
                    .object;
    mark->tint = {0, 0, 0, 1};
    // The mark is placed from the icon's old position, before the icon moves. An icon at 31 gives
    // a mark at 16 and then moves to 41, so they end up 25 apart.
    mark->x = icon->x - 15;
    mark->y = icon->y;
    icon->x += 10;
  }
  b->icon = icon;
  b->items["icon"] = icon;
  b->listen_for_touches();
  b->fix_orientation();
  b->play();
  return b;
}

// ---- the dream bubble ----

SpeechBubblePtr new_dream_bubble(std::function<void(const engine::TouchEvent&)> callback) {
  reset_dreams_queue(false);
  auto& q = dreams_queue();
  const auto& t = speech_tables();
  auto b = std::make_shared<SpeechBubble>();
  b->name = "speech_bubble";
  b->say_what = "dream";
  b->dream_callback = std::move(callback);
  const DreamDef* def = nullptr;
  if (!q.empty()) {
    const int index = q.front();
    // The dream is used up here, even if no definition is found for it. In that case the bubble
    // shows just the two small circles and is named "unknown".
    q.erase(q.begin());
    if (index >= 1 && index <= int(t.dreams_list.size())) {
      auto it = t.dream_defs.find(t.dreams_list[std::size_t(index - 1)].key);
      if (it != t.dream_defs.end()) def = &it->second;
    }
  }
  b->dreams_name = def && !def->name.empty() ? def->name : "unknown";
  b->dreams_action = def ? def->action : Json::object();
  auto add = [&](const std::string& img, double w, double h, double x, double y, const char* name) {
    auto n = LibObject::add_image(Json{{"image", std::string(kSpeechDir) + img}, {"width", w}, {"height", h}, {"x", x},
                                       {"y", y}, {"alpha", 0}, {"name", name}},
                                  b.get())
                 .object;
    // The order of the calls matters, because show() takes its delays by position in this list.
    b->fade_parts.push_back(n);
    return n;
  };
  add("dream/dream_bubble1.png", 8, 6, 5, -4, "bubble_1");
  add("dream/dream_bubble2.png", 14, 11, 14, -10, "bubble_2");
  if (def) add(def->bubble_image, def->bubble_width, def->bubble_height, 40, -41, "bubble_main");
  auto layer = b->add_layer("dream");
  layer->alpha = 0;
  // The picture layer goes in last, and show() gives the last piece the latest start and the touch
  // listener. It is added even without a picture, so the bubble can still be touched.
  b->fade_parts.push_back(layer);
  if (def) {
    Json module = sprite_sheets_def::sprite_module(def->sheet_data);
    if (module.is_object() && module.contains("sheet")) {
      auto sheet = engine::display::ImageSheet::make(std::string(kSpeechDir) + def->image, module["sheet"]);
      auto sprite = std::make_shared<engine::display::Sprite>(sheet, module.value("sequenceData", Json::array()));
      sprite->name = "dream_picture";
      sprite->x = 40, sprite->y = -41;
      sprite->x_scale = sprite->y_scale = 0.4;  // the 128-unit frames inside the 73 by 60 bubble
      layer->insert(sprite);
      sprite->play();
      b->icon = sprite;
    } else if (speech().logged.insert(def->sheet_data).second) {
      log_line("no sprite sheet module \"" + def->sheet_data + "\"; the dream shows without its picture");
    }
  }
  return b;
}

void SpeechBubble::show() {
  // (delay, time) per piece: the small bubbles, the main bubble, then the picture.
  static const std::vector<std::pair<double, double>> steps{{0, 1000}, {500, 1000}, {1000, 1500}};
  std::weak_ptr<Node> w = weak_from_this();
  for (std::size_t i = 0; i < fade_parts.size(); ++i) {
    const bool last = i + 1 == fade_parts.size();
    // With four pieces the fades run from 0 to 1000, 500 to 1500, 1000 to 2500 and 2500 to 3000,
    // so the picture starts when the main bubble is complete. The min() keeps the index inside the
    // table if there are more pieces.
    engine::tween::Params p(last ? 500 : steps[std::min(i, steps.size() - 1)].second, "inQuad");
    p.delay = last ? 2500 : steps[std::min(i, steps.size() - 1)].first;
    if (last)
      p.on_complete = [w] {
        auto s = std::static_pointer_cast<SpeechBubble>(w.lock());
        if (!s || s->destroyed()) return;
        // Touches are accepted only after the last fade, so a dream cannot be tapped while it is
        // still appearing.
        s->listening = true;
        s->add_touch_listener([w](const engine::TouchEvent& e) {
          auto b = std::static_pointer_cast<SpeechBubble>(w.lock());
          if (!b || b->destroyed() || !b->listening) return false;
          return b->on_touch(e);
        });
      };
    // Each fade has its own name, so starting one does not replace another.
    transitions.set("fade_" + std::to_string(i), lib_object::tweens().to(fade_parts[i], {{"alpha", 1}}, p));
  }
}

// ---- the pet's operations ----

void Character::speak(const Json& what_in, const Json& params, std::function<void()> callback) {
  std::string what = what_in.is_string() ? what_in.get<std::string>() : "";
  // The general hospital wish is replaced by the one the most urgent disease asks for, if it has
  // one. This comes first, so the comparison with the shown bubble uses the final key.
  if (what == "hospital") {
    Json d = lib_stats::health_priority(true);
    if (d.is_object() && d.contains("speak") && d["speak"].is_string()) what = d["speak"].get<std::string>();
  }
  // Here an existing bubble stays. The conditions after destroy_item() also refuse to speak, but
  // by then the old bubble is gone.
  if (cant_talk) return;
  auto shown = std::dynamic_pointer_cast<SpeechBubble>(items.count("speech_bubble") ? items["speech_bubble"] : nullptr);
  // Repeating the wish already shown neither restarts its animation nor extends its time.
  if (shown && !shown->destroyed() && shown->say_what == what) return;
  destroy_item("speech_bubble");
  if (lib_stats::state().friend_mode || !is_main_character || is_walking || in_hospital || silent) return;
  if (transitions.get("posy_reset")) return;
  SpeechBubblePtr b;
  if (what == "wardrobe") {
    if (!wish_bubble(what)) return;
    auto wish = pick_wardrobe_wish();
    if (!wish) return;
    b = new_wardrobe_bubble(wish->name, wish->index);
    // The wardrobe bubble is made without being given the pet, so the link is set here; the fade
    // needs it to clear the pet's item.
    if (b) b->character = std::static_pointer_cast<Character>(shared_from_this());
  } else {
    b = new_speech_bubble(what, x_scale < 0, std::static_pointer_cast<Character>(shared_from_this()));
  }
  if (!b) return;
  b->params = params.is_object() ? params : Json::object();
  auto* group = speech_parent(*this);
  if (!group) return;
  // The offset is in the pet's own coordinates, which flip when it turns. Multiplying by its
  // facing cancels that: facing left, -45 times a scale of -1 still lands 45 to the right.
  double side = sign(x_scale), s = 1;
  if (current_state == "ship" && ship_obj) s = sign(ship_obj->x_scale);
  double cx = 0, cy = 0;
  local_to_content(0, 0, cx, cy);
  // Near the right edge the bubble moves to the pet's left and is mirrored, so that it opens away
  // from the edge. With a right edge of 480 this starts beyond 380. The icon is mirrored as well,
  // which keeps its picture readable.
  if (cx > lib_dimensions::max_x() - 100) {
    side = -side;
    s = -1;
    if (b->icon) b->icon->x_scale = -std::abs(b->icon->x_scale);
  }
  double lx = 45 * side, ly = -125;
  auto [bx, by] = pet_point_in(*this, group, lx, ly);
  // These shifts come after the conversion, so they are in the group's units and do not depend on
  // which way the pet faces.
  if (current_state == "floor_broken") bx -= 50, by += 30;
  else if (current_state == "dog_house") by += 30;
  b->x = bx, b->y = by;
  // Starts almost at zero so the growth is visible; mute() uses the size to tell whether the
  // bubble has really appeared.
  b->x_scale = b->y_scale = 0.01;
  group->insert(b);
  items["speech_bubble"] = b;
  const WishBubble* row = b->row;
  std::weak_ptr<Node> wb = b;
  // In the tutorial a bubble stays until something else removes it, and so does one whose row says
  // dont_close.
  const bool closes = !lib_stats::state().tutorial_mode && !row->dont_close;
  const double close_delay = row->close_delay.value_or(1000);
  engine::tween::Params grow(1250, "outElastic");
  // The bubble is held weakly, since it may be destroyed before the tween ends. With the default
  // delay it grows for 1250, waits 1000 and fades for 1000, so it is gone after 3250.
  grow.on_complete = [wb, closes, close_delay, callback] {
    auto bb = std::static_pointer_cast<SpeechBubble>(wb.lock());
    if (!bb || bb->destroyed()) return;
    bb->play();
    if (!closes) return;
    engine::tween::Params fade(1000, "inExpo");
    fade.delay = close_delay;
    fade.on_complete = [wb, callback] {
      auto b2 = std::static_pointer_cast<SpeechBubble>(wb.lock());
      if (!b2 || b2->destroyed()) return;
      auto pet = b2->character.lock();
      // The pet may be showing a newer bubble by now. Its item is destroyed only if it is still
      // this one; otherwise the old bubble removes just itself.
      if (pet && pet->items.count("speech_bubble") && pet->items["speech_bubble"] == b2) pet->destroy_item("speech_bubble");
      else b2->destroy();
      if (callback) callback();
    };
    bb->transitions.set("fade", lib_object::tweens().to(bb, {{"alpha", 0}}, fade));
  };
  b->transitions.set("grow", lib_object::tweens().to(b, {{"xScale", s}, {"yScale", 1}}, grow));
}

// Removes the bubble at once, with a puff of dust if it was large enough to be seen.
void Character::mute() {
  // A dream still waiting for its delay is cancelled even when no bubble is shown, or it would
  // appear after the pet was silenced.
  cancel_timer("dream");
  auto it = items.find("speech_bubble");
  if (it == items.end() || !it->second) return;
  auto b = std::dynamic_pointer_cast<LibObject>(it->second);
  // Stops the growing and fading first, so neither changes the bubble during its removal.
  if (b) b->cancel_transition();
  auto& n = *it->second;
  // A bubble that has only begun to grow from 0.01 disappears without dust.
  if (n.x_scale > 0.2 && n.parent()) {
    lib_particles::Options o;
    // The origin is the lower left corner, so half the width to the right and half the height up
    // is the middle of the bubble.
    o.x = n.x + n.width() * 0.5 * n.x_scale;
    o.y = n.y - n.height() * 0.5;
    // The dust goes into the bubble's parent and not into the bubble, which is destroyed just
    // below.
    o.group = std::static_pointer_cast<engine::display::Group>(n.parent()->shared_from_this());
    o.play = true;
    o.one_shot = true;
    lib_particles::dust(o);
  }
  destroy_item("speech_bubble");
}

// Shows a dream after the delay, replacing whatever bubble is there by then. If a dream is already
// showing, it stays and no new timer is started.
void Character::dream(double delay, std::function<void(const engine::TouchEvent&)> on_touch) {
  if (auto it = items.find("speech_bubble"); it != items.end())
    if (auto b = std::dynamic_pointer_cast<SpeechBubble>(it->second); b && !b->destroyed() && b->say_what == "dream") return;
  // The timer has a name so that mute() can cancel it. The dream is taken from the queue when the
  // timer fires, so one cancelled earlier uses nothing up.
  start_timer("dream", delay, [this, on_touch] {
    destroy_item("speech_bubble");
    auto b = new_dream_bubble(on_touch);
    auto* group = speech_parent(*this);
    if (!group) return;
    auto [bx, by] = pet_point_in(*this, group, 55 * sign(x_scale), -150);
    b->x = bx, b->y = by;
    // The bubble is placed and stored as the pet's item before show() starts the fades, so mute()
    // can find it from the start.
    group->insert(b);
    items["speech_bubble"] = b;
    b->show();
  });
}

void Character::sleep(bool on, double delay, double dx, double dy, bool keep) {
  // Done for both on and off: switching off during the delay prevents the start, and switching on
  // again replaces the waiting one.
  cancel_timer("sleep");
  auto& kit = lib_particles::particles();
  if (on) {
    start_timer("sleep", delay, [this, dx, dy] {
      auto& k = lib_particles::particles();
      // The emitter is made on first use. The second test covers the case that it still does not
      // exist afterwards.
      if (!k.has_emitter("E_ZZZ")) home_lib_inventory::init_zzz_particles();
      if (!k.has_emitter("E_ZZZ")) return;
      auto* group = speech_parent(*this);
      if (!group) return;
      auto [ex, ey] = pet_point_in(*this, group, 45 * sign(x_scale), -110);
      // There is one emitter under this name, so it is moved to the group and position of the pet
      // that falls asleep, and started only if it is not already running.
      k.set_group("E_ZZZ", std::static_pointer_cast<engine::display::Group>(group->shared_from_this()));
      k.set_position("E_ZZZ", ex + dx, ey + dy);
      if (!k.is_running("E_ZZZ")) k.start("E_ZZZ");
    });
    return;
  }
  if (kit.has_emitter("E_ZZZ") && kit.is_running("E_ZZZ")) {
    kit.stop("E_ZZZ");
    // Stopping ends the emission; with keep the particles already in the air are left alone,
    // otherwise they are removed at once.
    if (!keep) kit.clear("E_ZZZ");
  }
}

}  // namespace game::lib_character
