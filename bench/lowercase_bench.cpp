// Times contains_lowercased over a million made-up file names, ASCII ones and Chinese ones.
// Prints processor time per name, which stays meaningful on a busy machine where wall-clock
// time does not.

#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "search/text_match.h"

namespace {

constexpr int name_count = 1'000'000;

// Reads the processor time used by the whole process so far, all threads together. The value means
// little by itself; callers subtract two readings. A double holds whole nanoseconds exactly up to
// 2^53, about 104 days of processor time.
double cpu_nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// N is deduced from the array passed in, so a word list can grow or shrink without a count to keep
// in step.
template <std::size_t N>
std::string_view pick(std::mt19937& rng, const std::string_view (&items)[N]) {
  return items[rng() % N];
}

std::vector<std::string> make_names(std::mt19937& rng, bool chinese) {
  static const std::string_view ascii_words[] = {
      "IMG",  "report", "Final",  "v2",     "backup", "DSC",   "notes",   "Project",
      "data", "setup",  "README", "config", "Photo",  "draft", "invoice",
  };
  static const std::string_view chinese_words[] = {
      "年度", "报告", "照片", "春节", "会议", "纪要", "最终版",
      "合同", "项目", "计划", "发票", "备份", "资料",
  };
  static const std::string_view extensions[] = {".jpg", ".JPG",  ".docx", ".pdf", ".txt",
                                                ".png", ".xlsx", ".dll",  ".exe", ""};
  std::vector<std::string> names;
  names.reserve(name_count);
  for (int i = 0; i < name_count; ++i) {
    std::string name;
    const auto words = 1 + rng() % 3;
    for (unsigned w = 0; w < words; ++w) {
      if (chinese) {
        // Chinese words are joined without a separator and the number follows directly, so a query
        // such as "最终版2" can match across the seam between word and number.
        name += pick(rng, chinese_words);
      } else {
        if (w > 0) name += '_';
        name += pick(rng, ascii_words);
      }
    }
    name += (chinese ? "" : "_") + std::to_string(rng() % 100000);
    name += pick(rng, extensions);
    names.push_back(std::move(name));
  }
  return names;
}

// The match count is printed as well as added up, so the results of the timed calls are used. The
// names must not be empty, since their number is the divisor.
void time_query(const char* label, const std::vector<std::string>& names, std::string_view query) {
  std::size_t matches = 0;
  const double start = cpu_nanoseconds();
  for (const auto& name : names) matches += chazhao::contains_lowercased(name, query) ? 1 : 0;
  const double per_name = (cpu_nanoseconds() - start) / static_cast<double>(names.size());
  // The precision passes the query's length, because a string_view need not end in a null byte.
  std::printf("%-8s %-14.*s %7.1f ns/name  %zu matches\n", label, static_cast<int>(query.size()),
              query.data(), per_name, matches);
}

}  // namespace

int main() {
  // Both sets draw on this one generator in turn, so a change to how the ASCII names are made also
  // changes the Chinese ones.
  std::mt19937 rng(42);
  const auto ascii = make_names(rng, false);
  const auto chinese = make_names(rng, true);
  for (const std::string_view query : {"report", ".jpg", "zzz", "Report"}) {
    time_query("ASCII", ascii, query);
  }
  // "zzz" occurs in none of the word or extension lists, which gives the cost of names without a
  // hit.
  for (const std::string_view query : {"报告", ".jpg", "最终版2", "zzz"}) {
    time_query("Chinese", chinese, query);
  }
  return 0;
}
