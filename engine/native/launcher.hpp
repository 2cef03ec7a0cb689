#pragma once
// Opening things outside the game: a web page, the store, a web view, the e-mail composer,
// the photo-library picker. None of them exists on a desktop, so each is a stand-in that
// records the request; a web address may be handed to the desktop's browser when the
// setting allows it. Only https addresses (http when allowed) are ever opened, and nothing
// goes through a shell.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/fwd.hpp"
#include "engine/native/async.hpp"

namespace engine::native {

using Json = nlohmann::json;

struct LauncherOptions {
  bool allow_http = false;       // also accept http:// addresses
  bool open_in_browser = false;  // hand accepted web addresses to xdg-open
  std::string browser_program = "xdg-open";
};

// True for "https://host..." (and "http://host..." when allowed): the scheme in any case,
// a host, and no spaces or control characters anywhere.
bool web_address_allowed(const std::string& url, bool allow_http);

struct LaunchRequest {
  std::string kind;  // "url", "store", "web_view", "mail", "photo_picker"
  Json details;      // {"url": ...} or the options given
  bool accepted = false;
  bool sent_to_browser = false;
};

struct PhotoPickerResult {
  bool completed = false;  // false: the player closed the picker
  std::string path;        // the chosen picture, when completed
};

class Launcher {
 public:
  Launcher(Runtime& rt, LauncherOptions opts = {});

  // The platform's URL opener. False (logged) for a refused address.
  bool open_url(const std::string& url);
  // The store page of an app: options such as {"android_package": ..., "ios_app_id": ...}.
  bool show_store(const Json& options);
  // A web view over the game; the same address rule as open_url.
  bool show_web_view(const std::string& url);
  // The e-mail composer: {"to": [...], "cc": [...], "subject": ..., "body": ..., "is_html": ...}.
  bool show_mail_composer(const Json& options);
  // The photo-library picker answers on a later frame; unless a test scripted a picture with
  // script_photo, the player "closes" it without choosing.
  void show_photo_picker(std::function<void(const PhotoPickerResult&)> done);
  void script_photo(std::string path) { scripted_photo_ = std::move(path); }

  const std::vector<LaunchRequest>& requests() const { return requests_; }
  void clear_requests() { requests_.clear(); }
  LauncherOptions& options() { return opts_; }

  // Starts the browser program with the address as its one argument; false when it cannot
  // be started. The child is reaped on a detached thread.
  static bool spawn_browser(const std::string& program, const std::string& url);

 private:
  bool open_web(const char* kind, const std::string& url);

  Runtime& rt_;
  LauncherOptions opts_;
  std::vector<LaunchRequest> requests_;
  std::string scripted_photo_;
  LifeToken life_ = make_life_token();
};

}  // namespace engine::native
