// The disco's generated music on the manual clock with silent audio: beats only for two bars,
// the score's steps and their three-sound limit, channel turns across restarts, the sound
// switch and volume, and the player's channels kept out of other sounds' way.
#include "game/leisure/disco_music.hpp"

#include <gtest/gtest.h>

#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/sound/sounds.hpp"
#include "game/sound/sounds_heard.hpp"

namespace {

using game::Json;
using game::disco_music::MusicPlayer;
namespace dm = game::disco_music;

class DiscoMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("disco-music-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    audio = game::sounds::audio();
    ASSERT_NE(audio, nullptr);
    game::globals().session["sound"] = true;
    game::globals().session["sound_volume"] = 1;
    beats = 0;
    listener = game::rt().bus().add("beat", [this](Json&) { ++beats; });
  }
  void TearDown() override {
    game::rt().bus().remove(listener);
    game_.stop();
  }
  int overlays_active() const {
    int n = 0;
    for (int ch : dm::overlay_channels) n += audio->is_active(ch) ? 1 : 0;
    return n;
  }
  // Runs the clock on until the next beat has been sent; answers the time that took.
  double next_beat() {
    const double from = game::rt().clock().now_ms();
    const int before = beats;
    for (int i = 0; i < 100 && beats == before; ++i) game_.harness->advance(5);
    return game::rt().clock().now_ms() - from;
  }
  game::testing::LaunchedGame game_;
  engine::audio::Audio* audio = nullptr;
  engine::ListenerId listener = 0;
  int beats = 0;
};

TEST_F(DiscoMusic, TwoBarsOfBeatsThenTheScoreWithAtMostThreeSoundsAStep) {
  ASSERT_EQ(dm::score().steps.size(), 105u);
  ASSERT_EQ(dm::score().overlays.size(), 25u);
  MusicPlayer player;
  player.start(true);
  EXPECT_GE(next_beat(), dm::beat_ms) << "nothing sounds before the first tick";
  EXPECT_EQ(beats, 1);
  EXPECT_TRUE(audio->is_active(22));
  EXPECT_EQ(player.cnt, 1);
  for (int b = 2; b <= 8; ++b) {
    next_beat();
    EXPECT_EQ(overlays_active(), 0) << "beat " << b;
    EXPECT_EQ(beats, b);
  }
  // Step 3 starts with the third bar.
  next_beat();
  EXPECT_EQ(player.cnt, 3);
  EXPECT_EQ(overlays_active(), 1);
  EXPECT_TRUE(audio->is_active(30));
  // Only one beat loop sounds at a time.
  int beat_channels = 0;
  for (int ch : dm::beat_channels) beat_channels += audio->is_active(ch) ? 1 : 0;
  EXPECT_EQ(beat_channels, 1);

  // Step 95 lists four sounds; three play.
  player.cnt = 94;
  player.play_over();
  EXPECT_EQ(player.cnt, 95);
  EXPECT_EQ(overlays_active(), 3);
  // A silent step plays nothing and cuts the last one.
  player.cnt = 99;
  player.play_over();
  EXPECT_EQ(overlays_active(), 0);
  // After the last step comes the first.
  player.cnt = 105;
  player.play_over();
  EXPECT_EQ(player.cnt, 1);
}

// The beats and overlays are played through the sound module, so they are heard by name on
// the player's channels.
TEST_F(DiscoMusic, BeatsAndOverlaysAreHeardByNameOnTheirChannels) {
  MusicPlayer player;
  game::sounds::take_started();
  player.start(true);
  for (int b = 1; b <= 9; ++b) next_beat();
  std::vector<std::pair<std::string, int>> heard;
  for (const auto& s : game::sounds::take_started()) heard.emplace_back(s.name, s.channel);
  using P = std::pair<std::string, int>;
  ASSERT_EQ(heard.size(), 10u);
  EXPECT_EQ(heard[0], (P{"beat_1", 22}));
  EXPECT_EQ(heard[1], (P{"beat_2", 23}));
  EXPECT_EQ(heard[3], (P{"beat_4", 22}));
  // The ninth beat starts the third bar: step 3 (the drum clap) before its beat.
  EXPECT_EQ(heard[8], (P{"theme_dr_clap", 30}));
  EXPECT_EQ(heard[9], (P{"beat_1", 24}));
}

TEST_F(DiscoMusic, ChannelTurnsCarryAcrossRestartsAndTheSoundSwitchRestartsButTheVolumeDoesNot) {
  MusicPlayer player;
  player.start(true);
  next_beat();
  next_beat();
  EXPECT_TRUE(audio->is_active(23));
  EXPECT_EQ(player.beat_id, 2);
  player.start(true);
  EXPECT_EQ(player.beat_id, 0);
  EXPECT_EQ(player.cnt, 0);
  next_beat();
  EXPECT_TRUE(audio->is_active(24)) << "the turn goes on after 23";
  EXPECT_EQ(player.beat_id, 1);

  const int turn = player.channel_id;
  player.cnt = 30;  // step 31 sounds two overlays
  player.play_over();
  EXPECT_EQ(player.channel_id, (turn + 2 - 1) % 6 + 1);

  // A volume change keeps the music where it is; a flip of the switch starts it again.
  const int at = *player.cnt;
  game::sounds::setVolumes("sound", 0.4);
  EXPECT_EQ(player.cnt, at);
  EXPECT_NEAR(audio->volume(22), 0.4, 1e-9);
  game::rt().bus().post("sound_settings", Json{{"mode", "music"}, {"state", false}, {"volume", 0.0}, {"change", "state"}});
  EXPECT_EQ(player.cnt, at) << "the music switch has no effect";
  game::sounds::toggleSound(false);
  EXPECT_EQ(player.cnt, 0);
  EXPECT_EQ(audio->volume(30), 0) << "silent with the sound switch off";
  const int before = beats;
  next_beat();
  EXPECT_EQ(beats, before + 1) << "beats go on in silence";
  game::sounds::toggleSound(true);
  EXPECT_NEAR(audio->volume(25), 0.4, 1e-9);
}

TEST_F(DiscoMusic, ThePlayersChannelsAreKeptFromOtherSoundsWhileItLives) {
  {
    MusicPlayer player;
    for (int ch = 22; ch <= 30; ++ch) EXPECT_TRUE(audio->is_reserved(ch)) << ch;
    // Every other channel busy: a plain sound finds no place rather than taking a beat channel.
    auto tone = audio->load("sfx/none/busy_tone.ogg");
    for (int ch = 1; ch <= 32; ++ch)
      if (!audio->is_reserved(ch)) {
        engine::audio::PlayOptions o;
        o.channel = ch;
        o.loops = -1;
        audio->play(tone, o);
      }
    EXPECT_EQ(audio->find_free_channel(), 0);
    player.start(true);
    game_.harness->advance(500);
    player.start(false, 1000);
    EXPECT_FALSE(player.cnt.has_value());
    EXPECT_FALSE(audio->is_active(22));
    audio->stop_all();
  }
  for (int ch = 22; ch <= 30; ++ch) EXPECT_FALSE(audio->is_reserved(ch)) << ch;
  EXPECT_NEAR(audio->volume(22), 1, 1e-9);
}

}  // namespace
