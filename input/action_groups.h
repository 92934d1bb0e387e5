#pragma once
// The named groups of user actions the controls menu lists, and the
// conflict groups that say which actions may not share a key. Both are read
// once from the main configuration; names that match no user action or no
// group are left out silently.

#include <cstdint>
#include <string>
#include <vector>

class ParamEntry;

struct UserActionGroup {
  std::string name;
  std::vector<int32_t> actions;
};

// "UserActionGroups": each member class with a string "name" and a
// non-empty array "group" gives one group.
std::vector<UserActionGroup> ReadUserActionGroups(const ParamEntry& groups);

class ActionConflictGroups {
 public:
  struct List {
    std::string name;
    std::vector<int32_t> indexes;
  };

  // "UserActionsConflictGroups" with its optional "ActionGroups",
  // "CollisionGroups" and "Exceptions"; replaces what was read before.
  void Load(const ParamEntry& conflicts);
  // Whether a and b may not share a key: an exception listing both wins
  // over every collision group.
  bool Collide(int32_t a, int32_t b) const;

  const std::vector<List>& ActionGroupLists() const { return actionGroupLists_; }
  const std::vector<List>& CollisionGroups() const { return collisionGroups_; }
  const std::vector<List>& Exceptions() const { return exceptions_; }

 private:
  bool InCollisionGroup(const List& collision, int32_t action) const;

  // Indexes of user actions.
  std::vector<List> actionGroupLists_;
  // Indexes into actionGroupLists_.
  std::vector<List> collisionGroups_;
  // Indexes of user actions.
  std::vector<List> exceptions_;
};
