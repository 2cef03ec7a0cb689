#pragma once
// The window's band for the ad banner (see lib_overlay::set_band): kept while ads run for
// this game (ads on, the age known so that the facade is loaded, a game not a child's,
// banners not disabled), whether or not a banner is loaded, so that the view does not jump
// when one arrives. It stands at the edge the banner's hook names (the top unless "bottom"),
// as high as the banner reports (50 units until it does).

namespace game::ad_band {

constexpr double k_default_height = 50;

// Whether ads run for this game now.
bool wanted();
// The band's height for a banner that reports `height` content units: a height of 0 or less,
// or one that would take more than a third of the window, gets the default, with one log line.
double checked_height(double height);
// Sets the screen's band as the ads need it now; called every frame.
void follow();

}  // namespace game::ad_band
