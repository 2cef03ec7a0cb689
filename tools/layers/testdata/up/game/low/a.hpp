#pragma once
#include "game/high/b.hpp"
