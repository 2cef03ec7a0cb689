#include "engine/display/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::display {

bool parse_text_align(const std::string& n, TextAlign& out) {
  if (n == "left") out = TextAlign::left;
  else if (n == "center") out = TextAlign::center;
  else if (n == "right") out = TextAlign::right;
  else return false;
  return true;
}

namespace {
double measure(TTF_Font* f, const std::string& s) {
  int w = 0, h = 0;
  if (!s.empty()) TTF_SizeUTF8(f, s.c_str(), &w, &h);
  return w;
}
}  // namespace

TextLayout layout_text(TTF_Font* f, const std::string& text, double wrap) {
  TextLayout out;
  if (!f) return out;
  out.line_height = TTF_FontLineSkip(f);
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (wrap <= 0) {
      out.lines.push_back({para, measure(f, para)});
    } else {
      std::string line;
      std::size_t i = 0;
      bool any = false;
      while (i <= para.size()) {
        std::size_t sp = para.find(' ', i);
        std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
        std::string trial = line.empty() ? word : line + " " + word;
        if (!line.empty() && measure(f, trial) > wrap) {
          out.lines.push_back({line, measure(f, line)});
          line = word;
        } else {
          line = trial;
        }
        any = true;
        if (sp == std::string::npos) break;
        i = sp + 1;
      }
      if (any) out.lines.push_back({line, measure(f, line)});
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  for (auto& l : out.lines) out.width = std::max(out.width, l.width);
  return out;
}

Text::RasterKey Text::raster_key(double s) const {
  return RasterKey{font, text, int(std::lround(font_size * s)), align, wrap_width * s};
}

bool Text::same_raster(const RasterKey& k, double s) const {
  return k.size_px == int(std::lround(font_size * s)) && k.align == align && k.wrap_px == wrap_width * s &&
         k.text == text && k.font == font;
}

const TextLayout& Text::layout(double s) const {
  // Compared field by field in place: sizes are asked for every frame, the layout changes rarely.
  const LayoutInputs& in = layout_in_;
  if (!(in.scale == s && in.font_size == font_size && in.wrap_width == wrap_width && in.align == align &&
        in.text == text && in.font == font)) {
    layout_in_ = LayoutInputs{font, text, font_size, wrap_width, align, s};
    // Lines are broken once, at the content size, so that every pixel scale draws the lines
    // the object is measured with: glyph widths do not grow in step with the font size, and a
    // line that just fits the wrap width at one size can overrun it at another.
    const int content_px = int(std::lround(font_size)), size_px = int(std::lround(font_size * s));
    if (wrap_width <= 0) {
      layout_ = layout_text(open_font(font, size_px), text, 0);
    } else {
      TextLayout content = layout_text(open_font(font, content_px), text, wrap_width);
      if (size_px == content_px) {
        layout_ = std::move(content);
      } else {
        std::string lines;
        for (std::size_t i = 0; i < content.lines.size(); ++i) lines += (i ? "\n" : "") + content.lines[i].text;
        layout_ = layout_text(open_font(font, size_px), lines, 0);
      }
    }
  }
  return layout_;
}

double Text::width() const {
  const TextLayout& l = layout(1);
  return wrap_width > 0 ? std::max(wrap_width, 0.0) : l.width;
}
double Text::height() const { return layout(1).height(); }

Pixels Text::rasterize(double s) const {
  Pixels p;
  TTF_Font* f = open_font(font, int(std::lround(font_size * s)));
  if (!f) return p;
  const TextLayout l = layout(s);
  // A line a pixel or two wider than the wrap width at this scale is drawn whole (and the
  // picture pressed into the object's box) rather than cut.
  const double box_w = wrap_width > 0 ? std::max(wrap_width * s, l.width) : l.width;
  // Bounded, so that a runaway wrap width or text cannot ask for a giant texture.
  p.w = std::clamp(int(std::ceil(std::min(box_w, 4096.0))), 1, 4096);
  p.h = std::clamp(int(std::ceil(std::min(l.height(), 4096.0))), 1, 4096);
  p.rgba.assign(std::size_t(p.w) * p.h * 4, 0);
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    const TextLine& line = l.lines[i];
    if (line.text.empty()) continue;
    SDL_Surface* g = TTF_RenderUTF8_Blended(f, line.text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!g) continue;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(g);
    if (!c) continue;
    int ox = 0;
    if (align == TextAlign::center) ox = int(std::lround((box_w - c->w) / 2));
    else if (align == TextAlign::right) ox = int(std::lround(box_w - c->w));
    int oy = int(std::lround(i * l.line_height));
    for (int y = 0; y < c->h; ++y) {
      int dy = oy + y;
      if (dy < 0 || dy >= p.h) continue;
      for (int x = 0; x < c->w; ++x) {
        int dx = ox + x;
        if (dx < 0 || dx >= p.w) continue;
        const std::uint8_t* src = static_cast<std::uint8_t*>(c->pixels) + std::size_t(y) * c->pitch + x * 4;
        std::uint8_t* dst = &p.rgba[(std::size_t(dy) * p.w + dx) * 4];
        dst[0] = dst[1] = dst[2] = 255;
        dst[3] = std::max(dst[3], src[3]);
      }
    }
    SDL_FreeSurface(c);
  }
  return p;
}

}  // namespace engine::display
