#include "game/low/a.hpp"
