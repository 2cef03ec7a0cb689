/*
 * Plays sounds through the real module and engine audio on a silent output driver, with time moved
 * by hand, and checks what each channel does. A test first puts its platform, session and resource
 * folder into the shared globals, because loading copies them once. It then starts the module on a
 * new audio facility, makes its calls and steps the clock frame by frame. Results are read from
 * the audio facility, the bus events and the saved session file as well as from the return values.
 * Fades and timers move only while frames run, so two calls without a run between them happen at
 * the same game time.
 */
#include "game/sound/sounds.hpp"
#include "game/sound/sounds_heard.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/core/core_test_support.hpp"
#include "game/core/session.hpp"
#include "game/core/utils.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::audio::Audio;
using engine::audio::PlayOptions;

// A mono 16-bit WAV of `ms` milliseconds. The decoder reads the format from the content,
// so it may carry the build's sound extension.
void write_wav(const fs::path& path, int ms) {
  // One channel of 16 bits makes a frame two bytes, so 250 ms gives 2000 frames and 4000 data
  // bytes. The product rate * ms is formed in 32 bits before the division; the 30000 ms files
  // reach 240,000,000, well inside the range.
  constexpr int rate = 8000;
  const std::uint32_t frames = std::uint32_t(rate) * ms / 1000;
  const std::uint32_t data_bytes = frames * 2;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  // Both writers copy the integer as it lies in memory, and WAV fields are little-endian, so the
  // header comes out right on a little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make the 36.
  u32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  // Format chunk, in fixed order: its length 16, PCM, one channel, sample rate, bytes per second,
  // bytes per frame, bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data_bytes);
  // A sine of amplitude 6000 stays well within the 16-bit range, so the cast cannot wrap.
  for (std::uint32_t i = 0; i < frames; ++i) u16(std::uint16_t(std::int16_t(6000 * std::sin(i * 0.3))));
}

// The channel a holder keeps in a field; 0 when the field is empty.
int field(const engine::display::Node& holder, const std::string& key) {
  // The module stores the channel as a number under the caller's key. Reading an absent key as 0
  // lets one comparison cover both a cleared and a never written field.
  return holder.props.contains(key) ? holder.props[key].get<int>() : 0;
}

// Shared set-up for the tests. Settings that loading reads must be in place before start(), and
// start() may be called again within a test to load anew with other settings.
class SoundsTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    // OpenAL Soft reads this variable when it initialises, so it has to be set before anything
    // opens a device. The null driver lets the tests run on machines without sound hardware.
    setenv("ALSOFT_DRIVERS", "null", 1);
    CoreTest::SetUp();
    g_.session = session::make_new();
    // The handler stores a copy of each event, so a test can compare the payloads after the call
    // that sent them has returned.
    g_.rt->bus().add("sound_settings", [this](Json& e) { events_.push_back(e); });
  }

  // Loads the module on a fresh audio facility and runs the first frame.
  void start(const Json& session_changes = Json::object()) {
    // The changes go in before load, which copies the session once; written afterwards they would
    // not reach the module. They also stay in the session for a later start() in the same test
    // unless that one overrides them.
    for (const auto& [k, v] : session_changes.items()) g_.session[k] = v;
    audio_ = std::make_shared<Audio>(*rt_);
    ASSERT_TRUE(sounds::load(audio_));
    rt_->frame();
  }

  // A resource folder with the shipped table and real files of the given lengths in place
  // of some tones, for sounds that must last.
  void use_resources(const std::map<std::string, int>& files_ms) {
    // Call this before start(): loading reads the table from g_.resource_dir. The new folder holds
    // only the table and the files listed here.
    res_ = docs_ / "res";
    fs::create_directories(res_ / "data");
    fs::copy_file(fs::path(TOLVY_SOURCE_DIR) / "assets/data/sounds_def.json", res_ / "data/sounds_def.json");
    for (const auto& [file, ms] : files_ms) write_wav(res_ / file, ms);
    g_.resource_dir = res_;
  }

  // Advances game time in frames of 1/60 s, rounding up to whole frames: run(250) is exactly 15
  // frames, while run(375) takes 23 and covers about 383 ms. The 1e-9 margin keeps accumulated
  // rounding error from adding a frame when ms is a whole number of frames.
  void run(double ms) {
    const double step = 1000.0 / 60;
    for (double t = 0; t < ms - 1e-9; t += step) {
      clock_->advance(step);
      rt_->frame();
    }
  }

  // Reads the file rather than g_.session, so a test can tell a value that was saved from one
  // changed only in memory. Without a readable file it gives an empty object.
  Json saved_session() const { return utils::loadTable("session.dat").value_or(Json::object()); }

  // Channels come out in ascending order, so tests can compare the list directly. A paused channel
  // still counts as active.
  std::vector<int> active_channels() const {
    std::vector<int> out;
    for (int c = 1; c <= Audio::channel_count; ++c)
      if (audio_->is_active(c)) out.push_back(c);
    return out;
  }

  // Keeps a channel busy with a loop that is not the module's.
  void occupy(int channel) {
    // Plays directly on the audio facility, past the module, so the module has no record of this
    // sound. The endless loop means the channel goes quiet only when something stops it.
    PlayOptions po;
    po.channel = channel;
    po.loops = -1;
    ASSERT_EQ(audio_->play(audio_->load((docs_ / "busy.ogg").string()), po), channel);
  }

  // The same object the module plays on. volume() is the channel's set volume; level() also
  // includes the progress of a fade.
  std::shared_ptr<Audio> audio_;
  fs::path res_;
  // Payloads of "sound_settings" in the order sent, gathered from set-up on; clear it to look at
  // later events only.
  std::vector<Json> events_;
};

// ---- the table ----

TEST_F(SoundsTest, TableHoldsEveryNameWithItsFolderStemAndVolume) {
  start();
  const auto& def = sounds::sounds_def();
  // The folder counts below add up to this total, so adding or removing a row means changing both.
  ASSERT_EQ(def.size(), 1419u);

  std::map<std::string, int> by_folder;
  int renamed = 0, not_full_volume = 0;
  for (const auto& [name, rec] : def) {
    // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
    ASSERT_EQ(rec.filename.rfind("sfx/", 0), 0u) << name;
    ASSERT_EQ(rec.filename.substr(rec.filename.size() - 4), ".ogg") << name;
    // Drops the 4 characters of "sfx/" and the 4 of the extension. "sfx/spa/door_open.ogg" leaves
    // "spa/door_open": folder "spa/", stem equal to the name, not counted as renamed.
    // "sfx/bg_music_01.ogg" has no further slash, so its folder is "" and its stem differs from
    // the name bg_music.
    const std::string rest = rec.filename.substr(4, rec.filename.size() - 8);
    const auto slash = rest.find('/');
    const std::string folder = slash == std::string::npos ? "" : rest.substr(0, slash + 1);
    by_folder[folder]++;
    if (rest.substr(folder.size()) != name) ++renamed;
    if (rec.volume != 1) ++not_full_volume;
  }
  EXPECT_EQ(by_folder, (std::map<std::string, int>{{"", 14},
                                                   {"home/", 99},
                                                   {"rewards/", 3},
                                                   {"hospital/", 12},
                                                   {"spa/", 89},
                                                   {"outside/", 119},
                                                   {"disco/", 31},
                                                   {"minigames/", 489},
                                                   {"animations/", 563}}));
  EXPECT_EQ(renamed, 237);
  EXPECT_EQ(not_full_volume, 1);
  ASSERT_NE(sounds::find_def("amb_mandala"), nullptr);
  EXPECT_DOUBLE_EQ(sounds::find_def("amb_mandala")->volume, 0.3);

  // Includes rows whose file can't be derived from the name: surf_green and surf_red point to each
  // other's files, and piano_04 goes to 0005. Evening out such rows in the table fails here.
  const std::map<std::string, std::string> files = {
      {"door_open", "sfx/spa/door_open.ogg"},
      {"door_close", "sfx/spa/door_close.ogg"},
      {"surf_green", "sfx/minigames/surf_red.ogg"},
      {"surf_red", "sfx/minigames/surf_green.ogg"},
      {"piano_03", "sfx/minigames/piano_0003.ogg"},
      {"piano_04", "sfx/minigames/piano_0005.ogg"},
      {"piano_10", "sfx/minigames/piano_0011.ogg"},
      {"climb_jump_05", "sfx/minigames/climb_jump_01.ogg"},
      {"climb_jump_07", "sfx/minigames/climb_jump_06.ogg"},
      {"bubble_bath_07", "sfx/home/bathroom_bubble_04.ogg"},
      {"bubble_bath_08", "sfx/home/bathroom_bubble_02.ogg"},
      {"flapy_2", "sfx/animations/flapy_1.ogg"},
      {"wc_fall_04", "sfx/animations/bathroom_poop_04.ogg"},
      {"encour_18", "sfx/minigames/encour_genious_03.ogg"},
      {"bg_music", "sfx/bg_music_01.ogg"},
      {"bg_music_movie", "sfx/bg_music_movie.ogg"},
      {"gift_open", "sfx/rewards/gift_open.ogg"},
      {"touch_club", "sfx/disco/theme_dr_clap.ogg"},
  };
  for (const auto& [name, file] : files) {
    const sounds::SoundRecord* rec = sounds::find_def(name);
    ASSERT_NE(rec, nullptr) << name;
    EXPECT_EQ(rec->filename, file) << name;
  }
  // The button sound has no row, yet it is loaded and can be played by name, so a null result from
  // find_def does not by itself mean that a name is unplayable.
  EXPECT_EQ(sounds::find_def("button_sound"), nullptr);
  EXPECT_EQ(audio_->kept_count(), 1u);  // only the button sound loads with the module
  EXPECT_TRUE(sounds::is_loaded("button_sound"));
}

TEST_F(SoundsTest, AppleBuildsAndTheSimulatorUseCaf) {
  // The extension becomes part of each filename while the table is loaded, so the platform must be
  // set before start().
  g_.zerilo_settings["targetPlatform"] = "itunes";
  start();
  EXPECT_EQ(sounds::find_def("door_open")->filename, "sfx/spa/door_open.caf");
  EXPECT_EQ(audio_->kept("button_sound").path(), (g_.resource_dir / "sfx/snd_generic.caf").lexically_normal());

  // With a platform that is not Apple's, only the simulator flag is left to select .caf, which
  // shows that either condition is enough.
  g_.zerilo_settings["targetPlatform"] = "play";
  g_.device.simulator = true;
  start();
  EXPECT_EQ(sounds::find_def("door_open")->filename, "sfx/spa/door_open.caf");
}

TEST_F(SoundsTest, GroupsNameOnlySoundsOfTheTable) {
  start();
  const auto& groups = sounds::state()->event_sound_groups;
  for (const auto& [group, members] : groups) {
    ASSERT_FALSE(members.empty()) << group;
    for (const auto& m : members) EXPECT_NE(sounds::find_def(m), nullptr) << group << ": " << m;
  }
  using V = std::vector<std::string>;
  // Order and repeats are kept: snore_01_02 fills two of the four entries a pick draws from.
  EXPECT_EQ(groups.at("snore_01"), (V{"snore_01_02", "snore_01", "snore_01_01", "snore_01_02"}));
  EXPECT_EQ(groups.at("sick_squeal_50").size(), 7u);
  EXPECT_EQ(groups.at("wow_10").front(), "press_hm_5_01");
  // Events the pet's clips send beyond the listed rows.
  for (const char* g : {"flapy_6", "foot_scratch", "growl_30", "smile_mix_50", "ex_25", "dress_smile_25",
                        "reading_60", "nurse_ex_hm_15", "doctor_male_oh_15"})
    EXPECT_EQ(groups.count(g), 1u) << g;
}

TEST_F(SoundsTest, MissingTableLoadsNothingAndPlaysNothing) {
  g_.resource_dir = docs_ / "nowhere";
  audio_ = std::make_shared<Audio>(*rt_);
  EXPECT_FALSE(sounds::load(audio_));
  EXPECT_TRUE(sounds::sounds_def().empty());
  // The requested channel comes back although nothing plays, so a nonzero result is no proof of a
  // sound; the next check looks at the channels themselves.
  EXPECT_EQ(sounds::play_sound("bear", std::nullopt, 0, 4), 4);
  EXPECT_TRUE(active_channels().empty());
}

// ---- effects ----

TEST_F(SoundsTest, EffectVolumeIsTheGivenOrTableVolumeTimesTheEffectsVolume) {
  // A given volume replaces the table's and is then scaled: amb_mandala gives 0.3 * 0.5 = 0.15 by
  // default and 0.5 * 0.5 = 0.25 when 0.5 is passed, not 0.3 * 0.5 * 0.5.
  start({{"sound_volume", 0.5}});
  struct Case {
    const char* name;
    std::optional<double> volume;
    double expected;
  } cases[] = {
      {"bear", std::nullopt, 0.5},
      {"amb_mandala", std::nullopt, 0.15},
      {"amb_mandala", 0.5, 0.25},
      {"button_sound", std::nullopt, 0.5},
  };
  for (const auto& c : cases) {
    const int ch = sounds::play_sound(c.name, c.volume);
    ASSERT_GT(ch, 0) << c.name;
    EXPECT_DOUBLE_EQ(audio_->volume(ch), c.expected) << c.name;
    EXPECT_TRUE(audio_->is_active(ch)) << c.name;
  }
  // A name without a row gives back the channel asked for and plays nothing on it.
  EXPECT_EQ(sounds::play_sound("no_such_sound", std::nullopt, 0, 9), 9);
  EXPECT_FALSE(audio_->is_active(9));
  EXPECT_EQ(sounds::play_sound("no_such_sound"), 0);
}

TEST_F(SoundsTest, NamesSharingAFileAreLoadedOnceEachButShareTheBuffer) {
  start();
  sounds::load_sound("gift_lid_jump");
  sounds::load_sound("gift_box_close");
  // Kept sounds are counted by name: the button sound and the two loaded here. Loaded buffers are
  // counted by file: the button's and the one both names share.
  EXPECT_EQ(audio_->kept_count(), 3u);
  EXPECT_EQ(audio_->loaded_count(), 2u);
  EXPECT_EQ(audio_->kept("gift_lid_jump").path(), audio_->kept("gift_box_close").path());
}

TEST_F(SoundsTest, NoFreeChannelPlaysNothing) {
  start();
  // With all channels taken, a request for a free one gives 0 for effects, button and music alike;
  // none of them pushes out a running sound.
  for (int c = 1; c <= Audio::channel_count; ++c) occupy(c);
  EXPECT_EQ(sounds::play_sound("bear"), 0);
  EXPECT_EQ(sounds::buttonSound(), 0);
  EXPECT_EQ(sounds::bgMusic("cook_bg_music"), 0);
}

TEST_F(SoundsTest, PlayOptionsGiveFadeInLoopsAndCompletion) {
  g_.zerilo_settings["allow_pitch"] = true;
  use_resources({{"sfx/home/toy.ogg", 250}});
  start();
  // Leaves a pitch behind on the channel, as an earlier sound might. The play must set it back to
  // 1, or the next sound would run at one and a half times its speed and end early.
  audio_->set_pitch(3, 1.5);
  int ended = 0;
  sounds::PlayExtras extras;
  extras.fade_in_ms = 200;
  extras.on_complete = [&](const engine::audio::SoundEnd& e) {
    ++ended;
    EXPECT_EQ(e.channel, 3);
  };
  // One loop means two passes of 250 ms, 500 ms in all. The checks fall at 100 ms (halfway through
  // the 200 ms fade-in), 400 ms (second pass) and 600 ms (over). Completion is reported once for
  // the whole play, not once per pass.
  ASSERT_EQ(sounds::play_sound("bear", std::nullopt, 1, 3, extras), 3);
  EXPECT_DOUBLE_EQ(audio_->pitch(3), 1);
  run(100);
  EXPECT_NEAR(audio_->level(3), 0.5, 0.1);
  run(300);  // one repeat of the 250 ms sound is still playing
  EXPECT_TRUE(audio_->is_active(3));
  run(200);
  EXPECT_FALSE(audio_->is_active(3));
  EXPECT_EQ(ended, 1);
}

// ---- holder-bound sounds ----

TEST_F(SoundsTest, StopPlaySoundKeepsTheNewestPerKey) {
  start();
  auto holder = std::make_shared<engine::display::Node>();
  // Both calls use the same key, so the second takes over the field and fades the first out. The
  // first sound's end callback then runs while the field holds another channel and must clear it
  // only if it still holds its own.
  const int first = sounds::stop_play_sound(holder, "bear", "pick_drop_sound_channel");
  const int second = sounds::stop_play_sound(holder, "toy_drop", "pick_drop_sound_channel", 0.5);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_NE(first, second);
  EXPECT_DOUBLE_EQ(audio_->volume(second), 0.5);
  EXPECT_EQ(field(*holder, "pick_drop_sound_channel"), second);
  run(50);
  EXPECT_NEAR(audio_->level(first), 0.5, 0.2);  // fading out over 100 ms
  run(100);
  EXPECT_FALSE(audio_->is_active(first));
  EXPECT_EQ(field(*holder, "pick_drop_sound_channel"), second);  // the first's end leaves it alone
  run(200);
  EXPECT_EQ(field(*holder, "pick_drop_sound_channel"), 0);  // the second played out

  // Nothing without a holder or a name; a holder that is gone is not written to.
  EXPECT_EQ(sounds::stop_play_sound(nullptr, "bear"), 0);
  EXPECT_EQ(sounds::stop_play_sound(holder, ""), 0);
  sounds::stop_play_sound(holder, "bear");
  // Drops the last strong reference while the sound is playing. The end callback then finds its
  // weak pointer expired; getting through the following frames without a crash is the check.
  holder.reset();
  run(300);
}

TEST_F(SoundsTest, PlayFullSoundLetsTheRunningOneWin) {
  use_resources({{"sfx/spa/towel_use.ogg", 250}});
  start();
  auto holder = std::make_shared<engine::display::Node>();
  const int ch = sounds::play_full_sound(holder, "towel_use");
  ASSERT_GT(ch, 0);
  EXPECT_EQ(field(*holder, "full_sound_channel"), ch);
  // The reverse of stop_play_sound: while the field holds a channel, the new request is refused
  // with 0 and the running sound goes on. Only the end of the 250 ms file clears the field and
  // lets the next call through.
  EXPECT_EQ(sounds::play_full_sound(holder, "towel_drop"), 0);
  EXPECT_EQ(active_channels(), std::vector<int>{ch});
  run(300);
  EXPECT_EQ(field(*holder, "full_sound_channel"), 0);
  EXPECT_GT(sounds::play_full_sound(holder, "towel_drop"), 0);
}

// ---- event sounds ----

TEST_F(SoundsTest, EventSoundCutsTheVoiceChannelUnlessKept) {
  start();
  occupy(32);
  const int ch = sounds::play_event_sound("eating");
  EXPECT_EQ(ch, 32);
  EXPECT_TRUE(audio_->is_active(32));

  // With keep: a free channel, the channel argument ignored, channel 32 untouched.
  const std::uint64_t voice = audio_->play_id(32);
  // Only 32 is busy, so the lowest free channel is 1. Comparing play ids shows that the same play
  // is still on 32, which is_active alone could not tell from a replacement.
  const int kept = sounds::play_event_sound("eating", true, 5);
  EXPECT_EQ(kept, 1);
  EXPECT_FALSE(audio_->is_active(5));
  EXPECT_EQ(audio_->play_id(32), voice);

  // Unknown groups play nothing and stop nothing.
  EXPECT_EQ(sounds::play_event_sound("no_such_group"), 0);
  EXPECT_EQ(audio_->play_id(32), voice);
}

// What a script hears: each sound started, by name, with its channel and game time, once.
TEST_F(SoundsTest, StartedSoundsAreListedOnceInOrder) {
  start();
  // Moves the game clock on before the plays, so the recorded time is checked after some frames
  // have passed.
  run(250);
  const int voice = sounds::play_event_sound("growl_20");
  const int door = sounds::play_sound("door_open");
  sounds::play_sound("no_such_sound");
  const auto started = sounds::take_started();
  ASSERT_EQ(started.size(), 2u);
  // A group's name need not match its members: growl_20 plays files named growl_30_0 and a further
  // digit. The member is random, so only the common prefix can be checked.
  EXPECT_EQ(started[0].name.rfind("growl_30_0", 0), 0u) << started[0].name;
  EXPECT_EQ(started[0].channel, voice);
  EXPECT_EQ(started[1].name, "door_open");
  EXPECT_EQ(started[1].channel, door);
  EXPECT_DOUBLE_EQ(started[1].time_ms, g_.rt->time_ms());
  EXPECT_TRUE(sounds::take_started().empty());
}

TEST_F(SoundsTest, EventSoundStopsItsChannelEvenWithSoundOff) {
  start({{"sound", false}});
  occupy(32);
  occupy(7);
  // The voice channel is cleared before the sound switch matters, so the pet falls silent at once.
  // The channel number still comes back though nothing new plays; with keep there is no channel to
  // name and the result is 0.
  EXPECT_EQ(sounds::play_event_sound("step"), 32);
  EXPECT_FALSE(audio_->is_active(32));
  EXPECT_EQ(sounds::play_event_sound("step", false, 7), 7);
  EXPECT_FALSE(audio_->is_active(7));
  EXPECT_EQ(sounds::play_event_sound("step", true), 0);
  EXPECT_EQ(active_channels().size(), 0u);
}

// ---- music and radio ----

TEST_F(SoundsTest, RadioStepsToSilenceAndWrapsToTheFirstStation) {
  // Starts on the last real track, so the next step reaches position 8, silence, and the one after
  // wraps to 1.
  start({{"music_index", 7}});
  sounds::startRadioMusic(true);
  const int movie = sounds::channels().bgMusic;
  ASSERT_GT(movie, 0);
  EXPECT_EQ(sounds::getCurrentStation(), "bg_music_movie");
  run(1100);
  EXPECT_NEAR(audio_->level(movie), 0.5, 1e-9);  // the music volume; no table volume

  EXPECT_EQ(sounds::setNextRadioStation(), std::nullopt);
  EXPECT_EQ(g_.session["music_index"], 8);
  EXPECT_EQ(saved_session()["music_index"], 8);
  EXPECT_EQ(sounds::getCurrentStation(), std::nullopt);
  // About half of the 750 ms fade-out: 23 frames, or 383 ms, leave 0.5 * (1 - 383/750), about
  // 0.244. The next 400 ms pass the end, when the channel stops and the track is released.
  run(375);
  EXPECT_NEAR(audio_->level(movie), 0.25, 0.02);
  run(400);
  EXPECT_TRUE(active_channels().empty());
  EXPECT_FALSE(sounds::is_loaded("bg_music_movie"));  // the replaced track is let go

  EXPECT_EQ(sounds::setNextRadioStation(), "bg_music");
  EXPECT_EQ(saved_session()["music_index"], 1);
  const int first = sounds::channels().bgMusic;
  ASSERT_GT(first, 0);
  run(500);
  EXPECT_NEAR(audio_->level(first), 0.25, 0.02);
  run(600);
  EXPECT_NEAR(audio_->level(first), 0.5, 1e-9);
  EXPECT_EQ(sounds::channels().radio_sfx, 0);  // music on: no snippet
}

// 12 lies beyond the eight positions and falls back to 1, while 8 is a valid choice and must stay
// silence instead of being treated as a bad value.
TEST_F(SoundsTest, RadioPositionIsTheFirstWhenAbsentOrOutOfRange) {
  g_.session.erase("music_index");
  start();
  EXPECT_EQ(sounds::getCurrentStation(), "bg_music");
  start({{"music_index", 12}});
  EXPECT_EQ(sounds::getCurrentStation(), "bg_music");
  start({{"music_index", 8}});
  EXPECT_EQ(sounds::getCurrentStation(), std::nullopt);
  EXPECT_EQ(sounds::setNextRadioStation(), "bg_music");
}

TEST_F(SoundsTest, ReplacedMusicFadesOutAndIsReleased) {
  start();
  const int clinic = sounds::bgMusic("clinic_bg_music");
  run(100);
  // Two music channels are active for a while: the new track starts at full volume (fade-in 0)
  // while the old one fades over 750 ms. The old track can be released only after that fade, so
  // is_loaded is checked after 800 ms.
  const int cook = sounds::bgMusic("cook_bg_music", 0);
  ASSERT_GT(clinic, 0);
  ASSERT_GT(cook, 0);
  EXPECT_NE(clinic, cook);
  EXPECT_EQ(sounds::channels().bgMusic, cook);
  EXPECT_TRUE(audio_->is_active(clinic));
  run(800);
  EXPECT_FALSE(audio_->is_active(clinic));
  EXPECT_FALSE(sounds::is_loaded("clinic_bg_music"));
  EXPECT_EQ(audio_->loaded_count(), 2u);  // the button sound and the current track

  // As music, amb_mandala plays at the music volume, not at its table volume.
  const int mandala = sounds::bgMusic("amb_mandala");
  EXPECT_DOUBLE_EQ(audio_->volume(mandala), 0.5);
  // A missing or unknown name starts nothing but still ends the current music, leaving only the
  // button sound loaded.
  EXPECT_EQ(sounds::bgMusic(std::nullopt), 0);
  EXPECT_EQ(sounds::bgMusic("no_such_track"), 0);
  run(800);
  EXPECT_TRUE(active_channels().empty());
  EXPECT_EQ(audio_->loaded_count(), 1u);
}

TEST_F(SoundsTest, MusicOffStartsTheTrackPausedAndMusicOnResumesIt) {
  start({{"music", false}});
  sounds::startRadioMusic(true);
  const int m = sounds::channels().bgMusic;
  // With music off the track still gets a channel and is paused there. Switching music on
  // therefore only has to resume it.
  ASSERT_GT(m, 0);
  EXPECT_TRUE(audio_->is_paused(m));
  EXPECT_EQ(sounds::channels().radio_sfx, 0);  // silent: no snippet

  EXPECT_TRUE(sounds::toggleMusic(true));
  EXPECT_FALSE(audio_->is_paused(m));
  EXPECT_EQ(saved_session()["music"], true);
  // Loading and starting the radio announce nothing; the single event is the toggle's.
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0], (Json{{"name", "sound_settings"}, {"mode", "music"}, {"state", true}, {"volume", 0.5},
                              {"change", "state"}}));
  EXPECT_FALSE(sounds::toggleMusic(false));
  EXPECT_TRUE(audio_->is_paused(m));
  EXPECT_EQ(saved_session()["music"], false);
}

TEST_F(SoundsTest, RadioTapWithMusicOffPlaysASnippetOverThePausedTrack) {
  // The file outlasts the snippet's 10 s plus its fade, so the end seen below comes from the
  // module's timer and not from the file running out.
  use_resources({{"sfx/bg_music_four.ogg", 30000}});
  start({{"music", false}});
  sounds::startRadioMusic(true);

  EXPECT_EQ(sounds::setNextRadioStation(), "radio_four");
  const int m = sounds::channels().bgMusic;
  const int s = sounds::channels().radio_sfx;
  ASSERT_GT(m, 0);
  ASSERT_GT(s, 0);
  EXPECT_NE(s, m);
  EXPECT_TRUE(audio_->is_paused(m));
  EXPECT_FALSE(audio_->is_paused(s));
  run(250);
  EXPECT_NEAR(audio_->level(s), 0.5, 0.04);  // 500 ms fade-in
  run(500);
  // The snippet rises to 1, the effects volume, and not to the music volume of 0.5.
  EXPECT_NEAR(audio_->level(s), 1, 1e-9);
  run(9000);  // 9750 ms in
  EXPECT_NEAR(audio_->level(s), 1, 1e-9);
  run(1000);  // 750 ms into the 1500 ms fade-out
  EXPECT_NEAR(audio_->level(s), 0.5, 0.04);
  run(800);
  EXPECT_FALSE(audio_->is_active(s));
  EXPECT_TRUE(audio_->is_paused(m));
}

TEST_F(SoundsTest, ASecondTapCutsTheSnippetAndRestartsItsTenSeconds) {
  use_resources({{"sfx/bg_music_four.ogg", 30000}, {"sfx/bg_music_sunshine.ogg", 30000}});
  start({{"music", false}});
  sounds::setNextRadioStation();
  const int first = sounds::channels().radio_sfx;
  run(4000);
  EXPECT_EQ(sounds::setNextRadioStation(), "radio_sunshine");
  const int second = sounds::channels().radio_sfx;
  ASSERT_GT(second, 0);
  EXPECT_NE(second, first);
  run(100);
  EXPECT_NEAR(audio_->level(first), 0.5, 0.1);  // 200 ms cut
  // 10.1 s after the first tap, past the moment its timer was due. Had the second tap not
  // cancelled that timer, it would now be fading the new snippet.
  run(6000);  // the first snippet's 10 s are over: nothing fades the second
  EXPECT_NEAR(audio_->level(second), 1, 1e-9);
  run(4000);  // 10.1 s since the second tap
  // 100 ms into the 1500 ms fade-out, so the level is about 1 - 100/1500 = 0.93.
  EXPECT_LT(audio_->level(second), 0.99);
  EXPECT_GT(audio_->level(second), 0.85);
}

TEST_F(SoundsTest, MusicOnEndsTheSnippetAndResumesTheTrack) {
  use_resources({{"sfx/bg_music_four.ogg", 30000}});
  start({{"music", false}});
  sounds::setNextRadioStation();
  const int m = sounds::channels().bgMusic;
  const int s = sounds::channels().radio_sfx;
  run(1000);
  // Switching music on cuts the snippet within 200 ms and cancels its timer; the long run below
  // passes the time at which it would have fired.
  sounds::toggleMusic(true);
  EXPECT_FALSE(audio_->is_paused(m));
  run(250);
  EXPECT_FALSE(audio_->is_active(s));
  run(10000);  // the cancelled timer fades nothing
  EXPECT_TRUE(audio_->is_active(m));
  EXPECT_NEAR(audio_->level(m), 0.5, 1e-9);
}

TEST_F(SoundsTest, NoSnippetWithSoundOffOrMusicOn) {
  for (bool music : {true, false}) {
    // The passes are music and sound both on, then both off. The station index is set again
    // because the first pass moved it on in the session. The one active channel is the track
    // itself, playing in the first pass and paused in the second.
    start({{"music", music}, {"sound", music}, {"music_index", 1}});
    sounds::setNextRadioStation();
    EXPECT_EQ(sounds::channels().radio_sfx, 0) << "music " << music;
    EXPECT_EQ(active_channels().size(), 1u) << "music " << music;
    sounds::destroy();
  }
}

// ---- switches and volumes ----

TEST_F(SoundsTest, VolumesApplyAsTheirKindSays) {
  // Writes a session file with the starting volumes, so the last checks can show that setVolumes
  // left it untouched.
  utils::saveSession();
  start();
  const int m = sounds::bgMusic("cook_bg_music");
  const int loop = sounds::play_sound("shower", std::nullopt, -1);
  events_.clear();

  sounds::setVolumes("sound", 0.3);
  EXPECT_DOUBLE_EQ(audio_->volume(loop), 1);  // playing effects keep their volume
  EXPECT_DOUBLE_EQ(audio_->volume(sounds::play_sound("bear")), 0.3);
  sounds::setVolumes("music", 0.2);
  EXPECT_DOUBLE_EQ(audio_->volume(m), 0.2);
  EXPECT_DOUBLE_EQ(audio_->volume(sounds::bgMusic("clinic_bg_music")), 0.2);
  // An unknown kind changes nothing and sends no event, which is why two events are expected
  // below.
  sounds::setVolumes("voices", 0.7);

  ASSERT_EQ(events_.size(), 2u);
  // The kind is passed as "sound" but announced as mode "sounds"; listeners must compare with the
  // plural.
  EXPECT_EQ(events_[0], (Json{{"name", "sound_settings"}, {"mode", "sounds"}, {"state", true}, {"volume", 0.3},
                              {"change", "volume"}}));
  EXPECT_EQ(events_[1], (Json{{"name", "sound_settings"}, {"mode", "music"}, {"state", true}, {"volume", 0.2},
                              {"change", "volume"}}));
  EXPECT_EQ(g_.session["sound_volume"], 0.3);
  EXPECT_EQ(g_.session["music_volume"], 0.2);
  EXPECT_EQ(saved_session()["sound_volume"], 1);  // the settings screen saves on release
  EXPECT_EQ(saved_session()["music_volume"], 0.5);
}

TEST_F(SoundsTest, SoundOffStopsEffectsButKeepsTheMusic) {
  start({{"sound_volume", 0.4}});
  const int m = sounds::bgMusic("cook_bg_music");
  const int loop = sounds::play_sound("shower", std::nullopt, -1);
  EXPECT_FALSE(sounds::toggleSound(false));
  EXPECT_FALSE(audio_->is_active(loop));
  EXPECT_TRUE(audio_->is_active(m));
  EXPECT_EQ(saved_session()["sound"], false);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0], (Json{{"name", "sound_settings"}, {"mode", "sounds"}, {"state", false}, {"volume", 0.4},
                              {"change", "state"}}));

  EXPECT_EQ(sounds::play_sound("bear"), 0);
  // With sound off, a play returns the channel it was asked for, or 0 when asked for a free one.
  // The channel list below shows that nothing started on 6.
  EXPECT_EQ(sounds::play_sound("bear", std::nullopt, 0, 6), 6);
  EXPECT_EQ(sounds::buttonSound(), 0);
  EXPECT_EQ(active_channels(), std::vector<int>{m});

  EXPECT_TRUE(sounds::toggleSound(true));
  EXPECT_EQ(active_channels(), std::vector<int>{m});  // nothing restarts by itself
  EXPECT_GT(sounds::buttonSound(), 0);
}

TEST_F(SoundsTest, StopFromAChannelSparesTheOnesBelowAndTheMusicWhenAsked) {
  start();
  const int m = sounds::bgMusic("cook_bg_music");
  occupy(30);
  occupy(31);
  occupy(32);
  // Stops the given channel and those above it, so 31 and 32 go while 30 and the music, on a lower
  // free channel, stay. With the defaults, from 1 and without keep_music, the music is stopped
  // too.
  sounds::stop(31);
  EXPECT_EQ(active_channels(), (std::vector<int>{m, 30}));
  sounds::stop(1, true);
  EXPECT_EQ(active_channels(), std::vector<int>{m});
  sounds::stop();
  EXPECT_TRUE(active_channels().empty());
}

TEST_F(SoundsTest, DestroyStopsAndReleasesEverything) {
  use_resources({{"sfx/bg_music_four.ogg", 30000}});
  // Music off makes the tap leave a paused track, a playing snippet and a pending timer, so
  // destroy has each of these to clear besides the effect.
  start({{"music", false}});
  sounds::setNextRadioStation();
  sounds::play_sound("bear");
  sounds::destroy();
  EXPECT_TRUE(active_channels().empty());
  EXPECT_EQ(audio_->kept_count(), 0u);
  EXPECT_EQ(sounds::channels().bgMusic, 0);
  EXPECT_EQ(sounds::channels().radio_sfx, 0);
  EXPECT_EQ(audio_->loaded_count(), 0u);
  // Runs past the snippet's 10 s, so a timer left over from before destroy would fire during these
  // frames.
  run(11000);
  EXPECT_TRUE(active_channels().empty());
}
}  // namespace
}  // namespace game
