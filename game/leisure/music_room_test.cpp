#include "game/leisure/music_room.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/particles/kit.hpp"
#include "game/character/lib_character.hpp"
#include "game/app/app.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/sound/sounds.hpp"
#include "game/sound/sounds_heard.hpp"

namespace game::music_room {
namespace {

using engine::TouchEvent;
using engine::TouchPhase;
using midi_songs_def::Note;
using midi_songs_def::Song;

class MusicRoomTest : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    ASSERT_TRUE(sounds::load());
    room = std::make_shared<MusicRoom>();
    room->create();
  }
  void TearDown() override {
    room->destroy();
    room.reset();
    RoomsTest::TearDown();
  }
  // Replaces the song list before any song starts.
  void songs(std::vector<Song> list) { room->songs = std::move(list); }
  static Note note(double delay, std::vector<int> keys, std::vector<int> pads = {}, double duration = 300) {
    Note n;
    n.delay = delay;
    n.duration = duration;
    n.keys = std::move(keys);
    n.pads = std::move(pads);
    return n;
  }
  TouchEvent at_key(int id, TouchPhase phase, int touch = 1) const {
    const auto& layer = *room->layers.at("piano");
    const auto& g = *room->keys[std::size_t(id)].group;
    TouchEvent e;
    e.id = touch;
    e.phase = phase;
    e.x = layer.x + g.x;
    e.y = layer.y + g.y;
    return e;
  }
  void open(const std::string& layer) { room->layers.at(layer)->alpha = 1; }
  std::shared_ptr<MusicRoom> room;
};

// Entering the room makes its note emitters and their type afresh and leaving removes them,
// with nothing logged about one that is not there, on a first visit and on the next.
TEST_F(MusicRoomTest, EnteringAndLeavingMakeAndRemoveTheNoteEmittersQuietly) {
  std::vector<std::string> lines;
  engine::log::set_sink([&lines](const std::string& line) { lines.push_back(line); });
  room->destroy();
  for (int visit = 1; visit <= 2; ++visit) {
    room = std::make_shared<MusicRoom>();
    room->create();
    EXPECT_TRUE(engine::particles::Kit::global(h->rt()).has_emitter("music_note_17")) << visit;
    room->destroy();
    EXPECT_FALSE(engine::particles::Kit::global(h->rt()).has_emitter("music_note_1")) << visit;
  }
  room = std::make_shared<MusicRoom>();
  room->create();
  engine::log::set_sink(nullptr);
  for (const auto& l : lines) {
    EXPECT_EQ(l.find("no emitter"), std::string::npos) << l;
    EXPECT_EQ(l.find("no particle type"), std::string::npos) << l;
  }
}

// The shipped first song holds notes for both instruments, so either play button pressed
// first plays its own instrument.
TEST_F(MusicRoomTest, EitherPlayButtonPressedFirstPlaysItsInstrument) {
  for (const auto& [drums, prefix] : std::vector<std::pair<bool, std::string>>{{false, "key_"}, {true, "drum_"}}) {
    SCOPED_TRACE(prefix);
    sounds::take_started();
    room->play_button(drums);
    h->advance(3000);
    int heard = 0;
    for (const auto& s : sounds::take_started()) heard += s.name.rfind(prefix, 0) == 0;
    EXPECT_GT(heard, 0);
    room->play_button(drums);
    h->advance(500);
  }
}

// The pool fades its channel at 2t and stops the one at t before the walk, and the walk takes
// the first idle channel and moves it to the end; a pool with every channel busy plays nothing.
TEST_F(MusicRoomTest, ThePoolFadesAndCutsOlderChannelsAndTakesTheFirstIdleOne) {
  auto* audio = sounds::audio();
  ASSERT_TRUE(audio);
  struct Case {
    std::vector<int> pool, busy;
    int taken;
    std::vector<int> after;
    std::vector<int> cut;  // stopped at once
  } cases[] = {
      // t = 2: two busy channels fade position 4 and stop nothing.
      {{1, 2, 3, 4, 5, 6}, {2, 4}, 1, {2, 3, 4, 5, 6, 1}, {}},
      // four busy: position 2 (channel 2) is cut, and then taken.
      {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}, 2, {1, 3, 4, 5, 6, 2}, {2}},
      // t = 0: positions 0 do not exist; both channels play, so nothing sounds.
      {{7, 8}, {7, 8}, 0, {7, 8}, {}},
  };
  for (const auto& c : cases) {
    audio->stop_all();
    for (int ch : c.busy) ASSERT_GT(sounds::play_sound("key_w_01", std::nullopt, -1, ch), 0);
    ChannelPool pool{c.pool};
    EXPECT_EQ(pool.play("key_w_02"), c.taken);
    EXPECT_EQ(pool.channels, c.after);
    for (int ch : c.cut) EXPECT_EQ(audio->play_id(ch) != 0, ch == c.taken) << ch;
  }
  audio->stop_all();
  EXPECT_GE(lines_with("Waring: channel doesnt exist (fade)"), 1);
  EXPECT_GE(lines_with("Waring: no audio channels available"), 1);
}

// Sliding from a white key onto the black key beside it strikes the black key once the finger
// is inside its inner area, and sliding back strikes the white key again; lifting the finger
// lets every key up.
TEST_F(MusicRoomTest, SlidingBetweenWhiteAndBlackKeysStrikesEachOnce) {
  open("piano");
  Key& white = room->keys[1];
  Key& black = room->keys[11];
  room->key_touch(white, at_key(1, TouchPhase::began), false);
  EXPECT_TRUE(white.down());
  room->key_touch(white, at_key(11, TouchPhase::moved), false);
  EXPECT_FALSE(white.down());
  EXPECT_TRUE(black.down());
  room->key_touch(black, at_key(1, TouchPhase::moved), false);
  room->key_touch(white, at_key(1, TouchPhase::ended), false);
  EXPECT_EQ(room->key_strikes[1], 2);
  EXPECT_EQ(room->key_strikes[11], 1);
  for (int id = 1; id <= 17; ++id) EXPECT_FALSE(room->keys[std::size_t(id)].down()) << id;
  EXPECT_FALSE(room->held[1]);
}

// Lifting one of two fingers keeps the pet's eyes on the keys; lifting the last clears them.
TEST_F(MusicRoomTest, LiftingTheLastFingerClearsTheEyeTarget) {
  open("piano");
  auto pet = std::dynamic_pointer_cast<lib_character::Character>(room->items.at("character"));
  ASSERT_TRUE(pet);
  room->key_touch(room->keys[1], at_key(1, TouchPhase::began, 1), false);
  room->key_touch(room->keys[5], at_key(5, TouchPhase::began, 2), false);
  EXPECT_EQ(pet->eyes_target.lock(), room->keys[5].group);
  room->key_touch(room->keys[1], at_key(1, TouchPhase::ended, 1), false);
  EXPECT_TRUE(pet->eyes_target.lock());
  room->key_touch(room->keys[5], at_key(5, TouchPhase::ended, 2), false);
  EXPECT_FALSE(pet->eyes_target.lock());
}

// A sick pet is asked for no sequence at all, neither by playing nor by the room's rest.
TEST_F(MusicRoomTest, ASickPetGetsNoSequence) {
  lib_stats::set_disease(Json("fleas"));
  ASSERT_FALSE(lib_stats::health_priority().is_null());
  auto asked = record("stats_update");
  open("drums");
  room->pad_touch(room->pads[2], TouchEvent{1, TouchPhase::began}, false);
  h->advance(1500);
  room->animate_character();
  EXPECT_EQ(room->pad_strikes[2], 1);
  EXPECT_EQ(count_action(*asked, "conducting_start") + count_action(*asked, "conducting_end") +
                count_action(*asked, "music_room"),
            0);
}

// A tap on the kit while its close-up fades in does nothing: the kit ends up open.
TEST_F(MusicRoomTest, ATapDuringTheKitsFadeDoesNothing) {
  auto opened = record("daily_challenge");
  room->toggle_instrument("drums");
  h->advance(100);
  room->toggle_instrument("drums");
  h->advance(600);
  EXPECT_EQ(room->layers.at("drums")->alpha, 1);
  ASSERT_EQ(opened->size(), 1u);
  EXPECT_EQ((*opened)[0]["task"], "play_drums");
  // The piano replaces the open kit.
  room->toggle_instrument("piano");
  h->advance(600);
  EXPECT_EQ(room->layers.at("drums")->alpha, 0);
  EXPECT_EQ(room->layers.at("piano")->alpha, 1);
  EXPECT_EQ(opened->back()["task"], "play_piano");
}

// A song of one note strikes its key 100 ms after the start and then every delay; the key goes
// up its duration less 50 ms after each strike.
TEST_F(MusicRoomTest, AOneNoteSongRepeatsEveryDelay) {
  songs({Song{{note(500, {1}, {}, 300)}, "one"}});
  room->play_button(false);
  h->advance(120);
  EXPECT_EQ(room->key_strikes[1], 1);
  EXPECT_TRUE(room->keys[1].down());
  h->advance(300);  // 420 ms: released at 100 + 250
  EXPECT_FALSE(room->keys[1].down());
  h->advance(1000);  // 1420 ms: struck at 600 and 1100
  EXPECT_EQ(room->key_strikes[1], 3);
}

// Previous on the first song plays the last; next on the last plays the first.
TEST_F(MusicRoomTest, PreviousAndNextWrapAround) {
  songs({Song{{note(400, {1})}, "a"}, Song{{note(400, {2})}, "b"}, Song{{note(400, {3})}, "c"}});
  room->play_button(false);
  h->advance(1000);  // the buttons have popped in
  room->step_button(-1);
  EXPECT_EQ(room->current_song, 3);
  h->advance(400);
  room->step_button(1);
  EXPECT_EQ(room->current_song, 1);
  h->advance(400);
  EXPECT_FALSE(room->next.lit());
}

// In the piano's learn mode with the drums playing, the pads of the notes that passed wait and
// sound with the next hinted key, each pad once; a key without a hint stays silent.
TEST_F(MusicRoomTest, PianoLearnModeDefersTheDrumsToTheHintedPress) {
  songs({Song{{note(200, {}, {2}), note(200, {}, {2}), note(200, {1}, {3}), note(200, {}, {4})}, "learn"}});
  open("piano");
  room->play_button(true);
  room->play_button(false);
  h->advance(1000);
  room->learn_button(false);
  ASSERT_TRUE(room->learn);
  const auto pads = room->pad_strikes;
  const int key_1 = room->key_strikes[1];
  h->advance(500);
  EXPECT_EQ(room->pad_strikes, pads);
  EXPECT_GT(room->keys[1].hand->alpha, 0);
  const int before = room->key_strikes[5];
  room->key_touch(room->keys[5], at_key(5, TouchPhase::began), false);
  room->key_touch(room->keys[5], at_key(5, TouchPhase::ended), false);
  EXPECT_EQ(room->key_strikes[5], before);
  room->key_touch(room->keys[1], at_key(1, TouchPhase::began), false);
  h->advance(30);
  EXPECT_EQ(room->key_strikes[1], key_1 + 1);
  EXPECT_EQ(room->pad_strikes[2], pads[2] + 1);
  EXPECT_EQ(room->pad_strikes[3], pads[3] + 1);
  room->key_touch(room->keys[1], at_key(1, TouchPhase::ended), false);
}

// One tap on any key of a hinted three-key chord presses all three; lifting it lets them up.
TEST_F(MusicRoomTest, OneTapCompletesAThreeKeyChord) {
  songs({Song{{note(300, {1, 3, 5})}, "chord"}});
  open("piano");
  room->play_button(false);
  h->advance(1000);
  room->learn_button(false);
  h->advance(300);
  for (int id : {1, 3, 5}) ASSERT_GT(room->keys[std::size_t(id)].hand->alpha, 0) << id;
  room->key_touch(room->keys[3], at_key(3, TouchPhase::began), false);
  for (int id : {1, 3, 5}) EXPECT_TRUE(room->keys[std::size_t(id)].down()) << id;
  room->key_touch(room->keys[3], at_key(3, TouchPhase::ended), false);
  for (int id : {1, 3, 5}) EXPECT_FALSE(room->keys[std::size_t(id)].down()) << id;
}

}  // namespace
}  // namespace game::music_room

namespace game::music_room {
namespace {

const engine::display::Node* find(const engine::display::Node& n, const std::string& name) {
  if (n.name == name) return &n;
  if (auto* g = dynamic_cast<const engine::display::Group*>(&n)) {
    for (std::size_t i = 0; i < g->num_children(); ++i) {
      if (auto* f = find(*g->child(i), name)) return f;
    }
  }
  return nullptr;
}

// In a 16:9 and a 4:3 window the wall and the floor cover the visible screen from edge to edge,
// and the bar's buttons and the keyboard's ends lie inside it.
TEST(MusicRoomFrame, TheRoomFillsTheVisibleScreenAndItsControlsStayOnIt) {
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{1138, 640}, Shape{960, 720}}) {
    const auto docs = std::filesystem::temp_directory_path() / ("tolvy-music-frame-" + std::to_string(::getpid()));
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    engine::testing::HarnessOptions ho;
    ho.window_width = shape.w;
    ho.window_height = shape.h;
    auto h = std::make_unique<engine::testing::Harness>(ho);
    AppOptions o;
    o.documents = docs;
    o.seed = 3;
    o.scene = "music_room";
    auto app = std::make_unique<App>(h->rt(), nullptr, o);
    app->launch();
    h->advance(1500);
    ASSERT_EQ(app->composer().current_name(), "music_room");
    const auto& s = h->rt().screen();
    const double vw = std::min(s.actual_content_width(), 570.0), vh = std::min(s.actual_content_height(), 360.0);
    const double x0 = s.content_width() / 2 - vw / 2, x1 = s.content_width() / 2 + vw / 2;
    const double y0 = s.content_height() / 2 - vh / 2, y1 = s.content_height() / 2 + vh / 2;
    const auto& root = *app->composer().root();
    for (const char* wide : {"wall", "floor", "room_shadow"}) {
      const auto* n = find(root, wide);
      ASSERT_TRUE(n) << wide;
      const auto b = n->content_bounds();
      EXPECT_LE(b.x_min, x0 + 0.5) << wide << " at " << shape.w << "x" << shape.h;
      EXPECT_GE(b.x_max, x1 - 0.5) << wide << " at " << shape.w << "x" << shape.h;
    }
    for (const char* inside : {"home_button", "drums_play", "piano_play", "key_1", "key_10", "pad_3", "pad_7"}) {
      const auto* n = find(root, inside);
      ASSERT_TRUE(n) << inside;
      const auto b = n->content_bounds();
      const double cx = (b.x_min + b.x_max) / 2, cy = (b.y_min + b.y_max) / 2;
      EXPECT_TRUE(cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) << inside << " at " << shape.w << "x" << shape.h;
    }
    app.reset();
    h.reset();
    std::filesystem::remove_all(docs);
  }
}

}  // namespace
}  // namespace game::music_room
