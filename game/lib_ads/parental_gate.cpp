#include "game/lib_ads/parental_gate.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"

namespace game::parental_gate {

// The dialog itself is not drawn yet: with the gate on, nothing opens and nothing is handed on.
void show_dialog(const Params& params) {
  const auto& table = globals().zerilo_settings;
  const bool gate = settings::flag(table, "parental_gate") ||
                    (params.inapp_mode && settings::flag(table, "parental_gate_inapp"));
  if (!gate) {
    if (params.success_callback) params.success_callback();
    return;
  }
  engine::log::always("PARENTAL_GATE", "the gate is on and has no dialog yet; nothing is opened");
}

bool is_open() { return false; }

}  // namespace game::parental_gate
