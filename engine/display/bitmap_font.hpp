#pragma once
// Bitmap fonts: glyph atlases built here from TrueType fonts (there are no bitmap font
// files), and text objects drawn glyph by glyph from them, with tint, alignment and
// letter spacing.
#include <map>

#include "engine/display/assets.hpp"
#include "engine/display/text.hpp"

namespace engine::display {

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // rectangle in the atlas, pixels
  double advance = 0;              // pixels
};

class BitmapFont {
 public:
  // Renders the printable Latin-1 glyphs of a TrueType font of `size` content units into
  // one atlas, at pixel_scale pixels per unit (so text stays sharp on dense screens).
  static std::shared_ptr<BitmapFont> build(const std::string& name, const std::string& ttf, int size,
                                           double pixel_scale = 1);
  std::string name;
  int pixel_size = 0;      // the font's size in content units
  double pixel_scale = 1;  // atlas pixels per content unit
  double line_height = 0;  // atlas pixels
  std::map<std::uint32_t, Glyph> glyphs;
  Pixels atlas;
  const Glyph* glyph(std::uint32_t code) const;  // '?' for a code the font lacks
};

using BitmapFontPtr = std::shared_ptr<BitmapFont>;

class BitmapFontManager {
 public:
  // Glyph atlases are built at pixel_scale pixels per content unit (the screen's scale).
  explicit BitmapFontManager(double pixel_scale = 2) : pixel_scale_(pixel_scale > 0 ? pixel_scale : 1) {}
  // Declares a font by name; it is built on first use.
  void add(const std::string& name, const std::string& ttf, int pixel_size);
  // The font of that name; an unknown name is logged and gets the default font
  // (DejaVu Sans, 32 px).
  BitmapFontPtr get(const std::string& name);

 private:
  struct Entry {
    std::string ttf;
    int size;
    BitmapFontPtr font;
  };
  std::map<std::string, Entry> fonts_;
  double pixel_scale_;
};

struct GlyphQuad {
  double x, y, w, h;       // local units, top-left at (x, y) inside the text's box
  double u0, v0, u1, v1;   // atlas texture coordinates
};

class BitmapText : public Node {
 public:
  BitmapText(BitmapFontPtr font, std::string text, double font_size = 0);
  BitmapFontPtr font;
  std::string text;
  double font_size = 0;       // 0: the font's own pixel size
  double letter_spacing = 0;  // extra units between letters
  TextAlign align = TextAlign::left;
  Color color{1, 1, 1, 1};

  // Glyph quads in the text's box, origin at the box's top-left.
  std::vector<GlyphQuad> layout() const;
  double width() const override;
  double height() const override;
  void set_width(double) override {}
  void set_height(double) override {}
  const char* type_name() const override { return "bitmap_text"; }

 private:
  void measure(double& w, double& h) const;
};

// Decodes UTF-8; bad bytes become U+FFFD.
std::vector<std::uint32_t> utf8_codes(const std::string& s);

}  // namespace engine::display
