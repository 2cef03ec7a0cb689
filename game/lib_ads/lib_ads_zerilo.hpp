#pragma once
// The house ads: full-screen creatives for the maker's other apps. To the ad core it is one
// more interstitial network, provider id "zerilo". It asks the house-ad endpoint
// "/zerilo_xp.php" for a creative, keeps the creative's template and pictures in "xpcache/",
// says when it is ready, shows it and reports loads, displays and clicks to the endpoint.
//
// Tokens: the text is encrypted with AES-256-CBC, key and IV made from the id by OpenSSL's
// EVP_BytesToKey (MD5, no salt, one round), PKCS#7 padding, then written as base64 without
// line breaks; the loopback test server reads them back the same way.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/native/http.hpp"
#include "game/lib_ads/ad_provider.hpp"
#include "game/lib_ads/lib_ads_zerilo_view.hpp"

namespace game::lib_ads_zerilo {

using Json = nlohmann::json;

// The token of a text for an id (empty when encryption fails), and its reverse.
std::string make_token(const std::string& id, const std::string& text);
std::optional<std::string> read_token(const std::string& id, const std::string& token);
// A picture's file name as the cache may hold it: letters, digits, "_" and "-", then ".png".
bool safe_picture_name(const std::string& name);

class HouseAds : public ad_provider::AdProvider {
 public:
  HouseAds();
  ~HouseAds() override;
  const std::string& provider_id() const override { return id_; }
  bool offers(const std::string& operation) const override;
  void init(const Json& params) override;
  void load_interstitial(const Json& hook) override;
  void show_interstitial(const Json& hook) override;
  bool is_interstitial_loaded();

  bool initialized = false;
  bool ready = false;
  Json creative_data;
  std::string request_id, sku;
  std::string adid, aaid, referrer_token;
  // The HTTP client (default: the game's own).
  engine::native::Http* http = nullptr;
  CreativeViewPtr view;
  std::shared_ptr<engine::display::Node> backdrop;
  // The fixed request address, or empty without a host.
  std::string request_url;
  std::string endpoint;

 private:
  void notify(const std::string& status, Json extra = Json::object());
  void report(const std::string& status);
  void fail(const std::string& info, Json extra = Json::object());
  void fetch_template(const Json& hook);
  void fetch_images();
  void close_view(bool clicked);
  // Builds the creative for the view as it is now, in place of the one shown; false when it
  // cannot be made.
  bool lay_out_view();
  engine::native::HttpRequestId get(const std::string& url, engine::native::Http::Callback cb);
  engine::native::Http* client();

  std::string id_ = "zerilo";
  std::string app_id_;
  std::vector<std::pair<std::string, std::string>> queue_;  // {file name, address}
  engine::native::HttpRequestId running_ = 0;
  engine::native::Http* running_client_ = nullptr;  // the client of the requests made
  std::map<std::string, int> refused_answers_;  // by kind, answers refused for their types, not yet told
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Json view_params_;  // what the shown creative is built from
};

}  // namespace game::lib_ads_zerilo
