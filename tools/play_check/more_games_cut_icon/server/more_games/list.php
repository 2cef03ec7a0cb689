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
  }
 ]
}
