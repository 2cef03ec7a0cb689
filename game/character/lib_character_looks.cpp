// The pet's looks (the combined skin, dirt and washing) and its eyes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/preload.hpp"
#include "engine/display/shapes.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/hud_hooks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_character {


namespace sk = engine::skeleton;

// The clips swap the face's pieces (mouths, eyes) as they play: every piece of the pet's skin
// is read ahead when the skin is set.
void read_skin_ahead(const sk::Skeleton& skeleton) {
  // Reading ahead is optional: with no runtime, or no read_together callback, nothing happens here
  // and the skin is worn all the same.
  if (!globals().rt) return;
  auto& pre = globals().rt->single<engine::display::ImagePreloader>();
  if (pre.read_together) pre.read_together(skeleton.piece_files());
}

namespace {

// A look index the wardrobe does not hold: nothing of that category (fur and eyes: the first).
int checked_index(Character& pet, const std::string& category, const char* key, int index, int fallback,
                  std::set<std::string>& logged) {
  // Index 0 passes without a lookup only where the fallback is 0 too, meaning nothing worn. Fur
  // and eyes have fallback 1, so a 0 there is looked up like any other index.
  if (index == 0 && fallback == 0) return 0;
  if (items_def_wardrobe::item(category, index)) return index;
  // The loaded() test comes first, so a wardrobe that did not load logs nothing here and does not
  // use up the key's single log line.
  if (items_def_wardrobe::loaded() && logged.insert(key).second)
    engine::log::always("LIB_CHARACTER", std::string("look index ") + std::to_string(index) + " of \"" + key +
                                              "\" is no item of the wardrobe; drawn as " +
                                              (fallback ? std::to_string(fallback) : std::string("nothing")));
  (void)pet;
  return fallback;
}

// Strict: a missing key, the number 1 and the string "true" all count as false.
bool json_true(const Json& o, const char* k) {
  auto it = o.find(k);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// Copies the entries of one named skin into the combined skin and records the name in attached_.
// An empty or unknown name changes nothing and is not recorded, so attached_ lists just the skins
// that were found.
void Character::attach_skin(const std::string& skin_name) {
  if (skin_name.empty() || !skeleton_data || !skin) return;
  auto from = skeleton_data->find_skin(skin_name);
  if (!from) return;
  for (const auto& e : from->entries()) {
    const std::string key = e.key();
    // Compares the last four characters of the key. The other pieces of the same skin still go on,
    // and the skin still counts as attached.
    if (hide_tail && key.size() >= 4 && key.compare(key.size() - 4, 4, "tail") == 0) continue;
    skin->add(e.slot, e.name, e.attachment);
  }
  attached_.push_back(skin_name);
}

// Builds the combined skin anew: a copy of skin_data takes the override, its indices are checked
// against the wardrobe, and the skins are attached from fur and pupils through costume and clothes
// to dirt, sickness and burns. skin_data itself is not written, so an override lasts until the
// next call.
void Character::set_full_skin(const Json& override) {
  if (!skeleton_data || !char_skeleton) return;
  auto& logged = look_logged_;
  SkinData d = skin_data;
  // This value stands when there is no override: the hospital undresses the pet, while the
  // "shower" state is looked at only in the override branch.
  bool no_clothes = in_hospital;
  bool is_minigame = false;
  if (override.is_object() && !override.empty()) {
    static const std::pair<const char*, int SkinData::*> order[] = {
        {"skins", &SkinData::fur_index},         {"eyes", &SkinData::eyes_index},
        {"clothes", &SkinData::clothes_index},   {"hats", &SkinData::hats_index},
        {"neck", &SkinData::neck_index},         {"wings", &SkinData::wings_index},
        {"necklace", &SkinData::necklace_index}, {"phone", nullptr},
        {"glasses", &SkinData::glasses_index},   {"shoes", &SkinData::shoes_index},
        {"bottoms", &SkinData::bottoms_index},   {"earings", &SkinData::earings_index},
        {"eyelashes", &SkinData::eyelashes_index}};
    // The table's order decides, not the order in the JSON. {"glasses": 2, "shoes": 3} changes
    // glasses and leaves the shoes as saved. "phone" has no field, so it ends the search without
    // changing anything; a null value is passed over.
    for (auto& [k, f] : order) {
      auto it = override.find(k);
      if (it == override.end() || it->is_null()) continue;
      if (f && it->is_number()) d.*f = int(it->get<double>());
      break;  // only the first category key counts
    }
    // Read outside the loop, so a costume applies beside whichever category was found first.
    if (auto it = override.find("costume"); it != override.end() && it->is_number()) d.costume_index = int(it->get<double>());
    no_clothes = json_true(override, "no_clothes") || in_hospital || current_state == "shower";
    is_minigame = json_true(override, "is_minigame");
  }
  // A pet cannot go without fur or pupils, so an unknown index becomes 1 here, while an unknown
  // hat, say 999, becomes 0.
  d.fur_index = checked_index(*this, "skins", "color", d.fur_index, 1, logged);
  d.eyes_index = checked_index(*this, "eyes", "eyes_color", d.eyes_index, 1, logged);
  struct Worn {
    const char* category;
    const char* key;
    int SkinData::*field;
  };
  static const Worn worn[] = {{"clothes", "clothes", &SkinData::clothes_index},   {"costume", "costume", &SkinData::costume_index},
                              {"hats", "hat", &SkinData::hats_index},             {"neck", "neck", &SkinData::neck_index},
                              {"wings", "wings", &SkinData::wings_index},         {"glasses", "glasses", &SkinData::glasses_index},
                              {"necklace", "necklace", &SkinData::necklace_index}, {"shoes", "shoes", &SkinData::shoes_index},
                              {"bottoms", "bottoms", &SkinData::bottoms_index},   {"earings", "earings", &SkinData::earings_index},
                              {"eyelashes", "eyelashes", &SkinData::eyelashes_index}};
  for (const auto& w : worn) d.*w.field = checked_index(*this, w.category, w.key, d.*w.field, 0, logged);
  const bool clothes_on = !no_clothes;
  // Null for index 0, so each test below covers "nothing worn" as well.
  auto row = [](const char* category, int index) { return index ? items_def_wardrobe::item(category, index) : nullptr; };

  // A new object on each call, so no piece of the previous look can stay behind.
  skin = std::make_shared<sk::Skin>("combined_skin");
  attached_.clear();
  attach_skin("c" + std::to_string(d.fur_index));
  char pupil[16];
  // Two digits, so eyes 1 gives "pupil_01", while fur 1 is plain "c1".
  std::snprintf(pupil, sizeof pupil, "pupil_%02d", d.eyes_index);
  attach_skin(pupil);
  bool costume_on = false;
  // An always_on costume stays on in hospital and in the shower.
  if (auto* c = row("costume", d.costume_index); c && (clothes_on || c->always_on)) {
    attach_skin(c->skin);
    costume_on = true;
  }
  if (auto* e = row("eyelashes", d.eyelashes_index)) attach_skin(e->skin);
  // A drawn costume hides hats, earrings and all clothes, unless the pet carries custom_skin_data,
  // which shows both. The eyelashes above are attached either way.
  if (!fully_naked && (!costume_on || custom_skin_data.is_object())) {
    if (auto* h = row("hats", d.hats_index)) {
      // In the gym, or with clothes off, the hat gives way to its shower_hair skin; a hat without
      // one is left out. An always_on hat is kept.
      if ((clothes_on && !in_gym) || h->always_on) attach_skin(h->skin);
      else if (!h->shower_hair.empty()) attach_skin(h->shower_hair);
    }
    if (auto* e = row("earings", d.earings_index); e && (clothes_on || e->always_on)) attach_skin(e->skin);
    if (clothes_on) {
      // Special mode drops the top and bottoms only; the accessories below stay.
      if (!special_mode) {
        if (auto* c = row("clothes", d.clothes_index)) attach_skin(c->skin);
        if (auto* b = row("bottoms", d.bottoms_index)) attach_skin(b->skin);
      }
      for (auto [cat, idx] : {std::pair{"neck", d.neck_index}, {"wings", d.wings_index}, {"necklace", d.necklace_index},
                              {"glasses", d.glasses_index}, {"shoes", d.shoes_index}})
        if (auto* r = row(cat, idx)) attach_skin(r->skin);
    }
  }
  if (is_dirty && !is_minigame) {
    // Chosen by the checked fur index. The name is kept because clean_dirt later washes off the
    // skin it names; without it the drawn dirt could not be found again.
    dirt_skin_name = dirt_skin(d.fur_index);
    attach_skin(*dirt_skin_name);
  } else {
    dirt_skin_name.reset();
  }
  if (!is_minigame) {
    if (sick_index) attach_skin(sickness_skin(*sick_index));
    if (is_main_character) {
      if (!globals().cured_skin.empty()) attach_skin(globals().cured_skin);
      // Burns come from the saved game, so they are drawn on the main character only, and not in a
      // shop.
      if (!hud_hooks::shop_mode() && lib_stats::state().initialized) {
        Json* burned = lib_stats::get_game_data("burned", true);
        if (burned && burned->is_number() && burned->get<double>() == 1) attach_skin("explosion");
      }
    }
  }
  // The order matters: the new skin first, then the setup pose taken with its pieces, then the
  // bone transforms that follow from that pose.
  char_skeleton->set_skin(skin);
  char_skeleton->set_to_setup_pose();
  char_skeleton->update_world_transform();
  read_skin_ahead(*char_skeleton);
}

// Finds the entry by its key and asks the skeleton for the image drawn for that slot and name.
// Null without a skeleton or when the skin has no such key.
std::shared_ptr<engine::display::Image> Character::get_spine_image_handle(const sk::Skin& from,
                                                                          const std::string& key) const {
  if (!char_skeleton) return nullptr;
  for (const auto& e : from.entries())
    if (e.key() == key) return char_skeleton->drawn_image(e.slot, e.name);
  return nullptr;
}

void Character::remove_skin_entry(int slot, const std::string& entry_name) {
  if (!skin || !char_skeleton) return;
  skin->remove(slot, entry_name);
  auto& slots = char_skeleton->slots();
  if (slot >= 0 && slot < int(slots.size())) {
    // Setting the slot's current attachment again makes the skeleton look it up in the skin that
    // has just lost the entry. The name is copied because the slot that owns it is being changed
    // in the same call.
    const std::string n = slots[std::size_t(slot)].attachment_name;
    char_skeleton->set_attachment(slots[std::size_t(slot)], n);
  }
}

// Takes the pieces of one skin off the pet, at once or after a 40 ms wait and a 3000 ms fade each.
// Timers and fades are kept under prefix plus entry key, so dirt and burns wash side by side and a
// repeated wash replaces the one under way.
void Character::start_wash(const std::string& skin_name, const std::string& delay_prefix,
                           const std::string& fade_prefix, bool immediate, bool burned) {
  auto from = skeleton_data ? skeleton_data->find_skin(skin_name) : nullptr;
  if (!from) return;
  // Runs for each piece removed, so the flag falls with the first piece. For dirt, later calls
  // find is_dirty already false and write nothing.
  auto clear_flag = [burned](Character& pet) {
    if (burned) {
      if (lib_stats::state().initialized) lib_stats::set_game_data("burned", Json(), true);
    } else if (pet.is_dirty) {
      pet.is_dirty = false;
      if (lib_stats::state().initialized) lib_stats::set_game_data("is_dirty", false);
    }
  };
  for (const auto& e : from->entries()) {
    const std::string k = e.key();
    cancel_timer(delay_prefix + k);
    cancel_transition(fade_prefix + k);
    if (immediate) {
      remove_skin_entry(e.slot, e.name);
      clear_flag(*this);
      continue;
    }
    // The callbacks hold the pet weakly, since it may be gone before the wait or the fade ends.
    std::weak_ptr<Node> w = weak_from_this();
    const int slot = e.slot;
    const std::string entry_name = e.name;
    start_timer(delay_prefix + k, 40, [w, from, k, slot, entry_name, fade_prefix, clear_flag] {
      auto s = std::static_pointer_cast<Character>(w.lock());
      if (!s || !s->char_skeleton) return;
      auto img = s->get_spine_image_handle(*from, k);
      // With no drawn image there is nothing to fade, and the flag stays as it is.
      if (!img) return;
      // A piece that is already invisible is removed without spending three seconds on a fade.
      if (img->alpha > 0) {
        engine::tween::Params p(3000);
        p.on_complete = [w, slot, entry_name, fade_prefix, k, clear_flag] {
          auto s2 = std::static_pointer_cast<Character>(w.lock());
          if (!s2 || s2->destroyed()) return;
          s2->transitions.erase(fade_prefix + k);
          s2->remove_skin_entry(slot, entry_name);
          clear_flag(*s2);
        };
        s->transitions.set(fade_prefix + k, lib_object::tweens().to(img, {{"alpha", 0}}, p));
      } else {
        s->remove_skin_entry(slot, entry_name);
        clear_flag(*s);
      }
    });
  }
}

// Starts both washes, dirt and burns, and stamps last_shower even if the pet was clean. With
// immediate false the flags fall only when the fades end.
void Character::clean_dirt(bool immediate) {
  dirt_level = 0;
  // The name is set only while dirt is part of the combined skin; a pet merely flagged dirty has
  // nothing to wash here.
  if (dirt_skin_name) start_wash(*dirt_skin_name, "sick_ref_delay_", "reduce_dirt_", immediate, false);
  if (lib_stats::state().initialized) lib_stats::set_game_data("last_shower", lib_stats::now());
  if (immediate && lib_stats::state().initialized) {
    // A burn that is not drawn still washes off at once.
    if (lib_stats::get_game_data("burned", true)) lib_stats::set_game_data("burned", Json(), true);
  }
  start_wash("explosion", "burned_ref_delay_", "reduce_burned_", immediate, true);
}

void Character::set_clean() {
  Json* burned = lib_stats::state().initialized ? lib_stats::get_game_data("burned", true) : nullptr;
  if (is_dirty || (burned && !burned->is_null())) {
    clean_dirt(true);
    // Cleared by hand because set_dirty raises the flag without redrawing: the wash may have found
    // no dirt skin and so left the flag up.
    is_dirty = false;
    if (lib_stats::state().initialized) lib_stats::set_game_data("is_dirty", false);
  }
}

void Character::set_dirty() {
  // Leaving early keeps got_dirty_time at the moment the pet first became dirty. The dirt itself
  // appears with the next set_full_skin.
  if (is_dirty) return;
  if (lib_stats::state().initialized) {
    lib_stats::set_game_data("is_dirty", true);
    lib_stats::set_game_data("got_dirty_time", lib_stats::now());
  }
  is_dirty = true;
}

// ---- eyes ----

void Character::init_eyes() {
  if (!force_no_follow_eyes) {
    auto rect = std::make_shared<engine::display::Rect>(lib_dimensions::W(), lib_dimensions::H());
    rect->name = "eyes_touch_rect";
    // Invisible yet hit-testable, so touches anywhere on the screen are heard without anything
    // being drawn.
    rect->is_visible = false;
    rect->is_hit_testable = true;
    rect->x = lib_dimensions::center_x();
    rect->y = lib_dimensions::center_y();
    // The rectangle sits in the scene root or the stage, not inside the pet, so a touch may reach
    // it after the pet is gone.
    std::weak_ptr<Node> w = weak_from_this();
    rect->add_touch_listener([w](const engine::TouchEvent& e) {
      if (auto s = std::static_pointer_cast<Character>(w.lock()); s && !s->destroyed()) s->on_eyes_touch(e);
      return false;  // the touch always goes on to what lies below
    });
    if (auto* sm = globals().composer) sm->root()->insert(rect);
    else if (globals().stage) globals().stage->insert(rect);
    items["eyes_touch_rect"] = rect;
  }
  auto marker = [&](const char* n, double mx, double my) {
    auto m = std::make_shared<engine::display::Rect>(5, 5);
    m->name = n;
    m->is_visible = false;
    m->x = mx;
    m->y = my;
    layers["char_layer"]->insert(m);
    items[n] = m;
  };
  marker("l_eye_pos", kLeftEyeAnchor.first, kLeftEyeAnchor.second);
  marker("r_eye_pos", kRightEyeAnchor.first, kRightEyeAnchor.second);
  if (!char_skeleton) return;
  // Crosswise: the bone "r_pupil" with the anchor l_eye_pos, "l_pupil" with r_eye_pos.
  auto frame = [&](const engine::skeleton::Bone& b) {
    // The parent's 2x2 matrix, or identity for a root bone. It is taken once, as the bones stand
    // now, and update_eye keeps using it.
    if (b.parent < 0) return std::array<double, 4>{1, 0, 0, 1};
    const auto& p = char_skeleton->bones()[std::size_t(b.parent)];
    return std::array<double, 4>{p.a, p.b, p.c, p.d};
  };
  if (auto* b = char_skeleton->find_bone("r_pupil")) {
    r_rest_ = {b->x, b->y};
    r_frame_ = frame(*b);
  }
  if (auto* b = char_skeleton->find_bone("l_pupil")) {
    l_rest_ = {b->x, b->y};
    l_frame_ = frame(*b);
  }
  // Until this is set update_eye does nothing, as the rest positions are not known yet.
  eyes_ready_ = true;
}

// Places one pupil bone up to 4 units from its rest position toward the look point. Any side other
// than "left" means the right one.
void Character::update_eye(const std::string& side) {
  if (!char_skeleton || !eyes_ready_) return;
  const bool left = side == "left";
  auto* bone = char_skeleton->find_bone(left ? "l_pupil" : "r_pupil");
  if (!bone) return;
  const auto anchor = left ? kRightEyeAnchor : kLeftEyeAnchor;
  const auto rest = left ? l_rest_ : r_rest_;
  // A living target overwrites the stored look point on each call, so it wins over a touch. Once
  // it is gone, its last point stays in force until reset_eyes.
  if (auto t = eyes_target.lock(); t && layers.count("char_layer")) {
    double cx = 0, cy = 0, lx = 0, ly = 0;
    t->local_to_content(0, 0, cx, cy);
    layers["char_layer"]->content_to_local(cx, cy, lx, ly);
    look_point_ = std::pair{lx, ly};
  }
  if (!look_point_) {
    bone->x = rest.first;
    bone->y = rest.second;
    return;
  }
  const double dx = look_point_->first - anchor.first, dy = look_point_->second - anchor.second;
  const double dist = std::hypot(dx, dy);
  // The point lies on the anchor: there is no direction, and the division below would be by zero.
  if (dist == 0) {
    bone->x = rest.first;
    bone->y = rest.second;
    return;
  }
  // A point 2 units away is reached exactly, one 100 units away moves the pupil 4. For an offset
  // of (3, 4) the distance is 5, r is 4 and the step (2.4, -3.2) with y turned up.
  const double r = std::min(4.0, dist);
  // The display direction (y down) taken into the pupil's parent frame, so the pupil moves
  // toward the look point whatever way the head bone is turned.
  const double wx = r * dx / dist, wy = -r * dy / dist;
  const auto& m = left ? l_frame_ : r_frame_;
  // The step is multiplied by the inverse of the parent's matrix. A zero determinant has no
  // inverse, so the pupil stays where it is.
  const double det = m[0] * m[3] - m[1] * m[2];
  if (det == 0) return;
  // Added to the rest position, not the current one, so repeated calls do not drift.
  bone->x = rest.first + (m[3] * wx - m[1] * wy) / det;
  bone->y = rest.second + (-m[2] * wx + m[0] * wy) / det;
}

void Character::reset_eyes() {
  // Enough only when eyes_target is empty: a living target would put the point straight back in
  // update_eye.
  look_point_.reset();
  update_eye("left");
  update_eye("right");
  if (char_skeleton) char_skeleton->update_world_transform();
}

// A target does not turn follow_eyes on by itself; null turns it off and brings the pupils to
// rest.
void Character::set_eyes_target(const NodePtr& target) {
  eyes_target = target;
  if (!target) set_follow_eyes(false);
}

void Character::set_follow_eyes(bool on) {
  follow_eyes = on;
  if (!on) {
    // The target goes first, otherwise reset_eyes would look at it again.
    eyes_target.reset();
    reset_eyes();
  }
}

void Character::set_char_flip(bool can_turn, std::optional<double> x_scale) {
  char_flip = can_turn;
  if (x_scale) {
    // The parameter hides the member of the same name. on_turn runs whenever a scale is given,
    // even one that keeps the direction.
    this->x_scale = *x_scale;
    if (on_turn) on_turn(*this);
  }
}

bool Character::on_eyes_touch(const engine::TouchEvent& e) {
  if (no_follow_eyes) return false;
  using engine::TouchPhase;
  if (char_flip && e.phase == TouchPhase::began && parent()) {
    double ox = 0, oy = 0;
    // The pet's position is in its parent's space and the touch in content space, so it is
    // converted before the two are compared.
    parent()->local_to_content(x, y, ox, oy);
    const double dx = e.x - ox;
    // Turns only for a touch behind the pet and more than 48 units off. At 240 with a negative
    // x_scale, a touch at 288 does nothing and one at 289 turns it.
    if ((dx > 48 && x_scale < 0) || (dx < -48 && x_scale > 0)) {
      x_scale = -x_scale;
      if (on_turn) on_turn(*this);
      // The offset changes side with the pet: base 240 and offset 10 give 250 for a positive
      // x_scale and 230 for a negative one.
      if (char_flip_offset && char_flip_base) x = *char_flip_base + *char_flip_offset * (x_scale < 0 ? -1 : 1);
    }
  }
  if (e.phase == TouchPhase::began) {
    cancel_timer("eyes_reset");
    set_follow_eyes(true);
    // A touch takes over from a target, which would otherwise overwrite the touched point in
    // update_eye.
    eyes_target.reset();
  } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    set_follow_eyes(false);
    reset_eyes();
  }
  // A move counts only after a touch has begun and turned following on. The point is converted
  // after any turn above, and only stored here; the pupils move at the next update_eye.
  if (follow_eyes && (e.phase == TouchPhase::began || e.phase == TouchPhase::moved) && layers.count("char_layer")) {
    double lx = 0, ly = 0;
    layers["char_layer"]->content_to_local(e.x, e.y, lx, ly);
    look_point_ = std::pair{lx, ly};
  }
  return false;
}

}  // namespace game::lib_character
