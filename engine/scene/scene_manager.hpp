#pragma once
// The scene manager. Every place of the game is a scene registered by name with a factory.
// A scene goes through create (once, when first loaded), show (will, did), hide (will, did)
// and destroy (when removed). Its view is a group inside the manager's root group, which the
// renderer draws; the shown scene's view is visible, hidden scenes' views are not.
//
// A scene change runs, in order: the old scene's hide "will", the new scene's show "will",
// the transition, the old scene's hide "did", the new scene's show "did". The current name is
// already the new scene's from its show "will" on. One overlay at a time can be shown over
// the current scene (its parent), modal or not; the parent is told when it has been shown and
// hidden. A hidden overlay is removed. Transitions are tweens on the game clock; touches are
// blocked while one runs. A scene may remove itself in its hide "did".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/fwd.hpp"
#include "engine/tween/tween.hpp"

namespace engine::display {
class Snapshot;
}

namespace engine::scene {

using Json = nlohmann::json;

enum class Phase { will, did };

class Scene;

struct SceneEvent {
  std::string name;  // "create", "show", "hide" or "destroy"
  Phase phase = Phase::did;  // for show and hide
  Json params;               // the params of the change that led here
  Scene* parent = nullptr;   // for an overlay: the scene under it
  bool is_overlay = false;
};

class SceneManager;

class Scene {
 public:
  virtual ~Scene() = default;

  const std::string& name() const { return name_; }
  const display::GroupPtr& view() const { return view_; }
  SceneManager* manager() const { return manager_; }

  virtual void create(const SceneEvent&) {}
  virtual void show(const SceneEvent&) {}
  virtual void hide(const SceneEvent&) {}
  virtual void destroy(const SceneEvent&) {}
  // This scene is the parent of an overlay that has been shown (after its show "did") or
  // hidden (after its hide "did").
  virtual void overlay_shown(Scene& /*overlay*/) {}
  virtual void overlay_hidden(Scene& /*overlay*/) {}

  // Images the scene draws beyond those its view holds when it is made (a panel shown at
  // the end of a game): with them they are read while the scene comes in.
  std::vector<std::string> images;

  // A scene with developer controls of its own sets this; the cheat panel flips
  // `scene_debug_ui_loaded` and calls it with the new value.
  std::function<void(bool shown)> debug_ui;
  bool scene_debug_ui_loaded = false;

  // Listeners of every phase event, run after the scene's own handler.
  using Listener = std::function<void(Scene&, const SceneEvent&)>;
  std::uint64_t add_listener(Listener fn);
  void remove_listener(std::uint64_t id);

 private:
  friend class SceneManager;
  std::string name_;
  display::GroupPtr view_;
  SceneManager* manager_ = nullptr;
  std::vector<std::pair<std::uint64_t, Listener>> listeners_;
  std::uint64_t next_listener_ = 1;
};

using ScenePtr = std::shared_ptr<Scene>;

struct GotoOptions {
  // "", "fade", "crossFade", "fromTop", "fromBottom", "fromLeft", "fromRight", "slideLeft",
  // "slideRight", "zoomInOut", "zoomOutIn"; an unknown name changes at once, with a log line.
  std::string effect;
  double time = 500;  // ms
  Json params;
};

struct OverlayOptions {
  std::string effect;  // as for a scene change; hiding runs the effect backwards
  double time = 500;
  Json params;
  bool is_modal = false;  // touches outside the overlay do not reach the scene under it
};

// closed: a scene or an overlay is off the screen (the scene left, the overlay hidden); what
// is on show from then on is drawn without it. A scene change that fades through a cover or
// cross-fades tells it twice: once the old scene is no longer drawn as itself (under the
// cover, or drawn into the fading picture), and as the transition ends.
enum class HookKind { goto_scene, scene_created, load_scene, remove_scene, overlay_shown, overlay_hidden, closed };

struct HookEvent {
  HookKind kind;
  std::string name;                     // the scene or overlay concerned
  Scene* scene = nullptr;               // scene_created: the new scene, before its create phase
  const GotoOptions* options = nullptr;  // goto_scene
};

class SceneManager {
 public:
  using Factory = std::function<ScenePtr()>;
  SceneManager(Runtime& rt, tween::Tweens& tweens);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  void register_scene(const std::string& name, Factory factory);
  bool has_scene(const std::string& name) const { return factories_.count(name) != 0; }
  std::vector<std::string> scene_names() const;
  // The scenes alive now (created and not yet destroyed), by name.
  std::vector<std::string> loaded_names() const;

  // The group that holds every scene's view; the renderer draws it.
  const display::GroupPtr& root() const { return root_; }

  // False (with a log line) for an unknown scene, the current scene, or a factory that fails;
  // nothing changes then. A transition still running is completed first.
  bool goto_scene(const std::string& name, const GotoOptions& opts = {});
  // Creates a scene without showing it (its create phase runs).
  bool load_scene(const std::string& name, const Json& params = {});
  // Destroys a loaded scene that is neither the current scene nor the overlay.
  bool remove_scene(const std::string& name);
  // Removes every loaded scene but the current one and the overlay; answers how many.
  int remove_hidden();

  bool show_overlay(const std::string& name, const OverlayOptions& opts = {});
  // Hides and removes the overlay; the overlay name is empty from this call on.
  bool hide_overlay(const std::string& effect = {}, double time = 500);

  const std::string& current_name() const { return current_name_; }
  const std::string& previous_name() const { return previous_name_; }
  const std::string& overlay_name() const { return overlay_name_; }
  Scene* current() const { return current_.get(); }
  Scene* overlay() const { return overlay_.get(); }
  Scene* get_scene(const std::string& name) const;  // a loaded scene, or null
  bool in_transition() const { return transition_.active; }

  // Scene variables: values shared between scenes for the run; null when unset.
  void set_variable(const std::string& name, Json value) { variables_[name] = std::move(value); }
  Json get_variable(const std::string& name) const;

  // Hooks run in the order added: goto_scene before the change (after the name was checked),
  // scene_created when a factory has made a scene, load_scene and remove_scene before those
  // operations, overlay_shown and overlay_hidden at the end of show_overlay and hide_overlay.
  std::uint64_t add_hook(HookKind kind, std::function<void(const HookEvent&)> fn);
  void remove_hook(std::uint64_t id);

 private:
  struct Transition {
    bool active = false;
    std::uint64_t serial = 0;
    int pending = 0;
    ScenePtr from, to;  // for an overlay: to is the overlay (shown or hidden)
    bool overlay = false, hiding = false;
    std::string overlay_name;
    std::vector<tween::TweenId> tweens;
  };
  ScenePtr load(const std::string& name, const Json& params);
  void send(Scene& s, const SceneEvent& e);
  void run_hooks(const HookEvent& e);
  void begin(Transition t, const std::string& effect, double time);
  bool animate(const std::string& effect, double time);
  void fade_through_cover(double time, bool uncover = false);
  void fade_picture(const display::GroupPtr& view, double time, double from, double to, bool live);
  void restore_faded_view(display::Node* above);
  void finish_transition();
  // Tells the hooks that the old scene of the change under way is no longer drawn as itself.
  void left_behind();
  void block_touches(display::NodePtr& slot, bool on);
  void tell_parent(Scene& parent, Scene& overlay, bool shown);
  static void reset_view(display::Node& v);

  Runtime& rt_;
  tween::Tweens& tweens_;
  display::GroupPtr root_;
  display::NodePtr fade_cover_;  // over the scenes while a scene change fades
  // The old scene as one picture over the new one while a scene change cross-fades, or an
  // overlay fading in or out; the view lies in its group until the end.
  std::shared_ptr<display::Snapshot> fade_picture_;
  std::map<std::string, Factory> factories_;
  std::map<std::string, ScenePtr> loaded_;
  ScenePtr current_, overlay_;
  Json current_params_;
  std::string current_name_, previous_name_, overlay_name_;
  display::NodePtr modal_blocker_, transition_blocker_;
  Json variables_ = Json::object();
  Transition transition_;
  std::uint64_t serial_ = 0;
  struct Hook {
    std::uint64_t id;
    HookKind kind;
    std::function<void(const HookEvent&)> fn;
  };
  std::vector<Hook> hooks_;
  std::uint64_t next_hook_ = 1;
};

}  // namespace engine::scene
