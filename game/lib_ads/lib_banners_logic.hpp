#pragma once
// The banner visibility policy: the banner shows in the home places when nothing covers
// them, never under a full-screen ad, a tutorial, a shop, the furniture editor, a special
// popup, an overlay or the cross-promotion carousel. It follows every new scene, every
// overlay and every interstitial close, and the HUD and the carousel tell it of their own
// moments through `check_show_banner` of the utility table.
#include <string>

namespace game::lib_banners_logic {

// Hooks the scene manager (before the first scene is made) and adds `check_show_banner`
// to the utility table.
void load();
bool loaded();
// The decision for one moment; `overlay` is the overlay just hidden, when there is one.
void check_show_banner(const std::string& reason, const std::string& phase, const std::string& overlay = {});
// The bucket of a shown or hidden time in whole seconds (">120", "90-120", ..., "<5").
std::string time_string(double seconds);

}  // namespace game::lib_banners_logic
