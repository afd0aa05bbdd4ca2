#include "platform/file_reading.h"

#include <utility>

namespace chazhao {

// Moving hands the handle or the memory over; each platform's file says how they are given
// back.

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : handle(std::exchange(other.handle, -1)), size(other.size), state(other.state) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  std::swap(handle, other.handle);
  std::swap(size, other.size);
  std::swap(state, other.state);
  return *this;
}

ReservedBytes::ReservedBytes(ReservedBytes&& other) noexcept
    : data(std::exchange(other.data, nullptr)), size(std::exchange(other.size, 0)) {}

ReservedBytes& ReservedBytes::operator=(ReservedBytes&& other) noexcept {
  std::swap(data, other.data);
  std::swap(size, other.size);
  return *this;
}

}  // namespace chazhao
