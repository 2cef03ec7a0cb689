#pragma once
// The data-protection notice: a short strip at the top of the screen for players the
// maker's server places in the European Union. Once it has been shown (or the server
// answered that the player is outside the EU) "gdpr_notice.json" remembers it and the
// server is not asked again. A tap on the strip leads through the parental gate and a
// confirmation to the privacy page.
//
// The module starts once per run, when the HUD is first built; it serves the scene current
// then and stops for the rest of the run when that scene is left. The server is the
// setting `gdpr_notice_host`; without it nothing is asked and nothing is shown.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "game/core/lib_object.hpp"

namespace engine::native {
struct HttpEvent;
}

namespace game::lib_gdpr_notice {

using Json = nlohmann::json;

struct Options {
  std::string text;
  double close_time = 0;  // ms; 0: until closed
  double y_offset = 0;
  std::string privacy_url;
  bool notify = false;
};

// The strip's height and line offset for a number of lines.
struct Lines {
  double height = 0, offset = 0;
};
Lines lines_for(int count);
// The line centres from the strip's vertical centre, line 1 first.
std::vector<double> line_centres(int count);

class Notice : public lib_object::LibObject {
 public:
  Options options;
  bool clicked = false;
  bool faded_in = false;

  // Fades out in 50 ms, then destroys the strip.
  void close();
  void destroy() override;
};

// Loads the module: runs init the first time in a run.
void start();
bool started();
void init();
void destroy();
// The strip now shown, or none.
std::shared_ptr<Notice> notice();

// The configuration address, or the report's with an action ("open", "close"); empty
// without a host.
std::string request_url(const std::string& action = "");
// What the configuration answer does (the request's callback).
void on_answer(const engine::native::HttpEvent& e);
// Builds and shows a strip (replacing one shown).
std::shared_ptr<Notice> show_notice(const Options& options);
// The address opened after the confirmation: an https address of the server, else the
// setting `privacy_policy_url`.
std::string privacy_address(const std::string& from_server);

}  // namespace game::lib_gdpr_notice
