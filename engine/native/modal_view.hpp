#pragma once
// The frame of a modal view: a group at the centre of the content with a dimming backdrop
// that covers the whole window (letterbox included) and takes every touch.
#include <string>

#include "engine/core/screen.hpp"
#include "engine/display/node.hpp"

namespace engine::native {

// The group is named `name`, its backdrop `name` + "_backdrop".
display::GroupPtr make_modal_view(const Screen& s, const std::string& name, float dim_alpha);

}  // namespace engine::native
