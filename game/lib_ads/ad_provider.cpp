/*
 * Turns a provider id into an adapter: a registered factory is asked first, then the house ads
 * answer for "zerilo", and a simulated network takes the rest. The factories live in the running
 * game's globals record, so a registration counts only for lookups made after it.
 */
#include "game/lib_ads/ad_provider.hpp"

#include <map>

#include "game/core/globals.hpp"
#include "game/lib_ads/fake_ad_network.hpp"
#include "game/lib_ads/lib_ads_zerilo.hpp"

namespace game::ad_provider {
namespace {
struct Registry {
  std::map<std::string, AdapterFactory> factories;
};
}  // namespace

std::shared_ptr<AdProvider> make_adapter(const std::string& provider) {
  auto& r = game::globals().module<Registry>();
  // An entry that holds an empty function counts as no entry, while a null answer from a real
  // factory is handed on without falling back to the simulation.
  if (auto it = r.factories.find(provider); it != r.factories.end() && it->second) return it->second(provider);
  if (!game::globals().rt) return nullptr;
  // The house ads are the game's own; every other network is simulated here.
  if (provider == "zerilo") return std::make_shared<lib_ads_zerilo::HouseAds>();
  return std::make_shared<fake_ad_network::FakeAdNetwork>(provider);
}

void register_adapter(const std::string& provider, AdapterFactory factory) {
  game::globals().module<Registry>().factories[provider] = std::move(factory);
}

}  // namespace game::ad_provider
