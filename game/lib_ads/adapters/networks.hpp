#pragma once
// The networks whose adapters differ from the shared frame in a few steps: AdMob (banner
// geometry and sticker, the mediation flag, the Windows resume), AdColony (its zone list),
// Appodeal (a listener handed to the plug-in and answers from its cache), ironSource
// (demand-only or mediation, impressions), Vungle (the iOS loaded checks), Huawei (test slots),
// InMobi and Mobvista (their account keys), Kidoz (both ids), SuperAwesome (the parental gate
// mode). Every other network is the frame with its table.
#include <memory>

#include "game/lib_ads/adapters/adapter_frame.hpp"

namespace game::lib_ads_adapters {

std::shared_ptr<NetworkAdapter> make_network_adapter(const Network& network);

// AdMob's banner height and the top inset passed with its banner loads, in device pixels:
// 0 on iOS, else the inset in content units over the vertical content scale, rounded up.
int safe_area_offset(const std::string& store, double inset_top, double content_scale_y);

}  // namespace game::lib_ads_adapters
