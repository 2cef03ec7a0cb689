/*
 * Cuts a sheet image into frame rectangles and plays sequences of them over time. A sequence lists
 * 1-based sheet frame numbers; position_ counts the steps, and show turns a place in the run into
 * frame_ and the sprite's size. Once play has been called, advance moves position_ on by the
 * elapsed time and tells the listeners after each step. pause, set_frame and set_sequence stop
 * that.
 */
#include "engine/display/sprite.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine::display {

static log::Logger LOG{"DISPLAY"};

ImageSheetPtr ImageSheet::grid(const std::string& file, double fw, double fh, int count, double sw, double sh) {
  auto s = std::make_shared<ImageSheet>();
  s->file = file;
  s->sheet_w = sw;
  s->sheet_h = sh;
  if (fw <= 0 || fh <= 0 || count <= 0 || count > 10000) {
    LOG("image sheet " + file + ": bad frame size or count");
    return s;
  }
  // Frames run left to right; without a sheet width every frame lies on one row.
  int per_row = sw >= fw ? std::max(1, int(sw / fw)) : count;
  // With sw 100 and fw 32 a row holds 3 frames, so i = 4 lands in the second row, second column: x
  // 32, y fh.
  for (int i = 0; i < count; ++i) s->frames.push_back({(i % per_row) * fw, (i / per_row) * fh, fw, fh});
  return s;
}

ImageSheetPtr ImageSheet::make(const std::string& file, const Json& o) {
  auto num = [&](const char* k) { return o.contains(k) && o[k].is_number() ? o[k].get<double>() : 0.0; };
  if (!o.is_object()) {
    LOG("image sheet " + file + ": options are not a record");
    auto s = std::make_shared<ImageSheet>();
    s->file = file;
    return s;
  }
  if (o.contains("frames") && o["frames"].is_array()) {
    auto s = std::make_shared<ImageSheet>();
    s->file = file;
    s->sheet_w = num("sheetContentWidth");
    s->sheet_h = num("sheetContentHeight");
    for (auto& f : o["frames"]) {
      if (!f.is_object()) continue;
      auto n = [&](const char* k) { return f.contains(k) && f[k].is_number() ? f[k].get<double>() : 0.0; };
      FrameRect r{n("x"), n("y"), n("width"), n("height")};
      // A skipped rectangle takes no number, so sequences count only the kept ones.
      if (r.w > 0 && r.h > 0) s->frames.push_back(r);
    }
    return s;
  }
  // Clamped while still a double, since converting an out-of-range double to int is undefined. A
  // missing numFrames becomes 0, which grid rejects.
  return grid(file, num("width"), num("height"), int(std::clamp(num("numFrames"), 0.0, 10000.0)), num("sheetContentWidth"),
              num("sheetContentHeight"));
}

// A field of the wrong type makes value() throw, and the function-level catch turns that into a
// logged false. Use out only on true, as it may be partly filled. Start 5 with count 3 gives
// frames 5, 6, 7; nothing here compares them with a sheet.
bool SpriteSequence::from_json(const Json& j, SpriteSequence& out) try {
  if (!j.is_object()) return false;
  out = SpriteSequence{};
  out.name = j.value("name", std::string());
  if (j.contains("frames") && j["frames"].is_array()) {
    for (auto& f : j["frames"])
      if (f.is_number_integer() && f.get<int>() >= 1) out.frames.push_back(f.get<int>());
  } else {
    int start = std::max(1, j.value("start", 1)), count = std::clamp(j.value("count", 1), 0, 10000);
    for (int i = 0; i < count; ++i) out.frames.push_back(start + i);
  }
  out.time = j.value("time", 0.0);
  out.loop_count = std::max(0, j.value("loopCount", 0));
  out.bounce = j.value("loopDirection", std::string("forward")) == "bounce";
  return !out.frames.empty();
} catch (const Json::exception& e) {
  LOG(std::string("bad sprite sequence: ") + e.what());
  return false;
}

const char* to_string(SpriteEvent::Phase p) {
  switch (p) {
    case SpriteEvent::began: return "began";
    case SpriteEvent::next: return "next";
    case SpriteEvent::loop: return "loop";
    case SpriteEvent::ended: return "ended";
  }
  return "?";
}

Sprite::Sprite(ImageSheetPtr s, const Json& seqs) : sheet(std::move(s)) {
  set_kind(NodeKind::sprite);
  mark_advancing();
  // show reads the sheet without a null check, so a missing one becomes an empty one.
  if (!sheet) sheet = std::make_shared<ImageSheet>();
  auto add = [&](const Json& j) {
    SpriteSequence q;
    if (SpriteSequence::from_json(j, q)) sequences.push_back(std::move(q));
  };
  if (seqs.is_array()) {
    for (auto& j : seqs) add(j);
  } else {
    add(seqs);
  }
  if (sequences.empty()) {
    SpriteSequence all;
    all.name = "default";
    // Holds at least frame 1 even when the sheet is empty, so the sequence is never without
    // frames.
    for (int i = 1; i <= std::max(1, sheet->frame_count()); ++i) all.frames.push_back(i);
    sequences.push_back(std::move(all));
  }
  show(0);
}

const SpriteSequence* Sprite::sequence() const { return seq_ < sequences.size() ? &sequences[seq_] : nullptr; }

int Sprite::sheet_frame() const {
  auto* q = sequence();
  if (!q || q->frames.empty()) return 1;
  return q->frames[std::size_t(std::clamp(frame_, 1, int(q->frames.size())) - 1)];
}

// A bounce does not repeat its end frames: 4 frames play as 1 2 3 4 3 2, a run of 6.
int Sprite::run_length() const {
  auto* q = sequence();
  int n = q ? int(q->frames.size()) : 1;
  return q && q->bounce && n > 1 ? 2 * n - 2 : std::max(1, n);
}

// Expects pos below run_length. On the way back with n = 4, pos 4 gives frame 3 and pos 5 gives
// frame 2. frame_ must be set before sheet_frame reads it. A number the sheet lacks leaves the
// size as it was.
void Sprite::show(int pos) {
  auto* q = sequence();
  int n = q ? int(q->frames.size()) : 1;
  frame_ = pos < n ? pos + 1 : 2 * n - 1 - pos;
  int f = sheet_frame() - 1;
  if (f >= 0 && f < sheet->frame_count()) {
    width_ = sheet->frames[std::size_t(f)].w;
    height_ = sheet->frames[std::size_t(f)].h;
  }
}

// After a pause this resumes in place with no began event. It starts over from the first frame
// when the sequence has not started or has used up its loop count.
void Sprite::play() {
  if (playing_) return;
  playing_ = true;
  // Makes the next advance only record the time, so that time spent paused is not played.
  last_ms_ = -1;
  if (!started_ || (sequence() && sequence()->loop_count > 0 && loops_done_ >= sequence()->loop_count)) {
    started_ = true;
    loops_done_ = 0;
    position_ = 0;
    acc_ms_ = 0;
    show(0);
    emit(SpriteEvent::began);
  }
}

void Sprite::pause() { playing_ = false; }

// The first match wins when names repeat. Clearing started_ makes the next play send began; an
// unknown name changes nothing.
bool Sprite::set_sequence(const std::string& name) {
  for (std::size_t i = 0; i < sequences.size(); ++i)
    if (sequences[i].name == name) {
      seq_ = i;
      playing_ = started_ = false;
      loops_done_ = position_ = 0;
      acc_ms_ = 0;
      show(0);
      return true;
    }
  LOG("sprite has no sequence " + name);
  return false;
}

void Sprite::set_frame(int n) {
  auto* q = sequence();
  if (!q) return;
  if (n < 1 || n > int(q->frames.size())) {
    LOG("sprite frame out of range: " + std::to_string(n));
    return;
  }
  playing_ = false;
  // Lets play carry on from frame n instead of the first, unless the loop count was already
  // reached.
  started_ = true;
  position_ = n - 1;
  acc_ms_ = 0;
  show(n - 1);
}

std::uint64_t Sprite::add_sprite_listener(Listener fn) {
  listeners_.emplace_back(next_listener_, std::move(fn));
  // Ids only count up, so a removed listener's id is not given to a later one.
  return next_listener_++;
}
void Sprite::remove_sprite_listener(std::uint64_t id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void Sprite::emit(SpriteEvent::Phase p) {
  if (listeners_.empty()) return;
  SpriteEvent e{p, sequence_name(), frame_};
  // Iterates over a copy so that a listener may add or remove listeners; one removed during the
  // round is still called in it.
  auto copy = listeners_;
  for (auto& [id, fn] : copy)
    if (fn) fn(e);
}

void Sprite::advance(double now) {
  if (!playing_) return;
  if (last_ms_ < 0) {
    last_ms_ = now;
    return;
  }
  auto* q = sequence();
  if (!q) return;
  // time_scale is a public field, so it is clamped here as well as in set_number. A clock that
  // steps back adds nothing.
  acc_ms_ += std::max(0.0, now - last_ms_) * std::clamp(time_scale, 0.05, 20.0);
  last_ms_ = now;
  const int run = run_length();
  // A time of 400 over 4 frames is 100 ms each, so a 250 ms update at scale 1 moves two frames and
  // carries 50 ms over.
  const double per = q->time > 0 ? q->time / double(q->frames.size()) : 1000.0 / 30.0;
  // playing_ is tested at each step because a listener may have stopped the sprite.
  while (playing_ && acc_ms_ >= per) {
    acc_ms_ -= per;
    ++position_;
    if (position_ % run == 0) {
      ++loops_done_;
      if (q->loop_count > 0 && loops_done_ >= q->loop_count) {
        playing_ = false;
        // Rests on the last step of the run: the last frame going forward, but frame 2 for a
        // bounce of 4 frames.
        position_ = run - 1;
        show(run - 1);
        emit(SpriteEvent::ended);
        return;
      }
      show(0);
      emit(SpriteEvent::loop);
    } else {
      show(position_ % run);
      emit(SpriteEvent::next);
    }
  }
}

bool Sprite::get_number(const std::string& k, double& out) const {
  if (k == "timeScale") out = time_scale;
  else if (k == "frame") out = frame_;
  else return Node::get_number(k, out);
  return true;
}

// Setting "frame" also stops playing. True means the key was known, even if set_frame refused the
// number.
bool Sprite::set_number(const std::string& k, double v) {
  if (k == "timeScale") time_scale = std::clamp(v, 0.05, 20.0);
  else if (k == "frame") set_frame(int(v));
  else return Node::set_number(k, v);
  return true;
}

}  // namespace engine::display
