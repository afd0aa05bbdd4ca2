// What the reader's handlers throw while a plain part's events are told must come out as it
// does from the streamed path: running out of memory reaches the caller, any other failure
// ends the read as a failed one. And nothing reaches them from a part that is not plain.
#include "platform/office/xml_plain_part.h"

#include <gtest/gtest.h>

#include <algorithm>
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

XmlPlainRead read(std::string_view part, Throwing& state) {
  // Changed in place, and followed by its NUL: exactly that much memory, so that the sanitizers
  // see any read beyond it.
  std::vector<char> bytes(part.size() + 1, '\0');
  std::copy(part.begin(), part.end(), bytes.begin());
  XmlTapePtr tape;
  return read_plain_xml(bytes.data(), part.size(), xml_events_of(state), tape);
}

TEST(XmlPlainPart, WhatAHandlerThrowsWhileTheEventsAreToldComesOutAsFromTheStream) {
  const std::string part = "<a><b>one</b><b>two</b><b>three</b></a>";

  Throwing whole;
  EXPECT_EQ(read(part, whole), XmlPlainRead::done);
  EXPECT_EQ(whole.starts, 4);
  EXPECT_EQ(whole.texts, 3);
  EXPECT_EQ(whole.ends, 4);

  Throwing out_of_memory;
  out_of_memory.text_out_of_memory = 2;
  EXPECT_THROW(read(part, out_of_memory), std::bad_alloc);
  EXPECT_EQ(out_of_memory.texts, 2);

  Throwing damaged;
  damaged.start_that_fails = 3;
  EXPECT_EQ(read(part, damaged), XmlPlainRead::failed);
  EXPECT_EQ(damaged.starts, 3);
  EXPECT_EQ(damaged.texts, 1);  // nothing after the failure
}

// The part is checked whole before any event is told: a part found not plain near its end
// (where expat must judge it) has told nothing, so nothing is told twice when expat reads it
// next.
TEST(XmlPlainPart, APartFoundNotPlainHasToldNothing) {
  const std::string plain_start = "<a><b>one</b><b>two</b>";
  const std::vector<std::string> late = {
      plain_start + "<q:c/></a>",                // an unbound prefix
      plain_start + "<c x=\"1\" x=\"2\"/></a>",  // an attribute twice
      plain_start + "<?note?></a>",              // a processing instruction
      plain_start + "<!-- a -- b --></a>",       // a comment expat refuses
  };
  for (const std::string& part : late) {
    Throwing told;
    EXPECT_EQ(read(part, told), XmlPlainRead::not_plain) << part;
    EXPECT_EQ(told.starts + told.texts + told.ends, 0) << part;
  }
}

// A part cut short anywhere, inside a name, a tag, a value, a reference, a comment or a
// character, is not plain and has told nothing; the whole part is read to its end.
TEST(XmlPlainPart, APartCutShortAnywhereIsNotPlainAndHasToldNothing) {
  const std::string parts[] = {
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"urn:w\" xmlns=\"urn:d\"><w:body a=\"x &amp; &#x4E2D; y\">"
      "<!-- 注 --><w:t xml:space=\"preserve\">中文 &lt;b&gt; &#20013;\t</w:t>"
      "<longer-name.x/></w:body></w:document>",
      "<abcdefghijklmnop><abcdefghijklmnop/></abcdefghijklmnop>",
  };
  for (const std::string& part : parts) {
    Throwing whole;
    ASSERT_EQ(read(part, whole), XmlPlainRead::done) << part;
    EXPECT_GT(whole.starts, 0);
    for (std::size_t cut = 0; cut < part.size(); ++cut) {
      Throwing told;
      EXPECT_EQ(read(std::string_view(part).substr(0, cut), told), XmlPlainRead::not_plain) << cut;
      EXPECT_EQ(told.starts + told.texts + told.ends, 0) << cut;
    }
  }
}

}  // namespace
}  // namespace chazhao::testing
