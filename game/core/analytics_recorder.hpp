#pragma once
// The local stand-in for an analytics plug-in: every call it receives is kept in memory
// (the latest ones, for tests) and appended as one JSON line to a file under the documents
// folder. The file is rotated at `max_bytes`, keeping one old file beside it.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game {

class AnalyticsRecorder {
 public:
  // An empty file keeps the calls in memory only.
  static constexpr std::uintmax_t kMaxBytes = 1024 * 1024;
  static constexpr std::size_t kMaxCallsKept = 10000;
  AnalyticsRecorder(std::string service, std::filesystem::path file, std::uintmax_t max_bytes = kMaxBytes);
  // Records {service, call, ...fields}.
  void record(const std::string& call, nlohmann::json fields = nlohmann::json::object());
  const std::vector<nlohmann::json>& calls() const { return calls_; }
  const std::string& service() const { return service_; }

 private:
  std::string service_;
  std::filesystem::path file_;
  std::vector<nlohmann::json> calls_;
  std::uintmax_t max_bytes_;
  std::uintmax_t bytes_ = 0;
  bool size_known_ = false;
};

}  // namespace game
