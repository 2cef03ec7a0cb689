#pragma once
// The iCloud records of the iOS builds ("icloud"), stood in for on the desktop. Records
// {type, name, fields} live in "stand_ins/icloud.json" under "records"; the state key
// "account" ("available" when absent, or "no_account") is the account status. Answers come on
// a later frame; a failure's error is the record error code as text: "11" for an unknown
// record, "3" for a network that is unavailable (scripted).
#include <string>

#include "engine/native/plugin_stand_in.hpp"

namespace engine::native {

class ICloudStandIn : public PluginStandIn {
 public:
  static constexpr int kRecordNotFound = 11;
  static constexpr int kNetworkUnavailable = 3;

  ICloudStandIn(Runtime& rt, const Paths& paths);

  // Answers {status: "available" or "no_account"}.
  void account_status(Done done);
  // Answers the record {type, name, fields (typed values {type, string}), metadata}, or the
  // error "11".
  void fetch(const std::string& name, Done done);
  // A new record, not saved yet.
  static Json create(const std::string& type, const std::string& name);
  static void set_field(Json& record, const std::string& key, const std::string& value);
  void save(const Json& record, Done done);
  // Answers {} or the error "11".
  void remove(const std::string& name, Done done);
};

}  // namespace engine::native
