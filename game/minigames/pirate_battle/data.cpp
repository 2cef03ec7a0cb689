/*
 * Turns the minigame's JSON document into a Tables record and does the arithmetic the game asks of
 * it. read_tables walks the document through one Reader, which keeps the first fault and hands
 * back zero, empty text or an empty list in place of a bad value, so the walk can go on and the
 * caller looks at Tables::error afterwards. tables() serves the record of the shipped file.
 * wave_row works on such a record, while the functions after it take plain numbers and keep no
 * state.
 */
#include "game/minigames/pirate_battle/data.hpp"

#include <algorithm>
#include <cmath>

#include "game/core/data_tables.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_pirate_battle {

namespace {

constexpr const char* kFile = "data/minigames/minigame_pirate_battle.json";
constexpr const char* kPrefix = "MINIGAME PIRATE BATTLE";

struct Reader {
  std::string error;
  void fail(const std::string& where) {
    // Later faults are often echoes of the first, so the first message stays: when at() fails on
    // an absent field, num() calls fail() again and changes nothing.
    if (error.empty()) error = std::string("minigame_pirate_battle.json: ") + where + " is missing or of the wrong kind";
  }
  const Json* at(const Json& doc, const std::string& pointer) {
    const Json::json_pointer p(pointer);
    // The pointer is tested first because Json::at throws on a path that does not exist.
    if (!doc.is_object() || !doc.contains(p)) {
      fail(pointer);
      return nullptr;
    }
    return &doc.at(p);
  }
  double num(const Json& doc, const std::string& pointer) {
    const Json* v = at(doc, pointer);
    if (!v || !v->is_number()) {
      fail(pointer);
      return 0;
    }
    return v->get<double>();
  }
  std::string str(const Json& doc, const std::string& pointer) {
    const Json* v = at(doc, pointer);
    if (!v || !v->is_string()) {
      fail(pointer);
      return {};
    }
    return v->get<std::string>();
  }
  // The reference points into doc or at the shared empty array, so it must not outlive doc. A list
  // shorter than at_least is a fault and comes back empty, which lets callers loop over it without
  // a check of their own.
  const Json& list(const Json& doc, const std::string& pointer, std::size_t at_least) {
    static const Json empty = Json::array();
    const Json* v = at(doc, pointer);
    if (!v || !v->is_array() || v->size() < at_least) {
      fail(pointer);
      return empty;
    }
    return *v;
  }
  // A polygon needs at least three corners. One bad corner drops the whole polygon and is reported
  // by its index, as in /planes/polygons/rope/2.
  std::vector<std::array<double, 2>> points(const Json& doc, const std::string& pointer) {
    std::vector<std::array<double, 2>> out;
    const Json& l = list(doc, pointer, 3);
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (!l[i].is_array() || l[i].size() != 2 || !l[i][0].is_number() || !l[i][1].is_number()) {
        fail(pointer + "/" + std::to_string(i));
        return {};
      }
      out.push_back({l[i][0].get<double>(), l[i][1].get<double>()});
    }
    return out;
  }
};

}  // namespace

Tables read_tables(const Json& doc) {
  Tables t;
  Reader r;
  t.doc = doc;
  t.max_lives = static_cast<int>(r.num(doc, "/constants/max_lives"));
  t.continue_lives = static_cast<int>(r.num(doc, "/constants/continue_lives"));
  t.ball_kill_fraction = r.num(doc, "/constants/ball_kill_fraction");
  t.spread = r.num(doc, "/constants/spread");
  t.first_plane_countdown = r.num(doc, "/constants/first_plane_countdown");
  for (const auto& l : r.list(doc, "/layers", 1)) {
    if (!l.is_string()) r.fail("/layers");
    else t.layers.push_back(l.get<std::string>());
  }
  // Of the numbered depth lines only the first and the last are looked for here.
  for (const char* must : {"line1", "line24", "ship", "recycle", "touch", "bomb", "explosion", "score"})
    if (std::find(t.layers.begin(), t.layers.end(), must) == t.layers.end()) r.fail(std::string("/layers (") + must + ")");

  t.ships_factor = r.num(doc, "/waves/multipliers/ships");
  t.zeppelins_factor = r.num(doc, "/waves/multipliers/zeppelins");
  t.speed_factor = r.num(doc, "/waves/multipliers/speed");
  t.grow_ships = static_cast<int>(r.num(doc, "/waves/growth/ships"));
  t.grow_zeppelins = static_cast<int>(r.num(doc, "/waves/growth/zeppelins"));
  t.grow_score = static_cast<int>(r.num(doc, "/waves/growth/score"));
  const Json& rows = r.list(doc, "/waves/rows", 11);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string p = "/waves/rows/" + std::to_string(i);
    WaveRow w;
    const Json& s = r.list(doc, p + "/ships", 3);
    // After a fault the list is empty, so the loop ends at once and the counts stay 0.
    for (std::size_t k = 0; k < 3 && k < s.size(); ++k) {
      if (!s[k].is_number_integer() || s[k].get<int>() < 0) r.fail(p + "/ships");
      else w.ships[k] = s[k].get<int>();
    }
    w.zeppelins = static_cast<int>(r.num(doc, p + "/zeppelins"));
    w.speed = r.num(doc, p + "/speed");
    w.score = static_cast<int>(r.num(doc, p + "/score"));
    // A wave needs at least one ship and a speed above 0; a row of 0, 0, 0 ships is refused even
    // though each number is valid by itself.
    if (w.ships[0] + w.ships[1] + w.ships[2] <= 0 || w.speed <= 0) r.fail(p);
    t.base_rows.push_back(w);
  }

  const Json& kinds = r.list(doc, "/enemy_kinds", 3);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const std::string p = "/enemy_kinds/" + std::to_string(i);
    EnemyKind k;
    k.size = static_cast<int>(r.num(doc, p + "/size"));
    // Sizes must run 1, 2, 3 in file order, so that the kind of size n is found at kinds[n - 1].
    if (k.size != static_cast<int>(i) + 1) r.fail(p + "/size");
    for (const auto& h : r.list(doc, p + "/hulls", 3)) k.hulls.push_back(h.is_string() ? h.get<std::string>() : "");
    k.width = r.num(doc, p + "/width");
    k.height = r.num(doc, p + "/height");
    k.cannon_mask = r.str(doc, p + "/cannon_mask");
    const Json& c = r.list(doc, p + "/cannon", 2);
    if (c.size() == 2 && c[0].is_number() && c[1].is_number()) {
      k.cannon_x = c[0].get<double>();
      k.cannon_y = c[1].get<double>();
    }
    k.offset = r.num(doc, p + "/offset");
    k.life = static_cast<int>(r.num(doc, p + "/life"));
    k.sea_mask_y = r.num(doc, p + "/sea_mask_y");
    if (k.size > 1) {
      k.back = r.str(doc, p + "/back");
      k.back_height = r.num(doc, p + "/back_height");
      for (const auto& s : r.list(doc, p + "/sails", 3)) k.sails.push_back(s.is_string() ? s.get<std::string>() : "");
      // A ship of life 3 needs at least two masks. The cast matters for a life of 0: -1 becomes a
      // huge size_t and the list is refused.
      for (const auto& s : r.list(doc, p + "/sails_masks", static_cast<std::size_t>(k.life - 1)))
        k.sails_masks.push_back(s.is_string() ? s.get<std::string>() : "");
    }
    t.kinds.push_back(k);
  }
  const Json& pal = r.list(doc, "/sails_palette", 3);
  for (std::size_t i = 0; i < pal.size(); ++i) {
    if (!pal[i].is_array() || pal[i].size() != 3) {
      r.fail("/sails_palette/" + std::to_string(i));
      continue;
    }
    t.palette.push_back({pal[i][0].get<double>(), pal[i][1].get<double>(), pal[i][2].get<double>()});
  }
  t.plane_poly = r.points(doc, "/planes/polygons/plane");
  t.rope_poly = r.points(doc, "/planes/polygons/rope");
  t.crate_poly = r.points(doc, "/planes/polygons/crate");
  // Only a non-empty array is asked for here; the entries themselves are not looked at.
  for (const char* p : {"/ship/parts", "/backdrop/islands", "/clouds/kinds", "/particles/emitters"}) r.list(doc, p, 1);
  if (const Json* types = r.at(doc, "/particles/types"); types && types->is_object())
    for (const auto& [type, settings] : types->items()) {
      engine::particles::Settings ps;
      for (const auto& [key, value] : settings.items()) {
        // The smoke's colour creeps from black by this much a frame, to white at most.
        if (key == "colour_change") {
          // The first channel serves all three, so the tint is a grey. Lifetime counts in
          // milliseconds: 0.01 a frame over 1000 ms makes 0.01 * 60 = 0.6.
          const double per_frame = value.is_array() && !value.empty() && value[0].is_number() ? value[0].get<double>() : 0;
          const double lifetime = settings.value("lifetime", 0.0);
          const double reach = std::min(1.0, per_frame * lifetime * 60 / 1000);
          ps.tint_end = engine::display::Color{static_cast<float>(reach), static_cast<float>(reach), static_cast<float>(reach), 1};
          continue;
        }
        // A setting the particle kit turns down faults the whole table, named by its type and key.
        if (!engine::particles::set_setting(ps, key, value)) r.fail("/particles/types/" + type + "/" + key);
      }
      t.particle_types[type] = ps;
    }
  // Presence alone is checked for these, not their kind.
  for (const char* p : {"/particles/types/WaterParticles", "/particles/types/ExplosionParticles", "/particles/types/Trail",
                        "/particles/types/Smoke", "/bodies/cannon_ball/radius", "/planes/sheet/frames", "/zeppelin/flash/frames"})
    r.at(doc, p);
  t.error = r.error;
  return t;
}

const Tables& tables() {
  return minigame_scene::cached_tables<Tables>(kFile, kPrefix, [](const Json& doc) { return read_tables(doc); });
}

// Waves below 1 use the first row and waves past the table start from the last. Without any rows
// the result is all zeros.
WaveRow wave_row(const Tables& t, int wave) {
  if (t.base_rows.empty()) return {};
  const int last = static_cast<int>(t.base_rows.size());
  const WaveRow& b = t.base_rows[static_cast<std::size_t>(std::clamp(wave, 1, last) - 1)];
  WaveRow w;
  for (int k = 0; k < 3; ++k) w.ships[k] = static_cast<int>(std::lround(b.ships[k] * t.ships_factor));
  w.zeppelins = static_cast<int>(std::lround(b.zeppelins * t.zeppelins_factor));
  w.speed = b.speed * t.speed_factor;
  w.score = b.score;
  // Growth is added after the multipliers and is not multiplied itself. Wave 12 takes row 11's 30,
  // 44, 40 ships to 32, 46, 42 and its score from 15 to 16; the speed does not grow.
  for (int extra = wave - last; extra > 0; --extra) {
    for (int& c : w.ships) c += t.grow_ships;
    w.zeppelins += t.grow_zeppelins;
    w.score += t.grow_score;
  }
  return w;
}

// b holds the last lane of each size, rounded from the running share of ships, with b[0] and b[4]
// as fixed ends. For 8, 4, 0 ships on 12 lanes the ends are 8, 12, 12, so the third size gets 13
// to 12, which is empty.
std::array<std::array<int, 2>, 3> lanes_of(const std::array<int, 3>& c, int lanes) {
  const int total = c[0] + c[1] + c[2];
  std::array<int, 5> b{0, 0, 0, lanes, lanes};
  int sum = 0;
  for (int k = 1; k <= 3; ++k) {
    sum += c[k - 1];
    b[k] = total > 0 ? static_cast<int>(std::floor(static_cast<double>(lanes) * sum / total + 0.5)) : lanes;
  }
  for (int k = 1; k <= 3; ++k)
    if (b[k] <= b[k - 1] && c[k - 1] > 0) {
      // A size that has ships but no lane takes one from the side with room. With 20, 10, 1 ships
      // the ends are 8, 12, 12; the third size has nothing above it, so b[2] drops to 11 and it
      // sails on lane 12.
      if (b[k] - b[k - 1] < b[k + 1] - b[k]) ++b[k];
      else --b[k - 1];
    }
  return {{{b[0] + 1, b[1]}, {b[1] + 1, b[2]}, {b[2] + 1, b[3]}}};
}

// The extra turn makes the range run on across 0: a raw 10 becomes 370 and lies next to 350, while
// a raw 180 is clamped to 250.
double aim_angle(double raw) {
  double a = raw;
  if (a < 90) a += 360;
  return std::clamp(a, 250.0, 380.0);
}

// Comparing with == works because aim_angle's clamp yields the limits exactly. With a change of
// 20, a cannon at 250 follows to 270 but ignores anything above 275.
double held_angle(double current, double next, double change) {
  if (current == 250 && next > 255 + change) return 250;
  if (current == 380 && next < 375 - change) return 380;
  return next;
}

double shot_power(double distance) { return 10 + 0.2 * std::min(100.0, distance); }

// Sizes 1, 2, 3 pay 1, 1.25 and 1.5 times the score, and size 1 gets no sinking bonus. The bonus
// comes before rounding down: 5 points at size 3 give 7.5 * 1.5 = 11.25, so 11.
int ship_points(int score, int size, bool last_life) {
  const double base = score * (0.75 + size / 4.0);
  return static_cast<int>(std::floor(size >= 2 && last_life ? base * 1.5 : base));
}

// Rounds up, so 5 * 0.3 = 1.5 pays 2. The small subtraction keeps a product a hair above a whole
// number from paying one more.
int ball_points(int score, double fraction) { return static_cast<int>(std::ceil(score * fraction - 1e-9)); }

// The sum is in milliseconds and 0.06 turns it into frames. For r = 1000 in wave 1: (6000 + 31623)
// / 1.05 is about 35831 ms, or 2150 frames. The divisor stops at 1.5, reached in wave 10.
double plane_interval(int r, int wave) {
  return (6000 + std::pow(r, 1.5)) / std::min((100 + 5.0 * wave) / 100, 1.5) * 0.06;
}

// Rounds the scale to the nearest 5 percent before clamping: 0.8875 gives 17.75, rounded to 18, so
// 90; 0.7 gives 70, raised to 85.
int shape_reading(double scale) {
  const int n = 5 * static_cast<int>(std::floor(scale * 20 + 0.5));
  return std::clamp(n, 85, 105);
}

}  // namespace game::minigame_pirate_battle
