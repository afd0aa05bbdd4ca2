#include "search/name_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "index/index_pass.h"
#include "index/root_tally.h"
#include "search/extension_keys.h"
#include "search/folded_search.h"
#include "search/lowercase.h"
#include "search/name_query.h"
#include "search/text_match.h"

namespace chazhao {

namespace {

// Results reach the window in pieces of about this size: one piece is one insertion there,
// and the companion writes each as it comes, so a million results are never held twice.
constexpr std::size_t batch_bytes = 1 << 20;

// What every visitor of one scan shares.
struct NameScanOf {
  const Preamble* preamble;
  const NameScan& scan;
  const PreparedQuery& query;
  const std::vector<ExtensionKey>& members;
  bool one_character_may_pass;
  // A text of the in-place form that every passing name holds in place unless it holds İ or
  // the Kelvin sign: the query, or with an empty query the part of the extension asked for.
  // Null when there is none.
  const PreparedQuery* sieve;
  LineStore* store;
  const NamePattern* pattern;  // matched besides the query when not null
  // With --pinyin or --words: the query as they read it (null: the plain test of the whole
  // query, as the window has it).
  const NameQuery* name_query;
  // Whether a name outside ASCII may pass without the sieve in place, by its pinyin.
  bool sieve_misses_non_ascii;
};

// The names of a run that a query found in the run's stretch stands wholly inside, from the
// places it was found at, which come in rising order.
struct PlacesInNames {
  const index_segment::NameRun& run;
  std::size_t query_bytes;
  std::size_t name = 0;
  std::uint64_t holding = 0;

  void push_back(std::size_t place) {
    const std::size_t at = run.start[0] + place;
    // The first name that does not end before the query would: only it may hold it.
    while (name < run.count && run.start[name] + run.length[name] < at + query_bytes) ++name;
    if (name < run.count && run.start[name] <= at) holding |= std::uint64_t{1} << name;
  }
};

// The lines of one stretch of the index, as a visitor of the pass finds them. A name the memo
// gives is settled only once the pass ends; its line then takes the place kept for it.
struct NameVisitor {
  const NameScanOf* of = nullptr;
  NameScanFound::Part found;
  // A name the memo gives waits for its text with its place among the lines and its record's
  // path, kept once for all the fetches of that record: copied for every fetch, a long path
  // fetched into again and again cost its length each time, whether the name passed or not.
  struct Pending {
    std::size_t at;
    std::size_t dirpath;  // in later_dirpaths
  };
  std::vector<Pending> pending;
  std::vector<std::string> later_dirpaths;
  bool dirpath_kept = false;  // the record's path is later_dirpaths.back()
  std::size_t later_count = 0;
  std::string extension;
  std::string lowered;  // a name's lower-case form, where the match needs one
  PinyinScratch pinyin;
  std::string dirpath;
  std::optional<PatternMatcher> matcher;  // with a pattern
  bool in_scope_now = false;
  bool in_files = false;

  static constexpr std::size_t no_token = static_cast<std::size_t>(-1);

  bool looks_here() const { return in_scope_now && in_files != of->scan.folder_names; }
  bool passes(std::string_view name, bool ascii) {
    const bool name_passes = of->name_query == nullptr
                                 ? contains_lowercased(name, of->query, ascii, lowered)
                                 : name_query_passes(name, *of->name_query, ascii, lowered, pinyin);
    return name_passes && extension_kept(name, of->scan, of->members, extension) &&
           (!matcher || matcher->matches_lower_case_of(name));
  }

  void begin_record(std::string_view path) {
    in_scope_now = in_scope(path, of->preamble->p);
    // The pass's bytes move on: the path is kept while its names come.
    if (in_scope_now) dirpath.assign(path);
    dirpath_kept = false;
    in_files = false;
  }
  void folder_names_end() { in_files = true; }
  void name(std::string_view name, bool ascii) {
    if (looks_here() && passes(name, ascii)) found.lines.add(dirpath, name);
  }
  // The sieve is searched for once over the whole run: a name without it in place fails
  // passes() as surely as when tested alone, unless it holds İ or the Kelvin sign, so only the
  // names it stands in, and those, are tested one by one.
  void names(const index_segment::NameRun& run) {
    if (!looks_here()) return;
    const std::uint64_t all =
        run.count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << run.count) - 1;
    if (of->sieve == nullptr) {
      for (std::size_t i = 0; i < run.count; ++i) name(run.text(i), run.is_ascii(i));
      return;
    }
    PlacesInNames places{run, of->sieve->text.size()};
    folded_places(run.stretch(), of->sieve->folded, places);
    // Outside ASCII, a name without the text in place may still hold it once lower-cased, if
    // it holds a character whose lower-case form holds ASCII.
    std::uint64_t tested = places.holding;
    if (of->sieve_misses_non_ascii) tested |= ~run.ascii & all;
    for (std::uint64_t other = ~run.ascii & all & ~tested; other != 0; other &= other - 1) {
      const auto i = static_cast<std::size_t>(__builtin_ctzll(other));
      if (holds_character_lowering_to_ascii(run.text(i))) tested |= std::uint64_t{1} << i;
    }
    for (; tested != 0; tested &= tested - 1) {
      const auto i = static_cast<std::size_t>(__builtin_ctzll(tested));
      const std::string_view text = run.text(i);
      if (passes(text, run.is_ascii(i))) found.lines.add(dirpath, text);
    }
  }
  std::size_t later_name() {
    if (!looks_here() || !of->one_character_may_pass) return no_token;
    if (!dirpath_kept) later_dirpaths.push_back(dirpath);
    dirpath_kept = true;
    pending.push_back({found.lines.size(), later_dirpaths.size() - 1});
    return pending.size() - 1;
  }
  // Called in the order the tokens were given, so the lines kept stay in index order.
  void settle(std::size_t token, std::string_view name) {
    if (token == no_token) return;
    const bool ascii = static_cast<unsigned char>(name[0]) < 0x80;
    if (!passes(name, ascii)) return;
    ++later_count;
    const Pending& waiting = pending[token];
    found.later.push_back(
        {waiting.at, later_dirpaths[waiting.dirpath] + "/" + std::string(name) + "\n"});
  }
};

}  // namespace

std::optional<NameScanFound> scan_index_names(const std::filesystem::path& file,
                                              const Preamble& preamble, const NameScan& scan,
                                              RootTally* tally) {
  // A pattern that is plain text is searched for as the query is, which gives the same names;
  // any other is matched against each name that passes the rest, with an empty query.
  const NamePattern* pattern = scan.pattern;
  std::string_view words = preamble.words;
  if (pattern != nullptr) {
    const auto& literal = literal_text(*pattern);
    words = literal ? std::string_view(*literal) : std::string_view();
    if (literal) pattern = nullptr;
  }
  const PreparedQuery query = prepare_query(words);
  const std::vector<ExtensionKey> members = member_keys(scan.extensions);
  const bool plain = !preamble.matching.pinyin && !preamble.matching.words;
  std::optional<NameQuery> name_query;
  if (!plain) name_query = prepare_name_query(preamble.words, preamble.matching);
  // A name of one character has no extension; one below U+0100 lower-cases to at most two
  // bytes, so only a query that short can find it (each of its words, with --words: those
  // names are few enough to be tested whatever the query).
  const bool one_character_may_pass =
      scan.extensions.empty() && scan.extension_part.empty() &&
      (!plain || (query.form != PreparedQuery::Form::none && query.text.size() <= 2));
  const PreparedQuery part = prepare_query(scan.extension_part);
  const PreparedQuery* sieve = nullptr;
  const PreparedQuery* word = plain
                                  ? (query.form == PreparedQuery::Form::in_place ? &query : nullptr)
                                  : in_place_word(*name_query);
  const bool passes_every_name =
      plain ? query.form == PreparedQuery::Form::every : name_query->words.empty();
  if (word != nullptr) {
    sieve = word;
  } else if (passes_every_name && scan.extensions.empty() &&
             part.form == PreparedQuery::Form::in_place) {
    sieve = &part;
  }
  NameScanFound found;
  const NameScanOf of{&preamble,
                      scan,
                      query,
                      members,
                      one_character_may_pass,
                      sieve,
                      found.store.get(),
                      pattern,
                      name_query ? &*name_query : nullptr,
                      preamble.matching.pinyin && sieve == word && word != nullptr};
  auto pass = read_index_pass_tallying<NameVisitor>(
      file,
      [&of](bool) {
        NameVisitor visitor;
        visitor.of = &of;
        visitor.found.lines.store = of.store;
        if (of.pattern != nullptr) visitor.matcher.emplace(*of.pattern);
        return visitor;
      },
      tally);
  if (!pass.read()) return std::nullopt;
  for (NameVisitor& visitor : pass.visitors) {
    found.count += visitor.found.lines.count + visitor.later_count;
    found.parts.push_back(std::move(visitor.found));
  }
  return found;
}

std::size_t write_found(const NameScanFound& found, Ui& ui, std::size_t limit) {
  // Lines that may still be shown: all of them without a limit.
  std::size_t left = limit == 0 ? found.count : std::min(limit, found.count);
  const std::size_t shown = left;
  // Pieces of about batch_bytes, each ended at a line break: one piece is one insertion in
  // the window, and the companion writes each as it comes.
  const auto put_whole = [&ui](std::string_view piece) {
    while (piece.size() > batch_bytes) {
      const std::size_t cut = piece.rfind('\n', batch_bytes);
      const std::size_t end = cut == std::string_view::npos ? piece.find('\n') : cut;
      ui.append_link_lines(piece.substr(0, end + 1));
      piece.remove_prefix(end + 1);
    }
    if (!piece.empty()) ui.append_link_lines(piece);
  };
  const auto put = [&](std::string_view piece) {
    if (left == 0 || piece.empty()) return;
    if (limit != 0) {
      // Cut after the last line that may be shown.
      std::size_t end = 0;
      std::size_t lines = 0;
      while (lines < left && end < piece.size()) {
        end = piece.find('\n', end) + 1;
        ++lines;
      }
      piece = piece.substr(0, end);
      left -= lines;
    }
    put_whole(piece);
  };
  for (const NameScanFound::Part& part : found.parts) {
    // The lines of memo names stand between the others, at line breaks.
    std::size_t passed = 0;
    auto later = part.later.begin();
    part.lines.for_each_piece([&](std::string_view piece) {
      while (later != part.later.end() && later->at < passed + piece.size()) {
        const std::size_t before = later->at - passed;
        put(piece.substr(0, before));
        piece.remove_prefix(before);
        passed += before;
        if (!later->line.empty()) put(later->line);
        ++later;
      }
      put(piece);
      passed += piece.size();
    });
    for (; later != part.later.end(); ++later) {
      if (!later->line.empty()) put(later->line);
    }
  }
  return shown;
}

}  // namespace chazhao
