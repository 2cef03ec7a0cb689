#pragma once
// The nose close-up, "spa_nose_minigame": a modal overlay over the nose-care room in which the
// magnified nose is cleaned with four tools in turn (the pump sucks the two bubbles, the shaver
// cuts the hairs, the tweezers take the bugs to a shelf, the spray rinses three times). The
// sneeze, the splash and the white fade end it, and the room below is called back.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/character/lib_object_spine.hpp"
#include "game/spa/spa_frame.hpp"

namespace game::spa {

class NoseGame;

// A bug of a nostril: it hops into view and drops back until the tweezers take it. It is a
// skeleton with two clips ("animation" one hop, "dead" the wriggle of a taken bug) played on
// track 0 without mixing; the nose advances it once a frame.
class NoseBug : public lib_object::LibObject {
 public:
  int side = -1;
  bool picked = false;
  bool stopped = false;
  double dead_time = 0;
  std::shared_ptr<lib_object_spine::SpineObject> spine;
  // Reads the skeleton and poses it once.
  void load();
  // Sets the clip named name on track 0 from its start, replacing what plays.
  void setAnimation(const std::string& name, bool loop);
  // Advances the clip by dt seconds and poses the skeleton.
  void update(double dt);
  // The clip on track 0, or "" when none.
  std::string clip() const;
};

class MagnifiedNose : public lib_object::LibObject {
 public:
  std::vector<std::shared_ptr<NoseBug>> bugs;
  std::vector<lib_object::NodePtr> hairs;
  // The bubbles' breathing loops, each restarting itself at its end while the nose lives.
  std::vector<std::shared_ptr<std::function<void()>>> breathing;
  // The hair search of one nostril (sign −1 left, +1 right) with n hairs.
  void place_hairs(int sign, int n);
  std::shared_ptr<NoseBug> new_bug(double x, double y);
  void hop(const std::shared_ptr<NoseBug>& bug);
  void destroy() override;

 private:
  std::uint64_t frame_listener_ = 0;
  double last_frame_ = -1;
  friend std::shared_ptr<MagnifiedNose> add_nose(NoseGame& game);
};

// True when the foot point lies inside a rim circle and inside no hole circle of the nostril.
bool in_rim_band(int sign, double x, double y);
// The skin colour row for a fur colour (11 and anything outside 1..10 read as 1).
Json skin_row(int fur);

class NoseTool : public lib_object::LibObject {
 public:
  std::string type;
  double grab_x = 0, grab_y = 0;
  std::optional<int> progress;
  bool snapped = false;
  bool moving = false;
  bool picked = false;  // the tweezers hold a bug
  double last_hint = -1e9;
  std::optional<std::pair<double, double>> wanted;  // where the finger wants the pump while it sucks
  bool finger_down = false;
  int touch_id = 0;
};

class NoseGame : public lib_object::LibObject {
 public:
  std::string current_step = "pump";
  bool is_cured = false;
  std::optional<int> run_channel, cut_channel;

  std::shared_ptr<MagnifiedNose> nose() const;
  std::shared_ptr<NoseTool> tool(const std::string& type) const;
  // The nose centre N in the close-up's coordinates.
  double nx() const;
  double ny() const;
  void show_hint(const std::string& step = "");
  void bounce_tool(const std::shared_ptr<NoseTool>& t);
  bool tool_touch(const std::shared_ptr<NoseTool>& t, const engine::TouchEvent& e);
  void put_back(const std::shared_ptr<NoseTool>& t);
  void glide_home(const std::shared_ptr<NoseTool>& t);
  // The four tools' places from the view, when it is built and after a change of shape.
  void lay_out_tools();
  void pump_drag(const std::shared_ptr<NoseTool>& t);
  void shaver_drag(const std::shared_ptr<NoseTool>& t);
  void tweezers_drag(const std::shared_ptr<NoseTool>& t);
  void spray_drag(const std::shared_ptr<NoseTool>& t);
  void open_tweezers(bool open);
  void shelf_in(bool in);
  void finale();
  void destroy() override;
  std::function<void()> hide_overlay;

 private:
  void suck(const std::shared_ptr<NoseTool>& t, const lib_object::NodePtr& bubble);
  void spray_once(const std::shared_ptr<NoseTool>& t, int n, double step);
};

std::shared_ptr<NoseGame> new_nose_minigame();

class SpaNoseMinigame : public SpaScene {
 public:
  SpaNoseMinigame();
  std::shared_ptr<NoseGame> game() const { return std::static_pointer_cast<NoseGame>(scene_object); }
  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;

 protected:
  lib_object::ObjectPtr construct() override;

 private:
  bool cured_ = false;
};

void register_nose_minigame(engine::scene::SceneManager& composer);

}  // namespace game::spa
