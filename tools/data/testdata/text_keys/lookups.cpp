// Lookups of keys no table carries, and a key the code completes (not checked).
void f() {
  lang_text("wof_not_a_key");
  get_text("intf_" + currency);
  dialog_text("intf_free");
}
