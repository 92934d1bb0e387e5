#include "world/entity_notices.h"

#include <cstddef>

template <typename Function>
void EntityNotices::Remove(std::vector<Listener<Function>>& listeners, int32_t& running,
                           void* user) {
  for (int32_t i = static_cast<int32_t>(listeners.size()) - 1; i >= 0; --i) {
    if (listeners[static_cast<size_t>(i)].user != user) continue;
    listeners.erase(listeners.begin() + i);
    // The walk runs downwards: a removal below the running listener moves
    // it down by one, so the walk goes on with the next one not yet called.
    if (i < running) --running;
  }
}

void EntityNotices::RemoveNotice(void* user) {
  Remove(notices_, noticeIndex_, user);
}

void EntityNotices::RemoveFlagNotice(void* user) {
  Remove(flagNotices_, flagNoticeIndex_, user);
}

// An entity a listener adds while it is told of another is not told again
// in the middle of the walk.
void EntityNotices::Notify(Entity& entity) {
  if (noticeIndex_ >= 0) return;
  for (noticeIndex_ = static_cast<int32_t>(notices_.size()) - 1; noticeIndex_ >= 0;
       --noticeIndex_) {
    const Listener<Notice> listener = notices_[static_cast<size_t>(noticeIndex_)];
    listener.function(listener.user, entity);
  }
  noticeIndex_ = -1;
}

void EntityNotices::NotifyFlag(Entity& entity, bool flag) {
  if (flagNoticeIndex_ >= 0) return;
  for (flagNoticeIndex_ = static_cast<int32_t>(flagNotices_.size()) - 1; flagNoticeIndex_ >= 0;
       --flagNoticeIndex_) {
    const Listener<FlagNotice> listener = flagNotices_[static_cast<size_t>(flagNoticeIndex_)];
    listener.function(listener.user, entity, flag);
  }
  flagNoticeIndex_ = -1;
}
