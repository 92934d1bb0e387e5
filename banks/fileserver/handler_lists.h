#pragma once
// Where completion handlers wait for their thread: one lock-free list of
// queued calls per handler level, which any thread may push to and the
// thread that owns the level drains; and the deferred-release list, through
// which every handler reference the file server gives up passes, so that
// handlers are only ever destroyed where that list is drained (the main
// thread).

#include <atomic>
#include <memory>

#include "banks/fileserver/lockless_release_list.h"
#include "banks/fileserver/requestable_object.h"
#include "core/ref_count.h"

using DeferredReleaseList = LocklessReleaseList<RequestableObject>;

// The program's deferred-release list.
DeferredReleaseList& GFileHandlerReleaseList();

class HandlerCallList {
 public:
  HandlerCallList() = default;
  // Calls still queued are dropped without running.
  ~HandlerCallList();
  HandlerCallList(const HandlerCallList&) = delete;
  HandlerCallList& operator=(const HandlerCallList&) = delete;

  void Push(Ref<RequestableObject> handler,
            std::unique_ptr<RequestableObject::RequestContext> context, bool failed);
  // Runs every call queued so far in the order they were queued; each
  // context is destroyed after its call and each handler reference goes to
  // the release list. Returns the number of calls.
  int Run(DeferredReleaseList& releases);

 private:
  struct Entry {
    Entry* next;
    Ref<RequestableObject> handler;
    std::unique_ptr<RequestableObject::RequestContext> context;
    bool failed;
  };
  std::atomic<Entry*> head_{nullptr};
};
