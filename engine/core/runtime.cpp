/*
 * Drives the game one frame at a time: queued application events, input, posted work, timers, then
 * the stages in a fixed order. Suspend, resume and exit requests are only queued, and take effect
 * when the next frame begins. Callbacks may add or remove others while they run, because removal
 * just empties an entry and the end of a frame erases it. Standard exceptions from posted work,
 * timers and stages are reported, and the frame goes on.
 */
#include "engine/core/runtime.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/probe.hpp"

namespace engine {

const char* to_string(AppEvent e) {
  switch (e) {
    case AppEvent::start: return "applicationStart";
    case AppEvent::suspend: return "applicationSuspend";
    case AppEvent::resume: return "applicationResume";
    case AppEvent::exit: return "applicationExit";
  }
  return "?";
}

Runtime::Runtime(RuntimeOptions opts)
    : clock_(opts.clock ? std::move(opts.clock) : std::make_unique<RealClock>()),
      device_clock_(opts.device_clock ? std::move(opts.device_clock) : std::make_unique<RealDeviceClock>()),
      fps_(opts.fps > 0 ? opts.fps : 60),
      timers_([this] { return time_ms(); }),
      random_(opts.seed) {}

Runtime::~Runtime() = default;

// Game time is the clock less all time spent suspended, so it stands still during a suspension.
// Suspended at clock 1000, it reads 1000 until the resume; resumed at 4000, suspended_total_ is
// 3000 and clock 4500 reads as 1500.
double Runtime::time_ms() const {
  double now = clock_->now_ms();
  double away = suspended_total_ + (suspended_ ? now - suspended_at_ : 0.0);
  return now - away;
}

std::uint64_t Runtime::on_stage(Stage stage, std::function<void(const FrameInfo&)> fn) {
  stages_.push_back({next_id_, stage, std::move(fn)});
  return next_id_++;
}

// Emptied, not erased: run_stage may be walking stages_ by index, and an erase would shift the
// entries under it.
void Runtime::remove_stage(std::uint64_t id) {
  for (auto& s : stages_)
    if (s.id == id) s.fn = nullptr;
}

std::size_t Runtime::stage_count(Stage stage) const {
  return std::size_t(std::count_if(stages_.begin(), stages_.end(), [stage](const StageFn& s) { return s.stage == stage && s.fn; }));
}

std::uint64_t Runtime::on_app_event(std::function<void(AppEvent)> fn) {
  app_listeners_.emplace_back(next_id_, std::move(fn));
  return next_id_++;
}

void Runtime::remove_app_listener(std::uint64_t id) {
  for (auto& [lid, fn] : app_listeners_)
    if (lid == id) fn = nullptr;
}

void Runtime::suspend() { pending_app_.push_back(AppEvent::suspend); }
void Runtime::resume() { pending_app_.push_back(AppEvent::resume); }
void Runtime::request_exit() { pending_app_.push_back(AppEvent::exit); }

void Runtime::start() {
  if (started_) return;
  started_ = true;
  handle_app_event(AppEvent::start);
}

void Runtime::post_to_main(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(post_mutex_);
  posted_.push_back(std::move(fn));
}

void Runtime::handle_app_event(AppEvent e) {
  if (e == AppEvent::suspend) {
    if (suspended_) return;
    suspended_ = true;
    suspended_at_ = clock_->now_ms();
  } else if (e == AppEvent::resume) {
    if (!suspended_) return;
    suspended_total_ += clock_->now_ms() - suspended_at_;
    suspended_ = false;
  } else if (e == AppEvent::exit) {
    exit_requested_ = true;
  }
  // A copy, since a listener may add or remove listeners; such a change counts from the next
  // event, so one removed during this delivery is still called.
  auto listeners = app_listeners_;
  for (auto& [id, fn] : listeners)
    if (fn) fn(e);
}

namespace {
const char* stage_name(Stage s) {
  // Indexed by the enum's value, so the names must keep the order of Stage.
  static const char* const names[] = {"tweens",         "enter_frame", "late_enter_frame", "physics",
                                      "physics_events", "particles",   "skeletons",        "draw"};
  return names[static_cast<int>(s)];
}
}  // namespace

void Runtime::run_stage(Stage s, const FrameInfo& fi) {
  auto* profiler = probe::of(this);
  if (profiler) profiler->phase(stage_name(s));
  const std::size_t n = stages_.size();  // stages added now run from the next frame
  for (std::size_t i = 0; i < n; ++i) {
    if (stages_[i].stage != s || !stages_[i].fn) continue;
    // Copied because the callback may remove itself or add a stage, which can reallocate stages_
    // while it runs.
    auto fn = stages_[i].fn;
    try {
      if (profiler) {
        const double t0 = probe::now_ms();
        fn(fi);
        profiler->call("frame", stage_name(s), probe::now_ms() - t0);
      } else {
        fn(fi);
      }
    } catch (const std::exception& ex) {
      report_error(std::string("error in frame handler: ") + ex.what());
    }
  }
}

void Runtime::report_error(const std::string& message) {
  // A handler that throws does not lose the message: it falls through to the log.
  if (error_handler_) {
    auto handler = error_handler_;
    try {
      handler(message);
      return;
    } catch (...) {
    }
  }
  log::always("RUNTIME", message);
}

void Runtime::frame() {
  // 1. Application events first, so a resume is handled before any timer of this frame.
  if (!pending_app_.empty()) {
    // Taken out before the walk, so an event that a listener requests now waits for the next
    // frame.
    auto pending = std::move(pending_app_);
    pending_app_.clear();
    for (AppEvent e : pending) handle_app_event(e);
  }
  // Input and posted work stay queued meanwhile; events above are still handled, which is how a
  // resume gets through.
  if (suspended_) return;  // a suspended game runs no frames

  const double now = time_ms();
  double delta = last_frame_time_ < 0 ? frame_ms() : now - last_frame_time_;
  // With a frame_ms() of 16, a delta of 30 is kept, while one of 40 exceeds 32 and becomes 16.
  if (delta > frame_ms() * 2) delta = frame_ms();  // after a pause, one frame at most
  if (delta < 0) delta = 0;
  last_frame_time_ = now;
  FrameInfo fi{now, delta, ++frame_};

  auto* profiler = probe::of(this);
  if (profiler) profiler->phase("input");
  input_.deliver(now);

  // 2. Work finished on other threads.
  if (profiler) profiler->phase("posted");
  std::vector<std::function<void()>> posted;
  {
    // Held for the swap only, so posted work can itself call post_to_main without a deadlock; what
    // it adds runs next frame.
    std::lock_guard<std::mutex> lock(post_mutex_);
    posted.swap(posted_);
  }
  for (auto& fn : posted) {
    try {
      fn();
    } catch (const std::exception& ex) {
      report_error(std::string("error in posted work: ") + ex.what());
    }
  }

  // 3. Timers, tweens, the per-frame events.
  if (profiler) profiler->phase("timers");
  try {
    timers_.update();
  } catch (const std::exception& ex) {
    report_error(std::string("error in timer: ") + ex.what());
  }
  run_stage(Stage::tweens, fi);
  run_stage(Stage::enter_frame, fi);
  run_stage(Stage::late_enter_frame, fi);
  // 4. Physics and its contacts.
  run_stage(Stage::physics, fi);
  run_stage(Stage::physics_events, fi);
  // 5. Particles and skeletons.
  run_stage(Stage::particles, fi);
  run_stage(Stage::skeletons, fi);
  // 6. Drawing.
  run_stage(Stage::draw, fi);

  // No stage is being walked any more, so the emptied entries can go.
  std::erase_if(stages_, [](const StageFn& s) { return !s.fn; });
  std::erase_if(app_listeners_, [](const auto& p) { return !p.second; });
  if (profiler) profiler->phase("idle");
}

}  // namespace engine
