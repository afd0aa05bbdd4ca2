#include "platform/office/xml_plain_bytes.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chazhao {
namespace {

// What the scan must look at more closely: all other bytes are plain text or markup.
enum Kind : std::uint8_t { plain, special, refused };

constexpr std::array<std::uint8_t, 256> kinds = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = refused;
  table['\t'] = plain;
  table['\n'] = plain;
  // Markup needs no look here: the tree shows comments, CDATA sections, processing
  // instructions and declarations as nodes of their own.
  for (const unsigned char c : {'&', ']'}) table[c] = special;
  for (int c = 0x80; c < 0x100; ++c) table[c] = special;
  return table;
}();

// Whether any of the eight bytes at `p` is outside ASCII, below a space, '&' or ']'. Tabs and
// line feeds answer yes too and are then passed byte by byte.
bool needs_a_look(const unsigned char* p) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  // Exact as to whether some byte matches once no byte has its high bit set, and a byte
  // that has it answers yes by itself.
  const auto has_zero = [&](std::uint64_t v) { return (v - ones) & ~v; };
  const std::uint64_t below_space = (word - ones * 0x20) & ~word;
  return ((word | below_space | has_zero(word ^ (ones * '&')) | has_zero(word ^ (ones * ']'))) &
          highs) != 0;
}

// Steps over the bytes at `u` while none of them needs a look, sixteen or eight at a time,
// and stops at most a few bytes before `end`, or at a byte that needs one.
const unsigned char* skip_plain_run(const unsigned char* u, const unsigned char* end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i bracket = _mm_set1_epi8(']');
  while (end - u >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
    // Compared as signed bytes, those from 0x80 up are below a space as well.
    const __m128i marked = _mm_or_si128(
        _mm_cmplt_epi8(bytes, space),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), _mm_cmpeq_epi8(bytes, bracket)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(marked));
    if (mask != 0) return u + std::countr_zero(mask);
    u += 16;
  }
#endif
  while (end - u >= 8 && !needs_a_look(u)) u += 8;
  return u;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

bool is_xml_char(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the UTF-8 character at `p` that XML allows, or 0. `end` bounds the read.
std::size_t utf8_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  const std::size_t left = static_cast<std::size_t>(end - p);
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && is_continuation(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !is_continuation(p[1]) || !is_continuation(p[2])) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;                   // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;                  // a surrogate
    if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !is_continuation(p[1]) || !is_continuation(p[2]) || !is_continuation(p[3])) {
      return 0;
    }
    if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// The character a reference at `p` (on its '&') stands for, and its length through ';'.
struct Reference {
  std::uint32_t character = 0;
  std::size_t length = 0;  // 0: not a reference expat accepts
};

Reference reference_at(const char* p, const char* end) {
  const std::string_view rest(p, static_cast<std::size_t>(end - p));
  static constexpr std::pair<std::string_view, char> entities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  if (rest.size() < 2) return {};
  if (rest[1] != '#') {
    for (const auto& [name, character] : entities) {
      if (rest.starts_with(name)) {
        return {static_cast<std::uint32_t>(static_cast<unsigned char>(character)), name.size()};
      }
    }
    return {};
  }
  const bool hex = rest.size() > 2 && rest[2] == 'x';
  std::size_t i = hex ? 3 : 2;
  const std::size_t first_digit = i;
  std::uint32_t value = 0;
  for (; i < rest.size() && i - first_digit < 8; ++i) {
    const char c = rest[i];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * (hex ? 16 : 10) + digit;
  }
  // More than eight digits are left to expat, which refuses what passes U+10FFFF.
  if (i == first_digit || i >= rest.size() || rest[i] != ';' || !is_xml_char(value)) return {};
  return {value, i + 1};
}

std::size_t put_utf8(std::uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Skips an XML declaration as office programs write it; nullptr for any other.
const char* skip_declaration(const char* p, const char* end) {
  auto skip_space = [&] {
    const char* from = p;
    while (p < end && is_space(*p)) ++p;
    return p != from;
  };
  auto take = [&](std::string_view word) {
    if (static_cast<std::size_t>(end - p) < word.size() ||
        std::memcmp(p, word.data(), word.size()) != 0) {
      return false;
    }
    p += word.size();
    return true;
  };
  // name S? = S? "value" with either quote. expat takes an encoding's name without regard to
  // case, and "yes" or "no" only as written: a standalone="YES" that passed here was read from
  // a small part and refused in a large one.
  enum Case { exact, any_case };
  auto take_pair = [&](std::string_view name, std::initializer_list<std::string_view> values,
                       Case compare) {
    const char* start = p;
    if (!take(name)) return false;
    skip_space();
    if (!take("=")) return (p = start), false;
    skip_space();
    if (p == end || (*p != '"' && *p != '\'')) return (p = start), false;
    const char quote = *p++;
    for (const std::string_view value : values) {
      if (static_cast<std::size_t>(end - p) <= value.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < value.size(); ++i) {
        const char c =
            compare == any_case && p[i] >= 'A' && p[i] <= 'Z' ? static_cast<char>(p[i] + 32) : p[i];
        if (c != value[i]) same = false;
      }
      if (same && p[value.size()] == quote) {
        p += value.size() + 1;
        return true;
      }
    }
    p = start;
    return false;
  };
  if (!take("<?xml") || !skip_space() || !take_pair("version", {"1.0"}, exact)) return nullptr;
  const char* mark = p;
  if (skip_space() && take_pair("encoding", {"utf-8"}, any_case)) {
    mark = p;
  } else {
    p = mark;
  }
  if (!(skip_space() && take_pair("standalone", {"yes", "no"}, exact))) p = mark;
  skip_space();
  return take("?>") ? p : nullptr;
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':';
}

}  // namespace

bool is_plain_xml(std::string_view bytes) {
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  const char* p = begin;
  if (bytes.starts_with("\xEF\xBB\xBF")) p += 3;
  if (std::string_view(p, static_cast<std::size_t>(end - p)).starts_with("<?")) {
    p = skip_declaration(p, end);
    if (p == nullptr) return false;
  }
  while (p < end && is_space(*p)) ++p;
  // The root's start tag, and its name.
  if (p + 1 >= end || *p != '<' || !is_name_char(p[1])) return false;
  const char* root_name = p + 1;
  std::size_t root_length = 0;
  while (root_name + root_length < end && is_name_char(root_name[root_length])) ++root_length;
  const char* body = p;

  // The last tag is the root's end tag, and only white space follows it.
  const char* tail = end;
  while (tail > body && is_space(tail[-1])) --tail;
  if (tail == body || tail[-1] != '>') return false;
  const char* last_tag = tail - 1;
  while (last_tag > body && *last_tag != '<') --last_tag;
  if (last_tag == body) return false;
  const std::string_view end_tag(last_tag, static_cast<std::size_t>(tail - last_tag));
  if (end_tag.size() < root_length + 3 || end_tag[1] != '/' ||
      end_tag.substr(2, root_length) != std::string_view(root_name, root_length)) {
    return false;
  }
  for (std::size_t i = root_length + 2; i + 1 < end_tag.size(); ++i) {
    if (!is_space(end_tag[i])) return false;
  }

  const auto* u = reinterpret_cast<const unsigned char*>(body);
  const auto* u_end = reinterpret_cast<const unsigned char*>(tail);
  while (u < u_end) {
    // Many bytes at a time while none of them needs a look: the scan took a tenth of a
    // sheet's time byte by byte.
    u = skip_plain_run(u, u_end);
    // The bytes are followed by a NUL, which is refused: no bound check in the loop.
    while (kinds[*u] == plain) ++u;
    if (u >= u_end) break;
    const unsigned char c = *u;
    if (kinds[c] == refused) return false;
    if (c >= 0x80) {
      // A run of characters beyond ASCII (Chinese text) is checked in one go, three-byte
      // characters inside the planes of CJK ideographs without the general check.
      do {
        if (*u >= 0xE1 && *u <= 0xEC && u_end - u >= 3 && is_continuation(u[1]) &&
            is_continuation(u[2])) {
          u += 3;
          continue;
        }
        const std::size_t length = utf8_length(u, u_end);
        if (length == 0) return false;
        u += length;
      } while (u < u_end && *u >= 0x80);
    } else if (c == ']') {
      if (u[1] == ']' && u[2] == '>') return false;
      ++u;
    } else {  // '&'
      const Reference reference =
          reference_at(reinterpret_cast<const char*>(u), reinterpret_cast<const char*>(u_end));
      if (reference.length == 0) return false;
      u += reference.length;
    }
  }
  return true;
}

std::size_t decode_xml_text_in_place(char* text, bool attribute) {
  char* out = text;
  const char* in = text;
  const char* end = text + std::strlen(text);
  while (in < end) {
    const char c = *in;
    if (c == '&') {
      const Reference reference = reference_at(in, end);
      if (reference.length == 0) {  // not reached for a plain part: kept as written
        *out++ = *in++;
        continue;
      }
      in += reference.length;
      out += put_utf8(reference.character, out);
    } else {
      *out++ = attribute && (c == '\t' || c == '\n') ? ' ' : c;
      ++in;
    }
  }
  *out = '\0';
  return static_cast<std::size_t>(out - text);
}

}  // namespace chazhao
