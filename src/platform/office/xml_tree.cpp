#include "platform/office/xml_tree.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <pugixml.hpp>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/office/xml_office_namespaces.h"
#include "platform/office/xml_plain_bytes.h"

namespace chazhao {
namespace {

constexpr std::string_view xml_prefix_uri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view xmlns_uri = "http://www.w3.org/2000/xmlns/";

// Name characters in ASCII, by what they may begin; names beyond ASCII are left to expat.
enum NameChar : std::uint8_t { not_in_names, name_start, name_rest, name_colon };
constexpr std::array<std::uint8_t, 256> name_chars = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = name_start;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = name_start;
  table['_'] = name_start;
  for (int c = '0'; c <= '9'; ++c) table[c] = name_rest;
  table['-'] = name_rest;
  table['.'] = name_rest;
  table[':'] = name_colon;
  return table;
}();

// A name with at most one colon, inside it.
struct QName {
  std::string_view prefix;  // empty: none
  std::string_view local;
  bool valid = false;
};

// The length of the name part (no colon) at `name`, or 0 where none begins there.
std::size_t name_part_length(const char* name) {
  if (name_chars[static_cast<unsigned char>(name[0])] != name_start) return 0;
  std::size_t i = 1;
  while (static_cast<std::uint8_t>(name_chars[static_cast<unsigned char>(name[i])] - name_start) <
         2) {
    ++i;  // a start or a later character
  }
  return i;
}

QName split_qname(const char* name) {
  QName q;
  const std::size_t first = name_part_length(name);
  if (first == 0) return q;
  if (name[first] == '\0') {
    q.local = std::string_view(name, first);
  } else {
    if (name[first] != ':') return q;
    const char* local = name + first + 1;
    const std::size_t second = name_part_length(local);
    // Not ending in a colon, and with no second one.
    if (second == 0 || local[second] != '\0') return q;
    q.prefix = std::string_view(name, first);
    q.local = std::string_view(local, second);
  }
  q.valid = true;
  return q;
}

// What an attribute value's characters ask for: '<' is refused, references and white space
// are replaced as expat would.
enum ValueChar : std::uint8_t { plain_in_values, refused_in_values, decoded_in_values };
constexpr std::array<std::uint8_t, 256> value_chars = [] {
  std::array<std::uint8_t, 256> table{};
  table['\0'] = refused_in_values;  // the end, told apart below
  table['<'] = refused_in_values;
  table['&'] = decoded_in_values;
  table['\t'] = decoded_in_values;
  table['\n'] = decoded_in_values;
  return table;
}();

struct Namespace {
  std::string_view uri;  // empty: no namespace
  XmlVocabulary vocabulary;
};

struct Binding {
  std::string_view prefix;  // empty for the default namespace
  Namespace space;
  int depth;
};

// Namespace declarations in force at once beyond this, or attributes of one element, are
// left to expat: both are looked through one by one, which a hostile part could make
// quadratic. Office parts declare some forty prefixes on their root and few elsewhere.
constexpr std::size_t bindings_cap = 128;
constexpr std::size_t attributes_cap = 64;

// The events of a tree, as the walk finds them: told to the reader only once the whole tree
// was found plain, so that nothing told is ever taken back. Names and texts lie in the tree.
// An element's end is noted with what comes after it, and a start's attributes follow those
// of the start before it: a sheet notes three events a cell instead of five.
// Plain data, so that the room made for them is not written before it is used: its pages are
// only taken as they fill.
struct TapeEvent {
  enum Kind : std::uint8_t { start, text, only_ends };
  Kind kind;
  XmlVocabulary vocabulary;
  std::uint32_t ends;          // elements that end before this event
  const char* first;           // a start's URI, a text's text
  const char* local;           // a start's local name
  std::uint32_t first_length;  // parts are far below 4 GiB
  std::uint32_t local_length;

  static TapeEvent of(Kind kind, XmlVocabulary vocabulary, std::uint32_t ends,
                      std::string_view first, std::string_view local) {
    return {kind,
            vocabulary,
            ends,
            first.data(),
            local.data(),
            static_cast<std::uint32_t>(first.size()),
            static_cast<std::uint32_t>(local.size())};
  }
};
static_assert(std::is_trivially_default_constructible_v<TapeEvent>);

// Room for as many as a part's markup allows, taken once for its reader and kept, and filled
// part by part: a tenth of a sheet's time went into growing vectors.
template <typename T>
struct Noted {
  std::unique_ptr<T[]> items;
  std::size_t capacity = 0;
  T* end = nullptr;
  T* limit = nullptr;

  void make_room(std::size_t most) {
    if (most > capacity) {
      // Grown by half at least: each new room's pages are faulted in anew as they fill.
      capacity = std::max(most, capacity + capacity / 2);
      items.reset(new T[capacity]);
    }
    end = items.get();
    limit = items.get() + most;
  }
  // False past the room made, which the markup's count rules out.
  bool push(const T& item) {
    if (end == limit) return false;
    *end++ = item;
    return true;
  }
  std::size_t size() const { return static_cast<std::size_t>(end - items.get()); }
};

}  // namespace

struct XmlTape {
  Noted<TapeEvent> events;
  Noted<const char*> attributes;  // each start's as expat gives them, nullptr last
  bool full = false;              // not all could be noted: the part goes to expat
};

namespace {

// What one node and one attribute cost at most: in the tree, with room for its pages, and on
// the tape (an element's start and end, two pointers for an attribute).
constexpr std::size_t node_bytes = 72 + 2 * sizeof(TapeEvent);
constexpr std::size_t attribute_bytes = 48 + 2 * sizeof(const char*);

struct Walk {
  XmlTape* tape = nullptr;
  std::uint32_t ends = 0;  // not noted yet
  std::vector<Binding> bindings;
  // The last prefix looked up, for as long as no declaration comes or goes: nearly every
  // element of a part has the same prefix.
  std::string_view cached_prefix;
  const Namespace* cached_uri = nullptr;
  struct Seen {
    const char* name;
    QName qname;
    std::string_view uri;
  };
  std::vector<Seen> seen;
};

// The namespace a prefix stands for here, or nullptr where it is not bound.
const Namespace* resolve(Walk& walk, std::string_view prefix) {
  static constexpr Namespace none{{}, XmlVocabulary::other};
  static constexpr Namespace xml{xml_prefix_uri, XmlVocabulary::other};
  if (walk.cached_uri != nullptr && walk.cached_prefix == prefix) return walk.cached_uri;
  const Namespace* uri = nullptr;
  for (auto it = walk.bindings.rbegin(); it != walk.bindings.rend() && uri == nullptr; ++it) {
    if (it->prefix == prefix) uri = &it->space;
  }
  if (uri == nullptr && prefix.empty()) uri = &none;
  if (uri == nullptr && prefix == "xml") uri = &xml;
  if (uri != nullptr) {
    walk.cached_prefix = prefix;
    walk.cached_uri = uri;
  }
  return uri;
}

bool bind_prefix(Walk& walk, std::string_view prefix, std::string_view uri, int depth) {
  if (walk.bindings.size() >= bindings_cap) return false;
  // expat refuses a URI that holds the separator it puts between a URI and a local name.
  if (uri.find(xml_namespace_separator) != std::string_view::npos) return false;
  walk.bindings.push_back({prefix, {uri, vocabulary_of(uri)}, depth});
  walk.cached_uri = nullptr;
  return true;
}

// Text of the tree, its references replaced, put on the tape.
void tape_text(Walk& walk, const char* text) {
  auto* writable = const_cast<char*>(text);  // the tree lies in our own bytes
  std::size_t length = std::strlen(writable);
  if (std::memchr(writable, '&', length) != nullptr) {
    length = decode_xml_text_in_place(writable, false);
  }
  if (length == 0) return;
  if (!walk.tape->events.push(TapeEvent::of(TapeEvent::text, XmlVocabulary::other, walk.ends,
                                            std::string_view(writable, length), {}))) {
    walk.tape->full = true;
  }
  walk.ends = 0;
}

// expat refuses "--" inside a comment and a comment that ends in '-' (the tree parser ends a
// comment at the first "-->").
bool is_sound_comment(const char* text) {
  const std::string_view comment(text);
  return comment.find("--") == std::string_view::npos && !comment.ends_with('-');
}

// Whether an element's attributes are what expat accepts: bound prefixes, no name twice (also
// after the prefixes are resolved), no '<' in a value, namespace declarations that expat
// takes without a word. Decodes the values in place, makes the element's bindings and puts the
// other attributes on the tape.
bool take_attributes(Walk& walk, pugi::xml_node node, int depth) {
  walk.seen.clear();
  bool prefixed = false;  // other than namespace declarations
  for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    if (walk.seen.size() >= attributes_cap) return false;
    const char* name = attribute.name();
    auto* value = const_cast<char*>(attribute.value());
    const QName qname = split_qname(name);
    if (!qname.valid) return false;
    bool decode = false;
    std::size_t length = 0;
    for (;; ++length) {
      const std::uint8_t kind = value_chars[static_cast<unsigned char>(value[length])];
      if (kind == plain_in_values) continue;
      if (kind == decoded_in_values) {
        decode = true;
        continue;
      }
      if (value[length] == '\0') break;
      return false;
    }
    if (decode) length = decode_xml_text_in_place(value, true);
    for (const Walk::Seen& other : walk.seen) {
      if (std::strcmp(other.name, name) == 0) return false;
    }
    walk.seen.push_back({name, qname, {}});
    const std::string_view uri(value, length);
    if (qname.prefix.empty() && qname.local == "xmlns") {
      if (uri == xml_prefix_uri || uri == xmlns_uri) return false;
      if (!bind_prefix(walk, {}, uri, depth)) return false;
    } else if (qname.prefix == "xmlns") {
      if (uri.empty() || qname.local == "xml" || qname.local == "xmlns" || uri == xml_prefix_uri ||
          uri == xmlns_uri) {
        return false;
      }
      if (!bind_prefix(walk, qname.local, uri, depth)) return false;
    } else {
      if (qname.local == "xmlns") return false;
      prefixed = prefixed || !qname.prefix.empty();
      if (!walk.tape->attributes.push(name) || !walk.tape->attributes.push(value)) return false;
    }
  }
  if (!walk.tape->attributes.push(nullptr)) return false;
  if (!prefixed) return true;
  // Prefixed attributes by the URI their prefix stands for: two that resolve to the same
  // name are refused.
  for (std::size_t i = 0; i < walk.seen.size(); ++i) {
    Walk::Seen& one = walk.seen[i];
    if (one.qname.prefix.empty() || one.qname.prefix == "xmlns") continue;
    const Namespace* space = resolve(walk, one.qname.prefix);
    if (space == nullptr) return false;
    one.uri = space->uri;
    for (std::size_t j = 0; j < i; ++j) {
      const Walk::Seen& other = walk.seen[j];
      if (!other.qname.prefix.empty() && other.qname.prefix != "xmlns" &&
          other.qname.local == one.qname.local && other.uri == one.uri) {
        return false;
      }
    }
  }
  return true;
}

bool enter(Walk& walk, pugi::xml_node node, int depth) {
  const QName qname = split_qname(node.name());
  if (!qname.valid || qname.prefix == "xmlns") return false;
  if (!take_attributes(walk, node, depth)) return false;
  const Namespace* space = resolve(walk, qname.prefix);
  if (space == nullptr) return false;
  if (!walk.tape->events.push(
          TapeEvent::of(TapeEvent::start, space->vocabulary, walk.ends, space->uri, qname.local))) {
    return false;
  }
  walk.ends = 0;
  // The tree keeps an element's first text in the element itself.
  const char* text = node.value();
  if (*text != '\0') tape_text(walk, text);
  return true;
}

void leave(Walk& walk, int depth) {
  while (!walk.bindings.empty() && walk.bindings.back().depth >= depth) {
    walk.bindings.pop_back();
    walk.cached_uri = nullptr;
  }
  ++walk.ends;
}

// Depth first, through the tree parser's own traversal, which follows the tree's parent links
// without recursion (no depth of nesting can overflow the stack) and hands on each node below
// the root with its depth, for one call where stepping node by node took five. An element is
// left once the next node no deeper than it comes, or the traversal ends.
class TreeEvents : public pugi::xml_tree_walker {
 public:
  explicit TreeEvents(Walk& walk) : walk_(walk) {}

  // Leaves the open elements down to `depth`, the root's being 1.
  void leave_to(int depth) {
    for (; open_ >= depth; --open_) leave(walk_, open_);
  }

  // False for a node that only expat can judge, which ends the traversal.
  bool for_each(pugi::xml_node& node) override {
    const int depth = this->depth() + 2;  // the root's children are at 0 to the parser
    leave_to(depth);
    const pugi::xml_node_type type = node.type();
    if (type == pugi::node_element) {
      open_ = depth;
      return enter(walk_, node, depth);
    }
    if (type == pugi::node_pcdata) {
      tape_text(walk_, node.value());
      return true;
    }
    // Processing instructions and CDATA sections are left to expat; declarations and
    // DOCTYPEs inside an element the tree parser refuses itself.
    return type == pugi::node_comment && is_sound_comment(node.value());
  }

 private:
  Walk& walk_;
  int open_ = 1;  // the depth of the innermost open element
};

// Whether the tree is plain throughout; its events noted on the walk's tape.
bool walk_tree(Walk& walk, pugi::xml_node root) {
  if (!enter(walk, root, 1)) return false;
  TreeEvents events(walk);
  if (!root.traverse(events)) return false;
  events.leave_to(1);
  return true;
}

bool tell(XmlTape& tape, const XmlEvents& events) {
  const char** attributes = tape.attributes.items.get();
  for (const TapeEvent* at = tape.events.items.get(); at != tape.events.end; ++at) {
    const TapeEvent& event = *at;
    for (std::uint32_t i = 0; i < event.ends; ++i) {
      if (!events.end(events.state)) return false;
    }
    if (event.kind == TapeEvent::start) {
      const XmlName name{std::string_view(event.first, event.first_length),
                         std::string_view(event.local, event.local_length), event.vocabulary};
      if (!events.start(events.state, name, attributes)) {
        return false;
      }
      while (*attributes != nullptr) attributes += 2;
      ++attributes;
    } else if (event.kind == TapeEvent::text) {
      if (!events.text(events.state, std::string_view(event.first, event.first_length))) {
        return false;
      }
    }
  }
  return true;
}

// How many of the bytes are '<' and how many '=', in one pass: counted one at a time, the two
// took a twentieth of a workbook's time.
struct MarkupCounts {
  std::size_t tags = 0;
  std::size_t equals = 0;
};

MarkupCounts count_markup(const char* bytes, std::size_t size) {
  MarkupCounts counts;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i eq = _mm_set1_epi8('=');
  const __m128i zero = _mm_setzero_si128();
  while (size - i >= 16) {
    // Per-byte tallies, each below 256, summed into the totals every 255 blocks.
    __m128i tags = zero;
    __m128i equals = zero;
    for (int block = 0; block < 255 && size - i >= 16; ++block, i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      tags = _mm_sub_epi8(tags, _mm_cmpeq_epi8(chunk, lt));
      equals = _mm_sub_epi8(equals, _mm_cmpeq_epi8(chunk, eq));
    }
    const __m128i tag_sums = _mm_sad_epu8(tags, zero);
    const __m128i equal_sums = _mm_sad_epu8(equals, zero);
    counts.tags += static_cast<std::size_t>(_mm_cvtsi128_si32(tag_sums)) +
                   static_cast<std::size_t>(_mm_extract_epi16(tag_sums, 4));
    counts.equals += static_cast<std::size_t>(_mm_cvtsi128_si32(equal_sums)) +
                     static_cast<std::size_t>(_mm_extract_epi16(equal_sums, 4));
  }
#endif
  for (; i < size; ++i) {
    counts.tags += bytes[i] == '<' ? 1 : 0;
    counts.equals += bytes[i] == '=' ? 1 : 0;
  }
  return counts;
}

// What the tree of these bytes can cost at most: each '<' makes at most one node, and so does
// each text between two of them; each '=' at most one attribute.
std::size_t most_tree_bytes(const MarkupCounts& counts) {
  return node_bytes * (2 * counts.tags + 1) + attribute_bytes * counts.equals;
}

}  // namespace

XmlTreeRead read_xml_tree(char* bytes, std::size_t size, const XmlEvents& events,
                          XmlTapePtr& tape_ptr) {
  const MarkupCounts counts = count_markup(bytes, size);
  if (most_tree_bytes(counts) > xml_tree_cap_bytes) return XmlTreeRead::not_plain;
  pugi::xml_document document;
  // No references replaced (the walk does it, where the bytes were checked), all text kept
  // (a run of spaces is text), the first text of an element kept in the element, and every
  // other kind of markup a node of its own, so that the walk sees it.
  const unsigned options = pugi::parse_ws_pcdata | pugi::parse_embed_pcdata | pugi::parse_comments |
                           pugi::parse_pi | pugi::parse_cdata | pugi::parse_declaration |
                           pugi::parse_doctype;
  const pugi::xml_parse_result parsed =
      document.load_buffer_inplace(bytes, size, options, pugi::encoding_utf8);
  if (!parsed) return XmlTreeRead::not_plain;
  // The bytes were checked to hold at most a declaration before the root, and nothing after it.
  pugi::xml_node root = document.first_child();
  if (root.type() == pugi::node_declaration) root = root.next_sibling();
  if (!root || root.type() != pugi::node_element || root.next_sibling()) {
    return XmlTreeRead::not_plain;
  }
  if (!tape_ptr) tape_ptr.reset(new XmlTape);
  XmlTape& tape = *tape_ptr;
  // Each element has a '<' of its own, and each text the '<' that ends it; each attribute an
  // '='.
  tape.events.make_room(3 * counts.tags + 1);
  tape.attributes.make_room(2 * counts.equals + counts.tags + 1);
  tape.full = false;
  Walk walk;
  walk.tape = &tape;
  if (!walk_tree(walk, root) || tape.full) return XmlTreeRead::not_plain;
  if (walk.ends != 0 && !tape.events.push(TapeEvent::of(TapeEvent::only_ends, XmlVocabulary::other,
                                                        walk.ends, {}, {}))) {
    return XmlTreeRead::not_plain;
  }
  try {
    return tell(tape, events) ? XmlTreeRead::done : XmlTreeRead::failed;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return XmlTreeRead::failed;  // as expat's handlers end a parse on any other failure
  }
}

void XmlTapeFree::operator()(XmlTape* tape) const {
  delete tape;
}

std::size_t xml_tape_bytes(const XmlTape& tape) {
  return tape.events.capacity * sizeof(TapeEvent) + tape.attributes.capacity * sizeof(const char*);
}

}  // namespace chazhao
