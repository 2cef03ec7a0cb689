#pragma once
// The parental gate: every hand-off to a web or store page asks a parent first. A dialog
// asks for the sum of two numbers, typed on a keypad; only the right answer calls the
// caller back. One dialog at a time, over whatever is on screen. With the setting
// `parental_gate` off every request passes at once and nothing is shown.
//
// `show_dialog` is the one way in.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/lib_object.hpp"

namespace game::parental_gate {

struct Params {
  std::function<void()> success_callback;
  std::function<void()> fail_callback;
  bool inapp_mode = false;  // a purchase asks: also gated by `parental_gate_inapp`
};

// The question: a + b = s, with no carry and b at least 1.
struct Question {
  int a = 0, b = 0, s = 0;
};
// Draws a question from the game's random source.
Question new_question();

// The keypad's rows, left to right ("" where a row has no key; "back" deletes).
const std::vector<std::vector<std::string>>& keypad();
// One counted key press on the typed digits: a digit is appended while fewer than two are
// typed, "back" removes the last one.
void press(std::vector<int>& input, const std::string& key);
// The typed digits read as a decimal number; -1 when none are typed.
int typed_value(const std::vector<int>& input);

// Wrong answers in a row after which the gate shuts: it stays shut for kFirstWaitMs of the
// game's clock, twice as long after each further such round, up to kLongestWaitMs. A right
// answer ends the rounds. The count and the wait are kept in the saved game, so a restart
// or a clock set back shortens nothing; while the gate is shut it says so and how long.
inline constexpr int kWrongAnswersAllowed = 3;
inline constexpr double kFirstWaitMs = 60'000;
inline constexpr double kLongestWaitMs = 3'600'000;
// The wait after the given round of wrong answers (1: the first).
double wait_after_round(int round);
// What is left of the wait on the game's clock (0: the gate is open to answers).
double wait_left_ms();
// Answers checked since the last right one.
int tries_since_right();

class Dialog : public lib_object::LibObject {
 public:
  Params params;
  Question question;
  std::vector<int> input;
  bool enabled = true;

  // Continue: right answers pass after 1000 ms, wrong ones shake for 380 ms.
  void check_answer();
  // While the gate is shut the keypad is dimmed and does nothing, the question gives way to
  // the wait ("ask a grown-up" and the time left) and only Cancel and close act; when the
  // wait is over a new question is asked.
  bool waiting = false;
  void show_wait();
  // Shows the question (in grey) with the typed digits after it.
  void show_question();
  // Shows the typed digits after the question.
  void show_input();
  // In grey, green (right) or red (wrong).
  enum class Mood { normal, right, wrong };
  void colour(Mood m);
  void build();

 private:
  void end_wait();
  std::shared_ptr<void> shake_;  // the running shake's steps
};

// Opens the gate unless one is open already (then the call does nothing and neither
// callback ever runs). With the gate off, success_callback runs before it returns.
void show_dialog(const Params& params = {});
// Builds the dialog without the one-at-a-time check (show_dialog is the only caller); with
// the gate off, calls success_callback and returns nothing.
std::shared_ptr<Dialog> new_dialog(const Params& params);
// Closes the open dialog without calling either callback.
void close();

// True while a gate dialog is open; the open one, or none.
bool is_open();
std::shared_ptr<Dialog> open_dialog();

}  // namespace game::parental_gate
