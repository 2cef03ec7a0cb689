#include "engine/render/textures.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/display/downloaded.hpp"
#include "engine/render/gl_time.hpp"

namespace engine::render {

static log::Logger LOG{"RENDER"};

void premultiply(display::Pixels& px) {
  for (std::size_t i = 0; i + 3 < px.rgba.size(); i += 4) {
    unsigned a = px.rgba[i + 3];
    for (int k = 0; k < 3; ++k) px.rgba[i + std::size_t(k)] = std::uint8_t((px.rgba[i + std::size_t(k)] * a + 127) / 255);
  }
}

void find_visible_part(const display::Pixels& px, TexRef& out) {
  out.vis_x0 = out.vis_y0 = 0;
  out.vis_x1 = out.vis_y1 = 1;
  if (px.placeholder || px.w <= 0 || px.h <= 0 || px.rgba.size() < std::size_t(px.w) * px.h * 4) return;
  int x0 = px.w, y0 = px.h, x1 = -1, y1 = -1;
  for (int y = 0; y < px.h; ++y) {
    const std::uint8_t* row = &px.rgba[std::size_t(y) * px.w * 4];
    int first = -1, last = -1;
    for (int x = 0; x < px.w; ++x)
      if (row[x * 4 + 3]) {
        first = x;
        break;
      }
    if (first < 0) continue;
    for (int x = px.w - 1; x >= first; --x)
      if (row[x * 4 + 3]) {
        last = x;
        break;
      }
    x0 = std::min(x0, first), x1 = std::max(x1, last);
    y0 = std::min(y0, y), y1 = y;
  }
  if (x1 < 0) {  // nothing visible at all: an empty part in the middle
    out.vis_x0 = out.vis_x1 = out.vis_y0 = out.vis_y1 = 0.5f;
    return;
  }
  // A texel's neighbours blend into it under linear filtering: one texel more each way.
  out.vis_x0 = float(std::max(0, x0 - 1)) / float(px.w);
  out.vis_y0 = float(std::max(0, y0 - 1)) / float(px.h);
  out.vis_x1 = float(std::min(px.w, x1 + 2)) / float(px.w);
  out.vis_y1 = float(std::min(px.h, y1 + 2)) / float(px.h);
}

static std::uint64_t g_texture_writes = 0;
std::uint64_t texture_writes() { return g_texture_writes; }
void note_texture_write() { ++g_texture_writes; }

static void set_params(bool repeat) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

// A texture of its own holding these (premultiplied) pixels.
static GLuint make_texture(const display::Pixels& p) {
  gl_time::Span gl;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  set_params(false);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  note_texture_write();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.w, p.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  return t;
}

GLuint upload_texture(const display::Pixels& px) {
  display::Pixels p = px;
  premultiply(p);
  return make_texture(p);
}

TextureCache::~TextureCache() { clear(); }

void TextureCache::clear() {
  for (auto& p : pages_) glDeleteTextures(1, &p.tex);
  if (text_page_.tex) glDeleteTextures(1, &text_page_.tex);
  text_page_ = Page{};
  ++text_generation_;
  for (auto& [k, e] : entries_)
    if (e.own.tex) glDeleteTextures(1, &e.own.tex);
  if (white_own_.tex) glDeleteTextures(1, &white_own_.tex);
  for (auto& [k, e] : entries_)
    if (e.atlas.own && e.atlas.tex) glDeleteTextures(1, &e.atlas.tex);
  pages_.clear();
  entries_.clear();
  by_path_.clear();
  sets_.clear();
  set_of_.clear();
  asked_at_.clear();
  repeat_.clear();
  white_ = white_own_ = TexRef{};
  this_frame_.clear();
  last_frame_.clear();
  last_drawn_ = 0;
  ++generation_;
}

std::size_t TextureCache::bytes() const {
  std::size_t n = text_page_.tex ? text_page_.bytes() : 0;
  for (const auto& p : pages_) n += p.bytes();
  for (const auto& [k, e] : entries_) {
    if (e.own.tex) n += std::size_t(e.own.w) * std::size_t(e.own.h) * 4;
    if (e.atlas.own && e.atlas.tex && e.atlas.tex != e.own.tex) n += std::size_t(e.atlas.w) * std::size_t(e.atlas.h) * 4;
  }
  return n;
}

void TextureCache::forget(const std::string& file) {
  if (assets_)
    for (bool hd : {false, true}) {
      const std::string path = assets_->resolve(file, hd);
      ahead_.drop(path);
      if (auto p = by_path_.find(path); p != by_path_.end() && p->second == file) by_path_.erase(p);
    }
  set_of_.erase(file);
  auto it = entries_.find(file);
  if (it == entries_.end()) return;
  if (it->second.own.tex) delete_texture(it->second.own.tex);
  entries_.erase(it);
  ++generation_;
}

void TextureCache::delete_texture(GLuint tex) {
  glDeleteTextures(1, &tex);
  repeat_.erase(tex);
}

std::size_t TextureCache::let_go_own(Entry& e) {
  const std::size_t bytes = std::size_t(e.own.w) * std::size_t(e.own.h) * 4;
  delete_texture(e.own.tex);
  if (e.tile.tex == e.own.tex) e.tile = TexRef{};
  e.own = TexRef{};
  return bytes;
}

void TextureCache::let_go_stale_reads(unsigned since) {
  std::erase_if(sets_, [&](const std::shared_ptr<Together>& set) {
    if (set->asked >= since) return false;
    for (const auto& member : set->members)
      if (auto mine = set_of_.find(member.first); mine != set_of_.end() && mine->second == set) set_of_.erase(mine);
    return true;
  });
  // Those still queued or under way go too: what is held then does not hang on how far the
  // worker has come when the place changes.
  for (auto it = asked_at_.begin(); it != asked_at_.end();) {
    if (it->second >= since) {
      ++it;
      continue;
    }
    ahead_.drop(it->first);  // nothing when it was taken
    it = asked_at_.erase(it);
  }
}

std::size_t TextureCache::let_go_unused() {
  const unsigned since = place_++;
  let_go_stale_reads(reads_since_);
  reads_since_ = place_;
  // Every image is looked up again at its next draw, which marks it drawn in the next place.
  ++generation_;
  // The pages drawn from: those of the images drawn or placed since the last call. A page
  // drawn from but filled past half with pictures mostly no longer drawn (the pet's skin among
  // those of friends gone home, a room's lamp among the pictures of rooms left) is let go too,
  // and what was drawn from it is read again, ahead, onto a page with room: skins as sets,
  // other pictures one by one. The page of the white texel stays.
  std::set<GLuint> drawn;
  if (white_.tex) drawn.insert(white_.tex);
  std::map<GLuint, std::size_t> drawn_area;
  std::map<GLuint, std::vector<std::string>> drawn_on;
  for (const auto& [file, e] : entries_) {
    if (e.used < since) continue;
    auto count = [&, &file = file, &e = e](const TexRef& r) {
      drawn.insert(r.tex);
      if (!r.tex || r.own) return;
      drawn_area[r.tex] += std::size_t(r.w + 2) * std::size_t(r.h + 2);
      // A downloaded picture is decoded again at its next draw, never read ahead whole.
      if (!e.downloaded) drawn_on[r.tex].push_back(file);
    };
    count(e.atlas);
    if (e.tile.tex != e.atlas.tex) count(e.tile);
    for (const auto& c : e.copies) count(c);
  }
  auto drawn_since = [&](const std::string& file) {
    auto e = entries_.find(file);
    return e != entries_.end() && e->second.used >= since;
  };
  std::vector<std::vector<std::string>> again;
  std::vector<std::string> again_loose;
  // What the sets on a page drawn since hold of it: a skin counts whole while any of its
  // pieces is drawn, since the others are drawn as the pet changes its face.
  auto sets_drawn_on = [&](const Page& p) {
    std::size_t n = 0;
    for (const auto& set : p.sets) {
      if (!std::any_of(set.begin(), set.end(), drawn_since)) continue;
      for (const auto& file : set) {
        auto e = entries_.find(file);
        if (e == entries_.end()) continue;
        auto add = [&](const TexRef& r) {
          if (r.tex == p.tex) n += std::size_t(r.w + 2) * std::size_t(r.h + 2);
        };
        add(e->second.atlas);
        for (const auto& c : e->second.copies) add(c);
      }
    }
    return n;
  };
  // A set page the last frame did not sample, nor had a set placed on it in this place, is
  // not drawn from, whatever the names of its pieces say.
  const auto& frame = this_frame_.empty() ? last_frame_ : this_frame_;  // the last frame drawn
  auto sampled = [&](GLuint tex) { return std::find(frame.begin(), frame.end(), tex) != frame.end(); };
  for (const auto& p : pages_)
    if (p.together && p.placed_in < since && !sampled(p.tex)) drawn.erase(p.tex);
  // A page of loose pictures drawn from but mostly stale is emptied and filled again, first
  // of all with what was drawn from it: making a new page costs the driver a cleared texture,
  // and the one deleted may still be held by the frame that drew from it, both at once.
  std::set<GLuint> restart;
  for (const auto& p : pages_) {
    const std::size_t area = std::size_t(p.size) * std::size_t(p.height);
    // A page of sets is as high as its sets needed, so what fills it is what was put on it.
    const std::size_t filled = p.together ? p.placed : p.taken();
    const std::size_t used = p.together ? sets_drawn_on(p) : drawn_area[p.tex];
    if (p.tex == white_.tex || !drawn.count(p.tex) || 2 * filled <= area || 4 * used >= filled) continue;
    drawn.erase(p.tex);
    if (!p.together) {
      const auto& files = drawn_on[p.tex];
      again_loose.insert(again_loose.end(), files.begin(), files.end());
      restart.insert(p.tex);
    }
    for (const auto& set : p.sets)
      if (std::any_of(set.begin(), set.end(), drawn_since)) again.push_back(set);
  }
  std::size_t freed = 0;
  std::set<GLuint> gone;
  std::erase_if(pages_, [&](Page& p) {
    if (drawn.count(p.tex)) return false;
    gone.insert(p.tex);
    if (restart.count(p.tex)) {
      p.start_over();
      return false;
    }
    freed += p.bytes();
    delete_texture(p.tex);
    return true;
  });
  for (auto& [file, e] : entries_) {
    if (e.used >= since) continue;
    if (e.own.tex) freed += let_go_own(e);
    e.pixels = display::Pixels{};  // a picture too big for a page, read and never drawn
  }
  forget_places_on(gone, restart);
  for (const auto& set : again) read_together(set, hd_ahead_);
  for (const auto& file : again_loose) read_ahead(file, hd_ahead_);
  return freed;
}

void TextureCache::forget_places_on(const std::set<GLuint>& gone, const std::set<GLuint>& restarted) {
  for (auto& set : sets_)
    if (gone.count(set->page)) set->page = 0;
  for (auto* frame : {&this_frame_, &last_frame_})
    std::erase_if(*frame, [&](GLuint t) { return gone.count(t) > 0 && !restarted.count(t); });
  last_drawn_ = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    std::erase_if(e.copies, [&](const TexRef& c) { return gone.count(c.tex) > 0; });
    if (gone.count(e.atlas.tex)) {
      e.atlas = TexRef{};
      if (!e.copies.empty()) {  // drawn from another set's page from now on
        e.atlas = e.copies.front();
        e.copies.erase(e.copies.begin());
      }
    }
    if (gone.count(e.tile.tex)) e.tile = TexRef{};
    if (e.atlas.tex || e.own.tex || e.tile.tex || !e.pixels.empty()) {
      ++it;
      continue;
    }
    // Nothing of it is left: its file is read again when it is drawn.
    const std::string file = it->first;
    it = entries_.erase(it);
    if (!set_of_.count(file)) std::erase_if(by_path_, [&](const auto& kv) { return kv.second == file; });
  }
}

void TextureCache::place_closed() {
  closed_at_ = ++place_;
  ++generation_;
}

std::size_t TextureCache::let_go_unsampled() {
  if (!closed_at_) return 0;
  const unsigned closed = std::exchange(closed_at_, 0);
  const auto& frame = this_frame_.empty() ? last_frame_ : this_frame_;
  std::set<GLuint> gone;
  std::size_t freed = 0;
  std::erase_if(pages_, [&](const Page& p) {
    if (p.tex == white_.tex || p.placed_in >= closed || std::find(frame.begin(), frame.end(), p.tex) != frame.end())
      return false;
    gone.insert(p.tex);
    freed += p.bytes();
    delete_texture(p.tex);
    return true;
  });
  // A picture of its own goes as a page does: nothing sampled it, and it was not drawn since.
  std::set<GLuint> own_gone;
  for (auto& [file, e] : entries_) {
    if (!e.own.tex || e.used >= closed || std::find(frame.begin(), frame.end(), e.own.tex) != frame.end()) continue;
    own_gone.insert(e.own.tex);
    freed += let_go_own(e);
  }
  if (gone.empty() && own_gone.empty()) return 0;
  ++generation_;
  for (auto* f : {&this_frame_, &last_frame_})
    std::erase_if(*f, [&](GLuint t) { return own_gone.count(t) > 0; });
  forget_places_on(gone, {});
  return freed;
}

void TextureCache::set_repeat(GLuint tex, bool repeat) {
  auto it = repeat_.find(tex);
  bool cur = it != repeat_.end() && it->second;
  if (cur == repeat) return;
  gl_time::Span gl;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  repeat_[tex] = repeat;
}

int TextureCache::page_size() {
  if (!page_size_known_) {
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    page_size_ = page_size_ > 0 ? std::min(page_size_, int(max)) : std::clamp(int(max), 1024, 4096);
    page_size_known_ = true;
  }
  return page_size_;
}

// A page's outline, as a skyline packer keeps it: what nothing is on yet is one span under the
// unused first row, right of the unused first column.
static std::vector<TextureCache::Page::Span>& outline_of(TextureCache::Page& p) {
  if (p.outline.empty()) p.outline.push_back({1, 1, p.size - 1});
  return p.outline;
}

std::size_t TextureCache::Page::taken() const {
  std::size_t n = 0;
  for (const Span& s : outline) n += std::size_t(s.w) * std::size_t(std::min(s.y, height));
  return n;
}

int TextureCache::Page::rows_used() const {
  int rows = 1;
  for (const Span& s : outline) rows = std::max(rows, s.y);
  return rows;
}

void TextureCache::Page::start_over() {
  x = y = 1;
  outline.clear();
  placed = 0;
}

// Moves the pen to the lowest place on the outline where a w by h block fits (of those as low,
// the one that leaves the fewest pixels under it unused, then the leftmost); false when none
// does. The place chosen does not depend on the page's height: a block goes where it would
// on any page high enough for it.
static bool room_on(TextureCache::Page& p, int w, int h) {
  const auto& spans = outline_of(p);
  bool found = false;
  int best_bottom = 0;
  std::size_t best_waste = 0;
  for (std::size_t i = 0; i < spans.size() && spans[i].x + w <= p.size; ++i) {
    const int x = spans[i].x;
    const int limit = found ? best_bottom : p.height;  // no lower than this
    int top = 0;
    for (std::size_t j = i; j < spans.size() && spans[j].x < x + w && top + h <= limit; ++j)
      top = std::max(top, spans[j].y);
    if (top + h > limit) continue;
    std::size_t waste = 0;
    for (std::size_t j = i; j < spans.size() && spans[j].x < x + w; ++j)
      waste += std::size_t(top - spans[j].y) * std::size_t(std::min(spans[j].x + spans[j].w, x + w) - spans[j].x);
    if (found && top + h == best_bottom && waste >= best_waste) continue;
    found = true;
    best_bottom = top + h, best_waste = waste;
    p.x = x, p.y = top;
  }
  return found;
}

// Takes a w by h block at the pen: the outline under it rises to the block's bottom.
static void take_at_pen(TextureCache::Page& p, int w, int h) {
  using Span = TextureCache::Page::Span;
  const auto& spans = outline_of(p);
  const int x0 = p.x, x1 = p.x + w;
  std::vector<Span> next;
  next.reserve(spans.size() + 2);
  auto add = [&](Span s) {
    if (!next.empty() && next.back().y == s.y) next.back().w += s.w;
    else next.push_back(s);
  };
  bool added = false;
  for (const Span& s : spans) {
    const int end = s.x + s.w;
    if (end <= x0 || s.x >= x1) {
      if (s.x >= x1 && !added) add({x0, p.y + h, w}), added = true;
      add(s);
      continue;
    }
    if (s.x < x0) add({s.x, s.y, x0 - s.x});
    if (!added) add({x0, p.y + h, w}), added = true;
    if (end > x1) add({x1, s.y, end - x1});
  }
  if (!added) add({x0, p.y + h, w});
  p.outline = std::move(next);
}

// A page `size` wide and `height` high (as high as wide unless told).
static TextureCache::Page new_page(int size, int height = 0) {
  TextureCache::Page p;
  p.size = size;
  p.height = height > 0 ? height : size;
  gl_time::Span gl;
  glGenTextures(1, &p.tex);
  glBindTexture(GL_TEXTURE_2D, p.tex);
  set_params(false);
  // Left undefined: only packed rectangles and their borders are ever sampled.
  note_texture_write();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.size, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  return p;
}

// Copies premultiplied pixels onto the page at its pen, with a one-pixel border copied
// from the image's edge so that linear filtering at the edge never reads a neighbour (or,
// for a tile, from the opposite edge, as a wrapping texture reads it).
static void put_on(TextureCache::Page& page, const display::Pixels& px, TexRef& out, bool wrap = false) {
  const int w = px.w + 2, h = px.h + 2;
  std::vector<std::uint8_t> buf(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = std::clamp(x - 1, 0, px.w - 1), sy = std::clamp(y - 1, 0, px.h - 1);
      if (wrap) sx = (x - 1 + px.w) % px.w, sy = (y - 1 + px.h) % px.h;
      std::copy_n(&px.rgba[(std::size_t(sy) * px.w + sx) * 4], 4, &buf[(std::size_t(y) * w + x) * 4]);
    }
  {
    gl_time::Span gl;
    glBindTexture(GL_TEXTURE_2D, page.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    note_texture_write();
    glTexSubImage2D(GL_TEXTURE_2D, 0, page.x, page.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
  }
  const float size = float(page.size), height = float(page.height);
  out.tex = page.tex;
  out.u0 = float(page.x + 1) / size;
  out.v0 = float(page.y + 1) / height;
  out.u1 = float(page.x + 1 + px.w) / size;
  out.v1 = float(page.y + 1 + px.h) / height;
  out.w = px.w;
  out.h = px.h;
  out.own = false;
  take_at_pen(page, w, h);
  page.placed += std::size_t(w) * std::size_t(h);
}

bool TextureCache::pack(display::Pixels& px, TexRef& out, bool wrap) {
  const int w = px.w + 2, h = px.h + 2;
  Page* page = nullptr;
  bool first = true;
  for (auto& p : pages_) {
    if (p.together) continue;
    first = false;
    if (room_on(p, w, h)) {
      page = &p;
      break;
    }
  }
  if (!page) {
    // The driver clears a new texture's whole memory when it is made, and later pages open in
    // the middle of play (64 MB took some 65 ms): a page is half as high as it is wide, unless
    // the image needs more; the first as wide as the GL allows and a quarter as high (it holds
    // the white texel and is never let go: what it fills with stays for good), those after it
    // half as wide. Small pages let a place left give back more: a page still drawn from
    // holds fewer rows of pictures no longer drawn.
    int size = page_size();
    if (!first)
      for (size = page_size() / 2; size < page_size() && (w + 1 > size || h + 1 > size);) size *= 2;
    const int rows = first && h + 1 <= size / 4 ? size / 4 : h + 1 <= size / 2 ? size / 2 : size;
    pages_.push_back(new_page(size, rows));
    page = &pages_.back();
  }
  put_on(*page, px, out, wrap);
  page->placed_in = place_;
  return true;
}

bool TextureCache::on_a_page(int w, int h) {
  const int size = page_size();
  return (w <= size / 2 && h <= size / 2) || (w + 3 <= size && h <= size / 8);
}

bool TextureCache::text_fits(int w, int h) { return w + 2 <= page_size() / 4 && h + 2 <= page_size() / 4; }

bool TextureCache::text_room(int w, int h) {
  if (!text_page_.tex) {
    text_page_ = new_page(page_size() / 2, page_size() / 8);
    text_page_.placed_in = place_;  // the text page's: the place it was begun in
  }
  return room_on(text_page_, w + 2, h + 2);
}

void TextureCache::restart_text_page() {
  // Filled within one place, the page is too low for what one place shows: it grows. Filled
  // over several, it holds mostly the texts of places left, and starts over as it is.
  if (text_page_.tex && text_page_.height < text_page_.size && text_page_.placed_in == place_) {
    const int height = text_page_.height * 2;
    delete_texture(text_page_.tex);
    text_page_ = new_page(text_page_.size, height);
  }
  text_page_.start_over();
  text_page_.placed_in = place_;
  ++text_generation_;
}

TexRef TextureCache::place_text(const display::Pixels& straight) {
  display::Pixels px = straight;
  premultiply(px);
  TexRef out;
  if (!text_room(px.w, px.h)) return out;
  put_on(text_page_, px, out);
  return out;
}

TexRef TextureCache::white() {
  if (!white_.tex) {
    display::Pixels px;
    px.w = px.h = 4;
    px.rgba.assign(64, 255);
    pack(px, white_);
    // Sample the middle of the block only.
    float cu = (white_.u0 + white_.u1) / 2, cv = (white_.v0 + white_.v1) / 2;
    white_.u0 = white_.u1 = cu;
    white_.v0 = white_.v1 = cv;
  }
  return white_;
}

TexRef TextureCache::white_own() {
  if (!white_own_.tex) {
    display::Pixels px;
    px.w = px.h = 1;
    px.rgba.assign(4, 255);
    white_own_.tex = upload_texture(px);
    white_own_.w = white_own_.h = 1;
    white_own_.own = true;
  }
  return white_own_;
}

display::Pixels TextureCache::read(const std::string& file, double w, double h, double ps, bool hd) {
  return read_path(file, assets_ ? assets_->resolve(file, hd) : "", w, h, ps);
}

display::Pixels TextureCache::read_path(const std::string& file, const std::string& path, double w, double h, double ps,
                                       const std::string* failed) {
  display::Pixels px;
  std::string why = failed ? *failed : "";
  if (!path.empty() && why.empty()) px = display::load_pixels(path, {}, nullptr, &why);
  if (px.empty()) {
    // One line: what is wrong with the file, and what is drawn instead.
    if (path.empty()) LOG("missing image " + file + ": drawn as a placeholder");
    else LOG.always((why.empty() ? "cannot read image " + path : why) + "; drawn as a placeholder");
    int pw = int(std::lround(std::max(w, 1.0) * ps)), ph = int(std::lround(std::max(h, 1.0) * ps));
    if (w <= 0 || h <= 0) pw = ph = 64;
    px = display::make_placeholder(file, std::min(pw, 1024), std::min(ph, 1024));
  }
  premultiply(px);
  return px;
}

TextureCache::Entry& TextureCache::place(const std::string& file, display::Pixels px, const TexRef* visible) {
  Entry e;
  e.used = place_;
  e.pixels = std::move(px);
  if (on_a_page(e.pixels.w, e.pixels.h) && std::size_t(e.pixels.w) * std::size_t(e.pixels.h) <= kLooseOnAPage) {
    pack(e.pixels, e.atlas);
    e.atlas.placeholder = e.pixels.placeholder;
    if (visible) {
      e.atlas.vis_x0 = visible->vis_x0, e.atlas.vis_y0 = visible->vis_y0;
      e.atlas.vis_x1 = visible->vis_x1, e.atlas.vis_y1 = visible->vis_y1;
    } else {
      find_visible_part(e.pixels, e.atlas);
    }
    e.pixels = display::Pixels{};  // a texture of its own, if ever needed, reads the file again
  }
  return entries_[file] = std::move(e);
}

TextureCache::Entry& TextureCache::load(const std::string& file, double w, double h, double ps, bool hd) {
  // A member with no place yet, or placed loose, goes onto its set's page now; one on
  // another set's page draws from there until the set is placed.
  if (auto set = set_of_.find(file); set != set_of_.end()) {
    auto e = entries_.find(file);
    if (e == entries_.end() || e->second.atlas.placeholder || !on_set_page(e->second.atlas.tex))
      place_together(std::shared_ptr<Together>(set->second));  // a copy: placing erases the map's
  }
  auto it = entries_.find(file);
  if (it != entries_.end()) return it->second;
  // Read ahead reads are known by the file they read: a picture named with its "-hd" ending
  // (a mask) finds the read of its plain name at the screen's size, and the other way round.
  const std::string path = assets_ ? assets_->resolve(file, hd) : "";
  if (!path.empty()) {
    if (auto same = by_path_.find(path); same != by_path_.end() && same->second != file) {
      auto e = entries_.find(same->second);
      if (e != entries_.end() && e->second.atlas.tex) {
        Entry alias;
        alias.atlas = e->second.atlas;  // the same place on the page; a texture of its own reads again
        return entries_[file] = std::move(alias);
      }
    }
    AheadReader::Read r;
    if (ahead_.take(path, r)) {
      by_path_[path] = file;
      return place(file, std::move(r.pixels), &r.visible);
    }
    if (!r.why.empty()) {  // read ahead and refused: not read again
      by_path_[path] = file;
      return place(file, read_path(file, path, w, h, ps, &r.why), nullptr);
    }
  }
  ++reads_;
  LOG("read " + file + " at its first draw");
  if (!path.empty()) by_path_[path] = file;
  return place(file, read_path(file, path, w, h, ps), nullptr);
}

void TextureCache::read_size(bool hd) {
  if (hd == hd_ahead_) return;
  // The screen changed size class: what was read is the other size.
  for (const auto& k : ahead_.done()) ahead_.drop(k);
  hd_ahead_ = hd;
  for (const auto& set : sets_)
    for (auto& [file, path] : set->members) {
      path = assets_ ? assets_->resolve(file, hd) : "";
      if (path.empty()) continue;
      by_path_[path] = file;
      ahead_.ask(path, path);
    }
}

void TextureCache::read_ahead(const std::string& file, bool hd) {
  if (entries_.count(file) || downloaded_names_.count(file)) return;
  read_size(hd);
  const std::string path = assets_ ? assets_->resolve(file, hd) : "";
  if (path.empty()) return;  // a missing file's placeholder is made on use
  if (auto same = by_path_.find(path); same != by_path_.end() && entries_.count(same->second)) return;
  by_path_[path] = file;
  asked_at_[path] = place_;
  ahead_.ask(path, path);
}

bool TextureCache::on_set_page(GLuint tex) const {
  for (const auto& p : pages_)
    if (p.tex == tex) return p.together;
  return false;
}

bool TextureCache::placed_on(const Entry& e, GLuint tex) {
  if (e.atlas.tex == tex) return !e.atlas.placeholder;
  for (const auto& c : e.copies)
    if (c.tex == tex) return true;
  return false;
}

bool TextureCache::whole_on_one_page(const std::vector<std::string>& files) const {
  std::vector<GLuint> pages;  // the set pages every file so far has a place on
  bool first = true;
  for (const auto& file : files) {
    auto e = entries_.find(file);
    if (e == entries_.end() || e->second.atlas.placeholder) return false;
    if (!e->second.atlas.tex) continue;  // too big for a page: it has a texture of its own
    if (first) {
      if (on_set_page(e->second.atlas.tex)) pages.push_back(e->second.atlas.tex);
      for (const auto& c : e->second.copies) pages.push_back(c.tex);
      first = false;
    } else {
      std::erase_if(pages, [&](GLuint t) { return !placed_on(e->second, t); });
    }
    if (pages.empty()) return false;
  }
  return !first;
}

const std::vector<TexRef>* TextureCache::other_places(const std::string& file) const {
  auto e = entries_.find(file);
  return e == entries_.end() || e->second.copies.empty() ? nullptr : &e->second.copies;
}

void TextureCache::read_together(const std::vector<std::string>& files, bool hd) {
  if (!assets_) return;
  read_size(hd);
  // A skin asked again (a pet dressed anew) is mostly one whole on its page already.
  if (whole_on_one_page(files)) return;
  auto set = std::make_shared<Together>();
  std::set<std::string> seen;
  std::map<GLuint, std::size_t> on;  // set pages and how many members have a place there
  bool loose = false;                // some member is placed on a page of loose pictures
  for (const auto& file : files) {
    if (!seen.insert(file).second) continue;
    auto e = entries_.find(file);
    if (e != entries_.end() && !e->second.atlas.tex) continue;  // a texture of its own
    const std::string path = assets_->resolve(file, hd);
    if (path.empty()) continue;  // a missing file's placeholder is made on use
    if (e != entries_.end()) {
      if (on_set_page(e->second.atlas.tex)) ++on[e->second.atlas.tex];
      else if (!e->second.atlas.placeholder) loose = true;
      for (const auto& c : e->second.copies) ++on[c.tex];
    }
    set->members.emplace_back(file, path);
  }
  if (set->members.empty()) return;
  std::size_t most = 0;
  for (const auto& [tex, n] : on)
    if (n > most) set->page = tex, most = n;
  if (most == set->members.size()) return;
  // Every member is read, those on the chosen page too: if the others do not fit there the
  // whole set goes on another page.
  set->asked = place_;
  for (const auto& [file, path] : set->members) {
    by_path_[path] = file;
    asked_at_[path] = place_;
    ahead_.ask(path, path);
    set_of_[file] = set;
  }
  sets_.push_back(set);
  // Images that keep a loose member's place look it up again, which places the set at once.
  if (loose) ++generation_;
}

// The set's members go on one page kept for sets: the page that holds the most of them already,
// or else the last one opened, when the missing ones fit on what is left of it, else a new one.
std::size_t TextureCache::place_together(const std::shared_ptr<Together>& set) {
  struct Item {
    std::string file;
    AheadReader::Read read;
  };
  std::vector<Item> items;
  for (const auto& [file, path] : set->members) {
    auto mine = set_of_.find(file);
    if (mine == set_of_.end() || mine->second != set) continue;  // a later set places it
    set_of_.erase(mine);
    Item it{file, {}};
    if (!ahead_.take(path, it.read)) {
      ++reads_;
      const std::string why = it.read.why;
      it.read.pixels = read_path(file, path, 0, 0, 1, why.empty() ? nullptr : &why);
      find_visible_part(it.read.pixels, it.read.visible);
    }
    items.push_back(std::move(it));
  }
  sets_.erase(std::remove(sets_.begin(), sets_.end(), set), sets_.end());
  if (items.empty()) return 0;
  // Big pieces first, so that small ones fill the gaps: tallest first on a page with room; on a
  // new page, whichever of these orders reaches the fewest rows (tallest, largest, longest
  // side, longest sides together first). Each orders by size alone, to the last pixel, so that
  // members of one size are alike to it whatever their order before.
  using Key = std::tuple<long, int, int>;
  using KeyOf = Key (*)(int w, int h);
  const KeyOf keys[] = {
      [](int w, int h) { return Key(h, w, 0); },
      [](int w, int h) { return Key(long(w) * h, h, w); },
      [](int w, int h) { return Key(std::max(w, h), std::min(w, h), h); },
      [](int w, int h) { return Key(w + h, h, w); },
  };
  auto order_by = [&](KeyOf key) {
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      return key(a.read.pixels.w, a.read.pixels.h) > key(b.read.pixels.w, b.read.pixels.h);
    });
  };
  order_by(keys[0]);
  auto big = [&](const Item& it) { return !on_a_page(it.read.pixels.w, it.read.pixels.h); };
  auto missing_on = [&](const Item& it, GLuint tex) {
    auto e = entries_.find(it.file);
    return e == entries_.end() || !placed_on(e->second, tex);
  };
  // Takes the missing members' room on the page, as placing them does; false when they do not fit.
  auto fill = [&](Page& p) {
    for (const auto& it : items) {
      if (big(it) || !missing_on(it, p.tex)) continue;
      const auto& px = it.read.pixels;
      if (!room_on(p, px.w + 2, px.h + 2)) return false;
      take_at_pen(p, px.w + 2, px.h + 2);
    }
    return true;
  };
  // Whether they fit on what is left of the page (tried on its shape and outline alone).
  auto fits = [&](const Page& page) {
    Page p;
    p.tex = page.tex, p.size = page.size, p.height = page.height;
    p.outline = page.outline;
    return fill(p);
  };
  std::size_t page = pages_.size();
  for (std::size_t i = 0; i < pages_.size() && set->page; ++i)
    if (pages_[i].tex == set->page && fits(pages_[i])) page = i;
  for (std::size_t i = pages_.size(); i-- > 0 && page == pages_.size();)
    if (pages_[i].together) {
      if (fits(pages_[i])) page = i;
      break;
    }
  // The rows the missing members reach on a new page `width` wide and as high as the first is
  // wide, in their present order; 0 when they do not fit on it.
  auto rows_reached = [&](int width) {
    Page p;  // a page's shape only: no texture yet, so no member is on it
    p.tex = ~GLuint(0);
    p.size = width;
    p.height = page_size();
    return fill(p) ? p.rows_used() : 0;
  };
  // A page for sets is as wide as the first, or a half or a quarter of it, and only as high as
  // the set needs, in steps of a sixty-fourth of the first's width: the driver clears a page's
  // whole memory, a pet's skin fills some 1000 rows of the first's width, a full page for each
  // friend's pet held 64 MB apiece, an eighth of a page for a few clothes put on later held
  // 8 MB, and a coat of dirt on a page as wide as the first held 6 MB for a sixth of it. Where
  // a member goes does not depend on the page's height, so the rows the set reaches on a full
  // page are the rows it needs. (A side that is not a power of two is a state the programs are
  // warmed in, as pictures of their own have it.)
  // A new page `width` wide and as high as `rows` reached (0: they did not fit, a whole page).
  const int step = std::max(1, page_size() / 64);
  auto high = [&](int rows) { return rows ? std::clamp((rows + step - 1) / step * step, step, page_size()) : page_size(); };
  auto open = [&](int width, int rows) {
    pages_.push_back(new_page(width, high(rows)));
    pages_.back().together = true;
    return pages_.size() - 1;
  };
  if (page == pages_.size()) {
    // A new page: the members go in the order that needs the fewest rows, on a page as wide as
    // the first, or on one a half or a quarter as wide where that needs at most half the
    // pixels (a few clothes or a coat of dirt fill a few hundred columns): a wide page keeps
    // room for later sets.
    std::size_t best = 0;
    int width = page_size(), rows = 0;
    std::size_t least = 0;
    for (const int w : {page_size(), page_size() / 2, page_size() / 4}) {
      std::size_t k_best = 0;
      int fewest = 0;
      for (std::size_t k = 0; k < std::size(keys); ++k) {
        order_by(keys[k]);
        const int r = rows_reached(w);
        if (r && (!fewest || r < fewest)) k_best = k, fewest = r;
      }
      const std::size_t area = std::size_t(w) * std::size_t(high(fewest));
      if (fewest && (!least || 2 * area <= least)) best = k_best, width = w, rows = fewest, least = area;
    }
    order_by(keys[best]);
    page = open(width, rows);
  }
  // Each page the set lands on knows it, so that a page let go can ask its sets again.
  std::vector<std::string> files;
  for (const auto& member : set->members) files.push_back(member.first);
  auto note_set = [&] { pages_[page].sets.push_back(files); };
  note_set();
  std::size_t placed = 0;
  bool copied = false;
  for (auto& it : items) {
    auto& px = it.read.pixels;
    auto old = entries_.find(it.file);
    if (big(it)) {
      placed += std::size_t(px.w) * std::size_t(px.h);
      Entry e;
      if (old != entries_.end()) e.own = old->second.own, e.tile = old->second.tile;  // these stay as they are
      e.used = place_;
      e.pixels = std::move(px);
      entries_[it.file] = std::move(e);
      continue;
    }
    if (!missing_on(it, pages_[page].tex)) continue;  // there already
    placed += std::size_t(px.w) * std::size_t(px.h);
    if (!room_on(pages_[page], px.w + 2, px.h + 2)) {  // more than a whole page
      page = open(page_size(), rows_reached(page_size()));
      note_set();
    }
    TexRef r;
    put_on(pages_[page], px, r);
    pages_[page].placed_in = place_;
    r.placeholder = px.placeholder;
    r.vis_x0 = it.read.visible.vis_x0, r.vis_y0 = it.read.visible.vis_y0;
    r.vis_x1 = it.read.visible.vis_x1, r.vis_y1 = it.read.visible.vis_y1;
    if (old != entries_.end() && old->second.atlas.tex && !old->second.atlas.placeholder &&
        on_set_page(old->second.atlas.tex)) {
      // Another set's page keeps it too: a second place, for this set's draws.
      old->second.copies.push_back(r);
      old->second.used = place_;
      copied = true;
      continue;
    }
    Entry e;
    if (old != entries_.end()) e.own = old->second.own, e.tile = old->second.tile;
    e.used = place_;
    e.atlas = r;
    entries_[it.file] = std::move(e);
  }
  // Images that drew a member at its first place learn of the new one.
  if (copied) ++generation_;
  return placed;
}

void TextureCache::place_read(std::size_t budget_px) {
  std::size_t placed = 0;
  for (const auto& k : ahead_.done()) {
    if (placed >= budget_px) break;
    auto owner = by_path_.find(k);
    if (owner != by_path_.end() && set_of_.count(owner->second)) continue;  // placed with its set
    AheadReader::Read r;
    if (!ahead_.take(k, r)) continue;
    if (owner == by_path_.end() || entries_.count(owner->second)) continue;
    placed += std::size_t(r.pixels.w) * std::size_t(r.pixels.h);
    place(owner->second, std::move(r.pixels), &r.visible);
  }
  // A set is placed once all of its reads are done.
  while (!sets_.empty() && placed < budget_px) {
    auto set = sets_.front();
    bool ready = true;
    for (const auto& [file, path] : set->members)
      if (auto mine = set_of_.find(file); mine != set_of_.end() && mine->second == set && ahead_.waiting(path)) {
        ready = false;
        break;
      }
    if (!ready) break;
    placed += place_together(set);
  }
}

AheadReader::~AheadReader() {
  {
    std::lock_guard<std::mutex> l(m_);
    stop_ = true;
  }
  work_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void AheadReader::ask(const std::string& key, const std::string& path) {
  {
    std::lock_guard<std::mutex> l(m_);
    if (pending_.count(key)) {
      dropped_.erase(key);  // under way and asked again: kept after all
      return;
    }
    if (done_.count(key)) return;
    pending_.insert(key);
    queue_.emplace_back(key, path);
    if (!worker_.joinable()) {
      IMG_Init(IMG_INIT_PNG);  // here, so the worker's first read does not set the loader up beside the drawing thread's
      worker_ = std::thread([this] { run(); });
    }
  }
  work_.notify_one();
}

bool AheadReader::take(const std::string& key, Read& out) {
  std::unique_lock<std::mutex> l(m_);
  if (pending_.count(key)) {
    wanted_ = key;
    work_.notify_one();
    finished_.wait(l, [&] { return !pending_.count(key); });
    if (wanted_ == key) wanted_.clear();
  }
  auto it = done_.find(key);
  if (it == done_.end()) return false;
  held_ -= it->second.pixels.rgba.size();
  out = std::move(it->second);
  done_.erase(it);
  work_.notify_one();
  return !out.pixels.empty();
}

bool AheadReader::waiting(const std::string& key) const {
  std::lock_guard<std::mutex> l(m_);
  return pending_.count(key) > 0;
}

bool AheadReader::busy() const {
  std::lock_guard<std::mutex> l(m_);
  return !under_way_.empty() || (!queue_.empty() && (held_ < kHeldBytes || !wanted_.empty()));
}

std::size_t AheadReader::held() const {
  std::lock_guard<std::mutex> l(m_);
  return held_;
}

std::vector<std::string> AheadReader::done() const {
  std::lock_guard<std::mutex> l(m_);
  std::vector<std::string> out;
  for (const auto& [k, r] : done_) out.push_back(k);
  return out;
}

void AheadReader::drop(const std::string& key) {
  std::lock_guard<std::mutex> l(m_);
  if (auto it = done_.find(key); it != done_.end()) {
    held_ -= it->second.pixels.rgba.size();
    done_.erase(it);
    work_.notify_one();
  }
  if (!pending_.count(key)) return;
  if (key == under_way_) {
    dropped_.insert(key);
    return;
  }
  std::erase_if(queue_, [&](const auto& q) { return q.first == key; });
  pending_.erase(key);
  finished_.notify_all();
}

std::deque<std::pair<std::string, std::string>>::iterator AheadReader::next() {
  if (!wanted_.empty())
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
      if (it->first == wanted_) return it;
  return held_ < kHeldBytes ? queue_.begin() : queue_.end();
}

void AheadReader::run() {
  std::unique_lock<std::mutex> l(m_);
  for (;;) {
    work_.wait(l, [&] { return stop_ || next() != queue_.end(); });
    if (stop_) return;
    const auto at = next();
    auto [key, path] = *at;
    queue_.erase(at);
    under_way_ = key;
    l.unlock();
    Read r;
    r.pixels = display::load_pixels(path, {}, nullptr, &r.why);
    if (!r.pixels.empty()) {
      premultiply(r.pixels);
      find_visible_part(r.pixels, r.visible);
    }
    l.lock();
    under_way_.clear();
    pending_.erase(key);
    if (dropped_.erase(key) == 0) {
      held_ += r.pixels.rgba.size();
      done_[key] = std::move(r);
    }
    finished_.notify_all();
  }
}

std::size_t TextureCache::downloaded_bytes() const {
  std::size_t n = 0;
  for (const auto& [file, e] : entries_) n += e.downloaded_bytes;
  return n;
}

display::Pixels TextureCache::read_downloaded(const std::string& file, double w, double h, double ps, bool hd,
                                              std::size_t charged, bool& shown) {
  ++reads_;
  const std::string path = assets_ ? assets_->resolve(file, hd) : "";
  display::Pixels px;
  if (!path.empty()) {
    display::DecodeOptions o;
    o.png_only = true;
    if (w > 0 && h > 0) {
      o.fit_w = std::max(1, int(std::ceil(w * ps - 1e-6)));
      o.fit_h = std::max(1, int(std::ceil(h * ps - 1e-6)));
    }
    display::PictureFault fault = display::PictureFault::none;
    std::string why;
    px = display::load_pixels(path, o, &fault, &why);
    // Read again at every start it would be refused again (or worse): deleted, the file counts
    // as missing, and its owner is told (it decides when to fetch it anew). A copy kept aside
    // would only pile up, one a start, as a server that sends it damaged sends it again.
    if (fault == display::PictureFault::refused) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      LOG.always(why + (ec ? "; not shown (it cannot be deleted: " + ec.message() + ")" : "; not shown, and deleted to be fetched again"));
      if (refused_hook_) refused_hook_(path);
    } else if (fault != display::PictureFault::none) {
      LOG.always(why + "; not shown");
    }
  }
  if (!px.empty()) {
    const std::size_t held = downloaded_bytes() - charged;
    if (held + px.rgba.size() > downloaded_budget_) {
      auto mb = [](std::size_t b) { return std::to_string((b + (1 << 19)) >> 20); };
      LOG.always("downloaded picture " + path + " not shown: its " + std::to_string(px.w) + " by " + std::to_string(px.h) +
                 " pixels would take the downloaded pictures past their " + mb(downloaded_budget_) + " MB (" + mb(held) +
                 " MB held)");
      px = display::Pixels{};
    }
  }
  shown = !px.empty();
  if (!shown) {
    px.w = px.h = 1;
    px.rgba.assign(4, 0);
  }
  premultiply(px);
  return px;
}

TexRef TextureCache::image(const std::string& file, double w, double h, double ps, bool hd, bool own, bool downloaded) {
  if (downloaded) {
    downloaded_names_.insert(file);
    auto it = entries_.find(file);
    if (it == entries_.end() || !it->second.downloaded) {
      // A plain read of it (ahead of its draw, or as a plain image) holds it at its full size
      // and outside the budget: it goes, and the picture is decoded as the download it is.
      forget(file);
      bool shown = false;
      display::Pixels px = read_downloaded(file, w, h, ps, hd, 0, shown);
      const std::size_t bytes = shown ? px.rgba.size() : 0;
      Entry& placed = place(file, std::move(px), nullptr);
      placed.downloaded = true;
      placed.downloaded_bytes = bytes;
    }
  }
  Entry& e = load(file, w, h, ps, hd);
  e.used = place_;
  if (!own && e.atlas.tex) return e.atlas;
  if (!e.own.tex) {
    bool shown = false;
    display::Pixels px = !e.pixels.empty() ? std::move(e.pixels)
                         : e.downloaded    ? read_downloaded(file, w, h, ps, hd, e.downloaded_bytes, shown)
                                           : read(file, w, h, ps, hd);
    const GLuint t = make_texture(px);
    e.own = TexRef{t, 0, 0, 1, 1, px.w, px.h, px.placeholder, true};
    find_visible_part(px, e.own);
    e.pixels = display::Pixels{};
  }
  return e.own;
}

TexRef TextureCache::tile(const std::string& file, double w, double h, double ps, bool hd) {
  Entry& e = load(file, w, h, ps, hd);
  e.used = place_;
  if (e.tile.tex) return e.tile;
  if (e.atlas.tex) {
    display::Pixels px = read(file, w, h, ps, hd);
    if (on_a_page(px.w, px.h)) {
      pack(px, e.tile, true);
      e.tile.placeholder = px.placeholder;
      return e.tile;
    }
  }
  // Too big for a page: it wraps on its own texture (remembered as its tile, so asked again
  // it neither reads nor looks further).
  const TexRef own = image(file, w, h, ps, hd, true);
  e.tile = own;
  return own;
}

}  // namespace engine::render
