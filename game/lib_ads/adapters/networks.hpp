#pragma once
// The adapter of each network: AdMob's of its own (admob_adapter.hpp), the video networks'
// (network_adapters.hpp), and here Appodeal (a listener handed to the plug-in and answers
// from its cache), ironSource (demand-only or mediation, impressions) and SuperAwesome (the
// parental gate mode). Every other network is the frame with its table.
#include <memory>

#include "game/lib_ads/adapters/adapter_frame.hpp"

namespace game::lib_ads_adapters {

std::shared_ptr<NetworkAdapter> make_network_adapter(const Network& network);

// AdMob's banner height and the top inset passed with its banner loads, in device pixels:
// 0 on iOS, else the inset in content units over the vertical content scale, rounded up.
// A number of the hook, also when it is written as text; the fallback otherwise.
double hook_number(const Json& hook, const char* key, double fallback);
// The hook's banner size name, else the setting `banner_size`, else "BANNER".
std::string banner_size(const Json& hook);

int safe_area_offset(const std::string& store, double inset_top, double content_scale_y);

}  // namespace game::lib_ads_adapters
