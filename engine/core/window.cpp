#include "engine/core/window.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/frame_pacer.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

static log::Logger LOG{"WINDOW"};

// Waits for headless frames on a thread of its own. The software driver wakes whoever waits
// on a frame once for each of its rasteriser threads as they finish; here those wake-ups land
// on this thread, and the main thread is woken at most once a frame.
class FrameWaiter {
 public:
  // Null without EGL fences. The calls are looked up here, on the thread with the context:
  // the waiting thread has none, and EGL's wait and destroy need none.
  static std::unique_ptr<FrameWaiter> make() {
    EGLDisplay dpy = eglGetCurrentDisplay();
    if (dpy == EGL_NO_DISPLAY || epoxy_egl_version(dpy) < 15) return nullptr;
    auto wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCPROC>(eglGetProcAddress("eglClientWaitSync"));
    auto destroy = reinterpret_cast<PFNEGLDESTROYSYNCPROC>(eglGetProcAddress("eglDestroySync"));
    if (!wait || !destroy) return nullptr;
    return std::unique_ptr<FrameWaiter>(new FrameWaiter(dpy, wait, destroy));
  }
  ~FrameWaiter() {
    {
      std::unique_lock l(m_);
      done_.wait(l, [&] { return !pending_; });
      stop_ = true;
    }
    posted_.notify_one();
    thread_.join();
  }
  // Fences the frame just sent and hands the fence over, once the frame before it is drawn
  // (or five seconds have gone by waiting for it, as a stuck driver must not hang the game).
  // False when no fence could be made.
  bool next() {
    EGLSync fence = eglCreateSync(dpy_, EGL_SYNC_FENCE, nullptr);
    if (fence == EGL_NO_SYNC) return false;
    std::unique_lock l(m_);
    done_.wait(l, [&] { return !pending_; });
    pending_ = fence;
    const bool late = late_ && !told_late_;
    told_late_ = told_late_ || late;
    l.unlock();
    posted_.notify_one();
    if (late) log::always("WINDOW", "a frame was not drawn within 5 s; the game goes on without waiting for it");
    return true;
  }

 private:
  FrameWaiter(EGLDisplay dpy, PFNEGLCLIENTWAITSYNCPROC wait, PFNEGLDESTROYSYNCPROC destroy)
      : dpy_(dpy), wait_(wait), destroy_(destroy), thread_([this] { run(); }) {}
  void run() {
    std::unique_lock l(m_);
    for (;;) {
      posted_.wait(l, [&] { return pending_ || stop_; });
      if (!pending_) return;
      EGLSync f = pending_;
      l.unlock();
      const bool drawn = wait_(dpy_, f, 0, EGLTime(5'000'000'000)) != EGL_TIMEOUT_EXPIRED;
      destroy_(dpy_, f);
      l.lock();
      late_ = late_ || !drawn;
      pending_ = nullptr;
      done_.notify_one();
    }
  }
  EGLDisplay dpy_;
  PFNEGLCLIENTWAITSYNCPROC wait_;
  PFNEGLDESTROYSYNCPROC destroy_;
  std::mutex m_;
  std::condition_variable posted_, done_;
  EGLSync pending_ = nullptr;
  bool stop_ = false;
  bool late_ = false, told_late_ = false;  // a wait ran out; said once, on the main thread
  std::thread thread_;
};

Window::Window() = default;
Window::~Window() { close(); }

#if defined(__SANITIZE_ADDRESS__)
// The software GL driver keeps memory in its own globals to the end. Unloaded when the context
// goes, its globals go with it and LeakSanitizer reports that memory as leaked, with no stack
// to tell it by. A sanitized build keeps the driver loaded, so the memory stays reachable.
static void keep_gl_driver_loaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
#else
static void keep_gl_driver_loaded() {}
#endif

bool Window::open(const WindowOptions& opts) {
  headless_ = opts.headless;
  if (headless_) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      log::always("WINDOW", std::string("cannot start video: ") + SDL_GetError());
      return false;
    }
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opts.resizable && !headless_) flags |= SDL_WINDOW_RESIZABLE;
  // A headless window's surface is made once, as large as it may ever be.
  const int surface_w = headless_ ? std::max(opts.width, opts.buffer_width) : opts.width;
  const int surface_h = headless_ ? std::max(opts.height, opts.buffer_height) : opts.height;
  headless_w_ = opts.width, headless_h_ = opts.height;
  buffer_w_ = surface_w, buffer_h_ = surface_h;
  window_ = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, surface_w,
                             surface_h, flags);
  if (!window_) {
    log::always("WINDOW", std::string("cannot open a window: ") + SDL_GetError());
    return false;
  }
  if (opts.resizable && opts.min_width > 0 && opts.min_height > 0)
    SDL_SetWindowMinimumSize(window_, opts.min_width, opts.min_height);
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    log::always("WINDOW", std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  keep_gl_driver_loaded();
  SDL_GL_SetSwapInterval(headless_ ? 0 : 1);
  if (headless_) waiter_ = FrameWaiter::make();
  LOG(std::string("GL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

void Window::close() {
  waiter_.reset();
  if (frame_fence_ && gl_) {
    SDL_GL_MakeCurrent(window_, gl_);
    glDeleteSync(static_cast<GLsync>(frame_fence_));
  }
  frame_fence_ = nullptr;
  if (gl_) SDL_GL_DeleteContext(gl_);
  gl_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

bool Window::shown() const {
  return window_ && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

int Window::drawable_width() const {
  int w = 0, h = 0;
  if (headless_) return window_ ? headless_w_ : 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}
int Window::drawable_height() const {
  int w = 0, h = 0;
  if (headless_) return window_ ? headless_h_ : 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::size(int& width, int& height) const {
  width = height = 0;
  if (headless_ && window_) width = headless_w_, height = headless_h_;
  else if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void Window::set_size(int width, int height) {
  if (!window_ || width <= 0 || height <= 0) return;
  uncovered_ = true;
  if (headless_) {
    headless_w_ = std::min(width, buffer_w_);
    headless_h_ = std::min(height, buffer_h_);
    return;
  }
  SDL_SetWindowSize(window_, width, height);
}

bool Window::usable_display_area(int& width, int& height) {
  width = height = 0;
  if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return false;
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return false;
  width = r.w;
  height = r.h;
  return width > 0 && height > 0;
}

void Window::poll(Runtime& rt) {
  Screen& sc = rt.screen();
  if (window_) {
    sc.window_width = drawable_width();
    sc.window_height = drawable_height();
  }
  // Mouse coordinates are window points; the drawable may be larger on high-density screens.
  int ww = 1, wh = 1;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  const double px = ww > 0 ? double(sc.window_width) / ww : 1.0;
  const double py = wh > 0 ? double(sc.window_height) / wh : 1.0;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_WINDOWEVENT:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEWHEEL:
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
      case SDL_FINGERMOTION: input_ = true; break;
      case SDL_FINGERDOWN:
        input_ = true;
        ++fingers_down_;
        break;
      case SDL_FINGERUP:
        input_ = true;
        if (fingers_down_ > 0) --fingers_down_;
        break;
      default: break;
    }
    switch (ev.type) {
      case SDL_QUIT: rt.request_exit(); break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
            ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          uncovered_ = true;
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          if (!headless_) {
            // The button held down is let go elsewhere: its touch ends as cancelled.
            rt.input().cancel_touches();
            mouse_down_ = false;
            LOG("the window lost its focus: the game is suspended");
            rt.suspend();
          }
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || ev.window.event == SDL_WINDOWEVENT_RESTORED) {
          if (!headless_) {
            LOG("the window has the focus: the game runs");
            rt.resume();
          }
        } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
          rt.request_exit();
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION: {
        double cx, cy;
        int mx = ev.type == SDL_MOUSEMOTION ? ev.motion.x : ev.button.x;
        int my = ev.type == SDL_MOUSEMOTION ? ev.motion.y : ev.button.y;
        sc.window_to_content(mx * px, my * py, cx, cy);
        if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT) {
          mouse_down_ = true;
          rt.input().push_touch(0, TouchPhase::began, cx, cy);
        } else if (ev.type == SDL_MOUSEBUTTONUP && ev.button.button == SDL_BUTTON_LEFT && mouse_down_) {
          mouse_down_ = false;
          rt.input().push_touch(0, TouchPhase::ended, cx, cy);
        } else if (ev.type == SDL_MOUSEMOTION && mouse_down_) {
          rt.input().push_touch(0, TouchPhase::moved, cx, cy);
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (ev.key.repeat) break;
        KeyPhase phase = ev.type == SDL_KEYDOWN ? KeyPhase::down : KeyPhase::up;
        SDL_Keycode k = ev.key.keysym.sym;
        std::string name;
        if (k == SDLK_ESCAPE || k == SDLK_q || k == SDLK_AC_BACK) {
          name = "back";
        } else {
          const char* n = SDL_GetKeyName(k);
          name = n ? n : "";
          for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!name.empty()) rt.input().push_key(name, phase);
        break;
      }
      default: break;
    }
  }
}

void run_window_loop(Runtime& rt, Window& win, const std::function<void(bool drawn)>& draw_next) {
  // The loop keeps the game's 60 frames a second and sleeps between them: a swap that waits
  // for the display's refresh paces it by itself, and where the driver does not wait (no
  // vertical sync, a virtual display) the deadlines below do. A frame late by more than one
  // frame starts the deadlines again from now instead of hurrying to catch up.
  // A player who has left the game alone for a while sees fewer pictures (the pacer's rule);
  // the game still steps every frame.
  const double frame_ms = rt.frame_ms();
  double next = rt.clock().now_ms();
  FramePacer pacer(next);
  while (!rt.exit_requested()) {
    win.poll(rt);
    const double start = rt.clock().now_ms();
    if (win.take_input()) pacer.input(start);
    // A hidden or minimised window is not drawn.
    const bool drawn = pacer.draw(start, win.pressed()) && win.shown();
    if (draw_next) draw_next(drawn);
    rt.frame();  // draws and swaps
    if (rt.exit_requested()) break;  // no sleep after the frame that heard the quit
    next += frame_ms;
    const double now = rt.clock().now_ms();
    if (next < now - frame_ms) next = now;
    else if (next > now) SDL_Delay(Uint32(std::ceil(next - now)));
  }
  rt.frame();  // the frame after the exit event: what the game did on hearing it is done
}

void Window::swap() {
  if (!window_) return;
  SDL_GL_SwapWindow(window_);
  if (!headless_) return;
  // One frame may be in flight while the next is built; the one before it must be done.
  // Without EGL fences the main thread waits on a GL fence itself.
  if (waiter_ && waiter_->next()) return;
  if (frame_fence_) {
    auto previous = static_cast<GLsync>(frame_fence_);
    glClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(5'000'000'000));
    glDeleteSync(previous);
  }
  frame_fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool write_framebuffer_png(const std::string& path, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return false;
  std::vector<unsigned char> px(std::size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return false;
  for (int row = 0; row < h; ++row)
    std::memcpy(static_cast<unsigned char*>(s->pixels) + std::size_t(row) * s->pitch,
                px.data() + std::size_t(h - 1 - row) * w * 4, std::size_t(w) * 4);
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) log::always("WINDOW", "cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

bool Window::save_png(const std::string& path) const {
  if (!window_) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  return write_framebuffer_png(path, 0, 0, drawable_width(), drawable_height());
}

}  // namespace engine
