#pragma once
// The World's two entity notification lists: the entities that join its
// lists, and the entities that fall asleep (flag true) or wake (false).
// Listeners (the ambient-life spawner) add themselves with their user data
// and remove themselves by it; a list is called from its last listener to
// its first, so a listener may remove itself, or one it has not reached,
// while it is called; one added during a call is called from the next
// notification on.

#include <cstdint>
#include <vector>

class Entity;

class EntityNotices {
 public:
  using Notice = void (*)(void* user, Entity& entity);
  using FlagNotice = void (*)(void* user, Entity& entity, bool flag);

  void AddNotice(void* user, Notice notice) { notices_.push_back({user, notice}); }
  void RemoveNotice(void* user);
  void AddFlagNotice(void* user, FlagNotice notice) { flagNotices_.push_back({user, notice}); }
  void RemoveFlagNotice(void* user);

  void Notify(Entity& entity);
  void NotifyFlag(Entity& entity, bool flag);
  bool Empty() const { return notices_.empty() && flagNotices_.empty(); }

 private:
  template <typename Function>
  struct Listener {
    void* user;
    Function function;
  };
  template <typename Function>
  static void Remove(std::vector<Listener<Function>>& listeners, int32_t& running, void* user);

  std::vector<Listener<Notice>> notices_;
  std::vector<Listener<FlagNotice>> flagNotices_;
  // The listener being called, -1 outside a notification.
  int32_t noticeIndex_ = -1;
  int32_t flagNoticeIndex_ = -1;
};
