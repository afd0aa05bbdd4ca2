// The workers of a content search read their files within one shared budget: however many
// read at once, what their files hold together stays within it, and a worker that waits for
// its turn is ended by a stop.
#include "platform/office/office_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "office_files.h"
#include "platform/byte_budget.h"
#include "platform/office/docx_reader.h"
#include "platform/office/office_scratch.h"
#include "platform/office/xlsx_reader.h"
#include "support/scratch_folder.h"

namespace chazhao::testing {
namespace {

using namespace std::chrono_literals;

enum class Kind { document, workbook };

struct Written {
  std::filesystem::path path;
  std::size_t texts = 0;  // paragraphs or cells it holds
};

// A document or workbook of some hundred kilobytes, written to a file of this test's own.
Written write_file(Kind kind, const std::string& stem) {
  constexpr std::size_t texts = 5000;
  std::string bytes;
  if (kind == Kind::document) {
    std::string body;
    for (std::size_t i = 0; i < texts; ++i) {
      body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    }
    bytes = docx_of(body);
  } else {
    std::string rows;
    for (std::size_t i = 0; i < texts; ++i)
      rows += "<row><c><v>" + std::to_string(i) + "</v></c></row>";
    WorkbookSpec shape;
    shape.sheets = {{"S", "worksheets/sheet1.xml", rows}};
    bytes = xlsx_of(shape);
  }
  Written written;
  written.path = std::filesystem::temp_directory_path() /
                 (stem + (kind == Kind::document ? ".docx" : ".xlsx"));
  std::ofstream(written.path, std::ios::binary) << bytes;
  written.texts = texts;
  return written;
}

// Reads the file, calling `each` for each text; whether it could be read whole.
bool read_file(Kind kind, const std::filesystem::path& file, OfficeScratch& scratch,
               std::stop_token stop, const std::function<void()>& each) {
  if (kind == Kind::document) {
    return read_docx_file(
        file, [&](std::string_view) { each(); }, scratch, std::move(stop));
  }
  return read_xlsx_file(
      file, [&](const XlsxCell&) { each(); }, scratch, std::move(stop));
}

const char* name_of(Kind kind) {
  return kind == Kind::document ? "document" : "workbook";
}

// Four workers read a file each at once. A budget below what one file holds lets one read at
// a time, taking all of the budget; a budget of many files lets them all read together.
TEST(OfficeBudget, WorkersReadAtOnceOnlyWhatTheBudgetHolds) {
  struct Case {
    Kind kind;
    std::uint64_t total;
    bool one_at_a_time;
  };
  const std::vector<Case> cases = {
      {Kind::document, 64 << 10, true},
      {Kind::workbook, 64 << 10, true},
      {Kind::document, 1ull << 30, false},
      {Kind::workbook, 1ull << 30, false},
  };
  constexpr int workers = 4;
  for (const Case& c : cases) {
    std::vector<Written> files;
    for (int w = 0; w < workers; ++w) {
      files.push_back(write_file(c.kind, "chazhao-office-budget-" + std::to_string(w)));
    }
    ByteBudget budget(c.total);
    std::atomic<int> reading{0};
    std::atomic<int> most_reading{0};
    std::vector<std::size_t> texts(workers, 0);
    std::vector<char> read(workers, 0);
    {
      std::vector<std::jthread> threads;
      for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
          OfficeScratch scratch;
          scratch.budget = &budget;
          read[w] = read_file(c.kind, files[w].path, scratch, {}, [&] {
            const std::size_t told = ++texts[w];
            // Reading from the first text to the last, while the file's bytes are held: with a
            // small budget, for long enough that the others would start too if they could;
            // with a large one, until all read at once (however late a loaded machine starts
            // them), or long past when they should.
            if (told == 1) {
              const int now = ++reading;
              int seen = most_reading;
              while (now > seen && !most_reading.compare_exchange_weak(seen, now)) {
              }
              if (c.one_at_a_time) {
                std::this_thread::sleep_for(30ms);
              } else {
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while (most_reading.load() < workers && std::chrono::steady_clock::now() < deadline)
                  std::this_thread::sleep_for(1ms);
              }
            }
            if (told == files[w].texts) --reading;
          });
        });
      }
    }
    for (int w = 0; w < workers; ++w) {
      EXPECT_TRUE(read[w]) << name_of(c.kind) << " " << w;
      EXPECT_EQ(texts[w], files[w].texts) << name_of(c.kind) << " " << w;
      std::filesystem::remove(files[w].path);
    }
    // What each file held was taken: all of a small budget, never more than it.
    EXPECT_GT(budget.most_held(), 0u) << name_of(c.kind);
    EXPECT_LE(budget.most_held(), c.total) << name_of(c.kind);
    if (c.one_at_a_time) {
      EXPECT_EQ(budget.most_held(), c.total) << name_of(c.kind);
      EXPECT_EQ(most_reading.load(), 1) << name_of(c.kind);
    } else {
      EXPECT_EQ(most_reading.load(), workers) << name_of(c.kind);
    }
  }
}

// A worker waiting for bytes the others hold ends as a failed read when asked to stop, with
// nothing read; once the bytes are given back, the next read goes on.
TEST(OfficeBudget, AStopEndsAReadThatWaitsForTheBudget) {
  for (const Kind kind : {Kind::document, Kind::workbook}) {
    const Written file = write_file(kind, "chazhao-office-budget-stop");
    ByteBudget budget(1 << 20);
    ByteLease others;
    ASSERT_TRUE(others.try_take(budget, 1 << 20));
    std::stop_source stop;
    std::atomic<int> outcome{-1};
    std::atomic<std::size_t> texts{0};
    std::jthread waiter([&] {
      OfficeScratch scratch;
      scratch.budget = &budget;
      outcome = read_file(kind, file.path, scratch, stop.get_token(), [&] { ++texts; }) ? 1 : 0;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(outcome.load(), -1) << name_of(kind);
    stop.request_stop();
    waiter.join();
    EXPECT_EQ(outcome.load(), 0) << name_of(kind);
    EXPECT_EQ(texts.load(), 0u) << name_of(kind);

    others.give_back();
    OfficeScratch scratch;
    scratch.budget = &budget;
    EXPECT_TRUE(read_file(kind, file.path, scratch, {}, [&] { ++texts; })) << name_of(kind);
    EXPECT_EQ(texts.load(), file.texts) << name_of(kind);
    std::filesystem::remove(file.path);
  }
}

// Sets the inflated size that both headers of a part give, as a writer that lies would.
void claim_inflated_size(std::string& zip, std::string_view part, std::uint32_t size) {
  const auto put_u32 = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  };
  int changed = 0;
  for (std::size_t at = 0; (at = zip.find("PK", at)) != std::string::npos; ++at) {
    const std::string_view here(zip.data() + at, zip.size() - at);
    if (here.starts_with(std::string_view("PK\x03\x04", 4)) && here.substr(30).starts_with(part)) {
      put_u32(at + 22);
      ++changed;
    } else if (here.starts_with(std::string_view("PK\x01\x02", 4)) &&
               here.substr(46).starts_with(part)) {
      put_u32(at + 24);
      ++changed;
    }
  }
  ASSERT_EQ(changed, 2) << part;
}

// What a read holds is taken from the budget before it begins, reckoned from the sizes its
// parts' headers give: no part may inflate beyond its header's size, and no header is taken at
// more than its part's compressed bytes could inflate to. A workbook whose shared strings claim
// 1000 bytes and hold megabytes is damaged and refused, where it was read and its strings kept
// whole beside a charge of kilobytes; headers that claim hundreds of megabytes for a few
// compressed bytes are charged by those bytes.
TEST(OfficeBudget, WhatAReadHoldsIsChargedWhateverItsHeadersClaim) {
  std::string strings;
  for (int i = 0; i < 40000; ++i)
    strings += "<si><t>shared string " + std::to_string(i) +
               " of a hundred bytes or so, long enough</t></si>";
  WorkbookSpec shape;
  shape.shared_strings = strings;
  shape.sheets = {{"S", "worksheets/sheet1.xml", "<row><c t=\"s\"><v>39999</v></c></row>"}};
  const std::string workbook = xlsx_of(shape);
  const std::string document = docx_of("<w:p><w:r><w:t>text</w:t></w:r></w:p>");

  struct Case {
    const char* what;
    Kind kind;
    const char* part;
    std::uint32_t claim;  // 0: as written
    bool ok;
    std::uint64_t most_held;  // at most
  };
  constexpr std::uint64_t MiB = 1u << 20;
  const std::vector<Case> cases = {
      {"a workbook as written", Kind::workbook, "xl/sharedStrings.xml", 0, true, 64 * MiB},
      {"shared strings that claim 1000 bytes", Kind::workbook, "xl/sharedStrings.xml", 1000, false,
       64 * MiB},
      {"a sheet that claims 200 MiB", Kind::workbook, "xl/worksheets/sheet1.xml", 200 * MiB, true,
       64 * MiB},
      {"a document that claims 200 MiB", Kind::document, "word/document.xml", 200 * MiB, true,
       16 * MiB},
      {"a document that claims 10 bytes", Kind::document, "word/document.xml", 10, false, 16 * MiB},
  };
  const ScratchFolder scratch;
  for (const Case& c : cases) {
    std::string zip = c.kind == Kind::workbook ? workbook : document;
    if (c.claim != 0) claim_inflated_size(zip, c.part, c.claim);
    const auto file = scratch.file(c.kind == Kind::workbook ? "claims.xlsx" : "claims.docx", zip);
    ByteBudget budget(1ull << 30);
    OfficeScratch office;
    office.budget = &budget;
    const bool ok = read_file(c.kind, file, office, {}, [] {});
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_LE(budget.most_held(), c.most_held) << c.what;
    if (c.kind == Kind::workbook && ok) {
      // The shared strings were kept whole while the sheet was read: they were charged.
      EXPECT_GE(budget.most_held(), strings.size()) << c.what;
    }
  }
}

}  // namespace
}  // namespace chazhao::testing
