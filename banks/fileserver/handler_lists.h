#pragma once
// Where completion handlers wait for their thread: one lock-free list of
// queued calls per handler level, which any thread may push to and the
// thread that owns the level drains; and the deferred-release list, through
// which every handler reference the file server gives up passes, so that
// handlers are only ever destroyed where that list is drained (the main
// thread).

#include <memory>

#include "banks/fileserver/requestable_object.h"
#include "core/containers/lockless_list.h"
#include "core/ref_count.h"

using DeferredReleaseList = LocklessReleaseList<RequestableObject>;

// The program's deferred-release list.
DeferredReleaseList& TheFileHandlerReleaseList();

class HandlerCallList {
 public:
  // Calls still queued when it goes are dropped without running.
  HandlerCallList() = default;
  HandlerCallList(const HandlerCallList&) = delete;
  HandlerCallList& operator=(const HandlerCallList&) = delete;

  void Push(Ref<RequestableObject> handler,
            std::unique_ptr<RequestableObject::RequestContext> context, bool failed);
  // Runs every call queued so far in the order they were queued; each
  // context is destroyed after its call and each handler reference goes to
  // the release list. Returns the number of calls.
  int Run(DeferredReleaseList& releases);
  // Any thread: whether no call waits.
  bool Empty() const { return calls_.Empty(); }

 private:
  struct Call {
    Ref<RequestableObject> handler;
    std::unique_ptr<RequestableObject::RequestContext> context;
    bool failed;
  };
  LocklessList<Call> calls_;
};
