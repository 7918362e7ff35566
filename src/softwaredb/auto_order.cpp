/*
 * Goes through the images once per group, so each group keeps the list's order without a sort;
 * null entries are skipped before `group` reads them.
 */
#include "auto_order.h"

namespace kartuvo {

std::vector<std::size_t> autoNamingOrder(const std::vector<const SoftwareEntry*>& images) {
  auto group = [](const SoftwareEntry& entry) { return entry.original ? 0 : entry.remark.empty() ? 1 : 2; };
  std::vector<std::size_t> order;
  for (int wanted = 0; wanted < 3; ++wanted) {
    for (std::size_t i = 0; i < images.size(); ++i) {
      if (images[i] && !images[i]->bad && group(*images[i]) == wanted) order.push_back(i);
    }
  }
  return order;
}

}  // namespace kartuvo
