#pragma once
// The more-games grid: icons of the maker's other games, six to a row, inside a scroll view
// that the caller owns. The games list comes from the more-games service (the setting
// `more_games_host`; without it none is asked) and is kept whole in "crossPromo.json", and in
// "crossPromo.data" (the games the options format can hold) and "crossPromoVersion.data" in
// the options format; the icons are downloaded into
// "more_games/" of the documents folder. When nothing complete is at hand within ten
// seconds (at once without a host), the list inside the app ("cross/crossPromo_<store>.data"
// with its icons under "cross/") is shown.
//
// An icon URL that is a path alone ("/icons/a.png") lies on the more-games host; an icon or
// store URL may name its scheme ("https://...") or leave it out.
//
// Names from the service are checked before anything is written: an icon is stored only
// under a plain picture name ([A-Za-z0-9_-]+ with an optional "-hd", ".png") that no other
// game of the list uses; a game without one is dropped.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/input/input.hpp"

namespace engine::native {
struct HttpEvent;
}
namespace engine::widgets {
class ScrollView;
}

namespace game::crosspromo_menu {

using Json = nlohmann::json;

struct Params {
  std::shared_ptr<engine::widgets::ScrollView> parent_group;
  double size_x = 96, size_y = 130;
  std::optional<double> start_x;  // none: the content width's centre
  double start_y = 0;
  double offset_x = 10, offset_y = 80;
  std::function<bool(const engine::TouchEvent&, engine::display::Node& icon)> listener;
  std::shared_ptr<engine::display::Node> background;
};

// One icon of the grid.
struct Icon {
  std::shared_ptr<engine::display::Node> image, badge;
  int crosspromo_index = 0;  // the game's place in the list, from 1
  std::string app_name;
};

// False without params.
bool init(const std::optional<Params>& params);
void generate(bool data_only = false);
// mode 0: first load or missing icons; 1: refresh.
bool askForDownload(int mode);
void openDownloadURL(int index);
void destroy();
void set_network_mode(bool secure);

// The list last saved in this run (an object: "1", "2", ... and from_web), or null.
const Json& data();
// The games the grid shows, in order.
const std::vector<Json>& list_in_use();
const std::vector<Icon>& icons();
// The icon that carries this display object, or none.
const Icon* icon_of(const engine::display::Node& n);

// The list request's address (empty without a host) and what its answer does.
std::string list_url();
void on_list_answer(const engine::native::HttpEvent& e);
// The file name an icon URL is stored under; empty when the name is not a plain picture name.
std::string icon_file_name(const std::string& url);
// Whether a game record can be written in the options format.
bool writable(const Json& game);
// The retry waits after failed refreshes while offline (ms).
const std::vector<double>& refresh_backoff();

}  // namespace game::crosspromo_menu
