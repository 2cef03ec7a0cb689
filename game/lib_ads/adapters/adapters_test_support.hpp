#pragma once
// The fixture of the adapter tests: a stage, the game's settings of a native "play" build
// with debug lines on, every normalised event and analytics record caught, and adapters made
// fresh under the current settings.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/display/stage.hpp"
#include "game/lib_ads/adapters/adapter_frame.hpp"
#include "game/lib_ads/adapters/networks.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_ads_adapters {

class Adapters : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    g->zerilo_settings = {{"item_packs", Json::object()}, {"targetPlatform", "play"}, {"vantorEnterprise", true},
                          {"debug", true}};
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    h->inspector().watch(stage, nullptr);
    for (const char* e : {"interstitial_event", "video_event", "banner_event", "panel_event", "native_ad_event"})
      h->rt().bus().add(e, [this](Json& ev) { events.push_back(ev); });
    h->rt().bus().add("analytics_event", [this](Json& e) { analytics.push_back(e.value("log_name", "")); });
  }
  void TearDown() override {
    made.clear();
    g->lib_ads.reset();
    g->stage.reset();
    stage->detach();
    RoomsTest::TearDown();
  }
  // A fresh adapter of the network, as the game makes it under the current settings.
  NetworkAdapter& make(const std::string& id) {
    const Network* n = network(id);
    EXPECT_NE(n, nullptr) << id;
    made.push_back(make_network_adapter(*n));
    return *made.back();
  }
  void raw(const std::string& name, const std::string& provider, const std::string& type, const std::string& status,
           Json extra = Json::object()) {
    Json e{{"name", name}, {"provider", provider}, {"type", type}, {"status", status}};
    e.update(extra);
    h->rt().bus().post(name, e);
  }
  std::string last() const {
    if (events.empty()) return "none";
    const Json& e = events.back();
    std::string s = e.value("name", "") + " " + e.value("action", "");
    if (e.contains("success")) s += e["success"].get<bool>() ? " true" : " false";
    return s;
  }

  std::shared_ptr<engine::display::Stage> stage;
  std::vector<std::shared_ptr<NetworkAdapter>> made;
  std::vector<Json> events;
  std::vector<std::string> analytics;
};

// The same, with the debug lines caught, adapters of a network's own class, and the settings
// of another build.
class AdapterLines : public Adapters {
 protected:
  void SetUp() override {
    Adapters::SetUp();
    engine::log::set_sink([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    engine::log::set_sink(nullptr);
    Adapters::TearDown();
  }
  template <class T>
  T& as(const std::string& id) {
    auto* a = dynamic_cast<T*>(&make(id));
    EXPECT_NE(a, nullptr) << id;
    return *a;
  }
  // The ad helpers read the store again, as a build for that store would.
  void build(const char* platform) {
    g->zerilo_settings["targetPlatform"] = platform;
    lib_ads_utils::state().loaded = false;
  }
  bool printed(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

}  // namespace game::lib_ads_adapters
