#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chazhao {

// Text bound for a terminal with its control characters shown instead of obeyed, as ls shows
// names: a file name holding ESC ] 0 ; ... BEL would otherwise retitle or recolour the user's
// terminal. The C0 controls (except the line break that ends each line), DEL and the C1
// controls U+0080..U+009F become backslash escapes, byte by byte: \a \b \t \v \f \r, and
// \ooo in octal for the others. Everything else, the surrogate forms of odd name bytes
// included, stays as it is.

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
    if (!c1 && !is_control(byte)) continue;
    if (pos > kept) put(text.substr(kept, pos - kept));
    char escape[8];
    std::size_t length = escape_byte(byte, escape);
    if (c1) length += escape_byte(static_cast<unsigned char>(text[++pos]), escape + length);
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
