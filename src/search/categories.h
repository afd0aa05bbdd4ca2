#pragma once

#include <array>
#include <string_view>

#include "ui/app_state.h"
#include "ui/ui.h"

namespace chazhao {

// The searches of the search command (its variable_value_dist), one per radio button of the
// window, in the order they are shown: the button's caption, the value it sets (what program0
// reads back), the companion's name for it, and the search it runs.
struct SearchCategory {
  std::string_view caption;
  std::string_view value;
  std::string_view name;
  Outcome (*search)(AppState&, Ui&);
};

extern const std::array<SearchCategory, 10> search_categories;

}  // namespace chazhao
