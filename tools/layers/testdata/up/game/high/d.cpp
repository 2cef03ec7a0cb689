/*
 * d::run does nothing itself and passes control to e::go.
 */
#include "game/high/b.hpp"

void d::run() {
  e::go();
}
