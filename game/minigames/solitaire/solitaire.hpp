#pragma once
// Solitaire: six columns of six cards, their top cards face up; a top card one rank above or
// below the pile card goes onto the pile (ace and king fit each other, jokers fit anything),
// and the 17-card deck turns its next card onto the pile when nothing fits. The deal is won
// when the columns are empty and stuck when the deck is empty and nothing fits.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_solitaire {

constexpr int kColumns = 6;
constexpr int kDeckSize = 17;

struct Card {
  int color = 0;   // 0 a joker, 1 to 4 the suits
  int number = 0;  // 1 (ace) to 13 (king); jokers 1, 2 and 3 (the continue's)
  std::string key() const { return "card_" + std::to_string(color) + "_" + std::to_string(number); }
  bool operator==(const Card&) const = default;
};

// Whether card a may go onto the pile card b.
bool fits(const Card& a, const Card& b);
// The face picture's name: "joker", "a", "2".."10", "j", "q", "k".
std::string face_name(const Card& c);

struct Deal {
  std::vector<Card> draw_deck;                           // the last is drawn next
  std::array<std::vector<Card>, kColumns> field_deck;    // each column back to front
  Card play_card;
  int design = 1;
};
// The pack of 54 in order, shuffled, dealt: 17 to the deck, 6 x 6 to the columns, 1 to the pile.
Deal deal(engine::Random& random);
// Whether the deal goes on: the deck holds cards, or a column's top card fits the pile.
bool can_go_on(const std::vector<Card>& deck, const std::array<std::vector<Card>, kColumns>& field, const Card& pile);
// The points of a good move: 5 + 5 (combo - 1), 30 more for a row done, 300 and 15 a card
// left in the deck for the deal won.
int move_points(int combo, bool row_done, bool won, int cards_left);

class MinigameSolitaire : public lib_object::LibObject {
 public:
  MinigameSolitaire();
  void create();

  // The frame's callbacks.
  void pause_callback();
  void death_callback();
  void continue_callback();

  void draw();                     // a touch on the deck
  void play(int column);           // a touch on a column's top card
  void show_hints();
  bool game_over_check();          // the stuck test; true when the deal goes on
  void give_score(bool row_done, bool won);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  std::vector<Card> draw_deck;
  std::array<std::vector<Card>, kColumns> field_deck;
  Card play_card;
  bool paused = false;
  bool input_blocked = false;
  bool drawing = false;
  int wrong_taps = 0;
  int combo = 0;
  double total_score = 0;
  int design = 1;
  std::vector<std::string> sounds_played;
  bool encouraged_recently = false;
  int win_cards_left = -1;  // set when the deal is won

 private:
  std::shared_ptr<lib_object::LibObject> new_card(const Card& c);
  void set_card(const std::string& key, const std::string& state);
  void init_level_images();
  void build_floor();
  void turn_up(const std::string& key, double delay, bool touchable_after);
  void win();
  void sound(const std::string& name, std::optional<double> volume = std::nullopt);
  void notice(const std::string& text, double delay, double y_offset, double size, double stay, double rise);
  void update_counter();
  std::shared_ptr<engine::display::Group> deck_group_;
  bool joker_made_ = false;
};

using MinigameSolitairePtr = std::shared_ptr<MinigameSolitaire>;
MinigameSolitairePtr new_minigame_solitaire();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_solitaire
