#pragma once
// How many display objects are alive in this process: a long play's memory is read by it.
#include <cstddef>

namespace engine::display {

std::size_t live_display_objects();

}  // namespace engine::display
