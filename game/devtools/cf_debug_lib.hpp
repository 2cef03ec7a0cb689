#pragma once
// The developer's cheat panel, loaded after the first scene when the setting `cf_debug` is on.
namespace game::cf_debug_lib {
void load();
bool loaded();
}  // namespace game::cf_debug_lib
