#pragma once

#include "ui/app_state.h"
#include "ui/ui.h"

namespace chazhao {

// The start-up report: reports every index file of the working directory (or message 6) and
// fills panll.
Outcome startup_report(AppState& state, Ui& ui);

}  // namespace chazhao
