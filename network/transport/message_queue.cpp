/*
 * Keeps messages in a singly linked list in which head_ and the queue links own the messages and
 * tail_ is a plain pointer. Each operation that adds or unlinks a message updates the tail, the
 * count and the byte total together. A message has one queue link, so it can be in only one queue
 * at a time.
 */
#include "network/transport/message_queue.h"

#include <utility>

void MessageQueue::PushBack(const Ref<NetMessage>& message) {
  message->SetQueueLink(nullptr);
  if (tail_ == nullptr) {
    head_ = message;
  } else {
    tail_->SetQueueLink(message.Get());
  }
  tail_ = message.Get();
  ++count_;
  bytes_ += WireBytes(*message);
}

void MessageQueue::InsertByAllocation(const Ref<NetMessage>& message) {
  const uint32_t number = message->AllocationNumber();
  if (head_.IsNull() || head_->AllocationNumber() > number) {
    message->SetQueueLink(head_.Get());
    head_ = message;
    if (tail_ == nullptr) tail_ = message.Get();
  } else {
    NetMessage* before = head_.Get();
    // Passes equal numbers too: inserting 5 into 3, 5, 9 puts it after the 5 already there.
    while (Next(*before) != nullptr && Next(*before)->AllocationNumber() <= number) {
      before = Next(*before);
    }
    message->SetQueueLink(Next(*before));
    before->SetQueueLink(message.Get());
    if (tail_ == before) tail_ = message.Get();
  }
  ++count_;
  bytes_ += WireBytes(*message);
}

Ref<NetMessage> MessageQueue::PopFront() {
  Ref<NetMessage> front = std::move(head_);
  if (front.IsNull()) return front;
  head_ = front->TakeQueueLink();
  if (head_.IsNull()) tail_ = nullptr;
  Unlinked(*front);
  return front;
}

bool MessageQueue::Remove(const NetMessage& message) {
  if (head_.Get() == &message) {
    PopFront();
    return true;
  }
  for (NetMessage* before = head_.Get(); before != nullptr; before = Next(*before)) {
    if (Next(*before) != &message) continue;
    // The reference taken here keeps the message alive while its successor is joined to before.
    Ref<NetMessage> removed = before->TakeQueueLink();
    before->SetQueueLink(removed->QueueLink().Get());
    removed->SetQueueLink(nullptr);
    if (tail_ == &message) tail_ = before;
    Unlinked(message);
    return true;
  }
  return false;
}

void MessageQueue::Clear() {
  Ref<NetMessage> next = std::move(head_);
  while (next) {
    // Detaching each link before its message is released keeps a long list from being freed
    // recursively.
    Ref<NetMessage> after = next->TakeQueueLink();
    next = std::move(after);
  }
  tail_ = nullptr;
  count_ = 0;
  bytes_ = 0;
}

void MessageQueue::Unlinked(const NetMessage& message) {
  --count_;
  const uint64_t bytes = WireBytes(message);
  // An emptied queue goes back to exactly 0 bytes, and the subtraction cannot wrap below it.
  bytes_ = count_ > 0 && bytes_ > bytes ? bytes_ - bytes : 0;
}
