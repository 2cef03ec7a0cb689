// The constant false condition means go returns without calling d::run.
void e::go() {
  if (false) d::run();
}
