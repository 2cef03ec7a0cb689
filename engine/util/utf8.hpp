#pragma once
// UTF-8 text functions: lengths, positions and sub-strings count characters (code points),
// never bytes. Positions are 1-based and a negative position counts from the end, as the
// game's scripts were written (-1 is the last character). Invalid byte sequences are read
// as U+FFFD, so no function fails on bad input.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::util::utf8 {

bool is_valid(std::string_view s);
// The text with every invalid sequence replaced by U+FFFD.
std::string sanitize(std::string_view s);

std::size_t length(std::string_view s);
// Characters i..j (inclusive, 1-based, negative from the end); empty when the range is empty.
std::string sub(std::string_view s, long long i, long long j = -1);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Each character as its own UTF-8 text.
std::vector<std::string> characters(std::string_view s);
std::vector<char32_t> code_points(std::string_view s);
std::string from_code_points(const std::vector<char32_t>& cps);
// The text without its last character (text fitting drops one character at a time).
std::string drop_last(std::string_view s);

// Simple one-to-one case mapping of one code point (Latin, Greek, Cyrillic, Armenian).
char32_t to_upper(char32_t c);
char32_t to_lower(char32_t c);

}  // namespace engine::util::utf8
