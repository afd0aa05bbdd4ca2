#include <array>
#include <string>
#include <string_view>

#include "messages/messages.h"
#include "search/commands.h"

namespace chazhao {

namespace {

struct Category {
  std::string_view value;  // the radio button's value
  Outcome (*search)(AppState&, Ui&);
};

// variable_value_dist: the chosen button's value and the one search it runs.
constexpr std::array<Category, 10> variable_value_dist = {{
    {"1", program2},
    {"2", program3},
    {"3", program4},
    {"4", program5},
    {"5", program6},
    {"6", program7},
    {"7", program8},
    {"8", program9},
    {"9", program12},
    {"10", program13},
}};

}  // namespace

Outcome program0(AppState& state, Ui& ui) {
  const std::string iv_dan = ui.chosen_category();
  for (const Category& category : variable_value_dist) {
    if (category.value == iv_dan) return category.search(state, ui);
  }
  tanchaung(ui, 7);
  return Outcome::failed;
}

}  // namespace chazhao
