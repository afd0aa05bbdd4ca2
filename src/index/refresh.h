#pragma once

#include "ui/app_state.h"
#include "ui/ui.h"

namespace chazhao {

// "刷新目录": walks the ticked drives in parallel and replaces the index file.
Outcome program1(AppState& state, Ui& ui);

}  // namespace chazhao
