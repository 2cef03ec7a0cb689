/*
 * Builds the pet shown in a mini-game from one row of a JSON table and plays its skeleton clips. A
 * row is checked and read once into Options; building a figure then merges the pet's saved looks
 * and the costume into one skin, makes the animation state and starts the first clip. From then on
 * the game drives it by calling step with its clock in milliseconds, and clip ends and events come
 * back through the state's listener to the row's own rule first and the game's callback after. The
 * options table and the names already logged are shared by the figures through the game's globals.
 */
#include "game/minigames/frame/figure.hpp"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_figure {

namespace sk = engine::skeleton;
using Json = nlohmann::json;

namespace {
engine::log::Logger LOG{"MINIGAME_FIGURE"};
constexpr const char* kTable = "data/minigames/minigame_figure.json";
// The figure keeps at most this many parsed clips.
constexpr std::size_t kClipLimit = 3;

bool number(const Json& row, const char* key) { return row.contains(key) && row[key].is_number(); }

// Any other text reads as nothing; validate_options has by then refused a table with an unknown
// word.
Options::OnComplete completion(const std::string& s) {
  if (s == "loop_first") return Options::OnComplete::loop_first;
  if (s == "game") return Options::OnComplete::game;
  if (s == "random_first") return Options::OnComplete::random_first;
  return Options::OnComplete::nothing;
}

Options read_row(const Json& r) {
  Options o;
  o.scale = r.value("scale", o.scale);
  if (r.contains("offset") && r["offset"].is_array() && r["offset"].size() == 2) {
    o.offset_x = r["offset"][0].get<double>();
    o.offset_y = r["offset"][1].get<double>();
  }
  for (const auto& c : r.value("costume", Json::array()))
    if (c.is_string()) o.costume.push_back(c.get<std::string>());
  o.divisor = r.value("divisor", o.divisor);
  o.first_clip = utils::text_field(r, "first_clip");
  // first_clip may be one name or a list. A list also puts its first name in first_clip, so
  // build's test for an empty first_clip covers both forms.
  if (r.contains("first_clip") && r["first_clip"].is_array()) {
    for (const auto& c : r["first_clip"])
      if (c.is_string()) o.first_clips.push_back(c.get<std::string>());
    if (!o.first_clips.empty()) o.first_clip = o.first_clips.front();
  }
  o.own_hat = utils::is_true(r, "own_hat");
  o.keep_clip_when_missing = utils::is_true(r, "keep_clip_when_missing");
  if (const std::string item = utils::text_field(r, "item"); !item.empty()) o.item = item;
  o.first_loop = utils::is_true(r, "first_loop");
  o.on_complete = completion(utils::text_field(r, "on_complete"));
  o.event_sounds = utils::is_true(r, "event_sounds");
  if (r.contains("shadow") && r["shadow"].is_object()) {
    const Json& s = r["shadow"];
    o.shadow = Options::Shadow{s.value("width", 0.0), s.value("height", 0.0), s.value("x", 0.0), s.value("y", 0.0),
                               s.value("alpha", 1.0)};
  }
  // Stepping while hidden is the default, so a row has to say false to have its pet stand still
  // while it is not visible.
  o.step_hidden = r.value("step_hidden", true);
  return o;
}

// looks_logged holds three kinds of key: a bare look such as "color", "row:" with a game and
// "skin:" with a skin. The prefixes keep them apart, and each is logged once.
struct Table {
  bool loaded = false;
  std::map<std::string, Options> rows;
  std::set<std::string> looks_logged;
};
Table& table() { return globals().module<Table>(); }

// A look of the game state, checked against its wardrobe list.
int look(const char* key, const char* category, int fallback) {
  // fallback also picks the rule. With 1, the value must be a whole number from 1 to the size of
  // the wardrobe list: with 11 furs, a saved 12 or 2.5 gives fur 1. With 0, used for the
  // eyelashes, the list is not consulted and 0 is itself a valid choice.
  const Json* v = lib_stats::get_character_data(key);
  if (!v || v->is_null()) return fallback;
  // A value that is not a number becomes NaN, which fails the isfinite test below and so takes the
  // same path as a number out of range.
  const double d = v->is_number() ? v->get<double>() : NAN;
  // Any eyelashes style gives the one eyelashes skin.
  const int max = fallback == 0 ? 1 << 30 : int(items_def_wardrobe::list(category).size());
  const int low = fallback == 0 ? 0 : 1;
  if (std::isfinite(d) && d == std::floor(d) && d >= low && d <= max) return int(d);
  if (table().looks_logged.insert(key).second)
    LOG.always(std::string("the saved \"") + key + "\" " + v->dump() + " is no " + category + " of the wardrobe; the figure wears " +
               (fallback ? std::to_string(fallback) : std::string("none")));
  return fallback;
}
}  // namespace

// Collects the faults of all rows instead of stopping at the first; an empty result means the
// table may be read. read_row leans on these checks, and step divides by the divisor, hence the
// demand for a number above 0.
std::vector<std::string> validate_options(const Json& t) {
  std::vector<std::string> faults;
  if (!t.is_object()) return {"the table is not an object"};
  for (const auto& [game, r] : t.items()) {
    if (game.rfind("_", 0) == 0) continue;
    // g copies the key because a structured binding cannot be captured by a lambda before C++20.
    auto fault = [&, g = game](const std::string& m) { faults.push_back(g + ": " + m); };
    if (!r.is_object()) {
      fault("not an object");
      continue;
    }
    for (const char* k : {"scale", "divisor"})
      if (!number(r, k) || r[k].get<double>() <= 0) fault(std::string(k) + " is not a number above 0");
    const std::string ctor = utils::text_field(r, "constructor");
    if (ctor != "create_character" && ctor != "new_tolvy") fault("constructor is neither create_character nor new_tolvy");
    if (!r.contains("offset") || !r["offset"].is_array() || r["offset"].size() != 2 || !r["offset"][0].is_number() ||
        !r["offset"][1].is_number())
      fault("offset is not two numbers");
    // An empty costume list passes only for a row that wears the player's own hat, since build
    // adds that skin itself.
    const bool own_hat = utils::is_true(r, "own_hat");
    if (!r.contains("costume") || !r["costume"].is_array() || (r["costume"].empty() && !own_hat))
      fault("costume is not a list of skins");
    else
      for (const auto& c : r["costume"])
        if (!c.is_string()) fault("a costume entry is not a skin name");
    const std::string done = utils::text_field(r, "on_complete");
    if (done != "loop_first" && done != "random_first" && done != "game" && done != "nothing")
      fault("on_complete is not loop_first, random_first, game or nothing");
    const bool has_first = !utils::text_field(r, "first_clip").empty() ||
                           (r.contains("first_clip") && r["first_clip"].is_array() && !r["first_clip"].empty());
    if (r.contains("first_clip") && r["first_clip"].is_array())
      for (const auto& c : r["first_clip"])
        if (!c.is_string()) fault("a first clip is not a clip name");
    // Both of these rules play a first clip again at a clip's end, so they need one to go back to.
    if ((done == "loop_first" || done == "random_first") && !has_first) fault(done + " without a first clip");
    if (r.contains("item") && utils::text_field(r, "item").empty()) fault("item is not a name");
    if (r.contains("shadow") && !r["shadow"].is_null()) {
      const Json& s = r["shadow"];
      if (!s.is_object() || !number(s, "width") || !number(s, "height")) fault("shadow has no width and height");
    }
  }
  return faults;
}

// The returned pointer stays good while the table lives: rows are filled once, and map nodes do
// not move.
const Options* options(const std::string& game) {
  Table& t = table();
  if (!t.loaded) {
    // Set before the read, so a table that is missing or faulty is tried and logged once, not at
    // each request. One fault in any row leaves all rows out.
    t.loaded = true;
    auto doc = utils::loadTable(kTable, utils::Base::resource);
    const auto faults = doc ? validate_options(*doc) : std::vector<std::string>{"missing or does not parse"};
    if (!faults.empty()) {
      LOG.always(std::string(kTable) + ": " + faults.front() + "; no mini-game shows its pet");
    } else {
      for (const auto& [name, r] : doc->items())
        if (r.is_object()) t.rows[name] = read_row(r);
    }
  }
  auto it = t.rows.find(game);
  if (it == t.rows.end()) {
    if (t.looks_logged.insert("row:" + game).second) LOG.always("no pet figure for \"" + game + "\"");
    return nullptr;
  }
  return &it->second;
}

Looks read_looks() {
  Looks l;
  l.color = look("color", "skins", 1);
  l.eyes_color = look("eyes_color", "eyes", 1);
  l.eyelashes = look("eyelashes", "eyelashes", 0);
  return l;
}

// The order is the rule here, because build lets later skins win. Looks {3, 12, 0} with
// "costume_16" give "c3", "pupil_12", "costume_16"; any eyelashes value but 0 puts "eyelashes"
// before the costume.
std::vector<std::string> skin_names(const Looks& looks, const std::vector<std::string>& costume) {
  std::vector<std::string> names{"c" + std::to_string(looks.color)};
  char pupil[24];
  std::snprintf(pupil, sizeof pupil, "pupil_%02d", looks.eyes_color);
  names.emplace_back(pupil);
  if (looks.eyelashes != 0) names.emplace_back("eyelashes");
  names.insert(names.end(), costume.begin(), costume.end());
  return names;
}

// 0 stands for no hat, and a value of the wrong kind, such as the text "5", counts as none too.
int read_hat() {
  const Json* v = lib_stats::get_character_data("hat");
  if (!v || !v->is_number()) return 0;
  const double d = v->get<double>();
  return std::isfinite(d) && d == std::floor(d) && d > 0 ? int(d) : 0;
}

// An empty result means no skin to add. That covers index 0 or below and an index the wardrobe has
// no row for, such as 999.
std::string own_hat_skin(int index) {
  if (index <= 0) return {};
  const auto* row = items_def_wardrobe::item("hats", index);
  if (!row) return {};
  if (row->always_on) return row->skin;
  return row->shower_hair;
}

MinigameFigure::MinigameFigure(Options o) : opts_(std::move(o)) { name = "character"; }

// The figure must already be held by a shared_ptr, since the callbacks take weak_from_this; that
// is why this is not done in the constructor. Without a skeleton document, or with one that does
// not read, it returns early and char_skeleton stays empty, which new_minigame_figure tests.
// Without looks given, the saved ones are read.
void MinigameFigure::build(const std::optional<Looks>& looks) {
  const Json* doc = lib_character::skeleton_document();
  if (!doc) return;
  skeleton_data = sk::SkeletonData::read(*doc, opts_.scale);
  if (!skeleton_data) return;
  char_skeleton = std::make_shared<sk::Skeleton>(skeleton_data, "images/tolvy_spine/");
  auto group = char_skeleton->group();
  group->name = "skeleton";
  group->x = opts_.offset_x;
  group->y = opts_.offset_y;
  insert(group);

  // The looks, then the costume: a later skin's attachment replaces an earlier one under the
  // same slot and name. A skin the skeleton lacks adds nothing.
  auto skin = std::make_shared<sk::Skin>("combined_skin");
  auto costume = opts_.costume;
  if (opts_.own_hat)
    if (const std::string hat = own_hat_skin(read_hat()); !hat.empty()) costume.push_back(hat);
  for (const auto& s : skin_names(looks ? *looks : read_looks(), costume)) {
    auto from = skeleton_data->find_skin(s);
    if (!from) {
      if (table().looks_logged.insert("skin:" + s).second) LOG.always("the pet's skeleton has no skin \"" + s + "\"");
      continue;
    }
    skin->add_skin(*from);
    worn_.push_back(s);
  }
  char_skeleton->set_skin(skin);
  char_skeleton->set_to_setup_pose();
  char_skeleton->update_world_transform();
  lib_character::read_skin_ahead(*char_skeleton);

  char_state = std::make_shared<sk::AnimationState>(skeleton_data);
  // The figure owns the state and the state keeps these lambdas, so a shared pointer in them would
  // form a cycle and neither would be freed.
  std::weak_ptr<Node> w = weak_from_this();
  auto self = [w] { return std::static_pointer_cast<MinigameFigure>(w.lock()); };
  char_state->set_resolver([self](const std::string& n) -> sk::AnimationPtr {
    auto s = self();
    return s ? s->load_clip(n) : nullptr;
  });
  char_state->listener.complete = [self](int track, sk::TrackEntry&, int count) {
    if (auto s = self(); s && !s->destroyed()) s->completed(track, count);
  };
  char_state->listener.event = [self](int track, sk::TrackEntry&, const sk::Event& ev) {
    if (auto s = self(); s && !s->destroyed()) s->event(track, ev);
  };
  // Comes after the listener is set, so the first clip's end is already reported.
  if (!opts_.first_clip.empty()) play(0, draw_first(), opts_.first_loop);

  if (opts_.shadow) {
    const auto& sh = *opts_.shadow;
    auto img = std::make_shared<engine::display::Image>("images/tolvy_spine/shadow.png", sh.width, sh.height);
    img->name = "tolvy_shadow";
    img->x = sh.x;
    img->y = sh.y;
    img->alpha = sh.alpha;
    insert(img);
    items["tolvy_shadow"] = img;
  }
}

sk::AnimationPtr MinigameFigure::load_clip(const std::string& clip) {
  if (!skeleton_data) return nullptr;
  // The clips already parsed are tried first, so a clip put straight into skeleton_data plays
  // without a document.
  if (auto a = skeleton_data->find_animation(clip)) return a;
  const Json* doc = lib_character::clip_document(clip);  // logs a clip without a document once
  if (!doc) return nullptr;
  // A track keeps playing a clip dropped here; it is read again when next asked for.
  if (skeleton_data->animations().size() >= kClipLimit) skeleton_data->clear_animations();
  // With three clips held, a fourth empties the list and is then the only one in it, so the next
  // request for an earlier clip parses it again and raises clips_parsed_. An unknown name has
  // returned before this and drops nothing.
  auto a = skeleton_data->read_animation(clip, *doc);
  if (a) ++clips_parsed_;
  return a;
}

std::string MinigameFigure::draw_first() const {
  if (opts_.first_clips.size() < 2) return opts_.first_clip;
  const auto n = static_cast<long long>(opts_.first_clips.size());
  // The draw counts from 1, so one is taken off: with three clips, a draw of 3 gives index 2. A
  // single first clip returns above without using up a random number.
  return opts_.first_clips[static_cast<std::size_t>(globals().rt->random()(1, n) - 1)];
}

void MinigameFigure::queue(int track, const std::string& clip, bool loop) {
  if (!char_state) return;
  // A clip that cannot be loaded is left out of the queue, and unlike in play its end is not
  // reported.
  if (auto a = load_clip(clip)) char_state->add_animation(track, a, loop);
}

void MinigameFigure::play(int track, const std::string& clip, bool loop) {
  if (!char_state) {
    // A figure without its skeleton plays nothing, but a game waiting for the clip goes on.
    missing_.emplace_back(track, clip);
    return;
  }
  if (auto a = load_clip(clip)) {
    char_state->set_animation(track, a, loop);
    return;
  }
  // Here the current clip plays on and no end is reported for the missing one, so a game using
  // this option must not wait for it.
  if (opts_.keep_clip_when_missing) return;
  // Nothing to play: a game waiting for the clip's end goes on at the next step.
  char_state->clear_track(track);
  missing_.emplace_back(track, clip);
}

// Reached from the listener and, for missing clips, from step. The row's rule acts first and on
// track 0, whichever track ended, so a clip the game starts in on_complete replaces the one chosen
// here. hold_clips stops only the random draw.
void MinigameFigure::completed(int track, int loop_count) {
  if (opts_.on_complete == Options::OnComplete::loop_first) play(0, opts_.first_clip, true);
  if (opts_.on_complete == Options::OnComplete::random_first && !hold_clips) play(0, draw_first(), opts_.first_loop);
  if (on_complete) on_complete(track, loop_count);
}

void MinigameFigure::event(int track, const sk::Event& ev) {
  if (opts_.event_sounds) sounds::play_event_sound(ev.name, ev.string_value == "free_channel", 0);
  if (on_event) on_event(track, ev);
}

void MinigameFigure::step(double time_ms) {
  // The result is clip time in seconds: with a divisor of 1000, 33 ms give 0.033, and with 2000
  // the clip runs at half that speed. The first step has no earlier time and gives 0.
  const double dt = previous_ ? (time_ms - *previous_) / opts_.divisor : 0;
  // Kept up before the early returns, so a pet hidden from 0 to 400 and stepped at 433 moves by 33
  // ms, not 433.
  previous_ = time_ms;
  if (!missing_.empty()) {
    // Taken out of the member first, because completed may call play and add to missing_ during
    // the loop. Such new entries wait for the next step, which also keeps a missing first clip
    // from looping here forever.
    auto due = std::move(missing_);
    missing_.clear();
    for (const auto& [track, clip] : due) {
      completed(track, 1);
      // The game's callback may destroy the figure, and the remaining ends are then dropped.
      if (destroyed()) return;
    }
  }
  if (!char_state || !char_skeleton) return;
  if (!opts_.step_hidden && !is_visible) return;
  // A clock that runs backwards gives a step of 0 instead of a negative one. There is no upper
  // limit: after a pause of five seconds the clip moves on by all five.
  last_step_ = std::max(0.0, dt);
  char_state->update(last_step_);
  char_state->apply(*char_skeleton);
  if (!char_skeleton) return;  // a callback ended the game
  char_skeleton->update_world_transform();
}

void MinigameFigure::destroy() {
  if (destroyed()) return;
  if (char_state) {
    // The callbacks are cut before the pointers go, so a state still held elsewhere cannot call
    // back into this figure.
    char_state->listener = {};
    char_state->set_resolver({});
  }
  char_state.reset();
  char_skeleton.reset();
  LibObject::destroy();
}

// Gives null both for a game without a row and when the skeleton could not be built, so callers
// have one case to test.
MinigameFigurePtr new_minigame_figure(const std::string& game, const std::optional<Looks>& looks) {
  const Options* o = options(game);
  if (!o) return nullptr;
  auto f = std::make_shared<MinigameFigure>(*o);
  f->build(looks);
  if (!f->char_skeleton) return nullptr;
  return f;
}

}  // namespace game::minigame_figure
