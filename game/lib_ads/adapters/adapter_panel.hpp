#pragma once
// The developer's test panel of one ad network (developer builds only): a column of push
// buttons that drive the adapter, and for a few buttons its plug-in, by hand, never through
// the ad core. Buttons are 150 (or 250) by 30 at x 75, 25 apart inside a group and 50 between
// groups; their layout comes from the network's "panel" in "data/lib_ads/adapters.json", or
// from what the adapter offers. The test ids come from the debug-only test data
// "data/lib_ads/settings_test.json", by store, then by provider id.
#if TOLVY_DEVTOOLS
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/display/node.hpp"
#include "game/lib_ads/adapters/adapter_frame.hpp"

namespace game::lib_ads_adapters {

// The test data of a network for the setting `targetPlatform`; an empty object when none.
Json settings_test(const std::string& provider);

// Builds the panel at (x, y); the caller inserts and removes it. Each button is named
// "adapter_test_" + its label in lower case with "_" for every other sign.
std::shared_ptr<engine::display::Group> test(NetworkAdapter& adapter, double x, double y);

// AdMob's single "Ad Inspector" button at params {x, y}, inserted into `group` when given;
// none unless `debug` or force.
std::shared_ptr<engine::display::Group> generate_ad_inspector_button(NetworkAdapter& admob, const Json& params,
                                                                     bool force, engine::display::Group* group = nullptr);

}  // namespace game::lib_ads_adapters
#endif
