/*
 * Checks the HTTP client against a real server on this machine, with real threads and files. The
 * fixture holds the server, a client that accepts plain http and a list of events; a test sends a
 * request with keep(), and wait_one() steps the runtime until an answer arrives. Several tests
 * then look into the scratch folder, where a temporary file left behind would show up. A test that
 * calls wait_one() again has to clear the list first, or it gets the old event back.
 */
#include "engine/native/http.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <fstream>

#include "engine/native/test_support.hpp"

using namespace engine;
using namespace engine::native;

namespace {

// A loopback server on 127.0.0.1 at a free port, serving a few fixed routes.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Pet", "dog");
      res.set_content("hi there", "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server_.Get("/echo-header", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("X-Token"), "text/plain");
    });
    server_.Get("/file", [](const httplib::Request&, httplib::Response& res) {
      // A known size and a single letter, so a download can be compared byte for byte.
      res.set_content(std::string(100000, 'z'), "application/octet-stream");
    });
    // 400 MB said up front, and an answer with no length that never ends.
    server_.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      // 400 << 20 is 419430400 bytes, far over the client's default limit of 16 << 20, or
      // 16777216.
      res.set_content_provider(std::size_t(400) << 20, "image/png",
                               [](size_t, size_t, httplib::DataSink& sink) {
                                 const std::string chunk(65536, 'p');
                                 return sink.write(chunk.data(), chunk.size());
                               });
    });
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("image/png", [this](size_t, httplib::DataSink& sink) {
        const std::string chunk(65536, 'p');
        // Ends when the client hangs up, which makes the write fail, or when the server is being
        // torn down.
        return !stopping_ && sink.write(chunk.data(), chunk.size());
      });
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    // Sends part of a body, then stalls until the test ends or three seconds pass.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        // offset counts the body bytes sent so far: the first call sends 7 and returns, the next
        // one finds 7 and stalls.
        if (offset == 0) {
          sink.write("partial", 7);
          return true;
        }
        // 300 waits of 10 ms make the three seconds. Looking at stopping_ before each one keeps
        // the teardown from sitting them out.
        for (int i = 0; i < 300 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sink.done();
        return true;
      });
    });
    // The system picks the port, so the tests depend on no fixed number being free.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound already, so connections wait in the backlog until the loop accepts them.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() that comes before the loop runs would be lost and the join would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // Set before stop(), so that handlers in a stall or an endless body return and the join can
    // finish.
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on.
int closed_port() {
  // Binding to port 0 makes the system choose a free port and getsockname tells which one. The
  // socket is closed without ever listening, so a connection to that port is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class HttpTest : public test_support::NativeFixture {
 protected:
  // Declared before the client, so the client is destroyed first, while the server still runs.
  LoopbackServer server;
  // The loopback server speaks plain http, so that has to be allowed. Requests without a timeout
  // of their own get 10 seconds, and the size limit keeps its default.
  Http http{*rt, HttpOptions{true, 10000, "engine-test"}};
  std::vector<HttpEvent> events;
  Http::Callback keep() {
    return [this](const HttpEvent& e) { events.push_back(e); };
  }
  // The reference points into events, so it holds only until the list is cleared or grows.
  const HttpEvent& wait_one() {
    EXPECT_TRUE(step_until([&] { return !events.empty(); }));
    // After a failed wait a blank event is added, so the test goes on to its checks and does not
    // read from an empty list.
    if (events.empty()) events.emplace_back();
    return events.back();
  }
  // Files left in the scratch folder (temporary download files included).
  std::vector<std::string> scratch_files() const {
    std::vector<std::string> out;
    // The order of a folder listing is not fixed; the tests compare it with one name at most.
    for (const auto& e : std::filesystem::directory_iterator(scratch)) out.push_back(e.path().filename().string());
    return out;
  }
};

TEST_F(HttpTest, GetAnswersStatusHeadersAndBodyOnTheMainLoop) {
  const auto main_thread = std::this_thread::get_id();
  std::thread::id ran_on;
  http.get(server.url("/hello"), [&](const HttpEvent& e) {
    ran_on = std::this_thread::get_id();
    events.push_back(e);
  });
  // Still pending even if the server has replied by now, because callbacks run only when this
  // thread steps the runtime.
  EXPECT_EQ(http.pending(), 1u);
  const HttpEvent& e = wait_one();
  EXPECT_EQ(ran_on, main_thread);
  EXPECT_FALSE(e.is_error) << e.error;
  EXPECT_EQ(e.status, 200);
  EXPECT_EQ(e.body, "hi there");
  EXPECT_EQ(e.bytes, 8u);
  EXPECT_EQ(e.headers.at("x-pet"), "dog");
  EXPECT_EQ(e.headers.at("content-type"), "text/plain");
  EXPECT_EQ(http.pending(), 0u);
}

TEST_F(HttpTest, RequestHeadersAndRedirects) {
  http.get(server.url("/echo-header"), keep(), {{{"X-Token", "abc123"}}, 0});
  EXPECT_EQ(wait_one().body, "abc123");
  events.clear();
  // Two responses arrive, the redirect and then /hello. The status line of the second clears the
  // headers kept from the first.
  http.get(server.url("/redirect"), keep());
  const HttpEvent& e = wait_one();
  EXPECT_EQ(e.status, 200);
  EXPECT_EQ(e.body, "hi there");
  EXPECT_EQ(e.headers.count("location"), 0u);  // headers of the final answer only
}

TEST_F(HttpTest, NotFoundIsAnAnswerNotAnError) {
  // A status outside 200..299 counts as an error only for downloads, so a GET keeps the page and
  // its 404.
  http.get(server.url("/missing"), keep());
  const HttpEvent& e = wait_one();
  EXPECT_FALSE(e.is_error);
  EXPECT_EQ(e.status, 404);
  EXPECT_EQ(e.body, "no such page");
}

TEST_F(HttpTest, TimeoutAndRefusedConnectionAnswerErrors) {
  // 200 ms runs out well inside the server's three-second stall.
  http.get(server.url("/slow"), keep(), {{}, 200});
  const HttpEvent& slow = wait_one();
  EXPECT_TRUE(slow.is_error);
  EXPECT_TRUE(slow.timed_out);
  EXPECT_FALSE(slow.error.empty());

  events.clear();
  http.get("http://127.0.0.1:" + std::to_string(closed_port()) + "/x", keep());
  const HttpEvent& refused = wait_one();
  EXPECT_TRUE(refused.is_error);
  EXPECT_FALSE(refused.timed_out);
  EXPECT_EQ(refused.status, 0);
}

TEST_F(HttpTest, DownloadWritesTheFileWhole) {
  auto target = scratch / "data.bin";
  // Puts a file in the way, so the download has to replace an existing target.
  std::ofstream(target) << "old content";
  http.download(server.url("/file"), target, keep());
  const HttpEvent& e = wait_one();
  EXPECT_FALSE(e.is_error) << e.error;
  EXPECT_EQ(e.path, target);
  EXPECT_EQ(e.bytes, 100000u);
  EXPECT_TRUE(e.body.empty());
  EXPECT_EQ(read_all(target), std::string(100000, 'z'));
  // The temporary file, "data.bin.part1" for this client's first request, must have become
  // data.bin and not stay beside it.
  EXPECT_EQ(scratch_files(), std::vector<std::string>{"data.bin"});
}

TEST_F(HttpTest, FailedDownloadsLeaveNoFileBehind) {
  struct Case {
    std::string url;
    double timeout_ms;
    bool timed_out;
    int status;
  } cases[] = {
      {server.url("/missing"), 0, false, 404},
      {server.url("/slow"), 200, true, 200},  // a partial body arrived before the stall
      {"http://127.0.0.1:" + std::to_string(closed_port()) + "/file", 0, false, 0},
  };
  const auto target = scratch / "cache.json";
  for (const auto& c : cases) {
    events.clear();
    http.download(c.url, target, keep(), {{}, c.timeout_ms});
    const HttpEvent& e = wait_one();
    EXPECT_TRUE(e.is_error) << c.url;
    EXPECT_EQ(e.timed_out, c.timed_out) << c.url;
    EXPECT_EQ(e.status, c.status) << c.url;
    // The event is posted after the temporary file has been dealt with, so the folder can be
    // checked as soon as the answer is in.
    EXPECT_TRUE(scratch_files().empty()) << c.url;
  }
  // Over an older copy: the old file stays as it was.
  std::ofstream(target) << "old copy";
  events.clear();
  http.download(server.url("/slow"), target, keep(), {{}, 200});
  EXPECT_TRUE(wait_one().is_error);
  EXPECT_EQ(read_all(target), "old copy");
  EXPECT_EQ(scratch_files(), std::vector<std::string>{"cache.json"});
  // Removed so that the last check can ask for an empty folder.
  std::filesystem::remove(target);
  // A folder that does not exist: an error, nothing created.
  events.clear();
  // The temporary file goes beside the target, so opening it fails before a transfer starts.
  http.download(server.url("/file"), scratch / "no" / "such.bin", keep());
  EXPECT_TRUE(wait_one().is_error);
  EXPECT_TRUE(scratch_files().empty());
}

// An answer past the size limit, told up front or found while it comes, is dropped with one
// log line: a download writes nothing, a body keeps nothing; one right at the limit passes.
TEST_F(HttpTest, AnAnswerPastTheSizeLimitIsDroppedAndWritesNothing) {
  const auto target = scratch / "icon.png";
  struct Case {
    const char* path;
    bool download;
    // 0 leaves the client's default of 16777216 bytes, and 1 << 20 is 1048576. /huge is caught by
    // the length it states, /endless only by counting what arrives.
    std::size_t max_bytes;
  } cases[] = {{"/huge", true, 0}, {"/endless", true, std::size_t(1) << 20}, {"/endless", false, std::size_t(1) << 20},
               {"/huge", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.download ? " download" : " get"));
    events.clear();
    // A new capture for each round, so the count of one line belongs to this request alone.
    engine::testing::LogCapture cap;
    HttpRequestOptions o;
    o.max_bytes = c.max_bytes;
    if (c.download) http.download(server.url(c.path), target, keep(), o);
    else http.get(server.url(c.path), keep(), o);
    const HttpEvent& e = wait_one();
    EXPECT_TRUE(e.is_error);
    EXPECT_TRUE(e.too_large);
    EXPECT_TRUE(e.body.empty());
    // The block that would pass the limit is not counted, so the total may fall short of the limit
    // but not exceed it.
    EXPECT_LE(e.bytes, c.max_bytes ? c.max_bytes : http.options().max_bytes);
    EXPECT_TRUE(scratch_files().empty());
    EXPECT_EQ(cap.count("dropped: the answer is larger than"), 1);
  }
  events.clear();
  HttpRequestOptions exact;
  // Exactly the size of /file: the limit is the largest size still taken, and 99999 would drop the
  // answer.
  exact.max_bytes = 100000;
  http.download(server.url("/file"), target, keep(), exact);
  EXPECT_FALSE(wait_one().is_error);
  EXPECT_EQ(read_all(target).size(), 100000u);
}

// On a harness that awaits real-time work, an answer comes with the frame after the request,
// however long the transfer takes.
TEST_F(HttpTest, AnAwaitingRunSeesEachAnswerOnTheNextFrame) {
  engine::testing::HarnessOptions o;
  o.await_real_time_work = true;
  engine::testing::Harness awaiting(o);
  // Declared after the harness so that it is destroyed first, as the runtime must outlive its
  // clients.
  Http client{awaiting.rt(), HttpOptions{true, 10000, "engine-test"}};
  std::vector<HttpEvent> got;
  client.get(server.url("/hello"), [&](const HttpEvent& e) { got.push_back(e); });
  awaiting.frame();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].body, "hi there");
  // Ends by its 300 ms timeout, so a failure has to arrive within the single frame just as a
  // success does.
  client.download(server.url("/slow"), scratch / "slow.bin", [&](const HttpEvent& e) { got.push_back(e); }, {{}, 300});
  awaiting.frame();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[1].timed_out);
}

TEST_F(HttpTest, CancelledRequestsNeverCallBackAndLeaveNoFile) {
  bool called = false;
  auto target = scratch / "big.bin";
  HttpRequestId id = http.download(server.url("/slow"), target, [&](const HttpEvent&) { called = true; });
  HttpRequestId id2 = http.get(server.url("/hello"), [&](const HttpEvent&) { called = true; });
  // Holds however far the worker has got: the callback is erased on this thread, and an answer
  // could reach it only during a step.
  EXPECT_TRUE(http.cancel(id2));  // before the worker even started it
  // Gives the slow download a few frames to get going, so the next cancel can meet a running
  // transfer.
  step(3);
  EXPECT_TRUE(http.cancel(id));
  // The first cancel took the callback away, so there is nothing left to cancel.
  EXPECT_FALSE(http.cancel(id));
  EXPECT_EQ(http.pending(), 0u);
  // A request asked after the cancels finishes, so the worker has dealt with them by then.
  http.get(server.url("/hello"), keep());
  wait_one();
  EXPECT_FALSE(called);
  EXPECT_TRUE(scratch_files().empty());
}

TEST_F(HttpTest, RefusedAddressesAnswerAnErrorOnALaterFrame) {
  Http strict(*rt);  // https only
  // Covers plain http, which this client does not accept, other schemes, and https without a host.
  const std::string urls[] = {server.url("/hello"), "ftp://127.0.0.1/x", "file:///etc/passwd", "https://", "javascript:x"};
  for (const auto& url : urls) strict.get(url, keep());
  strict.download("file:///etc/hosts", scratch / "hosts", keep());
  EXPECT_TRUE(events.empty());  // never inside the call
  // One frame is enough, because a refusal is posted straight to the main loop and never goes to
  // the worker.
  step();
  // Five GETs and one download.
  ASSERT_EQ(events.size(), 6u);
  for (const auto& e : events) {
    EXPECT_TRUE(e.is_error) << e.url;
    EXPECT_NE(e.error.find("refused"), std::string::npos) << e.url;
  }
  EXPECT_TRUE(logged("refused address: ftp://127.0.0.1/x"));
  EXPECT_TRUE(scratch_files().empty());
}

TEST_F(HttpTest, DestroyingTheClientDropsRunningRequests) {
  bool called = false;
  {
    Http own(*rt, HttpOptions{true, 10000, "t"});
    own.download(server.url("/slow"), scratch / "x.bin", [&](const HttpEvent&) { called = true; });
    // Time for the transfer to start, so the destructor at the end of this block can meet it while
    // the server stalls.
    step(2);
  }
  // An answer posted before the destructor ran would come up in these frames and must find its
  // callback gone.
  step(3);
  EXPECT_FALSE(called);
  // The destructor has joined the worker, so the temporary file is already deleted here.
  EXPECT_TRUE(scratch_files().empty());
}

TEST(QueryString, EveryValueIsPercentEncodedInOrder) {
  EXPECT_EQ(percent_encode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(percent_encode("a+b/c=d e&f"), "a%2Bb%2Fc%3Dd%20e%26f");
  // The two bytes of one UTF-8 character are encoded one by one.
  EXPECT_EQ(percent_encode("\xc3\xa9"), "%C3%A9");
  EXPECT_EQ(query_string({}), "");
  // The pairs keep the order given, b before a, and are not sorted.
  EXPECT_EQ(query_string({{"b", "2"}, {"a", "x y"}}), "?b=2&a=x%20y");
}
