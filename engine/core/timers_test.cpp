#include "engine/core/timers.hpp"

#include <gtest/gtest.h>

TEST(Timers, Placeholder) { SUCCEED(); }
