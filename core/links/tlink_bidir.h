#pragma once
// Intrusive links of circular doubly linked lists. An object joins a list
// through its TLinkBidir base; the list itself is a TListBidirHead node
// that links to itself while the list is empty. A node unlinks itself when
// it dies. The lists have no lock: their owners serialise access.

class TLinkBidir {
 public:
  TLinkBidir() = default;
  // A copy starts unlinked.
  TLinkBidir(const TLinkBidir&) {}
  TLinkBidir& operator=(const TLinkBidir&) { return *this; }
  ~TLinkBidir() { Unlink(); }

  bool IsLinked() const { return next_ != nullptr; }
  TLinkBidir* PrevLink() const { return prev_; }
  TLinkBidir* NextLink() const { return next_; }

  // Takes the node out of its list; nothing when it is not linked.
  void Unlink() {
    if (next_ == nullptr) return;
    prev_->next_ = next_;
    next_->prev_ = prev_;
    prev_ = next_ = nullptr;
  }
  // Links this node directly before another, linked, node.
  void LinkBefore(TLinkBidir& node) {
    Unlink();
    prev_ = node.prev_;
    next_ = &node;
    prev_->next_ = this;
    node.prev_ = this;
  }

 protected:
  void LinkToSelf() { prev_ = next_ = this; }

 private:
  TLinkBidir* prev_ = nullptr;
  TLinkBidir* next_ = nullptr;
};

// The head of a circular list.
class TListBidirHead : public TLinkBidir {
 public:
  TListBidirHead() { LinkToSelf(); }
  TListBidirHead(const TListBidirHead&) = delete;
  TListBidirHead& operator=(const TListBidirHead&) = delete;
  // Nodes still listed are unlinked, not destroyed.
  ~TListBidirHead() { Forget(); }

  bool Empty() const { return NextLink() == this; }
  // Null at the end of the list.
  TLinkBidir* First() const { return Empty() ? nullptr : NextLink(); }
  TLinkBidir* After(const TLinkBidir* node) const {
    return node->NextLink() != this ? node->NextLink() : nullptr;
  }
  TLinkBidir* Last() const { return Empty() ? nullptr : PrevLink(); }
  // Null at the start of the list.
  TLinkBidir* Before(const TLinkBidir* node) const {
    return node->PrevLink() != this ? node->PrevLink() : nullptr;
  }
  void Append(TLinkBidir& node) { node.LinkBefore(*this); }
  // Moves every node of this list to the end of the other one, in order.
  void SpliceTo(TListBidirHead& other) {
    while (!Empty()) other.Append(*NextLink());
  }
  // Unlinks every node without touching the objects.
  void Forget() {
    while (!Empty()) NextLink()->Unlink();
  }
};
