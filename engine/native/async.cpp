#include "engine/native/async.hpp"

#include "engine/core/runtime.hpp"

namespace engine::native {

void post_next_frame(Runtime& rt, std::function<void()> fn) {
  // Posted work runs at step 2 of the next frame() call; work posted during step 1 of a
  // frame (input delivery) would still run in that same frame, so it posts itself again.
  const std::uint64_t asked_in = rt.frame_count();
  Runtime* r = &rt;
  rt.post_to_main([r, asked_in, fn = std::move(fn)]() mutable {
    if (r->frame_count() > asked_in) {
      fn();
      return;
    }
    r->post_to_main(std::move(fn));
  });
}

void post_after(Runtime& rt, double delay_ms, std::function<void()> fn) {
  if (!(delay_ms > 0)) {
    post_next_frame(rt, std::move(fn));
    return;
  }
  rt.timers().after(delay_ms, [fn = std::move(fn)](const TimerEvent&) { fn(); });
}

}  // namespace engine::native
