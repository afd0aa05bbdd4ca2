#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/little_endian.h"

// The one-byte codes of the index file and the limits the writer works to. The stream is a
// small stack machine: texts and lists are pushed, lists are filled by appends, three values
// make a record, and every stored value takes the next memo number.
namespace chazhao::index_code {

inline constexpr unsigned char version = 0x80;  // followed by version_number
inline constexpr unsigned char version_number = 4;
inline constexpr unsigned char frame = 0x95;  // 8-byte length of the bytes that follow in it
inline constexpr unsigned char empty_list = 0x5D;
inline constexpr unsigned char memo_store = 0x94;
inline constexpr unsigned char mark = 0x28;
inline constexpr unsigned char append_many = 0x65;
inline constexpr unsigned char append_one = 0x61;
inline constexpr unsigned char triple = 0x87;
inline constexpr unsigned char short_text = 0x8C;       // 1-byte length
inline constexpr unsigned char text = 0x58;             // 4-byte length
inline constexpr unsigned char long_text = 0x8D;        // 8-byte length
inline constexpr unsigned char memo_fetch = 0x68;       // 1-byte memo number
inline constexpr unsigned char long_memo_fetch = 0x6A;  // 4-byte memo number
inline constexpr unsigned char stop = 0x2E;

// A frame is closed before the next text, list or record once it holds this many bytes;
// a text at least this long is written outside any frame.
inline constexpr std::size_t frame_size_target_bytes = 65536;
// A frame holding fewer bytes than this is written without its header.
inline constexpr std::size_t frame_size_min_bytes = 4;
inline constexpr std::size_t frame_header_bytes = 9;
// Longer lists are written in runs of at most this many elements.
inline constexpr std::size_t append_run_elements = 1000;

// Every length and memo number is little-endian.
using chazhao::read_le;

}  // namespace chazhao::index_code
