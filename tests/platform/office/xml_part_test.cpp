// The reader's handlers run inside the XML parser. What they throw must come out the same
// however the part is fed: running out of memory reaches the caller, any other failure ends
// the read as a failed one with nothing told after it.
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "office_files.h"
#include "platform/office/xml_events.h"
#include "platform/office/zip_package.h"

namespace chazhao::testing {
namespace {

struct Throwing {
  int starts = 0;
  int texts = 0;
  int ends = 0;
  int start_that_fails = 0;  // 0: none
  int text_out_of_memory = 0;
};

bool xml_start(Throwing& read, const XmlName&, const char**) {
  if (++read.starts == read.start_that_fails) throw std::runtime_error("damaged");
  return true;
}

bool xml_end(Throwing& read) {
  ++read.ends;
  return true;
}

bool xml_text(Throwing& read, std::string_view) {
  if (++read.texts == read.text_out_of_memory) throw std::bad_alloc();
  return true;
}

bool read(const std::string& zip, Throwing& state, bool whole) {
  const std::optional<ZipPackage> package = open_zip_bytes(zip);
  EXPECT_TRUE(package.has_value());
  std::size_t& cap = xml_whole_part_cap_on_this_thread();
  const std::size_t saved = cap;
  cap = whole ? xml_whole_part_cap_bytes : 0;
  struct Restore {
    std::size_t& cap;
    std::size_t saved;
    ~Restore() { cap = saved; }
  } restore{cap, saved};
  return read_xml_part(*package, "part.xml", xml_events_of(state));
}

TEST(XmlPart, WhatAHandlerThrowsComesOutTheSameHoweverThePartIsFed) {
  const std::string zip = zip_of({{"part.xml", "<a><b>one</b><b>two</b><b>three</b></a>"}});
  for (const bool whole : {true, false}) {
    Throwing all;
    EXPECT_TRUE(read(zip, all, whole)) << whole;
    EXPECT_EQ(all.starts, 4) << whole;
    EXPECT_EQ(all.texts, 3) << whole;
    EXPECT_EQ(all.ends, 4) << whole;

    Throwing out_of_memory;
    out_of_memory.text_out_of_memory = 2;
    EXPECT_THROW(read(zip, out_of_memory, whole), std::bad_alloc) << whole;
    EXPECT_EQ(out_of_memory.texts, 2) << whole;
    EXPECT_EQ(out_of_memory.ends, 1) << whole;  // nothing after the failure

    Throwing damaged;
    damaged.start_that_fails = 3;
    EXPECT_FALSE(read(zip, damaged, whole)) << whole;
    EXPECT_EQ(damaged.starts, 3) << whole;
    EXPECT_EQ(damaged.texts, 1) << whole;
    EXPECT_EQ(damaged.ends, 1) << whole;

    // The parser a failure left behind reads the next part afresh.
    Throwing again;
    EXPECT_TRUE(read(zip, again, whole)) << whole;
    EXPECT_EQ(again.starts, 4) << whole;
  }
}

// A handler that reads another part meanwhile (a paragraph function that opens a file) gets a
// parser of its own; the part under way goes on undisturbed.
struct Nesting {
  const ZipPackage* package = nullptr;
  int starts = 0;
  int inner_starts = 0;
};

bool xml_start(Nesting& read, const XmlName&, const char**) {
  if (++read.starts == 2) {
    Throwing inner;
    if (!read_xml_part(*read.package, "part.xml", xml_events_of(inner))) return false;
    read.inner_starts = inner.starts;
  }
  return true;
}
bool xml_end(Nesting&) {
  return true;
}
bool xml_text(Nesting&, std::string_view) {
  return true;
}

TEST(XmlPart, AHandlerMayReadAnotherPart) {
  const std::string zip = zip_of({{"part.xml", "<a><b>one</b><b>two</b></a>"}});
  const std::optional<ZipPackage> package = open_zip_bytes(zip);
  ASSERT_TRUE(package.has_value());
  Nesting nesting;
  nesting.package = &*package;
  EXPECT_TRUE(read_xml_part(*package, "part.xml", xml_events_of(nesting)));
  EXPECT_EQ(nesting.starts, 3);
  EXPECT_EQ(nesting.inner_starts, 3);
}

}  // namespace
}  // namespace chazhao::testing
