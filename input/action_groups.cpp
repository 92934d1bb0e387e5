/*
 * Turns the configuration's named action groups and conflict lists into lists of action indexes,
 * and answers from them whether two actions collide. The free reader gives the groups by value,
 * while the class keeps three sets of lists that Load fills and Collide searches. A collision list
 * refers to action groups by position, so a check goes from collision list to group to action.
 * Without a Load there are no lists and nothing collides.
 */
#include "input/action_groups.h"

#include <algorithm>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/strings/c_string.h"
#include "input/user_action_table.h"

namespace {

bool ListHolds(const std::vector<int32_t>& indexes, int32_t value) {
  return std::find(indexes.begin(), indexes.end(), value) != indexes.end();
}

// The user actions an array's items name, in order.
std::vector<int32_t> ActionsNamed(const ParamEntry& array) {
  std::vector<int32_t> actions;
  for (int i = 0; i < array.GetSize(); ++i) {
    const IParamArrayValue& item = array.GetItem(i);
    // Nested arrays and unknown names leave no gap: three items with one unknown name give two
    // indexes, so positions here need not match those in the array.
    if (item.IsArrayValue()) continue;
    const int32_t action = FindUserAction(item.GetValue());
    if (action >= 0) actions.push_back(action);
  }
  return actions;
}

ParamEntryPtr GroupClass(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr found = owner.FindEntry(name);
  return found && found->IsClass() ? found : ParamEntryPtr();
}

template <typename Indexes>
void ReadLists(const ParamEntryPtr& owner, std::vector<ActionConflictGroups::List>& lists,
               Indexes indexesOf) {
  if (!owner) return;
  for (int i = 0; i < owner->GetEntryCount(); ++i) {
    const ParamEntryPtr member = owner->GetEntryByIndex(i);
    if (!member || !member->IsArray()) continue;
    lists.push_back({member->GetName().CStr(), indexesOf(*member)});
  }
}

}  // namespace

std::vector<UserActionGroup> ReadUserActionGroups(const ParamEntry& groups) {
  std::vector<UserActionGroup> result;
  if (!groups.IsClass()) return result;
  for (int i = 0; i < groups.GetEntryCount(); ++i) {
    const ParamEntryPtr member = groups.GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    const ParamEntryPtr name = member->FindEntry("name");
    const ParamEntryPtr group = member->FindEntry("group");
    // An array whose names are all unknown still passes this test and gives a group with no
    // actions.
    if (!name || !name->IsTextValue() || !group || !group->IsArray() || group->GetSize() == 0)
      continue;
    result.push_back({name->GetValueString().CStr(), ActionsNamed(*group)});
  }
  return result;
}

void ActionConflictGroups::Load(const ParamEntry& conflicts) {
  actionGroupLists_.clear();
  collisionGroups_.clear();
  exceptions_.clear();
  if (!conflicts.IsClass()) return;
  // The action groups must be read before the collision groups, whose names are looked up in
  // actionGroupLists_ below.
  ReadLists(GroupClass(conflicts, "ActionGroups"), actionGroupLists_, ActionsNamed);
  ReadLists(GroupClass(conflicts, "CollisionGroups"), collisionGroups_,
            [this](const ParamEntry& array) {
              std::vector<int32_t> groups;
              for (int i = 0; i < array.GetSize(); ++i) {
                const RString name = array.GetItem(i).GetValue();
                for (size_t g = 0; g < actionGroupLists_.size(); ++g) {
                  // The match ignores case and stops at the first group of that name, so a later
                  // group with the same name is never reached from here.
                  if (StrICmp(actionGroupLists_[g].name.c_str(), name.CStr()) == 0) {
                    groups.push_back(static_cast<int32_t>(g));
                    break;
                  }
                }
              }
              return groups;
            });
  ReadLists(GroupClass(conflicts, "Exceptions"), exceptions_, ActionsNamed);
}

bool ActionConflictGroups::InCollisionGroup(const List& collision, int32_t action) const {
  for (const int32_t group : collision.indexes) {
    if (group >= 0 && static_cast<size_t>(group) < actionGroupLists_.size() &&
        ListHolds(actionGroupLists_[static_cast<size_t>(group)].indexes, action))
      return true;
  }
  return false;
}

// With group 0 holding {3, 4}, group 1 holding {7} and a collision list {0, 1}, Collide(3, 7) is
// true, and so is Collide(3, 4), since two actions of one group count too. An exception {3, 7}
// makes only the first false.
bool ActionConflictGroups::Collide(int32_t a, int32_t b) const {
  for (const List& exception : exceptions_) {
    if (ListHolds(exception.indexes, a) && ListHolds(exception.indexes, b)) return false;
  }
  for (const List& collision : collisionGroups_) {
    if (InCollisionGroup(collision, a) && InCollisionGroup(collision, b)) return true;
  }
  return false;
}
