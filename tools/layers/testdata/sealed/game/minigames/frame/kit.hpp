#pragma once
#include "game/minigames/bee/bee.hpp"
