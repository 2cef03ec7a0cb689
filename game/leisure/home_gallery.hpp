#pragma once
// The gallery: a room off the outdoor land with five picture frames on its wall behind a rope
// fence. Each frame shows the picture last saved in its slot, or a tree of the land; touching
// one opens the drawing overlay for that slot, and the frame shows the new picture when the
// overlay closes while the pet looks at it.
#include <memory>

#include "game/leisure/gallery_files.hpp"
#include "game/leisure/home_gallery_drawing.hpp"
#include "game/leisure/leisure_room.hpp"

namespace game::home_gallery {

class GalleryFrame : public lib_object::LibObject {
 public:
  GalleryFrame(int slot, const gallery_files::SnapshotList& list);
  void update(const gallery_files::SnapshotList& list);
  int id;
};

class HomeGallery : public leisure_room::LeisureRoom, public home_gallery_drawing::DrawingParent,
                    public std::enable_shared_from_this<HomeGallery> {
 public:
  HomeGallery();
  void create(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  std::string scene_name() const override { return "home_gallery"; }
  void back_from_drawing() override;
  void open_drawing(int slot);

  bool drawing_open = false;
  int id = 0;  // the slot of the frame touched last
  gallery_files::SnapshotList gallery_snapshots;

 protected:
  void build(home_lib_inventory::Room& room) override;
  std::string door_key() const override { return "door_left"; }
};

void register_scenes(engine::scene::SceneManager& composer);

}  // namespace game::home_gallery
