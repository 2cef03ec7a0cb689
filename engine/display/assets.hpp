#pragma once
// Image pixels and fonts for the display tree: file lookup (with the "-hd" variant on dense
// screens), PNG decoding, placeholder art for missing files, TrueType fonts by name.
#include <cstdint>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine::display {

// Straight (not premultiplied) RGBA rows, top row first.
struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  bool placeholder = false;
  bool empty() const { return w <= 0 || h <= 0; }
  // Alpha (0..1) at texture coordinates u, v in [0, 1]; 0 outside.
  double alpha_at(double u, double v) const;
};

// The build's folder of drawings rendered to PNG (assets/art/X.svg as X.png and X-hd.png).
std::string rendered_art_dir();

// Where image and font files are looked up: each root in turn ("" is the working
// directory, or the name itself when absolute). The default roots are the rendered
// drawings, "" and the project's assets folder.
class AssetPaths {
 public:
  AssetPaths();
  explicit AssetPaths(std::vector<std::string> roots) : roots_(std::move(roots)) {}
  // The path of an existing file, preferring "name-hd.ext" when hd is set; "" when missing.
  std::string resolve(const std::string& file, bool hd = false) const;
  const std::vector<std::string>& roots() const { return roots_; }

 private:
  std::vector<std::string> roots_;
};

// Decodes a PNG (libspng, within limits), JPEG or BMP file. Empty on failure, with one line.
Pixels load_pixels(const std::string& path);
// Placeholder art for a missing image: a rounded shape in a colour taken from the name,
// with the file's short name written on it.
Pixels make_placeholder(const std::string& name, int w, int h);
// Writes straight RGBA pixels as a PNG. False (logged) on failure.
bool save_pixels_png(const Pixels& px, const std::string& path);

// A TrueType font by name at a pixel size, cached for the run: "" or "native.systemFont"
// is DejaVu Sans, "native.systemFontBold" DejaVu Sans Bold; otherwise a file name (".ttf"
// optional) looked up in the asset roots and the system font folders. A missing font is
// logged once and replaced by the default. Null only when no font at all can be opened.
TTF_Font* open_font(const std::string& name, int pixel_size);

}  // namespace engine::display
