// Audio costs: the per-frame bookkeeping with every channel busy and fading, and loading a
// one-second sound whole.
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/summary.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"

namespace {

namespace fs = std::filesystem;

// The first call writes the WAV and later calls return the same path, as a function's static is
// initialised once. The process id in the name keeps simultaneous runs apart.
fs::path sound_file() {
  static const fs::path p = [] {
    fs::path path = fs::temp_directory_path() / ("audio_bench_" + std::to_string(getpid()) + ".wav");
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<short> s(44100 * 2);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = short(8000 * std::sin(double(i) * 0.03));
    // The count is in frames, not samples: 88,200 interleaved shorts are 44,100 stereo frames, one
    // second.
    sf_writef_short(f, s.data(), 44100);
    sf_close(f);
    return path;
  }();
  return p;
}

// `clock` is borrowed: it is taken before the move hands ownership over, and serves to step time.
// Members are destroyed in reverse order, so `audio` goes before the runtime it was built on.
struct Rig {
  engine::ManualClock* clock;
  std::unique_ptr<engine::Runtime> rt;
  std::unique_ptr<engine::audio::Audio> audio;
  Rig() {
    auto c = std::make_unique<engine::ManualClock>();
    clock = c.get();
    rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{std::move(c), nullptr});
    audio = std::make_unique<engine::audio::Audio>(*rt);
  }
};

void BM_FrameWith32FadingChannels(benchmark::State& state) {
  Rig rig;
  engine::audio::Sound s = rig.audio->load(sound_file().string());
  for (int ch = 1; ch <= engine::audio::Audio::channel_count; ++ch) {
    rig.audio->play(s, {.channel = ch, .loops = -1});
    rig.audio->fade_to(ch, 0.1, 1e9);  // a fade that never ends, so gains change every frame
  }
  for (auto _ : state) {
    // One 60 Hz step, about 16.7 ms; without it no time would pass and the fades would stand
    // still.
    rig.clock->advance(1000.0 / 60);
    rig.rt->frame();
  }
}
BENCHMARK(BM_FrameWith32FadingChannels);

void BM_LoadOneSecondWav(benchmark::State& state) {
  Rig rig;
  // Fetched ahead of the loop so that writing the file is not timed.
  const std::string path = sound_file().string();
  for (auto _ : state) {
    engine::audio::Sound s = rig.audio->load(path);
    benchmark::DoNotOptimize(s.duration_ms());
    rig.audio->release(s);  // the last handle: the next load decodes again
  }
}
BENCHMARK(BM_LoadOneSecondWav)->Unit(benchmark::kMicrosecond);

}  // namespace

using bench::budget;
using bench::peer;

int main(int argc, char** argv) {
  const int rc = bench::run(argc, argv,
                            {
                                budget("audio_frame_32_fading_channels", "BM_FrameWith32FadingChannels", "us", 50),
                                budget("audio_load_1s_stereo_wav", "BM_LoadOneSecondWav", "ms", 10),
                            });
  std::error_code ec;
  // If no benchmark has asked for the file, this call writes it first. With `ec` a failed removal
  // does not throw, so `rc` is still returned.
  fs::remove(sound_file(), ec);
  return rc;
}
