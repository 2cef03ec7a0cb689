#include "game/minigames/ant/ant.hpp"
#include "game/minigames/frame/kit.hpp"
#include "game/minigames/bee/bee.hpp"
#include "game/minigames/games.hpp"
