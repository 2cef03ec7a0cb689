#pragma once
// Helpers shared by the ad core's source files.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/log.hpp"

namespace game::lib_ads_v2::detail {

extern engine::log::Logger LOG;
bool setting_on(const std::string& key);
// A number, or a text that reads whole as one.
std::optional<double> number_of(const nlohmann::json& v);
// Every byte outside the unreserved set as %XX, so "+", "/" and "=" arrive intact.
std::string percent_encode(const std::string& value);
bool is_loopback_host(const std::string& host);
// "http://" only when the build asks for it and the host is this machine.
std::string scheme_for(const std::string& host);

}  // namespace game::lib_ads_v2::detail
