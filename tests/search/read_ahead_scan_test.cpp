// Content scans read their files on worker threads and take the results in index order on the
// calling thread; what the window shows must be as if each file were read at its turn. These
// run over a drive C: that the drive map points at a temporary folder.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content_search_fixture.h"
#include "messages/messages.h"
#include "platform/office/office_files.h"
#include "search/search_commands.h"

namespace chazhao::testing {
namespace {

std::string p(std::string_view text) {
  return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

std::string book_of(std::string_view text) {
  WorkbookSpec shape;
  shape.sheets = {{"S", "worksheets/sheet1.xml",
                   "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + std::string(text) +
                       "</t></is></c></row>"}};
  return xlsx_of(shape);
}

struct Kind {
  const char* extension;
  std::function<std::string(std::string_view)> file_of;  // a readable file holding the text
  std::function<std::string(const std::string& path, std::string_view text)> result_of;
  Outcome (*command)(AppState&, Ui&);
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {
      {".docx", [](std::string_view text) { return docx_of(p(text)); },
       [](const std::string& path, std::string_view text) {
         return path + "\n" + std::string(text) + "\n";
       },
       program6},
      {".xlsx", book_of,
       [](const std::string& path, std::string_view text) {
         return path + "\nSA1\n" + std::string(text) + "\n";
       },
       program7},
  };
  return all;
}

class ReadAheadScan : public ContentSearchTest {
 protected:
  // Files f00 to f(count-1): every fifth one unreadable, the first one much larger than the
  // rest so that it is read last; the others hold "hit N". Returns the index's names.
  std::vector<std::string> put_files(const Kind& kind, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i) + kind.extension;
      if (i % 5 == 3) {
        put(name, "not a zip");
      } else if (i == 0) {
        std::string body;
        for (int n = 0; n < 20000; ++n) body += p("filler");
        body += p("hit 0");
        put(name, kind.extension == std::string(".docx") ? docx_of(body) : book_of("hit 0"));
      } else {
        put(name, kind.file_of("hit " + std::to_string(i)));
      }
      names.push_back(name);
    }
    write_test_index({{"C:/", {}, names}});
    return names;
  }
};

TEST_F(ReadAheadScan, EachFileHasItsTurnInIndexOrder) {
  for (const Kind& kind : kinds()) {
    ui = RecordingUi{};
    ui.ticked = {"C:/"};
    ui.query = "hit";
    const std::vector<std::string> names = put_files(kind, 40);
    // At the event point of file i, the bar shows i and the area holds exactly the failure
    // lines of the files up to i.
    std::vector<std::string> expected_lines;
    std::string lines;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i % 5 == 3) lines += "C://" + names[i] + "无法打开文件\n";
      expected_lines.push_back(lines);
    }
    std::vector<double> values;
    std::vector<std::string> seen_lines;
    ui.on_process_events = [&] {
      values.push_back(ui.progress_value);
      seen_lines.push_back(ui.results);
      return true;
    };

    EXPECT_EQ(kind.command(state, ui), Outcome::completed) << kind.extension;
    ASSERT_EQ(values.size(), names.size()) << kind.extension;
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(values[i], static_cast<double>(i + 1)) << kind.extension << " file " << i;
      EXPECT_EQ(seen_lines[i], expected_lines[i]) << kind.extension << " file " << i;
    }
    std::string results = lines;
    int hits = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i % 5 == 3) continue;
      results += kind.result_of("C://" + names[i], "hit " + std::to_string(i));
      ++hits;
    }
    EXPECT_EQ(ui.results, results) << kind.extension;
    EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{completion_message(hits)})
        << kind.extension;
  }
}

// A search pressed at an event point runs to its end there, with workers of its own; the
// outer scan then goes on and appends its results after what the nested one left.
TEST_F(ReadAheadScan, ANestedSearchAtAnEventPointRunsToItsEndFirst) {
  for (const Kind& kind : kinds()) {
    ui = RecordingUi{};
    ui.ticked = {"C:/"};
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
      names.push_back("n" + std::to_string(i) + kind.extension);
      put(names.back(), kind.file_of(i == 1 ? "other" : "hit " + std::to_string(i)));
    }
    write_test_index({{"C:/", {}, names}});
    ui.query = "hit";
    int events = 0;
    ui.on_process_events = [&] {
      if (++events == 3) {
        ui.query = "other";
        EXPECT_EQ(kind.command(state, ui), Outcome::completed) << kind.extension;
      }
      return true;
    };

    EXPECT_EQ(kind.command(state, ui), Outcome::completed) << kind.extension;
    std::string results = kind.result_of("C://" + names[1], "other");
    for (int i : {0, 2, 3, 4, 5}) {
      results +=
          kind.result_of("C://" + names[static_cast<std::size_t>(i)], "hit " + std::to_string(i));
    }
    EXPECT_EQ(ui.results, results) << kind.extension;
    EXPECT_EQ(ui.dialog_texts(),
              (std::vector<std::string>{completion_message(1), completion_message(5)}))
        << kind.extension;
    std::vector<std::string> progress = {"max 6", "value 1", "value 2", "value 3", "max 6"};
    for (int i = 1; i <= 6; ++i) progress.push_back("value " + std::to_string(i));
    if (kind.command == program7) progress.push_back("stop");
    for (int i = 4; i <= 6; ++i) progress.push_back("value " + std::to_string(i));
    if (kind.command == program7) progress.push_back("stop");
    EXPECT_EQ(ui.progress_log, progress) << kind.extension;
  }
}

// Closed at the event point of the second file while the workers run ahead (the first file is
// the large one): nothing more is shown and the command returns.
TEST_F(ReadAheadScan, ClosingTheWindowStopsTheWorkersAndShowsNothingMore) {
  for (const Kind& kind : kinds()) {
    ui = RecordingUi{};
    ui.ticked = {"C:/"};
    ui.query = "hit";
    put_files(kind, 40);
    ui.on_process_events = [&] { return ui.events_processed < 2; };

    EXPECT_EQ(kind.command(state, ui), Outcome::window_lost) << kind.extension;
    EXPECT_EQ(ui.events_processed, 2) << kind.extension;
    EXPECT_EQ(ui.progress_value, 2) << kind.extension;
    EXPECT_EQ(ui.results, "") << kind.extension;
    EXPECT_TRUE(ui.dialogs.empty()) << kind.extension;
  }
}

}  // namespace
}  // namespace chazhao::testing

#endif  // _WIN32
