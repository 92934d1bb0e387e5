/*
 * Collects the final states of sent messages until Process or Clear takes them. A message holds a
 * bare pointer to its list and may finish after that list is gone, so a process-wide set records
 * which lists still exist.
 */
#include "network/transport/session/sent_notifications.h"

#include <algorithm>
#include <set>

namespace {

struct LiveLists {
  std::mutex lock;
  std::set<const SentNotifications*> lists;
};

LiveLists& TheLiveLists() {
  static LiveLists live;
  return live;
}

}  // namespace

int32_t SessionMessageId(const NetMessage& message) {
  // Numbers from 2^31 on become negative but stay distinct.
  return static_cast<int32_t>(message.AllocationNumber());
}

SentNotifications::SentNotifications() {
  LiveLists& live = TheLiveLists();
  std::lock_guard guard(live.lock);
  live.lists.insert(this);
}

SentNotifications::~SentNotifications() {
  LiveLists& live = TheLiveLists();
  std::lock_guard guard(live.lock);
  live.lists.erase(this);
}

void SentNotifications::Attach(NetMessage& message) {
  message.SetCallback(&SentNotifications::OnMessageFinished, net_message_state::kSent, this);
}

void SentNotifications::SetIgnoring(bool ignoring) {
  std::lock_guard guard(lock_);
  ignoring_ = ignoring;
}

void SentNotifications::Push(int32_t messageId, uint32_t state) {
  std::lock_guard guard(lock_);
  // While ignoring, a result is dropped rather than postponed; entries already queued stay.
  if (!ignoring_) entries_.push_back({messageId, state});
}

uint32_t SentNotifications::OnMessageFinished(NetMessage& message, uint32_t state, void* context) {
  LiveLists& live = TheLiveLists();
  // Held through Push, so the destructor cannot finish in between. The order is this lock first,
  // then lock_.
  std::lock_guard guard(live.lock);
  auto* const list = static_cast<SentNotifications*>(context);
  if (live.lists.count(list) != 0) list->Push(SessionMessageId(message), state);
  return net_message_state::kNoCancelNotice;
}

bool SentNotifications::IsDelivered(uint32_t state) {
  using namespace net_message_state;
  return state == kSent || state == kSentAgain || state == kAcknowledged;
}

void SentNotifications::Process(const Callback& callback) {
  if (!callback) return;
  std::vector<Entry> taken;
  {
    std::lock_guard guard(lock_);
    // Swapped out so that the callback runs without lock_ and may itself call Clear or Size.
    taken.swap(entries_);
  }
  // Newest first: results queued as 1, 2, 3 are reported as 3, 2, 1.
  for (auto it = taken.rbegin(); it != taken.rend(); ++it)
    callback(it->messageId, IsDelivered(it->state));
}

void SentNotifications::Clear() {
  std::lock_guard guard(lock_);
  entries_.clear();
}

size_t SentNotifications::Size() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}
