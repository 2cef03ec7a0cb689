#pragma once
// What the pie and the pizza share on their worktop: the objects carried to a target (the
// flour bag, the jar, the filling bowls, the dough ball), the flour poured into the large bowl,
// the milk or water poured after it, and the spoon that stirs both into a dough ball.
// Each recipe names its objects in its own table and says what happens once a step is done.
#include <map>
#include <string>
#include <vector>

#include "game/cooking/cooking_frame.hpp"

namespace game::cooking {

class DoughRecipe : public CookingSceneObject {
 public:
  using CookingSceneObject::CookingSceneObject;

  // The spoon's stirring state (the fields of the spoon group, kept here for the tests too).
  int mixing_progress = 0;
  int splash_count = 0;
  std::vector<int> sectors_used;
  bool moving = false;

  // The handlers: an object carried to its target (common drag) and the spoon.
  bool touch_carried(const GroupPtr& g, const engine::TouchEvent& e);
  bool touch_spoon(const engine::TouchEvent& e);
  // The dough ball, taken out of the bowl in step "dough" and carried to the target: it grows
  // by `grow` while held, and `landed` runs once it is within 50 of the target.
  struct BallDrag {
    std::string target;
    engine::tween::Props grow;
    Move grow_move;
    std::function<void(const NodePtr& ball, const GroupPtr& target)> dropped;
  };
  bool touch_ball(const engine::TouchEvent& e, const BallDrag& d);
  // A ball (or a piece) whose part is over takes no more touches.
  static void stop_listening(const NodePtr& n);

  // The finger holding an object, or -1.
  int touch_of(const engine::display::Node& n) const;
  // The group of a table row with its children, in the parent, kept in `groups`.
  GroupPtr make_group(const std::string& key, const Json& row, engine::display::Group& parent);
  // Adds a touch listener that calls the handler while the object lives.
  template <class Self>
  std::uint64_t listen(const std::shared_ptr<engine::display::Node>& n,
                       bool (Self::*handler)(const GroupPtr&, const engine::TouchEvent&)) {
    std::weak_ptr<Self> ws = std::static_pointer_cast<Self>(shared_from_this());
    std::weak_ptr<engine::display::Group> wg = std::dynamic_pointer_cast<engine::display::Group>(n);
    return n->add_touch_listener([ws, wg, handler](const engine::TouchEvent& e) {
      auto s = ws.lock();
      auto g = wg.lock();
      return !s || s->destroyed() || !g || ((*s).*handler)(g, e);
    });
  }
  // Half the height of a group's contents, unturned and unscaled (width with `across`).
  static double half_contents(const engine::display::Group& g, bool across = false);
  // Flies a used tool just beyond the top edge at scale 1, with "cook_stuff_fly".
  void fly_off(const GroupPtr& g, double ms, double delay, std::function<void()> done, bool across = false,
               std::optional<double> rotation = std::nullopt);
  // Glides an object home at scale 1 (rotation 0 or the given one), "cook_on_table" on arrival.
  void glide_home(const GroupPtr& g, double ms, std::optional<double> rotation, std::function<void()> done = nullptr);
  // Starts the work sound looping on `loop_channel` unless it already plays.
  void loop_work_sound(const std::string& name);
  bool loop_playing() const;

 protected:
  // ---- what a recipe fills in ----
  // The step an object serves, its drop test and what its drop starts.
  virtual bool drop_test(const GroupPtr& g) = 0;
  virtual void drop(const GroupPtr& g) = 0;
  // A carried object's home is taken (rule of the filling bowls; by default at the first touch).
  virtual void take_home(const GroupPtr& g);
  // The shadow that fades while an object is carried.
  virtual NodePtr shadow_of(const GroupPtr& g) const;
  // Whether a carried object grows while held, and whether it turns back upright at home.
  virtual bool grows_when_held(const GroupPtr&) const { return true; }
  virtual bool upright_at_home(const GroupPtr& g) const;
  // A let-go that is not a drop (the bag also shows its resting image again).
  virtual void on_let_go(const GroupPtr& g);

  // The flour poured from the bag into the bowl; then `done` runs with the bag over the bowl.
  void pour_flour(const GroupPtr& bag, double heap_scale, std::function<void()> done);
  // The liquid poured from the jar: "milk" or "water".
  struct Pour {
    std::string liquid;      // "milk" or "water": the items are named after it
    std::string emitter;     // "milkEmmiter" or "WaterEmmiter"
    std::string surface;     // the image that fills the bowl
    double mask_to = 1.15;   // the mask's end, times its base scale
    double fade1_alpha = 1, fade2_alpha = -1;  // the surface's alpha after each fade (-1: unchanged)
    std::function<void()> done;  // with the jar empty, before it flies off
    std::function<void()> gone;  // off screen
  };
  void pour_liquid(const GroupPtr& jar, const Pour& p);

  // The spoon: its grip, the look of the bowl for a count, and what happens at 100 and on release.
  virtual void bowl_look(int p) = 0;
  virtual void stir_done() = 0;
  virtual void spoon_let_go() = 0;
  // One flour splash of the stir (ten in a full stir).
  virtual void add_splash() = 0;
  // The dough ball in the bowl, shown when the stir starts.
  virtual std::string dough_ball() const = 0;
  // The flour in the bowl turning in with the count p, and its highlight coming up.
  void flour_look(int p);
  // The stir done: the liquid and the flour fade, the dough ball comes to the middle, the bar
  // hides and the next step begins.
  void dough_mixed(const std::string& liquid_group, const std::string& next_step);
  // A flour splash at the count (ten in a full stir) in the group, round the bowl at the radii.
  void flour_splash(const engine::display::GroupPtr& into, int r1_min, int r1_max, int r2_min, int r2_max);

  // The finger on each held object and its grab offset (finger minus object).
  std::map<const engine::display::Node*, int> touches_;
  std::map<const engine::display::Node*, std::pair<double, double>> offsets_;

 private:
  void stir_tick();
  double finger_x_ = 0, finger_y_ = 0;
  double grip_start_x_ = 0, grip_start_y_ = 0;
};

}  // namespace game::cooking
