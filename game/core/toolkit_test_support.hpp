#pragma once
// The toolkit's tests: a fresh game record, the game's tween set and easing curves, the
// sound switch on and a stage to put objects on.
#include "engine/display/stage.hpp"
#include "game/core/core_test_support.hpp"
#include "game/core/lib_easings.hpp"
#include "game/core/lib_object.hpp"

namespace game::testing {

class ToolkitTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_.session["sound"] = true;
    stage_ = std::make_shared<engine::display::Stage>();
    stage_->attach(*rt_);
    g_.stage = stage_;
    lib_easings::load();
    rt_->frame();
  }
  void TearDown() override {
    stage_->detach();
    g_.stage.reset();
    CoreTest::TearDown();
  }
  engine::display::StagePtr stage_;
};

}  // namespace game::testing
