#include "game/minigames/jumper/sections.hpp"

#include <algorithm>
#include <cmath>

namespace game::minigame_jumper {

SectionOptions opening_section() {
  SectionOptions o;
  o.height = 1000;
  o.start_y = 0;
  o.start_at_i = 2;
  o.enemies = o.powerups = o.breakable = o.moveable = o.chocolate = false;
  return o;
}

std::string type_of(Kind k) {
  switch (k) {
    case Kind::moving_brick: return "moving_brick";
    case Kind::cracked_brick: return "cracked_brick";
    case Kind::ice_brick: return "ice_brick";
    default: return "brick";
  }
}

Travel plan_travel(std::optional<double> p, double x, double width, const Draw& draw) {
  const double cx = width / 2;
  Travel t;
  double e = 0;
  if (p) {
    const double step = static_cast<double>(draw(90, 140));
    x = *p < cx ? *p + step : *p - step;
    e = *p < x ? width - 40 - static_cast<double>(draw(1, 50)) : 40 + static_cast<double>(draw(1, 50));
  } else if (draw(1, 2) == 1) {
    x = 40;
    e = width - 40;
  } else {
    e = x > cx ? 40 + static_cast<double>(draw(1, 50)) : width - 40 - static_cast<double>(draw(1, 50));
  }
  if (p && std::abs(e - x) < 100) {
    // Too short a trip: spread it to at least 100.
    const double s = (100 - std::abs(e - x)) / 2;
    if (x < *p) {
      x = std::min(x + s, *p - 90);
      e = std::max(x - 100, 45.0);
    } else if (x > *p) {
      x = std::min(x - s, *p + 90);
      e = std::max(x + 100, width - 45);
    }
  }
  t.x = x;
  t.turn_x = e;
  t.max_x = std::max(x, e);
  t.trip_ms = std::abs(e - x) * (10 + static_cast<double>(draw(5, 10)));
  t.first_delay_ms = static_cast<double>(draw(1, 250));
  return t;
}

SectionPlan plan_platform_section(const SectionOptions& o, double cursor, double climb, double width, double enemy_chance,
                                  const Draw& draw) {
  SectionPlan s;
  const double cx = width / 2;
  const int n = static_cast<int>(std::floor(o.height / o.spacing));
  s.rows = n;
  auto chance = [&](double below) { return static_cast<double>(draw(1, 100)) < below; };
  if (o.breakable && chance(20)) s.all_cracked = true;
  else if (o.moveable && chance(20)) s.all_moving = true;
  const bool two_allowed = !s.all_cracked && !s.all_moving;
  int cracked = 0, moving = 0, ice = 0, cats = 0, gifts = 0;
  bool after_ice = false;
  for (int i = o.start_at_i; i <= n; ++i) {
    bool taken = false;
    const bool first_row = o.start_y == 0 && i == o.start_at_i;
    const bool edge = i == 1 || i == n;
    const int count = !first_row && two_allowed && chance(20) ? 2 : 1;
    std::optional<double> earlier_x;
    double earlier_max_x = 0;
    for (int j = 1; j <= count; ++j) {
      PlatformPlan p;
      p.row = i;
      const bool single = count == 1;
      // The kind.
      if (!s.all_moving &&
          ((single && !edge && o.breakable && cracked < o.max_breakable) || (s.all_cracked && i != n)) && climb > 15000 &&
          ((s.all_cracked && climb > 30000) || chance(20))) {
        p.kind = Kind::cracked_brick;
        taken = true;
      } else if (((!edge && !taken && o.moveable && moving < o.max_moveable) || (s.all_moving && i != n)) && climb > 25000 &&
                 ((s.all_moving && climb > 35000) || chance(20))) {
        p.kind = Kind::moving_brick;
        taken = true;
      }
      // The place.
      double x = 0;
      if (!single) {
        if (j == 1) {
          x = static_cast<double>(draw(40, static_cast<long long>(cx - 40)));
          p.previous_x = cx + 40;
        } else {
          // A first platform that travels far right leaves no room for a second one.
          if (earlier_max_x + 80 > width - 40) break;
          x = static_cast<double>(draw(static_cast<long long>(std::ceil(earlier_max_x + 80)), static_cast<long long>(width - 40)));
          p.previous_x = earlier_x;
        }
      } else {
        x = static_cast<double>(draw(40, static_cast<long long>(width - 40)));
        if (!edge && !taken && ice < o.max_chocolate && o.chocolate && climb > 5000 && p.kind == Kind::brick && chance(50))
          p.kind = Kind::ice_brick;
      }
      // A cat on a plain platform of a pair, away from the centre.
      if (!edge && i > 0.3 * n && !taken && o.enemies && cats < o.max_enemies && p.kind == Kind::brick && !single &&
          chance(enemy_chance)) {
        p.cat = true;
        taken = true;
        ++cats;
        if (std::abs(x - cx) < 100)
          x = x < cx ? static_cast<double>(draw(40, static_cast<long long>(cx - 100)))
                     : static_cast<double>(draw(static_cast<long long>(cx + 100), static_cast<long long>(width - 40)));
      }
      if (first_row) x = cx - 3;
      p.x = x;
      p.y = cursor;
      if (p.kind == Kind::moving_brick) {
        p.travel = plan_travel(p.previous_x, x, width, draw);
        p.x = p.travel->x;
        p.max_x = p.travel->max_x;
      } else {
        p.max_x = p.x;
      }
      p.cat_shown = p.cat && climb > 10000;
      // A gift on a plain platform of a free row.
      if (!edge && !taken && gifts < o.max_powerups && p.kind == Kind::brick && o.powerups &&
          chance(5 + std::max(std::floor(10 - climb / 1000), 0.0))) {
        p.gift = true;
        taken = true;
        ++gifts;
      }
      cracked += p.kind == Kind::cracked_brick;
      moving += p.kind == Kind::moving_brick;
      ice += p.kind == Kind::ice_brick;
      // The cursor rises a little; less after ice, a cat, or a crack right after ice.
      cursor -= static_cast<double>(draw(1, 10)) - 5 + std::min(std::floor(climb / 3000), 100.0);
      if (p.kind == Kind::ice_brick || p.cat || (p.kind == Kind::cracked_brick && after_ice))
        cursor += std::min(std::floor(climb / 1500), 50.0);
      after_ice = p.kind == Kind::ice_brick;
      earlier_x = p.x;
      earlier_max_x = p.max_x;
      s.platforms.push_back(p);
    }
    cursor -= static_cast<double>(draw(50, 100));
  }
  s.cursor = cursor;
  return s;
}

std::string choose_section(Runs& r, double climb, const Draw& draw) {
  r.enemy_chance = 50 + std::min(climb / 1000, 25.0);
  std::string kind;
  if (r.section_repeats.value_or(0) < r.limit) {
    kind = r.last_kind == "candy" ? "candy" : "platform";
    r.limit = static_cast<int>(kind == "candy" ? draw(1, 2) : draw(1, 3));
  } else {
    r.section_repeats = 0;
    kind = r.last_kind == "platform" ? "candy" : "platform";
    r.limit = static_cast<int>(kind == "candy" ? draw(1, 2) : draw(2, 3));
  }
  return kind;
}

void section_built(Runs& r, const std::string& kind) {
  r.section_repeats = r.section_repeats.value_or(0) + 1;
  r.last_kind = kind;
}

}  // namespace game::minigame_jumper
