#include "platform/xml_tree.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "platform/xml_plain_bytes.h"

namespace chazhao {
namespace {

// The tree parser's allocations, held against the cap of all threads together.
std::atomic<std::size_t> tree_bytes{0};
constexpr std::size_t allocation_header_bytes = 16;  // keeps malloc's alignment

void* allocate_tree(std::size_t size) {
  const std::size_t total = size + allocation_header_bytes;
  if (tree_bytes.fetch_add(total) + total > xml_tree_nodes_cap_bytes) {
    tree_bytes.fetch_sub(total);
    return nullptr;  // the parse ends as out of memory, and the part is streamed
  }
  auto* block = static_cast<char*>(std::malloc(total));
  if (block == nullptr) {
    tree_bytes.fetch_sub(total);
    return nullptr;
  }
  std::memcpy(block, &total, sizeof total);
  return block + allocation_header_bytes;
}

void deallocate_tree(void* pointer) {
  char* block = static_cast<char*>(pointer) - allocation_header_bytes;
  std::size_t total = 0;
  std::memcpy(&total, block, sizeof total);
  tree_bytes.fetch_sub(total);
  std::free(block);
}

constexpr std::string_view xml_prefix_uri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view xmlns_uri = "http://www.w3.org/2000/xmlns/";

bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_name_rest(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A name with at most one colon, inside it, in ASCII; names beyond ASCII are left to expat.
struct QName {
  std::string_view prefix;  // empty: none
  std::string_view local;
  bool valid = false;
};

QName split_qname(const char* name) {
  const std::string_view whole(name);
  QName q;
  std::size_t colon = std::string_view::npos;
  bool at_start = true;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const char c = whole[i];
    if (c == ':') {
      if (colon != std::string_view::npos || at_start) return q;
      colon = i;
      at_start = true;
    } else if (at_start ? is_name_start(c) : is_name_rest(c)) {
      at_start = false;
    } else {
      return q;
    }
  }
  if (at_start) return q;  // empty, or ending in a colon
  if (colon == std::string_view::npos) {
    q.local = whole;
  } else {
    q.prefix = whole.substr(0, colon);
    q.local = whole.substr(colon + 1);
  }
  q.valid = true;
  return q;
}

struct Binding {
  std::string_view prefix;  // empty for the default namespace
  std::string_view uri;     // empty: no namespace
  int depth;
};

struct Walk {
  const XmlEvents* events = nullptr;
  std::vector<Binding> bindings;
  std::vector<const char*> attributes;  // as expat gives them, nullptr last
  struct Seen {
    const char* name;
    QName qname;
    std::string_view uri;
  };
  std::vector<Seen> seen;
};

// The URI a prefix stands for here, or nullptr where it is not bound.
const std::string_view* resolve(const Walk& walk, std::string_view prefix) {
  static constexpr std::string_view none;
  static constexpr std::string_view xml = xml_prefix_uri;
  for (auto it = walk.bindings.rbegin(); it != walk.bindings.rend(); ++it) {
    if (it->prefix == prefix) return &it->uri;
  }
  if (prefix.empty()) return &none;
  if (prefix == "xml") return &xml;
  return nullptr;
}

// Text of the tree, its references replaced, handed on.
bool tell_text(Walk& walk, const char* text) {
  auto* writable = const_cast<char*>(text);  // the tree lies in our own bytes
  std::size_t length = std::strlen(writable);
  if (std::memchr(writable, '&', length) != nullptr) {
    length = decode_xml_text_in_place(writable, false);
  }
  if (length == 0) return true;
  return walk.events->text(walk.events->state, std::string_view(writable, length));
}

enum class Step { go_on, failed, not_plain };

// Whether an element's attributes are what expat accepts: bound prefixes, no name twice (also
// after the prefixes are resolved), no '<' in a value, namespace declarations that expat
// takes without a word. Fills walk.attributes and the element's bindings.
bool take_attributes(Walk& walk, pugi::xml_node node, int depth) {
  // Elements with hundreds of attributes are left to expat: the pairwise checks below are
  // quadratic.
  constexpr std::size_t attributes_cap = 256;
  walk.attributes.clear();
  walk.seen.clear();
  for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    if (walk.seen.size() >= attributes_cap) return false;
    const char* name = attribute.name();
    auto* value = const_cast<char*>(attribute.value());
    const QName qname = split_qname(name);
    if (!qname.valid) return false;
    // One pass for what a value may hold: '<' is refused, references and white space are
    // replaced as expat would.
    bool decode = false;
    for (const char* p = value; *p != '\0'; ++p) {
      if (*p == '<') return false;
      if (*p == '&' || *p == '\t' || *p == '\n') decode = true;
    }
    if (decode) decode_xml_text_in_place(value, true);
    for (const Walk::Seen& other : walk.seen) {
      if (std::strcmp(other.name, name) == 0) return false;
    }
    walk.seen.push_back({name, qname, {}});
    const std::string_view uri(value);
    if (qname.prefix.empty() && qname.local == "xmlns") {
      if (uri == xml_prefix_uri || uri == xmlns_uri) return false;
      walk.bindings.push_back({{}, uri, depth});
    } else if (qname.prefix == "xmlns") {
      if (uri.empty() || qname.local == "xml" || qname.local == "xmlns" || uri == xml_prefix_uri ||
          uri == xmlns_uri) {
        return false;
      }
      walk.bindings.push_back({qname.local, uri, depth});
    } else {
      if (qname.prefix == "xmlns" || qname.local == "xmlns") return false;
      walk.attributes.push_back(name);
      walk.attributes.push_back(value);
    }
  }
  walk.attributes.push_back(nullptr);
  // Prefixed attributes by the URI their prefix stands for: two that resolve to the same
  // name are refused.
  for (std::size_t i = 0; i < walk.seen.size(); ++i) {
    Walk::Seen& one = walk.seen[i];
    if (one.qname.prefix.empty() || one.qname.prefix == "xmlns") continue;
    const std::string_view* uri = resolve(walk, one.qname.prefix);
    if (uri == nullptr) return false;
    one.uri = *uri;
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

Step enter(Walk& walk, pugi::xml_node node, int depth) {
  const QName qname = split_qname(node.name());
  if (!qname.valid || qname.prefix == "xmlns") return Step::not_plain;
  if (!take_attributes(walk, node, depth)) return Step::not_plain;
  const std::string_view* uri = resolve(walk, qname.prefix);
  if (uri == nullptr) return Step::not_plain;
  if (!walk.events->start(walk.events->state, XmlName{*uri, qname.local}, walk.attributes.data())) {
    return Step::failed;
  }
  // The tree keeps an element's first text in the element itself.
  const char* text = node.value();
  if (*text != '\0' && !tell_text(walk, text)) return Step::failed;
  return Step::go_on;
}

Step leave(Walk& walk, int depth) {
  while (!walk.bindings.empty() && walk.bindings.back().depth >= depth) walk.bindings.pop_back();
  return walk.events->end(walk.events->state) ? Step::go_on : Step::failed;
}

XmlTreeRead result_of(Step step) {
  return step == Step::failed ? XmlTreeRead::failed : XmlTreeRead::not_plain;
}

// Depth first, without recursion: the tree's own parent links lead back up, so no depth of
// nesting can overflow the stack.
XmlTreeRead walk_tree(Walk& walk, pugi::xml_node root) {
  pugi::xml_node node = root;
  int depth = 1;
  for (;;) {
    if (node.type() == pugi::node_element) {
      if (const Step step = enter(walk, node, depth); step != Step::go_on) return result_of(step);
      if (pugi::xml_node child = node.first_child()) {
        node = child;
        ++depth;
        continue;
      }
      if (const Step step = leave(walk, depth); step != Step::go_on) return result_of(step);
    } else if (node.type() == pugi::node_pcdata) {
      if (!tell_text(walk, node.value())) return XmlTreeRead::failed;
    } else {
      return XmlTreeRead::not_plain;
    }
    for (;;) {
      if (node == root) return XmlTreeRead::done;
      if (pugi::xml_node next = node.next_sibling()) {
        node = next;
        break;
      }
      node = node.parent();
      --depth;
      if (const Step step = leave(walk, depth); step != Step::go_on) return result_of(step);
    }
  }
}

}  // namespace

XmlTreeRead read_xml_tree(char* bytes, std::size_t size, const XmlEvents& events) {
  static std::once_flag allocator_set;
  std::call_once(allocator_set,
                 [] { pugi::set_memory_management_functions(allocate_tree, deallocate_tree); });
  pugi::xml_document document;
  // No references replaced (the walk does it, where the bytes were checked), all text kept
  // (a run of spaces is text), the first text of an element kept in the element.
  const unsigned options = pugi::parse_minimal | pugi::parse_ws_pcdata | pugi::parse_embed_pcdata;
  const pugi::xml_parse_result parsed =
      document.load_buffer_inplace(bytes, size, options, pugi::encoding_utf8);
  if (!parsed) return XmlTreeRead::not_plain;
  const pugi::xml_node root = document.first_child();
  if (!root || root.type() != pugi::node_element || root.next_sibling()) {
    return XmlTreeRead::not_plain;
  }
  Walk walk;
  walk.events = &events;
  try {
    return walk_tree(walk, root);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return XmlTreeRead::failed;  // as expat's handlers end a parse on any other failure
  }
}

}  // namespace chazhao
