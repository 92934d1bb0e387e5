// The loot spawner's tests of a type's category and tags against group and
// container definitions. Every list has the inclusive range of its indices,
// so a value outside it fails before the list is searched.

#include <algorithm>

#include "economy/loot_groups.h"

// The category must be listed, but one shared tag is enough, and an item without tags needs the
// category only.
bool WRLoot_ContainerDef::MatchesCategoryAndTags(int32_t category,
                                                 const std::vector<int32_t>& itemTags) const {
  if (!ListsCategory(category)) return false;
  if (itemTags.empty()) return true;
  return std::any_of(itemTags.begin(), itemTags.end(),
                     [this](int32_t tag) { return tagRange.Contains(tag) && HasTag(tag); });
}

// A negative category passes at once. Otherwise the group's range comes first, so a container with
// no categories accepts only what lies inside that range.
bool WRLoot_GroupDef::AcceptsCategory(int32_t category) const {
  if (category < 0) return true;
  if (!categoryRange.Contains(category)) return false;
  return std::any_of(containers.begin(), containers.end(), [category](const auto& container) {
    return container->categories.empty() || container->ListsCategory(category);
  });
}

// Stricter than AcceptsCategory: a negative category gets no free pass. With tags given, one and
// the same container must match both the category and a tag; two containers matching one each do
// not add up.
bool WRLoot_GroupDef::AcceptsCategoryAndTags(int32_t category,
                                             const std::vector<int32_t>& itemTags) const {
  if (!categoryRange.Contains(category)) return false;
  if (!itemTags.empty()) {
    return std::any_of(containers.begin(), containers.end(), [&](const auto& container) {
      return container->MatchesCategoryAndTags(category, itemTags);
    });
  }
  return std::any_of(containers.begin(), containers.end(), [category](const auto& container) {
    return container->ListsCategory(category);
  });
}

bool WRLoot_GroupDef::AcceptsTags(const std::vector<int32_t>& itemTags) const {
  if (itemTags.empty()) return true;
  for (const int32_t tag : itemTags) {
    // One listed tag is enough, so a tag outside the range is skipped, not a refusal: with a range
    // of 1 to 5, tags 9 and 3 still leave 3 to be tried.
    if (!tagRange.Contains(tag)) continue;
    const bool listed = std::any_of(containers.begin(), containers.end(), [tag](const auto& container) {
      return container->tags.empty() || (container->tagRange.Contains(tag) && container->HasTag(tag));
    });
    if (listed) return true;
  }
  return false;
}
