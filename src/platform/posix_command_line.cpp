/*
 * Copies the arguments, program name included, as the system gave them.
 */
#include "platform/command_line.h"

namespace chazhao {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace chazhao
