#pragma once
// HTTP GET and download-to-file with libcurl on one worker thread. Completions come back
// to the main loop (Runtime::post_to_main) as an HttpEvent given to the request's callback;
// nothing is ever thrown. A download is written to a temporary file beside the target and
// renamed over it only when it succeeds, so a failure leaves no partial file. The runtime
// must outlive the client.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/app_identity.hpp"
#include "engine/fwd.hpp"

namespace engine::native {

using HttpRequestId = std::uint64_t;

struct HttpOptions {
  bool allow_http = false;  // accept http:// as well as https://
  double default_timeout_ms = 30000;
  std::string user_agent = AppIdentity{}.name;
  // The largest answer taken, a body or a download: past it the transfer is dropped with one
  // log line and nothing is kept (nor written, for a download).
  std::size_t max_bytes = std::size_t(16) << 20;
};

struct HttpRequestOptions {
  std::vector<std::pair<std::string, std::string>> headers;
  double timeout_ms = 0;  // 0: the default; the whole transfer, connecting included
  std::size_t max_bytes = 0;  // 0: the default
};

struct HttpEvent {
  HttpRequestId id = 0;
  std::string url;
  // True when no usable answer came: a refused address, no connection, a timeout, a
  // transfer error, or (for downloads only) a status outside 200..299.
  bool is_error = false;
  bool timed_out = false;
  bool too_large = false;  // the answer passed the size limit and was dropped
  std::string error;  // what went wrong, for the log
  int status = 0;     // the HTTP status, 0 when no answer came
  std::map<std::string, std::string> headers;  // names in lower case; the last one of a name wins
  std::string body;                             // GET only
  std::filesystem::path path;                   // download only: the file written
  std::size_t bytes = 0;                        // body bytes received
};

class Http {
 public:
  using Callback = std::function<void(const HttpEvent&)>;

  explicit Http(Runtime& rt, HttpOptions opts = {});
  // Stops the worker; running transfers are dropped without callbacks, their temporary
  // files deleted.
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  HttpRequestId get(const std::string& url, Callback done, HttpRequestOptions opts = {});
  HttpRequestId download(const std::string& url, const std::filesystem::path& path, Callback done,
                         HttpRequestOptions opts = {});
  // The callback of a cancelled request is never called; false when it already finished.
  bool cancel(HttpRequestId id);
  // Requests asked for whose callback has not run yet.
  std::size_t pending() const;
  HttpOptions& options() { return opts_; }

  struct Job;
  struct Shared;
  struct MainSide;

 private:
  HttpRequestId start(const std::string& url, const std::filesystem::path* path, Callback done,
                      HttpRequestOptions opts);

  Runtime& rt_;
  HttpOptions opts_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<MainSide> main_;
  std::thread worker_;
  HttpRequestId next_id_ = 1;
  std::uint64_t work_id_ = 0;  // its probe of work under way (RealTimeWork)
};

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX, for a
// value in a query.
std::string percent_encode(std::string_view value);
// "?k1=v1&k2=v2..." in the given order, every value percent-encoded; "" for no pairs.
std::string query_string(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace engine::native
