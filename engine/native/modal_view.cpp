/*
 * Builds a group at the content centre with the backdrop as its first child, so whatever a caller
 * inserts afterwards is placed relative to that centre, not the top left corner.
 */
#include "engine/native/modal_view.hpp"

namespace engine::native {

display::GroupPtr make_modal_view(const Screen& s, const std::string& name, float dim_alpha) {
  auto g = std::make_shared<display::Group>();
  g->name = name;
  g->x = s.content_width() / 2;
  g->y = s.content_height() / 2;
  auto back = std::make_shared<display::Rect>(s.actual_content_width(), s.actual_content_height());
  back->name = name + "_backdrop";
  back->fill = {0, 0, 0, dim_alpha};
  back->add_touch_listener([](const TouchEvent&) { return true; });
  g->insert(back);
  return g;
}

}  // namespace engine::native
