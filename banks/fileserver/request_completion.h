#pragma once
// The asynchronous front end's record of the preloads it started: one
// RequestCompletion per preload, kept per file in a loose tree over the
// file's byte range, so that a later preload or read of a covered range is
// answered without a round trip to the front end's thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "banks/fileserver/file_request.h"
#include "core/containers/lockless_list.h"
#include "core/links/llink.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

struct _fileServerHandle;

// Requests of the plain server whose last reference must be dropped on the
// front end's thread, which owns the plain server. Lock-free; any thread adds.
using RequestReleaseList = LocklessReleaseList<FileRequest>;

// Who asked for a preload: a requester (through a link that reads null once
// it has died) and whether it gave a context of its own.
class CompletionRequester {
 public:
  CompletionRequester(RequestableObject* requester, bool hasContext)
      : requester_(requester), hasRequester_(requester != nullptr), hasContext_(hasContext) {}

  // The same live requester, neither with a context of its own, or both
  // without requester and context. A context is owned by the preload that
  // gave it, so no other preload can name the same one; and a dead
  // requester is the same as nobody.
  bool SameAs(const CompletionRequester& other) const;
  // Whether a preload by this requester may use a completion made for the
  // other: one that names neither requester nor context may use any.
  bool Matches(const CompletionRequester& other) const { return IsDefault() || SameAs(other); }
  bool IsDefault() const { return !hasRequester_ && !hasContext_; }

 private:
  LLink<RequestableObject> requester_;
  bool hasRequester_;
  bool hasContext_;
};

class RequestCompletion : public FileRequestCompletionRefCount {
 public:
  RequestCompletion(RequestReleaseList& releases, _fileServerHandle* handle, uint64_t position,
                    uint64_t size, CompletionRequester requester, int32_t priority, int32_t frame);
  // A request still held goes to the release list.
  ~RequestCompletion() override;
  RequestCompletion(const RequestCompletion&) = delete;
  RequestCompletion& operator=(const RequestCompletion&) = delete;

  _fileServerHandle* Handle() const { return handle_; }
  uint64_t Position() const { return position_; }
  uint64_t Size() const { return size_; }
  uint64_t End() const { return position_ + size_; }
  int32_t Priority() const { return priority_; }
  const CompletionRequester& Requester() const { return requester_; }
  bool Contains(uint64_t position, uint64_t size) const {
    return position_ <= position && position + size <= End();
  }
  // Empty ranges overlap nothing.
  bool Overlaps(uint64_t start, uint64_t end) const {
    return start < end && size_ > 0 && position_ < end && start < End();
  }

  // The done flag; once set, the request never changes again.
  bool IsDone() const { return done_.load(std::memory_order_acquire) != 0; }
  void MarkDone() { done_.store(1, std::memory_order_seq_cst); }
  // The front end's thread stores the plain server's request, then the
  // answer; other threads test the done flag before they read the request.
  void Complete(Ref<FileRequest> request, bool done);
  const Ref<FileRequest>& Request() const { return request_; }

  // Frame of the last use (under the index lock).
  int32_t lastUse;

 private:
  RequestReleaseList& releases_;
  _fileServerHandle* const handle_;
  const uint64_t position_;
  const uint64_t size_;
  const CompletionRequester requester_;
  const int32_t priority_;
  Ref<FileRequest> request_;
  std::atomic<int32_t> done_{0};
};

// The completions of one file in a loose binary tree over [0, file size):
// each node's two halves are widened by a tenth on either side and a range
// goes into the half that holds it with the most room, or stays in the node
// when neither does.
class CompletionTree {
 public:
  explicit CompletionTree(uint64_t fileSize);
  ~CompletionTree();
  CompletionTree(const CompletionTree&) = delete;
  CompletionTree& operator=(const CompletionTree&) = delete;

  void Insert(const Ref<RequestCompletion>& completion);
  // Removes every completion of the same range and requester.
  void Remove(const RequestCompletion& completion);
  // Every completion of the handle that overlaps [start, end).
  void Query(_fileServerHandle* handle, uint64_t start, uint64_t end,
             std::vector<RequestCompletion*>& found) const;
  // Removes the completions the predicate picks; returns how many.
  int RemoveIf(const std::function<bool(RequestCompletion&)>& expired);
  bool IsEmpty() const;
  int Count() const;
  // Nodes, the root included.
  int NodeCount() const;

 private:
  struct Node;
  std::unique_ptr<Node> root_;
};

// The preloads of one file, the value of the front end's request index.
class FileRequests : public RefCount {
 public:
  FileRequests(RString name, uint64_t fileSize) : name_(std::move(name)), tree_(fileSize) {}

  const RString& Name() const { return name_; }
  CompletionTree& Tree() { return tree_; }
  const CompletionTree& Tree() const { return tree_; }

  // The best completion for a range: among those of the handle that hold
  // the range, one of exactly this range by the same requester at once,
  // else the most urgent, the smaller of equally urgent ones.
  RequestCompletion* Best(_fileServerHandle* handle, uint64_t position, uint64_t size,
                          const CompletionRequester& requester) const;

 private:
  RString name_;
  CompletionTree tree_;
};
