#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "ui/ui.h"

namespace chazhao {

// The numbered messages, shown exactly as written (the mixed punctuation is intended).
inline constexpr std::array<std::string_view, 8> wing = {
    "该文件已不存在，清刷新目录后再试！",
    "请选择需要建立目录的硬盘!",
    "目录建立完成，可进行搜索!",
    "请选择需要查找的硬盘!",
    "还未建立目录!",
    "未找到内容!",
    "没有建立搜索目录\n进入后请选择盘符后刷新目录!",
    "未输入格式!",
};

// Where dialogs stand on the screen.
inline constexpr int dialog_x = 870;
inline constexpr int dialog_y = 500;
inline constexpr int video_dialog_x = 750;  // coverage warning of the video search
inline constexpr int plain_not_found_x = 750;

// Not-found text of the document and spreadsheet name searches: no exclamation mark.
inline constexpr std::string_view plain_not_found = "未找到内容";

// Shows message `ww` of `wing` at (870, 500) and returns once it is dismissed.
void tanchaung(Ui& ui, int ww);

// ['C:/', 'D:/'] for two drives, [] for none; duplicates written as often as they occur.
std::string list_text(std::span<const std::string> drives);

// 目录内没有['D:/']盘
std::string coverage_warning(std::span<const std::string> uncovered);
// 完成搜索,已找到12个内容。
std::string completion_message(std::size_t count);
// 目录创建日期<date>\n已建立目录<list text>
std::string index_report(std::string_view date_text, std::span<const std::string> panll);

}  // namespace chazhao
