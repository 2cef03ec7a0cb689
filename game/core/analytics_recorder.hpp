#pragma once
// The local stand-in for an analytics plug-in: every call it receives is kept in memory
// (for tests) and appended as one JSON line to a file under the documents folder.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game {

class AnalyticsRecorder {
 public:
  // An empty file keeps the calls in memory only.
  AnalyticsRecorder(std::string service, std::filesystem::path file);
  // Records {service, call, ...fields}.
  void record(const std::string& call, nlohmann::json fields = nlohmann::json::object());
  const std::vector<nlohmann::json>& calls() const { return calls_; }
  const std::string& service() const { return service_; }

 private:
  std::string service_;
  std::filesystem::path file_;
  std::vector<nlohmann::json> calls_;
};

}  // namespace game
