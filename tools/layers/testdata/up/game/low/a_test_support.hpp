#include "game/high/b.hpp"
