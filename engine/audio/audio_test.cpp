#include "engine/audio/audio.hpp"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/output.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/testing/harness.hpp"

namespace {

namespace fs = std::filesystem;
using engine::audio::Audio;
using engine::audio::AudioOptions;
using engine::audio::PlayOptions;
using engine::audio::Sound;
using engine::audio::SoundEnd;

constexpr int kRate = 8000;  // whole samples per ms, so durations are exact

// Writes `ms` of a 440 Hz tone with libsndfile.
void write_sound(const fs::path& path, int ms, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, int channels = 1) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  const int frames = kRate * ms / 1000;
  std::vector<short> s(std::size_t(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) s[std::size_t(i) * channels + c] = short(8000 * std::sin(i * 0.345));
  ASSERT_EQ(sf_writef_short(f, s.data(), frames), frames);
  sf_close(f);
}

// Runs against the null device and, with the same expectations, with no device at all.
class AudioTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // OpenAL reads its backend list when first used; the null backend is what these tests
    // mean by a device, whoever runs them.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // A parameterised test's name holds a slash ("Case/0"); one folder per test, so the
    // tear-down removes all of it.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("audio_test_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    h_ = std::make_unique<engine::testing::Harness>();
    clock_ = &h_->clock();
    rt_ = &h_->rt();
    audio_ = std::make_unique<Audio>(*rt_, AudioOptions{GetParam()});
    rt_->frame();  // time 0
  }
  void TearDown() override {
    audio_.reset();
    h_.reset();
    log_.reset();
    engine::log::set_debug(false);
    fs::remove_all(dir_);
  }

  Sound sound(const std::string& name, int ms) {
    const fs::path p = dir_ / name;
    if (!fs::exists(p)) write_sound(p, ms);
    return audio_->load(p.string());
  }

  // Moves game time on in 10 ms frames.
  void run(double ms) {
    for (double t = 0; t < ms - 1e-9; t += 10) {
      clock_->advance(10);
      rt_->frame();
    }
  }
  double now() const { return rt_->time_ms(); }

  // Records every end callback.
  std::function<void(const SoundEnd&)> recorder() {
    return [this](const SoundEnd& e) {
      ends_.push_back(e);
      end_times_.push_back(now());
    };
  }

  void capture_log() {
    engine::log::set_debug(true);
    log_.emplace();
  }
  int log_lines_with(const std::string& text) const { return log_ ? log_->count(text) : 0; }

  fs::path dir_;
  std::unique_ptr<engine::testing::Harness> h_;
  engine::ManualClock* clock_ = nullptr;
  engine::Runtime* rt_ = nullptr;
  std::unique_ptr<Audio> audio_;
  std::vector<SoundEnd> ends_;
  std::vector<double> end_times_;
  std::optional<engine::testing::LogCapture> log_;
};

INSTANTIATE_TEST_SUITE_P(Device, AudioTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("null_device") : std::string("silent"); });

TEST_P(AudioTest, DeviceAsAsked) {
  // The null backend opens as a real device; without one the facility runs silently.
  EXPECT_EQ(audio_->has_device(), GetParam());
}

class AudioDeviceTest : public AudioTest {};
INSTANTIATE_TEST_SUITE_P(NullDevice, AudioDeviceTest, ::testing::Values(true));

// Every call the bookkeeping makes on OpenAL is one the device accepts.
TEST_P(AudioDeviceTest, AcceptsEveryCall) {
  alGetError();
  Sound s = sound("a.wav", 300);
  const int ch = audio_->play(s, {.loops = 2, .fade_in_ms = 50});
  audio_->set_pitch(ch, 1.5);
  run(30);
  audio_->pause_all();
  rt_->suspend();
  rt_->frame();
  rt_->resume();
  rt_->frame();
  audio_->resume(ch);
  audio_->fade_to(ch, 0.5, 40);
  audio_->set_master_volume(0.7);
  run(60);
  audio_->fade_out(ch, 50);
  run(60);
  EXPECT_FALSE(audio_->is_active(ch));
  audio_->release(s);
  EXPECT_EQ(audio_->loaded_count(), 0u);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_P(AudioTest, LoadsEachFormatWholeWithItsDuration) {
  struct Case {
    const char* name;
    int format;
    int channels;
  };
  const Case cases[] = {
      {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
      {"b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
      {"c.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1},
      {"d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4},  // mixed down to mono
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_sound(dir_ / c.name, 300, c.format, c.channels);
    Sound s = audio_->load((dir_ / c.name).string());
    ASSERT_TRUE(s);
    EXPECT_FALSE(s.is_tone());
    EXPECT_NEAR(s.duration_ms(), 300, 1);
  }
}

// A file is decoded into a buffer of exactly the frames its header counts, in each format: a
// buffer grown as it fills would hold up to twice a long track's samples while it is handed on.
TEST(AudioDecode, HoldsExactlyTheFramesOfTheFile) {
  const fs::path dir = fs::temp_directory_path() / ("audio_decode_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const struct {
    const char* name;
    int format, channels, ms;
  } cases[] = {{"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1100},
               {"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 1300},
               {"mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 2100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_sound(dir / c.name, c.ms, c.format, c.channels);
    engine::audio::detail::Pcm pcm;
    std::string why;
    ASSERT_TRUE(engine::audio::detail::decode_file((dir / c.name).string(), pcm, why)) << why;
    EXPECT_EQ(pcm.frames(), kRate * c.ms / 1000);
    EXPECT_EQ(pcm.samples.capacity(), pcm.samples.size());
  }
  fs::remove_all(dir);
}

TEST_P(AudioTest, LoadsAFileOnceAndReleasesIt) {
  Sound a = sound("a.wav", 200);
  Sound again = audio_->load((dir_ / "./a.wav").string());
  Sound b = sound("b.wav", 100);
  EXPECT_EQ(audio_->loaded_count(), 2u);
  EXPECT_EQ(a.path(), again.path());

  // A sound released while it plays stays until the channel lets go of it.
  const int ch = audio_->play(a);
  audio_->release(a);
  audio_->release(again);
  EXPECT_FALSE(a);
  EXPECT_EQ(audio_->loaded_count(), 2u);
  run(200);
  EXPECT_FALSE(audio_->is_active(ch));
  EXPECT_EQ(audio_->loaded_count(), 1u);
  audio_->release(b);
  EXPECT_EQ(audio_->loaded_count(), 0u);
}

TEST_P(AudioTest, MissingFileBecomesATonePlayedForItsLength) {
  capture_log();
  const std::string path = (dir_ / "missing_bark.ogg").string();
  Sound s = audio_->load(path);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s.is_tone());
  EXPECT_NEAR(s.duration_ms(), 250, 1e-9);
  audio_->release(s);
  s = audio_->load(path);  // loaded anew, not told twice
  EXPECT_EQ(log_lines_with("missing sound file"), 1);

  const int ch = audio_->play(s, {.on_end = recorder()});
  EXPECT_GT(ch, 0);
  run(260);
  ASSERT_EQ(ends_.size(), 1u);
  EXPECT_TRUE(ends_[0].completed);
}

TEST(AudioTone, FollowsTheNameOnly) {
  using engine::audio::detail::tone_for;
  EXPECT_EQ(tone_for("bark.ogg").samples, tone_for("bark.ogg").samples);
  EXPECT_NE(tone_for("bark.ogg").samples, tone_for("purr.ogg").samples);
}

TEST_P(AudioTest, KeepsSoundsByNameUntilForgotten) {
  sound("a.wav", 100);
  const std::string path = (dir_ / "a.wav").string();
  Sound first = audio_->keep("lid", path);
  Sound other = audio_->keep("box", path);  // two names, one file, one buffer
  EXPECT_EQ(first.path(), other.path());
  EXPECT_EQ(audio_->kept_count(), 2u);
  EXPECT_EQ(audio_->kept("lid").path(), first.path());
  EXPECT_FALSE(audio_->kept("none"));
  // A kept name answers without reading the file again, even when the file has gone.
  fs::remove(dir_ / "a.wav");
  EXPECT_FALSE(audio_->keep("lid", path).is_tone());
  audio_->release(first);
  audio_->release(other);
  EXPECT_EQ(audio_->loaded_count(), 1u);
  audio_->forget("lid");
  EXPECT_FALSE(audio_->kept("lid"));
  audio_->forget_all();
  EXPECT_EQ(audio_->kept_count(), 0u);
  EXPECT_EQ(audio_->loaded_count(), 0u);
  std::ofstream(dir_ / "bad.wav") << "not a wave";
  EXPECT_FALSE(audio_->keep("bad", (dir_ / "bad.wav").string()));  // nothing is kept for a file that does not decode
  EXPECT_EQ(audio_->kept_count(), 0u);
}

TEST_P(AudioTest, CorruptFileIsLoggedAndPlaysNothing) {
  capture_log();
  const fs::path bad = dir_ / "bad.wav";
  std::ofstream(bad) << "RIFF this is no wave at all";
  write_sound(dir_ / "empty.wav", 0);
  for (const fs::path& p : {bad, dir_ / "empty.wav"}) {
    SCOPED_TRACE(p.string());
    Sound s = audio_->load(p.string());
    EXPECT_FALSE(s);
    EXPECT_EQ(audio_->play(s), 0);
    EXPECT_EQ(log_lines_with("cannot load sound " + p.string()), 1);
  }
  EXPECT_FALSE(audio_->load(""));
  EXPECT_EQ(audio_->find_free_channel(), 1);
  EXPECT_EQ(audio_->loaded_count(), 0u);
}

// What stands at a sound's name and is not a plain sound file gives nothing, with one line,
// and never blocks: a pipe with no writer, a folder, a file longer than a sound may last
// (refused by its header, before it is decoded; a flac or ogg as well as a wave), a wave whose
// header claims a rate no sound has (at 2 GHz its samples would count as a few ms), and an ogg
// cut short, whose length cannot be read (damaged, not "too long").
TEST_P(AudioTest, RefusesWhatIsNotAPlainFileAndSoundsTooLong) {
  capture_log();
  const fs::path fifo = dir_ / "pipe.ogg", folder = dir_ / "folder.wav", hour = dir_ / "hour.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  write_sound(hour, int(engine::audio::detail::kLongestSoundMs) + 1000);
  const fs::path fast = dir_ / "fast.wav", cut = dir_ / "cut.ogg";
  write_sound(fast, 1000);
  {
    std::fstream f(fast, std::ios::in | std::ios::out | std::ios::binary);
    const unsigned char rate[8] = {0x00, 0x94, 0x35, 0x77, 0x00, 0x28, 0x6b, 0xee};  // 2e9 Hz, 4e9 bytes a second
    f.seekp(24);
    f.write(reinterpret_cast<const char*>(rate), 8);
  }
  write_sound(dir_ / "whole.ogg", 20000, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  {
    std::ifstream in(dir_ / "whole.ogg", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  const struct {
    fs::path path;
    const char* why;
  } refused[] = {{fifo, "not a plain file"},
                 {folder, "not a plain file"},
                 {hour, "longer than the 240 s"},
                 {fast, "its header says 2000000000 samples a second"},
                 {cut, "damaged"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path.string());
    EXPECT_FALSE(audio_->load(c.path.string()));
    EXPECT_EQ(log_lines_with("cannot load sound " + c.path.string() + ": " + c.why), 1);
  }
  EXPECT_FALSE(audio_->keep("pipe", fifo.string()));
  EXPECT_EQ(audio_->kept_count(), 0u);
  // The limit is read from the header of each format, and a file within it loads.
  write_sound(dir_ / "long.ogg", 1000, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  write_sound(dir_ / "long.flac", 1000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  for (const char* name : {"long.ogg", "long.flac"}) {
    engine::audio::detail::Pcm pcm;
    std::string why;
    EXPECT_FALSE(engine::audio::detail::decode_file((dir_ / name).string(), pcm, why, 500)) << name;
    EXPECT_EQ(why.rfind("longer than", 0), 0u) << name << ": " << why;
    EXPECT_TRUE(engine::audio::detail::decode_file((dir_ / name).string(), pcm, why, 1500)) << name;
    EXPECT_TRUE(audio_->load((dir_ / name).string())) << name;
  }
}

TEST_P(AudioTest, EndsAfterItsDurationWithTheReason) {
  Sound s = sound("a.wav", 250);
  const int played = audio_->play(s, {.on_end = recorder()});
  const int stopped = audio_->play(s, {.on_end = recorder()});
  ASSERT_EQ(played, 1);
  ASSERT_EQ(stopped, 2);
  const auto stopped_id = audio_->play_id(stopped);

  audio_->stop(stopped);
  EXPECT_FALSE(audio_->is_active(stopped));
  EXPECT_TRUE(ends_.empty()) << "told on the main loop, not from inside stop";
  run(10);
  ASSERT_EQ(ends_.size(), 1u);
  EXPECT_EQ(ends_[0].channel, stopped);
  EXPECT_FALSE(ends_[0].completed);
  EXPECT_EQ(ends_[0].play_id, stopped_id);

  run(230);  // 240 ms
  EXPECT_TRUE(audio_->is_active(played));
  EXPECT_NEAR(audio_->played_ms(played), 240, 1e-9);
  run(10);
  ASSERT_EQ(ends_.size(), 2u);
  EXPECT_TRUE(ends_[1].completed);
  EXPECT_EQ(end_times_[1], 250);
  EXPECT_FALSE(audio_->is_active(played));
  EXPECT_EQ(audio_->played_ms(played), 0);
  EXPECT_EQ(audio_->play_id(played), 0u);
}

TEST_P(AudioTest, LoopCountRepeatsThePlay) {
  Sound s = sound("a.wav", 100);
  struct Case {
    int loops;
    double ends_at;  // < 0: never
  };
  for (const Case& c : {Case{0, 100}, Case{2, 300}, Case{-1, -1}}) {
    SCOPED_TRACE(c.loops);
    ends_.clear();
    end_times_.clear();
    const double start = now();
    const int ch = audio_->play(s, {.loops = c.loops, .on_end = recorder()});
    run(1000);
    if (c.ends_at < 0) {
      EXPECT_TRUE(ends_.empty());
      EXPECT_NEAR(audio_->played_ms(ch), 1000, 1e-6);
      audio_->stop(ch);
      run(10);
      ASSERT_EQ(ends_.size(), 1u);
      EXPECT_FALSE(ends_[0].completed);
    } else {
      ASSERT_EQ(ends_.size(), 1u);
      EXPECT_TRUE(ends_[0].completed);
      EXPECT_NEAR(end_times_[0] - start, c.ends_at, 1e-6);
    }
  }
}

TEST_P(AudioTest, FadeInRaisesTheLevel) {
  Sound s = sound("a.wav", 1000);
  const int ch = audio_->play(s, {.fade_in_ms = 100});
  EXPECT_EQ(audio_->level(ch), 0);
  run(50);
  EXPECT_NEAR(audio_->level(ch), 0.5, 1e-9);
  run(100);
  EXPECT_NEAR(audio_->level(ch), 1, 1e-9);
}

TEST_P(AudioTest, FadeOutThenStop) {
  Sound s = sound("a.wav", 1000);
  const int ch = audio_->play(s, {.loops = -1, .on_end = recorder()});
  audio_->set_volume(ch, 0.8);
  run(100);
  audio_->fade_out(ch, 200);
  run(100);
  EXPECT_TRUE(audio_->is_active(ch));
  EXPECT_NEAR(audio_->level(ch), 0.4, 1e-9);
  EXPECT_NEAR(audio_->volume(ch), 0.8, 1e-9) << "the fade leaves the channel volume alone";
  run(90);
  EXPECT_TRUE(audio_->is_active(ch)) << "busy until the fade ends";
  EXPECT_EQ(audio_->find_free_channel(), ch + 1);
  run(10);
  EXPECT_FALSE(audio_->is_active(ch));
  ASSERT_EQ(ends_.size(), 1u);
  EXPECT_FALSE(ends_[0].completed);
  EXPECT_EQ(end_times_[0], 300);

  // The next play on the channel starts at the volume it kept.
  audio_->play(s, {.channel = ch});
  EXPECT_NEAR(audio_->level(ch), 0.8, 1e-9);
}

TEST_P(AudioTest, FadeToMovesTheVolumeAndPlaysOn) {
  Sound s = sound("a.wav", 1000);
  const int ch = audio_->play(s);
  audio_->fade_to(ch, 0.2, 100);
  run(50);
  EXPECT_NEAR(audio_->volume(ch), 0.6, 1e-9);
  audio_->pause(ch);
  run(500);
  EXPECT_NEAR(audio_->volume(ch), 0.6, 1e-9) << "a paused channel's fade stands still";
  audio_->resume(ch);
  run(60);
  EXPECT_NEAR(audio_->volume(ch), 0.2, 1e-9);
  EXPECT_TRUE(audio_->is_active(ch));
  // set_volume ends a running fade.
  audio_->fade_to(ch, 1, 100);
  run(50);
  audio_->set_volume(ch, 0.3);
  run(100);
  EXPECT_NEAR(audio_->volume(ch), 0.3, 1e-9);
}

TEST_P(AudioTest, FirstFreeChannelSkipsReservedAndBusy) {
  Sound s = sound("a.wav", 1000);
  audio_->set_reserved(1, true);
  audio_->set_reserved(3, true);
  EXPECT_EQ(audio_->play(s), 2);
  EXPECT_EQ(audio_->play(s), 4);
  audio_->pause(4);
  EXPECT_EQ(audio_->find_free_channel(), 5) << "a paused channel is busy";
  EXPECT_EQ(audio_->play(s, {.channel = 3}), 3) << "a reserved channel plays when named";
  for (int ch = 5; ch <= Audio::channel_count; ++ch) EXPECT_EQ(audio_->play(s), ch);
  EXPECT_EQ(audio_->find_free_channel(), 0);
  EXPECT_EQ(audio_->play(s), 0);
  audio_->stop(20);
  EXPECT_EQ(audio_->find_free_channel(), 20);
  audio_->set_reserved(1, false);
  EXPECT_EQ(audio_->find_free_channel(), 1);
}

TEST_P(AudioTest, PauseKeepsThePosition) {
  Sound s = sound("a.wav", 200);
  const int ch = audio_->play(s, {.on_end = recorder()});
  run(50);
  audio_->pause(ch);
  run(1000);
  EXPECT_TRUE(audio_->is_active(ch));
  EXPECT_TRUE(audio_->is_paused(ch));
  EXPECT_NEAR(audio_->played_ms(ch), 50, 1e-9);
  audio_->resume(ch);
  EXPECT_FALSE(audio_->is_paused(ch));
  run(140);
  EXPECT_TRUE(ends_.empty());
  run(10);
  ASSERT_EQ(ends_.size(), 1u);
  EXPECT_TRUE(ends_[0].completed);
  EXPECT_NEAR(end_times_[0], 1200, 1e-6);
}

TEST_P(AudioTest, PitchScalesTheTimeToCompletion) {
  Sound s = sound("a.wav", 200);
  for (double pitch : {2.0, 0.5}) {
    SCOPED_TRACE(pitch);
    ends_.clear();
    end_times_.clear();
    audio_->set_pitch(1, pitch);
    const double start = now();
    audio_->play(s, {.channel = 1, .on_end = recorder()});
    run(1000);
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_NEAR(end_times_[0] - start, 200 / pitch, 1e-6);
  }
  // Changed halfway: the first 100 ms count at pitch 1, the rest at pitch 2.
  ends_.clear();
  end_times_.clear();
  audio_->set_pitch(1, 1);
  const double start = now();
  audio_->play(s, {.channel = 1, .on_end = recorder()});
  run(100);
  audio_->set_pitch(1, 2);
  EXPECT_EQ(audio_->pitch(1), 2);
  run(100);
  ASSERT_EQ(ends_.size(), 1u);
  EXPECT_NEAR(end_times_[0] - start, 150, 1e-6);
  // Nonsense pitches are refused.
  audio_->set_pitch(1, 0);
  audio_->set_pitch(1, -1);
  EXPECT_EQ(audio_->pitch(1), 2);
}

TEST_P(AudioTest, ReplacedSoundsEndDoesNotTouchTheNewSound) {
  Sound a = sound("a.wav", 1000);
  Sound b = sound("b.wav", 400);
  // A holder keeps the channel's play id and forgets it only when its own play ends.
  std::uint64_t holder = 0;
  std::vector<SoundEnd> a_ends, b_ends;
  auto clear_if_mine = [&holder](std::vector<SoundEnd>& log) {
    return [&holder, &log](const SoundEnd& e) {
      log.push_back(e);
      if (holder == e.play_id) holder = 0;
    };
  };
  const int ch = audio_->play(a, {.channel = 5, .on_end = clear_if_mine(a_ends)});
  const auto a_id = audio_->play_id(ch);
  audio_->fade_out(ch, 200);
  run(50);
  audio_->play(b, {.channel = 5, .on_end = clear_if_mine(b_ends)});
  holder = audio_->play_id(5);
  EXPECT_NE(holder, a_id);
  run(250);  // past the end of the first sound's fade
  ASSERT_EQ(a_ends.size(), 1u);
  EXPECT_FALSE(a_ends[0].completed);
  EXPECT_EQ(a_ends[0].play_id, a_id);
  EXPECT_EQ(holder, audio_->play_id(5)) << "the old end left the new play's record";
  EXPECT_TRUE(audio_->is_active(5));
  EXPECT_NEAR(audio_->level(5), 1, 1e-9) << "the old fade-out does not carry over";
  EXPECT_NEAR(audio_->played_ms(5), 250, 1e-9);
  EXPECT_TRUE(b_ends.empty());
  run(150);
  ASSERT_EQ(b_ends.size(), 1u);
  EXPECT_TRUE(b_ends[0].completed);
  EXPECT_EQ(holder, 0u);
}

TEST_P(AudioTest, AllChannelsAtOnce) {
  Sound s = sound("a.wav", 500);
  for (int i = 0; i < 3; ++i) audio_->play(s, {.on_end = recorder()});
  audio_->pause(2);
  audio_->pause_all();
  for (int ch = 1; ch <= 3; ++ch) EXPECT_TRUE(audio_->is_paused(ch));
  run(1000);
  audio_->resume_all();
  for (int ch = 1; ch <= 3; ++ch) {
    EXPECT_FALSE(audio_->is_paused(ch));
    EXPECT_TRUE(audio_->is_active(ch));
  }
  audio_->stop_all();
  run(10);
  ASSERT_EQ(ends_.size(), 3u);
  for (const auto& e : ends_) EXPECT_FALSE(e.completed);
  EXPECT_EQ(audio_->find_free_channel(), 1);
}

TEST_P(AudioTest, ChannelsOutsideTheRangeAreIgnoredWithALine) {
  capture_log();
  Sound s = sound("a.wav", 100);
  for (int ch : {-1, 33, 1000}) {
    SCOPED_TRACE(ch);
    log_->lines.clear();
    EXPECT_EQ(audio_->play(s, {.channel = ch}), 0);
    audio_->stop(ch);
    audio_->set_volume(ch, 0.5);
    EXPECT_FALSE(audio_->is_active(ch));
    EXPECT_EQ(log_lines_with("channel " + std::to_string(ch) + " is outside 1..32"), 4);
  }
  EXPECT_EQ(audio_->find_free_channel(), 1);
}

TEST_P(AudioTest, VolumesAreClampedAndKeptPerChannel) {
  Sound s = sound("a.wav", 100);
  audio_->set_volume(7, 2.0);
  EXPECT_EQ(audio_->volume(7), 1);
  audio_->set_volume(7, 0.25);
  audio_->play(s, {.channel = 7});
  EXPECT_EQ(audio_->level(7), 0.25);
  audio_->set_master_volume(-3);
  EXPECT_EQ(audio_->master_volume(), 0);
  audio_->set_master_volume(0.5);
  EXPECT_EQ(audio_->master_volume(), 0.5);
}

TEST_P(AudioTest, CallbackMayStartTheNextSound) {
  Sound s = sound("a.wav", 100);
  int plays = 0;
  std::function<void(const SoundEnd&)> again = [&](const SoundEnd& e) {
    if (++plays < 3) {
      EXPECT_EQ(audio_->play(s, {.channel = e.channel, .on_end = again}), e.channel);
    }
  };
  audio_->play(s, {.on_end = again});
  run(400);
  EXPECT_EQ(plays, 3);
  EXPECT_FALSE(audio_->is_active(1));
}

}  // namespace

// A machine with no sound card: OpenAL probes ALSA, which has nothing to open. The player
// sees the game's one line, none of the drivers' own. OpenAL reads its backend list once a
// process, so the probe runs in a fresh process of its own and the other tests keep the null
// device. It exits 0 when the line was right, 1 when it was not, 3 on a machine with a device.
TEST(AudioOutputDeathTest, NoDeviceSaysOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto no_device_or_skip = [](int status) {
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
  };
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "alsa", 1);
        ::testing::internal::CaptureStderr();
        auto out = engine::audio::detail::Output::open();
        const std::string err = ::testing::internal::GetCapturedStderr();
        std::_Exit(out ? 3 : err == "AUDIO: no audio device, sounds play silently\n" ? 0 : 1);
      },
      no_device_or_skip, "");
}

// True while a thread of this process waits in a write into `pipe`.
bool a_thread_writes_into(const fs::path& pipe) {
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(task.path() / "syscall");
    long call = -1;
    std::string fd;
    if (!(in >> call >> fd) || call != SYS_write) continue;
    if (fs::read_symlink("/proc/self/fd/" + std::to_string(std::stol(fd, nullptr, 16)), ec) == pipe) return true;
  }
  return false;
}

// A suspend while the device's writer is stuck: OpenAL's wave writer, set to write the mix into
// a pipe that is held open and never read, blocks in its write once the pipe is full, as one
// starved by a busy disk does for a while. Holding the sounds at the suspend and playing them on
// at the resume does not wait for it (pausing the device waits for its mixing thread, and the
// game's loop stood there for good, deaf to the window's close). OpenAL reads its settings once
// a process, so the device opens in a fresh one; the alarm ends that process only if a call
// waits for the writer. The device is never closed there: closing it does wait.
TEST(AudioOutputDeathTest, SuspendDoesNotWaitForAStuckWriter) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path dir = fs::temp_directory_path() / ("audio_stuck_writer_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_sound(dir / "a.wav", 500);
  EXPECT_EXIT(
      {
        const fs::path pipe = dir / "mix.wav";
        if (::mkfifo(pipe.c_str(), 0600) != 0) std::_Exit(2);
        const int read_end = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\n[wave]\nfile=" << pipe.string() << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
        engine::testing::Harness h;
        Audio audio(h.rt());
        if (!audio.has_device() || read_end < 0) std::_Exit(2);
        const int ch = audio.play(audio.load((dir / "a.wav").string()), {.loops = -1});
        h.rt().frame();
        // Once the pipe holds all it can, the device's writer waits in its write.
        while (!a_thread_writes_into(pipe)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::alarm(60);
        h.rt().suspend();
        h.rt().frame();
        h.rt().resume();
        h.rt().frame();
        std::_Exit(audio.is_active(ch) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  fs::remove_all(dir);
}
