#pragma once
// The settings overlay: sound and music with their volumes, the reminders, the rewarded-video
// offers (builds without ads), the cloud save, the language, the privacy and consent buttons
// and the version label. The HUD's show_settings opens and closes it; it is built anew each
// time it opens.
#include <string>

#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"

namespace game::scene_settings {

// The panel's height: 232.5, or 197.5 without the third line of rows.
double panel_height();
// How far the overlay moves down to keep its top 15 below the banner strip (0 without ads or
// banners, or when it is clear already).
double banner_clearance(double visible_top, double centre_y);
// The cloud row's form: "icloud", "local" or "google_play".
std::string cloud_form();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::scene_settings
