#pragma once
// The stand-in of one ad network, as a desktop has none: what every stand-in network shares,
// whichever words it answers in. It keeps its calls and state in "stand_ins/<name>.json" under
// the documents folder, answers a load `delay_ms` later (filled unless the setting
// `ads_fake_fill` is off, or as a test scripts the load: a fill, a failure, a delay), and draws
// its ads (stand_in_ad_views): the banner "ad_banner", and the full-screen view "ad_fullscreen"
// whose video plays for `video_ms`. The ad core's simulated network (fake_ad_network) and the
// adapters' network plug-ins (adapters/network_stand_in) are this stand-in, each configured
// with its file, its state and the events it raises.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/native/plugin_stand_in.hpp"
#include "game/lib_ads/stand_in_ad_views.hpp"

namespace game::ad_stand_in {

using Json = nlohmann::json;

class AdStandIn : public engine::native::PluginStandIn {
 public:
  ~AdStandIn() override;

  double delay_ms = 500;  // a load's answer comes this long after the request
  double video_ms = 3000;  // how long a video plays
  bool fills = true;       // the answer of a load that no script decides

  // The drawn banner and full-screen view, while they stand.
  std::shared_ptr<engine::display::Group> banner() const { return views_.banner; }
  std::shared_ptr<engine::display::Group> fullscreen() const { return views_.fullscreen; }
  // Taps the close control, as a player would.
  virtual void close_fullscreen() = 0;

 protected:
  // name: the state file's name; state: the fields its state is checked against.
  AdStandIn(const std::string& name, const std::vector<engine::native::StateField>& state);

  // Records the load `method` and answers it `delay_ms` later: whether it filled, and why
  // not (a scripted failure's text, else "no fill"). Nothing once the stand-in is gone.
  void answer_later(const std::string& method, const Json& args, std::function<void(bool ok, const std::string& why)> answer);
  // Puts up the full-screen view; `displayed` runs on the next frame, and for a video `ended`
  // after `video_ms` unless the view was closed first. A press on its close control closes it.
  void put_up_fullscreen(bool video, std::function<void()> displayed, std::function<void()> ended);
  // Whether a video put up is still playing; closing or its end stops it.
  bool video_playing() const { return video_playing_; }
  void stop_video() { video_playing_ = false; }
  void show_banner_view(bool shown);
  // Writes the state file, with the calls.
  virtual void save();

  std::weak_ptr<int> alive() const { return alive_; }
  stand_in_ad_views::Views views_;

 private:
  bool video_playing_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game::ad_stand_in
