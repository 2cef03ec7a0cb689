/*
 * Handles UTF-8 text by code point: counting, slicing, case change and repair. Text is decoded
 * through next and encoded through append, and both put U+FFFD in place of what they can't handle,
 * so malformed input gives marked output instead of a decoding error. Case change tries the offset
 * ranges, then the pair ranges, then a switch for single letters.
 */
#include "engine/util/utf8.hpp"

#include <utf8.h>

#include <cstdint>
#include <iterator>

namespace engine::util::utf8 {

namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one code point at [it, end); an invalid sequence gives U+FFFD and moves one byte.
char32_t next(std::string_view::const_iterator& it, std::string_view::const_iterator end) {
  auto start = it;
  try {
    return static_cast<char32_t>(::utf8::next(it, end));
  } catch (const ::utf8::exception&) {
    // Restarting one byte after start means each call moves on, so the callers' loops end. The
    // bytes E2 82 41 give U+FFFD twice and then 'A'.
    it = start + 1;
    return replacement;
  }
}

void append(std::string& out, char32_t c) {
  // The library's append throws for surrogates and for values above 0x10FFFF, so they are replaced
  // first.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement;
  ::utf8::append(static_cast<std::uint32_t>(c), std::back_inserter(out));
}

// Pairs laid out as upper at even, lower at odd code points (or the reverse) in [lo, hi].
bool in_pair_range(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

struct PairRange {
  char32_t lo, hi;
  bool upper_even;  // true: the upper case letter sits at the even code point
};
// The gaps matter: 0x0130, 0x0131, 0x0178 and 0x04C0 don't follow the pairing and are left to the
// switches.
constexpr PairRange pair_ranges[] = {
    {0x0100, 0x012F, true}, {0x0132, 0x0137, true}, {0x0139, 0x0148, false}, {0x014A, 0x0177, true},
    {0x0179, 0x017E, false}, {0x0200, 0x021F, true}, {0x0222, 0x0233, true}, {0x0460, 0x0481, true},
    {0x048A, 0x04BF, true}, {0x04C1, 0x04CE, false}, {0x04D0, 0x052F, true}, {0x1E00, 0x1E95, true},
    {0x1EA0, 0x1EFF, true},
};

struct OffsetRange {
  char32_t lo, hi;  // the upper case range
  int offset;       // lower = upper + offset
};
// 0x00D7 is left out on purpose of the range split: it is the multiplication sign, and adding 0x20
// would turn it into the division sign.
constexpr OffsetRange offset_ranges[] = {
    {0x0041, 0x005A, 0x20}, {0x00C0, 0x00D6, 0x20}, {0x00D8, 0x00DE, 0x20}, {0x0388, 0x038A, 37},
    {0x038E, 0x038F, 63},   {0x0391, 0x03A1, 0x20}, {0x03A3, 0x03AB, 0x20}, {0x0400, 0x040F, 0x50},
    {0x0410, 0x042F, 0x20}, {0x0531, 0x0556, 0x30}, {0xFF21, 0xFF3A, 0x20},
};

}  // namespace

char32_t to_lower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  for (const auto& r : offset_ranges)
    if (c >= r.lo && c <= r.hi) return c + r.offset;
  // In an upper_even range an even c is upper case: 0x0100 becomes 0x0101, while 0x0101 stays.
  for (const auto& r : pair_ranges)
    if (in_pair_range(c, r.lo, r.hi)) return ((c % 2 == 0) == r.upper_even) ? c + 1 : c;
  switch (c) {
    case 0x0130: return 'i';
    case 0x0178: return 0x00FF;
    case 0x0386: return 0x03AC;
    case 0x038C: return 0x03CC;
    case 0x04C0: return 0x04CF;
    default: return c;
  }
}

char32_t to_upper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  for (const auto& r : offset_ranges)
    if (c >= r.lo + r.offset && c <= r.hi + r.offset) return c - r.offset;
  for (const auto& r : pair_ranges)
    if (in_pair_range(c, r.lo, r.hi)) return ((c % 2 == 0) == r.upper_even) ? c : c - 1;
  // Some of these go one way: 0x03C2 becomes 0x03A3, which to_lower turns into 0x03C3. A letter
  // without an entry, such as 0x00DF, comes back unchanged.
  switch (c) {
    case 0x00B5: return 0x039C;
    case 0x00FF: return 0x0178;
    case 0x0131: return 'I';
    case 0x017F: return 'S';
    case 0x03AC: return 0x0386;
    case 0x03C2: return 0x03A3;
    case 0x03CC: return 0x038C;
    case 0x04CF: return 0x04C0;
    default: return c;
  }
}

bool is_valid(std::string_view s) { return ::utf8::is_valid(s.begin(), s.end()); }

std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (auto it = s.begin(); it != s.end();) out.push_back(next(it, s.end()));
  return out;
}

std::string from_code_points(const std::vector<char32_t>& cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t c : cps) append(out, c);
  return out;
}

std::string sanitize(std::string_view s) {
  if (is_valid(s)) return std::string(s);
  return from_code_points(code_points(s));
}

std::size_t length(std::string_view s) {
  std::size_t n = 0;
  for (auto it = s.begin(); it != s.end(); ++n) next(it, s.end());
  return n;
}

std::string sub(std::string_view s, long long i, long long j) {
  const auto cps = code_points(s);
  const long long n = static_cast<long long>(cps.size());
  // Positions count from 1 with both ends included, and negative ones count from the end. For
  // "hello", -3 and -1 become 3 and 5, giving "llo". Positions outside the text are then pulled
  // in, and an empty text always ends at i > j.
  if (i < 0) i = n + i + 1;
  if (j < 0) j = n + j + 1;
  if (i < 1) i = 1;
  if (j > n) j = n;
  if (i > j) return {};
  return from_code_points(std::vector<char32_t>(cps.begin() + (i - 1), cps.begin() + j));
}

std::string upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (auto it = s.begin(); it != s.end();) append(out, to_upper(next(it, s.end())));
  return out;
}

std::string lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (auto it = s.begin(); it != s.end();) append(out, to_lower(next(it, s.end())));
  return out;
}

std::vector<std::string> characters(std::string_view s) {
  std::vector<std::string> out;
  for (auto it = s.begin(); it != s.end();) {
    std::string one;
    append(one, next(it, s.end()));
    out.push_back(std::move(one));
  }
  return out;
}

std::string drop_last(std::string_view s) {
  // pop_back needs an element. Only one code point goes, so a letter followed by a combining
  // accent loses just the accent.
  if (s.empty()) return {};
  auto cps = code_points(s);
  cps.pop_back();
  return from_code_points(cps);
}

}  // namespace engine::util::utf8
