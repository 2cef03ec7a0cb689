/*
 * Turns a TrueType font into a texture atlas of Latin-1 glyphs, then places text from it as
 * textured quads. The manager records a font's source and size and builds its atlas on first
 * request. Building rasterises at the size times the pixel scale, so glyph metrics are in atlas
 * pixels, and text layout and measuring both divide that scale out again. Both decode the text to
 * code points first and share one glyph lookup, which keeps quads and measured size in step.
 */
#include "engine/display/bitmap_font.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine::display {

static log::Logger LOG{"DISPLAY"};

// Malformed input never stops decoding: a bad lead byte, a cut sequence or a wrong continuation
// byte yields U+FFFD and skips one byte, so decoding resumes at the next.
std::vector<std::uint32_t> utf8_codes(const std::string& s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + std::size_t(n) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For C3 A9, n is 1, the mask 0x1F leaves 3, and
    // 3 << 6 | 0x29 gives 0xE9.
    std::uint32_t code = n == 0 ? c : (c & (0x3F >> n));
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((d >> 6) != 2) ok = false;
      code = (code << 6) | (d & 0x3F);
    }
    out.push_back(ok ? code : 0xFFFD);
    i += ok ? std::size_t(n) + 1 : 1;
  }
  return out;
}

// The result is never null: when no font opens, it has no glyphs and an empty atlas, which
// layout() checks for. The TTF_Font stays open because open_font caches it.
BitmapFontPtr BitmapFont::build(const std::string& name, const std::string& ttf, int size, double scale) {
  auto f = std::make_shared<BitmapFont>();
  f->name = name;
  f->pixel_size = size;
  f->pixel_scale = scale > 0 ? scale : 1;
  TTF_Font* font = open_font(ttf, int(std::lround(size * f->pixel_scale)));
  if (!font) return f;
  f->line_height = TTF_FontLineSkip(font);
  const int cell_h = TTF_FontHeight(font);
  std::vector<std::pair<std::uint32_t, SDL_Surface*>> rendered;
  for (std::uint32_t c = 32; c < 256; ++c) {
    // 127 to 159 are control codes with nothing to draw.
    if (c >= 127 && c < 160) continue;
    if (!TTF_GlyphIsProvided32(font, c)) continue;
    int minx, maxx, miny, maxy, adv;
    if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
    // A space gets no surface, only its advance and a blank cell.
    SDL_Surface* s = c == 32 ? nullptr : TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
    SDL_Surface* conv = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    Glyph g;
    g.advance = adv;
    g.w = conv ? conv->w : adv;
    g.h = conv ? conv->h : cell_h;
    f->glyphs[c] = g;
    rendered.emplace_back(c, conv);
  }
  // Shelf packing into a square-ish atlas with a one-pixel gap.
  const int atlas_w = 512;
  int x = 1, y = 1, shelf = 0;
  for (auto& [c, s] : rendered) {
    Glyph& g = f->glyphs[c];
    // With x at 500, a 20 pixel glyph would need 521 columns, so it starts a new shelf below the
    // tallest glyph of this one.
    if (x + g.w + 1 > atlas_w) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    g.x = x;
    g.y = y;
    x += g.w + 1;
    shelf = std::max(shelf, g.h);
  }
  f->atlas.w = atlas_w;
  f->atlas.h = y + shelf + 1;
  f->atlas.rgba.assign(std::size_t(f->atlas.w) * f->atlas.h * 4, 0);
  for (auto& [c, s] : rendered) {
    if (!s) continue;
    const Glyph& g = f->glyphs[c];
    for (int row = 0; row < s->h; ++row)
      for (int col = 0; col < s->w; ++col) {
        const std::uint8_t* src = static_cast<std::uint8_t*>(s->pixels) + std::size_t(row) * s->pitch + col * 4;
        std::uint8_t* dst = &f->atlas.rgba[(std::size_t(g.y + row) * f->atlas.w + g.x + col) * 4];
        // The shape lives in alpha alone; the colour is plain white.
        dst[0] = dst[1] = dst[2] = 255;
        dst[3] = src[3];
      }
    SDL_FreeSurface(s);
  }
  return f;
}

// Code points without a glyph, U+FFFD included, show as '?'; null only when that is missing too.
const Glyph* BitmapFont::glyph(std::uint32_t c) const {
  auto it = glyphs.find(c);
  if (it == glyphs.end()) it = glyphs.find('?');
  return it == glyphs.end() ? nullptr : &it->second;
}

void BitmapFontManager::add(const std::string& name, const std::string& ttf, int size) {
  if (size <= 0) {
    LOG("bitmap font " + name + ": bad size");
    return;
  }
  // Adding a name again drops its built font, so the next get() builds afresh.
  fonts_[name] = Entry{ttf, size, nullptr};
}

BitmapFontPtr BitmapFontManager::get(const std::string& name) {
  auto it = fonts_.find(name);
  if (it == fonts_.end()) {
    LOG("unknown bitmap font " + name);
    it = fonts_.find("");
    // The fallback is stored once under its own key, so an unknown name is logged at every
    // request.
    if (it == fonts_.end()) it = fonts_.emplace("", Entry{"", 32, nullptr}).first;
  }
  if (!it->second.font) it->second.font = BitmapFont::build(it->first, it->second.ttf, it->second.size, pixel_scale_);
  return it->second.font;
}

BitmapText::BitmapText(BitmapFontPtr f, std::string t, double size) : font(std::move(f)), text(std::move(t)), font_size(size) {
  set_kind(NodeKind::bitmap_text);
}

std::vector<GlyphQuad> BitmapText::layout() const {
  std::vector<GlyphQuad> out;
  if (!font || font->atlas.empty()) return out;
  // Atlas pixels to text units: built at size 32 and scale 2, drawn at 16, k is 16 / 32 / 2 =
  // 0.25.
  const double k = (font_size > 0 ? font_size / font->pixel_size : 1.0) / font->pixel_scale;
  double box_w, box_h;
  measure(box_w, box_h);
  auto codes = utf8_codes(text);
  std::size_t start = 0;
  int line = 0;
  while (start <= codes.size()) {
    std::size_t end = start;
    while (end < codes.size() && codes[end] != '\n') ++end;
    double w = 0;
    for (std::size_t i = start; i < end; ++i)
      if (auto* g = font->glyph(codes[i])) w += g->advance * k + (i + 1 < end ? letter_spacing : 0);
    // Lines align within the widest one: in a box of 100, a line of 60 starts at 20 centred, 40
    // right-aligned.
    double x = align == TextAlign::center ? (box_w - w) / 2 : align == TextAlign::right ? box_w - w : 0;
    for (std::size_t i = start; i < end; ++i) {
      const Glyph* g = font->glyph(codes[i]);
      if (!g) continue;
      if (codes[i] != ' ')
        out.push_back({x, line * font->line_height * k, g->w * k, g->h * k, double(g->x) / font->atlas.w,
                       double(g->y) / font->atlas.h, double(g->x + g->w) / font->atlas.w, double(g->y + g->h) / font->atlas.h});
      x += g->advance * k + letter_spacing;
    }
    ++line;
    // Text ending in a newline still gets a last empty line, as measure() counts it.
    if (end >= codes.size()) break;
    start = end + 1;
  }
  return out;
}

void BitmapText::measure(double& w, double& h) const {
  w = h = 0;
  if (!font) return;
  const double k = (font_size > 0 ? font_size / font->pixel_size : 1.0) / font->pixel_scale;
  auto codes = utf8_codes(text);
  double line_w = 0;
  int lines = 1;
  std::size_t in_line = 0;
  for (auto c : codes) {
    if (c == '\n') {
      w = std::max(w, line_w);
      line_w = 0;
      in_line = 0;
      ++lines;
      continue;
    }
    // Spacing goes between glyphs only, and is not scaled by k.
    if (auto* g = font->glyph(c)) line_w += (in_line++ ? letter_spacing : 0) + g->advance * k;
  }
  w = std::max(w, line_w);
  h = lines * font->line_height * k;
}

double BitmapText::width() const {
  double w, h;
  measure(w, h);
  return w;
}
double BitmapText::height() const {
  double w, h;
  measure(w, h);
  return h;
}

}  // namespace engine::display
