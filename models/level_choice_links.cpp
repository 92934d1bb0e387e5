/*
 * Keeps the installed links in one atomic pointer, which installation exchanges in a single step,
 * handing back the previous one.
 */
#include "models/level_choice_links.h"

namespace level_choice_detail {
constinit const LevelChoiceLinks kBaseLinks{};
constinit std::atomic<const LevelChoiceLinks*> installedLinks{nullptr};
}  // namespace level_choice_detail

const LevelChoiceLinks* InstallLevelChoiceLinks(const LevelChoiceLinks* links) {
  return level_choice_detail::installedLinks.exchange(links, std::memory_order_acq_rel);
}
