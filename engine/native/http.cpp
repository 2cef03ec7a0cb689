/*
 * Runs HTTP transfers on one worker thread and brings each result back to the main thread. start()
 * registers the callback, queues a job under the lock and wakes the worker; the worker drives the
 * transfers through libcurl's multi interface, finish() settles the event and the file, and
 * answer() runs the callback on the main loop. The lock covers only the queues and the stop flag,
 * so no transfer holds it. Cancelling removes the callback at once and leaves the transfer for the
 * worker to drop.
 */
#include "engine/native/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/core/real_time_work.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/async.hpp"
#include "engine/native/launcher.hpp"

namespace engine::native {

namespace {
const log::Logger logger{"HTTP"};

// Global set-up has to come before other libcurl use, so clients share one flag for the whole
// process.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}
}  // namespace

// One transfer, owned by the worker thread once queued.
struct Http::Job {
  HttpEvent ev;
  HttpRequestOptions opts;
  bool allow_http = false;
  std::string user_agent;
  bool download = false;
  std::filesystem::path temp;
  std::FILE* file = nullptr;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  // libcurl keeps pointers to this buffer and to the job itself, so a job must stay at one address
  // until its handle is cleaned up. Moving the unique_ptr that owns it does not change that
  // address.
  char error_buf[CURL_ERROR_SIZE] = {};

  // The easy handle must have left the multi handle by now; the worker removes it before it lets
  // go of a job.
  ~Job() {
    if (header_list) curl_slist_free_all(header_list);
    if (easy) curl_easy_cleanup(easy);
    drop_temp();
  }
  // Can be called again without harm, as each step clears what it has released.
  void drop_temp() {
    if (file) std::fclose(file);
    file = nullptr;
    if (!temp.empty()) std::remove(temp.c_str());
    temp.clear();
  }
};

// What the main thread and the worker share, behind one lock.
struct Http::Shared {
  std::mutex m;
  std::deque<std::unique_ptr<Job>> incoming;
  std::vector<HttpRequestId> cancels;
  bool stop = false;
  // Used by the worker alone while it runs. Other threads only call curl_multi_wakeup on it, which
  // libcurl allows from any thread.
  CURLM* multi = nullptr;
  // Transfers handed to the worker whose answers it has not posted yet.
  std::atomic<int> on_worker{0};
};

// The callbacks, touched only on the main thread. Posted completions hold it shared, so
// one that arrives after the Http object is gone finds no callback and does nothing.
struct Http::MainSide {
  std::unordered_map<HttpRequestId, Callback> callbacks;
};

namespace {

std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto* job = static_cast<Http::Job*>(user);
  const std::size_t len = size * n;
  // Checked before the block is counted or kept, so ev.bytes never passes the limit: with 100
  // allowed and 90 taken, a block of 10 goes in and a block of 11 ends the transfer.
  if (job->ev.bytes + len > job->opts.max_bytes) {
    job->ev.too_large = true;
    return 0;  // ends the transfer
  }
  job->ev.bytes += len;
  // A short write returns less than len, which libcurl treats as a failed transfer.
  if (job->download) return job->file ? std::fwrite(data, 1, len, job->file) : 0;
  job->ev.body.append(data, len);
  return len;
}

std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
  auto* job = static_cast<Http::Job*>(user);
  const std::size_t len = size * n;
  std::string line(data, len);
  if (line.rfind("HTTP/", 0) == 0) {
    job->ev.headers.clear();  // a new response (after a redirect or a 100 Continue)
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    // Cuts at the first colon only and trims the line end: "Date: 10:30\r\n" gives "date" and
    // "10:30".
    job->ev.headers[lower_ascii(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
  }
  return len;
}

// Sets up the easy handle; false with ev.error set when the job cannot start.
bool prepare(Http::Job& job) {
  if (job.download) {
    // The id keeps two downloads to one target apart, as in "a.png.part7" for request 7. Being in
    // the same folder lets finish() put the file in place with a rename.
    job.temp = job.ev.path.string() + ".part" + std::to_string(job.ev.id);
    job.file = std::fopen(job.temp.c_str(), "wb");
    if (!job.file) {
      // Nothing was opened, so drop_temp() must find no name to delete.
      job.temp.clear();
      job.ev.error = "cannot write " + job.ev.path.string();
      return false;
    }
  }
  job.easy = curl_easy_init();
  if (!job.easy) {
    job.ev.error = "cannot start a transfer";
    return false;
  }
  CURL* e = job.easy;
  const char* protocols = job.allow_http ? "http,https" : "https";
  curl_easy_setopt(e, CURLOPT_URL, job.ev.url.c_str());
  // The same list binds redirects. start() checks only the address asked for, so without this an
  // https request could be led on to http.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its timeouts, which does not go with several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(job.opts.timeout_ms));
  // An answer that says it is too large is refused before its body comes.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.opts.max_bytes));
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, job.user_agent.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &job);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job.error_buf);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
  // The text of each header is copied, but libcurl does not copy the list, so the job owns it
  // until the transfer is over.
  for (const auto& [k, v] : job.opts.headers) job.header_list = curl_slist_append(job.header_list, (k + ": " + v).c_str());
  if (job.header_list) curl_easy_setopt(e, CURLOPT_HTTPHEADER, job.header_list);
  return true;
}

// Fills the event from a finished transfer and puts a download in its place.
void finish(Http::Job& job, CURLcode code) {
  // Stays 0 when no response came. A transfer that times out in the middle of its body still
  // reports its 200 beside the error.
  long status = 0;
  curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
  job.ev.status = static_cast<int>(status);
  if (code == CURLE_FILESIZE_EXCEEDED) job.ev.too_large = true;
  // Tested before the code, because a block refused by on_body() comes back from libcurl as a
  // write error, which would hide the real reason.
  if (job.ev.too_large) {
    job.ev.is_error = true;
    job.ev.error = "the answer is larger than " + std::to_string(job.opts.max_bytes) + " bytes";
    job.ev.body.clear();
    job.ev.body.shrink_to_fit();
  } else if (code != CURLE_OK) {
    job.ev.is_error = true;
    job.ev.timed_out = code == CURLE_OPERATION_TIMEDOUT;
    job.ev.error = job.error_buf[0] ? job.error_buf : curl_easy_strerror(code);
  }
  if (!job.download) return;
  // Closing writes out what is still buffered, so a full disk may show only here. It has to happen
  // before the rename.
  const bool closed = std::fclose(job.file) == 0;
  job.file = nullptr;
  // An error page must not end up as the downloaded file; a GET hands the same status over as a
  // normal answer.
  if (!job.ev.is_error && (status < 200 || status > 299)) {
    job.ev.is_error = true;
    job.ev.error = "bad response code: " + std::to_string(status);
  }
  if (!job.ev.is_error && !closed) {
    job.ev.is_error = true;
    job.ev.error = "cannot write " + job.ev.path.string();
  }
  if (!job.ev.is_error) {
    std::error_code ec;
    std::filesystem::rename(job.temp, job.ev.path, ec);
    if (ec) {
      job.ev.is_error = true;
      job.ev.error = "cannot write " + job.ev.path.string() + ": " + ec.message();
    } else {
      // The temporary name no longer exists after the rename. On the failure paths it is still
      // set, and drop_temp() deletes the file.
      job.temp.clear();
    }
  }
  job.drop_temp();
}

// On the main thread: runs the request's callback once, unless it was cancelled or the
// Http object is gone.
void answer(const std::weak_ptr<Http::MainSide>& weak, const HttpEvent& ev) {
  auto side = weak.lock();
  if (!side) return;
  auto it = side->callbacks.find(ev.id);
  if (it == side->callbacks.end()) return;
  // Taken out of the map before it runs, so the callback can start or cancel requests without
  // disturbing this iterator, and pending() no longer counts it.
  Http::Callback cb = std::move(it->second);
  side->callbacks.erase(it);
  if (ev.too_large)
    logger.always("request " + std::to_string(ev.id) + " dropped: " + ev.error + " (" + ev.url + ")" +
                  (ev.path.empty() ? std::string() : "; nothing was written"));
  else if (ev.is_error)
    logger("request " + std::to_string(ev.id) + " failed: " + ev.error);
  if (cb) cb(ev);
}

}  // namespace

Http::Http(Runtime& rt, HttpOptions opts)
    : rt_(rt), opts_(std::move(opts)), shared_(std::make_shared<Shared>()), main_(std::make_shared<MainSide>()) {
  init_curl_once();
  shared_->multi = curl_multi_init();
  // Reports work under way while the worker still owes an answer. It holds the shared block and
  // not this object.
  work_id_ = rt_.single<RealTimeWork>().add([sh = shared_] { return sh->on_worker.load() > 0; });
  if (!shared_->multi) {
    logger.always("cannot start the HTTP worker");
    return;
  }
  std::shared_ptr<Shared> sh = shared_;
  std::weak_ptr<MainSide> main_weak = main_;
  Runtime* r = &rt_;
  worker_ = std::thread([sh, main_weak, r] {
    // Keyed by the easy handle, which is how libcurl names a finished transfer.
    std::unordered_map<CURL*, std::unique_ptr<Job>> running;
    // Hands a finished job's event to the main loop.
    auto deliver = [&](std::unique_ptr<Job> job) {
      HttpEvent ev = std::move(job->ev);
      job.reset();
      r->post_to_main([main_weak, ev = std::move(ev)] { answer(main_weak, ev); });
      // Lowered only after the post, so the probe does not report idle while an answer has yet to
      // reach the main loop's queue.
      --sh->on_worker;
    };
    for (;;) {
      std::deque<std::unique_ptr<Job>> incoming;
      std::vector<HttpRequestId> cancels;
      {
        std::lock_guard<std::mutex> lock(sh->m);
        if (sh->stop) break;
        // Swapped out so that the lock is held briefly and start() never waits for a transfer.
        incoming.swap(sh->incoming);
        cancels.swap(sh->cancels);
      }
      for (auto& job : incoming) {
        if (!prepare(*job)) {
          job->ev.is_error = true;
          deliver(std::move(job));
          continue;
        }
        curl_multi_add_handle(sh->multi, job->easy);
        running.emplace(job->easy, std::move(job));
      }
      // After the new jobs, so that a job cancelled before it started is caught too.
      for (HttpRequestId id : cancels) {
        // An id that is not found has finished already or was never queued; there is nothing left
        // to stop.
        for (auto it = running.begin(); it != running.end(); ++it) {
          if (it->second->ev.id != id) continue;
          curl_multi_remove_handle(sh->multi, it->first);
          running.erase(it);  // the job's destructor deletes its temporary file
          --sh->on_worker;
          break;
        }
      }
      int still = 0;
      curl_multi_perform(sh->multi, &still);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(sh->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Both values are copied first, because removing the handle makes msg invalid.
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        curl_multi_remove_handle(sh->multi, easy);
        auto it = running.find(easy);
        if (it == running.end()) continue;
        std::unique_ptr<Job> job = std::move(it->second);
        running.erase(it);
        finish(*job, code);
        deliver(std::move(job));
      }
      // Sleeps until there is traffic, a libcurl timer, a wakeup or a second has passed. A wakeup
      // sent before this call still ends it at once, so a job queued since the swap does not wait.
      curl_multi_poll(sh->multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, job] : running) curl_multi_remove_handle(sh->multi, easy);
    running.clear();
  });
}

Http::~Http() {
  rt_.single<RealTimeWork>().remove(work_id_);
  // Answers already posted to the main loop find no callback after this.
  main_->callbacks.clear();
  if (!worker_.joinable()) {
    if (shared_->multi) curl_multi_cleanup(shared_->multi);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    shared_->stop = true;
  }
  // Without the wakeup the worker could sleep for up to a second before it sees stop.
  curl_multi_wakeup(shared_->multi);
  // The multi handle and the jobs left in the queue may be freed only once the worker has ended.
  worker_.join();
  shared_->incoming.clear();
  curl_multi_cleanup(shared_->multi);
  shared_->multi = nullptr;
}

HttpRequestId Http::start(const std::string& url, const std::filesystem::path* path, Callback done,
                          HttpRequestOptions opts) {
  const HttpRequestId id = next_id_++;
  // Registered before the checks, so a refused request can also be cancelled and counts as pending
  // until its answer.
  main_->callbacks[id] = std::move(done);
  auto job = std::make_unique<Job>();
  job->ev.id = id;
  job->ev.url = url;
  job->download = path != nullptr;
  if (path) job->ev.path = *path;
  job->allow_http = opts_.allow_http;
  job->user_agent = opts_.user_agent;
  // Written as a negation so that NaN takes the default too, along with zero and negative values.
  if (!(opts.timeout_ms > 0)) opts.timeout_ms = opts_.default_timeout_ms;
  if (opts.max_bytes == 0) opts.max_bytes = opts_.max_bytes;
  job->opts = std::move(opts);

  std::string refusal;
  if (!web_address_allowed(url, opts_.allow_http)) refusal = "refused address: " + url;
  else if (!shared_->multi) refusal = "no HTTP worker";
  else if (path && path->empty()) refusal = "no file to download to";
  if (!refusal.empty()) {
    logger.always(refusal);
    HttpEvent ev = std::move(job->ev);
    ev.is_error = true;
    ev.error = refusal;
    std::weak_ptr<MainSide> weak = main_;
    post_next_frame(rt_, [weak, ev = std::move(ev)] { answer(weak, ev); });
    return id;
  }
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    // Counted before the worker can see the job, or its decrement might come first.
    ++shared_->on_worker;
    shared_->incoming.push_back(std::move(job));
  }
  curl_multi_wakeup(shared_->multi);
  return id;
}

HttpRequestId Http::get(const std::string& url, Callback done, HttpRequestOptions opts) {
  return start(url, nullptr, std::move(done), std::move(opts));
}

HttpRequestId Http::download(const std::string& url, const std::filesystem::path& path, Callback done,
                             HttpRequestOptions opts) {
  return start(url, &path, std::move(done), std::move(opts));
}

bool Http::cancel(HttpRequestId id) {
  // Erasing the callback is what cancels, even when the answer is already posted. The worker drops
  // the transfer afterwards, so a temporary file may outlast this call for a moment.
  if (main_->callbacks.erase(id) == 0) return false;
  if (shared_->multi) {
    {
      std::lock_guard<std::mutex> lock(shared_->m);
      shared_->cancels.push_back(id);
    }
    curl_multi_wakeup(shared_->multi);
  }
  return true;
}

std::size_t Http::pending() const { return main_->callbacks.size(); }

std::string percent_encode(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // Unsigned, so bytes above 127 give valid indexes: 0xC3 splits into 12 and 3 and becomes "%C3".
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string query_string(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  // Keys go in as they are, so they must need no encoding.
  for (const auto& [key, value] : pairs) out += (out.empty() ? "?" : "&") + key + "=" + percent_encode(value);
  return out;
}

}  // namespace engine::native
