/*
 * Runs one full-screen house ad from server answer to closed view. After init has made the cache
 * folder and the endpoint, a load goes through a chain of requests, creative, then template, then
 * pictures one by one, each step started from the callback of the one before. The end of the chain
 * sets ready, which one show uses up. running_ holds the id of the chain's current request, so a
 * new load or the destructor can cancel it. Callbacks that use the object first test a weak_ptr to
 * alive_, since they may run after it is gone. Outcomes go through notify, which reports to the
 * server and posts to the core's bus.
 */
#include "game/lib_ads/lib_ads_zerilo.hpp"

#include <openssl/evp.h>

#include <filesystem>
#include <regex>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/native/async.hpp"
#include "engine/native/launcher.hpp"
#include "engine/native/native.hpp"
#include "engine/core/json_file.hpp"
#include "engine/native/state_fields.hpp"
#include "game/core/build_info.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/settings.hpp"
#include "game/core/document_fields.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/lib_ads/lib_ads_v2_internal.hpp"
#include "game/lib_ads/parental_gate.hpp"

namespace game::lib_ads_zerilo {
namespace {
engine::log::Logger LOG{"LIB_ADS_ZERILO"};
const char* const k_nil_uuid = "00000000-0000-0000-0000-000000000000";
namespace fs = std::filesystem;

// Fills 32 bytes of key and 16 of IV, so the caller's buffers must have at least these sizes. Each
// MD5 round yields 16 bytes, and three chained digests give the 48 needed. EVP_BytesToKey returns
// the key length, so anything but 32 is a failure. The same id gives the same pair each time,
// which lets read_token undo make_token without any stored key.
bool key_and_iv(const std::string& id, unsigned char* key, unsigned char* iv) {
  return EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), nullptr, reinterpret_cast<const unsigned char*>(id.data()),
                        int(id.size()), 1, key, iv) == 32;
}

// Returns the name unchanged when it is a single path component, else "". Callers take "" as no
// template: "tpl_a" passes, "../session" is turned down for its slash.
std::string plain_name(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
    return "";
  return name;
}

// The templates are loaded and saved through utils under "xpcache/" plus their name, so the folder
// name here has to stay the same as in those calls.
fs::path cache_dir() { return game::globals().documents_dir / "xpcache"; }

// Deletes the files of the cache that are neither the template nor a picture of the creative
// (and the parts of downloads that never finished).
void drop_unreferenced(std::set<std::string> keep, const std::string& template_name) {
  // keep is a copy, so the template can join the picture names without changing the caller's set.
  // With no template name nothing is added.
  if (!template_name.empty()) keep.insert(template_name);
  // With an error code a folder that can't be read gives an empty walk instead of an exception.
  std::error_code ec;
  // The paths are gathered first and removed afterwards, so the folder does not change while it is
  // being walked.
  std::vector<fs::path> gone;
  for (const auto& f : fs::directory_iterator(cache_dir(), ec))
    if (f.is_regular_file(ec) && !keep.count(f.path().filename().string())) gone.push_back(f.path());
  for (const auto& p : gone) fs::remove(p, ec);
  if (!gone.empty()) LOG("house-ad cache: " + std::to_string(gone.size()) + " old files removed");
}

// The ad server's answers refused for their types since the last one told: the first is told
// with one line, the rest only counted, and the count told once an answer fits again or the
// provider goes (the core asks again after every refusal, and a server that keeps answering
// so would fill the log).
void tell_refused(const std::string& what, int& refused) {
  // The first refusal already had its own line, so it is taken off the count: 5 refusals say "4
  // more", and a single one says nothing here.
  if (refused > 1)
    LOG.always(std::to_string(refused - 1) + " more " + what + " answers of the ad server held a value of the wrong type; refused");
  refused = 0;
}

// An answer of the ad server read with its declared types: `success` true or false and the
// named part a record. One of the wrong types is refused whole.
bool answer_succeeded(Json& answer, const std::string& what, const char* part, int& refused) {
  using engine::native::StateField;
  using K = Json::value_t;
  // A body that is no JSON object is turned down without a log line here and without touching the
  // count.
  if (!answer.is_object()) return false;
  std::vector<StateField> fields{{"success", K::boolean}};
  if (part) fields.emplace_back(part, K::object);
  if (!engine::native::fields_fit(answer, fields)) {
    // The increment comes after the comparison, so the first refusal sees 0 and is logged, while
    // later ones only raise the count.
    if (refused++ == 0)
      LOG.always("the ad server's " + what + " answer holds a value of the wrong type; refused (more such answers are counted)");
    return false;
  }
  tell_refused(what, refused);
  // Right types are not yet success: an absent success counts as false, and a named part has to be
  // there. Callers may index the part once this returns true.
  return answer.value("success", false) && (!part || answer.contains(part));
}

void log_action(const std::string& action) { lib_ads_utils::log(Json{{"category", "ads_zerilo"}, {"action", action}}); }

std::string num(double v) { return utils::number_text(v); }
}  // namespace

// Encrypts the text under the id's key and writes it as base64. Any failure gives an empty string,
// and the result holds "+", "/" and "=", so it must be percent-encoded before it goes into an
// address.
std::string make_token(const std::string& id, const std::string& text) {
  unsigned char key[32], iv[16];
  if (!key_and_iv(id, key, iv)) return {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // CBC padding adds 1 to 16 bytes, so 32 spare bytes are enough for any text.
  std::vector<unsigned char> out(text.size() + 32);
  int n1 = 0, n2 = 0;
  // The chain stops at the first failure, so a null context is never used. The final block is
  // written behind the n1 bytes that the update gave.
  const bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv) == 1 &&
                  EVP_EncryptUpdate(ctx, out.data(), &n1, reinterpret_cast<const unsigned char*>(text.data()), int(text.size())) == 1 &&
                  EVP_EncryptFinal_ex(ctx, out.data() + n1, &n2) == 1;
  // Reached on success and failure alike; OpenSSL accepts a null context here.
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return {};
  // Base64 takes 4 characters for every 3 bytes begun, and EVP_EncodeBlock adds a terminating NUL.
  // 16 encrypted bytes give 4 * 6 + 1 = 25, and the returned length of 24 then cuts the NUL off.
  std::string b64(4 * ((n1 + n2 + 2) / 3) + 1, '\0');
  const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), out.data(), n1 + n2);
  b64.resize(std::size_t(len));
  return b64;
}

std::optional<std::string> read_token(const std::string& id, const std::string& token) {
  unsigned char key[32], iv[16];
  // Base64 with padding comes in groups of four characters, so another length can't be a token.
  if (!key_and_iv(id, key, iv) || token.empty() || token.size() % 4) return std::nullopt;
  std::vector<unsigned char> raw(token.size());
  int len = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(token.data()), int(token.size()));
  if (len < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as data, so each "=" at the end takes one byte off. A token
  // of 24 characters decodes to 18, and its "==" brings that down to the 16 bytes that were
  // encrypted.
  if (token.size() >= 1 && token.back() == '=') --len;
  if (token.size() >= 2 && token[token.size() - 2] == '=') --len;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::vector<unsigned char> out(std::size_t(len) + 32);
  int n1 = 0, n2 = 0;
  // The final step checks the padding, which is where a token made for another id normally fails.
  const bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv) == 1 &&
                  EVP_DecryptUpdate(ctx, out.data(), &n1, raw.data(), len) == 1 && EVP_DecryptFinal_ex(ctx, out.data() + n1, &n2) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return std::string(reinterpret_cast<char*>(out.data()), std::size_t(n1 + n2));
}

bool safe_picture_name(const std::string& name) {
  // Compiled once and matched against the whole name. The dot is not in the character class, so
  // "bg-hd.png" passes while "a.b.png" and "tolvy.db" do not.
  static const std::regex k_safe("[A-Za-z0-9_-]+(-hd)?\\.png");
  return std::regex_match(name, k_safe);
}

HouseAds::HouseAds() {
  const auto& id = lib_ads_utils::load().ADID;
  // Without an advertising id the all-zero one stands in, so both tokens below can be made in
  // either case.
  adid = id ? *id : k_nil_uuid;
  // The id is encrypted under a key made from itself. The tokens are fixed here, so settings such
  // as "sku" must be in place before the object is built.
  aaid = make_token(adid, adid);
  referrer_token = make_token(adid, adid + settings::text(game::globals().zerilo_settings, "sku"));
}

// Only the current load request is cancelled. The referrer check may still answer later, and its
// weak_ptr has expired by then; the callback of a stats report captures nothing.
HouseAds::~HouseAds() {
  *alive_ = 1;
  // Refusals still counted would be lost with the object, so each kind is told now.
  for (auto& [what, refused] : refused_answers_) tell_refused(what, refused);
  // The client that took the request: the game's globals may be gone by now.
  if (running_ && running_client_) running_client_->cancel(running_);
  if (view) view->destroy();
  if (backdrop) backdrop->remove_self();
}

bool HouseAds::offers(const std::string& op) const {
  return op == "init" || op == "load_interstitial" || op == "show_interstitial" || op == "onSystemEvent";
}

// A client set in http wins over the game's own. The result is null when there is neither, which
// get turns into an error event.
engine::native::Http* HouseAds::client() {
  auto& g = game::globals();
  return http ? http : (g.native ? &g.native->http : nullptr);
}

// Without a client the callback runs at once, before get returns, and the id is 0, the value that
// means nothing is running. A fail inside that callback and the caller's own assignment therefore
// both leave running_ at 0.
engine::native::HttpRequestId HouseAds::get(const std::string& url, engine::native::Http::Callback cb) {
  auto* c = client();
  if (!c) {
    engine::native::HttpEvent e;
    e.is_error = true;
    e.error = "no connection";
    cb(e);
    return 0;
  }
  // Kept so that a later cancel goes to the client that issued the id, even if client() would by
  // then return another.
  running_client_ = c;
  return c->get(url, std::move(cb));
}

void HouseAds::init(const Json& params) {
  std::string info;
  // The setup runs until it has succeeded once. A failed cache folder leaves initialized false, so
  // a later init tries again.
  if (!initialized) {
    log_action("init");
    std::error_code ec;
    fs::create_directories(cache_dir(), ec);
    // The result of creating the folder is not looked at; what counts is that a folder stands
    // there now, whether new or old.
    if (!fs::is_directory(cache_dir(), ec)) {
      info = "Cache directory error";
    } else {
      // Set even when there is no host. The endpoint then stays empty, and a load ends in fail
      // because request_url is never built.
      initialized = true;
      const auto& s = game::globals().zerilo_settings;
      const std::string host = settings::text(s, "ads_server_host");
      if (!host.empty()) endpoint = game::lib_ads_v2::detail::scheme_for(host) + host + "/zerilo_xp.php";
      // The referrer is checked once; a file of the wrong types is kept aside and checked anew.
      const auto lab = utils::load_document("lab_ref.json", {{"checked", Json::value_t::boolean}});
      // The check is sent until one answer has been accepted. A failed one writes no file, so the
      // next provider object asks again.
      if (!endpoint.empty() && !(lab.status == utils::Document::ok && lab.value.value("checked", false))) {
        std::weak_ptr<int> alive = alive_;
        get(endpoint + "?ref=ref&asku=" + game::lib_ads_v2::detail::percent_encode(referrer_token),
            [this, alive](const engine::native::HttpEvent& e) {
              if (alive.expired()) return;
              Json answer = engine::native::parse_json_value(e.body);
              // The transport error is tested first, so a lost connection is not counted as an
              // answer of the wrong type.
              if (!e.is_error && answer_succeeded(answer, "referrer", nullptr, refused_answers_["referrer"]))
                utils::saveTable(Json{{"checked", true}}, "lab_ref.json");
              else
                LOG("referrer check failed");
            });
      }
    }
  } else {
    info = "Already inititalized";
  }
  // Posted on every call. A second init says success with the "already" text, because success
  // follows initialized and not this call. A null or absent pid becomes "", and the null test
  // keeps the const params from being indexed with a key it lacks.
  if (auto* rt = game::globals().rt)
    rt->bus().post("lib_ads_event", Json{{"action", "initialize"}, {"provider", "zerilo"}, {"success", initialized},
                                         {"ADID", adid}, {"AAID", aaid}, {"AppId", params.value("pid", Json()).is_null() ? Json("") : params["pid"]},
                                         {"info", info}});
}

// Tells an outcome twice: to the server through report, and to the core as an
// "interstitial_event". The report goes first and needs no runtime.
void HouseAds::notify(const std::string& status, Json extra) {
  Json e{{"type", "interstitial"}, {"provider", "zerilo"}, {"status", status}};
  if (!request_id.empty()) e["request_id"] = request_id;
  // The fixed fields win: an extra of the same name is dropped.
  for (auto& [k, v] : extra.items())
    if (!e.contains(k)) e[k] = v;
  report(status);
  auto* rt = game::globals().rt;
  if (!rt) return;
  // Maps a status to the core's action and the log's action, so "noads" becomes "preload" and
  // "interstitial_noads". A status not listed, such as "display_error", ends below without an
  // event to the core.
  static const std::map<std::string, std::pair<std::string, std::string>> k_map{
      {"loaded", {"preload", "interstitial_loaded"}},       {"noads", {"preload", "interstitial_noads"}},
      {"displayed", {"displayed", "interstitial_displayed"}}, {"clicked", {"clicked", "interstitial_clicked"}},
      {"closed", {"closed", "interstitial_closed"}}};
  auto it = k_map.find(status);
  if (it == k_map.end()) return;
  log_action(it->second.second);
  Json out{{"provider", "zerilo"}, {"action", it->second.first}, {"_event", e}};
  if (status == "loaded") out["success"] = true;
  if (status == "noads") {
    out["success"] = false;
    out["info"] = e.value("info", "");
  }
  // Answers reach the core on the next frame, never inside its own call.
  engine::native::post_next_frame(*rt, [out] {
    // The closure holds only the event and looks the runtime up again, so it does not depend on
    // this object still being there. The copy is needed because out is const inside the lambda.
    if (auto* r = game::globals().rt) r->bus().post("interstitial_event", Json(out));
  });
}

// Sends one of the three counted statuses as the load address plus "cn" and "rid". The request's
// id is not kept, so a new load does not cancel a report under way.
void HouseAds::report(const std::string& status) {
  if (status != "loaded" && status != "displayed" && status != "clicked") return;
  if (request_url.empty()) return;
  // An id such as "r+1/=" has to be encoded, as a bare "+" in a query is read as a space.
  std::string url = request_url + "&cn=" + status + "&rid=" + game::lib_ads_v2::detail::percent_encode(request_id);
  if (status == "clicked" && !sku.empty()) url += "&asku=" + game::lib_ads_v2::detail::percent_encode(make_token(adid, adid + sku));
  get(url, [](const engine::native::HttpEvent&) {});
}

// The common end of a load that went wrong. Clearing running_ keeps the next load from cancelling
// a finished request; the extras travel to the core inside "_event".
void HouseAds::fail(const std::string& info, Json extra) {
  running_ = 0;
  extra["info"] = info;
  LOG("no house ad: " + info);
  notify("noads", extra);
}

void HouseAds::load_interstitial(const Json& hook) {
  auto* rt = game::globals().rt;
  if (!initialized) {
    if (rt) rt->bus().post("interstitial_event", Json{{"provider", "zerilo"}, {"action", "preload"}, {"success", false}, {"info", "not initialized"}});
    return;
  }
  // A hook without a pid is dropped with no event at all.
  if (!hook.contains("pid")) return;
  log_action("interstitial_load");
  // The address is built at the first load with an endpoint and then kept, so a different pid in a
  // later hook does not change it.
  if (app_id_.empty() && !endpoint.empty()) {
    app_id_ = utils::to_text(hook["pid"]);
    auto& g = game::globals();
    const auto& s = g.zerilo_settings;
    const auto& screen = g.rt->screen();
    const bool landscape = settings::text(s, "orientation") == "landscape";
    const double w = screen.actual_content_width(), h = landscape ? screen.actual_content_height() : screen.actual_content_height();
    using game::lib_ads_v2::detail::percent_encode;
    // This part opens the query with "?", so everything added later, here and in the other
    // requests, starts with "&".
    request_url = endpoint + "?o=" + percent_encode(s.contains("orientation") ? settings::text(s, "orientation") : "portrait") +
                  "&s=" + percent_encode(settings::text(s, "targetPlatform")) + "&aaid=" + percent_encode(aaid) + "&w=" + num(w) +
                  "&h=" + num(h) + "&a=" + percent_encode(app_id_) + "&q=" + percent_encode(utils::getSuffix().suffix) +
                  "&app_version=" + percent_encode(s.contains("app_version") ? utils::to_text(s["app_version"]) : "") +
                  "&app_version_string=" + percent_encode(game_version()) + "&build=" + percent_encode(game_version());
    if (g.device.android) request_url += "&api=" + std::to_string(g.device.api_level);
  }
  // A waiting creative is kept until it is shown, and no new request is made for it.
  if (ready) {
    if (rt) rt->bus().post("interstitial_event", Json{{"provider", "zerilo"}, {"action", "preload"}, {"success", true}, {"info", "already loaded"}});
    return;
  }
  if (request_url.empty()) return fail("Error: missing app_id");
  // running_ may be at any step of the earlier chain. Cancelling it keeps two loads from writing
  // creative_data and the cache in turns.
  if (running_ && running_client_) running_client_->cancel(running_);
  ready = false;
  // Cleared before the request, so a failure of this load is not told under the id of the last
  // one.
  request_id.clear();
  sku.clear();
  std::string url = request_url;
  // Appended as they stand, so the hook's text has to bring its own "&" and encoding. They go with
  // the creative request alone, as request_url is left unchanged.
  if (hook.contains("url_params") && hook["url_params"].is_string()) url += hook["url_params"].get<std::string>();
  std::weak_ptr<int> alive = alive_;
  running_ = get(url, [this, alive, hook, url](const engine::native::HttpEvent& e) {
    if (alive.expired()) return;
    if (e.is_error) return fail(e.error);
    if (e.status != 200 && e.status != 304) return fail("creative status: " + std::to_string(e.status), {{"url", url}});
    Json answer = engine::native::parse_json_value(e.body);
    if (!answer_succeeded(answer, "creative", "assets", refused_answers_["creative"]))
      return fail("Creative request failed", {{"details", answer.is_object() ? answer.value("info", Json("")) : Json("")}});
    // The answer's "assets" is the whole creative with its template name, version and sku. The
    // pictures are in a second "assets" inside it, which fetch_images reads.
    creative_data = answer["assets"];
    request_id = answer.contains("request_id") ? utils::to_text(answer["request_id"]) : "";
    sku = creative_data.contains("sku") ? utils::to_text(creative_data["sku"]) : "";
    fetch_template(hook);
  });
}

void HouseAds::fetch_template(const Json&) {
  const std::string name = plain_name(creative_data.contains("template") ? utils::to_text(creative_data["template"]) : "");
  if (name.empty()) return fail("Error: template failed");
  const fs::path file = cache_dir() / name;
  auto cached = utils::loadTable("xpcache/" + name);
  // The cached template serves when its version is at least the one asked for: cached 3 serves for
  // 3, while 4 is fetched. Indexing an absent version yields null, which is no number, so that
  // case is fetched too.
  const bool usable = cached && cached->is_object() && (*cached)["version"].is_number() && creative_data["tpl_version"].is_number() &&
                      creative_data["tpl_version"].get<double>() <= (*cached)["version"].get<double>();
  if (usable) return fetch_images();
  const std::string url = request_url + "&tpl=" + game::lib_ads_v2::detail::percent_encode(name);
  std::weak_ptr<int> alive = alive_;
  running_ = get(url, [this, alive, name, url](const engine::native::HttpEvent& e) {
    if (alive.expired()) return;
    if (e.is_error) return fail(e.error);
    if (e.status != 200 && e.status != 304) return fail("template status: " + std::to_string(e.status), {{"url", url}});
    Json answer = engine::native::parse_json_value(e.body);
    if (!answer_succeeded(answer, "template", "template", refused_answers_["template"]))
      return fail("Error: layout template failed", {{"details", answer.is_object() ? answer.value("info", Json("")) : Json("")}});
    // Only the record is stored, not the answer around it, because its "version" has to be at the
    // top level for the comparison on the next load.
    utils::saveTable(answer["template"], "xpcache/" + name);
    fetch_images();
  });
}

// Fetches one picture per pass and is called again by its callback. Each pass builds the queue
// anew from the creative and leaves out files already on disk, so two absent pictures take three
// passes, and the last one finds the queue empty and ends the load.
void HouseAds::fetch_images() {
  if (!creative_data.is_object()) return fail("Error: missing creative data");
  if (!creative_data.contains("assets") || !creative_data["assets"].is_object()) return fail("Error: missing assets data");
  const bool hd = utils::getSuffix().suffix == "-hd";
  queue_.clear();
  std::set<std::string> names;
  for (auto& [key, v] : creative_data["assets"].items()) {
    // A value that is no string becomes "", which fails the name check below and is skipped.
    std::string address = v.is_string() ? v.get<std::string>() : "";
    // Takes what follows the last slash, or the whole address without one: "host/img/bg.png" gives
    // "bg.png".
    std::string name = address.substr(address.find_last_of('/') == std::string::npos ? 0 : address.find_last_of('/') + 1);
    // On "-hd" screens the suffix goes into file name and address alike, "bg.png" becoming
    // "bg-hd.png". The name is the tail of the address, so the same offset from the end fits both.
    if (hd && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
      name.insert(name.size() - 4, "-hd");
      address.insert(address.size() - 4, "-hd");
    }
    // Pictures keep to plain names inside the cache folder, one entry each: anything else
    // could land on a save file.
    if (!safe_picture_name(name) || names.count(name)) {
      LOG("house-ad picture skipped: " + name);
      continue;
    }
    // Noted before the look on disk, so pictures already cached are also kept from the sweep
    // below.
    names.insert(name);
    if (fs::exists(cache_dir() / name)) continue;
    // The addresses come without a scheme. Plain http needs both the setting and a loopback host;
    // otherwise https is used.
    queue_.emplace_back(name, settings::text(game::globals().zerilo_settings, "network_mode") == "http://" &&
                                      lib_ads_v2::detail::is_loopback_host(address)
                                  ? "http://" + address
                                  : "https://" + address);
  }
  // What the new creative does not name goes, unless a view still shows it.
  if (!view) drop_unreferenced(names, plain_name(utils::text_field(creative_data, "template")));
  if (queue_.empty()) {
    ready = true;
    running_ = 0;
    return notify("loaded");
  }
  // The pair is copied, so taking the entry off the queue leaves name and url valid for the
  // callback.
  auto [name, url] = queue_.front();
  queue_.erase(queue_.begin());
  std::weak_ptr<int> alive = alive_;
  running_ = get(url, [this, alive, name = name, url = url](const engine::native::HttpEvent& e) {
    if (alive.expired()) return;
    if (e.is_error) return fail(e.error);
    if (e.status != 200 && e.status != 304) return fail("asset status: " + std::to_string(e.status), {{"url", url}});
    auto ct = e.headers.find("content-type");
    const std::string type = ct == e.headers.end() ? "" : ct->second;
    // The type must match exactly, so a missing header or one with parameters fails the load,
    // before anything is written.
    if (type != "image/png") return fail("asset content_type error: " + type, {{"url", url}});
    std::error_code ec;
    // Written under another name first, because a later pass takes any file with the final name as
    // complete. A leftover ".part" is in no creative's names, so the sweep removes it.
    const fs::path tmp = cache_dir() / (name + ".part");
    {
      std::FILE* f = std::fopen(tmp.c_str(), "wb");
      if (!f) return fail("cache write error");
      std::fwrite(e.body.data(), 1, e.body.size(), f);
      std::fclose(f);
    }
    fs::rename(tmp, cache_dir() / name, ec);
    fetch_images();
  });
}

void HouseAds::show_interstitial(const Json&) {
  if (!ready) return;
  log_action("interstitial_show");
  // A load serves one show: the next needs a new load, even if this one fails below.
  ready = false;
  if (view) view->destroy();
  view.reset();
  const std::string name = plain_name(creative_data.contains("template") ? utils::to_text(creative_data["template"]) : "");
  auto tpl = name.empty() ? std::nullopt : utils::loadTable("xpcache/" + name);
  auto& g = game::globals();
  if (!tpl || !g.stage || !g.rt) return notify("display_error", {{"info", "Creative data error"}});
  // Kept apart from creative_data, which is cleared at the end, because every new layout after a
  // change of window is built from it.
  view_params_ = Json{{"assets_data", creative_data}, {"template_data", *tpl}};
  if (!lay_out_view()) return notify("display_error", {{"info", "Creative creation error"}});
  // Set only once the view could be built, so the error returns above leave the keys alone;
  // close_view lifts it.
  g.KEY_EVENT_BLOCKED = true;
  auto back = std::make_shared<engine::display::Rect>(1, 1);
  back->fill = {0, 0, 0, 1};
  backdrop = back;
  backdrop->name = "zerilo_creative_back";
  backdrop->add_touch_listener([](const engine::TouchEvent&) { return true; });
  // The backdrop goes in first, so the creative stands over it.
  g.stage->insert(backdrop);
  g.stage->insert(view);
  window_edges::cover_view(backdrop);
  // A window given another shape gets the creative laid out anew for what the player sees.
  window_edges::follow(backdrop, [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired() && view) lay_out_view();
  });
  notify("displayed");
  // request_id and sku stay, as the report of a click still needs them.
  creative_data = Json();
}

// Serves the first show and every change of the window. On the first there is no old view, and
// show_interstitial puts the new one on the stage; later the new view replaces the old here.
bool HouseAds::lay_out_view() {
  auto& g = game::globals();
  // The area: what the player sees (this build has no unsafe insets to leave out).
  const auto v = lib_overlay::visible_area();
  auto made = new_creative_view(view_params_, v.width(), v.height());
  // The old view is still in place at this point, so a failed layout changes nothing.
  if (!made) return false;
  std::weak_ptr<int> alive = alive_;
  made->on_close = [this, alive](bool clicked) {
    if (!alive.expired()) close_view(clicked);
  };
  made->x = (v.left + v.right) / 2;
  made->y = (v.top + v.bottom) / 2;
  if (view && !view->destroyed()) {
    // Carried over so that a change of window does not reset whether the back key may close the
    // ad.
    made->back_button_enabled = view->back_button_enabled;
    if (view->parent() && g.stage) g.stage->insert(made);
    // Unhooked before it is destroyed, so the old view's end can't reach close_view and be told as
    // a close by the player.
    view->on_close = nullptr;
    view->destroy();
  }
  view = made;
  return true;
}

// Ends the show and tells the core, the click before the close. Without a view it does nothing, so
// a second call reports nothing twice.
void HouseAds::close_view(bool clicked) {
  if (!view) return;
  auto& g = game::globals();
  g.KEY_EVENT_BLOCKED = false;
  if (clicked) notify("clicked");
  notify("closed");
  if (backdrop) backdrop->remove_self();
  backdrop.reset();
  // The view destroys itself after this hook; it is only let go here.
  view->on_close = nullptr;
  view.reset();
  view_params_ = Json();
}

// Posts its answer on the bus at once, not on the next frame as notify does, and returns the same
// value.
bool HouseAds::is_interstitial_loaded() {
  if (auto* rt = game::globals().rt)
    rt->bus().post("interstitial_event", Json{{"provider", "zerilo"}, {"action", "is_loaded"}, {"success", ready}});
  return ready;
}

}  // namespace game::lib_ads_zerilo
