#include "game/lib_ads/ad_band.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"

namespace game::ad_band {

bool wanted() {
  const auto& g = globals();
  return g.lib_ads && settings::flag(g.zerilo_settings, "showAds") && !settings::flag(g.zerilo_settings, "banners_disabled") &&
         !lib_ads_utils::child_directed();
}

double checked_height(double height) {
  static std::optional<double> told;  // the last absurd height logged, so that a repeat is not
  const double content = globals().rt ? globals().rt->screen().content_height() : 320;
  // A band of h units beside a view of the content's height takes h / (content + h) of the
  // window: more than a third when h passes half the content's height.
  if (std::isfinite(height) && height > 0 && height <= content / 2) return height;
  const bool again = told && (*told == height || (std::isnan(*told) && std::isnan(height)));
  if (!again) {
    told = height;
    engine::log::always("AD_BAND", "a banner reports a height of " + std::to_string(height) +
                                       " units; the band keeps " + std::to_string(int(k_default_height)));
  }
  return k_default_height;
}

void follow() {
  auto& g = globals();
  if (!g.rt) return;
  if (!wanted()) {
    lib_overlay::set_band(engine::BandEdge::none, 0);
    return;
  }
  auto* facade = dynamic_cast<lib_ads_v2::Facade*>(g.lib_ads.get());
  const bool bottom = facade && facade->banner_edge_bottom();
  lib_overlay::set_band(bottom ? engine::BandEdge::bottom : engine::BandEdge::top,
                        checked_height(g.utils.banner_drag_offset));
}

}  // namespace game::ad_band
