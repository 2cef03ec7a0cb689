/*
 * Tests the address rule on its own first, then a Launcher on the fixture's runtime: what it
 * records and refuses, what a real child process receives, and when the photo picker answers. The
 * browser test runs a small script in the scratch folder in place of a browser, so no page is
 * opened. Answers that come later are awaited by stepping the runtime.
 */
#include "engine/native/launcher.hpp"

#include <sys/stat.h>

#include <fstream>

#include "engine/native/test_support.hpp"

using namespace engine;
using namespace engine::native;

TEST(WebAddress, OnlyHttpsAndHttpWhenAllowed) {
  // strict is the result expected with allow_http false, with_http the one with it true; only the
  // plain http page differs between them.
  struct Case {
    const char* url;
    bool strict, with_http;
  } cases[] = {
      {"https://play.google.com/store/apps/details?id=x", true, true},
      {"HTTPS://example.com", true, true},
      {"http://example.com/page", false, true},
      {"https://", false, false},
      {"https:///path", false, false},
      {"https://exa mple.com", false, false},
      {"https://example.com/\nnext", false, false},
      {"ftp://example.com", false, false},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"mailto:a@b.c", false, false},
      {"example.com", false, false},
      {"", false, false},
      {" https://example.com", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(web_address_allowed(c.url, false), c.strict) << c.url;
    EXPECT_EQ(web_address_allowed(c.url, true), c.with_http) << c.url;
  }
}

class LauncherTest : public test_support::NativeFixture {};

TEST_F(LauncherTest, RequestsAreRecordedAndBadAddressesRefused) {
  Launcher l(*rt);
  EXPECT_TRUE(l.open_url("https://example.com/rate"));
  EXPECT_FALSE(l.open_url("http://example.com/rate"));
  EXPECT_FALSE(l.show_web_view("file:///etc/passwd"));
  EXPECT_TRUE(l.show_store({{"android_package", "com.example.pet"}}));
  EXPECT_TRUE(l.show_mail_composer({{"to", {"help@example.com"}}, {"subject", "Hi"}}));
  // Refused addresses count as well: two of these five requests were turned down.
  ASSERT_EQ(l.requests().size(), 5u);
  EXPECT_EQ(l.requests()[0].kind, "url");
  EXPECT_EQ(l.requests()[0].details["url"], "https://example.com/rate");
  EXPECT_TRUE(l.requests()[0].accepted);
  EXPECT_FALSE(l.requests()[0].sent_to_browser);  // the setting is off by default
  EXPECT_FALSE(l.requests()[1].accepted);
  EXPECT_EQ(l.requests()[2].kind, "web_view");
  EXPECT_EQ(l.requests()[3].details["android_package"], "com.example.pet");
  EXPECT_EQ(l.requests()[4].details["subject"], "Hi");
  EXPECT_TRUE(logged("refused to open url address: http://example.com/rate"));
  EXPECT_TRUE(logged("refused to open web_view address: file:///etc/passwd"));

  // options() returns a reference to the launcher's own options, so the change applies from the
  // next call; the same address was refused above.
  l.options().allow_http = true;
  EXPECT_TRUE(l.open_url("http://example.com/rate"));
}

TEST_F(LauncherTest, BrowserGetsTheAddressAsOneArgumentWithoutAShell) {
  // A stand-in browser that writes its first argument to a file.
  auto browser = scratch / "browser";
  auto out = scratch / "opened.txt";
  // printf '%s' adds no newline and interprets nothing in the argument, so the file can be
  // compared with the address byte for byte.
  std::ofstream(browser) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out.string() << "'\n";
  ::chmod(browser.c_str(), 0755);
  Launcher l(*rt, {false, true, browser.string()});
  // A shell would split this at the semicolon and the ampersand and run the substitutions. It has
  // no spaces or control characters, so the address check accepts it and it reaches the child
  // unchanged.
  const std::string url = "https://example.com/?a=1;touch${IFS}pwned&b=$(id)`id`";
  ASSERT_TRUE(l.open_url(url));
  EXPECT_TRUE(l.requests().back().sent_to_browser);
  // The redirection creates the file before printf fills it, so existence alone would let the test
  // read an empty file.
  ASSERT_TRUE(step_until([&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 0; }, 10));
  std::ifstream in(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), url);
  EXPECT_FALSE(std::filesystem::exists(scratch / "pwned"));

  EXPECT_FALSE(l.open_url("ftp://example.com"));  // a refused address never reaches it
  EXPECT_FALSE(l.requests().back().sent_to_browser);
  // Called directly, since open_url would return true here: it reports whether the address was
  // accepted, not whether the program started.
  EXPECT_FALSE(Launcher::spawn_browser((scratch / "no-such-program").string(), url));
}

TEST_F(LauncherTest, PhotoPickerAnswersOnALaterFrame) {
  Launcher l(*rt);
  std::vector<PhotoPickerResult> got;
  l.show_photo_picker([&](const PhotoPickerResult& r) { got.push_back(r); });
  // The callback must not run inside show_photo_picker itself, only once a frame has been stepped.
  EXPECT_TRUE(got.empty());
  step();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].completed);  // the player closed it

  // A non-empty scripted path is what turns the result into a completed one.
  l.script_photo("/pictures/dog.png");
  l.show_photo_picker([&](const PhotoPickerResult& r) { got.push_back(r); });
  step();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[1].completed);
  EXPECT_EQ(got[1].path, "/pictures/dog.png");
  EXPECT_EQ(l.requests().size(), 2u);
}
