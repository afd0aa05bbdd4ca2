// The reader's handlers run inside the tree parser's own traversal. What they throw must come
// out as it does from the streamed path: running out of memory reaches the caller, any other
// failure ends the read as a failed one. And nothing reaches them from a tree that is refused.
#include "platform/office/xml_tree.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/xml_events.h"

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

XmlTreeRead read(const std::string& part, Throwing& state) {
  std::string bytes = part;  // parsed in place, and followed by its NUL
  XmlTapePtr tape;
  return read_xml_tree(bytes.data(), bytes.size(), xml_events_of(state), tape);
}

TEST(XmlTree, WhatAHandlerThrowsInsideTheTraversalComesOutAsFromTheStream) {
  const std::string part = "<a><b>one</b><b>two</b><b>three</b></a>";

  Throwing whole;
  EXPECT_EQ(read(part, whole), XmlTreeRead::done);
  EXPECT_EQ(whole.starts, 4);
  EXPECT_EQ(whole.texts, 3);
  EXPECT_EQ(whole.ends, 4);

  Throwing out_of_memory;
  out_of_memory.text_out_of_memory = 2;
  EXPECT_THROW(read(part, out_of_memory), std::bad_alloc);
  EXPECT_EQ(out_of_memory.texts, 2);

  Throwing damaged;
  damaged.start_that_fails = 3;
  EXPECT_EQ(read(part, damaged), XmlTreeRead::failed);
  EXPECT_EQ(damaged.starts, 3);
  EXPECT_EQ(damaged.texts, 1);  // nothing after the failure
}

// The tree is checked whole before any event is told: a part that the walk finds not plain
// near its end (where expat must judge it) has told nothing, so nothing is told twice when
// expat reads it next.
TEST(XmlTree, APartFoundNotPlainHasToldNothing) {
  const std::string plain_start = "<a><b>one</b><b>two</b>";
  const std::vector<std::string> late = {
      plain_start + "<q:c/></a>",                // an unbound prefix
      plain_start + "<c x=\"1\" x=\"2\"/></a>",  // an attribute twice
      plain_start + "<?note?></a>",              // a processing instruction
      plain_start + "<!-- a -- b --></a>",       // a comment expat refuses
  };
  for (const std::string& part : late) {
    Throwing told;
    EXPECT_EQ(read(part, told), XmlTreeRead::not_plain) << part;
    EXPECT_EQ(told.starts + told.texts + told.ends, 0) << part;
  }
}

}  // namespace
}  // namespace chazhao::testing
