// The script parser's fuzz entry point: every line is a command or the first bad line's
// error, never a crash; a parsed script holds only finite numbers.
#include <cmath>

#include "engine/testing/fuzz.hpp"
#include "engine/testing/script.hpp"

namespace engine::testing::fuzz {

int script(const std::uint8_t* data, std::size_t size) {
  std::vector<ScriptCommand> cmds;
  auto err = parse_script(std::string(text_of(data, size)), cmds);
  if (err && err->line < 1) fail("script", "an error without its line number");
  for (const auto& c : cmds)
    for (double n : c.numbers)
      if (!std::isfinite(n)) fail("script", "a command kept a number that is not finite");
  return 0;
}

}  // namespace engine::testing::fuzz
