#pragma once
// Links that the target itself clears when it dies. A target derives from
// RemoveLinks and keeps a list of the link nodes that point at it; a link
// takes itself out of that list when it is reset or destroyed, and the
// target's destructor nulls every link still listed. Used on one thread.

class TrackedLinkNode;

class RemoveLinks {
 public:
  RemoveLinks() = default;
  // A copy is a new target with no links of its own.
  RemoveLinks(const RemoveLinks&) {}
  RemoveLinks& operator=(const RemoveLinks&) { return *this; }
  ~RemoveLinks();

 private:
  friend class TrackedLinkNode;
  TrackedLinkNode* first_ = nullptr;
};

// One link's node in its target's list.
class TrackedLinkNode {
 protected:
  TrackedLinkNode() = default;
  TrackedLinkNode(const TrackedLinkNode&) = delete;
  TrackedLinkNode& operator=(const TrackedLinkNode&) = delete;
  ~TrackedLinkNode() { Unlink(); }

  // Leaves the current target's list and joins the new one's.
  void LinkTo(RemoveLinks* target);
  // Leaves the current target's list; a node its target does not list is
  // reported as "Item not in list" and forgotten.
  void Unlink();

  RemoveLinks* target_ = nullptr;

 private:
  friend class RemoveLinks;
  TrackedLinkNode* next_ = nullptr;
};

template <class T>
class TrackedLink : protected TrackedLinkNode {
 public:
  TrackedLink() = default;
  TrackedLink(T* object) { LinkTo(object); }  // NOLINT: like a pointer
  TrackedLink(const TrackedLink& other) : TrackedLinkNode() { LinkTo(other.target_); }
  TrackedLink& operator=(const TrackedLink& other) {
    if (this != &other) LinkTo(other.target_);
    return *this;
  }
  TrackedLink& operator=(T* object) {
    LinkTo(object);
    return *this;
  }
  ~TrackedLink() = default;

  T* Get() const { return static_cast<T*>(target_); }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return target_ != nullptr; }
  void Free() { Unlink(); }

  friend bool operator==(const TrackedLink& a, const TrackedLink& b) { return a.target_ == b.target_; }
  friend bool operator==(const TrackedLink& a, const T* b) { return a.Get() == b; }
};
