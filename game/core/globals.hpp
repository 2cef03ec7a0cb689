#pragma once
// The running game's globals, in one record reached through one accessor. Tests make a
// fresh record for each test; nothing else in the game is a mutable global.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace engine {
class Runtime;
}

namespace game {

using Json = nlohmann::json;

struct Globals {
  engine::Runtime* rt = nullptr;
  std::string documents_dir;  // where every saved file lives
  std::string assets_dir;     // the data tree read at run time

  // A module's own state (its fields), made on first use and dropped with the record.
  template <class T>
  T& module() {
    auto& slot = modules_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *std::static_pointer_cast<T>(slot);
  }
  template <class T>
  void reset_module() {
    modules_.erase(std::type_index(typeid(T)));
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> modules_;
};

// The current record. Set by the start-up (or a test) with set_globals.
Globals& globals();
void set_globals(Globals* g);

}  // namespace game
