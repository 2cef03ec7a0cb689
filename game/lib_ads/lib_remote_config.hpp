#pragma once
// Remote configuration: one HTTP GET to the maker's configuration server, whose answer
// writes a few switches and counts into the configuration table and is announced on the
// bus as `remote_config_event` ("refresh" or "error"). Nothing is stored; every start asks
// again. The mapping from answer keys to settings is data (data/lib_ads/remote_config.json).
//
// The server is the setting `remote_config_host`; without it no request is sent and the
// error event says so on a later frame. Developer builds may ask a machine on the local
// network instead (`set_mode("local")`, the setting `remote_config_local_host`).
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/fwd.hpp"

namespace engine::native {
struct HttpEvent;
}

namespace game::lib_remote_config {

using Json = nlohmann::json;

// One record of the mapping table.
struct Mapping {
  std::string settings_key, name;
  std::string kind;   // "number", "string", or empty for a switch
  std::string value;  // a switch's "on" text
  std::optional<double> default_value;
  bool force_default = false;
};
const std::vector<Mapping>& mapping();

class Config : public std::enable_shared_from_this<Config> {
 public:
  std::optional<std::string> app_id;
  std::string mode = "remote";
  std::uint64_t download_request = 0;  // the pending request, 0 when none
  std::vector<std::string> exclude_settings;

  // The request address; none when the mode names no endpoint (or it has no host).
  std::optional<std::string> get_url() const;
  void set_mode(const std::string& mode);
  // Cancels a request still running, then sends a new one.
  void get_config();
  // Writes a decoded answer into the configuration table and sends "refresh"; a document
  // that is not an object sends "error".
  void parse_config(const Json& document);
  // Sends `remote_config_event` {name, status} plus the fields that do not replace them.
  void notify(const std::string& status, const Json& fields = Json::object());
  void cancel_request();
  void destroy();

  // What get_config does with the answer to its request.
  void on_answer(const engine::native::HttpEvent& e);
};
using Request = Config;

std::shared_ptr<Config> new_config();

#if TOLVY_DEVTOOLS
// The developer panel at x, y: "Get config" and the mode switch, over a config of its own.
std::shared_ptr<engine::display::Group> test(double x = 0, double y = 0);
#endif

}  // namespace game::lib_remote_config
