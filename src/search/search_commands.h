#pragma once

#include "ui/app_state.h"
#include "ui/ui.h"

namespace chazhao {

// "查找文件": runs the search of the chosen category (message 7 when none is chosen).
Outcome program0(AppState& state, Ui& ui);

// Searches by name.
Outcome program2(AppState& state, Ui& ui);   // folders
Outcome program3(AppState& state, Ui& ui);   // files
Outcome program4(AppState& state, Ui& ui);   // pictures
Outcome program5(AppState& state, Ui& ui);   // videos
Outcome program8(AppState& state, Ui& ui);   // executables
Outcome program9(AppState& state, Ui& ui);   // archives
Outcome program12(AppState& state, Ui& ui);  // documents
Outcome program13(AppState& state, Ui& ui);  // spreadsheets

// Content searches.
Outcome program6(AppState& state, Ui& ui);  // paragraphs of .docx
Outcome program7(AppState& state, Ui& ui);  // cells of .xlsx

// "按格式查找": files whose extension contains the format box's text.
Outcome program10(AppState& state, Ui& ui);

// "结果中查找": keeps the lines of the results area that contain the query.
Outcome program11(AppState& state, Ui& ui);

}  // namespace chazhao
