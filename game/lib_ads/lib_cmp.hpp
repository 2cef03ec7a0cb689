#pragma once
// Consent management. The desktop has no consent plug-in: nobody is subject to the consent
// rules, so the form is never shown; each start is recorded and answered at once.
#include <functional>
#include <nlohmann/json.hpp>

namespace game::lib_cmp {

struct InitOptions {
  bool display_consent = false;
  // Gets {"subject": false, "shown": false}.
  std::function<void(const nlohmann::json& result)> callback;
};
void init(const InitOptions& options);
// How many times the consent manager was started in this run.
int init_count();

}  // namespace game::lib_cmp
