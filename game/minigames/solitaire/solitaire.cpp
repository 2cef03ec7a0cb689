/*
 * Runs a solitaire card game: it deals a shuffled pack into a draw deck, face-down columns and one
 * play card, and the player clears the columns by playing end cards that fit the play card. The
 * card vectors hold the rules' state, while items holds the matching views, found by each card's
 * key. A tap goes to draw or play, which change the vectors and the play card at once and let the
 * tweens catch up. Each successful move then updates the combo and checks whether another move
 * exists. Once input_blocked is set by a win or a loss, further moves are refused until
 * continue_callback clears it.
 */
#include "game/minigames/solitaire/solitaire.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/languages.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_solitaire {

namespace {

constexpr const char* kScene = "minigame_solitaire";
constexpr const char* kPrefix = "MINIGAME SOLITAIRE";
constexpr const char* kTable = "data/minigames/minigame_solitaire.json";
constexpr const char* kImages = "images/minigames/minigame_solitaire/";

[[maybe_unused]] constexpr minigame_scene::Kit mini{kPrefix, kImages};

struct Place {
  double x, y;
};
// The table is laid in its layers about the content's middle, and the layers stand at the view's
// middle (see create): the places below are in the layers' units.
Place table_middle() { return {lib_dimensions::content_center_x(), lib_dimensions::content_center_y()}; }
// The spot where the play card lies and where drawn and played cards land, 102 units below the
// table's middle.
Place pile() {
  const Place m = table_middle();
  return {m.x, m.y + 102};
}
Place deck_place() {
  const Place p = pile();
  return {p.x - 90, p.y + 4};
}
// A place of the table in the content's units, where the frame shows its notices.
Place on_screen(const engine::display::Node& layer, const Place& p) {
  Place out = p;
  layer.local_to_content(p.x, p.y, out.x, out.y);
  return out;
}
Place column_place(int column, int line) {
  const Place m = table_middle();
  return {m.x - (column - 3.5) * 70, m.y - 78 + 12.0 * line};
}

using minigame_scene::tween;

// The particle types of the table, made once a run in the kit.
void make_particle_type(const std::string& name) {
  auto& kit = engine::particles::Kit::global(rt());
  // The kit is shared beyond this game object, so a type made by an earlier game is kept and not
  // built again.
  if (kit.has_type(name)) return;
  const Json& t = data_table(kTable, kPrefix);
  engine::particles::Settings s;
  // A name absent from the table gives an empty object, and the type is then created with the
  // default settings.
  const Json row = t.value("particles", Json::object()).value(name, Json::object());
  const Json settings = row.value("settings", Json::object());
  for (const auto& [k, v] : settings.items()) engine::particles::set_setting(s, k, v);
  kit.create_type(name, s);
}

}  // namespace

// Whether one card may go on another. Colour 0 marks a joker, which fits anything; otherwise suits
// don't matter and the numbers must be neighbours. Equal numbers don't fit.
bool fits(const Card& a, const Card& b) {
  if (a.color == 0 || b.color == 0) return true;
  const int d = std::abs(a.number - b.number);
  // The difference of 12 closes the circle between ace and king: 1 and 13 fit, as do 12 and 13,
  // but 1 and 12 differ by 11 and don't.
  return d == 1 || d == 12;
}

// The part of the image file's name that tells the faces apart. Suit plays no part, so the four
// sevens share the picture "7" and every joker shares one.
std::string face_name(const Card& c) {
  if (c.color == 0) return "joker";
  switch (c.number) {
    case 1: return "a";
    case 11: return "j";
    case 12: return "q";
    case 13: return "k";
    default: return std::to_string(c.number);
  }
}

// Builds 52 suited cards and two jokers, shuffles them and cuts the pack into deck, columns and
// play card. The play card is the last of the 54, so the deck and the columns together may take at
// most 53 or a card would be dealt twice.
Deal deal(engine::Random& random) {
  std::vector<Card> pack;
  for (int s = 1; s <= 4; ++s)
    for (int n = 1; n <= 13; ++n) pack.push_back({s, n});
  // The jokers differ only in their number, which keeps them distinct cards; continue_callback
  // uses number 3 for its own.
  pack.push_back({0, 1});
  pack.push_back({0, 2});
  // Walks from the end and swaps each slot with a random one at or before it, so a slot once
  // passed is never touched again. The first step swaps index 53 with one of 0 to 53.
  for (int i = static_cast<int>(pack.size()); i >= 2; --i) std::swap(pack[i - 1], pack[random(1, i) - 1]);
  Deal d;
  d.draw_deck.assign(pack.begin(), pack.begin() + kDeckSize);
  // Each column takes six cards in a row from the pack: column index 2 starts 12 cards after the
  // deck's share.
  for (int c = 0; c < kColumns; ++c)
    d.field_deck[c].assign(pack.begin() + kDeckSize + 6 * c, pack.begin() + kDeckSize + 6 * (c + 1));
  d.play_card = pack.back();
  d.design = static_cast<int>(random(1, 3));
  return d;
}

// A card left in the deck always counts as a move, since drawing needs no match. With the deck and
// all columns empty this returns false, so a won game must not be put to this test.
bool can_go_on(const std::vector<Card>& deck, const std::array<std::vector<Card>, kColumns>& field, const Card& pile) {
  if (!deck.empty()) return true;
  return std::any_of(field.begin(), field.end(), [&](const auto& col) { return !col.empty() && fits(col.back(), pile); });
}

// Combo counts from 1, so the first card earns 5 and each further one 5 more. A third card in a
// row that wins with 4 cards left in the deck earns 5 + 10 + 30 + 300 + 60 = 405.
int move_points(int combo, bool row_done, bool won, int cards_left) {
  return 5 + 5 * (combo - 1) + (row_done ? 30 : 0) + (won ? 300 + 15 * cards_left : 0);
}

// ---- the game ----

MinigameSolitaire::MinigameSolitaire() { name = kScene; }

MinigameSolitairePtr new_minigame_solitaire() {
  auto g = std::make_shared<MinigameSolitaire>();
  // Done after construction because create calls shared_from_this, which needs a shared_ptr to own
  // the object already.
  g->create();
  return g;
}

void MinigameSolitaire::sound(const std::string& n, std::optional<double> volume) {
  // Keeps a record of each sound asked for, in order, beside playing it.
  sounds_played.push_back(n);
  sounds::play_sound(n, volume);
}

void MinigameSolitaire::create() {
  for (const char* l : {"back", "middle", "front"}) add_layer(l);
  // The table stands at the view's middle, and moves with it after each change of the window's
  // shape (beside a band the view grows on one side only), cards in flight with it.
  window_edges::Objects::List table;
  for (const char* l : {"back", "middle", "front"}) {
    // The shift between the two centres: with the view's middle at 300 and the content's at 240,
    // the layers move by 60, and a place laid about 240 shows at 300.
    layers[l]->x = lib_dimensions::center_x() - lib_dimensions::content_center_x();
    layers[l]->y = lib_dimensions::center_y() - lib_dimensions::content_center_y();
    table.push_back(layers[l]);
  }
  window_edges::keep_at_middle(shared_from_this(), std::move(table));
  build_floor();
  make_particle_type("CrownParticles");
  make_particle_type("WinParticles");
  // The deal has to be stored before init_level_images, which builds the views from these members
  // and picks the card backs by design.
  const Deal d = deal(rt().random());
  draw_deck = d.draw_deck;
  field_deck = d.field_deck;
  play_card = d.play_card;
  design = d.design;
  init_level_images();
}

// Lays two rows of eleven tiles from 320 right of the middle to 320 left. The lower row is
// flipped, so the floor mirrors about the table's middle line.
void MinigameSolitaire::build_floor() {
  static const char* floors[] = {"living_floor_1", "kitch_floor_7", "bed_floor_5"};
  const std::string file = std::string("images/home/floor/") + floors[rt().random()(1, 3) - 1] + ".png";
  const Place m = table_middle();
  int n = 0;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 11; ++i) {
      auto tile = std::make_shared<engine::display::Image>(file, 64, 256);
      tile->name = "floor_" + std::to_string(++n);
      tile->x = m.x + 320 - 64 * i;
      tile->y = row == 0 ? m.y - 128 : m.y + 128;
      if (row == 1) tile->y_scale = -1;
      layers["back"]->insert(tile);
      items[tile->name] = tile;
    }
}

// Builds a card's view and files it in items under the card's key, where the other methods look it
// up. The caller places it in a layer and sets its state; until then all three pictures are there.
std::shared_ptr<lib_object::LibObject> MinigameSolitaire::new_card(const Card& c) {
  auto view = lib_object::new_object();
  view->name = c.key();
  view->data = Json{{"color", c.color}, {"number", c.number}};
  auto shadow = std::make_shared<engine::display::Image>(std::string(kImages) + "card_shadow.png", 60, 81);
  shadow->name = "shadow";
  shadow->y = 3;
  auto back = std::make_shared<engine::display::Image>(std::string(kImages) + "card_bg" + std::to_string(design) + ".png", 53, 73);
  back->name = "back";
  auto face = std::make_shared<engine::display::Image>(std::string(kImages) + "card_" + face_name(c) + ".png", 54.325, 74.825);
  face->name = "face";
  // The order of insertion is the drawing order: shadow lowest, face on top of the back.
  for (auto& p : {std::static_pointer_cast<engine::display::Node>(shadow), std::static_pointer_cast<engine::display::Node>(back),
                  std::static_pointer_cast<engine::display::Node>(face)}) {
    view->insert(p);
    view->items[p->name] = p;
  }
  items[view->name] = view;
  return view;
}

// The state "show" turns the face and shadow on, "done" hides the whole view, and any other word,
// such as "hide", leaves the back showing. A done card stays in items, so it can be shown again;
// an unknown key is ignored.
void MinigameSolitaire::set_card(const std::string& key, const std::string& state) {
  auto it = items.find(key);
  if (it == items.end()) return;
  auto view = std::dynamic_pointer_cast<lib_object::LibObject>(it->second);
  if (!view) return;
  view->is_visible = state != "done";
  const bool show = state == "show";
  view->items["face"]->is_visible = show;
  view->items["shadow"]->is_visible = show;
  view->items["back"]->is_visible = !show;
}

void MinigameSolitaire::update_counter() {
  if (auto t = std::dynamic_pointer_cast<engine::display::Text>(items["draw_deck_counter"]))
    t->text = std::to_string(draw_deck.size()) + "x";
}

void MinigameSolitaire::init_level_images() {
  const Place d = deck_place();
  deck_group_ = std::make_shared<engine::display::Group>();
  deck_group_->name = "draw_deck_group";
  deck_group_->x = d.x;
  deck_group_->y = d.y;
  layers["middle"]->insert(deck_group_);
  groups["draw_deck_group"] = deck_group_;
  auto shadow = std::make_shared<engine::display::Image>(std::string(kImages) + "card_shadow.png", 60, 81);
  shadow->name = "draw_deck_shadow";
  shadow->x = -1;
  shadow->y = 1;
  deck_group_->insert(shadow);
  items["draw_deck_shadow"] = shadow;
  // Each card sits half a unit right of and above the one before, giving the stack its thickness.
  // The last one inserted lies on top and is also the back of draw_deck, the card draw takes next.
  for (std::size_t i = 0; i < draw_deck.size(); ++i) {
    auto v = new_card(draw_deck[i]);
    v->x = 0.5 * (i + 1);
    v->y = -0.5 * (i + 1);
    set_card(v->name, "hide");
    deck_group_->insert(v);
  }
  auto counter = std::make_shared<engine::display::Text>("", utils::text_field(globals().curr_lang, "font_name"), 25);
  counter->name = "draw_deck_counter";
  counter->x = 8;
  counter->y = -9;
  counter->align = engine::display::TextAlign::center;
  // Dark ink: the card backs are bright with white dots, so a white number would vanish.
  counter->color = engine::display::Color{50 / 255.f, 32 / 255.f, 24 / 255.f, 1};
  // Inserted after the cards so that the number is drawn over the topmost back.
  deck_group_->insert(counter);
  items["draw_deck_counter"] = counter;
  update_counter();
  // The listener is on the group, so a touch on any card of the stack draws the top one.
  auto touched = guard([this](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::began) draw();
  });
  deck_group_->add_touch_listener([touched](const engine::TouchEvent& e) {
    touched(e);
    return true;
  });
  const Place p = pile();
  auto pv = new_card(play_card);
  pv->x = p.x;
  pv->y = p.y;
  set_card(pv->name, "show");
  layers["middle"]->insert(pv);
  for (int c = 1; c <= kColumns; ++c) {
    auto& col = field_deck[c - 1];
    for (std::size_t l = 1; l <= col.size(); ++l) {
      auto v = new_card(col[l - 1]);
      const Place at = column_place(c, static_cast<int>(l));
      v->x = at.x;
      v->y = at.y;
      v->props["row"] = c;
      v->props["line"] = static_cast<int>(l);
      // Only the end card of a column starts face up and touchable; turn_up passes this on to the
      // next card as the column shrinks.
      v->props["touchable"] = l == col.size();
      set_card(v->name, l == col.size() ? "show" : "hide");
      layers["middle"]->insert(v);
      // The tap holds the card's key, not its line, and compares it with the column's current end.
      // Covered cards and cards already played are thus ignored, as is a new end card until its
      // turn-up has finished.
      auto tap = guard([this, c, key = v->name](const engine::TouchEvent& e) {
        if (e.phase != engine::TouchPhase::began) return;
        auto& column = field_deck[c - 1];
        if (column.empty() || column.back().key() != key) return;
        if (!items[key]->props.value("touchable", false)) return;
        play(c);
      });
      v->add_touch_listener([tap](const engine::TouchEvent& e) {
        tap(e);
        return true;
      });
    }
    auto crown = std::make_shared<engine::display::Image>(std::string(kImages) + "crown.png", 25, 20);
    crown->name = "crown_" + std::to_string(c);
    crown->x = column_place(c, 1).x;
    crown->y = table_middle().y - 109;
    layers["middle"]->insert(crown);
    items[crown->name] = crown;
  }
}

// Moves the deck's top card to the pile. The cards and play_card change first and the picture
// follows in four steps of 150 ms, so the rules never wait for the animation.
void MinigameSolitaire::draw() {
  // The drawing flag refuses a second draw until the flip ends, because both would use the same
  // draw_flip and draw_move slots.
  if (input_blocked || drawing || paused || draw_deck.empty()) return;
  const Card top = draw_deck.back();
  draw_deck.pop_back();
  const std::string previous = play_card.key();
  play_card = top;
  auto view = std::dynamic_pointer_cast<lib_object::LibObject>(items[top.key()]);
  if (view) {
    // The card changes parent from the deck group to the layer, so its position is carried over
    // through content units. Without this it would jump when inserted.
    double cx = 0, cy = 0;
    view->local_to_content(0, 0, cx, cy);
    double lx = cx, ly = cy;
    layers["middle"]->content_to_local(cx, cy, lx, ly);
    layers["middle"]->insert(view);
    view->x = lx;
    view->y = ly;
    drawing = true;
    const Place p = pile();
    std::weak_ptr<lib_object::LibObject> wv = view;
    // The steps are defined last to first because each one captures the next. The views are held
    // weakly, so a waiting tween step doesn't keep a card alive.
    auto step4 = guard([this, wv, previous] {
      if (auto v = wv.lock()) transitions.set("draw_flip", tween(v, {{"xScale", 1}, {"yScale", 1}}, 150, "outSine", guard([this, previous] {
                                                drawing = false;
                                                // The old play card is hidden only now, when the new
                                                // one covers it, and only if it isn't the play card
                                                // again by then.
                                                if (previous != play_card.key()) set_card(previous, "done");
                                              })));
    });
    auto step3 = guard([this, wv, step4] {
      if (auto v = wv.lock()) transitions.set("draw_flip", tween(v, {{"xScale", 1.1}}, 150, "outSine", step4));
    });
    auto step2 = guard([this, wv, step3, key = top.key()] {
      auto v = wv.lock();
      if (!v) return;
      transitions.set("draw_flip", tween(v, {{"xScale", 0.001}}, 150, "inSine", guard([this, step3, key] {
                                          // The face is swapped in while the card is squeezed to
                                          // almost no width, so the change from back to face isn't
                                          // seen.
                                          set_card(key, "show");
                                          step3();
                                        })));
    });
    // The card first grows for 150 ms; then the 300 ms move starts along with the flip, so it
    // reaches the pile at 450 ms, before the flip ends at 600 ms.
    transitions.set("draw_flip", tween(view, {{"xScale", 1.15}, {"yScale", 1.15}}, 150, "inSine", guard([this, wv, step2, p] {
                                         if (auto v = wv.lock())
                                           transitions.set("draw_move", tween(v, {{"x", p.x}, {"y", p.y}}, 300, "inOutSine"));
                                         step2();
                                       })));
  }
  update_counter();
  if (auto c = items["draw_deck_counter"]) {
    // Follows the top of the stack, which is half a unit lower and further left with each card
    // gone.
    c->x -= 0.5;
    c->y += 0.5;
  }
  sound("sol_card_move");
  // A draw breaks the combo; give_score raises it to 1 with the next card played.
  combo = 0;
  game_over_check();
  if (draw_deck.empty()) {
    items["draw_deck_counter"]->is_visible = false;
    items["draw_deck_shadow"]->is_visible = false;
  }
}

// Flips a column's new end card with the same grow, squeeze, swap and settle steps as a draw. The
// delay applies to the first step only, so the whole turn ends 600 ms after it.
void MinigameSolitaire::turn_up(const std::string& key, double delay, bool touchable_after) {
  auto view = items[key];
  if (!view) return;
  std::weak_ptr<engine::display::Node> wv = view;
  auto s4 = guard([this, wv, key, touchable_after] {
    if (auto v = wv.lock())
      transitions.set("turn_" + key, tween(v, {{"xScale", 1}, {"yScale", 1}}, 150, "inOutSine", guard([this, key, touchable_after] {
                                             // Set at the very end, so the card can't be played
                                             // while it is still turning.
                                             if (touchable_after) items[key]->props["touchable"] = true;
                                           })));
  });
  auto s3 = guard([this, wv, key, s4] {
    if (auto v = wv.lock()) transitions.set("turn_" + key, tween(v, {{"xScale", 1.1}}, 150, "outSine", s4));
  });
  auto s2 = guard([this, wv, key, s3] {
    if (auto v = wv.lock())
      transitions.set("turn_" + key, tween(v, {{"xScale", 0.001}}, 150, "inSine", guard([this, key, s3] {
                                             set_card(key, "show");
                                             s3();
                                           })));
  });
  transitions.set("turn_" + key, tween(view, {{"xScale", 1.15}, {"yScale", 1.15}}, 150, "inOutSine", s2, delay));
}

// Tries to play the end card of a column, counted from 1. A card that doesn't fit changes nothing
// but the wrong tap count; a fitting one becomes the play card and leaves the column.
void MinigameSolitaire::play(int column) {
  if (input_blocked || paused) return;
  auto& col = field_deck[column - 1];
  if (col.empty()) return;
  const Card card = col.back();
  auto view = items[card.key()];
  if (!fits(card, play_card)) {
    // The second wrong tap brings the hints and starts the count again. game_over_check also
    // clears it after each draw or good move, so the two taps must come with no move between them.
    if (++wrong_taps > 1) {
      wrong_taps = 0;
      show_hints();
    }
    // A card still shaking or bouncing isn't given another shake on top.
    if (!lib_object::tween_slot(*view, "bounce") && !lib_object::tween_slot(*view, "shake")) {
      sound("sol_wrong_card");
      ui_effects::BounceXYParams p;
      p.name = "shake";
      p.offsets_x = {-1, 2, -2, 1};
      p.offsets_y = {0, 0, 0, 0};
      p.times = {75, 75, 75, 75};
      ui_effects::bouncexy(view, p);
    }
    return;
  }
  const std::string previous = play_card.key();
  play_card = card;
  view->props["touchable"] = false;
  // Brought to the front so that it flies over the other cards and lands on top of the pile.
  layers["middle"]->to_front(view.get());
  const Place p = pile();
  transitions.set("fly_x_" + card.key(), tween(view, {{"x", p.x}}, 600, "inOutSine", guard([this, previous] {
                                                 if (previous != play_card.key()) set_card(previous, "done");
                                               })));
  std::weak_ptr<engine::display::Node> wv = view;
  // The height runs in two parts, 250 ms up by 25 and 350 ms down to the pile. Together they match
  // the 600 ms of the sideways flight, so the card arrives in both directions at once.
  transitions.set("fly_y_" + card.key(), tween(view, {{"y", view->y - 25}}, 250, "inOutSine", guard([this, wv, p, key = card.key()] {
                                                 if (auto v = wv.lock())
                                                   transitions.set("fly_y_" + key, tween(v, {{"y", p.y}}, 350, "inOutSine"));
                                               })));
  col.pop_back();
  bool row_done = false, won = false;
  if (!col.empty()) {
    // The card below starts to turn after 250 ms, just as the flying card ends its rise.
    turn_up(col.back().key(), 250, true);
  } else {
    row_done = true;
    won = std::all_of(field_deck.begin(), field_deck.end(), [](const auto& c) { return c.empty(); });
    // Blocks input before the check at the end of this method, which would otherwise take empty
    // columns and an empty deck for a loss.
    if (won) input_blocked = true;
    auto crown = items["crown_" + std::to_string(column)];
    ui_effects::BounceParams b;
    b.scales = {1.25, 1, 1.25, 0.0001};
    b.times = {125, 125, 125, 125};
    std::weak_ptr<engine::display::Node> wc = crown;
    b.callback = [wc] {
      if (auto c = wc.lock()) c->is_visible = false;
    };
    ui_effects::bounce(crown, b);
    auto& kit = engine::particles::Kit::global(rt());
    const Json row = data_table(kTable, kPrefix).value("particles", Json::object()).value("CrownParticles", Json::object());
    // The emitter is made at the first finished column and afterwards only moved and started
    // again.
    if (!kit.has_emitter("CrownEmmiter")) {
      const Place m = table_middle();
      kit.create_emitter("CrownEmmiter", m.x, m.y + 50);
      kit.attach("CrownEmmiter", "CrownParticles", row.value("rate", 60.0), row.value("duration", 75.0), row.value("delay", 300.0));
      kit.set_group("CrownEmmiter", layers["front"]);
    }
    // The crown lies in the middle layer and the emitter in the front one; both layers have the
    // same shift, so the crown's coordinates serve for both.
    kit.set_position("CrownEmmiter", crown->x, crown->y);
    kit.start("CrownEmmiter");
    sound("sol_row_done");
  }
  sound("sol_card_move");
  give_score(row_done, won);
  if (won) win();
  if (!input_blocked) game_over_check();
}

// Bounces every column end that fits the play card. Only when none fits does it point to the deck
// instead; a fitting card already bouncing still counts as a hint.
void MinigameSolitaire::show_hints() {
  bool any = false;
  for (const auto& col : field_deck) {
    if (col.empty() || !fits(col.back(), play_card)) continue;
    any = true;
    auto v = items[col.back().key()];
    if (lib_object::tween_slot(*v, "bounce")) continue;
    ui_effects::BounceParams b;
    b.scales = {1.1, 1, 1.1, 1};
    b.times = {125, 125, 125, 125};
    ui_effects::bounce(v, b);
  }
  if (!any && !draw_deck.empty() && !lib_object::tween_slot(*deck_group_, "bounce")) {
    ui_effects::BounceParams b;
    b.scales = {1.1, 1, 1.1, 1};
    b.times = {125, 125, 125, 125};
    ui_effects::bounce(deck_group_, b);
  }
}

// Called after each draw and each move that doesn't win. When nothing can be drawn or played it
// blocks input and ends the game, returning false.
bool MinigameSolitaire::game_over_check() {
  wrong_taps = 0;
  if (can_go_on(draw_deck, field_deck, play_card)) return true;
  input_blocked = true;
  death_callback();
  return false;
}

void MinigameSolitaire::notice(const std::string& text, double delay, double y_offset, double size, double stay, double rise) {
  auto u = ui.lock();
  if (!u) return;
  const Place p = on_screen(*layers["middle"], pile());
  minigame_lib_ui::MinigameUi::Notice n;
  n.text = text;
  n.x = p.x + 75;
  n.y = p.y + y_offset;
  n.size = size;
  n.fade = stay;
  n.distance = rise;
  n.play_delay = delay;
  // The empty score marks this as text only; give_score sends the new total in a notice of its
  // own.
  u->set_score_text(std::nullopt, n);
}

// Raises the combo before counting, so the first card after a draw is combo 1: it earns the base
// points and shows no combo text.
void MinigameSolitaire::give_score(bool row_done, bool won) {
  ++combo;
  const int cards_left = static_cast<int>(draw_deck.size());
  const int points = move_points(combo, row_done, won, cards_left);
  if (combo > 1) notice(std::to_string(combo) + languages::get_text("mng_combo"), 0, 25, 12, 300, 15);
  // The delays spread the texts, which share one place: combo at 0, finished row at 500, card
  // bonus at 1000 and game done at 1500 ms.
  if (row_done) notice(languages::get_text("mng_row_done"), 500, 25, 12, 300, 15);
  if (won) {
    notice(languages::get_text("mng_game_done"), 1500, 25, 12, 300, 15);
    notice(std::to_string(cards_left) + "x " + languages::get_text("mng_card_bonus"), 1000, 25, 12, 300, 15);
  }
  total_score += points;
  if (auto u = ui.lock()) {
    const Place p = on_screen(*layers["middle"], pile());
    minigame_lib_ui::MinigameUi::Notice n;
    n.inc_score = points;
    n.x = p.x + 75;
    n.y = p.y + 10;
    n.size = 16;
    u->set_score_text(total_score, n);
  }
  // A finished row always brings a spoken cheer and other moves do so one time in three, but not
  // within 3 seconds of the last one. The number is padded to two digits, so 7 plays "encour_07".
  if (!encouraged_recently && (row_done || rt().random()(1, 3) == 3)) {
    const long long k = rt().random()(1, 27);
    sound(std::string("encour_") + (k < 10 ? "0" : "") + std::to_string(k), 0.5);
    encouraged_recently = true;
    timers.set("encouragement", lib_object::timers().after(3000, guard([this](const engine::TimerEvent&) {
                 timers.erase("encouragement");
                 encouraged_recently = false;
               })));
  }
}

// Plays the closing show: five bursts of particles, then the unused deck cards dropping away, and
// the end of the game after 3 seconds. The cards stay in draw_deck; only their views leave.
void MinigameSolitaire::win() {
  win_cards_left = static_cast<int>(draw_deck.size());
  if (auto gn = globals().gamenetworks) gn->increment_achievement("achievement_card_master", 1);
  const auto b = minigame_scene::screen_bounds();
  for (int i = 1; i <= 5; ++i) {
    const std::string emitter = "WinEmmiter_" + std::to_string(i);
    // The bursts come at 250 to 1250 ms, each at a random point at least 100 units inside the
    // screen's edges. The point is chosen in content units and then turned into the front layer's.
    timers.set(emitter, lib_object::timers().after(250.0 * i, guard([this, emitter, b](const engine::TimerEvent&) {
                 timers.erase(emitter);
                 auto& k = engine::particles::Kit::global(rt());
                 double x = rt().random()(static_cast<long long>(b.left + 100), static_cast<long long>(b.right - 100));
                 double y = rt().random()(static_cast<long long>(b.top + 100), static_cast<long long>(b.bottom - 100));
                 layers["front"]->content_to_local(x, y, x, y);
                 if (!k.has_emitter(emitter)) {
                   k.create_emitter(emitter, x, y);
                   k.attach(emitter, "WinParticles", 60, 75, 0);
                   k.set_group(emitter, layers["front"]);
                 }
                 k.set_position(emitter, x, y);
                 k.start(emitter);
               })));
  }
  sound("sol_end_stars");
  const int n = static_cast<int>(draw_deck.size());
  // Goes from the top of the stack down, 150 ms apart. With 4 cards left they leave at 750, 900,
  // 1050 and 1200 ms while the counter falls from 3x to 0x.
  for (int i = n; i >= 1; --i) {
    const std::string key = draw_deck[i - 1].key();
    timers.set("fly_off_" + key, lib_object::timers().after(750 + (n - i) * 150.0, guard([this, i, key, b](const engine::TimerEvent&) {
                 timers.erase("fly_off_" + key);
                 sound("sol_success");
                 if (auto t = std::dynamic_pointer_cast<engine::display::Text>(items["draw_deck_counter"]))
                   t->text = std::to_string(i - 1) + "x";
                 auto v = items[key];
                 double lx = 0, ly = 0;
                 // Only the height is used: 50 units below the screen's bottom edge, in the deck
                 // group's units, so the card falls out of sight.
                 deck_group_->content_to_local(0, b.bottom + 50, lx, ly);
                 transitions.set("fly_off_" + key, tween(v, {{"x", v->x + 10}, {"y", ly}}, 500, "inBack"));
                 if (i == 1) {
                   items["draw_deck_counter"]->is_visible = false;
                   items["draw_deck_shadow"]->is_visible = false;
                 }
               })));
  }
  timers.set("win_end", lib_object::timers().after(3000, guard([this](const engine::TimerEvent&) {
               timers.erase("win_end");
               if (auto u = ui.lock()) u->death_controller(true, languages::get_text("mng_game_completed"));
             })));
}

void MinigameSolitaire::pause_callback() {
  minigame_scene::toggle_pause(*this, paused);
}

// The end of a lost game, reached here from game_over_check; a won one ends through the win_end
// timer.
void MinigameSolitaire::death_callback() {
  minigame_scene::end_after(*this, "death", 1500, false);
}

// Lets a lost game go on by putting a joker on the pile. It fits every card, so any column with
// cards left can be played at once, even with the deck empty.
void MinigameSolitaire::continue_callback() {
  if (paused) pause_callback();
  // Comes before the joker is shown: if the joker of an earlier continue is still the play card,
  // the later call makes it visible again.
  set_card(play_card.key(), "done");
  const Card joker{0, 3};
  // The view is made once and reused by later continues, which is why its place and its position
  // in front are set again each time.
  if (!joker_made_) {
    auto v = new_card(joker);
    layers["middle"]->insert(v);
    joker_made_ = true;
  }
  auto v = items[joker.key()];
  const Place p = pile();
  v->x = p.x;
  v->y = p.y;
  layers["middle"]->to_front(v.get());
  set_card(joker.key(), "show");
  play_card = joker;
  input_blocked = false;
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // Hands over a factory, so a game is dealt when the scene asks for one and not at registration.
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameSolitaire>>(
        "sol_bg_music", [] { return new_minigame_solitaire(); }, [] { return std::string(); }, kPrefix);
  });
}

}  // namespace game::minigame_solitaire
