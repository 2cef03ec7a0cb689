#pragma once
// Documents read with their declared fields: a record whose field has the wrong type (a
// hand edit, `"checked": "yes"`) is kept aside as one that does not parse, with one line,
// and counts as missing, so the game starts it anew.
#include <string>
#include <vector>

#include "engine/native/state_fields.hpp"
#include "game/core/utils.hpp"

namespace game::utils {

Document load_document(const std::string& name, const std::vector<engine::native::StateField>& fields);

}  // namespace game::utils
