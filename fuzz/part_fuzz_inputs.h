#pragma once

// What the fuzz targets of the layers under the readers do with one input: the zip container
// alone, and one XML part read by both parsers. The corpus replay test in tests/platform/office
// runs the same on every committed seed. A disagreement aborts as a crash would.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/office_scratch.h"
#include "platform/office/xml_events.h"
#include "platform/office/zip_archive.h"
#include "platform/office/zip_package.h"
#include "support/zip/zip_writer.h"

namespace chazhao::fuzzing {

// The events a reader is told, in order: a start with its name's URI, local name and
// vocabulary and its attributes as told; an end; the text between, pieces joined (expat tells
// text in pieces of its own choosing).
struct EventLog {
  std::vector<std::string> events;
  std::string text;

  void end_text() {
    if (text.empty()) return;
    events.push_back("text " + text);
    text.clear();
  }
};

inline bool xml_start(EventLog& log, const XmlName& name, const char** attributes) {
  log.end_text();
  std::string event = "start " + std::string(name.uri) + "|" + std::string(name.local) + "|" +
                      std::to_string(static_cast<int>(name.vocabulary));
  for (const char** at = attributes; *at != nullptr; at += 2) {
    event += " [";
    event += at[0];
    event += "]=[";
    event += at[1];
    event += "]";
  }
  log.events.push_back(std::move(event));
  return true;
}

inline bool xml_end(EventLog& log) {
  log.end_text();
  log.events.push_back("end");
  return true;
}

inline bool xml_text(EventLog& log, std::string_view text) {
  log.text.append(text);
  return true;
}

struct PartRead {
  bool ok = false;
  std::vector<std::string> events;
  bool read_whole = false;
};

// The part read with this cap of parts read whole: the program's, or 0 to stream it.
inline PartRead read_part_events(const ZipPackage& package, std::string_view part,
                                 std::size_t whole_part_cap, OfficeScratch& scratch) {
  XmlPartTally tally;
  scratch.whole_part_cap = whole_part_cap;
  scratch.tally = &tally;
  EventLog log;
  PartRead read;
  read.ok = read_xml_part(package, part, xml_events_of(log), scratch);
  log.end_text();
  read.events = std::move(log.events);
  read.read_whole = tally.read_whole != 0;
  scratch.tally = nullptr;
  return read;
}

// The input as one XML part, read as the program reads it (in one pass of our own where it is
// plain) and streamed through expat: the verdict and every event must be the same. 1 when it
// was read.
inline int run_xml_events_input(std::span<const char> input) {
  testing::ZipWriter writer({.deflated = false});
  writer.add("part.xml", std::string_view(input.data(), input.size()));
  const std::string zip = writer.finish();
  const std::optional<ZipPackage> package = open_zip_bytes(zip);
  if (!package) std::abort();
  OfficeScratch scratch;
  const PartRead streamed = read_part_events(*package, "part.xml", 0, scratch);
  const PartRead program =
      read_part_events(*package, "part.xml", xml_whole_part_cap_bytes, scratch);
  if (streamed.read_whole || program.ok != streamed.ok || program.events != streamed.events) {
    std::abort();
  }
  return program.ok ? 1 : 0;
}

// Inputs inflate to at most a few megabytes each; a few entries are read, each both ways.
inline constexpr std::size_t fuzzed_entries_cap = 8;

// The input as a zip container: every entry found by its own name, and read by the stream and,
// where it can be, in one call. What the call gives, the stream gives too; neither passes the
// size a read of the part is reckoned by. How many entries were read.
inline int run_zip_archive_input(std::span<const char> input) {
  const std::optional<ZipPackage> package = open_zip_bytes(input);
  if (!package) return 0;
  const std::vector<ZipEntry>& entries = package->archive.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry* found = find_zip_entry(package->archive, entries[i].name);
    if (found != &entries[i]) std::abort();  // names are there once
    if (i != 0 && entries[i - 1].name == entries[i].name) std::abort();
  }
  int read = 0;
  ZipBuffers buffers;
  for (std::size_t i = 0; i < entries.size() && i < fuzzed_entries_cap; ++i) {
    const std::string_view name = entries[i].name;
    const std::optional<std::uint64_t> most = zip_part_size(*package, name);
    if (!most) std::abort();
    std::optional<std::string> whole;
    if (*most <= xml_whole_part_cap_bytes) {
      std::string bytes(static_cast<std::size_t>(*most), '\0');
      if (const auto got =
              inflate_zip_part_whole(*package, name, bytes.data(), bytes.size(), buffers)) {
        whole = bytes.substr(0, *got);
      }
    }
    std::string chunk(zip_chunk_bytes, '\0');
    std::uint64_t streamed = 0;
    bool same = true;
    const bool ok = stream_zip_part(
        *package, name, [&](std::size_t) { return chunk.data(); },
        [&](std::size_t length, bool) {
          if (whole) {
            same = same && streamed + length <= whole->size() &&
                   std::string_view(chunk.data(), length) ==
                       std::string_view(*whole).substr(static_cast<std::size_t>(streamed), length);
          }
          streamed += length;
          return true;
        });
    if (streamed > *most) std::abort();
    if (whole && (!ok || !same || streamed != whole->size())) std::abort();
    if (ok) ++read;
  }
  return read;
}

}  // namespace chazhao::fuzzing
