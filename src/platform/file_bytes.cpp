/*
 * Moves a byte vector into shared ownership, with a pointer to its bytes that keeps the whole
 * vector alive.
 */
#include "platform/file_bytes.h"

#include <utility>

namespace chazhao {

FileBytes file_bytes_of(std::vector<char> bytes) {
  if (bytes.empty()) return {};
  auto buffer = std::make_shared<std::vector<char>>(std::move(bytes));
  const std::size_t size = buffer->size();
  return {std::shared_ptr<const char>(buffer, buffer->data()), size, std::nullopt};
}

}  // namespace chazhao
