#pragma once

#include <filesystem>

namespace chazhao {

// Asks the desktop to open an existing path with its default handler (a file in the
// application registered for its type, a folder in the file manager). Returns at once;
// whether the desktop managed is not reported.
void open_with_default_handler(const std::filesystem::path& path);

}  // namespace chazhao
