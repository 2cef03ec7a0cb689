#pragma once
// The frame the three recipe scenes share: the scene module (music, screen view, the back key,
// leaving to the kitchen) and the cooking scene object, a base object that holds the whole
// worktop with its layers, the step fields `current_step` and `is_busy`, the kitchen-coloured
// backdrop, the particle presets, the hint bouncer, the progress bars and the home and next
// buttons. A recipe derives from the object and builds its own ingredients.
//
// The tables are assets/data/cooking/cooking_frame.json.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/containers.hpp"
#include "engine/display/node.hpp"
#include "engine/particles/kit.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"

namespace game::cooking {

using Json = nlohmann::json;
using engine::display::GroupPtr;
using engine::display::NodePtr;

// A table of the recipes under assets/ ("data/cooking/x.json"), read once; empty when it is
// missing or does not parse.
const Json& table(const std::string& file);
// The frame's table.
const Json& frame_def();

// The worktop colour (0..1) of a kitchen furniture variant. Rows 1 to 10; a missing variant,
// or one the table has no row for, takes row 1.
std::array<double, 3> furniture_color(const Json* variant);

// The app's clock in ms.
double now_ms();
long long random(long long a, long long b);
// A display object's running tween, the field `transition`.
bool is_tweening(const engine::display::Node& n);
// The global per-frame timer delay in ms.
double frame_time();
// The particle kit the presets drive.
engine::particles::Kit& kit();
// The straight-line distance between two objects' origins, in content units.
double distance(const engine::display::Node& a, const engine::display::Node& b);
// The text with its first "{key}" filled in.
std::string fill_in(std::string text, const std::string& key, const std::string& value);
// A number of a table row, or the fallback.
double row_number(const Json& row, const char* key, double fallback = 0);
// Where a node's origin is in content units.
void content_position(const engine::display::Node& n, double& x, double& y);
// Moves a node into another group, keeping its place on the screen.
void reparent(const NodePtr& node, const GroupPtr& into, std::optional<std::size_t> index = std::nullopt);

// A picture of settled worktop objects (spread dabs, flour piles). Copies of them are painted
// once into its texture and the picture is drawn in their place, one quad a frame instead of
// one per object. The objects themselves stay in the group, hidden but still taking touches,
// giving the group its size and keeping their fields for the game to read. The picture takes
// no touches and adds nothing to its group's bounds.
class SettledPicture : public engine::display::Snapshot {
 public:
  SettledPicture(double w, double h);
  Bounds bounds_under(const engine::display::Affine& t) const override;
  std::weak_ptr<Node> first;  // the first object painted in; its box stands for the picture's
};

// Paints `object`, a settled image in `group`, into the picture directly under it when it fits
// there, else into a new one put there covering x0..x1, y0..y1 of the group's units; hides the
// object and keeps it under the picture. False when the object is not a plain shown image or
// does not fit: it stays as it is and is drawn as before.
bool settle_into_picture(engine::display::Group& group, const NodePtr& object, double x0, double y0, double x1,
                         double y1);

// A tween with its end: linear unless an easing is named, 500 ms when no time is given. Written
// as {time, delay, easing, iterations, done}, any tail left out.
struct Move {
  Move(double time = 500, double delay = 0, std::string easing = {}, int iterations = 1, std::function<void()> done = {})
      : time(time), delay(delay), easing(std::move(easing)), iterations(iterations), done(std::move(done)) {}
  double time;
  double delay;
  std::string easing;
  int iterations;
  std::function<void()> done;
};

class CookingSceneObject : public lib_object::LibObject {
 public:
  explicit CookingSceneObject(std::string scene_name);

  const std::string scene_name;
  const Json& recipe() const { return recipe_; }

  std::string current_step = "flour";
  bool is_busy = false;
  int loop_channel = 0;

  // The next step: kept in `current_step`, with a breadcrumb line for error reports.
  void step_to(const std::string& step);
  // True once home or next was pressed; neither acts again.
  bool is_pressed() const;

  // The build, in the frame's order; new_cooking_scene_object calls it once.
  void build();

  // ---- what the steps use ----
  // The hint bouncer, given the `type` of the item just touched (none after a step change).
  void show_hint(const std::optional<std::string>& type = std::nullopt);
  // The hint target of a step: the group of that name, else the recipe's extra target.
  virtual NodePtr hint_target(const std::string& step) const;
  void init_progress_bar(bool show);
  void init_color_progress_bar(bool show);
  void show_progress_bar(bool show);
  // A bitmap mask of path (no extension), its "-hd" form at half scale on a dense display.
  void apply_mask(engine::display::Node& object, const std::string& path, std::optional<double> offset_x = std::nullopt);
  // Cancels the object's running tween (`transition`), starts the new one and keeps it there.
  void tween_to(const NodePtr& object, engine::tween::Props props, Move m = {});
  void cancel_tween(const NodePtr& object);
  // An untracked tween (several at once on one object, or a slot of the scene object's).
  engine::tween::TweenId tween(const NodePtr& object, engine::tween::Props props, Move m = {},
                               const std::string& slot = "");
  // A timer owned by the scene object under a name (cancelled first when it runs); iterations 0 repeats.
  void start_timer(const std::string& name, double ms, std::function<void(int count)> fn, int iterations = 1);
  bool has_timer(const std::string& name) const;
  void play_loop_sound(const std::string& name);
  void stop_loop_sound();
  // Fades the loop channel out and forgets it.
  void fade_loop_sound(double ms);
  void cooking_log(const std::string& text) const;
  // The particle presets by their short name ("flour", "milk", ...): made, or with destroy, removed.
  void init_preset(const std::string& preset, bool destroy = false);
  void init_flour_particles(bool destroy = false) { init_preset("flour", destroy); }
  void init_milk_particles(bool destroy = false) { init_preset("milk", destroy); }
  void init_water_particles(bool destroy = false) { init_preset("water", destroy); }
  void init_mixture_particles(bool destroy = false);
  void init_smoke_particles(bool destroy = false) { init_preset("smoke", destroy); }
  void init_desk_flour_particles(bool destroy = false) { init_preset("desk_flour", destroy); }

  NodePtr item(const std::string& key) const;
  GroupPtr group(const std::string& key) const;
  GroupPtr layer(const std::string& key) const;

  // An image of a table row ({name, image, width, height, x, y, scale, rotation, alpha,
  // visible, blend, anchor_x, anchor_y}), in the group and kept in `items` by its name.
  NodePtr add_row_image(const Json& row, engine::display::Group& parent, const std::string& name = "");
  // A named group in a parent, kept in `groups`.
  GroupPtr add_named_group(const std::string& name, engine::display::Group& parent, double x = 0, double y = 0);
  // "shared/x.png" -> the shared folder's "x.png"; the recipe's own folders likewise.
  std::string image_path(const std::string& name) const;
  // The visible area's edges.
  static double left();
  static double top();
  static double right();
  static double bottom();
  static double visible_width();
  // A plain colour over the whole view, kept over it at any shape of the window.
  std::shared_ptr<engine::display::Rect> cover_view(const std::string& name, const std::array<double, 3>& colour, engine::display::Group& parent);

  // Flour splashed round the bowl by a stir: the image `mix_flour_<n>` of the row, in a sector
  // (1 to 11) not in `sectors`, at radii drawn from the two ranges, fading in; at `index` of
  // the group, or on top.
  NodePtr flour_splash(const Json& row, const GroupPtr& into, int n, std::vector<int>& sectors, std::array<int, 4> radii,
                       std::optional<std::size_t> index = std::nullopt);

  // The two buttons' releases.
  void press_home();
  void press_next();

 protected:
  // A recipe's own parts of the build.
  virtual void build_ingredients() {}
  virtual void build_cooker() {}
  virtual void build_toppings() {}
  // Runs first when next is pressed (the pancake rolls up).
  virtual void before_finish() {}
  // Folders of the recipe ("mixture" -> its folder).
  virtual std::string folder_of(const std::string& key) const;

 private:
  void add_buttons();
  void hint_tick();
  void bounce_target(const NodePtr& target);
  void leave();
  Json recipe_;
};
using CookingSceneObjectPtr = std::shared_ptr<CookingSceneObject>;

// Every bounce of the frame: times and scales, on the object's `transition`.
void bounce(const NodePtr& object, std::vector<double> times, std::vector<double> scales,
            std::function<void()> callback = nullptr);

// The scene of one recipe. `make` builds the recipe's scene object.
class CookingScene : public GameScene {
 public:
  using Factory = std::function<CookingSceneObjectPtr()>;
  explicit CookingScene(Factory make) : make_(std::move(make)) {}
  bool is_loaded = false;
  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  // Destroys the object held, builds a new one and inserts it into the view.
  void rebuild_scene_object();
  const CookingSceneObjectPtr& scene_object() const { return object_; }

 private:
  Factory make_;
  CookingSceneObjectPtr object_;
};

// The scene object of the recipe scene now shown, or null.
CookingSceneObjectPtr current_scene_object();

// The recipe scenes built so far; the others keep their stand-ins.
void register_cooking_scenes(engine::scene::SceneManager& composer);

}  // namespace game::cooking
