#include "engine/display/assets.hpp"
#include "engine/display/capture.hpp"
#include "engine/display/downloaded.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <spng.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/json_file.hpp"

namespace engine::display {

static log::Logger LOG{"DISPLAY"};
namespace fs = std::filesystem;

double Pixels::alpha_at(double u, double v) const {
  if (empty() || u < 0 || v < 0 || u > 1 || v > 1) return 0;
  int px = std::min(w - 1, int(u * w)), py = std::min(h - 1, int(v * h));
  return rgba[(std::size_t(py) * w + px) * 4 + 3] / 255.0;
}

#ifndef RENDERED_ART_DIR
#define RENDERED_ART_DIR ""
#endif

std::string rendered_art_dir() { return RENDERED_ART_DIR; }

// The rendered drawings first, so a drawing wins over an older picture of the same name.
AssetPaths::AssetPaths() : roots_{"", std::string(SOURCE_ROOT_DIR) + "/assets/"} {
  if (!rendered_art_dir().empty()) roots_.insert(roots_.begin(), rendered_art_dir() + "/");
}

std::string AssetPaths::resolve(const std::string& file, bool hd) const {
  if (file.empty()) return "";
  std::vector<std::string> names;
  if (hd) {
    auto dot = file.rfind('.'), slash = file.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) names.push_back(file.substr(0, dot) + "-hd" + file.substr(dot));
  }
  names.push_back(file);
  std::error_code ec;
  for (auto& n : names) {
    if (!n.empty() && n[0] == '/') {
      if (fs::is_regular_file(n, ec)) return n;
      continue;
    }
    for (auto& r : roots_) {
      std::string p = r.empty() ? n : (r.back() == '/' ? r + n : r + "/" + n);
      if (fs::is_regular_file(p, ec)) return p;
    }
  }
  return "";
}

namespace {

std::uint32_t be32(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}
std::uint32_t be16(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 8 | std::uint8_t(b[at + 1]);
}
std::int64_t le32(const std::string& b, std::size_t at) {
  return std::int32_t(std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
                      std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24);
}

// The size a picture's header gives, without decoding it: PNG, JPEG and BMP; false for
// anything else or a header cut short.
bool header_size(const std::string& b, std::int64_t& w, std::int64_t& h) {
  if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0) {
    w = be32(b, 16);
    h = be32(b, 20);
    return true;
  }
  if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
    w = std::abs(le32(b, 18));
    h = std::abs(le32(b, 22));  // negative: rows top down
    return true;
  }
  if (b.size() >= 4 && std::uint8_t(b[0]) == 0xFF && std::uint8_t(b[1]) == 0xD8) {
    // Segments up to the frame header (SOF0..SOF15 but DHT, JPG and DAC), which holds the size.
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
      if (std::uint8_t(b[at]) != 0xFF) return false;
      const std::uint8_t marker = std::uint8_t(b[at + 1]);
      if (marker == 0xFF) {  // fill byte
        ++at;
        continue;
      }
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
        at += 2;
        continue;
      }
      const std::size_t len = be16(b, at + 2);
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        if (at + 9 > b.size() || len < 7) return false;
        h = be16(b, at + 5);
        w = be16(b, at + 7);
        return true;
      }
      if (marker == 0xD9 || marker == 0xDA || len < 2) return false;  // the end or the data, with no frame
      at += 2 + len;
    }
  }
  return false;
}

// The bytes of a plain file, up to `limit`; false (with why) otherwise. A pipe or a device at
// the name is never read from, so it cannot block.
bool read_plain_file(const std::string& path, std::size_t limit, std::string& out, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) why = "not a plain file";
  if (ok && std::uint64_t(st.st_size) > limit) {
    ok = false;
    why = "larger than " + std::to_string(limit >> 20) + " MiB";
  }
  if (ok) {
    out.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += std::size_t(n);
    }
    out.resize(done);
  }
  ::close(fd);
  return ok;
}

}  // namespace

// The largest picture the game draws, on either side, in pixels: a picture whose header says
// more is refused before it is decoded, with one line.
constexpr int kLargestPicture = 4096;

namespace {

// Rows of straight RGBA reduced to a smaller size by averaging the boxes of pixels that fall
// on each pixel of the result, weighted by their alpha (so transparent pixels lend no colour
// to the edge). Rows come top to bottom.
class Shrinker {
 public:
  Shrinker(int sw, int sh, int dw, int dh, Pixels& out)
      : sh_(sh), dw_(dw), dh_(dh), out_(out), column_(std::size_t(sw)), sum_(std::size_t(dw) * 4), count_(std::size_t(dw)) {
    for (int x = 0; x < sw; ++x) column_[std::size_t(x)] = std::uint32_t(std::int64_t(x) * dw / sw);
    out_.w = dw;
    out_.h = dh;
    out_.rgba.assign(std::size_t(dw) * std::size_t(dh) * 4, 0);
  }
  void add(int y, const std::uint8_t* rgba) {
    const int dy = int(std::int64_t(y) * dh_ / sh_);
    if (dy != row_) flush();
    row_ = dy;
    for (std::size_t x = 0; x < column_.size(); ++x) {
      const std::uint8_t* p = rgba + x * 4;
      std::uint64_t* s = &sum_[std::size_t(column_[x]) * 4];
      s[0] += std::uint64_t(p[0]) * p[3];
      s[1] += std::uint64_t(p[1]) * p[3];
      s[2] += std::uint64_t(p[2]) * p[3];
      s[3] += p[3];
      ++count_[column_[x]];
    }
  }
  void flush() {
    if (row_ < 0) return;
    std::uint8_t* dst = &out_.rgba[std::size_t(row_) * std::size_t(dw_) * 4];
    for (std::size_t x = 0; x < std::size_t(dw_); ++x, dst += 4) {
      const std::uint64_t* s = &sum_[x * 4];
      if (count_[x] && s[3]) {
        for (int k = 0; k < 3; ++k) dst[k] = std::uint8_t((s[k] + s[3] / 2) / s[3]);
        dst[3] = std::uint8_t((s[3] + count_[x] / 2) / count_[x]);
      }
    }
    std::fill(sum_.begin(), sum_.end(), 0);
    std::fill(count_.begin(), count_.end(), 0);
    row_ = -1;
  }

 private:
  int sh_, dw_, dh_;
  Pixels& out_;
  std::vector<std::uint32_t> column_;
  std::vector<std::uint64_t> sum_;
  std::vector<std::uint32_t> count_;
  int row_ = -1;
};

// The size a picture of sw by sh is decoded at under the options: no larger than the fit on
// either side.
void fitted_size(int sw, int sh, const DecodeOptions& o, int& dw, int& dh) {
  dw = o.fit_w > 0 ? std::min(sw, o.fit_w) : sw;
  dh = o.fit_h > 0 ? std::min(sh, o.fit_h) : sh;
}

void shrink_whole(Pixels& px, const DecodeOptions& o) {
  int dw, dh;
  fitted_size(px.w, px.h, o, dw, dh);
  if (dw == px.w && dh == px.h) return;
  Pixels small;
  Shrinker s(px.w, px.h, dw, dh, small);
  for (int y = 0; y < px.h; ++y) s.add(y, &px.rgba[std::size_t(y) * std::size_t(px.w) * 4]);
  s.flush();
  px = std::move(small);
}

// Chunks other than the picture's data (texts, colour profiles) are not needed to draw it:
// each may hold up to this much, and all of them together this much.
constexpr std::size_t kLargestChunk = std::size_t(1) << 20, kChunkCache = std::size_t(4) << 20;

// A PNG through libspng, checking every chunk's CRC and the data stream's checksum, up to and
// including its end chunk: a damaged or cut file is an error, with why.
bool decode_png(const std::string& bytes, const DecodeOptions& o, Pixels& out, std::string& why) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) {
    why = "out of memory";
    return false;
  }
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_set_image_limits(ctx.get(), kLargestPicture, kLargestPicture);
  spng_set_chunk_limits(ctx.get(), kLargestChunk, kChunkCache);
  int e = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  spng_ihdr ihdr{};
  if (!e) e = spng_get_ihdr(ctx.get(), &ihdr);
  if (e) {
    why = spng_strerror(e);
    return false;
  }
  const int sw = int(ihdr.width), sh = int(ihdr.height);
  int dw, dh;
  fitted_size(sw, sh, o, dw, dh);
  const int flags = SPNG_DECODE_TRNS;
  if ((dw == sw && dh == sh) || ihdr.interlace_method != 0) {
    // Whole at once (an interlaced picture's rows come pass by pass, so it is shrunk after).
    std::size_t len = 0;
    e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &len);
    if (!e) {
      out.w = sw;
      out.h = sh;
      out.rgba.resize(len);
      e = spng_decode_image(ctx.get(), out.rgba.data(), len, SPNG_FMT_RGBA8, flags);
    }
  } else {
    // Row by row into the smaller size: only one row of the full width is ever held.
    e = spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, flags | SPNG_DECODE_PROGRESSIVE);
    std::vector<std::uint8_t> row(std::size_t(sw) * 4);
    Shrinker shrink(sw, sh, dw, dh, out);
    while (!e) {
      spng_row_info info{};
      e = spng_get_row_info(ctx.get(), &info);
      if (!e) e = spng_decode_row(ctx.get(), row.data(), row.size());
      if (!e || e == SPNG_EOI) shrink.add(int(info.row_num), row.data());
    }
    shrink.flush();
    if (e == SPNG_EOI) e = 0;
  }
  if (!e) e = spng_decode_chunks(ctx.get());  // the rest, up to the end chunk
  if (e) {
    why = std::string("damaged: ") + spng_strerror(e);
    out = Pixels{};
    return false;
  }
  shrink_whole(out, o);
  return true;
}

// A JPEG or BMP through SDL_image's decoder of that kind.
bool decode_other(const std::string& bytes, bool jpeg, const DecodeOptions& o, Pixels& out, std::string& why) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface* s = rw ? (jpeg ? IMG_LoadJPG_RW(rw) : IMG_LoadBMP_RW(rw)) : nullptr;
  if (rw) SDL_RWclose(rw);
  SDL_Surface* c = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  if (!c) {
    why = std::string("damaged: ") + IMG_GetError();
    return false;
  }
  out.w = c->w;
  out.h = c->h;
  out.rgba.resize(std::size_t(out.w) * out.h * 4);
  for (int y = 0; y < out.h; ++y)
    std::memcpy(out.rgba.data() + std::size_t(y) * out.w * 4, static_cast<std::uint8_t*>(c->pixels) + std::size_t(y) * c->pitch,
                std::size_t(out.w) * 4);
  SDL_FreeSurface(c);
  shrink_whole(out, o);
  return true;
}

}  // namespace

Pixels load_pixels(const std::string& path) { return load_pixels(path, DecodeOptions{}); }

Pixels load_pixels(const std::string& path, const DecodeOptions& options, PictureFault* fault, std::string* line) {
  Pixels out;
  auto refuse = [&](PictureFault f, const std::string& text) {
    if (line) *line = text;
    else LOG.always(text);
    if (fault) *fault = f;
    return Pixels{};
  };
  if (fault) *fault = PictureFault::none;
  // The file is read once into memory and its header checked before anything is decoded: a
  // few kilobytes can claim a picture of gigabytes.
  constexpr std::size_t kLargestFile = std::size_t(64) << 20;
  std::string bytes, why;
  if (!read_plain_file(path, kLargestFile, bytes, why)) return refuse(PictureFault::unreadable, "cannot read picture " + path + ": " + why);
  std::int64_t w = 0, h = 0;
  const bool png = bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
  if (!header_size(bytes, w, h) || (options.png_only && !png))
    return refuse(PictureFault::refused,
                  "refused picture " + path + (options.png_only ? ": not a PNG file" : ": not a PNG, JPEG or BMP file"));
  if (w < 1 || h < 1)
    return refuse(PictureFault::refused, "refused picture " + path + ": its header says " + std::to_string(w) + " by " +
                                             std::to_string(h) + ", a picture without pixels");
  if (w > kLargestPicture || h > kLargestPicture)
    return refuse(PictureFault::refused, "refused picture " + path + ": its header says " + std::to_string(w) + " by " +
                                             std::to_string(h) + ", beyond the " + std::to_string(kLargestPicture) + " by " +
                                             std::to_string(kLargestPicture) + " the game draws");
  const bool ok = png ? decode_png(bytes, options, out, why) : decode_other(bytes, bytes[0] != 'B', options, out, why);
  if (!ok) return refuse(PictureFault::refused, "refused picture " + path + ": " + why);
  return out;
}

namespace {
// An SDL stream that gathers what is written into a string, so the PNG is made in memory
// and then written to disk by the atomic writer, which checks every write and the close.
Sint64 mem_size(SDL_RWops* rw) { return Sint64(static_cast<std::string*>(rw->hidden.unknown.data1)->size()); }
Sint64 mem_seek(SDL_RWops* rw, Sint64 offset, int whence) {
  return whence == RW_SEEK_CUR && offset == 0 ? mem_size(rw) : -1;
}
size_t mem_read(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t mem_write(SDL_RWops* rw, const void* p, size_t size, size_t n) {
  static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
  return n;
}
int mem_close(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}
}  // namespace

bool save_pixels_png(const Pixels& px, const std::string& path) {
  if (px.empty()) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, px.w, px.h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return false;
  for (int y = 0; y < px.h; ++y)
    std::memcpy(static_cast<std::uint8_t*>(s->pixels) + std::size_t(y) * s->pitch, px.rgba.data() + std::size_t(y) * px.w * 4,
                std::size_t(px.w) * 4);
  std::string png;
  SDL_RWops* rw = SDL_AllocRW();
  bool ok = rw != nullptr;
  if (ok) {
    rw->size = mem_size;
    rw->seek = mem_seek;
    rw->read = mem_read;
    rw->write = mem_write;
    rw->close = mem_close;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &png;
    ok = IMG_SavePNG_RW(s, rw, 1) == 0 && !png.empty();
    if (!ok) LOG.always("cannot write " + path + ": " + IMG_GetError());
  }
  SDL_FreeSurface(s);
  // The writer logs why a write failed.
  return ok && native::write_file_atomic(path, png);
}

namespace {
// An SDL stream that appends what is written to a string.
size_t string_write(SDL_RWops* ctx, const void* data, size_t size, size_t num) {
  auto* out = static_cast<std::string*>(ctx->hidden.unknown.data1);
  out->append(static_cast<const char*>(data), size * num);
  return num;
}
Sint64 string_size(SDL_RWops* ctx) { return Sint64(static_cast<std::string*>(ctx->hidden.unknown.data1)->size()); }
Sint64 string_seek(SDL_RWops* ctx, Sint64, int) { return string_size(ctx); }
int string_close(SDL_RWops* ctx) {
  SDL_FreeRW(ctx);
  return 0;
}
}  // namespace

std::string encode_png(const Pixels& px) {
  std::string out;
  if (px.empty()) return out;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, px.w, px.h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return out;
  for (int y = 0; y < px.h; ++y)
    std::memcpy(static_cast<std::uint8_t*>(s->pixels) + std::size_t(y) * s->pitch, px.rgba.data() + std::size_t(y) * px.w * 4,
                std::size_t(px.w) * 4);
  SDL_RWops* rw = SDL_AllocRW();
  if (rw) {
    rw->hidden.unknown.data1 = &out;
    rw->write = string_write;
    rw->size = string_size;
    rw->seek = string_seek;
    rw->close = string_close;
    if (IMG_SavePNG_RW(s, rw, 1) != 0) {
      LOG.always(std::string("cannot encode a picture: ") + IMG_GetError());
      out.clear();
    }
  }
  SDL_FreeSurface(s);
  return out;
}

namespace {
std::uint32_t name_hash(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

void hsv(double h, double s, double v, double& r, double& g, double& b) {
  double c = v * s, x = c * (1 - std::abs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
  int i = int(h / 60) % 6;
  double rs[6] = {c, x, 0, 0, x, c}, gs[6] = {x, c, c, x, 0, 0}, bs[6] = {0, 0, x, c, c, x};
  r = rs[i] + m;
  g = gs[i] + m;
  b = bs[i] + m;
}

std::string short_name(const std::string& file) {
  std::string n = file;
  auto slash = n.rfind('/');
  if (slash != std::string::npos) n = n.substr(slash + 1);
  auto dot = n.rfind('.');
  if (dot != std::string::npos && dot > 0) n = n.substr(0, dot);
  return n;
}
}  // namespace

Pixels make_placeholder(const std::string& name, int w, int h) {
  Pixels p;
  p.w = std::clamp(w, 1, 2048);
  p.h = std::clamp(h, 1, 2048);
  p.placeholder = true;
  p.rgba.assign(std::size_t(p.w) * p.h * 4, 0);
  double r, g, b;
  hsv(double(name_hash(name) % 360), 0.55, 0.85, r, g, b);
  const double rad = std::min(p.w, p.h) * 0.2;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      // Distance outside the rounded box, for a one-pixel soft edge.
      double cx = std::clamp(x + 0.5, rad, p.w - rad), cy = std::clamp(y + 0.5, rad, p.h - rad);
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - rad;
      double a = std::clamp(0.5 - d, 0.0, 1.0);
      std::uint8_t* px = &p.rgba[(std::size_t(y) * p.w + x) * 4];
      px[0] = std::uint8_t(r * 255);
      px[1] = std::uint8_t(g * 255);
      px[2] = std::uint8_t(b * 255);
      px[3] = std::uint8_t(a * 255);
    }
  // The short name, scaled down to fit.
  std::string label = short_name(name);
  if (label.empty() || p.w < 8 || p.h < 8) return p;
  int size = std::clamp(p.h / 5, 6, 48);
  for (; size >= 6; size -= 2) {
    TTF_Font* f = open_font("", size);
    if (!f) return p;
    int tw = 0, th = 0;
    TTF_SizeUTF8(f, label.c_str(), &tw, &th);
    if (tw <= p.w - 4 || size <= 6) {
      SDL_Surface* s = TTF_RenderUTF8_Blended(f, label.c_str(), SDL_Color{255, 255, 255, 255});
      if (!s) return p;
      SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
      SDL_FreeSurface(s);
      if (!c) return p;
      int ox = (p.w - c->w) / 2, oy = (p.h - c->h) / 2;
      for (int y = 0; y < c->h; ++y)
        for (int x = 0; x < c->w; ++x) {
          int dx = ox + x, dy = oy + y;
          if (dx < 0 || dy < 0 || dx >= p.w || dy >= p.h) continue;
          double a = static_cast<std::uint8_t*>(c->pixels)[std::size_t(y) * c->pitch + x * 4 + 3] / 255.0;
          std::uint8_t* px = &p.rgba[(std::size_t(dy) * p.w + dx) * 4];
          if (px[3] == 0) continue;
          for (int k = 0; k < 3; ++k) px[k] = std::uint8_t(px[k] * (1 - a) + 255 * a);
        }
      SDL_FreeSurface(c);
      break;
    }
  }
  return p;
}

namespace {
std::string find_font_file(const std::string& name) {
  static const char* dirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/open-sans/",
                               "/usr/share/fonts/truetype/"};
  if (name.empty() || name == "native.systemFont") return std::string(dirs[0]) + "DejaVuSans.ttf";
  if (name == "native.systemFontBold") return std::string(dirs[0]) + "DejaVuSans-Bold.ttf";
  std::vector<std::string> names{name};
  if (name.find('.') == std::string::npos) {
    names.push_back(name + ".ttf");
    names.push_back(name + ".otf");
  }
  AssetPaths assets;
  std::error_code ec;
  for (auto& n : names) {
    std::string p = assets.resolve(n);
    if (p.empty()) p = assets.resolve("fonts/" + n);
    if (!p.empty()) return p;
    for (auto* d : dirs)
      if (fs::is_regular_file(std::string(d) + n, ec)) return std::string(d) + n;
  }
  return "";
}
}  // namespace

TTF_Font* open_font(const std::string& name, int pixel_size) {
  // Fonts stay open for the run and close at exit.
  struct Open {
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    ~Open() {
      for (auto& [k, f] : fonts)
        if (f) TTF_CloseFont(f);
      if (TTF_WasInit()) TTF_Quit();
    }
  };
  static std::mutex m;
  static Open open;
  static std::set<std::string> missing;
  auto& fonts = open.fonts;
  std::lock_guard<std::mutex> lock(m);
  if (!TTF_WasInit() && TTF_Init() != 0) {
    LOG.always(std::string("cannot start the font engine: ") + TTF_GetError());
    return nullptr;
  }
  pixel_size = std::clamp(pixel_size, 1, 512);
  auto key = std::make_pair(name, pixel_size);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  std::string path = find_font_file(name);
  if (path.empty()) {
    if (missing.insert(name).second) LOG("font not found: " + name);
    path = find_font_file("");
  }
  TTF_Font* f = TTF_OpenFont(path.c_str(), pixel_size);
  if (!f) {
    if (missing.insert(path).second) LOG.always("cannot open font " + path + ": " + TTF_GetError());
    if (!name.empty()) {
      f = TTF_OpenFont(find_font_file("").c_str(), pixel_size);
    }
  }
  fonts[key] = f;
  return f;
}

}  // namespace engine::display
