#pragma once
// Text objects: a TrueType string drawn in one colour, with alignment, an optional wrap
// width and explicit line breaks. The measured size is the object's width and height.
#include "engine/display/assets.hpp"
#include "engine/display/node.hpp"

namespace engine::display {

enum class TextAlign { left, center, right };
// "left", "center", "right"; false for any other name.
bool parse_text_align(const std::string& name, TextAlign& out);

struct TextLine {
  std::string text;
  double width = 0;  // at the layout's pixel size
};

// Lines of a text broken at "\n" and, with a wrap width, between words (a word longer than
// the width gets a line of its own). Sizes are in pixels of `font` at its open size.
struct TextLayout {
  std::vector<TextLine> lines;
  double width = 0, line_height = 0;
  double height() const { return line_height * double(lines.size()); }
};
TextLayout layout_text(TTF_Font* font, const std::string& text, double wrap_width_px);

class Text : public Node {
 public:
  Text(std::string text, std::string font = "", double font_size = 14)
      : text(std::move(text)), font(std::move(font)), font_size(font_size) {
    set_kind(NodeKind::text);
  }
  std::string text;
  std::string font;  // as open_font takes it
  double font_size = 14;
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::left;
  double wrap_width = 0;  // 0: lines break only at "\n"

  double width() const override;
  double height() const override;
  void set_width(double) override {}
  void set_height(double) override {}
  // The layout at the given pixels per content unit (cached until a field changes).
  const TextLayout& layout(double pixel_scale = 1) const;
  // Everything that changes the picture but the colour, at a pixel scale.
  struct RasterKey {
    std::string font, text;
    int size_px = 0;
    TextAlign align = TextAlign::left;
    double wrap_px = 0;
  };
  RasterKey raster_key(double pixel_scale) const;
  // True when the picture at this scale is the one `key` was taken of; compared field by
  // field in place, as the renderer asks it of every text every frame.
  bool same_raster(const RasterKey& key, double pixel_scale) const;
  // White glyphs (alpha is coverage) at pixel_scale pixels per content unit.
  Pixels rasterize(double pixel_scale) const;

  const char* type_name() const override { return "text"; }

 private:
  struct LayoutInputs {
    std::string font, text;
    double font_size = 0, wrap_width = 0;
    TextAlign align = TextAlign::left;
    double scale = 0;
    bool operator==(const LayoutInputs&) const = default;
  };
  mutable LayoutInputs layout_in_;
  mutable TextLayout layout_;
};

}  // namespace engine::display
