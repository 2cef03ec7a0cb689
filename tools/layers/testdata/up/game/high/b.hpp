#pragma once
#include "game/low/a.hpp"
