#pragma once
// The music room: the pet between a drum kit and an upright piano. Tapping an instrument opens
// its close-up over the darkened room (eight pads, or ten white and seven black keys); every pad
// and key sounds at once, with several fingers. The top bar holds the home button (back to the
// outdoor land) and the song controls: a song of the song list plays on the pads, the keys or
// both, and a learn mode stops at each note of one instrument until the player presses a hinted
// pad or key.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/fwd.hpp"
#include "engine/input/input.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"
#include "game/leisure/midi_songs_def.hpp"

namespace game::lib_character {
class Character;
}

namespace game::music_room {

using engine::display::GroupPtr;
using engine::display::NodePtr;

// The channels a pad or key sound may play on, least recently used first.
struct ChannelPool {
  std::vector<int> channels;
  // Plays the sound on the pool: older channels are faded or cut once the busy channels reach a
  // third (two thirds) of the pool, then the first idle channel is taken and moved to the end.
  // The channel, or 0 when every channel plays.
  int play(const std::string& sound);
};

struct Key {
  int id = 0;
  GroupPtr group;
  NodePtr up, hand;
  int channel = 0;
  bool isFocus = false, isPressed = false;
  int touch = -1;
  bool down() const;
};

struct Pad {
  int id = 0;
  GroupPtr group;
  NodePtr image, ring, hand;
  std::string sound;
};

// A top-bar button with an "off" image and an "on" image over it.
struct Control {
  GroupPtr group;
  NodePtr on;
  bool lit() const;
  void set(bool lit);
};

class MusicRoom : public lib_object::LibObject {
 public:
  MusicRoom();
  void create();
  void destroy() override;

  void reset_piano();
  void reset_drums();
  void animate_character();
  void play_song(int index = 0);
  void release_all_tiles();
  void press_tile(Key& key, bool show_hint = false, double delay = 0);
  void press_drum(Pad& pad, bool show_hint = false, double delay = 0);
  void show_control(const NodePtr& control);
  void hide_control(const NodePtr& control);
  void home_release();
  void toggle_instrument(const std::string& which);
  void key_touch(Key& key, const engine::TouchEvent& e, bool chord_member);
  bool pad_touch(Pad& pad, const engine::TouchEvent& e, bool chord_member);
  void play_button(bool drums);
  void learn_button(bool drums);
  void step_button(int step);

  // Read by tests and the scripted checks.
  std::array<Key, 18> keys;  // 1..17
  std::array<Pad, 9> pads;   // 1..8
  std::array<bool, 18> held{};
  bool is_playing = false;
  bool learn = false;
  int current_song = 1;
  std::string animation;
  ChannelPool pool;
  std::vector<midi_songs_def::Song> songs;
  Control drums_play, drums_learn, piano_play, piano_learn, prev, next;
  std::vector<Control> dots;
  // How often each pad and key sounded during this visit.
  std::array<int, 9> pad_strikes{};
  std::array<int, 18> key_strikes{};

 private:
  void build_room();
  void build_pads();
  void build_keys();
  void build_bar();
  void lay_out();
  void place_pad_hints();
  void init_note_particles();
  void add_pet();
  void strike_drum(Pad& pad);
  void tile_down(Key& key, bool force);
  void tile_up(Key& key);
  Key* key_at(double x, double y);
  bool in_inner_area(const Key& key, double x, double y) const;
  void close_all();
  void show_hint(const NodePtr& hand, const NodePtr& ring, double delay);
  bool hinted(const NodePtr& hand) const;
  void play_note(int count);
  void pause_song(bool on);
  void set_timer(const std::string& name, double ms, std::function<void()> fn);
  void paused_timer(const std::string& name, std::function<void()> fn);
  void resume_timer(const std::string& name);
  void stop_playing_later();
  void set_learn_flag();
  bool fully_shown(const std::string& layer) const;
  void preload(int r);
  engine::display::Node::TouchListener touch_guard(std::function<bool(const engine::TouchEvent&)> fn);

  std::shared_ptr<lib_character::Character> pet_;
  bool home_pressed_ = false;
};

class MusicRoomScene : public GameScene {
 public:
  void create(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  std::shared_ptr<MusicRoom> room;
};

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::music_room
