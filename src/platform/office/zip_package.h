#pragma once

// What bounds each reader of office files, in work and in memory, and the test in
// tests/platform/office that shows it. Every reader reads its parts through this package, so
// it does no more than its inflated bytes allow; what each could make of them beyond that is
// bounded on its own, the same on the whole and the streamed path.
//
//   reader           bounded by                                 shown by
//   package          a part inflates to at most 256 MiB, past   XlsxReader.HostileOrDamaged-
//                    8 MiB to at most 200 times its compressed  WorkbooksFail, DocxReader.Hostile-
//                    bytes, and never beyond its header's size; OrDamagedFilesFail (bombs);
//                    the parts of a file to 1 GiB. A read's     OfficeBudget.WhatAReadHoldsIs-
//                    budget is reckoned from those sizes        ChargedWhateverItsHeadersClaim
//   XML              expat: linear, salted hashes, no DOCTYPE;  XmlVerdicts.MalformedDocuments-
//                    whole: parts of at most 4 MiB whose        AreRefusedOnBothPaths (DOCTYPE);
//                    noted events could cost at most 16 MiB     XmlVerdicts.APartWhoseNotesCould-
//                    by their markup, the names of prefixed     PassTheirCapIsStreamedAlike
//                    attributes in what that leaves (at most
//                    the part's bytes and 16 KiB), 128
//                    namespaces, 64 attributes an element,
//                    else expat
//   relationships    100000 a part; a relative target keeps     Relationships.RelativeTargets-
//                    its part's folder, 4 MiB of it all told    KeepTheFolderBoundedlyOften
//   workbook         100000 sheets; one sheet a relationship    XlsxReader.ARelationshipIsNamed-
//                    and a part                                 ByOneSheetAtMost
//   shared strings   16 Mi strings, 128 MiB of text             none
//   styles           1 Mi formats of each kind, found by a      the caps: none; the lookup:
//                    search in sorted ids, not hashed           XlsxReader.NumbersShowTheir-
//                                                               ShortestFormWrittenAsIntegersOrNot
//   sheet            8 Mi cells a sheet, 16 Mi a workbook;      XlsxReader.ASheetIsRefused-
//                    256 MiB of own text a sheet, 16 MiB a cell BeyondTheCellsLeftToItsWorkbook
//   cells handed on  texts and a sheet name each: 64 MiB plus   XlsxReader.WhatCellsHandOnIs-
//                    8 times the workbook's inflated bytes      BoundedByTheBytesOfTheWorkbook
//   document         16 MiB a paragraph with the paragraphs of  DocxReader.ParagraphBeyondThe-
//                    its text boxes; hands on no more text      TextCapFails
//                    than its part holds (nothing is named
//                    twice, one form of alternate content)

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>

#include "platform/office/zip_archive.h"

struct libdeflate_decompressor;

namespace chazhao {

// An office file opened as a zip package, read-only. Parts are streamed one at a time so
// memory stays bounded whatever the file's size.
struct ZipPackage {
  // A small file read whole: the archive reads from these bytes, so they outlive it.
  std::unique_ptr<char[]> bytes;
  std::size_t bytes_size = 0;
  ZipArchive archive;
  // What all parts read so far have inflated to: the work on one file is bounded, however
  // often its parts are read. Counting is not a change of the package, hence mutable.
  mutable std::uint64_t inflated_bytes = 0;
  // Asked to stop, a part being streamed ends as a failed read at its next chunk.
  std::stop_token stop;
};

// Limits on one inflated part. A part larger than the cap, or one that grows beyond the ratio
// once past the ratio floor, is taken for a zip bomb and refused.
inline constexpr std::uint64_t zip_part_cap_bytes = 256ull << 20;
inline constexpr std::uint64_t zip_ratio_floor_bytes = 8ull << 20;
inline constexpr std::uint64_t zip_ratio_cap = 200;
// Limit on all the parts of one package inflated together.
inline constexpr std::uint64_t zip_package_cap_bytes = 1ull << 30;
// Parts are handed on in pieces of this size. The XML parser keeps a piece in a buffer of its
// own together with up to a kilobyte of what came before: a little below 64 KiB, that buffer
// stays at 64 KiB. At 64 KiB it grew to 128 KiB, which the C library maps and unmaps for
// every part, faulting its pages in anew each time: a fifth of a workbook's time went there.
inline constexpr std::size_t zip_chunk_bytes = (64 << 10) - (4 << 10);

// A file up to this size is read whole in one call, and its central directory and parts read
// from memory: a read of each header and part on its own cost a small document more than
// inflating it. Larger files are read at the offsets needed.
inline constexpr std::uint64_t zip_whole_read_cap_bytes = 4ull << 20;

// nullopt when the file is missing, unreadable, or not a consistent zip archive (an
// encrypted office file is an OLE compound file and lands here).
std::optional<ZipPackage> open_zip_file(const std::filesystem::path& file);
// The bytes must outlive the package.
std::optional<ZipPackage> open_zip_bytes(std::span<const char> bytes);

// Part names compare without regard to ASCII case (see find_zip_entry).
bool zip_has_part(const ZipPackage& package, std::string_view name);

// The name of the entry that stands for the part name: two spellings of one part give the same.
// nullopt for a missing part.
std::optional<std::string_view> zip_part_name(const ZipPackage& package, std::string_view name);

// The most the part can inflate to: the size its header gives, which no read lets it pass,
// or less where its compressed bytes could not inflate to that much within the limits above.
// What a read holds is reckoned from it, bounded by the bytes the file holds whatever its
// headers claim. nullopt for a missing part.
std::optional<std::uint64_t> zip_part_size(const ZipPackage& package, std::string_view name);

// Fills a buffer that the consumer provides: receives the space wanted, returns where to
// write (at least that many bytes).
using ZipBufferFn = std::function<char*(std::size_t wanted)>;
// Receives the number of bytes written into the last buffer, and whether this is the end.
// Returns false to stop reading.
using ZipChunkFn = std::function<bool(std::size_t length, bool last)>;

// What whole reads keep from part to part, owned by the reader's caller (see OfficeScratch):
// one decompressor, made when first needed, and the buffer of compressed bytes.
struct ZipBuffers {
  struct FreeDecompressor {
    void operator()(libdeflate_decompressor* decompressor) const;
  };
  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor;
  std::unique_ptr<char[]> compressed;
  std::size_t capacity = 0;
};

// Inflates a part in one call (copies a stored one) into `out`, which holds its inflated size
// as the header gives it (at most `capacity`). Only a part read exactly as its headers describe it
// (that size, all of its compressed bytes, their CRC) is taken, and counted against the
// package's limits: nullopt otherwise, and nothing counted, for a stream to decide.
std::optional<std::size_t> inflate_zip_part_whole(const ZipPackage& package, std::string_view name,
                                                  char* out, std::size_t capacity,
                                                  ZipBuffers& buffers);

// Streams one part in chunks. False when the part is missing, encrypted, damaged (a CRC or
// inflate error, or more bytes than its header's size), beyond the limits above (the
// package's own included), or when the consumer or the package's stop token stopped it.
bool stream_zip_part(const ZipPackage& package, std::string_view name, const ZipBufferFn& buffer,
                     const ZipChunkFn& chunk);

}  // namespace chazhao
