/*
 * Keeps completions findable by the file range they cover. The tree halves the file again and
 * again, and each completion sits in the deepest node whose widened range holds it whole.
 * Insertion and removal pick the way down by the same rule, so a removal finds the node an
 * insertion chose; a query instead goes into every half that its range touches. Halves are made on
 * demand and deleted once empty, while the root stays. The best match for a read is then picked
 * from what such a query finds.
 */
#include "banks/fileserver/request_completion.h"

#include <algorithm>

// CompletionRequester

bool CompletionRequester::SameAs(const CompletionRequester& other) const {
  // A requester with a context equals nothing, not even itself, so two such completions are never
  // merged into one.
  if (hasContext_ || other.hasContext_) return false;
  if (!hasRequester_) return !other.hasRequester_;
  // A requester that was given but now yields null matches nothing either; two completions without
  // any requester do match.
  const RequestableObject* const target = requester_.Get();
  return other.hasRequester_ && target != nullptr && other.requester_.Get() == target;
}

// RequestCompletion

RequestCompletion::RequestCompletion(RequestReleaseList& releases, _fileServerHandle* handle,
                                     uint64_t position, uint64_t size,
                                     CompletionRequester requester, int32_t priority, int32_t frame)
    : lastUse(frame),
      releases_(releases),
      handle_(handle),
      position_(position),
      size_(size),
      requester_(std::move(requester)),
      priority_(priority) {}

RequestCompletion::~RequestCompletion() {
  // The request is handed to the release list instead of being let go on whichever thread destroys
  // the completion.
  releases_.Add(std::move(request_));
}

void RequestCompletion::Complete(Ref<FileRequest> request, bool done) {
  // Stored before done_, so that a thread that sees the flag set also sees the request.
  request_ = std::move(request);
  done_.store(done ? 1 : 0, std::memory_order_seq_cst);
}

// CompletionTree

namespace {

// A range widened by the tree's margin; signed, as the first half's lower
// bound lies before the file's start.
struct Bounds {
  int64_t low;
  int64_t high;

  bool Holds(uint64_t start, uint64_t end) const {
    return low <= static_cast<int64_t>(start) && static_cast<int64_t>(end) <= high;
  }
  bool Overlaps(uint64_t start, uint64_t end) const {
    return low < static_cast<int64_t>(end) && static_cast<int64_t>(start) < high;
  }
  // The room left on the tighter side; it is negative when the range does not fit.
  int64_t Slack(uint64_t start, uint64_t end) const {
    return std::min(static_cast<int64_t>(start) - low, high - static_cast<int64_t>(end));
  }
};

}  // namespace

struct CompletionTree::Node {
  Node(uint64_t originIn, uint64_t sizeIn) : origin(originIn), size(sizeIn) {}

  // Rounded up so that two halves cover an odd size: 5 gives halves of 3, the second reaching one
  // byte past the node. Sizes 0 and 1 give themselves back and cannot split.
  uint64_t HalfSize() const { return (size + 1) / 2; }
  // Halves smaller than the node itself; a node of one byte has none.
  bool CanSplit() const { return HalfSize() < size; }
  uint64_t HalfOrigin(int half) const { return origin + static_cast<uint64_t>(half) * HalfSize(); }
  // The margin lets a short range across the middle still go down. A node of 100 bytes at 0 has
  // halves of 50 with a margin of 5, so their bounds are -5 to 55 and 45 to 105. Halves under 5
  // bytes get no margin.
  Bounds HalfBounds(int half) const {
    const uint64_t h = HalfSize();
    const int64_t margin = static_cast<int64_t>((h + 5) / 10);  // a tenth, rounded
    const int64_t low = static_cast<int64_t>(HalfOrigin(half));
    return Bounds{low - margin, low + static_cast<int64_t>(h) + margin};
  }
  // The half the range goes into, or -1 when it stays here.
  int HalfFor(uint64_t start, uint64_t end) const {
    // Where both halves hold the range, the one with more room wins, and the first wins a tie. In
    // a 100-byte node at 0, 48 to 54 has slack 1 in the first half and 3 in the second, so it goes
    // to the second; 40 to 60 fits neither and stays.
    if (!CanSplit()) return -1;
    int best = -1;
    int64_t bestSlack = -1;
    for (int half = 0; half < 2; ++half) {
      const Bounds bounds = HalfBounds(half);
      if (!bounds.Holds(start, end)) continue;
      const int64_t slack = bounds.Slack(start, end);
      if (slack > bestSlack) {
        best = half;
        bestSlack = slack;
      }
    }
    return best;
  }
  bool IsEmpty() const { return entries.empty() && !halves[0] && !halves[1]; }

  const uint64_t origin;
  const uint64_t size;
  std::unique_ptr<Node> halves[2];
  std::vector<Ref<RequestCompletion>> entries;
};

CompletionTree::CompletionTree(uint64_t fileSize) : root_(std::make_unique<Node>(0, fileSize)) {}

CompletionTree::~CompletionTree() = default;

void CompletionTree::Insert(const Ref<RequestCompletion>& completion) {
  Node* node = root_.get();
  for (;;) {
    const int half = node->HalfFor(completion->Position(), completion->End());
    if (half < 0) break;
    if (!node->halves[half])
      node->halves[half] = std::make_unique<Node>(node->HalfOrigin(half), node->HalfSize());
    node = node->halves[half].get();
  }
  node->entries.push_back(completion);
}

void CompletionTree::Remove(const RequestCompletion& completion) {
  // The tree may hold the last reference: what identifies the completion is
  // copied before any entry goes.
  const RequestCompletion* const target = &completion;
  const uint64_t start = completion.Position();
  const uint64_t end = completion.End();
  const CompletionRequester requester = completion.Requester();
  // The path to the node insertion would choose, so that emptied nodes on
  // it can be deleted from the bottom up.
  std::vector<std::unique_ptr<Node>*> path{&root_};
  // Stops early where a half was never made or is gone; the entry is then not in the tree, as
  // insertion would have gone further down.
  for (;;) {
    Node* const node = path.back()->get();
    const int half = node->HalfFor(start, end);
    if (half < 0 || !node->halves[half]) break;
    path.push_back(&node->halves[half]);
  }
  auto& entries = path.back()->get()->entries;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const Ref<RequestCompletion>& entry) {
                                 // The pointer test is needed beside the comparison, because a
                                 // completion with a context does not compare equal even to
                                 // itself.
                                 return entry.Get() == target ||
                                        (entry->Position() == start && entry->End() == end &&
                                         entry->Requester().SameAs(requester));
                               }),
                entries.end());
  // The root stays.
  for (size_t i = path.size() - 1; i > 0 && (*path[i])->IsEmpty(); --i) path[i]->reset();
}

void CompletionTree::Query(_fileServerHandle* handle, uint64_t start, uint64_t end,
                           std::vector<RequestCompletion*>& found) const {
  // Entries may stick out of their half by the margin, so the widened bounds decide whether to go
  // in. A node's own entries are tested one by one, as they can lie anywhere in its range.
  const std::function<void(const Node&)> visit = [&](const Node& node) {
    for (const Ref<RequestCompletion>& entry : node.entries) {
      if (entry->Handle() == handle && entry->Overlaps(start, end)) found.push_back(entry.Get());
    }
    for (int half = 0; half < 2; ++half) {
      if (node.halves[half] && node.HalfBounds(half).Overlaps(start, end))
        visit(*node.halves[half]);
    }
  };
  visit(*root_);
}

// The predicate runs in the middle of an erase, so it must not insert into or remove from this
// tree.
int CompletionTree::RemoveIf(const std::function<bool(RequestCompletion&)>& expired) {
  int removed = 0;
  const std::function<void(Node&)> visit = [&](Node& node) {
    const size_t before = node.entries.size();
    node.entries.erase(
        std::remove_if(node.entries.begin(), node.entries.end(),
                       [&](const Ref<RequestCompletion>& entry) { return expired(*entry); }),
        node.entries.end());
    removed += static_cast<int>(before - node.entries.size());
    for (std::unique_ptr<Node>& half : node.halves) {
      if (!half) continue;
      // Children first, so that a chain of nodes emptied by this pass goes in one sweep from the
      // bottom up.
      visit(*half);
      if (half->IsEmpty()) half.reset();
    }
  };
  visit(*root_);
  return removed;
}

bool CompletionTree::IsEmpty() const {
  // Looking at the root is enough, since both ways of removing entries delete the halves they
  // empty.
  return root_->IsEmpty();
}

int CompletionTree::Count() const {
  int count = 0;
  const std::function<void(const Node&)> visit = [&](const Node& node) {
    count += static_cast<int>(node.entries.size());
    for (const std::unique_ptr<Node>& half : node.halves) {
      if (half) visit(*half);
    }
  };
  visit(*root_);
  return count;
}

// At least 1, as the root is counted even when it holds nothing.
int CompletionTree::NodeCount() const {
  int count = 0;
  const std::function<void(const Node&)> visit = [&](const Node& node) {
    ++count;
    for (const std::unique_ptr<Node>& half : node.halves) {
      if (half) visit(*half);
    }
  };
  visit(*root_);
  return count;
}

// FileRequests

RequestCompletion* FileRequests::Best(_fileServerHandle* handle, uint64_t position, uint64_t size,
                                      const CompletionRequester& requester) const {
  // The result is a plain pointer into the tree, valid only while the completion is kept alive;
  // null when no completion covers the whole range.
  std::vector<RequestCompletion*> overlapping;
  tree_.Query(handle, position, position + size, overlapping);
  RequestCompletion* best = nullptr;
  for (RequestCompletion* const candidate : overlapping) {
    if (!candidate->Contains(position, size)) continue;
    // The same range for the same requester wins at once, whatever its priority.
    if (candidate->Position() == position && candidate->Size() == size &&
        candidate->Requester().SameAs(requester)) {
      return candidate;
    }
    // Otherwise the lowest priority number wins, and size only breaks ties: for 100 bytes wanted,
    // a 400-byte completion of priority 1 beats a 200-byte one of priority 2.
    if (best == nullptr || candidate->Priority() < best->Priority() ||
        (candidate->Priority() == best->Priority() && candidate->Size() < best->Size())) {
      best = candidate;
    }
  }
  return best;
}
