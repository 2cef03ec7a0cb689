#include "game/core/analytics_recorder.hpp"

#include <fstream>

namespace game {

AnalyticsRecorder::AnalyticsRecorder(std::string service, std::filesystem::path file)
    : service_(std::move(service)), file_(std::move(file)) {}

void AnalyticsRecorder::record(const std::string& call, nlohmann::json fields) {
  nlohmann::json entry = {{"service", service_}, {"call", call}};
  if (fields.is_object()) entry.update(fields);
  if (!file_.empty()) {
    // A log, so it is appended to rather than rewritten; a lost line costs nothing.
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    if (out) out << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
  calls_.push_back(std::move(entry));
}

}  // namespace game
