#include "game/core/globals.hpp"

#include <gtest/gtest.h>

namespace game {
namespace {

struct Counter {
  int value = 0;
};
// A state that asks for other states while it is made: the list of states may grow under it.
template <int N>
struct Late {
  int value = N;
};
struct Asking {
  Asking(Globals& g) : first(g.module<Late<40>>()), second(g.module<Late<41>>()) {}
  Late<40>& first;
  Late<41>& second;
};
struct Maker {
  static Globals* g;
  Maker() : asked(*g) {}
  Asking asked;
};
Globals* Maker::g = nullptr;

TEST(GlobalsModules, EachStateIsMadeOnceKeptApartPerRecordAndMadeAfreshAfterAReset) {
  Globals a, b;
  a.module<Counter>().value = 3;
  EXPECT_EQ(&a.module<Counter>(), &a.module<Counter>());
  EXPECT_EQ(a.module<Counter>().value, 3);
  EXPECT_EQ(b.module<Counter>().value, 0) << "another record has its own";
  a.reset_module<Counter>();
  EXPECT_EQ(a.module<Counter>().value, 0);
  b.reset_module<Late<7>>();  // never made: nothing to drop
  EXPECT_EQ(b.module<Late<7>>().value, 7);

  // Made while the list grows: the state lands in its own place, the ones it asked for in theirs.
  Globals c;
  Maker::g = &c;
  Maker& m = c.module<Maker>();
  EXPECT_EQ(&m.asked.first, &c.module<Late<40>>());
  EXPECT_EQ(&m.asked.second, &c.module<Late<41>>());
  EXPECT_EQ(&m, &c.module<Maker>());
  EXPECT_EQ(c.module<Late<41>>().value, 41);
}

}  // namespace
}  // namespace game
