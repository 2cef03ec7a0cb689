#pragma once
// Entry points for the mutation driver (tools/fuzz). Each takes one input, runs a parser
// (and what uses its result) over it, and answers 0. A fault is an abort: a sanitizer's
// report, or `fail` when an entry point finds a promise of the parser broken.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::testing::fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Reports a broken promise with the input's target name and aborts.
[[noreturn]] void fail(const char* target, const std::string& what);

// The script parser.
int script(const std::uint8_t* data, std::size_t size);
// The skeleton document and clip readers.
int skeleton_read(const std::uint8_t* data, std::size_t size);
// A skeleton read from the input, posed by every clip at odd times and stepped by its state.
int skeleton_pose(const std::uint8_t* data, std::size_t size);
// The JSON document parser and the writer over what it accepts.
int json_document(const std::uint8_t* data, std::size_t size);

}  // namespace engine::testing::fuzz
