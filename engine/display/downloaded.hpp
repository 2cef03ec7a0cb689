#pragma once
// Pictures read as untrusted input: the options of the picture reader, and the display object
// of a picture downloaded from the network.
#include <string>

#include "engine/display/assets.hpp"
#include "engine/display/node.hpp"

namespace engine::display {

// How a picture is decoded. A picture from the network is a PNG and is decoded no larger
// than it is drawn: fit_w and fit_h (pixels, 0: its own size) bound each side, and a larger
// picture is scaled down as its rows are decoded, so it never takes its full size in memory.
struct DecodeOptions {
  int fit_w = 0, fit_h = 0;
  bool png_only = false;
};

// Why a picture gave no pixels: its file cannot be read (missing, not a plain file, no
// access), or it can but is no picture the game decodes (another kind of file, a header
// larger than the game draws, damaged or cut data).
enum class PictureFault { none, unreadable, refused };

// load_pixels with options, telling why it gave nothing. The line that says why is logged,
// or handed to `line` when given, for the caller to log as one line with what it does next.
Pixels load_pixels(const std::string& path, const DecodeOptions& options, PictureFault* fault = nullptr,
                   std::string* line = nullptr);

// A picture downloaded from the network: a PNG decoded no larger than it is drawn, within the
// budget all such pictures share; a file that does not decode is deleted, so that it is not
// read again at every start, and the event "picture_refused" (with `path`) names it for its
// owner, who decides when to fetch it anew.
class DownloadedImage : public Image {
 public:
  using Image::Image;
};

}  // namespace engine::display
