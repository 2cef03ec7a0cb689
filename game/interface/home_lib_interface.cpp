#include "game/interface/home_lib_interface.hpp"

#include "game/core/globals.hpp"

namespace game::home_lib_interface {

namespace {
struct State {
  std::shared_ptr<HudObject> main_interface;
};
}  // namespace

std::shared_ptr<HudObject>& main_interface() { return globals().module<State>().main_interface; }

}  // namespace game::home_lib_interface
