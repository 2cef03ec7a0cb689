// The shelf shops' shared frame: wall, shelves, scroll view, bag and its drag, the opening, and
// the video offer's listener and answer.
#include "game/interface/shop_shelves.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/interface/shop_overlay.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"

namespace game::home_lib_interface {

// Supplies the frame a shelf shop is built on; the concrete shop adds its items through the
// virtual `build`, `start`, `bag_held` and `rewarded_video_event`. `build_wall` comes first
// because it makes the layers that `build_bag` and `make_shelves` insert into. `keep_in_view` and
// `roll_in` then need both the bag and the scroll view, which they reach through `bag_` and
// `shelves_`. Video events arrive through `listen_videos`, while `answer_video` starts a video and
// leaves its id in `video_offer_`, by which `destroy` recognises the callback as its own.
bool shelf_video_offers_on(const char* enabled_key) {
  auto& g = game::globals();
  const Json enabled = constants::get(enabled_key);
  const bool on = enabled.is_boolean() ? enabled.get<bool>() : true;
  return on && (settings::flag(g.zerilo_settings, "showAds") || settings::flag(g.zerilo_settings, "force_show_rewarded")) &&
         utils::is_true(g.session, "show_video");
}

// `make` is moved into the scene's factory and runs once per opening, so no state carries over
// from one shop object to the next. `build` comes before `start` so that `start` can rely on the
// parts being there.
void register_shelf_shop(engine::scene::SceneManager& composer, const std::string& scene, const std::string& words,
                         std::function<std::shared_ptr<ShelfShop>()> make) {
  register_shop_overlay(composer, {scene, words,
                                   [make = std::move(make)] {
                                     auto shop = make();
                                     shop->build();
                                     shop->start();
                                     return std::static_pointer_cast<lib_object::LibObject>(shop);
                                   },
                                   nullptr, nullptr, nullptr, true});
}

// Both ids are set back to 0 once dealt with, so a second call finds nothing to remove. The
// callback is cleared only when its id equals `video_offer_`; one set by somebody else stays in
// place.
void ShelfShop::destroy() {
  if (listener_ && game::globals().rt) game::globals().rt->bus().remove(listener_);
  listener_ = 0;
  // A video still playing has nobody to reward any more.
  if (auto h = main_interface(); h && video_offer_ && h->video_callback.id == video_offer_) {
    h->video_callback.clear();
    h->video_callback.on_destroy_nil = true;
  }
  video_offer_ = 0;
  LibObject::destroy();
}

void ShelfShop::build_wall(const Look& look, window_edges::Objects& edges) {
  const ShopScreen s = shop_screen();
  for (const char* l : {"back", "middle", "front", "interface"}) add_layer(l)->name = l;
  auto& back = layers["back"];
  // The wall and the shelves span the view; they stand about the view's middle down.
  auto wall = new_image({{"image", look.wall}, {"width", s.width}, {"height", 360}, {"x", s.cx}, {"y", s.cy}}, back.get());
  wall->name = "background";
  edges.spanning.push_back(wall);
  edges.middle.push_back(wall);
  auto pattern = std::make_shared<engine::display::Rect>(704, 360);
  pattern->name = "pattern";
  pattern->x = s.cx;
  pattern->y = s.cy;
  // The tile is given as a share of the rect's width and height. 96 units make about 0.136 of 704
  // and 0.267 of 360, which keeps the tile square on a rect that is not.
  pattern->image_fill = engine::display::ImageFill{look.pattern, true, look.tile / 704, look.tile / 360};
  pattern->fill = look.tint;
  pattern->blend = look.blend;
  pattern->alpha = look.alpha;
  back->insert(pattern);
  // The pattern joins `middle` but not `spanning`, unlike the wall and the shelves.
  edges.middle.push_back(pattern);
  for (double dy : {-27.0, 78.0}) {
    auto shelf = new_image({{"image", look.shelf}, {"width", s.width}, {"height", 46}, {"x", s.cx}, {"y", s.cy + dy}}, back.get());
    shelf->name = "shelf";
    edges.spanning.push_back(shelf);
    edges.middle.push_back(shelf);
  }
}

lib_object::GroupPtr ShelfShop::build_bag(const std::string& name) {
  const ShopScreen s = shop_screen();
  bag_ = std::make_shared<engine::display::Group>();
  bag_->name = name;
  bag_->x = s.cx;
  bag_->y = s.cy + 175;
  new_image({{"image", "images/shop/ui/bag_back.png"}, {"width", 130}, {"height", 88}}, bag_.get())->name = "bag_back";
  bag_front = new_image({{"image", "images/shop/ui/bag_front.png"}, {"width", 130}, {"height", 88}}, bag_.get());
  bag_front->name = "bag_front";
  layers["front"]->insert(bag_);
  // The listener holds a raw `this`, so the weak pointer is tested first; `destroyed()` may be
  // called only while the object still exists.
  bag_front->add_touch_listener([this, life = weak_from_this()](const engine::TouchEvent& e) {
    if (life.expired() || destroyed()) return true;
    return drag_bag(e);
  });
  return bag_;
}

std::shared_ptr<engine::widgets::ScrollView> ShelfShop::make_shelves(const engine::widgets::ScrollViewOptions& o, double y) {
  shelves_ = engine::widgets::ScrollView::make(engine::widgets::Context(*game::globals().rt, lib_object::tweens()), o);
  shelves_->name = o.id;
  shelves_->x = shop_screen().left;
  shelves_->y = y;
  layers["middle"]->insert(shelves_);
  return shelves_;
}

// `edges` comes in with what `build_wall` put there. The scroll view and the bag are added as they
// stand now, so `make_shelves` and `build_bag` must have run.
void ShelfShop::keep_in_view(window_edges::Objects edges) {
  // The shelves' scroll view stands from the view's left edge across and goes down with the
  // middle, as the bag does.
  edges.across.push_back(shelves_);
  edges.spanning.push_back(shelves_);
  edges.down_by_middle.push_back(shelves_);
  edges.middle.push_back(bag_);
  window_edges::keep(shared_from_this(), std::move(edges));
}

// The shelves start at -100 and roll for 900 after a delay of 10, so they rest at 910. The bag
// waits 1200 and slides for 750, so `standing` runs at about 1950, well after the shelves have
// stopped.
void ShelfShop::roll_in(double to, std::function<void()> standing) {
  const ShopScreen s = shop_screen();
  shelves_->scroll_to_position(-100, std::nullopt, 0);
  timers.set("shelves", lib_object::timers().after(10, guard([this, to](const engine::TimerEvent&) {
                                                     sounds::play_sound("shop_shelves");
                                                     shelves_->scroll_to_position(to, std::nullopt, 900);
                                                   })));
  // The bag starts 150 units beyond the view's right edge, more than half its width of 130, so
  // none of it shows before the slide.
  bag_->x = s.left + s.width + 150;
  engine::tween::Params p(750, "outBack");
  p.delay = 1200;
  p.on_complete = guard(std::move(standing));
  transitions.set("bag_in", lib_object::tweens().to(bag_, {{"x", s.cx}}, p));
}

bool ShelfShop::drag_bag(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (bag_held(e)) return true;
  const ShopScreen s = shop_screen();
  if (e.phase == TouchPhase::began) {
    bag_front->set_focus(e.id);
    // Keeping the distance to the finger stops the bag from jumping to it. With the bag at 300 and
    // the finger at 320 the offset is -20, and a move to 350 puts the bag at 330.
    drag_offset_ = bag_->x - e.x;
    dragging_ = true;
  } else if (e.phase == TouchPhase::moved && dragging_) {
    // The bag's centre stays 50 units inside either edge: a view from 0 to 640 lets it go from 50
    // to 590.
    bag_->x = std::clamp(e.x + drag_offset_, s.left + 50, s.left + s.width - 50);
  } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    bag_front->release_focus(e.id);
    dragging_ = false;
  }
  return true;
}

// The offer is copied before its currency is changed, so the caller's entry keeps its own. Items
// already in `list` move up by one index.
void ShelfShop::offer_first(std::vector<Json>& list, const std::optional<Json>& offer) {
  if (!offer) return;
  Json copy = *offer;
  copy["currency"] = "video";
  list.insert(list.begin(), copy);
}

void ShelfShop::listen_videos() {
  rewarded_video_event({{"action", "preload"}});
  auto& bus = game::globals().rt->bus();
  // Calling this again replaces the earlier listener, so an event is not handled twice.
  if (listener_) bus.remove(listener_);
  listener_ = bus.add("rewarded_video_event", [this, life = weak_from_this()](Json& e) {
    if (!life.expired() && !destroyed()) rewarded_video_event(e);
  });
}

void ShelfShop::answer_video(const Json& event, const std::string& placement, const std::function<std::uint64_t()>& next_id,
                             std::function<void()> rewarded) {
  auto h = main_interface();
  if (!h) return;
  // The dialog closes whatever the answer was; answers other than "start_video" end here.
  h->show_reward_for_video_dialog(false);
  if (utils::text_field(event.value("target", Json::object()), "button_name") != "start_video") return;
  auto& g = game::globals();
  if (utils::is_true(g.session, "show_video") && g.lib_ads && g.lib_ads->is_video_ready(placement)) {
    h->video_callback.clear();
    // The reward needs both the end of playback and its success, so a video broken off pays
    // nothing. The callback is in place before `show_video`, ready for the first event.
    h->video_callback.fn = guard([rewarded = std::move(rewarded)](const Json& e) {
      if (utils::text_field(e, "action") == "playback_ended" && utils::is_true(e, "success")) rewarded();
    });
    h->video_callback.id = video_offer_ = next_id();
    // `forced` is false here, which greys the video items while this video is being shown.
    rewarded_video_event({{"action", "preload"}}, false);
    g.lib_ads->show_video(placement);
  } else {
    h->show_watch_video_dialog("true", nullptr, 0, "", "coins");
    h->show_watch_video_dialog("set_error");
  }
}

}  // namespace game::home_lib_interface
