/*
 * Gives the props of a room their shared behaviour: a look taken from a catalogue row, touches,
 * dragging, and furniture with drawers and doors that open. A prop is constructed first and then
 * created, which finds its catalogue list, builds the look through set and inserts the prop into
 * its group. A touch on a drawer or door goes from its listener to touch_part, which toggles it
 * and, if it is now open, posts a nosing event. The objects behind the latest such event are kept
 * in globals, where the prize code picks up its starting point.
 */
#include "game/rooms/props.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::home_lib_inventory {

// ---- prop contract ----

Prop::Prop(Json p, engine::display::Group* group, PropCallbacks callbacks) : cb(std::move(callbacks)), insert_group_(group) {
  // Parameters that are no object count as {}, so later lookups by name can do without a check.
  // The id keeps its default when no number is given.
  params = p.is_object() ? std::move(p) : Json::object();
  def_name = utils::text_field(params, "def_name");
  kind = utils::text_field(params, "kind");
  if (params.contains("id") && params["id"].is_number()) id = params["id"].get<int>();
}

void Prop::resolve_def() {
  // The conditional yields a temporary copy, which the reference keeps alive to the end of the
  // function.
  const Json& set = params.contains("def") ? params["def"] : Json();
  def = def_list(def_name, set.is_object() ? set : Json());
  if (!def.is_array()) {
    log("ERROR - no catalogue list " + def_name + ": the prop stays empty");
    // An empty list instead of a missing one, so def is an array whenever row_for searches it.
    def = Json::array();
  }
}

// Falls back to variant 1 and logs this once per prop, however often set is called. Variant 1 can
// be missing too, so callers still have to check for an object.
const Json& Prop::row_for(int wanted) {
  const Json& row = variant_row(def, wanted);
  if (row.is_object()) return row;
  if (!warned_missing_row_) {
    log("ERROR - " + def_name + " has no variant " + std::to_string(wanted) + ": showing variant 1");
    warned_missing_row_ = true;
  }
  return variant_row(def, 1);
}

// The order matters: set needs the list found by resolve_def, and the prop joins its group with
// its look already built.
void Prop::create() {
  resolve_def();
  set(id);
  place_and_insert();
}

void Prop::place_and_insert() {
  if (params.contains("x") && params["x"].is_number()) x = params["x"].get<double>();
  if (params.contains("y") && params["y"].is_number()) y = params["y"].get<double>();
  if (insert_group_) insert_group_->insert(shared_from_this());
  // The group is needed for one insert; clearing the raw pointer means a further call only moves
  // the prop and does not hold on to a group that may be gone.
  insert_group_ = nullptr;
}

void Prop::listen_own_touches() {
  // The prop owns the listener, so a strong pointer here would keep the prop alive through itself.
  std::weak_ptr<Node> w = weak_from_this();
  add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<Prop>(w.lock());
    return s && !s->destroyed() && s->touch(e);
  });
}

void Prop::enable(bool on) { enabled = on; }

// An enabled prop claims the touch; a disabled one lets it pass.
bool Prop::touch(const engine::TouchEvent&) { return enabled; }

void set_row_mask(engine::display::Group& layer, std::string file, double x, double y) {
  double scale = 1;
  if (globals().suffix == "-hd") {
    if (auto at = file.rfind(".png"); at != std::string::npos) file.replace(at, 4, "-hd.png");
    scale = 0.5;
  }
  layer.set_mask(file);
  if (layer.mask) {
    layer.mask->x = x;
    layer.mask->y = y;
    layer.mask->x_scale = layer.mask->y_scale = scale;
  }
}

void schedule_auto_close(lib_object::LibObject& owner, std::optional<double> ms, std::function<void()> shut) {
  // Cancelling first makes every call restart the wait; a call without a time just stops it.
  owner.cancel_timer("auto_close");
  if (!ms) return;
  lib_object::LibObject* o = &owner;
  owner.timers.set("auto_close", lib_object::timers().after(*ms, owner.guard([o, shut](const engine::TimerEvent&) {
                                                              // Erased before shut runs, so a new timer that shut
                                                              // may schedule under the same name is not removed
                                                              // again.
                                                              o->timers.erase("auto_close");
                                                              shut();
                                                            })));
}

namespace {
struct NosingState {
  NosingObjects last;
};
}  // namespace

// The item is held weakly, so readers must lock it and be ready for nothing, also before the first
// nosing.
const NosingObjects& last_nosing() { return globals().module<NosingState>().last; }

void send_nosing(const NodePtr& target, const std::shared_ptr<Prop>& item, double ox, double oy) {
  // Stored before the post, because handlers read last_nosing while the event is being delivered.
  // The event itself carries names, with "" for a missing target or item.
  globals().module<NosingState>().last = {target, item};
  Json e = {{"target", target ? target->name : ""},
            {"item", item ? item->idx : ""},
            {"spawn_offset_x", ox},
            {"spawn_offset_y", oy}};
  globals().rt->bus().post("nosing", e);
}

// Follows one finger from began to ended or cancelled; moves without a began before them change
// nothing. Returns false for a disabled owner, so the touch is not claimed.
bool Drag::handle(Prop& owner, const std::shared_ptr<Prop>& self, const NodePtr& part, const engine::TouchEvent& e,
                  bool send_nose) {
  using engine::TouchPhase;
  if (!owner.enabled) return false;
  engine::display::Group* parent = part->parent();
  double px = e.x, py = e.y;
  if (parent) parent->content_to_local(e.x, e.y, px, py);
  if (e.phase == TouchPhase::began) {
    part->set_focus(e.id);
    active_ = true;
    // The distance between part and finger is kept, so the part does not leap to the finger: a
    // part at 100 grabbed at 90 keeps 10, and a finger at 120 puts it at 130.
    dx_ = part->x - px;
    dy_ = part->y - py;
    if (owner.cb.began_callback) owner.cb.began_callback(e);
    if (send_nose) send_nosing(part, self, 0, 0);
  } else if (active_ && e.phase == TouchPhase::moved) {
    double nx = px + dx_, ny = py + dy_;
    // y grows downward, so taking the larger value stops the part from rising above limit_top. The
    // owner's limit function runs after this.
    if (owner.params.contains("limit_top") && owner.params["limit_top"].is_number())
      ny = std::max(ny, owner.params["limit_top"].get<double>());
    if (limit) limit(nx, ny);
    part->x = nx;
    part->y = ny;
    if (auto& check = globals().utils.check_object_position) check(part.get(), Json::object());
    if (owner.cb.moved_callback) owner.cb.moved_callback(e);
  } else if (active_ && (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled)) {
    part->release_focus(e.id);
    active_ = false;
    if (owner.cb.ended_callback) owner.cb.ended_callback(e);
  }
  return true;
}

// ---- drawer and door parts ----

void Part::open(bool on, bool silent) {
  // Either layer may be missing, yet opened is set all the same. The builders pass silent so that
  // a new part starts closed without a sound.
  auto closed = layers.count("closed") ? layers["closed"] : nullptr;
  auto open_layer = layers.count("opened") ? layers["opened"] : nullptr;
  if (closed) closed->is_visible = !on;
  if (open_layer) {
    open_layer->is_visible = on;
    open_layer->props["opened"] = on;
  }
  opened = on;
  if (!silent) rooms::play(on ? sound_open : sound_close);
}

namespace {

// A missing spec or a failed image leaves the key out of items, which is why the builders look a
// key up before using it. The layer must already exist; make_part adds both.
void add_part_image(Part& part, const std::string& layer, const std::string& key, const Json& spec) {
  if (!spec.is_object()) return;
  auto made = lib_object::add_image(spec, part.layers[layer].get());
  if (!made.object) return;
  made.object->name = key;
  part.items[key] = made.object;
}

PartPtr make_part(const char* kind, const Json& data, const PartSounds& s, const char* default_open, const char* default_close) {
  auto part = std::make_shared<Part>();
  part->kind = kind;
  part->data = data;
  // A sound named by the caller wins; an empty name takes the default of the drawer or door.
  part->sound_open = s.sound_open.empty() ? default_open : s.sound_open;
  part->sound_close = s.sound_close.empty() ? default_close : s.sound_close;
  part->add_layer("closed")->name = "closed";
  part->add_layer("opened")->name = "opened";
  return part;
}

}  // namespace

PartPtr new_drawer_part(const Json& data, const PartSounds& sounds) {
  auto part = make_part("drawer", data, sounds, "drawer_open", "drawer_close");
  add_part_image(*part, "closed", "closed", data.value("closed", Json()));
  add_part_image(*part, "closed", "closed_1", data.value("closed_1", Json()));
  add_part_image(*part, "opened", "opened", data.value("opened", Json()));
  // The front belongs to the opened layer, so it shows and hides together with the open drawer.
  add_part_image(*part, "opened", "front", data.value("front", Json()));
  // The second front is read along with the second opened image; without opened_1 it is ignored.
  if (data.contains("opened_1")) {
    add_part_image(*part, "opened", "opened_1", data["opened_1"]);
    add_part_image(*part, "opened", "front_1", data.value("front_1", Json()));
  }
  part->open(false, true);
  return part;
}

PartPtr new_door_part(const Json& data, const PartSounds& sounds) {
  auto part = make_part("door", data, sounds, "closet_open", "closet_close");
  add_part_image(*part, "closed", "closed", data.value("closed", Json()));
  // The closed leaf keeps taking touches while the door is open, so touching where it was closes it.
  part->layers["closed"]->is_hit_testable = true;
  if (auto it = part->items.find("closed"); it != part->items.end()) it->second->is_hit_testable = true;
  add_part_image(*part, "opened", "opened_left", data.value("opened", Json()));
  // The right leaf is the same picture flipped: a left leaf at x -40 gives a right one at 40 with
  // its x_scale negated. Without a left leaf there is nothing to mirror.
  if (utils::is_true(data, "mirrored") && part->items.count("opened_left")) {
    add_part_image(*part, "opened", "opened_right", data["opened"]);
    auto& right = part->items["opened_right"];
    right->x_scale = -right->x_scale;
    right->x = -right->x;
  }
  part->open(false, true);
  return part;
}

// ---- furniture ----

Furniture::Furniture(Json p, engine::display::Group* group, PropCallbacks callbacks)
    : Prop(std::move(p), group, std::move(callbacks)) {
  // Added before any look is built, because set and build_image insert into these three by name.
  for (const char* l : {"back", "middle", "front"}) add_layer(l)->name = l;
}

void Furniture::build_image(const std::string& key, const Json& spec, const std::string& default_layer) {
  if (!spec.is_object()) return;
  std::string layer = utils::text_field(spec, "layer");
  // A layer name the furniture does not have falls back to the default, since looking it up with
  // [] would add an empty entry and give a null layer.
  if (layer.empty() || !layers.count(layer)) layer = default_layer;
  auto made = lib_object::add_image(spec, layers[layer].get());
  if (!made.object) return;
  made.object->name = key;
  items[key] = made.object;
}

// Swaps the whole look for another row; without an id nothing happens. Touches are off during the
// swap and on at the end, so a call also enables furniture that was disabled before.
void Furniture::set(std::optional<int> wanted) {
  if (!wanted) return;
  enabled = false;
  id = *wanted;
  const Json& source = row_for(id);
  row_ = source.is_object() ? source : Json::object();
  Json over = Json::object();
  if (std::string variation = utils::text_field(params, "variation"); !variation.empty())
    if (row_.contains(variation) && row_[variation].is_object()) over = row_[variation];
  // A variation replaces whole entries and does not merge them: if it names just an image, the
  // door still comes from the row. An entry it sets to null removes that piece.
  auto pick = [&](const char* key) -> Json { return over.contains(key) ? over[key] : row_.value(key, Json()); };

  for (const char* key : {"shadow", "image", "door", "inside", "overlay"}) destroy_item(key);
  // Every drawer of the previous look goes, also those the new row does not name.
  for (const auto& key : drawer_keys_) destroy_item(key);
  drawer_keys_.clear();
  focused_.reset();

  // A custom row gets no pieces here; on_set further down is the hook that can build them.
  if (!utils::is_true(row_, "is_custom") && !row_.empty()) {
    build_image("shadow", pick("shadow"), "back");
    build_image("image", pick("image"), "back");
    if (!utils::is_true(params, "no_inside")) build_image("inside", pick("inside"), "middle");
    const PartSounds sounds{utils::text_field(params, "sound_open"), utils::text_field(params, "sound_close")};
    const Json drawers = pick("drawers");
    if (drawers.is_object()) {
      for (auto& [key, placement] : drawers.items()) {
        const std::string data_field = utils::text_field(placement, "data");
        // A placement can name the row field that describes its drawer; otherwise all placements
        // share the row's drawer entry.
        const Json data = data_field.empty() ? row_.value("drawer", Json::object()) : row_.value(data_field, Json::object());
        auto part = new_drawer_part(data, sounds);
        part->x = utils::number_field(placement, "x", 0);
        part->y = utils::number_field(placement, "y", 0);
        part->name = key;
        // Left unset when the placement has none, so touch_part can tell this from 0 and use the
        // row's offset.
        if (placement.contains("prize_spawn_offset_x")) part->prize_spawn_offset_x = utils::number_field(placement, "prize_spawn_offset_x");
        if (placement.contains("prize_spawn_offset_y")) part->prize_spawn_offset_y = utils::number_field(placement, "prize_spawn_offset_y");
        layers["front"]->insert(part);
        items[key] = part;
        drawer_keys_.push_back(key);
        route_touches(part);
      }
    }
    const Json door = pick("door");
    if (door.is_object()) {
      auto part = new_door_part(door, sounds);
      part->x = utils::number_field(door, "x", 0);
      part->y = utils::number_field(door, "y", 0);
      part->name = "door";
      if (door.contains("prize_spawn_offset_x")) part->prize_spawn_offset_x = utils::number_field(door, "prize_spawn_offset_x");
      if (door.contains("prize_spawn_offset_y")) part->prize_spawn_offset_y = utils::number_field(door, "prize_spawn_offset_y");
      layers["front"]->insert(part);
      items["door"] = part;
      route_touches(part);
    }
    build_image("overlay", pick("overlay"), "front");
    auto& front = layers["front"];
    // The previous row's mask goes first, as the new row may not have one.
    front->set_mask("");
    if (row_.contains("mask") && row_["mask"].is_object())
      set_row_mask(*front, utils::text_field(row_["mask"], "image"), utils::number_field(row_["mask"], "x", 0),
                   utils::number_field(row_["mask"], "y", 0));
  }
  if (on_set) on_set();
  if (cb.set_callback) cb.set_callback(id);
  enabled = true;
}

void Furniture::enable(bool on) {
  enabled = on;
  // The hook hears about turning on, not about turning off.
  if (on_enable) on_enable(on);
}

// Asks the parts themselves, so closing one of two open drawers still counts the furniture as
// open. The cast skips a key that is missing or holds something other than a part.
bool Furniture::check_opened() const {
  auto open_part = [&](const std::string& key) {
    auto it = items.find(key);
    auto part = it == items.end() ? nullptr : std::dynamic_pointer_cast<Part>(it->second);
    return part && part->opened;
  };
  for (const auto& key : drawer_keys_)
    if (open_part(key)) return true;
  return open_part("door");
}

// With a part as target, that part alone changes; otherwise all drawers and the door do.
// on_before_open gets the state before the change and can refuse by returning false, which leaves
// everything as it was.
void Furniture::open(bool on, const NodePtr& target) {
  if (on_before_open && !on_before_open(opened)) return;
  auto part = std::dynamic_pointer_cast<Part>(target);
  if (part) {
    part->open(on);
    if (cb.open_callback) cb.open_callback(part);
  } else {
    for (const auto& key : drawer_keys_) {
      auto d = std::dynamic_pointer_cast<Part>(items[key]);
      if (!d) continue;
      d->open(on);
      if (cb.open_callback) cb.open_callback(d);
    }
    if (auto d = items.count("door") ? std::dynamic_pointer_cast<Part>(items["door"]) : nullptr) {
      d->open(on);
      if (cb.open_callback) cb.open_callback(d);
    }
  }
  opened = check_opened();
  if (on_open) on_open(opened, target);
}

bool Furniture::touch_part(const engine::TouchEvent& e, const NodePtr& target) {
  using engine::TouchPhase;
  if (!enabled) return false;
  const bool custom = utils::is_true(row_, "is_custom");
  if (e.phase == TouchPhase::began && !custom) {
    if (auto part = std::dynamic_pointer_cast<Part>(target)) {
      open(!part->opened, part);
      // Read again after open, which may have been refused. A closing part sends no nosing, so
      // prizes are looked for on opening.
      if (part->opened) {
        // The part's own offset goes first, then the row's, then 0.
        const double ox = part->prize_spawn_offset_x.value_or(utils::number_field(row_, "prize_spawn_offset_x", 0));
        const double oy = part->prize_spawn_offset_y.value_or(utils::number_field(row_, "prize_spawn_offset_y", 0));
        send_nosing(part, std::static_pointer_cast<Prop>(shared_from_this()), ox, oy);
      }
    }
    if (cb.callback) cb.callback(target, row_.value("cb_params", Json()));
  } else if (e.phase == TouchPhase::began && custom) {
    if (target) {
      // Custom furniture gives the touched target the focus until the touch ends; ended_callback
      // then runs for that same target and no other.
      target->set_focus(e.id);
      focused_ = target;
    }
  } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    auto held = focused_.lock();
    if (held && held == target) {
      held->release_focus(e.id);
      focused_.reset();
      if (cb.ended_callback) cb.ended_callback(e);
    }
  }
  return true;
}

void Furniture::route_touches(const NodePtr& part) {
  // The furniture holds the part and the part holds this listener, so strong pointers would form a
  // ring that is never freed.
  std::weak_ptr<Node> self = weak_from_this();
  std::weak_ptr<Node> wpart = part;
  part->add_touch_listener([self, wpart](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<Furniture>(self.lock());
    auto p = wpart.lock();
    return s && p && !s->destroyed() && s->touch_part(e, p);
  });
}

FurniturePtr new_furniture(Json params, engine::display::Group* group, PropCallbacks callbacks) {
  auto f = std::make_shared<Furniture>(std::move(params), group, std::move(callbacks));
  // A separate step after make_shared, because weak_from_this is still empty in the constructor
  // and the listeners made by set would then never reach the furniture.
  f->create();
  return f;
}

}  // namespace game::home_lib_inventory
