#pragma once
// Records read with their declared fields, as the stand-ins read their files: a file or an
// answer whose record holds a field of the wrong kind is refused whole, never read in part.
#include <string>
#include <vector>

#include "engine/native/plugin_stand_in.hpp"

namespace engine::native {

// Whether each field the record has is of its kind and each key of `required` is there (other
// absent fields fit); numbers are clamped in place to their field's range.
bool fields_fit(Json& record, const std::vector<StateField>& fields, const std::vector<std::string>& required = {});

}  // namespace engine::native
