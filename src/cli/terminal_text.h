#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chazhao {

// Text bound for a terminal with its control characters shown instead of obeyed, as ls shows
// names: a file name holding ESC ] 0 ; ... BEL would otherwise retitle or recolour the user's
// terminal. The C0 controls (except the line break that ends each line), DEL and the C1
// controls U+0080..U+009F become backslash escapes, byte by byte: \a \b \t \v \f \r, and
// \ooo in octal for the others. The name bytes a listing keeps as U+DC01..U+DC1F, U+DC5C and
// U+DC80..U+DCFF (a control byte, a backslash, a byte that is not UTF-8) are shown as the
// escape of the byte itself: a line break in a name as \n, a backslash as \\, 0xFF as \377.
// Everything else stays as it is.

namespace terminal_detail {

inline bool is_control(unsigned char byte) {
  return (byte < 0x20 && byte != '\n') || byte == 0x7F;
}

// U+0080..U+009F in UTF-8 is C2 80 .. C2 9F; some terminals take U+009B for ESC [.
inline bool is_c1_control(std::string_view text, std::size_t pos) {
  return static_cast<unsigned char>(text[pos]) == 0xC2 && pos + 1 < text.size() &&
         static_cast<unsigned char>(text[pos + 1]) >= 0x80 &&
         static_cast<unsigned char>(text[pos + 1]) <= 0x9F;
}

// The escape of one byte, in `out` (room for 4); returns its length.
std::size_t escape_byte(unsigned char byte, char* out);

// The name byte whose kept form (ED B0..B3 xx) stands at `pos`, or -1 where there is none.
inline int kept_name_byte(std::string_view text, std::size_t pos) {
  if (static_cast<unsigned char>(text[pos]) != 0xED || pos + 2 >= text.size()) return -1;
  const auto second = static_cast<unsigned char>(text[pos + 1]);
  const auto third = static_cast<unsigned char>(text[pos + 2]);
  if (second < 0xB0 || second > 0xB3 || (third & 0xC0) != 0x80) return -1;
  const int byte = ((second & 0x03) << 6) | (third & 0x3F);
  return (byte >= 0x01 && byte <= 0x1F) || byte == '\\' || byte >= 0x80 ? byte : -1;
}

}  // namespace terminal_detail

// Hands the escaped text to `put` in consecutive pieces, allocating nothing: the runs that
// stay are views into `text` itself. The companion writes with it even when memory ran out.
template <typename Put>
void escape_for_terminal(std::string_view text, Put&& put) {
  using namespace terminal_detail;
  std::size_t kept = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    const bool c1 = is_c1_control(text, pos);
    const int name_byte = byte == 0xED ? kept_name_byte(text, pos) : -1;
    if (!c1 && !is_control(byte) && name_byte < 0) continue;
    if (pos > kept) put(text.substr(kept, pos - kept));
    char escape[8];
    std::size_t length = 0;
    if (name_byte >= 0) {
      length = escape_byte(static_cast<unsigned char>(name_byte), escape);
      pos += 2;
    } else {
      length = escape_byte(byte, escape);
      if (c1) length += escape_byte(static_cast<unsigned char>(text[++pos]), escape + length);
    }
    put(std::string_view(escape, length));
    kept = pos + 1;
  }
  if (text.size() > kept) put(text.substr(kept));
}

inline std::string terminal_text(std::string_view text) {
  std::string out;
  escape_for_terminal(text, [&](std::string_view piece) { out += piece; });
  return out;
}

}  // namespace chazhao
