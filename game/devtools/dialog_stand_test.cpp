// Every dialog of the dialog stand, in every language: each text lies inside the dialog's box,
// clear of its close and price buttons and of the other texts.
#include <gtest/gtest.h>

#include "engine/display/text.hpp"
#include "game/core/languages.hpp"
#include "game/devtools/dialog_stand.hpp"
#include "game/interface/home_lib_interface_dialogs_test_support.hpp"

namespace game::dialog_stand {
namespace {

using home_lib_interface::DialogBody;
using Bounds = engine::display::Node::Bounds;

class DialogStand : public home_lib_interface::testing::DialogsTest {};

// The texts shown under a node, each with its bounds on the screen.
void shown_texts(const engine::display::Node& n, std::vector<std::pair<const engine::display::Text*, Bounds>>& out) {
  if (!n.is_visible || n.alpha <= 0) return;
  if (n.kind() == engine::display::NodeKind::text) {
    const auto& t = static_cast<const engine::display::Text&>(n);
    if (!t.text.empty()) out.push_back({&t, t.content_bounds()});
  }
  if (n.is_group())
    for (const auto& c : static_cast<const engine::display::Group&>(n).children()) shown_texts(*c, out);
}

TEST_F(DialogStand, EveryTextLiesInItsBoxClearOfTheButtonsAndOtherTextsInEveryLanguage) {
  const Json& langs = languages::list();
  ASSERT_FALSE(langs.empty());
  for (std::size_t li = 0; li < langs.size(); ++li) {
    languages::set_language(int(li) + 1);
    const std::string lang = langs[li].value("file", "?");
    for (const auto& [name, open_it] : stand_dialogs()) {
      hud->destroy_popup();
      h->advance(50);
      open_it();
      h->advance(700);
      auto d = std::dynamic_pointer_cast<DialogBody>(hud->popup());
      if (!d || !d->box || !d->front) continue;  // not a boxed dialog
      const Bounds box = d->box->content_bounds();
      std::optional<Bounds> close;
      if (d->items.count("exit_button") && d->items["exit_button"]->is_visible) close = d->items["exit_button"]->content_bounds();
      std::vector<std::pair<const engine::display::Text*, Bounds>> texts;
      shown_texts(*d->front, texts);
      // The price buttons and the other texts: a text keeps clear of both.
      std::vector<Bounds> buttons;
      for (const char* key : {"price_button", "video_button", "rent_button"})
        if (d->items.count(key) && d->items[key]->is_visible) buttons.push_back(d->items[key]->content_bounds());
      // Apart, but for `slack` (a text's line box is taller than its letters).
      auto apart = [](const Bounds& a, const Bounds& b, double slack = 1) {
        return a.x_max <= b.x_min + slack || b.x_max <= a.x_min + slack || a.y_max <= b.y_min + slack || b.y_max <= a.y_min + slack;
      };
      auto inside = [](const Bounds& a, const Bounds& b) {
        return a.x_min >= b.x_min - 0.5 && a.x_max <= b.x_max + 0.5 && a.y_min >= b.y_min - 0.5 && a.y_max <= b.y_max + 0.5;
      };
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& [t, b] = texts[i];
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
          // A label on its own figure, or a text over its own shadow.
          if (inside(b, texts[j].second) || inside(texts[j].second, b) || t->text == texts[j].first->text) continue;
          EXPECT_TRUE(apart(b, texts[j].second, 3)) << lang << " " << name << " \"" << t->text << "\" overlaps \"" << texts[j].first->text << "\": " << b.y_min << ".." << b.y_max << " and "
                                                    << texts[j].second.y_min << ".." << texts[j].second.y_max;
        }
        for (const Bounds& button : buttons) {
          if (!inside(b, button)) {
            EXPECT_TRUE(apart(b, button)) << lang << " " << name << " \"" << t->text << "\" under a button: text " << b.y_min << ".." << b.y_max
                                         << ", button " << button.y_min << ".." << button.y_max;
          }
        }
      }
      for (const auto& [t, b] : texts) {
        const std::string what = lang + " " + name + " \"" + t->text + "\"";
        EXPECT_GE(b.x_min, box.x_min - 0.5) << what;
        EXPECT_LE(b.x_max, box.x_max + 0.5) << what;
        if (close) {
          const bool overlaps = b.x_max > close->x_min + 0.5 && b.x_min < close->x_max - 0.5 && b.y_max > close->y_min + 0.5 &&
                                b.y_min < close->y_max - 0.5;
          EXPECT_FALSE(overlaps) << what << " under the close button";
        }
      }
    }
    hud->destroy_popup();
    h->advance(50);
  }
}

}  // namespace
}  // namespace game::dialog_stand
