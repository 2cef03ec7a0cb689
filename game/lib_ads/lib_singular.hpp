#pragma once
// The attribution service: the first start of an installation ("first_open"), the ads
// displayed with their milestones, the forwarded analytics events and the ad-revenue
// impressions. Its memory is "singular.json". The plug-in is chosen once: none unless the
// setting `singular_enabled` is on; a substitute that only warns in the simulator; the
// desktop stand-in in a native build (`vantorEnterprise`). The credentials are the secret
// settings `singular_api_key` and `singular_secret`.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine::native {
class SingularStandIn;
}

namespace game::lib_singular {

using Json = nlohmann::json;

void init();
// Removes the listeners and, with on, adds them again.
void start(bool on);
bool log_event(const std::string& name, const Json& params = nullptr);
bool log_impression(const std::string& provider, const Json& impression);

// "singular.json" as loaded by init; none before.
const std::optional<Json>& singular_data();
// Off: a newly made data file gets no first_open and no event is sent.
void set_log_first_open_event(bool on);

// The plug-in in use, choosing it on first use; none when there is none.
engine::native::SingularStandIn* plugin();
// Tests: the plug-in to use (nullptr: none), and whether it is the simulator's substitute.
void set_plugin(std::shared_ptr<engine::native::SingularStandIn> p, bool substitute = false);

}  // namespace game::lib_singular
