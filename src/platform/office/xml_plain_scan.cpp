#include "platform/office/xml_plain_scan.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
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

// A plain part has no carriage return left: the three others are all its white space.
bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\t';
}

char* skip_space(char* p) {
  while (is_space(*p)) ++p;
  return p;
}

// A name with at most one colon, inside it.
struct QName {
  std::string_view prefix;  // empty: none
  std::string_view local;
  bool valid = false;
};

// The name at `p`, and where it stops. Not valid where no name begins there or a colon stands
// where namespaces forbid one; it then stops anywhere. The part ends in a NUL, which ends any
// name.
struct ScannedName {
  char* start;
  char* stop;
  QName qname;
  std::string_view whole() const {
    return std::string_view(start, static_cast<std::size_t>(stop - start));
  }
};

ScannedName scan_name(char* p) {
  const auto kind = [](const char* c) { return name_chars[static_cast<unsigned char>(*c)]; };
  ScannedName name{p, p, {}};
  if (kind(p) != name_start) return name;
  char* colon = nullptr;
  char* q = p + 1;
  for (;; ++q) {
    const std::uint8_t k = kind(q);
    if (k == not_in_names) break;
    if (k == name_colon) {
      if (colon != nullptr || kind(q + 1) != name_start) {
        name.stop = q;
        return name;
      }
      colon = q;
    }
  }
  name.stop = q;
  if (colon == nullptr) {
    name.qname.local = std::string_view(p, static_cast<std::size_t>(q - p));
  } else {
    name.qname.prefix = std::string_view(p, static_cast<std::size_t>(colon - p));
    name.qname.local = std::string_view(colon + 1, static_cast<std::size_t>(q - colon - 1));
  }
  name.qname.valid = true;
  return name;
}

// Short names are compared here rather than by a call to the C library.
bool same_bytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The next '<' at or after `p`, and whether a '&' came before it; nullptr where none comes.
char* next_tag(char* p, const char* end, bool& reference) {
#if defined(__SSE2__)
  const __m128i angle = _mm_set1_epi8('<');
  const __m128i ampersand = _mm_set1_epi8('&');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto tags = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, angle)));
    const auto references =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ampersand)));
    if (tags != 0) {
      const int at = std::countr_zero(tags);
      reference = reference || (references & ((1u << at) - 1)) != 0;
      return p + at;
    }
    reference = reference || references != 0;
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    if (*p == '<') return p;
    if (*p == '&') reference = true;
  }
  return nullptr;
}

struct Namespace {
  std::string_view uri;  // empty: no namespace
  XmlVocabulary vocabulary;
};

struct Binding {
  std::string_view prefix;  // empty for the default namespace
  Namespace space;
  std::size_t depth;
};

// Namespace declarations in force at once beyond this, or attributes of one element, are
// left to expat: both are looked through one by one, which a hostile part could make
// quadratic. Office parts declare some forty prefixes on their root and few elsewhere.
constexpr std::size_t bindings_cap = 128;
constexpr std::size_t attributes_cap = 64;

struct Attribute {
  std::string_view name;
  QName qname;
  const char* value;  // ends in a NUL
  std::size_t length;
  std::string_view uri;  // of a prefixed one, once resolved
};

struct Scan {
  const XmlEvents* events = nullptr;
  std::vector<Binding> bindings;
  // The last prefix looked up, for as long as no declaration comes or goes: nearly every
  // element of a part has the same prefix.
  std::string_view cached_prefix;
  const Namespace* cached_uri = nullptr;
  std::vector<Attribute> seen;          // of the element being read
  std::vector<const char*> attributes;  // as expat gives them, nullptr last
  std::vector<std::string_view> open;   // the names of the open elements, the innermost last
};

// The namespace a prefix stands for here, or nullptr where it is not bound.
const Namespace* resolve(Scan& scan, std::string_view prefix) {
  static constexpr Namespace none{{}, XmlVocabulary::other};
  static constexpr Namespace xml{xml_prefix_uri, XmlVocabulary::other};
  if (scan.cached_uri != nullptr && same_bytes(scan.cached_prefix, prefix)) {
    return scan.cached_uri;
  }
  const Namespace* uri = nullptr;
  for (auto it = scan.bindings.rbegin(); it != scan.bindings.rend() && uri == nullptr; ++it) {
    if (it->prefix == prefix) uri = &it->space;
  }
  if (uri == nullptr && prefix.empty()) uri = &none;
  if (uri == nullptr && prefix == "xml") uri = &xml;
  if (uri != nullptr) {
    scan.cached_prefix = prefix;
    scan.cached_uri = uri;
  }
  return uri;
}

bool bind(Scan& scan, std::string_view prefix, std::string_view uri, std::size_t depth) {
  if (scan.bindings.size() >= bindings_cap) return false;
  // expat refuses a URI that holds the separator it puts between a URI and a local name.
  if (uri.find(xml_namespace_separator) != std::string_view::npos) return false;
  scan.bindings.push_back({prefix, {uri, vocabulary_of(uri)}, depth});
  scan.cached_uri = nullptr;
  return true;
}

// Reads the attributes of a start tag, from just past the element's name through its end,
// into scan.seen, and returns what follows the tag; nullptr where the tag is not plain.
// Each name and value is ended by a NUL written over what followed it, and each value is
// decoded in place.
char* read_attributes(Scan& scan, char* p, bool& empty) {
  scan.seen.clear();
  for (;;) {
    const char* before = p;
    p = skip_space(p);
    if (*p == '>') {
      empty = false;
      return p + 1;
    }
    if (*p == '/') {
      if (p[1] != '>') return nullptr;
      empty = true;
      return p + 2;
    }
    // Attributes are parted by white space.
    if (p == before || scan.seen.size() >= attributes_cap) return nullptr;
    const ScannedName name = scan_name(p);
    if (!name.qname.valid) return nullptr;
    p = skip_space(name.stop);
    if (*p != '=') return nullptr;
    p = skip_space(p + 1);
    const char quote = *p;
    if (quote != '"' && quote != '\'') return nullptr;
    char* value = p + 1;
    bool decode = false;
    for (++p; *p != quote; ++p) {
      // The NUL is the end of the part: the check of its bytes refused any other.
      if (*p == '<' || *p == '\0') return nullptr;
      decode = decode || *p == '&' || *p == '\t' || *p == '\n';
    }
    std::size_t length = static_cast<std::size_t>(p - value);
    ++p;
    *name.stop = '\0';  // what followed the name was read above
    if (decode) length = decode_xml_text_in_place(value, length, true);
    value[length] = '\0';
    scan.seen.push_back({name.whole(), name.qname, value, length, {}});
  }
}

// Whether an element's attributes are what expat accepts: bound prefixes, no name twice (also
// after the prefixes are resolved), namespace declarations that expat takes without a word.
// Fills scan.attributes and the element's bindings.
bool take_attributes(Scan& scan, std::size_t depth) {
  scan.attributes.clear();
  bool prefixed = false;  // other than namespace declarations
  for (std::size_t i = 0; i < scan.seen.size(); ++i) {
    const Attribute& one = scan.seen[i];
    for (std::size_t j = 0; j < i; ++j) {
      if (same_bytes(scan.seen[j].name, one.name)) return false;
    }
    const QName& qname = one.qname;
    const std::string_view uri(one.value, one.length);
    if (qname.prefix.empty() && qname.local == "xmlns") {
      if (uri == xml_prefix_uri || uri == xmlns_uri) return false;
      if (!bind(scan, {}, uri, depth)) return false;
    } else if (qname.prefix == "xmlns") {
      if (uri.empty() || qname.local == "xml" || qname.local == "xmlns" || uri == xml_prefix_uri ||
          uri == xmlns_uri) {
        return false;
      }
      if (!bind(scan, qname.local, uri, depth)) return false;
    } else {
      if (qname.local == "xmlns") return false;
      prefixed = prefixed || !qname.prefix.empty();
      scan.attributes.push_back(one.name.data());
      scan.attributes.push_back(one.value);
    }
  }
  scan.attributes.push_back(nullptr);
  if (!prefixed) return true;
  // Prefixed attributes by the URI their prefix stands for: two that resolve to the same
  // name are refused.
  for (std::size_t i = 0; i < scan.seen.size(); ++i) {
    Attribute& one = scan.seen[i];
    if (one.qname.prefix.empty() || one.qname.prefix == "xmlns") continue;
    const Namespace* space = resolve(scan, one.qname.prefix);
    if (space == nullptr) return false;
    one.uri = space->uri;
    for (std::size_t j = 0; j < i; ++j) {
      const Attribute& other = scan.seen[j];
      if (!other.qname.prefix.empty() && other.qname.prefix != "xmlns" &&
          other.qname.local == one.qname.local && other.uri == one.uri) {
        return false;
      }
    }
  }
  return true;
}

bool leave(Scan& scan, std::size_t depth) {
  while (!scan.bindings.empty() && scan.bindings.back().depth >= depth) {
    scan.bindings.pop_back();
    scan.cached_uri = nullptr;
  }
  return scan.events->end(scan.events->state);
}

// Text, its references replaced where it holds any, handed on.
bool tell_text(Scan& scan, char* text, std::size_t length, bool references) {
  if (references) length = decode_xml_text_in_place(text, length, false);
  return scan.events->text(scan.events->state, std::string_view(text, length));
}

// The first "--" at or after `p`, or nullptr.
const char* two_hyphens(const char* p, const char* end) {
  for (;;) {
    p = static_cast<const char*>(std::memchr(p, '-', static_cast<std::size_t>(end - p)));
    if (p == nullptr || end - p < 2) return nullptr;
    if (p[1] == '-') return p;
    p += 2;
  }
}

// From the root's '<' through its end tag, and then to the end of the part.
XmlScan scan_elements(Scan& scan, char* p, char* end) {
  const XmlEvents& events = *scan.events;
  std::size_t depth = 0;  // of the innermost open element
  for (;;) {
    // Here p stands on a '<', and every byte read after it is at most the part's final NUL.
    if (p[1] == '/') {
      // The end tag names the open element: its bytes, then white space or '>' (checked
      // below), which no name holds.
      char* name = p + 2;
      const std::string_view open = scan.open.empty() ? std::string_view() : scan.open.back();
      if (open.empty() || static_cast<std::size_t>(end - name) < open.size() ||
          !same_bytes(std::string_view(name, open.size()), open)) {
        return XmlScan::not_plain;
      }
      p = skip_space(name + open.size());
      if (*p != '>') return XmlScan::not_plain;
      ++p;
      scan.open.pop_back();
      if (!leave(scan, depth)) return XmlScan::failed;
      if (--depth == 0) break;
    } else if (p[1] == '!') {
      // Only a comment: "--" may stand nowhere inside it, so its body ends at the first one,
      // which must close it.
      if (p[2] != '-' || p[3] != '-') return XmlScan::not_plain;
      const char* hyphens = two_hyphens(p + 4, end);
      if (hyphens == nullptr || hyphens[2] != '>') return XmlScan::not_plain;
      p += hyphens + 3 - p;
    } else {
      const ScannedName name = scan_name(p + 1);
      const QName& qname = name.qname;
      if (!qname.valid || qname.prefix == "xmlns") return XmlScan::not_plain;
      if (++depth > xml_scan_depth_cap) return XmlScan::not_plain;
      bool empty = false;
      char* after = read_attributes(scan, name.stop, empty);
      if (after == nullptr || !take_attributes(scan, depth)) return XmlScan::not_plain;
      const Namespace* space = resolve(scan, qname.prefix);
      if (space == nullptr) return XmlScan::not_plain;
      if (!events.start(events.state, XmlName{space->uri, qname.local, space->vocabulary},
                        scan.attributes.data())) {
        return XmlScan::failed;
      }
      p = after;
      if (empty) {
        if (!leave(scan, depth)) return XmlScan::failed;
        if (--depth == 0) break;
      } else {
        scan.open.push_back(name.whole());
      }
    }
    bool references = false;
    char* next = next_tag(p, end, references);
    if (next == nullptr) return XmlScan::not_plain;  // an element left open
    if (next != p && !tell_text(scan, p, static_cast<std::size_t>(next - p), references)) {
      return XmlScan::failed;
    }
    p = next;
  }
  // Only white space may follow the root.
  p = skip_space(p);
  return p == end ? XmlScan::done : XmlScan::not_plain;
}

}  // namespace

XmlScan scan_plain_xml(char* bytes, std::size_t size, const XmlEvents& events) {
  char* p = bytes;
  char* end = bytes + size;
  if (size >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  if (p[0] == '<' && p[1] == '?') {
    // The declaration, which the check of the bytes found to be as office programs write it,
    // so that no "?>" stands inside it.
    const char* close = p + 2;
    for (;;) {
      close =
          static_cast<const char*>(std::memchr(close, '?', static_cast<std::size_t>(end - close)));
      if (close == nullptr) return XmlScan::not_plain;
      if (close[1] == '>') break;
      ++close;
    }
    p += close + 2 - p;
  }
  p = skip_space(p);
  if (*p != '<') return XmlScan::not_plain;
  Scan scan;
  scan.events = &events;
  try {
    return scan_elements(scan, p, end);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return XmlScan::failed;  // as expat's handlers end a parse on any other failure
  }
}

}  // namespace chazhao
