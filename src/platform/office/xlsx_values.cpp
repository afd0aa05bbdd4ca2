#include "platform/office/xlsx_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace chazhao {
namespace {

// Days from 1970-01-01 to a civil date, proleptic Gregorian (H. Hinnant's algorithm).
struct CivilDate {
  long long year;
  unsigned month;
  unsigned day;
};

CivilDate civil_from_days(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<long long>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Days from 1970-01-01 back to the days the systems count from.
constexpr long long days_1899_12_30 = -25569;
constexpr long long days_1904_01_01 = -24107;
// 9999-12-31 in each system: beyond it there is no date to show.
constexpr double last_serial_1900 = 2958465;
constexpr double last_serial_1904 = 2957003;

// A number written as an integer of at most 15 digits, with no sign but a minus and no
// leading zero, is already its own shortest round-trip form (15 digits always read back the
// same through a double): the usual number cell, handed on without two conversions.
bool is_plain_integer(std::string_view value) {
  const std::size_t sign = !value.empty() && value.front() == '-' ? 1 : 0;
  const std::size_t digits = value.size() - sign;
  if (digits == 0 || digits > 15) return false;
  if (value[sign] == '0') return digits == 1 && sign == 0;
  for (std::size_t i = sign; i < value.size(); ++i) {
    if (value[i] < '0' || value[i] > '9') return false;
  }
  return true;
}

}  // namespace

std::string number_text(double value) {
  if (value == 0) return "0";
  // The shortest scientific form has the fewest digits that read back as the same double;
  // in the plain range those digits are laid out with zeros, never with more digits.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const double magnitude = std::fabs(value);
  if (magnitude < 1e-7 || magnitude >= 1e21) return std::string(scientific);

  const auto e = scientific.find('e');
  int exponent = 0;
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                  scientific.data() + scientific.size(), exponent);
  std::string digits;
  for (const char c : scientific.substr(0, e)) {
    if (c >= '0' && c <= '9') digits += c;
  }
  std::string text = value < 0 ? "-" : "";
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-point), '0');
    text += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    text += digits;
    text.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    text += digits.substr(0, static_cast<std::size_t>(point));
    text += '.';
    text += digits.substr(static_cast<std::size_t>(point));
  }
  return text;
}

bool builtin_format_is_date(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

bool format_code_is_date(std::string_view code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    switch (code[i]) {
      case '"': {
        const auto close = code.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        i = close;
        break;
      }
      case '[': {
        const auto close = code.find(']', i + 1);
        if (close == std::string_view::npos) return false;
        i = close;
        break;
      }
      case '\\':  // an escaped character
      case '_':   // padding as wide as the next character
      case '*':   // fill with the next character
        ++i;
        break;
      case 'y':
      case 'Y':
      case 'm':
      case 'M':
      case 'd':
      case 'D':
      case 'h':
      case 'H':
      case 's':
      case 'S':
        return true;
      default:
        break;
    }
  }
  return false;
}

std::optional<std::string> date_text(double serial, bool date1904) {
  if (!(serial >= 0) || serial >= (date1904 ? last_serial_1904 : last_serial_1900) + 1) {
    return std::nullopt;
  }
  long long day = static_cast<long long>(std::floor(serial));
  long long seconds = std::llround((serial - static_cast<double>(day)) * 86400.0);
  if (seconds >= 86400) {
    ++day;
    seconds -= 86400;
  }
  CivilDate date{};
  if (date1904) {
    date = civil_from_days(days_1904_01_01 + day);
  } else if (day == 0) {
    date = {1900, 1, 0};
  } else if (day == 60) {
    date = {1900, 2, 29};
  } else {
    // Before the phantom 1900-02-29 the serials run one day ahead of the calendar.
    date = civil_from_days(days_1899_12_30 + day + (day < 60 ? 1 : 0));
  }
  if (date.year > 9999) return std::nullopt;
  const int clock = static_cast<int>(seconds);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year),
                date.month, date.day, clock / 3600, clock / 60 % 60, clock % 60);
  return std::string(buffer);
}

std::string cell_address(std::uint32_t row, std::uint32_t column) {
  char letters[8];
  int count = 0;
  for (std::uint32_t rest = column; rest > 0 && count < 8; rest = (rest - 1) / 26) {
    letters[count++] = static_cast<char>('A' + (rest - 1) % 26);
  }
  std::string address;
  address.reserve(static_cast<std::size_t>(count) + 8);
  while (count > 0) address += letters[--count];
  address += std::to_string(row);
  return address;
}

std::optional<CellPosition> parse_cell_address(std::string_view text) {
  CellPosition position;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= 'A' && text[i] <= 'Z'; ++i) {
    position.column = position.column * 26 + static_cast<std::uint32_t>(text[i] - 'A' + 1);
    if (position.column > max_column) return std::nullopt;
  }
  if (i == 0 || i == text.size() || text[i] == '0') return std::nullopt;
  // Digits only, read here: every cell of a sheet has its address read. Without a leading
  // zero, more than seven digits pass the last row.
  for (std::size_t digits = 0; i < text.size(); ++i, ++digits) {
    const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]) - '0');
    if (digit > 9 || digits == 7) return std::nullopt;
    position.row = position.row * 10 + digit;
  }
  if (position.row > max_row) return std::nullopt;
  return position;
}

bool cell_text(const WrittenCell& read, std::string& out, bool& shared,
               std::uint32_t& shared_index) {
  shared = false;
  const bool cached = read.type == CellType::inline_string
                          ? (read.has_inline && !read.inline_text.empty()) ||
                                (read.has_value && !read.value.empty())
                          : read.has_value && !read.value.empty();
  if (!cached) {
    if (!read.formula.empty()) {
      out += '=';
      out += read.formula;
    }
    return true;
  }
  const std::string_view value = read.value;
  switch (read.type) {
    case CellType::shared: {
      // Digits only, read here (half the cells of a sheet are shared strings); an index past
      // the strings, however many its digits, is damage.
      if (!read.has_shared_strings || value.empty()) return false;
      const std::size_t count = read.shared_string_count;
      std::size_t index = 0;
      for (const char c : value) {
        const auto digit = static_cast<std::size_t>(static_cast<unsigned char>(c) - '0');
        if (digit > 9) return false;
        index = index * 10 + digit;
        if (index >= count) return false;
      }
      shared_index = static_cast<std::uint32_t>(index);
      shared = true;
      return true;
    }
    case CellType::inline_string:
      out += read.has_inline ? read.inline_text : read.value;
      return true;
    case CellType::boolean:
      out += value == "0" || value == "false" ? "FALSE" : "TRUE";
      return true;
    case CellType::date: {
      // Already written as an ISO 8601 date and time; shown with a space for the T.
      const std::size_t begin = out.size();
      out += value;
      if (value.size() > 10 && value[10] == 'T') out[begin + 10] = ' ';
      return true;
    }
    case CellType::number: {
      const bool date_style = read.date_style;
      if (!date_style && is_plain_integer(value)) {
        out += value;
        return true;
      }
      double number = 0;
      const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
      if (result.ec != std::errc() || result.ptr != value.data() + value.size()) {
        out += value;  // not a number after all: shown as written
        return true;
      }
      if (date_style) {
        if (auto date = date_text(number, read.date1904)) {
          out += *date;
          return true;
        }
      }
      out += number_text(number);
      return true;
    }
    case CellType::formula_string:
    case CellType::error:
      out += value;
      return true;
  }
  return true;
}

}  // namespace chazhao
