/*
 * Works out the order in which the Tab key walks a form's controls, from each control's tab index.
 */
#include "ui/form.h"

#include <algorithm>

namespace tesvon::ui {

std::vector<std::size_t> TabOrder(const Form& form) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < form.controls.size(); ++i)
    if (form.controls[i].tabIndex != NoTabStop) order.push_back(i);
  // A stable sort keeps controls with equal indexes in table order; for frmMain the result is 0,
  // 1, 2, 4.
  std::stable_sort(order.begin(), order.end(), [&form](std::size_t a, std::size_t b) {
    return form.controls[a].tabIndex < form.controls[b].tabIndex;
  });
  return order;
}

}  // namespace tesvon::ui
