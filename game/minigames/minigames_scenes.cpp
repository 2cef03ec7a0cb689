/*
 * Hands one scene manager in turn to the register function of each mini-game namespace, so that
 * the caller needs a single include and a single call. The calls share nothing here but the
 * manager, and none passes a result to the next. Registering does not start a game: the moto
 * racer, for one, hands over a factory under its scene name, and its game object is made by a
 * lambda inside that factory.
 */
#include "game/minigames/minigames_scenes.hpp"

#include "engine/scene/scene_manager.hpp"
#include "game/minigames/ant_smasher/ant_smasher.hpp"
#include "game/minigames/archer/archer.hpp"
#include "game/minigames/block_puzzle/block_puzzle.hpp"
#include "game/minigames/brick_breaker/brick_breaker.hpp"
#include "game/minigames/bubbles/bubbles.hpp"
#include "game/minigames/bug_connect/bug_connect.hpp"
#include "game/minigames/bush/bush.hpp"
#include "game/minigames/menu/choose_menu.hpp"
#include "game/minigames/circle_pong/circle_pong.hpp"
#include "game/minigames/climber/climber.hpp"
#include "game/minigames/menu/crosspromo_menu.hpp"
#include "game/minigames/crossy/crossy.hpp"
#include "game/minigames/globe_trotters/globe_trotters.hpp"
#include "game/minigames/golf/golf.hpp"
#include "game/minigames/hen/hen.hpp"
#include "game/minigames/jumper/jumper.hpp"
#include "game/minigames/ludo/ludo.hpp"
#include "game/minigames/moto_racer/moto_racer.hpp"
#include "game/minigames/nightmare/nightmare.hpp"
#include "game/minigames/piano_tiles/piano_tiles.hpp"
#include "game/minigames/pirate_battle/pirate_battle.hpp"
#include "game/minigames/planet_hop/planet_hop.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/solitaire/solitaire.hpp"
#include "game/minigames/surf_race/surf_race.hpp"
#include "game/minigames/tap_the_dog/tap_the_dog.hpp"
#include "game/minigames/treasure_island/treasure_island.hpp"

namespace game::minigames {

// A new game needs two edits in this file, its include above and its call below. With the include
// alone the code still compiles, but this call does not register the game's scene. The manager
// comes by reference, so it must stay alive for the whole call.
void register_minigames_scenes(engine::scene::SceneManager& composer) {
  minigame_crosspromo_menu::register_scene(composer);
  minigame_choose_menu::register_scenes(composer);
  // The choose menu and the frame use the plural register_scenes; the other namespaces here offer
  // register_scene.
  minigame_scene::register_scenes(composer);
  minigame_hen::register_scene(composer);
  minigame_block_puzzle::register_scene(composer);
  minigame_archer::register_scene(composer);
  minigame_ant_smasher::register_scene(composer);
  minigame_circle_pong::register_scene(composer);
  minigame_ludo::register_scene(composer);
  minigame_tap_the_dog::register_scene(composer);
  minigame_solitaire::register_scene(composer);
  minigame_bush::register_scene(composer);
  minigame_brick_breaker::register_scene(composer);
  minigame_climber::register_scene(composer);
  minigame_nightmare::register_scene(composer);
  minigame_crossy::register_scene(composer);
  minigame_globe_trotters::register_scene(composer);
  minigame_planet_hop::register_scene(composer);
  minigame_piano_tiles::register_scene(composer);
  minigame_bubbles::register_scene(composer);
  minigame_bug_connect::register_scene(composer);
  minigame_golf::register_scene(composer);
  minigame_jumper::register_scene(composer);
  minigame_moto_racer::register_scene(composer);
  minigame_pirate_battle::register_scene(composer);
  minigame_treasure_island::register_scene(composer);
  minigame_surf_race::register_scene(composer);
}

}  // namespace game::minigames
