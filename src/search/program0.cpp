/*
 * Looks up the chosen radio button's value in a table and returns that search's own outcome.
 */
#include <string>

#include "messages/messages.h"
#include "search/categories.h"
#include "search/search_commands.h"

namespace chazhao {

Outcome program0(AppState& state, Ui& ui) {
  const std::string iv_dan = ui.chosen_category();
  // A lost window also gives empty text, which would otherwise pass for no choice.
  if (ui.window_lost()) return Outcome::window_lost;
  for (const SearchCategory& category : search_categories) {
    if (category.value == iv_dan) return category.search(state, ui);
  }
  tanchaung(ui, 7);
  return Outcome::failed;
}

}  // namespace chazhao
