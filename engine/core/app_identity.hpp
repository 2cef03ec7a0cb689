#pragma once
// The application's names. The game gives them to the engine, which spells none of its own.
#include <string>

namespace engine {

struct AppIdentity {
  std::string name = "App";    // for people: system information, the HTTP user agent
  std::string folder = "app";  // for files: its folder under the user-data and temporary folders
};

}  // namespace engine
