{"a": "tolvy", "eu": 0, "uh": 24, "tba": 60, "h": "change_scene,minigame_exit",
 "s": {"play": [{"p": "zerilo", "pid": "tolvy", "pr": 1, "ty": "interstitial", "s": 1, "cap": 3, "v": 2},
                {"p": "admob", "pid": "tolvy-banner-app", "sid": "tolvy-banner-top", "pr": 1, "ty": "banner", "v": 2}]}}
