#include "game/lib_ads/parental_gate.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/input/input.hpp"
#include "engine/widgets/context.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/state/lib_stats.hpp"

namespace game::parental_gate {
namespace {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Color;
namespace dim = lib_dimensions;

constexpr const char* kDir = "images/parental_gate/";
constexpr const char* kFont = "OpenSans-Bold.ttf";
constexpr double kKeyW = 58, kKeyH = 30;
constexpr double kPanelW = 183, kPanelH = 265;
constexpr double kQuestionY = -62, kKeypadTop = -40, kButtonsY = 105;
constexpr double kCloseOverhang = 3.5;  // the close control stands this far above the panel
const Color kDark{59 / 255.f, 59 / 255.f, 59 / 255.f, 1}, kLight{161 / 255.f, 161 / 255.f, 161 / 255.f, 1};
const Color kGreen{150 / 255.f, 216 / 255.f, 126 / 255.f, 1}, kRed{1, 0, 0, 1};

struct State {
  std::shared_ptr<Dialog> open;
  std::uint64_t key_listener = 0;
  // Guessing, as the saved game keeps it (read at the first use).
  bool read = false;
  int wrong = 0;            // wrong answers in a row
  int rounds = 0;           // rounds of them since the last right answer
  int tries = 0;            // answers since the last right one
  double shut_until = 0;    // the game's clock (ms) until which the gate is shut
};
State& state() { return globals().module<State>(); }

constexpr const char* kRecord = "parental_gate";
constexpr int kMostRounds = 64;

double now_ms() { return globals().rt ? globals().rt->time_ms() : 0; }

// The record of the saved game, read with its declared types: whole numbers within their
// range, anything else counts as none.
State& guessing() {
  State& s = state();
  if (s.read) return s;
  s.read = true;
  const Json* rec = lib_stats::get_game_data(kRecord, true);
  if (!rec || !rec->is_object()) return s;
  auto number = [&](const char* key, double most) {
    auto it = rec->find(key);
    return it != rec->end() && it->is_number() && std::isfinite(it->get<double>())
               ? std::clamp(std::floor(it->get<double>()), 0.0, most)
               : 0.0;
  };
  s.wrong = int(number("wrong", kWrongAnswersAllowed - 1));
  s.rounds = int(number("rounds", kMostRounds));
  s.tries = int(number("tries", 1e6));
  // The wait left when it was kept runs on from now: a restart never shortens it, and the
  // device's clock plays no part.
  s.shut_until = now_ms() + number("wait_ms", kLongestWaitMs);
  return s;
}

// Keeps the guessing in the saved game at once, with the wait left.
void keep_guessing() {
  const State& s = state();
  if (!lib_stats::state().data.is_object() || lib_stats::state().data.empty()) return;  // no game loaded
  lib_stats::set_game_data(kRecord,
                           Json{{"wrong", s.wrong}, {"rounds", s.rounds}, {"tries", s.tries},
                                {"wait_ms", std::round(wait_left_ms())}},
                           true);
  lib_stats::save();
}

// "m:ss", the seconds rounded up.
std::string clock_text(double ms) {
  const long secs = long(std::ceil(std::max(0.0, ms) / 1000));
  const long m = secs / 60, sec = secs % 60;
  return std::to_string(m) + (sec < 10 ? ":0" : ":") + std::to_string(sec);
}

std::string wait_text(double ms) {
  const Json& lang = globals().curr_lang;
  std::string text = "Ask a grown-up\nto try again in %s";
  if (auto it = lang.find("gate_wait"); it != lang.end() && it->is_object())
    if (auto t = it->find("text"); t != it->end() && t->is_string()) text = t->get<std::string>();
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, clock_text(ms));
  return text;
}

void log(const std::string& line) { utils::debug_print("PARENTRAL_GATE", line, true); }

bool gate_on(const Params& p) {
  const auto& table = globals().zerilo_settings;
  return settings::flag(table, "parental_gate") || (p.inapp_mode && settings::flag(table, "parental_gate_inapp"));
}

lib_object::NodePtr image(engine::display::Group* parent, const std::string& file, double w, double h, double x,
                          double y) {
  auto made = lib_object::LibObject::add_image(
      Json{{"image", std::string(kDir) + file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
  return made.object;
}

// A control that acts when a touch that began on it ends inside it; a touch that slides
// off is dropped. While the dialog is not enabled it swallows its touches and does nothing.
// While the gate is shut only the controls that work while shut (Cancel, close) act.
void on_release(const lib_object::NodePtr& node, std::weak_ptr<Dialog> owner, std::function<void(Dialog&)> act,
                std::function<void(bool pressed)> look = nullptr, bool works_while_shut = false) {
  std::weak_ptr<engine::display::Node> weak = node;
  auto held = std::make_shared<int>(-1);  // the touch the control holds, -1: none
  node->add_touch_listener([weak, owner, act, look, held, works_while_shut](const TouchEvent& e) {
    auto d = owner.lock();
    auto n = weak.lock();
    if (!d || !n || d->destroyed()) return true;
    if (!d->enabled || (d->waiting && !works_while_shut)) {
      *held = -1;
      return true;
    }
    if (e.phase == TouchPhase::began) {
      *held = e.id;
      n->set_focus(e.id);
      if (look) look(true);
      return true;
    }
    if (*held != e.id) return true;
    const bool inside = engine::widgets::contains(*n, e);
    if (e.phase == TouchPhase::moved) {
      if (!inside) {
        // Sliding off the control gives the touch up.
        *held = -1;
        n->release_focus(e.id);
        if (look) look(false);
      }
      return true;
    }
    *held = -1;
    n->release_focus(e.id);
    if (look) look(false);
    if (e.phase == TouchPhase::ended && inside) act(*d);
    return true;
  });
}

std::string gate_title() {
  const Json& lang = globals().curr_lang;
  if (lang.contains("gate_for_parents") && lang["gate_for_parents"].is_object())
    return lang["gate_for_parents"].value("text", std::string("FOR\nPARENTS"));
  return "FOR\nPARENTS";
}

void finish(const std::shared_ptr<Dialog>& d) {
  State& s = state();
  if (s.open != d) return;
  if (s.key_listener && globals().rt) globals().rt->input().remove_listener(s.key_listener);
  s.key_listener = 0;
  s.open.reset();
  globals().KEY_EVENT_BLOCKED.release();
  d->destroy();
  // A gate closed while shut keeps the wait left, for a restart to go on from.
  if (wait_left_ms() > 0) keep_guessing();
}

// The request does not pass: the caller hears of it, then the gate closes.
void give_up(Dialog& d) {
  log("FAILED");
  if (d.params.fail_callback) d.params.fail_callback();
  finish(std::static_pointer_cast<Dialog>(d.shared_from_this()));
}

}  // namespace

double wait_after_round(int round) {
  if (round < 1) return 0;
  return std::min(kLongestWaitMs, kFirstWaitMs * std::pow(2.0, std::min(round - 1, 16)));
}

double wait_left_ms() { return std::max(0.0, guessing().shut_until - now_ms()); }

int tries_since_right() { return guessing().tries; }

Question new_question() {
  Question q;
  do {
    q.s = int(rnd(15, 99));
  } while (q.s % 10 == 0 || q.s % 10 == 1);
  const int tens = q.s / 10, units = q.s % 10;
  q.a = 10 * int(rnd(1, tens)) + int(rnd(1, units - 1));
  q.b = q.s - q.a;
  return q;
}

const std::vector<std::vector<std::string>>& keypad() {
  static const std::vector<std::vector<std::string>> rows{
      {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"", "0", "back"}};
  return rows;
}

void press(std::vector<int>& input, const std::string& key) {
  if (key == "back") {
    if (!input.empty()) input.pop_back();
    return;
  }
  if (key.size() != 1 || key[0] < '0' || key[0] > '9') return;
  if (input.size() < 2) input.push_back(key[0] - '0');
}

int typed_value(const std::vector<int>& input) {
  if (input.empty()) return -1;
  int v = 0;
  for (int d : input) v = v * 10 + d;
  return v;
}

void Dialog::build() {
  name = "parental_gate";
  x = dim::center_x();
  y = dim::center_y();
  // Beside a banner the panel stands just clear of it, below one at the top and above one at
  // the lower edge, so that its title, keys and close control stay in view; the backdrop
  // still covers the screen.
  double shift = 0;
  if (const auto& ads = globals().lib_ads)
    if (const auto strip = ads->banner_strip()) {
      const double top = y - kPanelH / 2 - kCloseOverhang, bottom = y + kPanelH / 2;
      shift = strip->at_bottom ? std::min(0.0, strip->top - 1 - bottom) : std::max(0.0, strip->bottom + 1 - top);
    }
  y += shift;
  auto back = add_layer("back");
  auto middle = add_layer("middle");
  auto front = add_layer("front");
  std::weak_ptr<Dialog> self = std::static_pointer_cast<Dialog>(shared_from_this());

  // The backdrop takes every touch outside the panel.
  auto shade = std::make_shared<engine::display::Rect>(dim::W() + 20, dim::H() + 20);
  shade->name = "gate_backdrop";
  shade->fill = {0, 0, 0, 0.35f};
  shade->y = -shift;
  shade->add_touch_listener([](const TouchEvent&) { return true; });
  back->insert(shade);
  // The panel stands at the view's middle and the backdrop covers the view again when the window
  // takes another shape.
  window_edges::follow(shared_from_this(), [self, shift] {
    if (auto me = self.lock()) me->x = dim::center_x(), me->y = dim::center_y() + shift;
  });
  window_edges::cover_view(shade);
  auto panel = image(back.get(), "bg.png", kPanelW, kPanelH, 0, 0);
  panel->name = "gate_panel";
  panel->add_touch_listener([](const TouchEvent&) { return true; });

  auto parents = lib_object::LibObject::add_image(
      Json{{"image", std::string(kDir) + "age_gate.png"}, {"sprite_data", "images.parental_gate.age_gate"},
           {"x", -kPanelW / 2 + 38}, {"y", -kPanelH / 2 + 32}},
      front.get());
  if (parents.object) parents.object->name = "gate_parents";
  if (parents.sheet) sprites["age_gate"] = parents.sheet;

  const std::string title = gate_title();
  for (int shadow = 1; shadow >= 0; --shadow) {
    auto t = std::make_shared<engine::display::Text>(title, kFont, 13);
    t->align = engine::display::TextAlign::center;
    t->color = shadow ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
    t->x = 22;
    t->y = -kPanelH / 2 + 34 + shadow;
    t->name = shadow ? "gate_title_shadow" : "gate_title";
    front->insert(t);
  }
  auto close_button = image(front.get(), "cancel_big.png", 41, 41, kPanelW / 2 - 17, -kPanelH / 2 + 17);
  close_button->name = "gate_close";
  on_release(close_button, self, [](Dialog& d) { give_up(d); }, nullptr, true);

  auto q = std::make_shared<engine::display::Text>("", kFont, 25);
  q->name = "gate_question";
  q->anchor_x = 0;
  q->y = kQuestionY;
  front->insert(q);
  items["question"] = q;
  auto typed = std::make_shared<engine::display::Text>("", kFont, 25);
  typed->name = "gate_input";
  typed->anchor_x = 0;
  typed->y = kQuestionY;
  front->insert(typed);
  items["input"] = typed;
  // The wait's two lines fill the room between the title's band and the keypad.
  auto wait = std::make_shared<engine::display::Text>("", kFont, 11);
  wait->name = "gate_wait";
  wait->align = engine::display::TextAlign::center;
  wait->color = kDark;
  wait->y = kQuestionY + 4;
  wait->is_visible = false;
  front->insert(wait);
  items["wait"] = wait;
  show_question();

  const auto& rows = keypad();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string value = rows[r][c];
      if (value.empty()) continue;
      auto key = std::make_shared<engine::display::Group>();
      key->name = "gate_key_" + value;
      key->x = (double(c) - 1) * kKeyW;
      key->y = kKeypadTop + kKeyH / 2 + double(r) * kKeyH;
      auto rest = image(key.get(), value == "back" ? "button_back.png" : "button_inactive.png", kKeyW, kKeyH, 0, 0);
      auto pressed = image(key.get(), "button_active.png", kKeyW, kKeyH, 0, 0);
      pressed->is_visible = false;
      image(key.get(), value + ".png", kKeyW, kKeyH, 0, 0);
      middle->insert(key);
      std::weak_ptr<engine::display::Node> wr = rest, wp = pressed;
      on_release(
          key, self,
          [value](Dialog& d) {
            log("key " + value);
            press(d.input, value);
            d.show_input();
          },
          [wr, wp](bool down) {
            if (auto p = wp.lock()) p->is_visible = down;
            if (auto r = wr.lock()) r->is_visible = !down;
          });
    }
  }
  auto cancel = image(front.get(), "cancel.png", 85, 30, -44, kButtonsY);
  cancel->name = "gate_cancel";
  on_release(cancel, self, [](Dialog& d) { give_up(d); }, nullptr, true);
  auto cont = image(front.get(), "continue.png", 85, 30, 44, kButtonsY);
  cont->name = "gate_continue";
  on_release(cont, self, [](Dialog& d) { d.check_answer(); });
  log("question " + std::to_string(question.a) + " + " + std::to_string(question.b) + " = " +
      std::to_string(question.s));
}

void Dialog::show_question() {
  auto q = std::dynamic_pointer_cast<engine::display::Text>(items["question"]);
  auto t = std::dynamic_pointer_cast<engine::display::Text>(items["input"]);
  if (!q || !t) return;
  q->text = std::to_string(question.a) + " + " + std::to_string(question.b) + " = ";
  q->x = -q->width() / 2 - 17;
  t->x = q->x + q->width();
  colour(Mood::normal);
}

void Dialog::show_wait() {
  waiting = true;
  enabled = true;
  input.clear();
  show_input();
  auto q = items["question"], t = items["input"];
  auto w = std::dynamic_pointer_cast<engine::display::Text>(items["wait"]);
  if (q) q->is_visible = false;
  if (t) t->is_visible = false;
  if (auto keys = layers["middle"]) keys->alpha = 0.4;
  if (w) {
    w->is_visible = true;
    w->text = wait_text(wait_left_ms());
    w->x_scale = w->y_scale = 1;
    utils::set_max_width(*w, kPanelW - 16);
  }
  log("SHUT for " + clock_text(wait_left_ms()));
  std::weak_ptr<Dialog> self = std::static_pointer_cast<Dialog>(shared_from_this());
  if (timers.get("wait")) globals().rt->timers().cancel(timers.get("wait"));
  // The time left, every quarter second, on the game's clock; at 0 a new question.
  timers.set("wait", globals().rt->timers().after(250, [self](const engine::TimerEvent&) {
    auto d = self.lock();
    if (!d || d->destroyed() || !d->waiting) return;
    if (wait_left_ms() <= 0) return d->end_wait();
    if (auto w = std::dynamic_pointer_cast<engine::display::Text>(d->items["wait"])) {
      w->text = wait_text(wait_left_ms());
      w->x_scale = w->y_scale = 1;
      utils::set_max_width(*w, kPanelW - 16);
    }
  }, 0, "parental gate wait"));
}

void Dialog::end_wait() {
  waiting = false;
  if (auto id = timers.get("wait")) globals().rt->timers().cancel(id);
  timers.erase("wait");
  if (auto w = items["wait"]) w->is_visible = false;
  if (auto q = items["question"]) q->is_visible = true;
  if (auto t = items["input"]) t->is_visible = true;
  if (auto keys = layers["middle"]) keys->alpha = 1;
  question = new_question();
  log("question " + std::to_string(question.a) + " + " + std::to_string(question.b) + " = " +
      std::to_string(question.s));
  show_question();
  input.clear();
  show_input();
  enabled = true;
}

void Dialog::show_input() {
  auto t = std::dynamic_pointer_cast<engine::display::Text>(items["input"]);
  if (!t) return;
  std::string s;
  for (int d : input) s += char('0' + d);
  t->text = s;
}

void Dialog::colour(Mood m) {
  auto q = std::dynamic_pointer_cast<engine::display::Text>(items["question"]);
  auto t = std::dynamic_pointer_cast<engine::display::Text>(items["input"]);
  if (q) q->color = m == Mood::right ? kGreen : m == Mood::wrong ? kRed : kDark;
  if (t) t->color = m == Mood::right ? kGreen : m == Mood::wrong ? kRed : kLight;
}

void Dialog::check_answer() {
  enabled = false;
  std::weak_ptr<Dialog> self = std::static_pointer_cast<Dialog>(shared_from_this());
  State& guess = guessing();
  if (typed_value(input) == question.s) {
    log("SUCCESS");
    guess.wrong = guess.rounds = guess.tries = 0;
    keep_guessing();
    colour(Mood::right);
    timers.set("pass", globals().rt->timers().after(1000, [self](const engine::TimerEvent&) {
      auto d = self.lock();
      if (!d || d->destroyed() || open_dialog() != d) return;
      if (d->params.success_callback) d->params.success_callback();
      finish(d);
    }, 1, "parental gate"));
    return;
  }
  log("WRONG");
  colour(Mood::wrong);
  ++guess.tries;
  if (++guess.wrong >= kWrongAnswersAllowed) {
    // A round of wrong answers shuts the gate, longer each round.
    guess.wrong = 0;
    guess.rounds = std::min(guess.rounds + 1, kMostRounds);
    guess.shut_until = now_ms() + wait_after_round(guess.rounds);
  }
  keep_guessing();
  // Sideways about the screen's centre: -5, +5, -5, +3, -3, back (380 ms in all).
  struct Step {
    double dx, ms;
  };
  static const Step steps[] = {{-5, 40}, {5, 80}, {-5, 80}, {3, 70}, {-3, 70}, {0, 40}};
  const double cx = dim::center_x();
  auto run = std::make_shared<std::function<void(std::size_t)>>();
  std::weak_ptr<std::function<void(std::size_t)>> wrun = run;
  *run = [self, cx, wrun](std::size_t i) {
    auto d = self.lock();
    if (!d || d->destroyed()) return;
    if (i == std::size(steps)) {
      // Trying every answer does not pass: a wrong answer brings a new question, and the
      // third in a row shuts the gate for a while.
      if (wait_left_ms() > 0) {
        d->colour(Mood::normal);
        d->show_wait();
        return;
      }
      d->question = new_question();
      log("question " + std::to_string(d->question.a) + " + " + std::to_string(d->question.b) + " = " +
          std::to_string(d->question.s));
      d->show_question();
      d->input.clear();
      d->show_input();
      d->enabled = true;
      return;
    }
    engine::tween::Params p(steps[i].ms);
    p.on_complete = [wrun, i] {
      if (auto r = wrun.lock()) (*r)(i + 1);
    };
    d->transitions.set("shake", lib_object::tweens().to(d, {{"x", cx + steps[i].dx}}, p));
  };
  // The dialog keeps the chain of steps while it shakes.
  shake_ = run;
  (*run)(0);
}

void show_dialog(const Params& params) {
  State& s = state();
  if (s.open) return;
  if (!gate_on(params)) {
    if (params.success_callback) params.success_callback();
    return;
  }
  auto d = new_dialog(params);
  if (!d) return;
  s.open = d;
  auto& g = globals();
  g.KEY_EVENT_BLOCKED.hold();
  if (g.rt) {
    std::weak_ptr<Dialog> weak = d;
    s.key_listener = g.rt->input().add_key_listener([weak](const engine::KeyEvent& e) {
      log("key event " + e.key_name);
      auto dlg = weak.lock();
      if (!dlg || !e.is_back()) return false;
      if (e.phase == engine::KeyPhase::down) finish(dlg);
      return true;
    });
  }
  if (g.stage) g.stage->insert(d);
}

std::shared_ptr<Dialog> new_dialog(const Params& params) {
  if (!gate_on(params)) {
    if (params.success_callback) params.success_callback();
    return nullptr;
  }
  auto d = std::make_shared<Dialog>();
  d->params = params;
  d->question = new_question();
  d->build();
  if (wait_left_ms() > 0) d->show_wait();
  return d;
}

void close() {
  if (auto d = state().open) finish(d);
}

bool is_open() { return state().open != nullptr; }
std::shared_ptr<Dialog> open_dialog() { return state().open; }

}  // namespace game::parental_gate
