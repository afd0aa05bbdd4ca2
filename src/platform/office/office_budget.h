#pragma once

// What reading an office file holds in memory, taken from the budget that the workers of a
// search share before the file is read, so that however many workers read however large files,
// together they hold no more than the budget beyond what each keeps between files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>

#include "platform/allocator.h"
#include "platform/byte_budget.h"
#include "platform/office/office_scratch.h"
#include "platform/office/zip_package.h"

namespace chazhao {

// What reading one part holds at most while it is read, by the inflated size that its header
// gives. Read as a tree: its bytes, the copy the tree is parsed in, its compressed bytes and
// the tree with its tape (measured at most 6.4 times the part, never beyond
// xml_tree_cap_bytes); streamed: the parser's buffer. With either, what the reader keeps of
// it (the shared strings, a sheet's cells, a paragraph), which is about the part's bytes or
// less. A header that says less than its part holds is bounded by the caps of zip_package.h
// and of each reader, not here.
std::uint64_t part_read_bytes(std::uint64_t inflated);

// The size of a part as its header gives it, 0 for none.
std::uint64_t header_size(const ZipPackage& package, const std::optional<std::string>& part);

// A worker keeps what it read a file with for the next one, its scratch's buffers and the
// freed memory of its heap, while the file held at most this: enough for documents and
// workbooks of common sizes, whose pages are then not faulted in anew for every file. After a
// larger file, all is given back: what a worker keeps between files, outside the budget, stays
// about this small whatever it read.
inline constexpr std::uint64_t office_scratch_kept_bytes = 4ull << 20;

// The bytes of the buffers a scratch holds.
std::uint64_t office_scratch_bytes(const OfficeScratch& scratch);
// Gives back all of them.
void empty_office_scratch(OfficeScratch& scratch);
// Once a file that held `held` bytes is read and closed: gives back the scratch's buffers and
// the heaps' freed memory where the file or the buffers passed office_scratch_kept_bytes.
void end_office_read(std::uint64_t held, OfficeScratch& scratch);

// A file open for reading, with the plan of its read and what it holds of the budget.
template <typename Plan>
struct OfficeFile {
  ByteLease lease;  // first: given back after the rest
  std::optional<ZipPackage> package;
  std::optional<Plan> plan;  // nullopt: the file cannot be read
  std::uint64_t held = 0;    // what its read holds, as planned
};

// Closes the file once it is read; see end_office_read.
template <typename Plan>
void close_office_file(OfficeFile<Plan>& file, OfficeScratch& scratch) {
  file.plan.reset();
  file.package.reset();
  end_office_read(file.held, scratch);
  file.lease.give_back();
}

// Opens the file and makes the plan of its read from the package (`make_plan`, nullopt when it
// cannot be read); then, where the scratch has a budget, takes from it what the read will hold
// (`held`, from the package and the plan). When the budget cannot give it at once, the file is
// closed and the scratch and heaps emptied while the worker waits, then opened anew and planned
// again once the bytes are taken: a worker holds nothing while it waits, and waits with nothing of
// the budget in hand. False when asked to stop while it waited.
template <typename Plan, typename MakePlan, typename Held>
bool open_office_file(OfficeFile<Plan>& file, const std::filesystem::path& path,
                      const std::stop_token& stop, OfficeScratch& scratch, MakePlan make_plan,
                      Held held) {
  const auto open = [&] {
    file.plan.reset();
    file.package = open_zip_file(path);
    if (!file.package) return;
    file.package->stop = stop;
    file.plan = make_plan(*file.package);
  };
  open();
  if (!file.plan) return true;
  file.held = held(*file.package, *file.plan);
  if (scratch.budget == nullptr || file.lease.try_take(*scratch.budget, file.held)) return true;
  file.plan.reset();
  file.package.reset();
  empty_office_scratch(scratch);
  give_back_freed_memory();
  if (!file.lease.take(*scratch.budget, file.held, stop)) return false;
  open();
  return true;
}

}  // namespace chazhao
