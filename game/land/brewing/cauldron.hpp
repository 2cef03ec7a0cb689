#pragma once
// The cauldron by the potion tree: three ingredients that make a recipe cook over the wood
// fire for the recipe's time (only while the fire burns and the cauldron is on screen); a mix
// that fits no recipe explodes once the fire burns; a finished potion is collected by a touch
// and joins the food stock. Contents, fire and cooking clock live in the game data, so brewing
// goes on across visits: the time between storing the clock and the next start counts as
// burning time.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/land/brewing/brewing_data.hpp"
#include "game/land/land_world.hpp"
#include "game/land/objects/distance_loop.hpp"

namespace game::land::brewing {

class RecipeHint;

class Cauldron : public Behaviour {
 public:
  std::vector<int> whats_cooking;
  bool is_cooking = false, is_cooked = false;
  std::optional<int> recipe_id;
  double cook_time = 0;  // seconds left when the clock last started or resumed
  bool is_burning = false, gonna_blow = false, is_shown = false;
  bool is_loading = false, setting_fire = false;

  Cauldron(World& world, MapObject& object);
  ~Cauldron() override;

  void add_ingredient(int id, const std::function<void()>& callback = {}, bool silent = false);
  Match check_recipe() const { return brewing::check_recipe(whats_cooking); }
  void check_ingredients(const Ingredient* ingredient, double explosion_delay_ms);
  void start_cooking(int recipe_index, bool running = true);
  void finish_cooking();
  void set_fire(bool on, bool instant = false, bool dont_save = false);
  void burn();
  // The touch of the map action; `part` is the touched part's name.
  void collect_potion(const std::string& part);
  void load();
  // Makes, shows and updates the hint; no result: only shows or hides it.
  void recipe_hint(const std::optional<Match>& match = std::nullopt);
  void check_sounds(std::optional<double> fade_ms = std::nullopt);
  void show_hook(bool internal);
  void hide_hook(bool internal);
  void on_destroy();

  std::shared_ptr<RecipeHint> hint() const { return hint_; }
  DistanceLoop& loops() { return *loops_; }
  std::shared_ptr<MapObject> object() const { return self_.lock(); }
  // The object's destroy hook before this one's; run last.
  std::function<void()> orig_on_destroy;

 private:
  void explode();
  void collect();
  void fly_potion(int potion_id);
  void bubbles(bool play, std::optional<int> kind = std::nullopt, bool clear = false, bool stop = false);
  void run_preset(const std::string& preset, double above_foot, const std::string& layer, bool play, bool stop = false);
  bool on_screen() const;
  void pet_reacts(const std::string& action) const;

  std::weak_ptr<MapObject> self_;
  std::weak_ptr<World> world_;
  std::unique_ptr<DistanceLoop> loops_;
  std::shared_ptr<RecipeHint> hint_, old_hint_;
};

// The cauldron of a map object, or null.
std::shared_ptr<Cauldron> cauldron_of(const MapObject* object);

void add_cauldron_functions(World& world, MapObject& object);

}  // namespace game::land::brewing
