#include "platform/office/xlsx_sheet.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "platform/office/office_scratch.h"
#include "platform/office/xlsx_text_escapes.h"
#include "platform/office/xlsx_values.h"
#include "platform/office/xml_events.h"
#include "platform/office/xml_office_namespaces.h"

namespace chazhao {
namespace {

constexpr int none = -1;

// An attribute value: a few bytes in a sheet, measured here rather than by a call to the C
// library for each of the million cells of a large sheet.
std::string_view value_of(const char* value) {
  std::size_t length = 0;
  while (value[length] != '\0') ++length;
  return std::string_view(value, length);
}

CellType type_of(const char* t) {
  if (t == nullptr) return CellType::number;
  const std::string_view type = value_of(t);
  if (type == "s") return CellType::shared;
  if (type == "inlineStr") return CellType::inline_string;
  if (type == "str") return CellType::formula_string;
  if (type == "b") return CellType::boolean;
  if (type == "e") return CellType::error;
  if (type == "d") return CellType::date;
  return CellType::number;
}

// One gathered cell: its text lies in the sheet's text buffer, or is a shared string.
struct BufferedCell {
  std::uint32_t row;
  std::uint16_t column;
  std::uint16_t shared;
  std::uint32_t begin;   // offset in the buffer, or the shared string's index
  std::uint32_t length;  // unused for a shared string
};

// How one pass over a sheet takes its cells. A sheet is judged whole before any of its cells
// is handed on; its cells are gathered for that while they hold little, and a sheet whose cells
// would hold more is judged by their counts alone, then read once more to hand them on.
enum class SheetPass {
  gather,   // cells kept, to be handed on once the sheet is judged
  judge,    // cells only counted: too many to keep
  hand_on,  // the sheet judged and found in order: each cell handed on as it ends
};

struct SheetRead {
  const SheetContext* context = nullptr;
  SheetPass pass = SheetPass::gather;
  std::size_t gathered_cap_bytes = 0;  // gathering past this turns to judging
  std::string_view sheet;
  const CellFn* on_cell = nullptr;
  int depth = 0;
  int sheet_data_depth = none;
  int row_depth = none;
  int cell_depth = none;
  int inline_depth = none;    // the cell's is
  int phonetic_depth = none;  // an rPh inside it
  std::string* capture = nullptr;
  int capture_depth = none;
  std::size_t inline_begin = 0;  // where the inline t's text begins in inline_text

  std::uint32_t row = 0;
  std::uint32_t column = 0;

  CellType type = CellType::number;
  std::uint32_t style = 0;
  bool has_value = false;
  bool has_inline = false;
  std::string value;
  std::string formula;
  std::string inline_text;

  std::vector<BufferedCell> cells;  // gathered
  std::string text;                 // their own texts; only the current cell's otherwise
  std::size_t cell_count = 0;
  std::uint64_t text_bytes = 0;         // of the cells' own texts
  std::uint64_t shared_text_bytes = 0;  // of the cells that name shared strings
  std::uint32_t last_row = 0;
  std::uint32_t last_column = 0;
  bool out_of_order = false;
};

std::uint64_t gathered_bytes(const SheetRead& read) {
  return read.text.capacity() + read.cells.capacity() * sizeof(BufferedCell);
}

// The attributes of a row or cell that the reader uses, found in one pass over them.
struct CellAttributes {
  const char* r = nullptr;
  const char* t = nullptr;
  const char* s = nullptr;
};

CellAttributes cell_attributes(const char** attributes) {
  CellAttributes found;
  for (const char** at = attributes; *at != nullptr; at += 2) {
    const char* name = at[0];
    if (is_plain_attribute(name, "r")) {
      found.r = at[1];
    } else if (is_plain_attribute(name, "t")) {
      found.t = at[1];
    } else if (is_plain_attribute(name, "s")) {
      found.s = at[1];
    }
  }
  return found;
}

bool start_row(SheetRead& read, const char** attributes) {
  if (const char* r = cell_attributes(attributes).r) {
    const std::string_view digits = value_of(r);
    std::uint32_t number = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return false;
    read.row = number;
  } else {
    ++read.row;
  }
  read.column = 0;
  return read.row >= 1 && read.row <= max_row;
}

bool start_cell(SheetRead& read, const char** attributes) {
  const CellAttributes found = cell_attributes(attributes);
  if (const char* r = found.r) {
    const auto position = parse_cell_address(value_of(r));
    if (!position) return false;
    read.row = position->row;
    read.column = position->column;
  } else {
    ++read.column;
  }
  if (read.column > max_column) return false;
  read.type = type_of(found.t);
  read.style = 0;
  if (const char* s = found.s) {
    const std::string_view digits = value_of(s);
    std::from_chars(digits.data(), digits.data() + digits.size(), read.style);
  }
  read.has_value = false;
  read.has_inline = false;
  read.value.clear();
  read.formula.clear();
  read.inline_text.clear();
  return true;
}

bool is_date_style(const SheetRead& read) {
  const std::vector<bool>* styles = read.context->date_styles;
  return styles != nullptr && read.style < styles->size() && (*styles)[read.style];
}

bool finish_cell(SheetRead& read) {
  bool shared = false;
  std::uint32_t shared_index = 0;
  // The text goes straight to the end of the sheet's buffer, and is taken back there when the
  // cell turns out to hold none or to pass a cap, or is not kept.
  const std::size_t begin = read.text.size();
  const SharedStrings* strings = read.context->shared_strings;
  const WrittenCell cell_as_written{read.type,           read.has_value,
                                    read.has_inline,     read.value,
                                    read.formula,        read.inline_text,
                                    is_date_style(read), read.context->date1904,
                                    strings != nullptr,  strings != nullptr ? strings->size() : 0};
  if (!cell_text(cell_as_written, read.text, shared, shared_index)) return false;
  const std::size_t length = read.text.size() - begin;
  if (!shared && length == 0) return true;  // an empty cell is no cell
  const std::size_t shared_length =
      shared ? read.context->shared_strings->at(shared_index).size() : 0;
  if (shared && shared_length == 0) return true;
  if (read.cell_count >= read.context->cells_cap ||
      read.text_bytes + length > sheet_text_cap_bytes) {
    read.text.resize(begin);
    return false;
  }
  if (read.cell_count != 0 &&
      (read.last_row > read.row || (read.last_row == read.row && read.last_column > read.column))) {
    read.out_of_order = true;
  }
  ++read.cell_count;
  read.text_bytes += length;
  read.shared_text_bytes += shared_length;
  read.last_row = read.row;
  read.last_column = read.column;

  if (read.pass == SheetPass::hand_on) {
    const std::string_view text = shared ? read.context->shared_strings->at(shared_index)
                                         : std::string_view(read.text).substr(begin, length);
    (*read.on_cell)(XlsxCell{read.sheet, read.row, read.column, text});
    read.text.resize(begin);
    return true;
  }
  if (read.pass == SheetPass::judge) {
    read.text.resize(begin);
    return true;
  }
  BufferedCell cell{read.row, static_cast<std::uint16_t>(read.column),
                    static_cast<std::uint16_t>(shared ? 1 : 0), shared_index, 0};
  if (!shared) {
    cell.begin = static_cast<std::uint32_t>(begin);
    cell.length = static_cast<std::uint32_t>(length);
  }
  read.cells.push_back(cell);
  if (gathered_bytes(read) > read.gathered_cap_bytes) {
    // What was gathered goes: the sheet is read again once it is judged.
    read.pass = SheetPass::judge;
    std::string().swap(read.text);
    std::vector<BufferedCell>().swap(read.cells);
  }
  return true;
}

bool xml_start(SheetRead& read, const XmlName& name, const char** attributes) {
  const int depth = ++read.depth;
  if (read.phonetic_depth != none) return true;
  if (name.vocabulary != XmlVocabulary::spreadsheet) return true;
  const std::string_view local = name.local;
  if (read.sheet_data_depth == none) {
    if (depth == 2 && local == "sheetData") read.sheet_data_depth = depth;
    return true;
  }
  if (read.row_depth == none) {
    if (depth == read.sheet_data_depth + 1 && local == "row") {
      if (!start_row(read, attributes)) return false;
      read.row_depth = depth;
    }
    return true;
  }
  if (read.cell_depth == none) {
    if (depth == read.row_depth + 1 && local == "c") {
      if (!start_cell(read, attributes)) return false;
      read.cell_depth = depth;
    }
    return true;
  }
  if (read.inline_depth != none) {
    if (local == "rPh") {
      read.phonetic_depth = depth;
    } else if (local == "t") {
      read.capture = &read.inline_text;
      read.capture_depth = depth;
      read.inline_begin = read.inline_text.size();
      read.has_inline = true;
    }
    return true;
  }
  if (depth != read.cell_depth + 1) return true;
  if (local == "v") {
    read.capture = &read.value;
    read.capture_depth = depth;
    read.has_value = true;
  } else if (local == "f") {
    read.capture = &read.formula;
    read.capture_depth = depth;
  } else if (local == "is") {
    read.inline_depth = depth;
    read.has_inline = true;
  }
  return true;
}

bool xml_end(SheetRead& read) {
  const int depth = read.depth--;
  if (read.phonetic_depth != none) {
    if (read.phonetic_depth == depth) read.phonetic_depth = none;
    return true;
  }
  if (read.capture_depth == depth) {
    // An inline string's text, as a shared string's, writes with escapes what XML cannot carry.
    if (read.capture == &read.inline_text) decode_text_escapes(read.inline_text, read.inline_begin);
    read.capture = nullptr;
    read.capture_depth = none;
  } else if (read.inline_depth == depth) {
    read.inline_depth = none;
  } else if (read.cell_depth == depth) {
    read.cell_depth = none;
    return finish_cell(read);
  } else if (read.row_depth == depth) {
    read.row_depth = none;
  } else if (read.sheet_data_depth == depth) {
    read.sheet_data_depth = none;
  }
  return true;
}

bool xml_text(SheetRead& read, std::string_view data) {
  if (read.capture == nullptr || read.phonetic_depth != none) return true;
  if (read.capture->size() + data.size() > office_text_cap_bytes) return false;
  read.capture->append(data);
  return true;
}

}  // namespace

std::optional<SheetCells> read_sheet_cells(const ZipPackage& package, std::string_view part,
                                           const SheetContext& context, std::string_view sheet,
                                           const CellFn& on_cell, OfficeScratch& scratch) {
  // A second read of the part is the first one again: it counts against the package's limits
  // as the first did, and leaves them as the first left them.
  const std::uint64_t inflated_before = package.inflated_bytes;
  SheetRead read;
  read.context = &context;
  read.gathered_cap_bytes = scratch.sheet_gathered_cap;
  if (!read_xml_part(package, part, xml_events_of(read), scratch)) return std::nullopt;
  // Judged once the part has been read whole, against all it inflated to: then the verdict
  // does not depend on how far the part was read when a cell passed the budget, nor on whether
  // it was read whole or streamed, nor on whether its cells were kept. Reading it cost no more
  // than its bytes.
  SheetCells handed;
  handed.cells = read.cell_count;
  handed.handed_on_bytes = read.text_bytes + read.shared_text_bytes +
                           static_cast<std::uint64_t>(read.cell_count) * sheet.size();
  if (context.handed_on_before + handed.handed_on_bytes > handed_on_budget(package)) {
    return std::nullopt;
  }

  if (read.pass == SheetPass::judge) {
    const std::uint64_t inflated_after = package.inflated_bytes;
    const bool in_order = !read.out_of_order;
    read = SheetRead{};
    read.context = &context;
    // Out of order, the cells must all be kept to be sorted, as small sheets' are.
    read.pass = in_order ? SheetPass::hand_on : SheetPass::gather;
    read.gathered_cap_bytes = std::numeric_limits<std::size_t>::max();
    read.sheet = sheet;
    read.on_cell = &on_cell;
    package.inflated_bytes = inflated_before;
    const bool again = read_xml_part(package, part, xml_events_of(read), scratch);
    package.inflated_bytes = inflated_after;
    // The same bytes tell the same: only a file changed under the reader reads otherwise.
    if (!again || read.cell_count != handed.cells) return std::nullopt;
    if (in_order) return handed;
  }

  if (read.out_of_order) {
    std::stable_sort(read.cells.begin(), read.cells.end(),
                     [](const BufferedCell& a, const BufferedCell& b) {
                       return a.row != b.row ? a.row < b.row : a.column < b.column;
                     });
  }
  const std::string_view text = read.text;
  for (const BufferedCell& cell : read.cells) {
    const std::string_view cell_text = cell.shared != 0 ? context.shared_strings->at(cell.begin)
                                                        : text.substr(cell.begin, cell.length);
    on_cell(XlsxCell{sheet, cell.row, cell.column, cell_text});
  }
  return handed;
}

}  // namespace chazhao
