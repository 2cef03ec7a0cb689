/*
 * Keeps a table of fill effects by name and puts one of them on a node. The registry holds the
 * shader text, ranges and defaults, while a node takes just the name and its own flat list of
 * parameter values from defaults(). A change to the table also raises version_, so a holder of
 * compiled programs can compare numbers to see that they are stale.
 */
#include "engine/display/effects.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/display/node.hpp"

namespace engine::display {

static log::Logger LOG{"DISPLAY"};

// A colour parameter spreads into three keys: one called tint gives tint.r, tint.g and tint.b, the
// same keys param_of() accepts.
std::vector<std::pair<std::string, double>> EffectDef::defaults() const {
  std::vector<std::pair<std::string, double>> out;
  for (auto& p : params) {
    if (p.size == 3) {
      for (int k = 0; k < 3; ++k) out.emplace_back(p.name + "." + "rgb"[k], p.value[std::size_t(k)]);
    } else {
      out.emplace_back(p.name, p.value[0]);
    }
  }
  return out;
}

const EffectParam* EffectDef::param_of(const std::string& key) const {
  for (auto& p : params) {
    // The length is tested first, so the index at the dot stays inside the key.
    const bool match = p.size == 3 ? key.size() == p.name.size() + 2 && key.starts_with(p.name) &&
                                         key[p.name.size()] == '.' && std::string_view("rgb").find(key.back()) != std::string_view::npos
                                   : key == p.name;
    if (match) return &p;
  }
  return nullptr;
}

// An unknown key leaves v as it was; a blurSize of 100 comes back as 64.
bool EffectDef::clamp(const std::string& key, double& v) const {
  const EffectParam* p = param_of(key);
  if (p) v = std::clamp(v, p->min, p->max);
  return p != nullptr;
}

EffectRegistry& EffectRegistry::shared() {
  static EffectRegistry r;
  return r;
}

EffectRegistry::EffectRegistry() {
  add({"filter.grayscale", R"(
vec4 kernel(vec2 uv) {
  vec4 c = tex(uv);
  float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  return vec4(vec3(l), c.a);
})", "", {}, false});
  // The red weights add up to 1.351, so the sum is capped at alpha to stay a valid premultiplied
  // colour.
  add({"filter.sepia", R"(
vec4 kernel(vec2 uv) {
  vec4 c = tex(uv);
  vec3 s = vec3(dot(c.rgb, vec3(0.393, 0.769, 0.189)), dot(c.rgb, vec3(0.349, 0.686, 0.168)),
                dot(c.rgb, vec3(0.272, 0.534, 0.131)));
  return vec4(mix(c.rgb, min(s, vec3(c.a)), intensity), c.a);
})", "", {{"intensity", 1, {1, 0, 0}, 0, 1}}, false});
  // Scaling by alpha keeps transparent pixels transparent: at alpha 0.5 an intensity of 0.2 adds
  // 0.1.
  add({"filter.brightness", R"(
vec4 kernel(vec2 uv) {
  vec4 c = tex(uv);
  return vec4(clamp(c.rgb + intensity * c.a, 0.0, c.a), c.a);
})", "", {{"intensity", 1, {0, 0, 0}, -1, 1}}, false});
  add({"filter.colorChannelOffset", R"(
vec4 kernel(vec2 uv) {
  vec2 d = vec2(xTexels, yTexels) * u_texel;
  vec4 r = tex(uv + d), g = tex(uv), b = tex(uv - d);
  return vec4(r.r, g.g, b.b, max(max(r.a, g.a), b.a));
})", "", {{"xTexels", 1, {8, 0, 0}, -100, 100}, {"yTexels", 1, {8, 0, 0}, -100, 100}}, false});
  // Takes 81 samples, 9 by 9. A blurSize of 8 spaces them 2 texels apart, reaching 8 each way, and
  // dividing by the summed weights keeps the brightness.
  add({"filter.blurGaussian", R"(
vec4 kernel(vec2 uv) {
  vec4 sum = vec4(0.0);
  float total = 0.0;
  float step = max(blurSize, 1.0) / 4.0;
  for (int i = -4; i <= 4; ++i)
    for (int j = -4; j <= 4; ++j) {
      vec2 o = vec2(float(i), float(j)) * step;
      float w = exp(-dot(o, o) / (2.0 * sigma * sigma));
      sum += tex(uv + o * u_texel) * w;
      total += w;
    }
  return sum / total;
})", "", {{"blurSize", 1, {8, 0, 0}, 1, 64}, {"sigma", 1, {8, 0, 0}, 0.5, 64}}, false});
}

bool EffectRegistry::add(EffectDef def) {
  if (def.name.empty() || def.fragment.empty()) {
    LOG.always("effect without a name or kernel ignored");
    return false;
  }
  std::string n = def.name;
  defs_[n] = std::move(def);
  ++version_;
  return true;
}

std::vector<std::string> EffectRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, def] : defs_) out.push_back(name);
  return out;
}

const EffectDef* EffectRegistry::find(const std::string& name) const {
  auto it = defs_.find(name);
  return it == defs_.end() ? nullptr : &it->second;
}

void EffectRegistry::remove(const std::string& name) {
  if (defs_.erase(name)) ++version_;
}

// Earlier parameter values are lost, even when the same effect is set again.
void Node::set_effect(const std::string& name) {
  if (name.empty()) {
    effect = EffectSetting{};
    return;
  }
  const EffectDef* d = EffectRegistry::shared().find(name);
  if (!d) {
    LOG("unknown effect " + name);
    effect = EffectSetting{};
    return;
  }
  effect.name = name;
  effect.params = d->defaults();
}

}  // namespace engine::display
