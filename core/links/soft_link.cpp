/*
 * Threads links into a list where each node stores the address of the pointer leading to it, so
 * removal needs neither a search nor a special case for the head.
 */
#include "core/links/soft_link.h"

SoftLinkList& TheSoftLinkList() {
  static SoftLinkList list;
  return list;
}

SoftLink::SoftLink(ObjectId id) : id_(id) {
  if (!id_.IsNull()) TheSoftLinkList().Append(*this);
}

SoftLink::~SoftLink() {
  if (IsLinked()) TheSoftLinkList().Remove(*this);
}

void SoftLink::Assign(const SoftLink& other) {
  SoftLinkList& list = TheSoftLinkList();
  if (IsLinked()) list.Remove(*this);
  id_ = other.id_;
  if (id_.IsNull()) return;
  if (other.IsLinked()) {
    list.InsertBefore(*this, other);
  } else {
    list.Append(*this);
  }
}

void SoftLinkList::Append(SoftLink& node) {
  if (node.IsLinked()) Remove(node);
  node.next_ = nullptr;
  node.prevNext_ = tail_;
  *tail_ = &node;
  tail_ = &node.next_;
}

void SoftLinkList::InsertBefore(SoftLink& node, const SoftLink& before) {
  // Removal comes first because a node already standing directly before the other one changes that
  // one's prevNext_, which is read below.
  if (node.IsLinked()) Remove(node);
  node.next_ = const_cast<SoftLink*>(&before);
  node.prevNext_ = before.prevNext_;
  *before.prevNext_ = &node;
  before.prevNext_ = &node.next_;
}

void SoftLinkList::Remove(SoftLink& node) {
  if (!node.IsLinked()) return;
  *node.prevNext_ = node.next_;
  if (node.next_ != nullptr) {
    node.next_->prevNext_ = node.prevNext_;
  } else {
    // The last node is leaving, so the tail moves back to the field that pointed at it, which is
    // head_ for a sole node.
    tail_ = node.prevNext_;
  }
  node.next_ = nullptr;
  node.prevNext_ = nullptr;
}
