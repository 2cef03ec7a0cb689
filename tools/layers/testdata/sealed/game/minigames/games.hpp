#pragma once
#include "game/minigames/ant/ant.hpp"
#include "game/minigames/bee/bee.hpp"
