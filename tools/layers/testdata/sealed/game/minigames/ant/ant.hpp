#pragma once
#include "game/minigames/frame/kit.hpp"
