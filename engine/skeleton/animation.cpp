// Curves and posing a skeleton with one clip at one time.
#include <algorithm>
#include <cmath>

#include "engine/skeleton/skeleton.hpp"

namespace engine::skeleton {

namespace {

// Into [-180, 180).
double wrap_degrees(double a) { return a >= -180.0 && a < 180.0 ? a : a - 360.0 * std::floor((a + 180.0) / 360.0); }

// Index of the last key at or before `time`; -1 before the first key.
int key_at(const std::vector<double>& times, double time) {
  auto it = std::upper_bound(times.begin(), times.end(), time);
  return static_cast<int>(it - times.begin()) - 1;
}

// The same, starting from the key found last time: a clip plays forward, so that key or one
// of the next few is almost always the answer.
inline int key_from(const std::vector<double>& times, double time, int& last) {
  const int n = static_cast<int>(times.size());
  int i = last;
  if (i >= 0 && i + 1 < n && times[i] <= time && time < times[i + 1]) return i;
  if (i >= 0 && i < n && times[i] <= time) {
    for (int step = 0; step < 4; ++step, ++i)
      if (i + 1 >= n || times[i + 1] > time) return last = i;
  }
  return last = key_at(times, time);
}

// Fraction of the way from a key at `from` to the next at `to`, shaped by the key's curve.
double fraction(double from, double to, const Curve& curve, double time) {
  const double span = to - from;
  if (curve.kind == Curve::stepped || !(span > 0) || !std::isfinite(span)) return 0;
  const double x = (time - from) / span;
  return std::isfinite(x) ? curve.value(std::clamp(x, 0.0, 1.0)) : 0;
}

using Span = Animation::KeyCache::Span;

// The span of key i of a bone timeline (i >= 0).
void load_span(const Animation::BoneTimeline& tl, int i, Span& s) {
  const int n = static_cast<int>(tl.times.size());
  s.key = i;
  s.last = i + 1 >= n;
  s.from = tl.times[i];
  s.x0 = tl.xs[i];
  s.y0 = tl.kind == Animation::BoneTimeline::rotate ? 0 : tl.ys[i];
  if (!s.last) {
    s.to = tl.times[i + 1];
    s.x1 = tl.xs[i + 1];
    s.y1 = tl.kind == Animation::BoneTimeline::rotate ? 0 : tl.ys[i + 1];
    s.curve = tl.curves[i];
  }
}

// Brings the span to the key at `time`: kept when the time still lies in it (as a clip playing
// forward mostly finds), else found from the key it held.
void seek(const Animation::BoneTimeline& tl, double time, Span& s) {
  if (s.key >= 0 && s.from <= time && (s.last || time < s.to)) return;
  int k = s.key;
  const int i = key_from(tl.times, time, k);
  if (i < 0) s.key = -1;
  else load_span(tl, i, s);
}

}  // namespace

double Curve::value(double x) const {
  // A fraction that is not a number is refused: it would index the guess table anywhere.
  if (kind == stepped || !(x > 0)) return 0;
  if (kind == linear || x >= 1) return std::min(x, 1.0);
  double t = x;
  if (prepared_) {
    const double p = x * kGuesses;
    const int i = std::min(static_cast<int>(p), kGuesses - 1);
    t = guess_[i] + (guess_[i + 1] - guess_[i]) * (p - i);
  }
  t = solve(x, t);
  // by(t) = 3(1-t)²t cy1 + 3(1-t)t² cy2 + t³, as a polynomial in t.
  const double a = 1 + 3 * (cy1 - cy2), b = 3 * cy2 - 6 * cy1, c = 3 * cy1;
  return ((a * t + b) * t + c) * t;
}

// Solves bx(t) = x for t (bx rises from 0 to 1) by Newton steps kept inside a shrinking bracket.
double Curve::solve(double x, double t) const {
  // bx(t) = 3(1-t)²t cx1 + 3(1-t)t² cx2 + t³ as a polynomial in t, and its derivative.
  const double a = 1 + 3 * (cx1 - cx2), b = 3 * cx2 - 6 * cx1, c = 3 * cx1;
  auto bx = [&](double v) { return ((a * v + b) * v + c) * v; };
  auto dbx = [&](double v) { return (3 * a * v + 2 * b) * v + c; };
  double lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    double f = bx(t) - x;
    if (std::abs(f) < 1e-10) break;
    if (f > 0) hi = t;
    else lo = t;
    double df = dbx(t);
    double nt = df > 1e-12 ? t - f / df : -1;
    t = (nt > lo && nt < hi) ? nt : (lo + hi) / 2;
  }
  return t;
}

void Curve::prepare() {
  prepared_ = false;
  if (kind != bezier) return;
  for (int i = 0; i <= kGuesses; ++i) {
    const double x = static_cast<double>(i) / kGuesses;
    guess_[i] = static_cast<float>(solve(x, x));
  }
  prepared_ = true;
}

void RegionAttachment::prepare() {
  const double r = rotation * M_PI / 180.0;
  const double cs = std::cos(r), sn = std::sin(r);
  m00 = cs * scale_x;
  m10 = sn * scale_x;
  m01 = -sn * scale_y;
  m11 = cs * scale_y;
}

void Animation::apply(Skeleton& skeleton, double time, KeyCache* cache) const {
  if (!std::isfinite(time)) return;  // no pose at a time that is not a number
  if (cache && (cache->clip != this || cache->spans.size() != bone_timelines.size() ||
                cache->steps.size() != attachment_timelines.size() || cache->keys.size() != color_timelines.size())) {
    cache->clip = this;
    cache->spans.assign(bone_timelines.size(), Span{});
    cache->steps.assign(attachment_timelines.size(), Animation::KeyCache::Step{});
    cache->keys.assign(color_timelines.size(), -1);
  }
  int none = -1;
  std::size_t k = 0;
  auto key = [&](const std::vector<double>& times) {
    return cache ? key_from(times, time, cache->keys[k++]) : key_from(times, time, none);
  };
  auto& bones = skeleton.bones();
  int prev_i = -1;
  double prev_p = 0;
  Span fresh;
  for (std::size_t t = 0; t < bone_timelines.size(); ++t) {
    const auto& tl = bone_timelines[t];
    Span& sp = cache ? cache->spans[t] : fresh;
    if (!cache) sp.key = -1;
    seek(tl, time, sp);
    const int i = sp.key;
    const bool shared = tl.same_keys_as_previous && i == prev_i;
    prev_i = i;
    if (i < 0) continue;
    Bone& bone = bones[tl.bone];
    const bool last = sp.last;
    const double p = last ? 0 : shared ? prev_p : fraction(sp.from, sp.to, sp.curve, time);
    prev_p = p;
    switch (tl.kind) {
      case BoneTimeline::rotate: {
        double a = sp.x0;
        if (!last) a += wrap_degrees(sp.x1 - a) * p;
        bone.rotation = bone.data->rotation + wrap_degrees(a);
        break;
      }
      case BoneTimeline::translate:
      case BoneTimeline::scale: {
        double x = sp.x0, y = sp.y0;
        if (!last) {
          x += (sp.x1 - x) * p;
          y += (sp.y1 - y) * p;
        }
        if (tl.kind == BoneTimeline::translate) {
          bone.x = bone.data->x + x;
          bone.y = bone.data->y + y;
        } else {
          bone.scale_x = bone.data->scale_x * x;
          bone.scale_y = bone.data->scale_y * y;
        }
        break;
      }
    }
  }
  auto& slots = skeleton.slots();
  for (std::size_t a = 0; a < attachment_timelines.size(); ++a) {
    const auto& tl = attachment_timelines[a];
    Slot& slot = slots[tl.slot];
    if (!cache) {
      const int i = key_from(tl.times, time, none);
      if (i >= 0 && slot.attachment_name != tl.names[i]) skeleton.set_attachment(slot, tl.names[i]);
      continue;
    }
    auto& st = cache->steps[a];
    if (!(st.key >= 0 && st.from <= time && (st.last || time < st.to))) {
      const int i = key_from(tl.times, time, st.key);
      if (i < 0) continue;
      st.last = i + 1 >= static_cast<int>(tl.times.size());
      st.from = tl.times[i];
      st.to = st.last ? st.from : tl.times[i + 1];
      st.name = tl.names[i];
    }
    if (slot.attachment_name != st.name) skeleton.set_attachment(slot, st.name);
  }
  for (const auto& tl : color_timelines) {
    int i = key(tl.times);
    if (i < 0) continue;
    Color c = tl.colors[i];
    if (i + 1 < static_cast<int>(tl.times.size())) {
      const double p = fraction(tl.times[i], tl.times[i + 1], tl.curves[i], time);
      const Color& n = tl.colors[i + 1];
      c.r += static_cast<float>((n.r - c.r) * p);
      c.g += static_cast<float>((n.g - c.g) * p);
      c.b += static_cast<float>((n.b - c.b) * p);
      c.a += static_cast<float>((n.a - c.a) * p);
    }
    slots[tl.slot].color = c;
  }
  if (!draw_order.empty() && time >= draw_order.front().time) {
    const DrawOrderKey* key = &draw_order.front();
    for (const auto& k : draw_order)
      if (k.time <= time) key = &k;
    auto& order = skeleton.draw_order();
    if (key->order.empty()) {
      for (std::size_t s = 0; s < order.size(); ++s) order[s] = static_cast<int>(s);
    } else {
      order = key->order;
    }
  }
}

void Animation::collect_events(double last, double now, std::vector<const Event*>& out) const {
  for (const auto& e : events) {
    if (e.time > now) break;
    if (e.time > last) out.push_back(&e);
  }
}

}  // namespace engine::skeleton
