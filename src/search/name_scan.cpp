#include "search/name_scan.h"

#include <string>
#include <utility>
#include <vector>

#include "search/text_match.h"

namespace chazhao {

namespace {

// Results reach the window in pieces of about this size: one piece is one insertion there,
// and the companion writes each as it comes, so a million results are never held twice.
constexpr std::size_t batch_bytes = 1 << 20;

bool extension_kept(std::string_view name, const NameScan& scan, std::string& extension) {
  if (scan.extensions.empty() && scan.extension_part.empty()) return true;
  lower_extension_into(name, extension);
  if (!scan.extension_part.empty()) {
    // A name without extension has an empty one, in which the non-empty part never occurs.
    return extension.find(scan.extension_part) != std::string::npos;
  }
  for (const std::string_view member : scan.extensions) {
    if (extension == member) return true;
  }
  return false;
}

// Whether `span` holds İ (C4 B0) or the Kelvin sign (E2 84 AA), the only characters outside
// ASCII whose lower-case form holds ASCII.
bool holds_character_lowering_to_ascii(std::string_view span) {
  for (const auto& [lead, rest] : {std::pair<char, std::string_view>{'\xC4', "\xB0"},
                                   std::pair<char, std::string_view>{'\xE2', "\x84\xAA"}}) {
    for (std::size_t at = span.find(lead); at != std::string_view::npos;
         at = span.find(lead, at + 1)) {
      if (span.substr(at + 1, rest.size()) == rest) return true;
    }
  }
  return false;
}

// The names of one list that pass the query, in stored order. The names of a list mostly lie
// one after the other in the file, with only a few code bytes between them: an ASCII query is
// then looked for in that whole stretch at once and each place found is given to the name
// around it; a name outside ASCII that the stretch did not find may still hold the query
// once lower-cased, if the stretch holds one of the two characters that lower-case to ASCII.
// A list whose names are not in file order (fetched from the memo) is tested name by name.
template <typename Keep>
void names_passing(const char* bytes, const TextRef* refs, std::size_t count,
                   const PreparedQuery& query, std::vector<std::size_t>& places, Keep keep) {
  const auto one_by_one = [&] {
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view name = text_at(bytes, refs[i]);
      if (contains_lowercased(name, query, text_ref_is_ascii(refs[i]))) keep(name);
    }
  };
  if (query.form != PreparedQuery::Form::ascii || count < 2) return one_by_one();
  // Texts whose codes stand in rising order lie apart and in that order: a code never stands
  // inside another text's bytes.
  for (std::size_t i = 1; i < count; ++i) {
    if ((refs[i] & ~text_ref_non_ascii_bit) <= (refs[i - 1] & ~text_ref_non_ascii_bit))
      return one_by_one();
  }
  const std::string_view first = text_at(bytes, refs[0]);
  const std::string_view last = text_at(bytes, refs[count - 1]);
  const std::string_view span(first.data(),
                              static_cast<std::size_t>(last.data() + last.size() - first.data()));
  // Only a stretch made of the names and their codes is searched whole, so that no list makes
  // the search read much more than its own names (a short text and its codes take at most
  // 264 bytes).
  if (span.size() > 264 * count + 64) return one_by_one();
  places.clear();
  folded_places(span, query.folded, places);
  const bool lowering_to_ascii = holds_character_lowering_to_ascii(span);
  if (places.empty() && !lowering_to_ascii) return;
  std::size_t next_place = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view name = text_at(bytes, refs[i]);
    const auto offset = static_cast<std::size_t>(name.data() - span.data());
    while (next_place < places.size() && places[next_place] < offset) ++next_place;
    bool passes = next_place < places.size() &&
                  places[next_place] + query.text.size() <= offset + name.size();
    if (!passes && lowering_to_ascii && !text_ref_is_ascii(refs[i]))
      passes = contains_lowercased_unless_in_place(name, query, false);
    if (passes) keep(name);
  }
}

}  // namespace

std::size_t scan_names(const Preamble& preamble, const NameScan& scan, Ui& ui) {
  const LoadedIndex& index = preamble.loaded_directories;
  const PreparedQuery query = prepare_query(preamble.words);
  if (query.form == PreparedQuery::Form::none) return 0;

  const char* bytes = index.bytes.data();
  std::string batch;
  batch.reserve(batch_bytes + 4096);
  std::string extension;
  std::vector<std::size_t> places;
  std::size_t k = 0;
  for (const RecordSlots& record : index.slots) {
    const std::string_view dirpath = record.dirpath(bytes);
    if (!in_scope(dirpath, preamble.p)) continue;
    const std::uint64_t first = scan.folder_names ? record.first_name : record.first_file;
    const std::uint64_t last = scan.folder_names ? record.first_file : record.end;
    names_passing(bytes, index.names.data() + first, last - first, query, places,
                  [&](std::string_view name) {
                    if (!extension_kept(name, scan, extension)) return;
                    ++k;
                    batch.append(dirpath);
                    batch += '/';
                    batch.append(name);
                    batch += '\n';
                    if (batch.size() >= batch_bytes) {
                      ui.append_link_lines(batch);
                      batch.clear();
                    }
                  });
  }
  if (!batch.empty()) ui.append_link_lines(batch);
  return k;
}

}  // namespace chazhao
