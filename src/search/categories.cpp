/*
 * Holds the fixed table that ties each search button's caption and value to the function it runs.
 */
#include "search/categories.h"

#include "search/search_commands.h"

namespace chazhao {

// Rows stand in display order, not by value. Values 1 to 8 run the program numbered one higher,
// but 9 and 10 the one three higher: 9 runs program12. A new row also needs the array size raised
// here and in the header.
const std::array<SearchCategory, 10> search_categories = {{
    {.caption = "查找路径", .value = "1", .name = "folders", .search = program2},
    {.caption = "查找文件", .value = "2", .name = "files", .search = program3},
    {.caption = "查找图片", .value = "3", .name = "pictures", .search = program4},
    {.caption = "查找视频", .value = "4", .name = "videos", .search = program5},
    {.caption = "查找文档", .value = "9", .name = "documents", .search = program12},
    {.caption = "查找表格", .value = "10", .name = "spreadsheets", .search = program13},
    {.caption = "查找可执行程序", .value = "7", .name = "executables", .search = program8},
    {.caption = "查找压缩包", .value = "8", .name = "archives", .search = program9},
    {.caption = "文档内容查找", .value = "5", .name = "document-content", .search = program6},
    {.caption = "表格内容查找", .value = "6", .name = "spreadsheet-content", .search = program7},
}};

}  // namespace chazhao
