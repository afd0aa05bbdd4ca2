#pragma once

// An address-space limit (RLIMIT_AS) makes allocations fail in a child process alone. The
// sanitizers reserve far more address space than any such limit allows, and their allocator
// does not survive hitting one: tests that need the limit run in plain builds only, where
// CHAZHAO_NO_ADDRESS_LIMIT stays undefined.
#if defined(__SANITIZE_ADDRESS__)
#define CHAZHAO_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHAZHAO_NO_ADDRESS_LIMIT 1
#endif
#endif
