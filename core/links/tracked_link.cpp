/*
 * Keeps each target's links in a singly linked list, newest first. A link leaves by searching from
 * the start, so unlinking takes longer the more links a target has.
 */
#include "core/links/tracked_link.h"

#include "core/diagnostics.h"

RemoveLinks::~RemoveLinks() {
  TrackedLinkNode* node = first_;
  while (node != nullptr) {
    // Saved first, because the node's own next_ is cleared before the walk moves on.
    TrackedLinkNode* const next = node->next_;
    node->target_ = nullptr;
    node->next_ = nullptr;
    node = next;
  }
  first_ = nullptr;
}

void TrackedLinkNode::LinkTo(RemoveLinks* target) {
  if (target == target_) return;
  Unlink();
  if (target == nullptr) return;
  target_ = target;
  next_ = target->first_;
  target->first_ = this;
}

void TrackedLinkNode::Unlink() {
  if (target_ == nullptr) return;
  TrackedLinkNode** slot = &target_->first_;
  while (*slot != nullptr && *slot != this) slot = &(*slot)->next_;
  if (*slot == this) {
    *slot = next_;
  } else {
    ErrF("%s", "Item not in list");
  }
  target_ = nullptr;
  next_ = nullptr;
}
