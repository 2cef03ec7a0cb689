// Plays two fixed sounds, then one named after n: integer 3 gives "key_w_3".
void touch() {
  sounds::play_sound("door_open");
  sounds::play_sound("heart_done");
  sounds::play_sound("key_w_" + std::to_string(n));
}
