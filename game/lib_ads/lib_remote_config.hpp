#pragma once
// Remote configuration: one HTTP GET to the maker's configuration endpoint, whose answer
// overwrites a few keys of the configuration table and is announced as `remote_config_event`.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace game::lib_remote_config {

using Json = nlohmann::json;

class Request : public std::enable_shared_from_this<Request> {
 public:
  std::string app_id;
  std::string mode = "remote";

  // Cancels a request still running, then sends a new one.
  void get_config();
  // Writes the answer's fields into the configuration table and sends the event.
  void parse_config(const Json& answer);
  // Sends `remote_config_event` with the given fields.
  void notify(Json event);
  void cancel_request();
  void destroy();
  // The address get_config asks (empty without a configured host).
  std::string url() const;

 private:
  std::uint64_t request_ = 0;
};

std::shared_ptr<Request> new_config();

}  // namespace game::lib_remote_config
