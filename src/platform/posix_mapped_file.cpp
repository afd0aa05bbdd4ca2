#include "platform/posix_mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <utility>

namespace chazhao {

namespace {

// The mappings the SIGBUS handler may mend. The program holds one or two at a time (a search
// and the read the companion keeps); when all are taken, files are copied instead.
struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> start{0};  // 0 while the slot holds no mapping
  std::atomic<std::size_t> length{0};    // whole pages
  std::atomic<bool> cut_short{false};
};
std::array<Slot, 16> slots;

struct sigaction previous_action {};

void on_bus_error(int signal_number, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& slot : slots) {
    const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
    const std::size_t length = slot.length.load(std::memory_order_acquire);
    if (start == 0 || at - start >= length) continue;
    // Zero pages over the whole mapping, so that no later touch of it faults either; the
    // access that faulted runs again and reads a zero.
    void* laid = ::mmap(reinterpret_cast<void*>(start), length, PROT_READ,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (laid == MAP_FAILED) break;
    slot.cut_short.store(true, std::memory_order_release);
    return;
  }
  // Not a mapping of ours: as if this handler were not there.
  if ((previous_action.sa_flags & SA_SIGINFO) != 0 && previous_action.sa_sigaction != nullptr) {
    previous_action.sa_sigaction(signal_number, info, context);
    return;
  }
  if (previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN) {
    previous_action.sa_handler(signal_number);
    return;
  }
  // The access runs again and now ends the program, as it would have without us.
  ::signal(SIGBUS, SIG_DFL);
}

bool install_handler() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    installed = ::sigaction(SIGBUS, &action, &previous_action) == 0;
  });
  return installed;
}

Slot* take_slot() {
  for (Slot& slot : slots) {
    bool expected = false;
    if (slot.taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
      slot.cut_short.store(false, std::memory_order_relaxed);
      return &slot;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<MappedFile> map_file_read_only(int fd, std::size_t size) {
  if (size == 0 || !install_handler()) return std::nullopt;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t length = (size + page - 1) / page * page;
  if (length < size) return std::nullopt;
  Slot* slot = take_slot();
  if (slot == nullptr) return std::nullopt;
  // Read in at once: a fault per page while parsing costs more than filling the page table in
  // one go.
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (mapped == MAP_FAILED) {
    slot->taken.store(false, std::memory_order_release);
    return std::nullopt;
  }
  slot->length.store(length, std::memory_order_release);
  slot->start.store(reinterpret_cast<std::uintptr_t>(mapped), std::memory_order_release);
  std::shared_ptr<const char> owner(static_cast<const char*>(mapped),
                                    [slot, length](const char* at) {
                                      slot->start.store(0, std::memory_order_release);
                                      ::munmap(const_cast<char*>(at), length);
                                      slot->taken.store(false, std::memory_order_release);
                                    });
  return MappedFile{std::move(owner), &slot->cut_short};
}

}  // namespace chazhao
