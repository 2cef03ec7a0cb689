#pragma once
// The attribution service. There is none on a desktop; starting it is recorded only.
namespace game::lib_singular {
void init();
bool started();
}  // namespace game::lib_singular
