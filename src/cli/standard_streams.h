#pragma once

#include <string>

namespace chazhao {

// Standard input, output or error left closed by whoever started the companion: each gets a
// stand-in that fails every read or write there as a closed stream does ("Bad file
// descriptor"), so that no file the companion opens takes the stream's number and receives
// what was meant for the stream. Call first thing, before any file is opened.
void hold_closed_standard_streams();

// All of standard input, or the reason it could not be read to its end (an errno value, with
// what was read before it).
struct StandardInput {
  std::string text;
  int error = 0;
};
StandardInput read_standard_input();

}  // namespace chazhao
