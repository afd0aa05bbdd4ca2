#include "search/name_scan.h"

#include <string>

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

}  // namespace

std::size_t scan_names(const Preamble& preamble, const NameScan& scan, Ui& ui) {
  const LoadedIndex& index = preamble.loaded_directories;
  const PreparedQuery query = prepare_query(preamble.words);
  if (query.form == PreparedQuery::Form::none) return 0;

  const char* bytes = index.bytes.data();
  std::string batch;
  batch.reserve(batch_bytes + 4096);
  std::string extension;
  std::size_t k = 0;
  for (const RecordSlots& record : index.slots) {
    const std::string_view dirpath = text_at(bytes, record.dirpath);
    if (!in_scope(dirpath, preamble.p)) continue;
    const std::uint64_t first = scan.folder_names ? record.first_name : record.first_file;
    const std::uint64_t last = scan.folder_names ? record.first_file : record.end;
    for (std::uint64_t i = first; i < last; ++i) {
      const TextRef ref = index.names[i];
      const std::string_view name = text_at(bytes, ref);
      // The extension test is the cheaper one and rejects most names of a restricted search.
      if (!extension_kept(name, scan, extension)) continue;
      if (!contains_lowercased(name, query, text_ref_is_ascii(ref))) continue;
      ++k;
      batch.append(dirpath);
      batch += '/';
      batch.append(name);
      batch += '\n';
      if (batch.size() >= batch_bytes) {
        ui.append_link_lines(batch);
        batch.clear();
      }
    }
  }
  if (!batch.empty()) ui.append_link_lines(batch);
  return k;
}

}  // namespace chazhao
