#include "platform/extended_utf8.h"
#include "platform/path_text.h"

namespace chazhao {

namespace {

// A raw byte that cannot stay as it is becomes U+DC00 + byte, kept in the three-byte form
// of that surrogate: ED B0..B3 xx. Only the bytes 0x01..0x1F, 0x5C and 0x80..0xFF are ever
// escaped.
void append_escaped_byte(std::string& out, unsigned char byte) {
  append_extended_utf8(out, char32_t{0xDC00u + byte});
}

// A surrogate form in a name's own bytes is not valid UTF-8 on Linux; escaping it byte by
// byte keeps it apart from the escapes, which is what makes the mapping reversible.
bool is_surrogate_form(std::string_view bytes, std::size_t pos) {
  return static_cast<unsigned char>(bytes[pos]) == 0xED &&
         static_cast<unsigned char>(bytes[pos + 1]) >= 0xA0;
}

// Windows forbids the backslash (its separator) and the control characters in names; keeping
// them out of program text keeps every result one line that opens what it shows.
bool is_escaped_ascii(unsigned char byte) {
  return byte == '\\' || (byte >= 0x01 && byte <= 0x1F);
}

}  // namespace

bool name_needs_no_mapping(std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_escaped_ascii(byte) || byte >= 0x80) return false;
  }
  return true;
}

std::string name_from_bytes(std::string_view bytes) {
  if (name_needs_no_mapping(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    if (byte < 0x80) {
      if (is_escaped_ascii(byte)) {
        append_escaped_byte(out, byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++pos;
      continue;
    }
    const std::size_t length = extended_utf8_sequence_length(bytes, pos);
    if (length == 0 || (length == 3 && is_surrogate_form(bytes, pos))) {
      append_escaped_byte(out, byte);
      ++pos;
    } else {
      out.append(bytes.substr(pos, length));
      pos += length;
    }
  }
  return out;
}

std::string bytes_from_name(std::string_view name) {
  if (name.find('\xED') == std::string_view::npos) return std::string(name);
  std::string out;
  out.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    if (pos + 2 < name.size() && name[pos] == '\xED') {
      const auto second = static_cast<unsigned char>(name[pos + 1]);
      const auto third = static_cast<unsigned char>(name[pos + 2]);
      const bool continuation = (third & 0xC0) == 0x80;
      // ED B2 80 .. ED B3 BF: the escaped bytes 0x80..0xFF; ED B1 9C: the escaped backslash;
      // ED B0 81 .. ED B0 9F: the escaped control bytes.
      const bool high_byte = continuation && (second == 0xB2 || second == 0xB3);
      const bool backslash = second == 0xB1 && third == 0x9C;
      const bool control_byte = second == 0xB0 && third >= 0x81 && third <= 0x9F;
      if (high_byte || backslash || control_byte) {
        out += static_cast<char>(((second & 0x03) << 6) | (third & 0x3F));
        pos += 3;
        continue;
      }
    }
    out += name[pos];
    ++pos;
  }
  return out;
}

std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path(bytes_from_name(text));
}

std::string text_from_path(const std::filesystem::path& path) {
  return name_from_bytes(path.native());
}

}  // namespace chazhao
