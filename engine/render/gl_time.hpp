#pragma once
// The time a frame spends in the renderer's calls into GL (draws, uploads, state changes, the
// buffer swap), kept apart for the frame benchmarks, which report the driver's part and the
// rest of a frame separately. Off in the game: with no clock set a span costs one test.
//
//   engine::render::gl_time::start(bench::thread_cpu_seconds);
//   const double before = engine::render::gl_time::total;   // ... a frame ...
namespace engine::render::gl_time {

using Clock = double (*)();  // seconds
inline Clock clock = nullptr;
inline double total = 0;  // seconds inside spans since the clock was set
inline int depth = 0;     // spans open: an inner one adds nothing of its own

// Sets the clock (null: off) and starts the total again.
inline void start(Clock c) {
  clock = c;
  total = 0;
  depth = 0;
}

// Times the GL calls of a block; spans nest.
struct Span {
  Span() : c(clock) {
    if (c && depth++ == 0) began = c();
  }
  ~Span() { stop(); }
  // Ends the span before its scope does.
  void stop() {
    if (c && --depth == 0) total += c() - began;
    c = nullptr;
  }
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;
  Clock c;
  double began = 0;
};

}  // namespace engine::render::gl_time
