#pragma once
// For tests of cached groups in a whole scene: what keeps a cached group from its picture.
// Take the looks of every cached group's objects before a frame, draw it, and ask which
// objects changed (the deepest ones) or hold what no picture can show.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/render/renderer.hpp"

namespace engine::testing {

class CacheProbe {
 public:
  // The visible cached groups under `root`, found now.
  explicit CacheProbe(display::Group& root) { find(root); }
  bool empty() const { return groups_.empty(); }
  // Off: the groups found draw plainly, as if they were not cached; on: cached again.
  void set_cached(bool on) {
    for (auto* g : groups_) g->cached = on;
  }
  std::size_t size() const { return groups_.size(); }

  // What a run of frames showed: the objects of one frame drawn with these groups plain, then
  // over `frames` frames with them cached, the pictures drawn again and the frames that drew
  // fewer objects than the plain one. `draw` draws a frame and answers its figures; the
  // changes of every frame that drew a picture again are noted.
  struct Run {
    int plain_objects = 0, redraws = 0, fewer = 0;
  };
  template <class Draw>
  Run run(int frames, Draw draw) {
    Run r;
    set_cached(false);
    r.plain_objects = draw().objects;
    set_cached(true);
    for (int i = 0; i < 3; ++i) draw();  // the pictures are made
    for (int i = 0; i < frames; ++i) {
      take();
      const render::RenderStats& s = draw();
      r.redraws += s.cache_redraws;
      r.fewer += s.objects < r.plain_objects;
      if (s.cache_redraws > 0) note();
    }
    return r;
  }

  // The looks of now, to compare with after the frame.
  void take() {
    before_ = looks();
  }
  // Notes the objects that changed since `take`, each as its path of names from its cached
  // group, marked "(no picture)" where no picture can show it and "(blends)" where it blends.
  void note() {
    const auto after = looks();
    for (const auto& [path, look] : after) {
      if (!changed(path, look)) continue;
      bool deeper = false;  // a changed object below this one names the change better
      for (auto j = after.upper_bound(path); j != after.end() && j->first.rfind(path + "/", 0) == 0; ++j)
        if (changed(j->first, j->second)) deeper = true;
      if (!deeper) noted_.insert(path + (look.cacheable ? "" : " (no picture)") + (look.blends ? " (blends)" : ""));
    }
  }
  // Every object noted, once each.
  std::string report() const {
    std::string out;
    for (const auto& n : noted_) out += "\n  " + n;
    return out;
  }

 private:
  using Looks = std::map<std::string, render::Look>;
  void find(display::Node& n) {
    auto* g = dynamic_cast<display::Group*>(&n);
    if (!g || !n.is_visible) return;
    if (g->cached) groups_.push_back(g);
    for (const auto& c : g->children()) find(*c);
  }
  static void walk(const display::Node& n, const std::string& path, Looks& out) {
    out[path] = render::look_of(n);
    if (auto* g = dynamic_cast<const display::Group*>(&n))
      for (std::size_t i = 0; i < g->num_children(); ++i) {
        const display::Node& c = *g->child(i);
        walk(c, path + "/" + (c.name.empty() ? "#" + std::to_string(i) : c.name), out);
      }
  }
  Looks looks() const {
    Looks out;
    for (std::size_t i = 0; i < groups_.size(); ++i)
      walk(*groups_[i], std::to_string(i) + ":" + (groups_[i]->name.empty() ? "group" : groups_[i]->name), out);
    return out;
  }
  bool changed(const std::string& path, const render::Look& look) const {
    auto it = before_.find(path);
    return it == before_.end() || it->second.digest != look.digest || !look.cacheable;
  }
  std::vector<display::Group*> groups_;
  Looks before_;
  std::set<std::string> noted_;
};

}  // namespace engine::testing
