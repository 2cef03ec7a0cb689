{
 "version": 2,
 "games": [
  {
   "app_id": 101,
   "app_name": "Moon Bakery",
   "url_icon": "/icons/game_1.png",
   "url_icon_hd": "/icons/game_1-hd.png",
   "url_store": "play.google.com/store/apps/details?id=com.tolvy.game1"
  },
  {
   "app_id": 102,
   "app_name": "Pebble Run",
   "url_icon": "/icons/game_2.png",
   "url_icon_hd": "/icons/game_2-hd.png",
   "url_store": "play.google.com/store/apps/details?id=com.tolvy.game2"
  },
  {
   "app_id": 103,
   "app_name": "Cloud Sheep",
   "url_icon": "/icons/game_3.png",
   "url_icon_hd": "/icons/game_3-hd.png",
   "url_store": "play.google.com/store/apps/details?id=com.tolvy.game3"
  },
  {
   "app_id": 104,
   "app_name": "Lantern Bay",
   "url_icon": "/icons/game_4.png",
   "url_icon_hd": "/icons/game_4-hd.png",
   "url_store": "play.google.com/store/apps/details?id=com.tolvy.game4"
  },
  {
   "app_id": 105,
   "app_name": "Tiny Tractor",
   "url_icon": "/icons/game_5.png",
   "url_icon_hd": "/icons/game_5-hd.png",
   "url_store": "play.google.com/store/apps/details?id=com.tolvy.game5"
  },
  {
   "app_id": 106,
   "app_name": "Honey Hop",
   "url_icon": "/icons/game_6.png",
   "url_icon_hd": "/icons/game_6-hd.png",
   "url_store": "play.google.com/store/apps/details?id=com.tolvy.game6"
  },
  {
   "app_id": 107,
   "app_name": "Snow Fort",
   "url_icon": "/icons/game_7.png",
   "url_icon_hd": "/icons/game_7-hd.png",
   "url_store": "play.google.com/store/apps/details?id=com.tolvy.game7"
  }
 ]
}
