#pragma once
// Documents read with their declared fields: a record whose field has the wrong type (a
// hand edit, `"checked": "yes"`) is kept aside as one that does not parse, with one line,
// and counts as missing, so the game starts it anew.
#include <string>
#include <vector>

#include "engine/native/state_fields.hpp"
#include "game/core/utils.hpp"

namespace game::utils {

// `required`: the keys the record must have; a record without one is kept aside as well.
Document load_document(const std::string& name, const std::vector<engine::native::StateField>& fields,
                       const std::vector<std::string>& required = {});

}  // namespace game::utils
