#pragma once
// Logging: one line per message, each module with its own prefix in capitals.
// Debug lines print only while the debug switch is on; `always` lines print regardless.
#include <functional>
#include <string>
#include <string_view>

namespace engine::log {

void set_debug(bool on);
bool debug_enabled();

// Debug line: "PREFIX: message", printed only while debug is on.
void debug(std::string_view prefix, std::string_view message);
// Line printed whatever the debug switch says.
void always(std::string_view prefix, std::string_view message);

// Tests capture the lines instead of printing them. Pass nullptr to restore stderr.
using Sink = std::function<void(const std::string& line)>;
void set_sink(Sink sink);

// A module's logger: Logger log{"MAIN"}; log("started");
class Logger {
 public:
  explicit Logger(std::string prefix) : prefix_(std::move(prefix)) {}
  void operator()(std::string_view message) const { debug(prefix_, message); }
  void always(std::string_view message) const { log::always(prefix_, message); }
  const std::string& prefix() const { return prefix_; }

 private:
  std::string prefix_;
};

}  // namespace engine::log
