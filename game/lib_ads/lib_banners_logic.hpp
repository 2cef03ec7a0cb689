#pragma once
// The banner visibility policy. It follows every new scene and every overlay, and lets the
// cross-promotion view hide the banner while it is open.
namespace game::lib_banners_logic {

// Hooks the scene manager (before the first scene is made) and adds `check_show_banner`
// to the utility table.
void load();
bool loaded();

}  // namespace game::lib_banners_logic
