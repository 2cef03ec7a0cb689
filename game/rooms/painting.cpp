/*
 * Makes a picture that the player can tilt by touch and that swings back when let go, along with
 * the sepia photo that some pictures show. A painting's row decides whether set() adds a plain
 * image or a selfie photo. The selfie is kept as a JSON list of skeleton parts in the documents
 * folder: load_selfie() writes or reads it, selfie_parts_fault() checks it against the pet's
 * skeleton, and new_character_selfie() turns it into images. The index of skeleton images and the
 * set of files already reported are shared through globals().
 */
#include "game/rooms/painting.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "engine/tween/tween.hpp"
#include "engine/core/json_file.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {
namespace {

constexpr const char* kFireplace = "images/home/livingroom/fireplace/";
// The furthest lean to either side, in degrees. Rotation is held in 0 to 360, so a lean one way is
// 0 to 15 and the other way 345 to 360.
constexpr double kTilt = 15;

// The pet skeleton's image names, each with the slots that may show it.
const std::map<std::string, std::set<int>>& skeleton_images() {
  struct Names {
    bool ready = false;
    std::map<std::string, std::set<int>> by_name;
  };
  auto& n = globals().module<Names>();
  if (!n.ready) {
    // Set before the read, so a skeleton that cannot be read is not tried again. The map then
    // stays empty and any part with a name is refused.
    n.ready = true;
    const Json* doc = lib_character::skeleton_document();
    auto data = doc ? engine::skeleton::SkeletonData::read(*doc, 0.25) : nullptr;
    if (data)
      for (const auto& skin : data->skins)
        if (skin)
          for (const auto& e : skin->entries())
            if (e.attachment) n.by_name[e.attachment->image_name()].insert(e.slot);
  }
  return n.by_name;
}

// The photo's file names that failed, so each is reported once per run.
std::set<std::string>& reported() {
  struct Reported {
    std::set<std::string> files;
  };
  return globals().module<Reported>().files;
}

}  // namespace

// ---- painting ----

Painting::Painting(Json p, engine::display::Group* group, std::function<void(double)> cb)
    : Prop(std::move(p), group, {}), callback(std::move(cb)) {
  if (def_name.empty()) def_name = "painting";
}

void Painting::create() {
  resolve_def();
  set(id);
  // Only x is placed here. set() has already worked out y, which also depends on the row.
  if (params.contains("x") && params["x"].is_number()) x = params["x"].get<double>();
  if (insert_group_) insert_group_->insert(shared_from_this());
  insert_group_ = nullptr;
  if (!utils::is_true(params, "no_rotate")) listen_own_touches();
  if (params.contains("scale") && params["scale"].is_number()) x_scale = y_scale = params["scale"].get<double>();
}

void Painting::set(std::optional<int> wanted) {
  // No id means no change: the current picture stays.
  if (!wanted) return;
  enable(false);
  destroy_item("painting");
  id = *wanted;
  const Json& row = row_for(id);
  is_selfie = utils::is_true(row, "is_selfie");
  NodePtr item;
  if (is_selfie) {
    auto photo = new_selfie_photo(row);
    insert(photo);
    item = photo;
  } else if (row.is_object() && row.contains("image")) {
    item = lib_object::add_image(row["image"], this).object;
  }
  const double y_offset = utils::number_field(row, "y_offset", 0);
  if (item) {
    item->name = "painting";
    item->y = y_offset;
    items["painting"] = item;
  }
  // The picture hangs y_offset below the painting's origin, and the origin moves up by the same
  // amount. With y 200 and offset 40 the origin is at 160 and the picture still appears at 200,
  // but it turns about a point 40 above itself, like a picture on a nail.
  y = utils::number_field(params, "y", 0) - y_offset;
  enable(true);
}

// The angle of the touch about the painting's origin, from 0 to 360. It is measured in the
// parent's space, which does not turn with the painting. With y pointing down, a finger straight
// below gives 90, and one straight above gives -90, returned as 270.
double Painting::angle_of(const engine::TouchEvent& e) const {
  double px = e.x, py = e.y;
  if (parent()) parent()->content_to_local(e.x, e.y, px, py);
  double a = std::atan2(py - y, px - x) * 180 / std::numbers::pi;
  return a < 0 ? a + 360 : a;
}

bool Painting::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (!enabled) return false;
  if (e.phase == TouchPhase::began) {
    // A swing still running would go on writing the rotation against the finger.
    cancel_transition("slide_back");
    set_focus(e.id);
    focused_ = true;
    prev_ = angle_of(e);
  } else if (e.phase == TouchPhase::moved && focused_) {
    const double a = angle_of(e);
    // Adds the finger's turn since the last event and folds it into 0 to 360. From upright, a
    // finger going from 90 to 85 gives -5, which becomes 355 and is allowed. Going from 90 to 120
    // gives 30, which is cut to 15. The folding also copes with a painting caught mid-swing, when
    // the elastic tween may have carried it past 0 or 360.
    double r = std::fmod(rotation + a - prev_, 360.0);
    if (r < 0) r += 360;
    if (r > 180 && r < 360 - kTilt) r = 360 - kTilt;
    else if (r > kTilt && r < 180) r = kTilt;
    rotation = r;
    // Updated even when the lean was cut, so the painting follows at once when the finger turns
    // back.
    prev_ = a;
    // Plays once per drag, and only after the lean passes half a degree, so a mere tap on a still
    // painting is silent.
    if (!sounded_ && ((r > 0.5 && r < 180) || (r > 180 && r < 359.5))) {
      rooms::play("picture_move");
      sounded_ = true;
    }
  } else if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && focused_) {
    release_focus(e.id);
    focused_ = false;
    if (sounded_) rooms::play("picture_release");
    sounded_ = false;
    const double released = rotation;
    // Rest is 360 for a lean on the high side, so 350 swings 10 degrees forward instead of 350
    // back.
    const double rest = released > 180 ? 360 : 0;
    transitions.set("slide_back", lib_object::tweens().to(std::static_pointer_cast<Node>(shared_from_this()),
                                                          {{"rotation", rest}}, engine::tween::Params(2500, "outElastic")));
    // The callback receives the resting angle, 0 or 360, not the angle at release.
    if (callback) callback(rest);
    // A painting released exactly upright draws no attention from the pet.
    if (released != 0 && released != 360) {
      // The object that owns the layer the painting hangs in.
      auto* layer = parent();
      auto* owner = layer ? layer->parent() : nullptr;
      std::shared_ptr<Prop> item;
      if (owner) item = std::dynamic_pointer_cast<Prop>(owner->shared_from_this());
      send_nosing(std::static_pointer_cast<Node>(shared_from_this()), item, 0, 0);
    }
  }
  return true;
}

PaintingPtr new_painting(Json params, engine::display::Group* group, std::function<void(double)> callback) {
  // create() calls shared_from_this(), which needs an owning shared_ptr, so it cannot run from the
  // constructor.
  auto p = std::make_shared<Painting>(std::move(params), group, std::move(callback));
  p->create();
  return p;
}

// ---- selfie photo ----

SelfiePhotoPtr new_selfie_photo(const Json& row) {
  auto photo = std::make_shared<SelfiePhoto>();
  // Layers are made from back to front: the portrait goes into the middle, with the vignette and
  // frame over it.
  photo->add_layer("back")->name = "back";
  auto middle = photo->add_layer("middle");
  middle->name = "middle";
  auto front = photo->add_layer("front");
  front->name = "front";
  const std::string dir = kFireplace;
  if (auto bg = lib_object::add_image(Json{{"image", dir + "living_selfie_2_back.png"}, {"width", 96}, {"height", 112}}, middle.get()).object) {
    bg->name = "bg";
    bg->set_effect("filter.sepia");
    photo->items["bg"] = bg;
  }
  if (auto v = lib_object::add_image(Json{{"image", dir + "living_selfie_frame_vignete.png"}, {"width", 96}, {"height", 112}}, front.get()).object) {
    v->name = "vignete";
    v->set_blend("multiply");
    photo->items["vignete"] = v;
  }
  if (row.is_object() && row.contains("image"))
    if (auto f = lib_object::add_image(row["image"], front.get()).object) {
      f->name = "frame";
      photo->items["frame"] = f;
    }
  // The mask sits on the middle layer, so it also covers a photo inserted there later, while the
  // frame in front stays whole.
  set_row_mask(*middle, dir + "living_selfie_frame_mask.png");
  if (lib_stats::state().friend_mode) {
    const Json* stored = lib_stats::get_stats_data("friend_painting_id");
    // The food is drawn once and its id stored, so the same picture shows on later visits. An id
    // without a definition is not stored, and the next call draws again.
    const int id = stored && stored->is_number_integer() ? stored->get<int>() : static_cast<int>(rt().random()(15, 49));
    if (const auto* food = items_def_food::get(id)) {
      lib_stats::set_stats_data("friend_painting_id", id);
      const Json& raw = food->raw;
      if (raw.is_object() && raw.contains("image")) {
        Json spec = {{"image", raw["image"]}, {"width", raw.value("width", Json(0))}, {"height", raw.value("height", Json(0))},
                     {"scale", 0.6}, {"x", 0}, {"y", 3}};
        if (auto pic = lib_object::add_image(spec, middle.get()).object) {
          pic->name = "photo";
          pic->set_effect("filter.sepia");
          photo->items["photo"] = pic;
        }
      }
    }
  } else {
    photo->load_selfie(false);
  }
  return photo;
}

// With take_new the pet's present pose is saved and shown. Otherwise the saved file is read. A
// return before the old photo is destroyed leaves whatever is on display.
void SelfiePhoto::load_selfie(bool take_new, const std::shared_ptr<lib_character::Character>& character,
                              const std::string& filename) {
  const std::string file = filename.empty() ? "selfie.json" : filename;
  const auto path = globals().documents_dir / file;
  Json list;
  if (take_new) {
    if (!character || !character->char_skeleton || !character->char_skeleton->group()) return;
    auto& sk = *character->char_skeleton;
    list = Json::array();
    // Walking the children rather than the slots keeps the drawing order in the list, since the
    // portrait is later rebuilt in list order. A child that is no slot's current image is left
    // out.
    for (const auto& child : sk.group()->children()) {
      for (const auto& slot : sk.slots()) {
        if (!slot.attachment || sk.drawn_image(slot.index, slot.attachment_name).get() != child.get()) continue;
        list.push_back({{"name", slot.attachment->image_name()},
                        {"width", slot.attachment->width},
                        {"height", slot.attachment->height},
                        {"x", child->x},
                        {"y", child->y},
                        {"rotation", child->rotation},
                        {"xScale", child->x_scale},
                        {"yScale", child->y_scale}});
        break;
      }
    }
    // Written whole and renamed into place: a failed write keeps the old file as it was.
    if (!utils::write_file_atomic(path, list.dump()))
      engine::log::always("HOME_LIB_INVENTORY", "ERROR - the selfie could not be saved to " + path.string() + "; the old one is kept");
  } else {
    auto text = utils::read_file(path);
    // A file that cannot be read, as before the first selfie, is passed over without a log entry.
    if (!text) return;
    list = engine::native::parse_json_value(*text);
    const std::string fault = list.is_discarded() ? "it does not parse" : selfie_parts_fault(list);
    if (!fault.empty()) {
      // insert() reports true only the first time a path is added, so reopening the room does not
      // repeat the message.
      if (reported().insert(path.string()).second)
        engine::log::always("HOME_LIB_INVENTORY", "ERROR - " + file + " is not a selfie (" + fault + "): the photo stays empty");
      return;
    }
  }
  destroy_item("photo");
  auto portrait = new_character_selfie(list, 0.45);
  if (!portrait) return;
  portrait->name = "photo";
  portrait->x = -3;
  portrait->y = 60;
  layers["middle"]->insert(portrait);
  items["photo"] = portrait;
}

// ---- portrait ----

std::string selfie_parts_fault(const Json& parts) {
  // Returns the first fault found, or an empty string for a usable list. Parts are counted from 1
  // in the message. An empty list passes.
  if (!parts.is_array()) return "not a list";
  const auto& names = skeleton_images();
  std::set<int> used;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Json& p = parts[i];
    const std::string at = "part " + std::to_string(i + 1);
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) return at + " has no name";
    auto it = names.find(p["name"].get<std::string>());
    if (it == names.end()) return at + " names no image of the pet";
    // A list just taken from the skeleton has not been through JSON text, so its numbers could
    // still be infinite or NaN.
    for (const char* k : {"width", "height", "x", "y", "rotation", "xScale", "yScale"})
      if (!p.contains(k) || !p[k].is_number() || !std::isfinite(p[k].get<double>())) return at + " has no finite " + k;
    // One part per slot: the first slot of the name that no earlier part took.
    bool placed = false;
    for (int s : it->second)
      if (used.insert(s).second) {
        placed = true;
        break;
      }
    // An image that two slots may show can appear twice. A third part with that name finds both
    // slots taken and the list is refused.
    if (!placed) return at + " repeats a slot";
  }
  return "";
}

// Null parts give a null pointer, while a faulty list gives an empty portrait, so callers must
// tell the two apart. `s` shrinks sizes and positions alike: at 0.45, a width of 100 becomes 45
// and an x of -20 becomes -9. Rotation and the parts' own scales are kept.
std::shared_ptr<lib_object::LibObject> new_character_selfie(const Json& parts, double s) {
  if (parts.is_null()) return nullptr;
  auto portrait = std::make_shared<lib_object::LibObject>();
  if (!selfie_parts_fault(parts).empty()) return portrait;
  int i = 0;
  for (const Json& p : parts) {
    // Counted before the image is made, so img_3 is the third part even if an earlier image failed
    // to load.
    const std::string key = "img_" + std::to_string(++i);
    Json spec = {{"image", "images/tolvy_spine/" + p["name"].get<std::string>() + ".png"},
                 {"width", p["width"].get<double>() * s},
                 {"height", p["height"].get<double>() * s},
                 {"x", p["x"].get<double>() * s},
                 {"y", p["y"].get<double>() * s},
                 {"rotation", p["rotation"]},
                 {"scale_x", p["xScale"]},
                 {"scale_y", p["yScale"]}};
    auto img = lib_object::add_image(spec, portrait.get()).object;
    if (!img) continue;
    img->name = key;
    img->set_effect("filter.sepia");
    portrait->items[key] = img;
  }
  return portrait;
}

// Builds the portrait from stored looks instead of a part list: the skins for colour, eyes and hat
// are merged into one, a skeleton is posed with it, and the wanted parts are copied out as
// separate images.
std::shared_ptr<lib_object::LibObject> new_character_selfie_old(const Json& looks) {
  namespace sk = engine::skeleton;
  auto portrait = std::make_shared<lib_object::LibObject>();
  const Json* doc = lib_character::skeleton_document();
  auto data = doc ? sk::SkeletonData::read(*doc, 0.25) : nullptr;
  if (!data) return portrait;
  auto index = [&](const char* key, int fallback) {
    // Looks that are not an object, or a value that is not a whole number, fall back to the
    // default.
    const Json v = looks.is_object() ? looks.value(key, Json()) : Json();
    return v.is_number_integer() ? v.get<int>() : fallback;
  };
  auto skin = std::make_shared<sk::Skin>("selfie_old");
  auto attach = [&](const std::string& name) {
    // A skin name that the skeleton lacks is skipped, and the portrait is made without it.
    if (auto from = data->find_skin(name)) skin->add_skin(*from);
  };
  attach("c" + std::to_string(index("color", 1)));
  char pupil[16];
  // Padded to two digits to match the skin names: 3 gives pupil_03.
  std::snprintf(pupil, sizeof pupil, "pupil_%02d", index("eyes_color", 1));
  attach(pupil);
  if (const auto* hat = items_def_wardrobe::item("hats", index("hat", 0)); hat && !hat->skin.empty()) attach(hat->skin);
  sk::Skeleton pose(data, "images/tolvy_spine/");
  // The skin has to be set first, because the setup pose looks up each slot's attachment in it.
  // The world transform then places the images read below.
  pose.set_skin(skin);
  pose.set_to_setup_pose();
  pose.update_world_transform();
  // The parts in the pet's own drawing order.
  static const std::set<std::string> kParts = {"body",    "head_base", "ear_l",  "ear_r", "eyebrow1",       "eyebrow_1",
                                               "l_pupil", "r_pupil",   "mouth",  "snout", "head_eyelashes", "hat"};
  int i = 0;
  for (int slot_index : pose.draw_order()) {
    const sk::Slot& slot = pose.slots()[static_cast<std::size_t>(slot_index)];
    if (!slot.data || !kParts.count(slot.data->name) || slot.attachment_name.empty()) continue;
    auto drawn = pose.drawn_image(slot_index, slot.attachment_name);
    if (!drawn) continue;
    // Counted after the skips, so the keys run on without gaps, unlike those of
    // new_character_selfie().
    const std::string key = "img_" + std::to_string(++i);
    // The posed skeleton is local to this function, so file, size and placement are copied into an
    // image that the portrait owns.
    auto img = std::make_shared<engine::display::Image>(drawn->file, drawn->width(), drawn->height());
    img->x = drawn->x;
    img->y = drawn->y;
    img->rotation = drawn->rotation;
    img->x_scale = drawn->x_scale;
    img->y_scale = drawn->y_scale;
    img->name = key;
    img->set_effect("filter.sepia");
    portrait->insert(img);
    portrait->items[key] = img;
  }
  return portrait;
}

}  // namespace game::home_lib_inventory
