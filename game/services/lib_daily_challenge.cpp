#include "game/services/lib_daily_challenge.hpp"

#include "game/core/globals.hpp"

namespace game::lib_daily_challenge {
namespace {
struct State {
  nlohmann::json challenge = nlohmann::json::object();
};
}  // namespace

nlohmann::json& get_challenge() { return globals().module<State>().challenge; }

std::string get_challenge_name() {
  const auto& c = get_challenge();
  return c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>() : std::string();
}

}  // namespace game::lib_daily_challenge
