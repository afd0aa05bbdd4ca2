/*
 * Prepares the process's standard descriptors and reads input to its end, using raw descriptor
 * calls whose failures are told apart by errno.
 */
#include "cli/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#ifndef _WIN32
#include <poll.h>
#endif

namespace chazhao {

void hold_closed_standard_streams() {
#ifndef _WIN32
  // Opened the other way round: a read of output, or a write of input, fails with EBADF.
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // A successful F_GETFD means the stream is open and stays untouched.
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    const int stand_in = ::open("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (stand_in >= 0 && stand_in != stream) {
      ::dup2(stand_in, stream);
      ::close(stand_in);
    }
  }
#endif
}

StandardInput read_standard_input() {
  StandardInput input;
  char buffer[1 << 16];
  while (true) {
    const auto got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      input.text.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) return input;
    if (errno == EINTR) continue;
#ifndef _WIN32
    // A non-blocking input with nothing ready is not at its end; poll waits without a time limit
    // instead of spinning.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{STDIN_FILENO, POLLIN, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
#endif
    input.error = errno;
    return input;
  }
}

}  // namespace chazhao
