#pragma once
// Many small images cut from one texture atlas, drawn as one indexed triangle mesh. Each image
// is a quad with its own position, size, scale, rotation, anchor and atlas rectangle. Quads are
// added first; draw() builds the mesh once, and from then on only corners and texture
// coordinates are rewritten: each frame the quads that tween or were changed.
//
// Quad k (in the draw order, from 1) owns vertices 4k - 3 to 4k (1 left-top, 2 left-bottom,
// 3 right-bottom, 4 right-top); later quads cover earlier ones. Restacking moves quads in the
// draw order and re-slots them; deferred restacking waits for fix_points().
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/mesh.hpp"
#include "engine/display/node.hpp"
#include "engine/fwd.hpp"
#include "engine/tween/tween.hpp"

namespace game::lib_mesh {

struct Quad {
  int id = 0;  // 8 × the number of quads added before this one
  double x = 0, y = 0;
  double last_x = 0, last_y = 0;
  double width = 0, height = 0;
  int point_id = 1;  // the quad's first vertex, from 1
  std::string name;
  double xScale = 1, yScale = 1, rotation = 0, anchorX = 0.5, anchorY = 0.5;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;  // corners when added
  double tex_x1 = 0, tex_y1 = 0, tex_x2 = 0, tex_y2 = 0, tex_x3 = 0, tex_y3 = 0, tex_x4 = 0, tex_y4 = 0;
  // The quad's numeric field by name ("x", "xScale", "tex_u1", ...); null when unknown.
  double* field(const std::string& key);
};

class LibMesh : public engine::display::Group {
 public:
  LibMesh(engine::Runtime& rt, engine::tween::Tweens& tweens, std::string texture, double atlas_w, double atlas_h);
  ~LibMesh() override;

  // Before the draw only: a quad of width × height centred on (x, y) showing the atlas rectangle
  // of that size at (tex_x, tex_y). A name in use is taken over by the new quad (with a warning).
  void add_image(const std::string& name, double x, double y, double tex_x, double tex_y, double width, double height);
  // The first call builds the mesh and starts the per-frame rewrite; later calls do nothing.
  void draw();

  // From here on: nothing before the draw or for a name without a quad.
  // "scale" sets both scales; any other key that field. The quad is rewritten next frame.
  void set_param(const std::string& name, const std::string& key, double value);
  // "scale" answers xScale and yScale; other keys the field (second 0). Empty when unknown.
  std::optional<std::pair<double, double>> get_param(const std::string& name, const std::string& key) const;
  // A new atlas rectangle, written at once; the quad keeps its size.
  void change_image(const std::string& name, double tex_x, double tex_y, double width, double height);
  // A tween of the quad's fields held in the slot (a tween there is cancelled first). The
  // quad rewrites each frame while it has running tweens; on_complete and on_cancel of the
  // params run after the quad's transition has ended.
  void transition_to(const std::string& slot, const std::string& name, engine::tween::Props props,
                     engine::tween::Params params);
  void end_transition(const std::string& name);
  void cancel_transition(const std::string& slot);
  void toFront(const std::string& name, bool defer = false);
  void toBack(const std::string& name, bool defer = false);
  // Re-slots the quads from draw-order position `from` (from 1) to the end; without it from
  // the deferred position, which is then forgotten.
  void fix_points(std::optional<int> from = std::nullopt);
  void correct_vertices(const std::string& name);
  void correct_all_vertices();
  void enterFrame();
  // Stops the per-frame rewrite and cancels the tweens of every slot, then leaves the tree.
  void destroy();

  std::shared_ptr<engine::display::Mesh> mesh;
  bool was_drawn = false;
  std::optional<int> fix_points_index;

  const Quad* quad(const std::string& name) const;
  const std::vector<std::string>& draw_order() const { return order_; }
  const std::vector<std::string>& animated() const { return animated_; }
  bool is_pending(const std::string& name) const;
  int transition_count(const std::string& name) const;
  bool has_transition(const std::string& slot) const { return transitions_.count(slot) > 0; }

 private:
  Quad* find(const std::string& name);
  void write_corners(Quad& q);
  void write_tex(const Quad& q);
  // Texture coordinates of the atlas rectangle at (tex_x, tex_y), width × height.
  void set_tex(Quad& q, double tex_x, double tex_y, double width, double height) const;
  void reslot(int from);
  void on_destroy();

  engine::Runtime& rt_;
  engine::tween::Tweens& tweens_;
  std::string texture_;
  double atlas_w_, atlas_h_;
  std::vector<float> vertices_, uvs_;
  std::vector<std::uint32_t> indices_;
  std::map<std::string, Quad> quads_;
  std::map<std::string, int> tween_counts_;
  std::vector<std::string> order_, animated_, pending_;
  std::map<std::string, engine::tween::TweenId> transitions_;
  std::uint64_t frame_listener_ = 0;
};

// The mesh object of an atlas image (atlas_w × atlas_h pixels). Tweens run on the given tween
// set, or the runtime's own one.
std::shared_ptr<LibMesh> new_mesh(const std::string& texture, double atlas_w, double atlas_h,
                                  engine::tween::Tweens* tweens = nullptr);

}  // namespace game::lib_mesh
