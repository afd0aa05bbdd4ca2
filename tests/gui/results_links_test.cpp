#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "support/recording_ui.h"
#include "window_fixture.h"

namespace chazhao {
namespace {

using namespace std::string_literals;
using testing::WindowFixture;
using Texts = std::vector<std::string>;
constexpr bool beside_the_text = true;

TEST_F(WindowFixture, LinkLineClickOpensItsCurrentTextOrShowsMessageZero) {
  const auto a = tree.file("c/a.txt", "a");
  const auto b = tree.file("c/b.txt", "b");
  window->ui.append_text("plain line\n");
  const Texts lines = {"C://a.txt", "C://gone.txt", "C://bxx.txt"};
  window->ui.append_link_lines(testing::link_lines_of(lines));
  EXPECT_EQ(window->ui.results_text(), "plain line\nC://a.txt\nC://gone.txt\nC://bxx.txt\n");
  answer_dialogs();

  click_line(1);  // the plain line does nothing
  click_line(2, beside_the_text);
  EXPECT_TRUE(opened.empty());
  click_line(2);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::equivalent(opened[0], a));
  click_line(3);
  EXPECT_EQ(answered_dialog_texts(), Texts{std::string(wing[0])});

  // Edited by the user, the line opens what it now says.
  eval(".row6.output_window delete 4.5 4.7");
  click_line(4);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(std::filesystem::equivalent(opened[1], b));
}

TEST_F(WindowFixture, PathLinkOpensItsStoredPathEvenAfterItsTextIsEdited) {
  const auto b = tree.file("c/sub/b.docx", "b");
  window->ui.append_path_link("C:/sub/b.docx");
  window->ui.append_text("第1段: hello\n");
  EXPECT_EQ(window->ui.results_text(), "C:/sub/b.docx\n第1段: hello\n");
  EXPECT_EQ(eval(".row6.output_window tag cget C:/sub/b.docx -foreground"), "blue");
  EXPECT_EQ(eval(".row6.output_window tag cget C:/sub/b.docx -underline"), "1");
  eval(".row6.output_window insert 1.6 zz");
  click_line(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::equivalent(opened[0], b));
  click_line(2);  // the content line under it is plain
  EXPECT_EQ(opened.size(), 1u);
}

// Presses of the first button on the first character of line 1, at the given times (ms):
// Tk takes presses close in time and place for a double or triple click.
void press_line_one_at(WindowFixture& f, const std::vector<int>& times) {
  const std::string t = ".row6.output_window";
  f.eval(t + " see 1.0; update");
  f.eval("lassign [" + t + " bbox 1.0] x y w h; set x [expr {$x + 1}]; " +
         "set y [expr {$y + $h / 2}]; event generate " + t + " <Motion> -x $x -y $y");
  for (const int time : times) {
    const std::string at = " -x $x -y $y -time " + std::to_string(time);
    f.eval("event generate " + t + " <Button-1>" + at + "; event generate " + t +
           " <ButtonRelease-1>" + at + "; update");
  }
}

// A double click opens its line once, and so does a triple click, on either kind of link
// line; two clicks farther apart in time open it twice.
TEST_F(WindowFixture, ADoubleOrTripleClickOpensItsLineOnce) {
  const auto a = tree.file("c/a.txt", "a");
  struct Case {
    const char* clicks;
    std::vector<int> times;
    std::size_t opens;
  };
  const Case cases[] = {
      {"single", {1000}, 1},
      {"double", {1000, 1150}, 1},
      {"triple", {1000, 1150, 1300}, 1},
      {"two single clicks", {1000, 3000}, 2},
  };
  for (const bool path_link : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.clicks) + (path_link ? ", path line" : ", link line"));
      eval(".clear invoke");
      opened.clear();
      if (path_link) {
        window->ui.append_path_link("C://a.txt");
      } else {
        window->ui.append_link_lines(testing::link_lines_of({"C://a.txt"}));
      }
      // Each case's clicks long after the last case's: no double click across cases.
      std::vector<int> times = c.times;
      static int offset = 0;
      offset += 10000;
      for (int& time : times) time += offset;
      press_line_one_at(*this, times);
      EXPECT_EQ(opened.size(), c.opens);
      for (const auto& path : opened) EXPECT_TRUE(std::filesystem::equivalent(path, a));
    }
  }
}

TEST_F(WindowFixture, AfterClearingNewLinksAreStillLinks) {
  const auto a = tree.file("c/a.txt", "a");
  window->ui.append_link_lines(testing::link_lines_of({"C://a.txt"}));
  window->ui.append_path_link("C://a.txt");
  eval(".clear invoke");
  EXPECT_EQ(window->ui.results_text(), "");
  window->ui.append_link_lines(testing::link_lines_of({"C://a.txt"}));
  window->ui.append_path_link("C://a.txt");
  EXPECT_EQ(eval(".row6.output_window tag names 1.0"), "link");
  click_line(1);
  click_line(2);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(std::filesystem::equivalent(opened[0], a));
  EXPECT_TRUE(std::filesystem::equivalent(opened[1], a));
}

TEST_F(WindowFixture, HostileAndUnusualNamesAreShownClickedAndOpenedAsThemselves) {
  const std::string names[] = {
      "[exec touch pwned]$x{y}%d;.txt",
      "😀 表 {x} .txt",
      "a \"quoted\" }{ [set y] %W.txt",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto file = tree.file("c/" + name, "x");
    const std::string path = "C://" + name;
    eval(".clear invoke");
    opened.clear();
    window->ui.append_link_lines(testing::link_lines_of({path}));
    window->ui.append_path_link(path);
    EXPECT_EQ(window->ui.results_text(), path + "\n" + path + "\n");
    click_line(1);
    click_line(2);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(std::filesystem::equivalent(opened[0], file));
    EXPECT_TRUE(std::filesystem::equivalent(opened[1], file));
  }
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(tree.path / "c" / "pwned"));
}

TEST_F(WindowFixture, TextSurvivesTheTripThroughTheResultsArea) {
  const std::string texts[] = {
      "C:/文件/表格.xlsx",
      "x\xF0\x9F\x98\x80y\xF4\x8F\xBF\xBF",  // above U+FFFF
      "a\xED\xA0\xBDz",                      // lone high surrogate
      "a\xED\xB8\x80z",                      // lone low surrogate
      "n\xED\xB2\x80.txt",                   // a name byte that was not UTF-8
      "a\0b"s,
      "\xED\xA0\xBD\xED\xB8\x80",              // a lone high half, then a lone low one
      "\xED\xA0\xBD\xE2\x81\xA0\xED\xB8\x80",  // with a word joiner between
  };
  for (const std::string& text : texts) {
    eval(".clear invoke");
    window->ui.append_link_lines(testing::link_lines_of({text}));
    EXPECT_EQ(window->ui.results_text(), text + "\n");
  }
  // One character above U+FFFF is one surrogate pair in the widget: two index positions.
  eval(".clear invoke");
  window->ui.append_text("\xF0\x9F\x98\x80");
  EXPECT_EQ(eval(".row6.output_window count -chars 1.0 end-1c"), "2");
}

// A lone high half and a lone low half side by side are two characters of the name, not the
// one above U+FFFF they would make as a pair, which names another file: a click opens the
// file the line shows, before and after the search within results wrote the line again.
TEST_F(WindowFixture, LoneHalvesSideBySideOpenTheirOwnFile) {
  const std::string halves = "a\xED\xA0\xBD\xED\xB8\x80.txt";
  const auto own = tree.file("c/" + halves, "the halves'");
  tree.file("c/a\xF0\x9F\x98\x80.txt", "the pair's");
  const std::string path = "C://" + halves;
  window->ui.append_link_lines(testing::link_lines_of({path}));
  answer_dialogs();
  // Two clicks far apart in time: two opens, not a double click.
  press_line_one_at(*this, {100000});
  eval(".row4.input_window delete 1.0 end; .row4.input_window insert end a");
  eval(".row5.within invoke");
  EXPECT_EQ(window->ui.results_text(), path + "\n");
  press_line_one_at(*this, {110000});
  EXPECT_EQ(answered_dialog_texts(), Texts{completion_message(1)});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(std::filesystem::equivalent(opened[0], own)) << opened[0];
  EXPECT_TRUE(std::filesystem::equivalent(opened[1], own)) << opened[1];
}

TEST_F(WindowFixture, ManyLinkLinesArriveFast) {
  std::vector<std::string> lines;
  for (int i = 0; i < 100000; ++i)
    lines.push_back("C:/folder\\deeper/file" + std::to_string(i) + ".txt");
  const auto start = std::chrono::steady_clock::now();
  window->ui.append_link_lines(testing::link_lines_of(lines));
  eval("update");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("100000 link lines appended and drawn in %.3f s\n", took.count());
  EXPECT_EQ(eval(".row6.output_window count -lines 1.0 end-1c"), "100000");
  EXPECT_EQ(eval(".row6.output_window get 100000.0 100000.end"), lines.back());
  EXPECT_EQ(eval(".row6.output_window tag names 100000.0"), "link");
}

}  // namespace
}  // namespace chazhao
