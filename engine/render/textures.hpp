#pragma once
// GL textures of image files: images up to half a page on a side, and low strips up to a
// page wide, are packed into shared atlas pages (so that a room's art, its HUD and the pet
// batch into a few draws); bigger ones, loose ones of a large area (backgrounds), and those
// that must run through an effect or repeat under a mask, get a texture of their own.
// Missing files become placeholders, made once per name.
#include <epoxy/gl.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/display/assets.hpp"

namespace engine::render {

struct TexRef {
  GLuint tex = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // the image's rectangle in the texture
  int w = 0, h = 0;                      // the image's pixels
  bool placeholder = false;
  bool own = false;  // a texture of its own (coordinates 0..1 cover it all)
  // The part of the image's rectangle (fractions across and down) outside which every
  // texel is fully transparent, grown by a texel for linear filtering. What a quad of it
  // draws beyond this part leaves the picture as it was, so plain quads are cut to it.
  float vis_x0 = 0, vis_y0 = 0, vis_x1 = 1, vis_y1 = 1;
  bool all_visible() const { return vis_x0 <= 0 && vis_y0 <= 0 && vis_x1 >= 1 && vis_y1 >= 1; }
};

// Sets out's visible part from premultiplied pixels.
void find_visible_part(const display::Pixels& px, TexRef& out);

// How many times texture pixels have been written so far (uploads, atlas and text page
// updates, new render targets): a frame drawn after a change may look different even when
// its geometry is the same.
std::uint64_t texture_writes();
void note_texture_write();

// Uploads premultiplied RGBA (straight input) into a new texture.
GLuint upload_texture(const display::Pixels& px);
void premultiply(display::Pixels& px);

// Reads image files on a worker thread of its own, in the order asked: the pixels come back
// premultiplied, with their visible part found. What it holds read and not taken is bounded:
// past kHeldBytes the worker waits for the drawing thread to take some (a read the drawing
// thread waits for goes first), so what it holds at once does not depend on how fast it runs
// beside the game. A few pictures' worth: what it holds is resident beside the pages of the
// place being left and those of the place coming, and at a low frame rate it fills to the
// bound before the drawing thread places any.
class AheadReader {
 public:
  static constexpr std::size_t kHeldBytes = std::size_t(8) << 20;
  struct Read {
    display::Pixels pixels;
    TexRef visible;
    std::string why;  // the line that says why a read gave nothing
  };
  AheadReader() = default;
  ~AheadReader();
  AheadReader(const AheadReader&) = delete;
  AheadReader& operator=(const AheadReader&) = delete;
  // Queues the file at `path` under `key`, unless that key is queued or read already.
  void ask(const std::string& key, const std::string& path);
  // Takes the key's pixels, waiting for its read if it is still queued; false when the key
  // was never asked for or its read failed (out.why then says why).
  bool take(const std::string& key, Read& out);
  // Whether the key's read is queued or under way.
  bool waiting(const std::string& key) const;
  // The keys whose reads are done and not taken yet.
  std::vector<std::string> done() const;
  // Forgets the key: a read of it still queued is not made, one under way is thrown away.
  void drop(const std::string& key);
  // Whether the worker has a read under way or one it may start.
  bool busy() const;
  // The bytes of the reads done and not taken.
  std::size_t held() const;

 private:
  void run();
  // The next queued read the worker may start; the queue's end when it must wait.
  std::deque<std::pair<std::string, std::string>>::iterator next();
  mutable std::mutex m_;
  std::condition_variable work_, finished_;
  std::deque<std::pair<std::string, std::string>> queue_;
  std::set<std::string> pending_, dropped_;
  std::map<std::string, Read> done_;
  std::size_t held_ = 0;
  std::string under_way_;  // the key being read
  std::string wanted_;     // the key the drawing thread waits for
  bool stop_ = false;
  std::thread worker_;  // started at the first ask
};

class TextureCache {
 public:
  // page_size: the side of the first atlas page (0: 4096, or the GL's largest texture if smaller).
  explicit TextureCache(display::AssetPaths* assets, int page_size = 0) : assets_(assets), page_size_(page_size) {}
  ~TextureCache();
  // An image by file name. own: a texture of its own (for repeat wraps and effects).
  // w, h (content units) and pixel_scale size the placeholder of a missing file.
  // downloaded: a picture from the network (display::DownloadedImage), decoded no larger
  // than w, h at pixel_scale and charged to the budget of downloaded pictures; one that is
  // missing, does not decode or would pass the budget is not shown (one line says why).
  TexRef image(const std::string& file, double w, double h, double pixel_scale, bool hd, bool own,
               bool downloaded = false);
  // The decoded bytes that downloaded pictures may hold together, and what they hold now.
  static constexpr std::size_t kDownloadedBudget = std::size_t(64) << 20;
  void set_downloaded_budget(std::size_t bytes) { downloaded_budget_ = bytes; }
  // Told the path of each downloaded picture refused as damaged (or as no picture the game
  // decodes) and deleted, so its owner can tell it from one that is merely missing.
  void set_refused_hook(std::function<void(const std::string& path)> hook) { refused_hook_ = std::move(hook); }
  std::size_t downloaded_bytes() const;
  // A repeating fill's image on an atlas page, its one-pixel border copied from the opposite
  // edges, so that filtering across a seam reads what a wrapping texture would: the fill
  // wraps within its place (in the shader) and batches with the page. An image too big for a
  // page gives its own texture (own set), which the GL wraps.
  TexRef tile(const std::string& file, double w, double h, double pixel_scale, bool hd);
  // The plain white texel of the first atlas page (untextured shapes batch with images).
  TexRef white();
  TexRef white_own();
  // Sets the texture's wrap mode if it differs from what it has.
  void set_repeat(GLuint tex, bool repeat);
  void clear();
  // Drops one image, so that its file is read again on next use (its atlas space stays taken).
  void forget(const std::string& file);
  // Called as the game moves to another place: lets go of the atlas pages (the text page
  // aside) and the textures of their own that nothing was drawn from since the call before,
  // and the images on them, which are read again if they are drawn later. Every image is
  // looked up again at its next draw, which marks what the next place draws. So a place left
  // gives back what only it drew, such as the pages of the skins of a friend's pets: a set
  // page stays only while the renderer drew from it (see drew_from) or a set was placed on
  // it, since the pieces two skins share may be drawn from either page. A page still drawn
  // from but filled past half with pictures no longer drawn (but the first, with the white
  // texel) is emptied or goes, and what was drawn from it is read again. The bytes let go.
  std::size_t let_go_unused();
  // Called as a place closes (no longer drawn as itself, or an overlay hidden): what
  // the next frame draws is marked as drawn in the place on show from now on. Once that frame
  // is drawn, let_go_unsampled() lets go of the atlas pages (the white texel's aside) and the
  // pictures of their own it sampled nothing from, directly or through a cached group's
  // picture, and that nothing was placed on or drawn from since: those only the closed place
  // drew. Their images are read again if they are drawn later; nothing drawn is read again.
  // The bytes let go (0 when no place closed).
  void place_closed();
  std::size_t let_go_unsampled();
  // While set, every texture a draw samples is also noted here once (the textures a cached
  // group's picture was drawn from, which showing the picture samples through it).
  void note_sampled_in(std::vector<GLuint>* into) { sampled_into_ = into; }
  // The renderer says which texture a draw call sampled, and when a frame begins, so that a
  // set page is known to be drawn from rather than guessed from the names of its pieces: a
  // set page stays while the last frame drawn sampled it. (A piece two skins share is drawn
  // from whichever of its places batches with its neighbours, which is settled only once a
  // frame has drawn them, so the frames before the last may have taken a page in passing.)
  // A frame drawn in parts (only what changed) adds to the whole frame before it.
  void drew_from(GLuint tex) {
    if (sampled_into_ && std::find(sampled_into_->begin(), sampled_into_->end(), tex) == sampled_into_->end())
      sampled_into_->push_back(tex);
    if (tex == last_drawn_) return;
    last_drawn_ = tex;
    if (std::find(this_frame_.begin(), this_frame_.end(), tex) == this_frame_.end()) this_frame_.push_back(tex);
  }
  void frame_begun() {
    if (this_frame_.empty()) return;
    last_frame_.swap(this_frame_);
    this_frame_.clear();
    last_drawn_ = 0;
  }
  // Reads the file on the worker thread, unless it is in the cache already; the pixels are
  // placed by place_read() or at its first use, which waits for the read if need be.
  void read_ahead(const std::string& file, bool hd);
  // Reads files that draw together (the pieces of a skeleton's skin) ahead as one set, and
  // places the set on one atlas page kept for such sets, so that whatever draws them batches
  // into one draw. A member placed loose before is read again and moved there; a member on
  // another set's page (a piece two skins share) keeps that place and gets a second one, so
  // that each set stays whole on its page. A set already whole on a page costs no reads.
  void read_together(const std::vector<std::string>& files, bool hd);
  // The other places of an image on set pages besides the one image() gives; null when it
  // has none. Any of them draws the same pixels.
  const std::vector<TexRef>* other_places(const std::string& file) const;
  // Places images read ahead, up to about `budget_px` pixels of them.
  void place_read(std::size_t budget_px);
  // Whether a read ahead is still queued or under way on the worker.
  bool reading_ahead() const { return ahead_.busy(); }
  // Image files read by the calling thread since the last call.
  int take_reads() { return std::exchange(reads_, 0); }
  std::size_t atlas_pages() const { return pages_.size(); }
  // What the cache holds on the GPU, in bytes: its pages, the text page and the images of
  // a texture of their own.
  std::size_t bytes() const;
  // The pixels a picture placed loose may have and go onto a page: a bigger one (a
  // background, a wall) gets a texture of its own, which goes as soon as its place closes,
  // where on a shared page it would hold the page, and all beside it, long after.
  static constexpr std::size_t kLooseOnAPage = std::size_t(512) * 1024;
  // Bumped by clear(), so references kept elsewhere know they are stale.
  unsigned generation() const { return generation_; }

  // Text rasters share a page of their own, packed as atlas pages are: half as wide as an atlas
  // page and, at first, a quarter as high as wide (a tour of the home fills some 300 rows).
  // When it is full it starts over (after the renderer has drawn what it holds), twice as
  // high until it is square if it filled within one place (see let_go_unused and
  // place_closed), as high as it was if it filled over several, and every text on it is
  // rasterised again on its next draw: text_generation() tells a raster it is gone.
  bool text_fits(int w, int h);    // small enough for the page at all
  bool text_room(int w, int h);    // fits in what is left of it
  void restart_text_page();
  // Places straight RGBA on the page; tex 0 when it has no room.
  TexRef place_text(const display::Pixels& px);
  unsigned text_generation() const { return text_generation_; }
  GLuint text_page() const { return text_page_.tex; }

  struct Page {
    GLuint tex = 0;
    int size = 0;    // its width
    int height = 0;  // its rows: as many as its width, or fewer for a page of sets
    // The pen: where room_on last found room (the next picture's top left corner).
    int x = 1, y = 1;
    // The outline of what is taken, left to right: from column x, w columns wide, every row
    // above y is used up. Empty while nothing is on the page (whose first row and column stay
    // unused).
    struct Span {
      int x, y, w;
    };
    std::vector<Span> outline;
    std::size_t placed = 0;  // the pixels put on it, their borders included
    std::size_t bytes() const { return std::size_t(size) * std::size_t(height) * 4; }
    // The pixels no picture can take any more: those above the outline.
    std::size_t taken() const;
    // The rows the outline reaches down to.
    int rows_used() const;
    // Nothing on it any more: every pixel is free to take again.
    void start_over();
    bool together = false;  // holds only sets placed by read_together
    unsigned placed_in = 0;  // the place that last put a picture on it
    std::vector<std::vector<std::string>> sets;  // the files of each set placed on it
  };

 private:
  struct Entry {
    display::Pixels pixels;  // kept only until the image is on the GPU
    TexRef atlas;
    TexRef own;
    TexRef tile;                 // its place as a repeating fill's tile (see tile())
    std::vector<TexRef> copies;  // more places on set pages, one per page
    unsigned used = 0;           // the place that last drew it, or placed it
    bool downloaded = false;     // a downloaded picture, holding this much of their budget
    std::size_t downloaded_bytes = 0;
  };
  bool on_set_page(GLuint tex) const;
  // Deletes a texture of the cache's, and what it knew of its wrap mode (the GL may give its
  // name to a later texture).
  void delete_texture(GLuint tex);
  // Deletes the entry's texture of its own (its tile's too, when that is the same); its bytes.
  std::size_t let_go_own(Entry& e);
  // Whether the entry has a place (not a placeholder) on the page.
  static bool placed_on(const Entry& e, GLuint tex);
  // Whether one set page holds every file (those too big for a page aside).
  bool whole_on_one_page(const std::vector<std::string>& files) const;
  // wrap: the border copies the opposite edges (a tile) instead of its own.
  bool pack(display::Pixels& px, TexRef& out, bool wrap = false);
  // The image's premultiplied pixels, or its placeholder.
  display::Pixels read(const std::string& file, double w, double h, double pixel_scale, bool hd);
  // failed: why the file was refused when it was read ahead (it is not read again).
  display::Pixels read_path(const std::string& file, const std::string& path, double w, double h, double pixel_scale,
                            const std::string* failed = nullptr);
  Entry& load(const std::string& file, double w, double h, double pixel_scale, bool hd);
  // A downloaded picture's premultiplied pixels at most w, h at pixel_scale; one transparent
  // pixel when it is not shown. `charged`: what the picture holds of the budget already.
  display::Pixels read_downloaded(const std::string& file, double w, double h, double pixel_scale, bool hd,
                                  std::size_t charged, bool& shown);
  Entry& place(const std::string& file, display::Pixels px, const TexRef* visible);
  // The files of one read_together call (name and the file it resolves to), not placed yet.
  struct Together {
    std::vector<std::pair<std::string, std::string>> members;
    GLuint page = 0;  // the set page that holds the most of its members already
    unsigned asked = 0;  // the place it was asked in
  };
  // Places the members not placed yet by a later set; the pixels placed.
  std::size_t place_together(const std::shared_ptr<Together>& set);
  void read_size(bool hd);
  int page_size();
  // An image that goes onto a page: up to half a page each way, or a strip as wide as a page.
  bool on_a_page(int w, int h);
  display::AssetPaths* assets_;
  std::vector<Page> pages_;
  std::map<std::string, Entry> entries_;
  // Each file read (ahead or at a draw) and the image name its pixels are placed under.
  std::map<std::string, std::string> by_path_;
  std::deque<std::shared_ptr<Together>> sets_;  // in the order asked
  std::map<std::string, std::shared_ptr<Together>> set_of_;
  std::map<GLuint, bool> repeat_;
  unsigned place_ = 1;  // counts the calls of let_go_unused
  // The textures the draw calls of the frame under way, and of the last frame drawn, sampled.
  std::vector<GLuint> this_frame_, last_frame_;
  GLuint last_drawn_ = 0;
  // The place each read ahead was asked in (by its path). A read nothing placed by the end of
  // the place after it is let go, so reads for places left (all of them, in a run that draws
  // nothing) do not pile up; what is drawn later is read again then.
  std::map<std::string, unsigned> asked_at_;
  // The names drawn as downloaded pictures: never read ahead by the plain reader.
  std::set<std::string> downloaded_names_;
  void let_go_stale_reads(unsigned since);
  // Forgets the images' places on the pages let go (or emptied, `restarted`), and the images
  // left with none.
  void forget_places_on(const std::set<GLuint>& gone, const std::set<GLuint>& restarted);
  unsigned reads_since_ = 1;  // the place after the last call of let_go_unused
  unsigned closed_at_ = 0;    // the place begun by place_closed, until let_go_unsampled
  std::vector<GLuint>* sampled_into_ = nullptr;
  TexRef white_, white_own_;
  unsigned generation_ = 0;
  Page text_page_;
  unsigned text_generation_ = 0;
  int page_size_ = 0;  // 4096, or the GL's largest texture if smaller
  bool page_size_known_ = false;
  int reads_ = 0;
  std::size_t downloaded_budget_ = kDownloadedBudget;
  std::function<void(const std::string& path)> refused_hook_;
  bool hd_ahead_ = false;  // the size that was read ahead
  AheadReader ahead_;      // last: its worker stops before the rest goes
};

}  // namespace engine::render
