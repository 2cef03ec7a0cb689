#pragma once
// The iCloud records of the iOS builds, over the "icloud" plug-in (its desktop stand-in):
// the saved game as the "save_game" record (snapshot results go to the facade as
// "gameServicesEvent") and free records for the owned items (results through a callback).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/services/lib_gamenetworks.hpp"

namespace engine::native {
class ICloudStandIn;
}

namespace game::lib_icloud {

constexpr int ERROR_CODE_RECORD_NOT_FOUND = 11;
constexpr int ERROR_CODE_NETWORK_UNAVAILABLE = 3;

// {action, success, data}: see the record operations below.
using RecordCallback = std::function<void(const Json& result)>;

class Backend : public lib_gamenetworks::Backend {
 public:
  Backend();
  ~Backend() override;

  bool init();
  void check_connected();
  bool is_connected(bool report = false) override;
  void save_snapshot(const std::string& name, const std::string& data, const std::string& description,
                     bool autosave) override;
  void open_snapshot(const std::string& name, bool check, int callback, bool silent) override;
  void delete_snapshot(const std::string& name);
  // Creates or updates the record; success data {is_update}.
  void save_record(const std::string& type, const std::string& name, const Json& fields, RecordCallback cb);
  // Success data {record_metadata, record_data (field → {type, string})}.
  void load_record(const std::string& name, RecordCallback cb);
  void delete_record(const std::string& name, RecordCallback cb);

  engine::native::ICloudStandIn* plugin() const { return plugin_.get(); }
#if TOLVY_DEVTOOLS
  // The developer's column of buttons at (x, y), one per operation; no screen opens it.
  std::shared_ptr<engine::display::Group> test(double x, double y);
#endif
  bool initialized = false;

 private:
  std::unique_ptr<engine::native::ICloudStandIn> plugin_;
  std::uint64_t autoinit_timer = 0;
  std::uint64_t app_listener_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The account's state, kept for the whole run (false until an answer says it is available).
struct State {
  bool is_connected = false;
};
State& state();
// The running facade's iCloud backend, when there is one.
Backend* backend();

// The backend the facade uses on "itunes" builds.
std::unique_ptr<Backend> make_backend();

}  // namespace game::lib_icloud
