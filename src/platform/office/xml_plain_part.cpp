#include "platform/office/xml_plain_part.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/extended_utf8.h"
#include "platform/office/xml_office_namespaces.h"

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

// A name with at most one colon, inside it, as it stands at the reading position.
struct QName {
  std::string_view prefix;  // empty: none
  std::string_view local;
  std::size_t length = 0;  // 0: no such name here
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

// The name at `name`, which ends at the first byte that is no name character; none where it
// holds a second colon, ends in one, or goes on beyond ASCII.
QName qname_at(const char* name) {
  QName q;
  const std::size_t first = name_part_length(name);
  if (first == 0) return q;
  std::size_t length = first;
  if (name[first] == ':') {
    const std::size_t second = name_part_length(name + first + 1);
    if (second == 0) return q;
    q.prefix = std::string_view(name, first);
    q.local = std::string_view(name + first + 1, second);
    length = first + 1 + second;
  } else {
    q.local = std::string_view(name, first);
  }
  const auto next = static_cast<unsigned char>(name[length]);
  if (name_chars[next] != not_in_names || next >= 0x80) return q;
  q.length = length;
  return q;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

bool is_xml_char(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the UTF-8 character at `p` that XML allows, or 0. `end` bounds the read.
std::size_t utf8_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  const std::size_t left = static_cast<std::size_t>(end - p);
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && is_continuation(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !is_continuation(p[1]) || !is_continuation(p[2])) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;                   // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;                  // a surrogate
    if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !is_continuation(p[1]) || !is_continuation(p[2]) || !is_continuation(p[3])) {
      return 0;
    }
    if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// Past a run of characters beyond ASCII (Chinese text) at `u`, checked in one go, three-byte
// characters inside the planes of CJK ideographs without the general check; nullptr where one
// is not a character XML allows.
const unsigned char* past_utf8_run(const unsigned char* u, const unsigned char* end) {
  do {
    if (*u >= 0xE1 && *u <= 0xEC && end - u >= 3 && is_continuation(u[1]) &&
        is_continuation(u[2])) {
      u += 3;
      continue;
    }
    const std::size_t length = utf8_length(u, end);
    if (length == 0) return nullptr;
    u += length;
  } while (u < end && *u >= 0x80);
  return u;
}

// The character a reference at `p` (on its '&') stands for, and its length through ';'.
struct Reference {
  std::uint32_t character = 0;
  std::size_t length = 0;  // 0: not a reference expat accepts
};

Reference reference_at(const char* p, const char* end) {
  const std::string_view rest(p, static_cast<std::size_t>(end - p));
  static constexpr std::pair<std::string_view, char> entities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  if (rest.size() < 2) return {};
  if (rest[1] != '#') {
    for (const auto& [name, character] : entities) {
      if (rest.starts_with(name)) {
        return {static_cast<std::uint32_t>(static_cast<unsigned char>(character)), name.size()};
      }
    }
    return {};
  }
  const bool hex = rest.size() > 2 && rest[2] == 'x';
  std::size_t i = hex ? 3 : 2;
  const std::size_t first_digit = i;
  std::uint32_t value = 0;
  for (; i < rest.size() && i - first_digit < 8; ++i) {
    const char c = rest[i];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * (hex ? 16 : 10) + digit;
  }
  // More than eight digits are left to expat, which refuses what passes U+10FFFF.
  if (i == first_digit || i >= rest.size() || rest[i] != ';' || !is_xml_char(value)) return {};
  return {value, i + 1};
}

// Replaces the references of checked text by the characters they stand for, in place (the
// text only gets shorter), as expat reports it; in an attribute value a tab or line feed also
// becomes a space. Returns the new length.
std::size_t decode_in_place(char* text, std::size_t length, bool attribute) {
  char* out = text;
  const char* in = text;
  const char* end = text + length;
  while (in < end) {
    const char c = *in;
    if (c == '&') {
      const Reference reference = reference_at(in, end);
      in += reference.length;
      out += put_extended_utf8(reference.character, out);
    } else {
      *out++ = attribute && (c == '\t' || c == '\n') ? ' ' : c;
      ++in;
    }
  }
  return static_cast<std::size_t>(out - text);
}

// Skips an XML declaration as office programs write it; nullptr for any other.
const char* skip_declaration(const char* p, const char* end) {
  auto skip_space = [&] {
    const char* from = p;
    while (p < end && is_space(*p)) ++p;
    return p != from;
  };
  auto take = [&](std::string_view word) {
    if (static_cast<std::size_t>(end - p) < word.size() ||
        std::memcmp(p, word.data(), word.size()) != 0) {
      return false;
    }
    p += word.size();
    return true;
  };
  // name S? = S? "value" with either quote. expat takes an encoding's name without regard to
  // case, and "yes" or "no" only as written: a standalone="YES" that passed here was read from
  // a small part and refused in a large one.
  enum Case { exact, any_case };
  auto take_pair = [&](std::string_view name, std::initializer_list<std::string_view> values,
                       Case compare) {
    const char* start = p;
    if (!take(name)) return false;
    skip_space();
    if (!take("=")) return (p = start), false;
    skip_space();
    if (p == end || (*p != '"' && *p != '\'')) return (p = start), false;
    const char quote = *p++;
    for (const std::string_view value : values) {
      if (static_cast<std::size_t>(end - p) <= value.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < value.size(); ++i) {
        const char c =
            compare == any_case && p[i] >= 'A' && p[i] <= 'Z' ? static_cast<char>(p[i] + 32) : p[i];
        if (c != value[i]) same = false;
      }
      if (same && p[value.size()] == quote) {
        p += value.size() + 1;
        return true;
      }
    }
    p = start;
    return false;
  };
  if (!take("<?xml") || !skip_space() || !take_pair("version", {"1.0"}, exact)) return nullptr;
  const char* mark = p;
  if (skip_space() && take_pair("encoding", {"utf-8"}, any_case)) {
    mark = p;
  } else {
    p = mark;
  }
  if (!(skip_space() && take_pair("standalone", {"yes", "no"}, exact))) p = mark;
  skip_space();
  return take("?>") ? p : nullptr;
}

// What a byte of text asks for: all others are plain text.
enum TextByte : std::uint8_t { plain, special, refused };
constexpr std::array<std::uint8_t, 256> text_bytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = refused;
  table['\t'] = plain;
  table['\n'] = plain;
  for (const unsigned char c : {'&', ']', '<'}) table[c] = special;
  for (int c = 0x80; c < 0x100; ++c) table[c] = special;
  return table;
}();

// Steps over plain text at `u`, sixteen bytes at a time, stopping at most a few bytes before
// `end` or at a byte that needs a look (tabs and line feeds too, passed one by one after).
const unsigned char* skip_plain_run(const unsigned char* u, const unsigned char* end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i bracket = _mm_set1_epi8(']');
  const __m128i less = _mm_set1_epi8('<');
  while (end - u >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
    // Compared as signed bytes, those from 0x80 up are below a space as well.
    const __m128i marked = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi8(bytes, space), _mm_cmpeq_epi8(bytes, less)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), _mm_cmpeq_epi8(bytes, bracket)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(marked));
    if (mask != 0) return u + std::countr_zero(mask);
    u += 16;
  }
#else
  (void)end;
#endif
  return u;
}

// What an attribute value's bytes ask for.
enum ValueByte : std::uint8_t { plain_in_values, refused_in_values, decoded_in_values, beyond };
constexpr std::array<std::uint8_t, 256> value_bytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = refused_in_values;
  table['<'] = refused_in_values;
  table['&'] = decoded_in_values;
  table['\t'] = decoded_in_values;
  table['\n'] = decoded_in_values;
  for (int c = 0x80; c < 0x100; ++c) table[c] = beyond;
  return table;
}();

// Bytes hashed as FNV-1a does. Only for the table of attribute names below, where names chosen
// to collide cost no more than a few probes each and then room, which is capped.
constexpr std::uint32_t hash_of(std::string_view bytes, std::uint32_t hash = 2166136261u) {
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

struct Namespace {
  std::string_view uri;  // empty: no namespace
  XmlVocabulary vocabulary;
  std::uint32_t hash = hash_of(uri);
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
// The room for the names of prefixed attributes beyond the part's own bytes: a small part may
// bind a long URI.
constexpr std::size_t attribute_names_floor_bytes = 16u << 10;

// The events of a part, as the read finds them: told to the reader only once the whole part
// was found plain, so that nothing told is ever taken back. Names and texts lie in the part's
// bytes. An element's end is noted with what comes after it, and a start's attributes follow
// those of the start before it: a sheet notes three events a cell instead of five.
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
};

// The names of prefixed attributes as expat gives them, "<URI> <local name>", each made once
// a part where it can be: a document names its few dozen w: attributes a hundred thousand
// times. They lie in blocks kept from part to part; a part whose names would pass the room
// left to its notes is left to expat.
class AttributeNames {
 public:
  void start_part(std::size_t limit) {
    limit_ = limit;
    given_ = 0;
    block_ = 0;
    used_ = 0;
    slots_clear_ = false;
  }

  // The name of `local` in `space`; nullptr past the room.
  const char* name(const Namespace& space, std::string_view local) {
    if (!slots_) slots_.reset(new Slot[slot_count]);
    if (!slots_clear_) {
      std::fill(slots_.get(), slots_.get() + slot_count, Slot{});
      slots_clear_ = true;
    }
    const std::string_view uri = space.uri;
    const std::uint32_t hash = hash_of(local, space.hash);
    Slot* free = nullptr;
    for (std::size_t probe = 0; probe < probes; ++probe) {
      Slot& slot = slots_[(hash + probe) & (slot_count - 1)];
      if (slot.name == nullptr) {
        free = &slot;
        break;
      }
      if (slot.hash == hash && slot.uri_length == uri.size() && slot.local_length == local.size() &&
          std::memcmp(slot.name, uri.data(), uri.size()) == 0 &&
          std::memcmp(slot.name + uri.size() + 1, local.data(), local.size()) == 0) {
        return slot.name;
      }
    }
    char* made = take(uri.size() + 1 + local.size() + 1);
    if (made == nullptr) return nullptr;
    std::memcpy(made, uri.data(), uri.size());
    made[uri.size()] = xml_namespace_separator;
    std::memcpy(made + uri.size() + 1, local.data(), local.size());
    made[uri.size() + 1 + local.size()] = '\0';
    // Past the probes a name is made anew each time, within the room.
    if (free != nullptr) {
      *free = {made, hash, static_cast<std::uint32_t>(uri.size()),
               static_cast<std::uint32_t>(local.size())};
    }
    return made;
  }

  std::size_t bytes() const {
    return blocks_.size() * block_bytes + (slots_ ? slot_count * sizeof(Slot) : 0);
  }

 private:
  struct Slot {
    const char* name = nullptr;
    std::uint32_t hash = 0;
    std::uint32_t uri_length = 0;
    std::uint32_t local_length = 0;
  };
  static constexpr std::size_t slot_count = 1024;
  static constexpr std::size_t probes = 8;
  static constexpr std::size_t block_bytes = 16u << 10;

  char* take(std::size_t size) {
    if (size > block_bytes || given_ + size > limit_) return nullptr;
    if (block_ == blocks_.size() || used_ + size > block_bytes) {
      if (block_ != blocks_.size()) ++block_;
      if (block_ == blocks_.size()) blocks_.emplace_back(new char[block_bytes]);
      used_ = 0;
    }
    char* at = blocks_[block_].get() + used_;
    used_ += size;
    given_ += size;
    return at;
  }

  std::unique_ptr<Slot[]> slots_;
  bool slots_clear_ = false;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_ = 0;  // the block being filled
  std::size_t used_ = 0;   // of it
  std::size_t given_ = 0;  // this part
  std::size_t limit_ = 0;
};

}  // namespace

struct XmlTape {
  Noted<TapeEvent> events;
  Noted<const char*> attributes;  // each start's as expat gives them, nullptr last
  AttributeNames names;           // the prefixed ones' names
};

namespace {

// One pass over a part's bytes: each piece of markup checked as expat would judge it and its
// events noted, or the pass ends (false) where only expat can judge. The bytes are followed by
// a NUL, which no rule takes: no bound is checked inside a name or a tag.
class PlainRead {
 public:
  PlainRead(char* bytes, std::size_t size, XmlTape& tape)
      : p_(bytes), end_(bytes + size), tape_(tape) {}

  bool read() {
    if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") p_ += 3;
    if (p_[0] == '<' && p_[1] == '?') {
      const char* past = skip_declaration(p_, end_);
      if (past == nullptr) return false;
      p_ = const_cast<char*>(past);
    }
    skip_space();
    if (*p_ != '<' || !start_tag()) return false;
    while (!open_.empty()) {
      if (p_ >= end_) return false;
      if (*p_ != '<') {
        if (!text()) return false;
      } else if (p_[1] == '/') {
        if (!end_tag()) return false;
      } else if (p_[1] == '!') {
        if (!comment()) return false;
      } else if (!start_tag()) {
        return false;  // a processing instruction among them
      }
    }
    skip_space();
    if (p_ != end_) return false;
    return ends_ == 0 || tape_.events.push(TapeEvent::of(TapeEvent::only_ends, XmlVocabulary::other,
                                                         ends_, {}, {}));
  }

 private:
  struct Seen {
    const char* name;
    QName qname;
    std::string_view uri;
    const char** noted;  // where its name is noted; nullptr for a namespace declaration
  };

  bool skip_space() {
    const char* from = p_;
    while (is_space(*p_)) ++p_;
    return p_ != from;
  }

  // The namespace a prefix stands for here, or nullptr where it is not bound.
  const Namespace* resolve(std::string_view prefix) {
    static constexpr Namespace none{{}, XmlVocabulary::other};
    static constexpr Namespace xml{xml_prefix_uri, XmlVocabulary::other};
    if (cached_uri_ != nullptr && cached_prefix_ == prefix) return cached_uri_;
    const Namespace* uri = nullptr;
    for (auto it = bindings_.rbegin(); it != bindings_.rend() && uri == nullptr; ++it) {
      if (it->prefix == prefix) uri = &it->space;
    }
    if (uri == nullptr && prefix.empty()) uri = &none;
    if (uri == nullptr && prefix == "xml") uri = &xml;
    if (uri != nullptr) {
      cached_prefix_ = prefix;
      cached_uri_ = uri;
    }
    return uri;
  }

  bool bind_prefix(std::string_view prefix, std::string_view uri, std::size_t depth) {
    if (bindings_.size() >= bindings_cap) return false;
    // expat refuses a URI that holds the separator it puts between a URI and a local name.
    if (uri.find(xml_namespace_separator) != std::string_view::npos) return false;
    bindings_.push_back({prefix, {uri, vocabulary_of(uri)}, depth});
    cached_uri_ = nullptr;
    return true;
  }

  // An attribute value at its opening quote, checked and decoded in place and ended by a NUL,
  // its length in `length`; false where only expat can judge it.
  bool value(std::size_t& length) {
    const char quote = *p_;
    if (quote != '"' && quote != '\'') return false;
    char* const start = ++p_;
    bool decode = false;
    for (;;) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == static_cast<unsigned char>(quote)) break;
      switch (value_bytes[c]) {
        case plain_in_values:
          ++p_;
          break;
        case refused_in_values:
          return false;
        case decoded_in_values:
          decode = true;
          if (c == '&') {
            const Reference reference = reference_at(p_, end_);
            if (reference.length == 0) return false;
            p_ += reference.length;
          } else {
            ++p_;
          }
          break;
        default: {
          const auto* past = past_utf8_run(reinterpret_cast<const unsigned char*>(p_),
                                           reinterpret_cast<const unsigned char*>(end_));
          if (past == nullptr) return false;
          p_ = reinterpret_cast<char*>(const_cast<unsigned char*>(past));
        }
      }
    }
    length = static_cast<std::size_t>(p_ - start);
    if (decode) length = decode_in_place(start, length, true);
    start[length] = '\0';
    ++p_;
    return true;
  }

  // An element's attributes and the end of its start tag: bound prefixes, no name twice (also
  // after the prefixes are resolved), namespace declarations that expat takes without a word.
  // Makes the element's bindings and notes the other attributes.
  bool attributes(std::size_t depth, bool& empty) {
    seen_.clear();
    bool prefixed = false;  // other than namespace declarations
    for (;;) {
      const bool spaced = skip_space();
      if (*p_ == '>') {
        ++p_;
        empty = false;
        break;
      }
      if (p_[0] == '/' && p_[1] == '>') {
        p_ += 2;
        empty = true;
        break;
      }
      if (!spaced || seen_.size() >= attributes_cap) return false;
      char* const name = p_;
      const QName qname = qname_at(name);
      if (qname.length == 0) return false;
      p_ += qname.length;
      char* const after_name = p_;
      skip_space();
      if (*p_ != '=') return false;
      ++p_;
      skip_space();
      char* const text = p_ + 1;
      std::size_t length = 0;
      if (!value(length)) return false;
      *after_name = '\0';
      for (const Seen& other : seen_) {
        if (std::strcmp(other.name, name) == 0) return false;
      }
      seen_.push_back({name, qname, {}, nullptr});
      const std::string_view uri(text, length);
      if (qname.prefix.empty() && qname.local == "xmlns") {
        if (uri == xml_prefix_uri || uri == xmlns_uri) return false;
        if (!bind_prefix({}, uri, depth)) return false;
      } else if (qname.prefix == "xmlns") {
        if (uri.empty() || qname.local == "xml" || qname.local == "xmlns" ||
            uri == xml_prefix_uri || uri == xmlns_uri) {
          return false;
        }
        if (!bind_prefix(qname.local, uri, depth)) return false;
      } else {
        if (qname.local == "xmlns") return false;
        prefixed = prefixed || !qname.prefix.empty();
        seen_.back().noted = tape_.attributes.end;
        if (!tape_.attributes.push(name) || !tape_.attributes.push(text)) return false;
      }
    }
    if (!tape_.attributes.push(nullptr)) return false;
    if (!prefixed) return true;
    // Prefixed attributes by the URI their prefix stands for: two that resolve to the same
    // name are refused. Each is told by that URI and its local name, as expat tells it.
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      Seen& one = seen_[i];
      if (one.qname.prefix.empty() || one.qname.prefix == "xmlns") continue;
      const Namespace* space = resolve(one.qname.prefix);
      if (space == nullptr) return false;
      one.uri = space->uri;
      for (std::size_t j = 0; j < i; ++j) {
        const Seen& other = seen_[j];
        if (!other.qname.prefix.empty() && other.qname.prefix != "xmlns" &&
            other.qname.local == one.qname.local && other.uri == one.uri) {
          return false;
        }
      }
      const char* expat_name = tape_.names.name(*space, one.qname.local);
      if (expat_name == nullptr) return false;
      *one.noted = expat_name;
    }
    return true;
  }

  // A start tag at its '<'.
  bool start_tag() {
    ++p_;
    const QName qname = qname_at(p_);
    if (qname.length == 0 || qname.prefix == "xmlns") return false;
    const std::string_view name(p_, qname.length);
    p_ += qname.length;
    const std::size_t depth = open_.size() + 1;
    bool empty = false;
    if (!attributes(depth, empty)) return false;
    const Namespace* space = resolve(qname.prefix);
    if (space == nullptr) return false;
    if (!tape_.events.push(
            TapeEvent::of(TapeEvent::start, space->vocabulary, ends_, space->uri, qname.local))) {
      return false;
    }
    ends_ = 0;
    if (empty) {
      leave(depth);
    } else {
      open_.push_back(name);
    }
    return true;
  }

  void leave(std::size_t depth) {
    while (!bindings_.empty() && bindings_.back().depth >= depth) {
      bindings_.pop_back();
      cached_uri_ = nullptr;
    }
    ++ends_;
  }

  // An end tag at its "</", which must name the element open.
  bool end_tag() {
    p_ += 2;
    const std::string_view name = open_.back();
    if (static_cast<std::size_t>(end_ - p_) < name.size() ||
        std::memcmp(p_, name.data(), name.size()) != 0) {
      return false;
    }
    p_ += name.size();
    const auto next = static_cast<unsigned char>(*p_);
    if (name_chars[next] != not_in_names || next >= 0x80) return false;
    skip_space();
    if (*p_ != '>') return false;
    ++p_;
    leave(open_.size());
    open_.pop_back();
    return true;
  }

  // A comment at its "<!", as expat accepts it: no "--" inside, and not ending in '-'.
  bool comment() {
    if (p_[2] != '-' || p_[3] != '-') return false;
    auto* u = reinterpret_cast<const unsigned char*>(p_ + 4);
    const auto* end = reinterpret_cast<const unsigned char*>(end_);
    for (;;) {
      if (u >= end) return false;
      const unsigned char c = *u;
      if (c == '-' && u[1] == '-') break;
      if (c >= 0x80) {
        u = past_utf8_run(u, end);
        if (u == nullptr) return false;
      } else if (c < 0x20 && c != '\t' && c != '\n') {
        return false;
      } else {
        ++u;
      }
    }
    if (u[2] != '>') return false;
    p_ = reinterpret_cast<char*>(const_cast<unsigned char*>(u + 3));
    return true;
  }

  // Text up to the next '<', checked, its references replaced in place, and noted.
  bool text() {
    char* const start = p_;
    auto* u = reinterpret_cast<const unsigned char*>(p_);
    const auto* end = reinterpret_cast<const unsigned char*>(end_);
    bool decode = false;
    for (;;) {
      // Many bytes at a time while none of them needs a look: checked byte by byte, text took
      // a tenth of a sheet's time.
      u = skip_plain_run(u, end);
      while (text_bytes[*u] == plain) ++u;
      const unsigned char c = *u;
      if (c == '<' || u >= end) break;
      if (text_bytes[c] == refused) return false;
      if (c >= 0x80) {
        u = past_utf8_run(u, end);
        if (u == nullptr) return false;
      } else if (c == ']') {
        if (u[1] == ']' && u[2] == '>') return false;
        ++u;
      } else {  // '&'
        const Reference reference =
            reference_at(reinterpret_cast<const char*>(u), reinterpret_cast<const char*>(end));
        if (reference.length == 0) return false;
        u += reference.length;
        decode = true;
      }
    }
    p_ = reinterpret_cast<char*>(const_cast<unsigned char*>(u));
    if (p_ >= end_) return false;  // the part ends inside an element
    std::size_t length = static_cast<std::size_t>(p_ - start);
    if (decode) length = decode_in_place(start, length, false);
    if (length == 0) return true;
    if (!tape_.events.push(TapeEvent::of(TapeEvent::text, XmlVocabulary::other, ends_,
                                         std::string_view(start, length), {}))) {
      return false;
    }
    ends_ = 0;
    return true;
  }

  char* p_;
  char* const end_;
  XmlTape& tape_;
  std::uint32_t ends_ = 0;              // not noted yet
  std::vector<std::string_view> open_;  // the names of the open elements, as written
  std::vector<Binding> bindings_;
  // The last prefix looked up, for as long as no declaration comes or goes: nearly every
  // element of a part has the same prefix.
  std::string_view cached_prefix_;
  const Namespace* cached_uri_ = nullptr;
  std::vector<Seen> seen_;
};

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

}  // namespace

XmlPlainRead read_plain_xml(char* bytes, std::size_t size, const XmlEvents& events,
                            XmlTapePtr& tape_ptr) {
  // Each start has a '<' of its own, and each text the '<' or the end that ends it; each
  // attribute an '='.
  const MarkupCounts counts = count_markup(bytes, size);
  const std::size_t most_events = 2 * counts.tags + 2;
  const std::size_t most_attributes = 2 * counts.equals + counts.tags + 1;
  const std::size_t room = most_events * sizeof(TapeEvent) + most_attributes * sizeof(const char*);
  if (room > xml_tape_cap_bytes) return XmlPlainRead::not_plain;
  if (!tape_ptr) tape_ptr.reset(new XmlTape);
  XmlTape& tape = *tape_ptr;
  tape.events.make_room(most_events);
  tape.attributes.make_room(most_attributes);
  // The names of prefixed attributes, in what the cap leaves: about as many bytes as the part
  // holds at most, where real parts need a few kilobytes.
  tape.names.start_part(std::min(xml_tape_cap_bytes - room, size + attribute_names_floor_bytes));
  if (!PlainRead(bytes, size, tape).read()) return XmlPlainRead::not_plain;
  try {
    return tell(tape, events) ? XmlPlainRead::done : XmlPlainRead::failed;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return XmlPlainRead::failed;  // as expat's handlers end a parse on any other failure
  }
}

void XmlTapeFree::operator()(XmlTape* tape) const {
  delete tape;
}

std::size_t xml_tape_bytes(const XmlTape& tape) {
  return tape.events.capacity * sizeof(TapeEvent) + tape.attributes.capacity * sizeof(const char*) +
         tape.names.bytes();
}

}  // namespace chazhao
