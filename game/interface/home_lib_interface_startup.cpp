// The first-run startup dialog (with or without the birth-year list), the privacy button and
// alert, the cookies notice, the language dropdown and the five-page tutorial.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/native.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/lib_ads/lib_remote_config.hpp"
#include "game/interface/room_hooks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
// Height of one row in both the birth-year list and the language list. The scroll heights, row
// positions and scroll targets of both are multiples of it, so a change here moves them together.
constexpr double kRow = 25;
constexpr std::size_t kSeparatorRow = 14;  // the 15th row, counted from 0
constexpr double kListHeight = 75;         // about three rows show

// Kept as a module of the globals and not in a dialog, so both values outlive the dialogs that
// write them.
struct StartupState {
  // A row index into birth_year_rows, not an age or a year: 3 stands for the fourth row from the
  // top. StartupDialog::destroy writes it and build_age_group reads it back.
  std::optional<int> welcome_selected_age;  // the birth-year row last chosen
  bool tutorial_completed = false;
};
StartupState& startup() { return game::globals().module<StartupState>(); }

NodePtr picture(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0, double y = 0) {
  return new_image({{"image", "images/interface/" + file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

bool setting(const char* key) { return settings::flag(game::globals().zerilo_settings, key); }

// The year on the player's local calendar, taken from the game's own clock. tm_year counts from
// 1900, so 124 gives 2024.
int current_year() {
  const std::time_t t = static_cast<std::time_t>(lib_stats::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_year + 1900;
}

// A press that ends over the node calls fn; the node takes every touch it is given.
void on_release(const NodePtr& node, std::function<void(const engine::TouchEvent&)> fn) {
  // Shared, because the listener is stored as a copyable function: every copy has to see the same
  // flag.
  auto pressed = std::make_shared<bool>(false);
  // A raw pointer on purpose: the node owns this listener, so a shared pointer to itself in the
  // capture would keep it alive for good.
  Node* n = node.get();
  node->add_touch_listener([n, fn, pressed](const engine::TouchEvent& e) {
    using engine::TouchPhase;
    if (e.phase == TouchPhase::began) {
      // The focus keeps the touch's later phases coming here even when the finger slides off, so
      // the release is seen and the bounds test below can turn it down.
      n->set_focus(e.id);
      *pressed = true;
      return true;
    }
    // A move changes nothing, and a release whose beginning was not seen here calls nothing. Both
    // are still taken, so they don't reach what lies behind.
    if (e.phase == TouchPhase::moved || !*pressed) return true;
    *pressed = false;
    n->release_focus(e.id);
    // The flag and the focus are already cleared for whichever phase ended the touch, but fn runs
    // for `ended` alone: a cancelled touch drops the press.
    if (e.phase == TouchPhase::ended && is_within_bounds(n->shared_from_this(), touch_json(e))) fn(e);
    return true;
  });
}

// The box pops from nothing through 1.1, 0.95 and 1 in 120, 80 and 50 ms; the dim fades from
// 10 % to 50 % in 150 ms.
void appear(const NodePtr& dim, const NodePtr& box, std::function<void()> done) {
  // The dim's fill is black at 0.5, and this alpha multiplies it: 0.2 × 0.5 gives the 10 % at the
  // start, 1 × 0.5 the 50 % at the end.
  dim->alpha = 0.2;
  lib_object::tweens().to(dim, {{"alpha", 1}}, engine::tween::Params(150));
  ui_effects::BounceParams p;
  p.name = "transition";
  p.start_scale_x = p.start_scale_y = 0.01;
  p.scales = {1.1, 0.95, 1};
  p.times = {120, 80, 50};
  // The dialogs pass a step that clears their `blocked` flag here, so their buttons ignore presses
  // until the bounce has called it.
  p.callback = std::move(done);
  ui_effects::bounce(box, p);
}

// The dim over what the player sees, at any shape the window takes (it takes every touch), and
// the box group on the centre.
std::shared_ptr<engine::display::Rect> make_dim(engine::display::Group& parent) {
  // The 1 by 1 size is a placeholder; cover_view below gives the dim its real extent.
  auto dim = std::make_shared<engine::display::Rect>(1, 1);
  dim->name = "full_bg";
  dim->fill = {0, 0, 0, 0.5f};
  dim->is_hit_testable = true;
  parent.insert(dim);
  window_edges::cover_view(dim);
  return dim;
}

lib_object::GroupPtr make_box(engine::display::Group& parent) {
  auto box = std::make_shared<engine::display::Group>();
  box->name = "box";
  box->x = lib_dimensions::center_x();
  box->y = lib_dimensions::center_y();
  parent.insert(box);
  window_edges::keep_at_middle(box, {box});
  return box;
}

// The dialogs here hide the HUD in their constructors and bring it back in destroy(), so the two
// calls have to stay paired. Does nothing while there is no HUD.
void show_hud(bool on) {
  if (auto& hud = main_interface()) {
    hud->isVisible = on;
    hud->is_visible = on;
  }
}

// `parent` may be null: the text is then made loose, to be measured first and inserted later, as
// PrivacyButton does.
TextPtr label(const std::string& text, double size, engine::display::Group* parent, double x, double y,
              engine::display::Color c = {0.21f, 0.56f, 0.6f, 1}) {
  auto t = new_text(text, size, parent);
  t->x = x;
  t->y = y;
  t->color = c;
  return t;
}

// A language's flag and name (the name at most 95 wide); the placeholder flag and an empty
// name for a record that lacks them.
void add_language_look(engine::display::Group& parent, const Json& rec, double x) {
  const std::string flag = utils::text_field(rec, "icon");
  auto f = new_image({{"image", flag.empty() ? std::string("flags/none.png") : flag}, {"width", 22},
                      {"height", 16}, {"x", x}},
                     &parent);
  f->name = "flag";
  // The flag is 22 wide and centred on x, so it ends at x + 11; the name starts at x + 16 and
  // leaves a gap of 5.
  auto name = label(utils::text_field(rec, "name"), 11, &parent, x + 16, -1);
  name->name = "language_name";
  name->anchor_x = 0;
  fit_width(name, 95);
}

// Looks a record up by its own "index" field, not by its place in the list. The pointer leads into
// the shared list, so it must not be kept across a change of that list; null when no record
// matches.
const Json* language_by_index(const Json& index) {
  const Json& list = languages::list();
  if (!list.is_array()) return nullptr;
  for (const Json& rec : list)
    if (rec.value("index", Json()) == index) return &rec;
  return nullptr;
}
}  // namespace

// ---- the language record in use ----

Json current_language() {
  // Falls back in steps: the record the session names, then the first of the list, then an empty
  // object when there is no list. Callers can therefore read fields with defaults and need no null
  // check.
  const Json& list = languages::list();
  if (!list.is_array() || list.empty()) return Json::object();
  if (const Json* rec = language_by_index(game::globals().session.value("language_index", Json()))) return *rec;
  return list[0];
}

std::optional<int>& welcome_selected_age() { return startup().welcome_selected_age; }
bool& tutorial_completed() { return startup().tutorial_completed; }

// ---- privacy ----

void show_privacy_alert() {
  engine::native::AlertOptions o;
  o.title = lang_text("native_confirm");
  o.text = lang_text("native_privacy");
  o.buttons = {lang_text("native_no"), lang_text("native_yes")};
  // Answers are counted from 1 in the order of `buttons`: 1 is no, 2 is yes. Reordering the
  // buttons above would turn the meaning round.
  lib_system_ui::show_alert(o, [](const engine::native::AlertAnswer& a) {
    if (a.index != 2) return;
    // A web page is a hand-off out of the game: a parent answers the gate first.
    parental_gate::show_dialog({[] { open_privacy_page(); }, nullptr});
  });
}

// Builds the texts first, since the box's height depends on how they wrap, then the frame, then
// the buttons from the bottom edge up. `press` receives the button's number counted from 1, which
// is what show_privacy_alert compares with.
engine::display::GroupPtr alert_view(const engine::native::AlertOptions& o, std::function<void(int)> press) {
  // An alert drawn as the game's dialogs are: the dim, the rounded box popping in, the title
  // and the message in the dialog's colours, and the answers as white bars side by side (one
  // under the other when there are three).
  auto view = std::make_shared<engine::display::Group>();
  view->name = "alert";
  auto dim = make_dim(*view);
  dim->add_touch_listener([](const engine::TouchEvent&) { return true; });
  auto box = make_box(*view);
  box->name = "alert_box";
  box->props["title"] = o.title;
  box->props["text"] = o.text;
  constexpr double width = 280, pad = 16, bar_h = 32;
  auto title = label(o.title, 14, box.get(), 0, 0);
  title->name = "alert_title";
  title->wrap_width = width - 2 * pad;
  title->align = engine::display::TextAlign::center;
  auto text = label(o.text, 11, box.get(), 0, 0, {0.2f, 0.125f, 0.094f, 1});
  text->name = "alert_text";
  text->wrap_width = width - 2 * pad;
  text->align = engine::display::TextAlign::center;
  // An empty title or message counts as no height, so neither it nor the gap of 8 between the two
  // takes room. Heights are read after wrap_width is set; before that they would be those of a
  // single line.
  const double title_h = o.title.empty() ? 0 : title->height(), text_h = o.text.empty() ? 0 : text->height();
  const std::size_t n = o.buttons.size();
  const bool stacked = n > 2;
  // Stacked bars are 32 high with gaps of 8 and no gap after the last: three make 3 × 40 - 8 =
  // 112.
  const double buttons_h = stacked ? double(n) * (bar_h + 8) - 8 : bar_h;
  // With two buttons, a title 17 high and a message 30 high: 16 + 17 + 8 + 30 + 16 + 32 + 16 =
  // 135. The title's centre then falls at -43, the message's at -11.5 and the bars' at 35.5.
  const double h = pad + title_h + (title_h > 0 && text_h > 0 ? 8 : 0) + text_h + pad + buttons_h + pad;
  auto frame = new_ui_bg_box({{"def_id", "round"}, {"width", width}, {"height", h}});
  frame->name = "bg_rect";
  frame->add_touch_listener([](const engine::TouchEvent&) { return true; });
  // Put in at the back, because the title and the message are already in the box and would be
  // covered otherwise.
  box->insert(0, frame);
  title->y = -h / 2 + pad + title_h / 2;
  text->y = -h / 2 + pad + title_h + (title_h > 0 ? 8 : 0) + text_h / 2;
  title->is_visible = title_h > 0;
  text->is_visible = text_h > 0;
  const double bar_w = stacked || n == 1 ? 160 : 110;
  for (std::size_t i = 0; i < n; ++i) {
    const int index = int(i) + 1;
    auto holder = std::make_shared<engine::display::Group>();
    holder->name = o.buttons[i];
    // Two bars of 110 stand at -63 and 63, so each reaches from 8 to 118 on its side: 16 apart,
    // and inside the box's half width of 140. A lone or stacked bar stays in the middle.
    holder->x = stacked || n == 1 ? 0 : (i == 0 ? -1 : 1) * (bar_w / 2 + 8);
    holder->y = h / 2 - pad - buttons_h + bar_h / 2 + (stacked ? double(i) * (bar_h + 8) : 0);
    auto button = new_price_button([press, index](const TapEvent&) { press(index); }, {{"width", bar_w}});
    button->update({{"data", {{"price", 0}, {"locked", 0}, {"currency", "diamonds"}, {"start_button", true},
                              {"name", o.buttons[i]}}}});
    // Set after update(), which gives the button a name of its own.
    button->name = "alert_button_" + std::to_string(index);
    button->props["label"] = o.buttons[i];
    if (button->item_name) {
      button->item_name->name = button->name + "_label";
      if (button->use_bg) {
        button->item_name->anchor_x = 0.5;
        button->item_name->x = bar_w / 2;
      }
    }
    // A price button is laid out from its left edge, so half its width back centres it on the
    // holder. That is also why the label's middle above is at bar_w / 2.
    button->x = -bar_w / 2;
    holder->insert(button);
    box->insert(holder);
  }
  // Nothing waits for the end of the pop here: this view sets no block of its own while the box
  // grows.
  appear(dim, box, [] {});
  return view;
}

void install_alert_look() {
  if (auto* alerts = lib_system_ui::alerts()) alerts->set_look(alert_view);
}

// True when the launcher reports that it opened the page. False when the address is refused, which
// is also logged, when there is no native layer, or when the launcher itself fails.
bool open_privacy_page() {
  const std::string url = utils::text_field(game::globals().zerilo_settings, "privacy_url");
  if (!engine::native::web_address_allowed(url, false)) {
    LOG.always("privacy page: the setting privacy_url is not an https address");
    return false;
  }
  auto* native = game::globals().native;
  return native && native->launcher.open_url(url);
}

PrivacyButton::PrivacyButton() {
  name = "privacy_button";
  bar = named_layer(*this, "bar");
  text = label(lang_text("privacy_button"), 9, nullptr, 0, -1, {1, 1, 1, 1});
  text->name = "privacy_text";
  // The words set the bar's length: the middle piece is stretched to w and a 13 wide end stands on
  // each side. For w = 60 the ends are centred at -36.5 and 36.5 and the whole bar is 86 wide.
  const double w = text->width();
  picture("ui_privacy_bar_middle.png", w, 21, bar.get());
  picture("ui_privacy_bar_end.png", 13, 21, bar.get(), -w / 2 - 6.5);
  auto right = picture("ui_privacy_bar_end.png", 13, 21, bar.get(), w / 2 + 6.5);
  // The same end picture, mirrored for the right side.
  right->x_scale = -1;
  // Inserted after the three pictures so that the words are drawn over them.
  bar->insert(text);
  stand_by_lower_edge();
  on_release(bar, [](const engine::TouchEvent&) {
    sounds::play_sound("button_sound");
    show_privacy_alert();
  });
}

// Puts the button's middle at the view's bottom edge less 10.5, half the bar's height of 21, so
// the bar sits flush with the edge. Without a parent, as in the constructor, x and y stay in
// content units; the owner has to call this again once the button is inserted.
void PrivacyButton::stand_by_lower_edge() {
  const auto v = lib_overlay::visible_area();
  const double cx = (v.left + v.right) / 2, cy = v.bottom - 10.5;
  x = cx, y = cy;
  // In the units of the layer it stands in, which the dialog may have moved.
  if (auto* p = parent()) p->content_to_local(cx, cy, x, y);
}

void PrivacyButton::flip() {
  bar->y_scale = -bar->y_scale;
  // The text is a child of the bar and would be turned over with it; a second negation cancels the
  // first. Two calls of flip() restore both.
  text->y_scale = -text->y_scale;  // the words stay upright
}

std::shared_ptr<PrivacyButton> new_privacy_button() { return std::make_shared<PrivacyButton>(); }

// ---- the startup dialog ----

StartupDialog::StartupDialog(bool age_gate) : age_gate_(age_gate) {
  name = age_gate ? "age_gate_dialog" : "startup_dialog";
  show_hud(false);
  auto back = named_layer(*this, "back");
  auto front = named_layer(*this, "front");
  dim = make_dim(*back);
  dim->add_touch_listener([](const engine::TouchEvent&) { return true; });
  items["full_bg"] = dim;
  box = make_box(*front);
  // The birth-year group needs 100 more units of height. The title and the accept button are
  // placed from h, so they move with the box's edges.
  const double h = age_gate ? 268 : 168;
  auto frame = new_ui_bg_box({{"def_id", "round"}, {"width", 300}, {"height", h}});
  frame->name = "bg_rect";
  frame->add_touch_listener([](const engine::TouchEvent&) { return true; });
  box->insert(frame);
  items["bg_rect"] = frame;
  label(lang_text("welcome_text"), 14, box.get(), 0, -h / 2 + 22)->name = "welcome_text";

  // The language group, with the birth-year group above it in the age-gate variant.
  const double lang_y = age_gate ? 52 : -8;
  // With the age gate the frames stack without touching: the birth-year frame, 110 high around
  // -40, reaches from -95 to 15; this one, 56 high around 52, from 24 to 80; the accept button is
  // centred at 108.
  auto lang_box = new_ui_bg_box({{"def_id", "round_no_edge"}, {"width", 170}, {"height", 56}});
  lang_box->y = lang_y;
  box->insert(lang_box);
  label(lang_text("settings_language"), 10, box.get(), 0, lang_y - 17);
  language_frame = std::make_shared<engine::display::Group>();
  language_frame->name = "language_frame";
  language_frame->y = lang_y + 8;
  box->insert(language_frame);
  picture("ui_language_frame.png", 150, 25, language_frame.get());
  add_language_look(*language_frame, current_language(), -60);
  // The language is read at the press and not captured, so the dropdown opens on whatever record
  // is in use at that moment.
  on_release(language_frame, [this](const engine::TouchEvent&) {
    if (blocked) return;
    const Json rec = current_language();
    // The HUD's slot, whichever form (age gate or not) the dialog has.
    open_language_dropdown(rec.value("index", 1), "startup_dialog");
  });
  if (age_gate) build_age_group(-40);

  // The accept button: a price button showing the accept text on a white bar.
  accept = new_price_button([this](const TapEvent&) { on_accept(); }, {{"width", 130}});
  accept->update({{"data",
                   {{"price", 0}, {"locked", 0}, {"currency", "diamonds"}, {"start_button", true}, {"name", lang_text("accept_text")}}}});
  accept->name = "accept";  // after update, which names a price button "buy_item_button"
  if (accept->item_name && accept->use_bg) {
    accept->item_name->anchor_x = 0.5;
    // Half the button's width of 130: the button starts at its left edge, so this is the middle of
    // the bar.
    accept->item_name->x = 65;
  }
  accept->x = -65;
  accept->y = h / 2 - 26;
  box->insert(accept);
  items["accept"] = accept;

  if (setting("coppa")) build_cookies_notice();
  if (!setting("hide_privacy_button")) {
    privacy = new_privacy_button();
    if (age_gate) {
      front->insert(privacy);
      privacy->stand_by_lower_edge();
      // The follower holds the button weakly, so it doesn't keep the button alive and does nothing
      // once it is gone.
      window_edges::follow(privacy, [w = std::weak_ptr<PrivacyButton>(privacy)] {
        if (auto p = w.lock()) p->stand_by_lower_edge();
      });
    } else {
      // Without the age gate the button hangs under the box like a tab, turned over. In a box 168
      // high its middle is at 92, so the bar begins at 81.5 while the box ends at 84: going in at
      // the back hides that overlap behind the frame.
      privacy->flip();
      privacy->x = 0;
      privacy->y = h / 2 + 8;
      box->insert(0, privacy);
    }
  }
}

// Blocks the buttons while the box pops. The list exists only in the age-gate form; there a
// repeating timer compares its position with the chosen row every frame, which is how a drag
// changes the choice.
void StartupDialog::start() {
  blocked = true;
  appear(dim, box, guard([this] { blocked = false; }));
  if (list)
    timers.set("selection", lib_object::timers().after(game::globals().frame_time,
                                                       guard([this](const engine::TimerEvent&) { scan_selection(); }), 0));
}

StartupDialog::~StartupDialog() = default;

// Remembers the chosen row before the dialog goes, so that an age gate built later opens on it.
// With nothing chosen the remembered value is left alone.
void StartupDialog::destroy() {
  if (age_gate_ && selected_) welcome_selected_age() = static_cast<int>(*selected_);
  show_hud(true);
  Popup::destroy();
}

// A strip whose tap opens the privacy alert, with a cross that hides it. The sizes given here are
// first values; place() at the end sets those that depend on the view and runs again when the
// window changes.
void StartupDialog::build_cookies_notice() {
  const double width = lib_overlay::visible_area().width();
  auto bar = std::make_shared<engine::display::Group>();
  bar->name = "cookies_notice";
  layers.at("front")->insert(bar);
  auto bg = std::make_shared<engine::display::Rect>(width, 35);
  bg->fill = {0, 0, 0, 0.6f};
  bar->insert(bg);
  const Json& entry = game::globals().curr_lang.value("cookies_info", Json::object());
  auto t = label(lang_text("cookies_info"), entry.value("size", 9.0), bar.get(), 0, 0, {1, 1, 1, 1});
  t->wrap_width = width - 60;
  t->align = engine::display::TextAlign::center;
  on_release(bg, [this](const engine::TouchEvent&) {
    if (blocked) return;
    sounds::play_sound("button_sound");
    show_privacy_alert();
  });
  auto cross = picture("ui_cross_small.png", 12, 12, bar.get(), width / 2 - 16, 0);
  cross->name = "cookies_close";
  // The cross is drawn 12 by 12, which is small for a finger, so an undrawn but touchable 22 by 18
  // area over it takes the press. It goes in after the strip's background; under it, a tap on the
  // cross would open the privacy alert instead.
  auto area = std::make_shared<engine::display::Rect>(22, 18);
  area->x = cross->x;
  area->is_visible = false;
  area->is_hit_testable = true;
  bar->insert(area);
  std::weak_ptr<Node> wb = bar;
  on_release(area, [this, wb](const engine::TouchEvent&) {
    if (blocked) return;
    // Hidden, not removed: the bar stays in `items` and goes on following the window.
    if (auto b = wb.lock()) b->is_visible = false;
  });
  items["cookies_notice"] = bar;
  // The strip spans the view's top, at any shape the window takes.
  std::weak_ptr<Node> wbg = bg, wx = cross, wa = area;
  std::weak_ptr<engine::display::Text> wt = t;
  // Runs for as long as the window is followed, so it holds weak pointers only and leaves when the
  // bar is gone. The bar is centred on the view, hence the cross and its touch area are measured
  // from the middle: half the width less 16.
  auto place = [wb, wbg, wt, wx, wa] {
    const auto v = lib_overlay::visible_area();
    auto b = wb.lock();
    if (!b) return;
    b->x = (v.left + v.right) / 2;
    b->y = v.top + 17.5;
    if (auto n = wbg.lock()) n->set_width(v.width());
    if (auto n = wt.lock()) n->wrap_width = v.width() - 60;
    for (const auto& w : {wx, wa})
      if (auto n = w.lock()) n->x = v.width() / 2 - 16;
  };
  place();
  window_edges::follow(bar, place);
}

// The years from `year` down to 1910, with one separator as row 14. For 2024, rows 0 to 13 are
// 2024 to 2011, row 14 is "------" and row 15 is 2010, 116 rows in all. Below 1910 the list is
// empty.
std::vector<std::string> birth_year_rows(int year) {
  std::vector<std::string> rows;
  for (int y = year; y >= 1910; --y) {
    if (rows.size() == kSeparatorRow) rows.push_back("------");
    rows.push_back(std::to_string(y));
  }
  return rows;
}

void StartupDialog::build_age_group(double gy) {
  auto group = std::make_shared<engine::display::Group>();
  group->name = "age_group";
  group->y = gy;
  box->insert(group);
  auto frame = new_ui_bg_box({{"def_id", "round_no_edge"}, {"width", 170}, {"height", 110}});
  group->insert(frame);
  // Centred: long titles stay inside the box.
  auto title = label(lang_text("settings_age"), 10, group.get(), 0, -40);
  title->name = "age_title";
  fit_width(title, 160);
  // rows_ and row_nodes_ run in parallel: the same index gives a row's text and its node. The
  // choice, the scrolling and the scan all rely on that.
  rows_ = birth_year_rows(current_year());
  engine::widgets::ScrollViewOptions o;
  o.id = "age_list";
  o.width = 110;
  o.height = kListHeight;
  o.horizontal_scroll_disabled = true;
  o.friction = 0.85;
  o.hide_background = true;
  o.is_bounce_enabled = true;
  // Room of (75 - 25) / 2 = 25 above the first row and below the last, so that those two can also
  // reach the middle line where a row counts as chosen.
  o.top_padding = o.bottom_padding = (kListHeight - kRow) / 2;
  o.scroll_height = double(rows_.size()) * kRow + kListHeight - kRow;
  list = engine::widgets::ScrollView::make(engine::widgets::Context(*game::globals().rt, lib_object::tweens()), o);
  list->name = "age_list";
  list->x = -55;
  list->y = -kListHeight / 2 + 8;
  group->insert(list);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    auto row = std::make_shared<engine::display::Group>();
    row->name = "age_row_" + rows_[i];
    row->x = 55;
    // Row i lies at 37.5 + 25 × i, so at scroll 0 the first row is on the middle line (75 / 2 =
    // 37.5). In general a scroll of -25 × i brings row i there: row 14 lies at 387.5, and -350
    // takes it to 37.5.
    row->y = (kListHeight - kRow) / 2 + kRow / 2 + kRow * double(i);
    picture("ui_age_row.png", 100, 22, row.get());
    label(rows_[i], 11, row.get(), -5, -1);
    auto dot = picture("ui_dot_on.png", 9, 9, row.get(), 38);
    dot->name = "dot";
    dot->is_visible = false;
    list->insert(row);
    row_nodes_.push_back(row);
  }
  // The remembered row is used only if it still falls inside the list; otherwise the list opens on
  // the separator.
  const std::size_t start = welcome_selected_age() && *welcome_selected_age() >= 0 &&
                                    std::size_t(*welcome_selected_age()) < rows_.size()
                                ? std::size_t(*welcome_selected_age())
                                : kSeparatorRow;
  list->scroll_to_position(std::nullopt, -kRow * double(start), 0);
  // A first visit selects nothing, which leaves every dot dark and makes on_accept ask for a year.
  if (welcome_selected_age()) select(start);
  for (int dir : {-1, 1}) {
    auto arrow = picture("ui_arrow.png", 22, 22, group.get(), 62, dir < 0 ? -22 : 30);
    arrow->name = dir < 0 ? "age_up" : "age_down";
    // The arrow picture points right; a quarter turn either way makes it point up or down.
    arrow->rotation = dir < 0 ? -90 : 90;
    // on_accept finds the arrows under these keys when it bounces them for a missing year.
    items[arrow->name] = arrow;
    std::weak_ptr<Node> wa = arrow;
    arrow->add_touch_listener([this, wa, dir](const engine::TouchEvent& e) { return arrow_touch(e, wa.lock(), dir); });
  }
}

// Moves the lit dot from the old row to the new one, so at most one is lit. It doesn't scroll the
// list; the caller has to, or the next scan puts the choice back on the row in the middle.
void StartupDialog::select(std::size_t row) {
  if (selected_ && *selected_ < row_nodes_.size())
    if (auto d = row_nodes_[*selected_]->find("dot")) d->is_visible = false;
  selected_ = row;
  if (row < row_nodes_.size())
    if (auto d = row_nodes_[row]->find("dot")) d->is_visible = true;
}

void StartupDialog::scan_selection() {
  if (!list) return;
  // The row whose centre is nearest the middle of the visible list; the earlier on a tie.
  const double line = kListHeight / 2;
  std::size_t best = 0;
  double best_d = 1e18;
  for (std::size_t i = 0; i < row_nodes_.size(); ++i) {
    // A row's place in the window is the content's offset plus its own y. At offset -360, row 14
    // is at 27.5, 10 away from the line at 37.5, and row 15 is at 52.5, 15 away: row 14 wins.
    const double d = std::abs(list->content_y() + row_nodes_[i]->y - line);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  if (!selected_ || *selected_ != best) {
    if (!selected_ && best == kSeparatorRow) return;  // the start row stays unlit until it moves
    select(best);
  }
}

// The text of the chosen row, or nothing while none is chosen. It can be the separator "------",
// so a caller has to rule that out before reading it as a year.
std::optional<std::string> StartupDialog::selected_value() const {
  if (!selected_) return std::nullopt;
  return rows_[*selected_];
}

// Moves the choice one row up (-1) or down (1) and stops at either end without wrapping. With
// nothing chosen it counts from the separator, so the first step up lands on row 13 and the first
// step down on row 15.
void StartupDialog::step(int dir) {
  const std::size_t at = selected_.value_or(kSeparatorRow);
  if ((dir < 0 && at == 0) || (dir > 0 && at + 1 >= rows_.size())) return;
  const std::size_t to = dir < 0 ? at - 1 : at + 1;
  // The scroll has to go with the new choice: scan_selection follows the list's position, and a
  // choice made without scrolling would be undone by the next scan.
  list->scroll_to_position(std::nullopt, -kRow * double(to), 200);
  select(to);
}

bool StartupDialog::arrow_touch(const engine::TouchEvent& e, const NodePtr& arrow, int dir) {
  using engine::TouchPhase;
  if (!arrow) return false;
  if (e.phase == TouchPhase::began) {
    arrow->set_focus(e.id);
    arrow->x_scale = arrow->y_scale = 1.15;
    // One step at once for a short tap; the timer below adds another every 200 ms for as long as
    // the arrow is held.
    step(dir);
    timers.set("arrow_repeat", lib_object::timers().after(200, guard([this, dir](const engine::TimerEvent&) { step(dir); }), 0));
    return true;
  }
  if (e.phase == TouchPhase::moved) return true;
  // Reached by an ended and a cancelled touch alike. Both must stop the repeating timer, or the
  // list would run on after the finger is gone.
  arrow->release_focus(e.id);
  arrow->x_scale = arrow->y_scale = 1;
  cancel_timer("arrow_repeat");
  return true;
}

// The age gate needs a real year before anything is stored. After that the answer goes into the
// session, the dialog closes and the tutorial's first page opens.
void StartupDialog::on_accept() {
  if (blocked) return;
  auto& g = game::globals();
  if (age_gate_) {
    const auto value = selected_value();
    // The separator is turned away here as well as an empty choice: std::stoi further down would
    // throw on "------".
    if (!value || *value == "------") {
      for (const char* k : {"age_up", "age_down"}) {
        auto a = items[k];
        if (!a || lib_object::tween_slot(*a, "bounce")) continue;  // its bounce is running
        ui_effects::BounceParams p;
        p.scales = {1.25, 1, 1.25, 1};
        p.times = {100, 100, 100, 100};
        ui_effects::bounce(a, p);
      }
      // Say why nothing happens, in the title's place over the year list, inside its frame.
      if (auto group = std::dynamic_pointer_cast<engine::display::Group>(box ? box->find("age_group") : nullptr);
          group && !group->find("age_missing")) {
        if (auto title = group->find("age_title")) title->is_visible = false;
        auto hint = label(lang_text("welcome_age_missing"), 10, group.get(), 0, -40, {0.85f, 0.3f, 0.25f, 1});
        hint->name = "age_missing";
        fit_width(hint, 160);
      }
      sounds::play_sound("button_sound");
      return;
    }
    // Only the year is known, so the difference counts whole calendar years: in 2024, 2011 gives
    // 13 and is a child, 2010 gives 14 and is not. These are exactly the 14 rows above the
    // separator.
    const bool child = current_year() - std::stoi(*value) <= 13;
    g.session["coppa"] = child;
    g.session["gpgs"] = false;
    utils::logEvent("shopping_boat", {{"owned", child ? 1 : 0}});
    // The answer is stored and saved before the remote config is requested and the ads module
    // loaded again, so neither starts ahead of it.
    utils::saveSession();
    if (auto request = lib_remote_config::new_config()) request->get_config();
    g.lib_ads = lib_ads_v2::load();
  } else {
    // No year was asked in this form, so the session gets the same value as for a child.
    g.session["coppa"] = true;
    g.session["gpgs"] = false;
    utils::saveSession();
  }
  lib_stats::set_game_data("tutorial_mode", false, true);
  std::weak_ptr<Node> self = weak_from_this();
  // Closing can end this dialog, so the steps after it use free functions and no members.
  close_startup_dialog();
  open_tutorial(1, true);
  utils::logEvent("tutorial_begin", Json::object());
  sounds::play_sound("button_sound");
}

// Construction and start are separate steps: the callbacks set up in start() need an object that a
// shared pointer already owns.
std::shared_ptr<StartupDialog> make_startup_dialog(bool age_gate) {
  auto d = std::make_shared<StartupDialog>(age_gate);
  d->start();
  return d;
}
PopupPtr new_startup_dialog() { return make_startup_dialog(false); }
PopupPtr new_age_gate_dialog() { return make_startup_dialog(true); }

// ---- the language dropdown ----

SettingsDropdown::SettingsDropdown(const std::string& kind, const std::string& selected_text) {
  // The index arrives as text, while choose() accepts integer indexes. "3" becomes the number 3
  // and can match a record's index; text that is no number stays as it is.
  Json selected = selected_text;
  try {
    selected = std::stoi(selected_text);
  } catch (...) {
  }
  name = "settings_dropdown_menu";
  params = {{"kind", kind}, {"selected", selected}};
  show_hud(false);
  dim = make_dim(*this);
  on_release(dim, [this](const engine::TouchEvent&) {
    if (!blocked) close_language_dropdown();
  });
  box = make_box(*this);
  auto frame = new_ui_bg_box({{"def_id", "round"}, {"width", 235}, {"height", 239}});
  frame->add_touch_listener([](const engine::TouchEvent&) { return true; });
  box->insert(frame);
  label(lang_text("settings_language"), 14, box.get(), 0, -239.0 / 2 + 22);
  auto cross = picture("ui_cross.png", 27, 27, box.get(), 235.0 / 2 - 12, -239.0 / 2 + 12);
  cross->name = "dropdown_close";
  std::weak_ptr<Node> wc = cross;
  on_release(cross, [this, wc](const engine::TouchEvent&) {
    if (blocked) return;
    // Set before the bounce, so that a second tap during the animation can't start another close.
    blocked = true;
    bounce_button(wc.lock(), [] { close_language_dropdown(); });
  });
  const Json& langs = languages::list();
  const std::size_t n = langs.is_array() ? langs.size() : 0;
  engine::widgets::ScrollViewOptions o;
  o.id = "language_list";
  o.width = 200;
  o.height = 175;
  o.horizontal_scroll_disabled = true;
  o.hide_background = true;
  // Each language takes one row of 25; seven fit in the window of 175, and a longer list scrolls.
  o.scroll_height = double(n) * kRow;
  list = engine::widgets::ScrollView::make(engine::widgets::Context(*game::globals().rt, lib_object::tweens()), o);
  list->name = "language_list";
  list->x = -100;
  list->y = -239.0 / 2 + 45;
  box->insert(list);
  std::size_t selected_row = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Json& rec = langs[i];
    auto row = std::make_shared<engine::display::Group>();
    row->name = "language_" + utils::text_field(rec, "code", std::to_string(i + 1));
    row->x = 100;
    row->y = kRow / 2 + kRow * double(i);
    auto bg = picture("ui_age_row.png", 180, 22, row.get());
    add_language_look(*row, rec, -70);
    auto dot = picture("ui_dot_on.png", 9, 9, row.get(), 78);
    const bool on = rec.value("index", Json()) == selected;
    dot->is_visible = on;
    if (on) selected_row = i;
    list->insert(row);
    // The row's own listener takes every touch it gets, so without this hand-off a vertical drag
    // that begins on a row couldn't scroll the list.
    list->hand_off(row, 15, engine::widgets::Axis::vertical);
    const Json index = rec.value("index", Json(int(i) + 1));
    on_release(row, [this, index](const engine::TouchEvent&) {
      if (blocked) return;
      choose(index);
    });
  }
  // Past the fourth row the list opens with the selected row near the middle; the last four
  // rows open it at its end.
  if (selected_row >= 4) {
    // The furthest the list can scroll, 0 when all rows fit. With 20 languages it is 500 - 175 =
    // 325. Row 10 then gets min(325, 250 - 87.5 + 12.5) = 175, which puts its centre at 87.5, the
    // middle of the window; row 16 and later get 325.
    const double end = std::max(0.0, double(n) * kRow - o.height);
    const double y = selected_row + 4 >= n ? end : std::min(end, double(selected_row) * kRow - o.height / 2 + kRow / 2);
    list->scroll_to_position(std::nullopt, -y, 0);
  }
}

void SettingsDropdown::start() {
  blocked = true;
  appear(dim, box, guard([this] { blocked = false; }));
}

void SettingsDropdown::destroy() {
  show_hud(true);
  Popup::destroy();
}

// Changes and saves the language only for a known record that differs from the current one.
// Picking the language already in use just closes the list, as does an index without a record.
void SettingsDropdown::choose(const Json& index) {
  auto& g = game::globals();
  const Json* rec = language_by_index(index);
  if (rec && g.session.value("language_index", Json()) != index && index.is_number_integer()) {
    languages::set_language(index.get<int>());
    utils::saveSession();
    // Registered anew only when the session has notifications switched on, and after the language
    // has changed.
    if (utils::is_true(g.session, "notifications")) register_notifications_again();
  }
  sounds::play_sound("button_sound");
  close_language_dropdown();
}

std::shared_ptr<SettingsDropdown> make_settings_dropdown(const std::string& kind, const std::string& selected) {
  auto d = std::make_shared<SettingsDropdown>(kind, selected);
  d->start();
  return d;
}
PopupPtr new_settings_dropdown_menu(const std::string& kind, const std::string& selected) {
  return make_settings_dropdown(kind, selected);
}

// ---- the tutorial ----

TutorialDialog::TutorialDialog(int page_number, bool effect) : page(std::clamp(page_number, 1, 5)) {
  name = "tutorial_dialog";
  const auto& pages = defs().tutorial_pages;
  if (pages.size() >= std::size_t(page)) def = pages[std::size_t(page) - 1];
  // Counted as complete when page 5 is built, not when it is closed. The flag lives outside the
  // dialog, so going back a page and forward again doesn't log it twice.
  if (page == 5 && !tutorial_completed()) {
    utils::logEvent("tutorial_complete", Json::object());
    tutorial_completed() = true;
  }
  auto back = named_layer(*this, "back");
  auto front = named_layer(*this, "front");
  character_layer = named_layer(*this, "character");
  dim = make_dim(*back);
  on_release(dim, [this](const engine::TouchEvent&) {
    if (blocked) return;
    blocked = true;
    close_tutorial(true);
  });
  box = make_box(*front);
  auto frame = new_ui_bg_box({{"def_id", "round"}, {"width", 418}, {"height", 186}});
  frame->add_touch_listener([](const engine::TouchEvent&) { return true; });
  box->insert(frame);
  // The page's column (title, rule, text, arrows) stands right of the pet and of the speech
  // bubble over its head: its left edge 34 units right of the box's centre.
  const double col = 96;
  const Json& lang = game::globals().curr_lang;
  const std::string title_key = def.title, text_key = def.text;
  // Only the first page's title takes its size from the language; the others are set at 14. The
  // page's text reads its own size on every page.
  const double title_size = page == 1 ? lang.value(title_key, Json::object()).value("size", 14.0) : 14.0;
  auto title = label(lang_text(title_key), title_size, box.get(), col, -60);
  title->name = "title";
  // The column keeps clear of the pet's speech bubble, which rises beside its head at the left,
  // whatever the window's size makes of the text's line breaks.
  const double column_width = 124;
  auto line = std::make_shared<engine::display::Rect>(column_width, 1.5);
  line->name = "tutorial_rule";
  line->fill = {0.21f, 0.56f, 0.6f, 0.5f};
  line->x = col;
  line->y = -44;
  box->insert(line);
  auto text = label(lang_text(text_key), lang.value(text_key, Json::object()).value("size", 14.0), box.get(), col, 0);
  text->name = "text";
  text->wrap_width = column_width;
  text->align = engine::display::TextAlign::center;
  // The page's text keeps between the rule and the buttons (-44 and 44.5): a long one is set
  // smaller until it fits.
  constexpr double text_room = 84;
  while (text->height() > text_room && text->font_size > 8) text->font_size -= 0.5;
  // The title may be 2 × (209 - 36 - 96) = 154 wide. Centred at 96 it then ends at 173, short of
  // the close cross, which begins at 185.5.
  fit_width(title, 2 * (418.0 / 2 - 36 - col));
  auto prev = picture("ui_arrow.png", 35, 35, box.get(), col - 22 - 17.5, 62);
  prev->name = "tutorial_prev";
  prev->x_scale = -1;
  // On the first page the arrow is faded and gets no listener further down, so there is no page 0
  // to turn to.
  if (page == 1) prev->alpha = 0.5;
  auto next = picture(page == 5 ? "ui_button_done.png" : "ui_arrow.png", 35, 35, box.get(), col + 22 + 17.5, 62);
  next->name = "tutorial_next";
  for (int i = 0; i < 5; ++i) {
    // Five dots 17.5 apart around the column's middle, from 61 to 131, just under the box, whose
    // lower edge is at 93.
    auto dot = picture("ui_dot_on.png", 15, 15, box.get(), col + 17.5 * (i - 2), 186.0 / 2 + 12);
    dot->alpha = i + 1 == page ? 1 : 0.5;
  }
  auto cross = picture("ui_cross.png", 27, 27, box.get(), 418.0 / 2 - 10, -186.0 / 2 + 10);
  cross->name = "tutorial_close";
  std::weak_ptr<Node> wp = prev, wn = next, wc = cross;
  if (page > 1) on_release(prev, [this, wp](const engine::TouchEvent&) { turn(wp.lock(), page - 1); });
  on_release(next, [this, wn](const engine::TouchEvent&) {
    // `page` decides at the press: pages 1 to 4 lead on, while the last one, which shows the done
    // picture, closes the tutorial.
    if (page < 5) return turn(wn.lock(), page + 1);
    end_with(wn.lock());
  });
  on_release(cross, [this, wc](const engine::TouchEvent&) { end_with(wc.lock()); });
  effect_ = effect;
}

// Without the effect, as when a page is turned, the box stands at full size at once and nothing is
// blocked. The pet is added either way.
void TutorialDialog::start() {
  if (effect_) {
    blocked = true;
    appear(dim, box, guard([this] { blocked = false; }));
  }
  add_character(true);
}

void TutorialDialog::turn(const NodePtr& arrow, int to) {
  if (blocked) return;
  // Not cleared again here: the page about to open takes this dialog's place, and until then
  // further presses are ignored.
  blocked = true;
  // Captures the page number and not `this`, since open_tutorial replaces the dialog that owns
  // this callback. The new page opens first, then the room behind it changes if the page names
  // another one.
  bounce_button(arrow, guard([to] {
                  open_tutorial(to, false);
                  const auto& pages = defs().tutorial_pages;
                  if (to < 1 || pages.size() < std::size_t(to)) return;
                  const int room = pages[std::size_t(to) - 1].room;
                  const auto& ring = scenes_def();
                  // Rooms are counted from 1. A number outside the list, such as 0, leaves the
                  // player in the present room.
                  if (room < 1 || room > int(ring.size())) return;
                  const std::string scene = ring[room - 1];
                  if (fields().current_scene == scene) return;
                  fields().current_scene = scene;
                  if (auto* sm = game::globals().composer; sm && sm->has_scene(scene)) {
                    engine::scene::GotoOptions o;
                    o.effect = "fade";
                    o.time = 250;
                    sm->goto_scene(scene, o);
                  }
                }));
}

void TutorialDialog::end_with(const NodePtr& button) {
  if (blocked) return;
  blocked = true;
  bounce_button(button, guard([] { close_tutorial(true); }));
}

// Clears the waiting speech and the old pet first, so repeated calls don't stack pets or lines;
// with `show` false that is all it does.
void TutorialDialog::add_character(bool show) {
  cancel_timer("speech");
  if (pet) {
    pet->destroy();
    pet->remove_self();
    pet.reset();
  }
  if (!show) return;
  // The tutorial's pet is a figure to look at: it follows no finger with its eyes, takes no touch
  // and doesn't flip. Its speech goes into the dialog's own character layer.
  lib_character::Options cp;
  cp.animation_file = "tutorial";
  cp.follow_eyes = false;
  cp.force_no_follow_eyes = true;
  cp.char_touch = false;
  cp.force_no_touch = true;
  cp.char_flip = false;
  cp.is_dirty = false;
  cp.wardrobe_mode = true;  // no dirt roll: a clean coat
  cp.no_autoplay = true;
  cp.speech_group = character_layer;
  pet = lib_character::new_character(cp);
  if (pet) {
    pet->set_clean();
    // On the room's floor, in the content's units.
    pet->x = lib_dimensions::content_center_x() - 95;
    pet->y = lib_dimensions::content_center_y() + 127;
    pet->x_scale = pet->y_scale = 1.1;
    character_layer->insert(pet);
  }
  // Posted whether or not a pet could be made, so listeners to the page's action don't depend on
  // it.
  game::globals().rt->bus().post("stats_update", {{"action", def.action}});
  const std::string speech = def.speech;
  if (speech.empty()) return;
  // The pet speaks a second after the page appears. It is tested again then, because it may have
  // been taken away in the meantime.
  timers.set("speech", lib_object::timers().after(1000, guard([this, speech](const engine::TimerEvent&) {
                                                    if (pet) pet->speak(speech);
                                                  })));
}

std::shared_ptr<TutorialDialog> make_tutorial_dialog(int page, bool effect) {
  auto d = std::make_shared<TutorialDialog>(page, effect);
  // Set before start(), so the dialog has its closing step from the moment it is shown.
  d->on_close = tutorial_on_close;
  d->start();
  return d;
}
PopupPtr new_tutorial_dialog(int page, bool effect) { return make_tutorial_dialog(page, effect); }

// Closing the tutorial: tutorial mode ends, the pet goes to the kitchen, game services may sign in.
void tutorial_on_close() {
  auto& g = game::globals();
  lib_stats::state().tutorial_mode = false;
  // From another room the HUD's own button handler makes the change to the kitchen. In the kitchen
  // there is no change of scene, so the room is asked directly to bring its character back; a
  // current scene without RoomHooks is left alone.
  if (fields().current_scene != "home_kitchen") {
    if (auto& hud = main_interface()) hud->_button_handler({{"name", "status_button"}, {"scene_name", "home_kitchen"}});
  } else if (auto* sm = g.composer) {
    if (auto* room = dynamic_cast<rooms::RoomHooks*>(sm->current())) room->add_scene_char(true);
  }
  sign_in_after_tutorial();
}

}  // namespace game::home_lib_interface
