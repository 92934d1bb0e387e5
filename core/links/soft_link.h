#pragma once
// Links to world objects that survive by the object's id: every link with a
// non-zero id is a node of one program-wide list, so that links can be
// resolved when their object is created or deleted. Copies of a link are
// kept next to each other in the list. The list has no lock: links are made
// and dropped on the main thread.

#include "core/object_id.h"

class SoftLink {
 public:
  SoftLink() = default;
  // A non-zero id links the node at the end of the list.
  explicit SoftLink(ObjectId id);
  // A copy with a non-zero id is linked directly before its source.
  SoftLink(const SoftLink& other) { Assign(other); }
  SoftLink& operator=(const SoftLink& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  ~SoftLink();

  ObjectId GetId() const { return id_; }
  bool IsLinked() const { return prevNext_ != nullptr; }
  // The following node of the list, or null.
  SoftLink* NextLink() const { return next_; }

 private:
  friend class SoftLinkList;
  void Assign(const SoftLink& other);

  ObjectId id_;
  // List bookkeeping, not part of the link's value: a copy made from a const
  // link still joins the list next to it.
  mutable SoftLink* next_ = nullptr;
  // The field that points at this node: the previous node's next, or the
  // list head.
  mutable SoftLink** prevNext_ = nullptr;
};

class SoftLinkList {
 public:
  constexpr SoftLinkList() = default;
  SoftLinkList(const SoftLinkList&) = delete;
  SoftLinkList& operator=(const SoftLinkList&) = delete;

  SoftLink* First() const { return head_; }
  void Append(SoftLink& node);
  // Links the node directly before another, linked, node.
  void InsertBefore(SoftLink& node, const SoftLink& before);
  void Remove(SoftLink& node);

 private:
  SoftLink* head_ = nullptr;
  SoftLink** tail_ = &head_;
};

// The list of every soft link of the program.
SoftLinkList& TheSoftLinkList();
