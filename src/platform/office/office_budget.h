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
// gives, with what the reader keeps of it (the shared strings, a sheet's cells, a paragraph:
// about the part's bytes or less). Read whole: its bytes, the copy it is read in, and the notes
// of its events, reckoned at 6.4 times the part (what a sheet's tree cost when a tree parser
// read it; the notes cost less) and never beyond xml_tape_cap_bytes; streamed: the parser's
// buffers. `inflated` is what zip_part_size gives: no part inflates beyond it, whatever its
// header claims, so what is reckoned here bounds the read.
std::uint64_t part_read_bytes(std::uint64_t inflated);

// The most a part can inflate to (zip_part_size), 0 for none.
std::uint64_t header_size(const ZipPackage& package, const std::optional<std::string>& part);

// A scratch keeps its buffers for the next file while they hold at most this together: enough
// for documents and workbooks of common sizes, whose pages are then not faulted in anew for
// every file; a larger part's are given back once its file is read. What a worker keeps
// between files, outside the budget, is this and the freed memory its heap keeps (see
// platform/allocator.h), which it gives back before it waits for the budget and as it ends.
inline constexpr std::uint64_t office_scratch_kept_bytes = 4ull << 20;

// The bytes of the buffers a scratch holds.
std::uint64_t office_scratch_bytes(const OfficeScratch& scratch);
// Gives back all of them.
void empty_office_scratch(OfficeScratch& scratch);
// Gives them back where they pass office_scratch_kept_bytes, once a file is read and closed.
void trim_office_scratch(OfficeScratch& scratch);

// A file open for reading, with the plan of its read and what it holds of the budget.
template <typename Plan>
struct OfficeFile {
  ByteLease lease;  // first: given back after the rest
  std::optional<ZipPackage> package;
  std::optional<Plan> plan;  // nullopt: the file cannot be read
  std::uint64_t held = 0;    // what its read holds, as planned
};

// Closes the file once it is read, trims the scratch and gives back the file's bytes.
template <typename Plan>
void close_office_file(OfficeFile<Plan>& file, OfficeScratch& scratch) {
  file.plan.reset();
  file.package.reset();
  trim_office_scratch(scratch);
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
