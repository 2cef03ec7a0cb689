// Reading skeleton documents and clips of the skeleton JSON format 2.1.
#include "engine/skeleton/skeleton_data.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/core/json_file.hpp"

namespace engine::skeleton {

namespace {

// Turns parsed JSON into a SkeletonData and its clips, replacing every name reference with an
// index as it goes. SkeletonData::read works in dependency order: bones, slots, IK, skins, events,
// then clips, because each section looks names up in lists filled by earlier ones. The field
// helpers answer a default for a missing or mistyped value, and an entry whose names do not
// resolve is dropped without failing the document. Embedded clips and clips added later through
// read_animation share read_clip and end up in the same list. Exceptions stop at read and
// read_animation, which log them and answer null.
const engine::log::Logger lg{"SKELETON"};

// Json::find answers end() for a value that is not an object, so this and the helpers below accept
// any value: a bare number in the bone list simply looks like a bone with no name and is skipped
// there.
double num(const Json& j, const char* key, double def) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : def;
}

bool flag(const Json& j, const char* key, bool def) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : def;
}

std::string str(const Json& j, const char* key, const std::string& def = {}) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

// Whole numbers from documents, kept inside int's range.
int to_int(double v) {
  // NaN is the one value unequal to itself. It would pass through the clamp unchanged, and
  // converting it to int is undefined.
  if (!(v == v)) return 0;
  // Clamping has to come before the cast for the same reason. The cast drops the fraction: 2.9
  // gives 2, -2.9 gives -2, and 3e9 gives 2147483647.
  return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The pointer leads into j, so it is valid only while that document lives. A member holding JSON
// null still gives a non-null pointer, which is why callers check the type as well.
const Json* member(const Json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// Anything other than "stepped" or an array of exactly four numbers leaves the key linear, without
// a log line.
Curve read_curve(const Json* field) {
  Curve c;
  if (!field) return c;
  if (field->is_string() && field->get_ref<const std::string&>() == "stepped") {
    c.kind = Curve::stepped;
  } else if (field->is_array() && field->size() == 4 &&
             std::all_of(field->begin(), field->end(), [](const Json& v) { return v.is_number(); })) {
    c.kind = Curve::bezier;
    c.cx1 = (*field)[0].get<double>();
    c.cy1 = (*field)[1].get<double>();
    c.cx2 = (*field)[2].get<double>();
    c.cy2 = (*field)[3].get<double>();
    // Clips use a handful of curves over and over: reuse the last one's table.
    static thread_local Curve last;
    // The kind is compared too: a fresh `last` is linear but has the points 0, 0, 1, 1, so a
    // Bézier curve with those same points would otherwise come back as linear. Being thread_local,
    // the table needs no lock when documents are read on several threads.
    if (last.kind == Curve::bezier && last.cx1 == c.cx1 && last.cy1 == c.cy1 && last.cx2 == c.cx2 &&
        last.cy2 == c.cy2)
      return last;
    // Runs once the control points are set and before the copy into `last`, so a reused curve
    // already carries its table.
    c.prepare();
    last = c;
  }
  return c;
}

// The fields of one key, found in one pass over the key's members (clips hold thousands of
// keys, so looking each field up by name would dominate reading).
struct Key {
  // `count` sizes the array below and must stay last; a new field goes before it and needs its own
  // branch in the constructor.
  enum Field { angle, x, y, curve, name, color, int_value, float_value, string_value, offsets, count };
  double time = 0;
  // Borrowed pointers into the key's JSON object, null for a field that is absent. A Key must not
  // outlive the document it was made from.
  const Json* fields[count] = {};

  // Members with other names are ignored. A key without a numeric time counts as time 0 and so
  // sorts to the front.
  explicit Key(const Json& obj) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      const std::string& k = it.key();
      const Json* v = &*it;
      if (k == "time") time = v->is_number() ? v->get<double>() : 0;
      else if (k == "angle") fields[angle] = v;
      else if (k == "x") fields[x] = v;
      else if (k == "y") fields[y] = v;
      else if (k == "curve") fields[curve] = v;
      else if (k == "name") fields[name] = v;
      else if (k == "color") fields[color] = v;
      else if (k == "int") fields[int_value] = v;
      else if (k == "float") fields[float_value] = v;
      else if (k == "string") fields[string_value] = v;
      else if (k == "offsets") fields[offsets] = v;
    }
  }
  double number(Field f, double def) const {
    return fields[f] && fields[f]->is_number() ? fields[f]->get<double>() : def;
  }
  std::string text(Field f, const std::string& def = {}) const {
    return fields[f] && fields[f]->is_string() ? fields[f]->get<std::string>() : def;
  }
};

// Keys of a timeline in time order (stable, so equal times keep list order).
std::vector<Key> keys_of(const Json& list) {
  // A value that is not a list gives no keys, which callers treat like an empty timeline. Entries
  // that are not objects are left out, so the result can be shorter than the list.
  std::vector<Key> keys;
  if (!list.is_array()) return keys;
  keys.reserve(list.size());
  for (const auto& k : list)
    if (k.is_object()) keys.emplace_back(k);
  auto earlier = [](const Key& a, const Key& b) { return a.time < b.time; };
  // Lists usually arrive in order, and the check then spares the sort and its temporary buffer.
  // With times 0, 0.5, 0.5 the two equal keys stay in list order.
  if (!std::is_sorted(keys.begin(), keys.end(), earlier)) std::stable_sort(keys.begin(), keys.end(), earlier);
  return keys;
}

// Expects one curve per time in both timelines, which read_bone_timelines guarantees; equal times
// therefore mean equally long curve lists, and indexing b by a's length stays in range.
bool same_keys(const Animation::BoneTimeline& a, const Animation::BoneTimeline& b) {
  if (a.times != b.times) return false;
  for (std::size_t i = 0; i < a.curves.size(); ++i) {
    const Curve &x = a.curves[i], &y = b.curves[i];
    if (x.kind != y.kind || x.cx1 != y.cx1 || x.cy1 != y.cy1 || x.cx2 != y.cx2 || x.cy2 != y.cy2) return false;
  }
  return true;
}

void read_bone_timelines(const SkeletonData& data, const Json& bones, Animation& anim) {
  for (auto it = bones.begin(); it != bones.end(); ++it) {
    int bone = data.find_bone(it.key());
    if (bone < 0) {
      lg.always("clip " + anim.name + ": unknown bone " + it.key() + ", timeline skipped");
      continue;
    }
    if (!it->is_object()) continue;
    for (auto tl = it->begin(); tl != it->end(); ++tl) {
      Animation::BoneTimeline t;
      t.bone = bone;
      // sc converts document units and def stands in for a missing component. Only translate keys
      // are lengths and take the data's scale: at scale 0.5 an x of 20 becomes 10. A scale key
      // without y means 1, not 0, which would flatten the bone.
      double sc = 1, def = 0;
      if (tl.key() == "rotate") {
        t.kind = Animation::BoneTimeline::rotate;
      } else if (tl.key() == "translate") {
        t.kind = Animation::BoneTimeline::translate;
        sc = data.scale();
      } else if (tl.key() == "scale") {
        t.kind = Animation::BoneTimeline::scale;
        def = 1;
      } else {
        lg("clip " + anim.name + ": bone timeline " + tl.key() + " not supported, skipped");
        continue;
      }
      for (const Key& k : keys_of(*tl)) {
        t.times.push_back(k.time);
        if (t.kind == Animation::BoneTimeline::rotate) {
          t.xs.push_back(k.number(Key::angle, 0));
          // Filled although rotation has no second value, so times, xs, ys and curves keep one
          // entry per key.
          t.ys.push_back(0);
        } else {
          t.xs.push_back(k.number(Key::x, def) * sc);
          t.ys.push_back(k.number(Key::y, def) * sc);
        }
        t.curves.push_back(read_curve(k.fields[Key::curve]));
      }
      // A stored timeline has at least one key, which also makes times.back() below valid. The
      // keys are sorted, so the last one is the latest.
      if (t.times.empty()) continue;
      anim.duration = std::max(anim.duration, t.times.back());
      // Compared before t is appended, while back() is still the timeline just before it, possibly
      // of another bone. The flag depends on that neighbour: reordering or removing bone timelines
      // afterwards would make it wrong.
      if (!anim.bone_timelines.empty()) t.same_keys_as_previous = same_keys(anim.bone_timelines.back(), t);
      anim.bone_timelines.push_back(std::move(t));
    }
  }
}

void read_slot_timelines(const SkeletonData& data, const Json& slots, Animation& anim) {
  for (auto it = slots.begin(); it != slots.end(); ++it) {
    int slot = data.find_slot(it.key());
    if (slot < 0) {
      lg.always("clip " + anim.name + ": unknown slot " + it.key() + ", timeline skipped");
      continue;
    }
    if (!it->is_object()) continue;
    for (auto tl = it->begin(); tl != it->end(); ++tl) {
      if (tl.key() == "attachment") {
        Animation::AttachmentTimeline t;
        t.slot = slot;
        for (const Key& k : keys_of(*tl)) {
          t.times.push_back(k.time);
          // A missing name or JSON null becomes the empty string, the key that clears the slot.
          t.names.push_back(k.text(Key::name));
        }
        if (t.times.empty()) continue;
        anim.duration = std::max(anim.duration, t.times.back());
        anim.attachment_timelines.push_back(std::move(t));
      } else if (tl.key() == "color") {
        Animation::ColorTimeline t;
        t.slot = slot;
        for (const Key& k : keys_of(*tl)) {
          Color c;
          // A key without a colour means opaque white. One that does not parse is still stored,
          // with Color's default value, since parse_color leaves c untouched on failure; this
          // keeps the three lists equally long.
          if (!parse_color(k.text(Key::color, "ffffffff"), c))
            lg.always("clip " + anim.name + ": bad colour in slot " + it.key());
          t.times.push_back(k.time);
          t.colors.push_back(c);
          t.curves.push_back(read_curve(k.fields[Key::curve]));
        }
        if (t.times.empty()) continue;
        anim.duration = std::max(anim.duration, t.times.back());
        anim.color_timelines.push_back(std::move(t));
      } else {
        lg("clip " + anim.name + ": slot timeline " + tl.key() + " not supported, skipped");
      }
    }
  }
}

void read_events(const SkeletonData& data, const Json& list, Animation& anim) {
  for (const Key& k : keys_of(list)) {
    std::string name = k.text(Key::name);
    int e = data.find_event(name);
    // The event must be declared in the document, as its declaration supplies whatever the key
    // leaves out.
    if (e < 0) {
      lg.always("clip " + anim.name + ": undeclared event " + name + ", key skipped");
      continue;
    }
    const EventData& ed = data.events[e];
    Event ev;
    ev.name = name;
    ev.time = k.time;
    // A key's own values win over the declared ones, field by field: a key with only "int" keeps
    // the declared float and string.
    ev.int_value = to_int(k.number(Key::int_value, ed.int_value));
    ev.float_value = k.number(Key::float_value, ed.float_value);
    ev.string_value = k.text(Key::string_value, ed.string_value);
    anim.duration = std::max(anim.duration, ev.time);
    anim.events.push_back(std::move(ev));
  }
}

// A draw-order key moves some slots by an offset from their setup place; the others keep
// their relative order in the places left over.
void read_draw_order(const SkeletonData& data, const Json& list, Animation& anim) {
  // With four slots and slot 0 moved by +2, order[2] becomes 0 and slots 1, 2, 3 are unchanged.
  // Filling the gaps from the top gives 3 at place 3, 2 at place 1 and 1 at place 0, so the result
  // is 1, 2, 0, 3.
  const int n = static_cast<int>(data.slots.size());
  for (const Key& k : keys_of(list)) {
    Animation::DrawOrderKey key;
    key.time = k.time;
    const Json* offsets = k.fields[Key::offsets];
    // Without offsets the key keeps an empty order, which stands for the setup order.
    if (offsets && offsets->is_array() && !offsets->empty()) {
      std::vector<std::pair<int, int>> moves;  // slot, offset
      for (const auto& o : *offsets) {
        int slot = data.find_slot(str(o, "slot"));
        if (slot < 0) {
          lg.always("clip " + anim.name + ": draw order names unknown slot " + str(o, "slot"));
          continue;
        }
        moves.emplace_back(slot, to_int(num(o, "offset", 0)));
      }
      // The loop below passes over the slots once in ascending order, so the moves must be sorted
      // by slot whatever their order in the document.
      std::sort(moves.begin(), moves.end());
      std::vector<int> order(n, -1);
      std::vector<int> unchanged;
      int original = 0;
      bool ok = true;
      for (auto [slot, offset] : moves) {
        while (original < slot) unchanged.push_back(original++);
        const long place = static_cast<long>(original) + offset;
        // `original` already stands one past the last moved slot, so a repeated slot shows up as
        // smaller than it. The last test catches two slots sent to the same place.
        if (slot < original || place < 0 || place >= n || order[place] != -1) {  // repeated slot or out of range
          ok = false;
          break;
        }
        order[place] = original++;
      }
      while (ok && original < n) unchanged.push_back(original++);
      if (ok) {
        // Each slot is either placed or in `unchanged`, so the gaps match that list in number and
        // back() is never called on an empty one. Going downward while popping from the end keeps
        // the unchanged slots in their relative order.
        for (int i = n - 1; i >= 0; --i)
          if (order[i] == -1) {
            order[i] = unchanged.back();
            unchanged.pop_back();
          }
        key.order = std::move(order);
      } else {
        lg.always("clip " + anim.name + ": draw-order key out of range, setup order used");
      }
    }
    // A rejected key is appended as well, so at its time the setup order takes over instead of the
    // previous key's order staying on.
    anim.duration = std::max(anim.duration, key.time);
    anim.draw_order.push_back(std::move(key));
  }
}

// Sections do not depend on one another and may come in any order. A "bones" or "slots" section
// that is not an object ends in the last branch and is logged as unsupported.
AnimationPtr read_clip(const SkeletonData& data, const std::string& name, const Json& clip) {
  if (!clip.is_object()) {
    lg.always("clip " + name + " is not a clip document");
    return nullptr;
  }
  auto anim = std::make_shared<Animation>();
  anim->name = name;
  for (auto it = clip.begin(); it != clip.end(); ++it) {
    const std::string& k = it.key();
    if (k == "bones" && it->is_object())
      read_bone_timelines(data, *it, *anim);
    else if (k == "slots" && it->is_object())
      read_slot_timelines(data, *it, *anim);
    else if (k == "events")
      read_events(data, *it, *anim);
    else if (k == "drawOrder" || k == "draworder")
      read_draw_order(data, *it, *anim);
    else
      lg("clip " + name + ": " + k + " not supported, skipped");
  }
  return anim;
}

// The key is the name slots and clips ask for; the "name" field may differ and, unless a path is
// given, chooses the image. Positions and sizes take the document scale, while rotation and the
// scale factors do not.
RegionAttachment read_attachment(const std::string& key, const Json& j, double scale) {
  RegionAttachment a;
  a.name = str(j, "name", key);
  a.path = str(j, "path");
  a.x = num(j, "x", 0) * scale;
  a.y = num(j, "y", 0) * scale;
  a.rotation = num(j, "rotation", 0);
  a.scale_x = num(j, "scaleX", 1);
  a.scale_y = num(j, "scaleY", 1);
  a.width = num(j, "width", 32) * scale;
  a.height = num(j, "height", 32) * scale;
  if (auto c = str(j, "color"); !c.empty()) parse_color(c, a.color);
  // Must follow rotation and scale, from which it fills the matrix; changing them later needs
  // another call.
  a.prepare();
  return a;
}

}  // namespace

// Writes `out` only when the whole string parses, so callers can preset a default and ignore the
// result. Six digits leave alpha at 1: "ff8000" gives 1, 128/255 (about 0.5), 0, 1.
bool parse_color(std::string_view hex, Color& out) {
  if (hex.size() != 8 && hex.size() != 6) return false;
  float v[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < hex.size() / 2; ++i) {
    unsigned x = 0;
    for (int d = 0; d < 2; ++d) {
      char ch = hex[i * 2 + d];
      unsigned h;
      if (ch >= '0' && ch <= '9') h = ch - '0';
      else if (ch >= 'a' && ch <= 'f') h = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') h = ch - 'A' + 10;
      else return false;
      x = x * 16 + h;
    }
    v[i] = x / 255.0f;
  }
  out = Color{v[0], v[1], v[2], v[3]};
  return true;
}

void Skin::add(int slot, const std::string& name, AttachmentPtr attachment) {
  if (slot < 0) {
    lg.always("skin " + name_ + ": slot index " + std::to_string(slot) + " is below 0, skipped");
    return;
  }
  // Lists are created up to the highest slot index used; slots in between get empty ones. The
  // index has no upper check because a skin does not know how many slots the data has.
  if (std::size_t(slot) >= by_slot_.size()) by_slot_.resize(std::size_t(slot) + 1);
  auto& list = by_slot_[std::size_t(slot)];
  // Finds the entry or the place where it belongs, so inserting there keeps the list sorted, which
  // entries() relies on for its order.
  auto it = std::lower_bound(list.begin(), list.end(), name,
                             [](const Named& n, const std::string& key) { return n.name < key; });
  if (it != list.end() && it->name == name) {
    // Replacing leaves size_ alone, as the number of entries does not change.
    it->attachment = std::move(attachment);
    return;
  }
  list.insert(it, Named{name, std::move(attachment)});
  ++size_;
}

// The pointer leads into the slot's list and goes stale with the next add or remove on this skin.
const Skin::Named* Skin::find_named(int slot, std::string_view name) const {
  if (slot < 0 || std::size_t(slot) >= by_slot_.size()) return nullptr;
  for (const Named& n : by_slot_[std::size_t(slot)])
    if (n.name.size() == name.size() && n.name == name) return &n;
  return nullptr;
}

bool Skin::remove(int slot, const std::string& name) {
  if (name.empty()) {
    lg.always("skin " + name_ + ": name cannot be nil.");
    return false;
  }
  const Named* n = find_named(slot, name);
  if (!n) return false;
  auto& list = by_slot_[std::size_t(slot)];
  // find_named pointed into this same vector, so the distance from its start is the entry's index.
  list.erase(list.begin() + (n - list.data()));
  --size_;
  return true;
}

// Null means no entry of that name, or an entry that was added with a null attachment.
AttachmentPtr Skin::find(int slot, const std::string& name) const {
  const Named* n = find_named(slot, name);
  return n ? n->attachment : nullptr;
}

// The attachments themselves are shared between both skins, not cloned. Entries present only in
// this skin stay.
void Skin::add_skin(const Skin& other) {
  if (&other == this) return;
  for (std::size_t s = 0; s < other.by_slot_.size(); ++s)
    for (const Named& n : other.by_slot_[s]) add(int(s), n.name, n.attachment);
}

// A snapshot: later changes to the skin do not show in it.
std::vector<Skin::Entry> Skin::entries() const {
  std::vector<Entry> out;
  out.reserve(size_);
  for (std::size_t s = 0; s < by_slot_.size(); ++s)
    for (const Named& n : by_slot_[s]) out.push_back(Entry{int(s), n.name, n.attachment});
  return out;
}

std::shared_ptr<SkeletonData> SkeletonData::read(const Json& doc, double scale) {
  try {
    const Json* bones = doc.is_object() ? member(doc, "bones") : nullptr;
    if (!bones || !bones->is_array()) {
      lg.always("not a skeleton document (no bone list)");
      return nullptr;
    }
    auto data = std::make_shared<SkeletonData>();
    // Set before any clip is read, because translate keys take their factor from data.scale().
    data->scale_ = scale;
    for (const auto& b : *bones) {
      BoneData bd;
      bd.name = str(b, "name");
      if (bd.name.empty()) {
        lg.always("bone without a name skipped");
        continue;
      }
      if (auto p = str(b, "parent"); !p.empty()) {
        // Only bones already kept are searched, which ensures that parents precede children and
        // rules out cycles or a bone being its own parent. Skipping a bone therefore also skips
        // everything below it.
        bd.parent = data->find_bone(p);
        if (bd.parent < 0) {
          lg.always("bone " + bd.name + ": unknown parent " + p + ", bone skipped");
          continue;
        }
      }
      bd.length = num(b, "length", 0) * scale;
      bd.x = num(b, "x", 0) * scale;
      bd.y = num(b, "y", 0) * scale;
      bd.rotation = num(b, "rotation", 0);
      bd.scale_x = num(b, "scaleX", 1);
      bd.scale_y = num(b, "scaleY", 1);
      bd.inherit_scale = flag(b, "inheritScale", true);
      bd.inherit_rotation = flag(b, "inheritRotation", true);
      data->bones.push_back(std::move(bd));
    }
    if (data->bones.empty()) {
      lg.always("not a skeleton document (no bones)");
      return nullptr;
    }
    if (const Json* slots = member(doc, "slots"); slots && slots->is_array()) {
      for (const auto& s : *slots) {
        SlotData sd;
        sd.name = str(s, "name");
        std::string bone = str(s, "bone");
        sd.bone = data->find_bone(bone);
        // Indices count kept slots only, so they can differ from positions in the document. Later
        // sections have to go through find_slot.
        if (sd.name.empty() || sd.bone < 0) {
          lg.always("slot " + sd.name + ": unknown bone " + bone + ", slot skipped");
          continue;
        }
        if (auto c = str(s, "color"); !c.empty() && !parse_color(c, sd.color))
          lg.always("slot " + sd.name + ": bad colour " + c);
        sd.attachment = str(s, "attachment");
        // The older-style flag is applied first and a recognised "blend" string overrides it:
        // additive true with "multiply" ends as multiply. An unknown string changes nothing.
        if (flag(s, "additive", false)) sd.blend = BlendMode::add;
        std::string blend = str(s, "blend");
        if (blend == "additive") sd.blend = BlendMode::add;
        else if (blend == "multiply") sd.blend = BlendMode::multiply;
        else if (blend == "screen") sd.blend = BlendMode::screen;
        data->slots.push_back(std::move(sd));
      }
    }
    if (const Json* ik = member(doc, "ik"); ik && ik->is_array()) {
      for (const auto& c : *ik) {
        IkData d;
        d.name = str(c, "name");
        bool ok = true;
        if (const Json* list = member(c, "bones"); list && list->is_array())
          for (const auto& n : *list) {
            int b = n.is_string() ? data->find_bone(n.get<std::string>()) : -1;
            if (b < 0) ok = false;
            // An unknown bone is stored as -1, but ok is then false, and the next check tests ok
            // before using the indices.
            d.bones.push_back(b);
          }
        d.target = data->find_bone(str(c, "target"));
        // A two-bone constraint needs the second bone to be a direct child of the first; a
        // grandchild is rejected.
        if (ok && d.bones.size() == 2 && data->bones[d.bones[1]].parent != d.bones[0]) ok = false;
        if (!ok || d.target < 0 || d.bones.empty() || d.bones.size() > 2) {
          lg.always("IK constraint " + d.name + ": bad bones or target, skipped");
          continue;
        }
        d.mix = num(c, "mix", 1);
        d.bend_direction = flag(c, "bendPositive", true) ? 1 : -1;
        data->ik.push_back(std::move(d));
      }
    }
    if (const Json* skins = member(doc, "skins"); skins && skins->is_object()) {
      for (auto sk = skins->begin(); sk != skins->end(); ++sk) {
        auto skin = std::make_shared<Skin>(sk.key());
        if (sk->is_object())
          for (auto sl = sk->begin(); sl != sk->end(); ++sl) {
            int slot = data->find_slot(sl.key());
            if (slot < 0) {
              lg.always("skin " + sk.key() + ": unknown slot " + sl.key() + ", skipped");
              continue;
            }
            if (!sl->is_object()) continue;
            for (auto at = sl->begin(); at != sl->end(); ++at) {
              // A missing type means region. An attachment value that is not an object also
              // passes, as a region of 32 by 32 units times scale, named after its key.
              std::string type = str(*at, "type", "region");
              if (type != "region") {
                lg("skin " + sk.key() + ": attachment " + at.key() + " of type " + type + " skipped");
                continue;
              }
              skin->add(slot, at.key(),
                        std::make_shared<const RegionAttachment>(read_attachment(at.key(), *at, scale)));
            }
          }
        // The same object is also put into `skins`, so a change made through either is seen
        // through both.
        if (sk.key() == "default") data->default_skin_ = skin;
        data->skins.push_back(std::move(skin));
      }
    }
    // Read ahead of the clips, whose event keys are checked against this list.
    if (const Json* events = member(doc, "events"); events && events->is_object()) {
      for (auto ev = events->begin(); ev != events->end(); ++ev) {
        EventData e;
        e.name = ev.key();
        e.int_value = to_int(num(*ev, "int", 0));
        e.float_value = num(*ev, "float", 0);
        e.string_value = str(*ev, "string");
        data->events.push_back(std::move(e));
      }
    }
    if (const Json* anims = member(doc, "animations"); anims && anims->is_object()) {
      // A clip that is not an object is left out and the rest still load; an exception inside a
      // clip fails the whole document.
      for (auto a = anims->begin(); a != anims->end(); ++a)
        if (auto anim = read_clip(*data, a.key(), *a)) data->animations_.push_back(std::move(anim));
    }
    return data;
  } catch (const std::exception& e) {
    // The partly filled data is released here, so callers get a complete result or null.
    lg.always(std::string("skeleton document could not be read: ") + e.what());
    return nullptr;
  }
}

std::shared_ptr<SkeletonData> SkeletonData::read_text(std::string_view text, double scale) {
  // A failed parse becomes a discarded value, which is distinct from JSON null: the text "null"
  // parses and is then refused by read() for having no bone list.
  Json doc = native::parse_json(text).value_or(Json(Json::value_t::discarded));
  if (doc.is_discarded()) {
    lg.always("skeleton text is not JSON");
    return nullptr;
  }
  return read(doc, scale);
}

AnimationPtr SkeletonData::read_animation(const std::string& name, const Json& clip) {
  try {
    auto anim = read_clip(*this, name, clip);
    // Appended even when the name is taken. The older clip keeps winning in find_animation, so
    // replacing one means removing it first.
    if (anim) animations_.push_back(anim);
    return anim;
  } catch (const std::exception& e) {
    lg.always("clip " + name + " could not be read: " + e.what());
    return nullptr;
  }
}

AnimationPtr SkeletonData::read_animation_text(const std::string& name, std::string_view text) {
  Json doc = native::parse_json(text).value_or(Json(Json::value_t::discarded));
  if (doc.is_discarded()) {
    lg.always("clip " + name + " is not JSON");
    return nullptr;
  }
  return read_animation(name, doc);
}

AnimationPtr SkeletonData::find_animation(const std::string& name) const {
  for (const auto& a : animations_)
    if (a->name == name) return a;
  return nullptr;
}

// Removes just the first clip of the name; a later one with the same name then becomes the one
// that is found.
bool SkeletonData::remove_animation(const std::string& name) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](const AnimationPtr& a) { return a->name == name; });
  if (it == animations_.end()) return false;
  animations_.erase(it);
  return true;
}

void SkeletonData::remove_first_animation() {
  if (!animations_.empty()) animations_.erase(animations_.begin());
}

// The first of duplicate names wins, here and in the three lookups below. The search is linear, so
// keep the index instead of looking it up each frame.
int SkeletonData::find_bone(std::string_view name) const {
  for (std::size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::find_slot(std::string_view name) const {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].name == name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::find_event(std::string_view name) const {
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].name == name) return static_cast<int>(i);
  return -1;
}

SkinPtr SkeletonData::find_skin(std::string_view name) const {
  for (const auto& s : skins)
    if (s->name() == name) return s;
  return nullptr;
}

}  // namespace engine::skeleton
