#include "game/core/analytics_recorder.hpp"

#include <fstream>
#include <system_error>

namespace game {

AnalyticsRecorder::AnalyticsRecorder(std::string service, std::filesystem::path file, std::uintmax_t max_bytes)
    : service_(std::move(service)), file_(std::move(file)), max_bytes_(max_bytes) {}

void AnalyticsRecorder::record(const std::string& call, nlohmann::json fields) {
  nlohmann::json entry = {{"service", service_}, {"call", call}};
  if (fields.is_object()) entry.update(fields);
  if (!file_.empty()) {
    const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::error_code ec;
    if (!size_known_) {
      bytes_ = std::filesystem::exists(file_, ec) ? std::filesystem::file_size(file_, ec) : 0;
      if (ec) bytes_ = 0;
      size_known_ = true;
    }
    // A full log becomes the one old file ("<name>.1") and a new one starts.
    if (bytes_ > 0 && bytes_ + line.size() > max_bytes_) {
      std::filesystem::path old = file_;
      old += ".1";
      std::filesystem::rename(file_, old, ec);
      bytes_ = 0;
    }
    // A log, so it is appended to rather than rewritten; a lost line costs nothing.
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    if (out && (out << line)) bytes_ += line.size();
  }
  calls_.push_back(std::move(entry));
  // Only the latest calls are kept in memory.
  if (calls_.size() > kMaxCallsKept) calls_.erase(calls_.begin(), calls_.begin() + kMaxCallsKept / 2);
}

}  // namespace game
