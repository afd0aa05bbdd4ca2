/*
 * Writes one byte's backslash escape into the caller's buffer and returns its length, 2 or 4,
 * adding no terminating zero.
 */
#include "cli/terminal_text.h"

namespace chazhao::terminal_detail {

std::size_t escape_byte(unsigned char byte, char* out) {
  out[0] = '\\';
  switch (byte) {
    case '\a':
      out[1] = 'a';
      return 2;
    case '\b':
      out[1] = 'b';
      return 2;
    case '\t':
      out[1] = 't';
      return 2;
    case '\v':
      out[1] = 'v';
      return 2;
    case '\f':
      out[1] = 'f';
      return 2;
    case '\r':
      out[1] = 'r';
      return 2;
    case '\n':
      out[1] = 'n';
      return 2;
    case '\\':
      out[1] = '\\';
      return 2;
    default:
      // Three digits are written even for small values, so a digit following in the text stays
      // distinct: 0x1B gives \033.
      out[1] = static_cast<char>('0' + (byte >> 6));
      out[2] = static_cast<char>('0' + ((byte >> 3) & 7));
      out[3] = static_cast<char>('0' + (byte & 7));
      return 4;
  }
}

}  // namespace chazhao::terminal_detail
