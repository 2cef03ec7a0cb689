/*
 * Checks web addresses, records each request to leave the game and, when the options allow it,
 * starts a browser process for an accepted address. open_url and show_web_view share open_web,
 * which differs only in the kind it records; store, mail and picker requests are recorded as
 * accepted without a check. Refused addresses are recorded too, so requests_ holds every attempt
 * in call order until it is cleared.
 */
#include "engine/native/launcher.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

extern char** environ;

namespace engine::native {

namespace {
const log::Logger logger{"NATIVE"};

// Only s is folded to lower case, so prefix must be given in lower case.
bool starts_with_nocase(const std::string& s, const std::string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}
}  // namespace

bool web_address_allowed(const std::string& url, bool allow_http) {
  std::size_t rest;
  if (starts_with_nocase(url, "https://")) rest = 8;
  else if (allow_http && starts_with_nocase(url, "http://")) rest = 7;
  else return false;
  // The unsigned type matters: as a signed char, a UTF-8 byte of 0x80 or above would be negative
  // and fail the <= 0x20 test.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  // A host must follow: not empty, not starting with a path, query or fragment.
  return rest < url.size() && url[rest] != '/' && url[rest] != '?' && url[rest] != '#' && url[rest] != '@';
}

Launcher::Launcher(Runtime& rt, LauncherOptions opts) : rt_(rt), opts_(std::move(opts)) {}

bool Launcher::spawn_browser(const std::string& program, const std::string& url) {
  // The argument array needs writable char pointers, hence the copies of both strings.
  std::string prog = program, arg = url;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) {
    logger.always("cannot start " + program);
    return false;
  }
  // waitpid blocks until the browser exits, so it gets its own thread; without it the ended child
  // would stay a zombie.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool Launcher::open_web(const char* kind, const std::string& url) {
  LaunchRequest r{kind, Json{{"url", url}}, false, false};
  r.accepted = web_address_allowed(url, opts_.allow_http);
  if (!r.accepted) {
    logger.always(std::string("refused to open ") + kind + " address: " + url);
  } else {
    logger(std::string("open ") + kind + ": " + url);
    // A browser that fails to start leaves accepted true and only sent_to_browser false, so
    // open_url still returns true.
    if (opts_.open_in_browser) r.sent_to_browser = spawn_browser(opts_.browser_program, url);
  }
  requests_.push_back(std::move(r));
  return requests_.back().accepted;
}

bool Launcher::open_url(const std::string& url) { return open_web("url", url); }
bool Launcher::show_web_view(const std::string& url) { return open_web("web_view", url); }

bool Launcher::show_store(const Json& options) {
  requests_.push_back({"store", options, true, false});
  logger("store page: " + options.dump());
  return true;
}

bool Launcher::show_mail_composer(const Json& options) {
  requests_.push_back({"mail", options, true, false});
  logger("mail composer: " + options.dump());
  return true;
}

void Launcher::show_photo_picker(std::function<void(const PhotoPickerResult&)> done) {
  requests_.push_back({"photo_picker", Json::object(), true, false});
  PhotoPickerResult result{!scripted_photo_.empty(), scripted_photo_};
  // The callback is dropped if the launcher is gone by the next frame. The result is copied now,
  // so a later script_photo does not alter this answer.
  std::weak_ptr<int> alive = life_;
  post_next_frame(rt_, [alive, result, done = std::move(done)] {
    if (!alive.expired() && done) done(result);
  });
}

}  // namespace engine::native
