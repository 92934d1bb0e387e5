// The cheapest chain of moves between two moves: Dijkstra's search over
// integer costs with the heap rules the moves have always followed, which
// decide between chains of equal cost, and its early stop: the search ends
// as soon as the wanted move is first reached, not when it is settled.

#include <climits>
#include <cstring>
#include <memory>

#include "core/containers/array_allocators.h"
#include "core/diagnostics.h"
#include "core/memory/scratch_stack.h"
#include "core/profiler/profiler.h"
#include "modelanim/moves/motion_type.h"

namespace {

constexpr int32_t kUnreached = INT_MAX;
// A popped cost this high means nothing further is reachable.
constexpr int32_t kUnreachable = 134217727;
constexpr int kInline = 1024;

using InlineIds = AutoArray<int32_t, MemAllocLocal<int32_t, kInline>>;

// A min-heap of move ids by cost, in an array (children of k at 2k + 1 and
// 2k + 2). Its first 1024 ids live in a scratch block; beyond that it moves
// to the allocator.
class MoveHeap {
 public:
  MoveHeap(const int32_t* cost, int32_t moves, InlineIds& position)
      : block_(ScratchStack::Program().Take(kInline * sizeof(int32_t), alignof(int32_t))),
        data_(static_cast<int32_t*>(block_.Data())),
        capacity_(kInline),
        cost_(cost),
        position_(position) {
    position_.Resize(moves);
    for (int32_t& p : position_) p = -1;
  }

  bool Empty() const { return size_ == 0; }

  void Push(int32_t move) {
    if (size_ == capacity_) Grow();
    Place(size_, move);
    SiftUp(size_++);
  }

  int32_t Pop() {
    const int32_t root = data_[0];
    position_[root] = -1;
    --size_;
    if (size_ > 0) {
      Place(0, data_[size_]);
      SiftDown(0);
    }
    return root;
  }

  // After the move's cost was lowered.
  void Lowered(int32_t move) {
    const int32_t at = position_[move];
    if (at >= 0) SiftUp(at);
  }

 private:
  void Place(int32_t at, int32_t move) {
    data_[at] = move;
    position_[move] = at;
  }

  void SiftUp(int32_t at) {
    while (at > 0) {
      const int32_t parent = (at - 1) / 2;
      if (!(cost_[data_[at]] < cost_[data_[parent]])) return;
      Swap(at, parent);
      at = parent;
    }
  }

  void SiftDown(int32_t at) {
    for (;;) {
      const int32_t left = 2 * at + 1;
      if (left >= size_) return;
      const int32_t right = left + 1;
      int32_t child = left;
      if (right < size_ && cost_[data_[right]] < cost_[data_[left]]) child = right;
      if (!(cost_[data_[child]] < cost_[data_[at]])) return;
      Swap(at, child);
      at = child;
    }
  }

  void Swap(int32_t a, int32_t b) {
    const int32_t moveA = data_[a];
    Place(a, data_[b]);
    Place(b, moveA);
  }

  void Grow() {
    const int32_t capacity = capacity_ * 2;
    std::unique_ptr<int32_t[]> grown(new int32_t[static_cast<size_t>(capacity)]);
    std::memcpy(grown.get(), data_, static_cast<size_t>(size_) * sizeof(int32_t));
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = capacity;
    block_.Release();
  }

  ScratchStack::Block block_;
  std::unique_ptr<int32_t[]> heap_;
  int32_t* data_;
  int32_t capacity_;
  int32_t size_ = 0;
  const int32_t* cost_;
  InlineIds& position_;
};

}  // namespace

bool MotionType::FindPath(MovePath& path, int32_t start, MoveRequest wanted) const {
  const ProfilerScope scope("mtFPa", "MotionType::FindPath");
  path.Clear();
  const int32_t goal = wanted.move;
  if (goal == start) return true;
  const int32_t moves = graph_.Size();
  if (goal < 0 || start < 0 || goal >= moves || start >= moves) return false;
  if (FindEdge(start, goal).kind != MoveEdgeKind::None) {
    path.Add(std::move(wanted));
    return true;
  }

  InlineIds cost;
  InlineIds predecessor;
  InlineIds position;
  cost.Resize(moves);
  predecessor.Resize(moves);
  for (int32_t m = 0; m < moves; ++m) {
    cost[m] = kUnreached;
    predecessor[m] = -1;
  }
  cost[start] = 0;
  {
    MoveHeap heap(cost.Data(), moves, position);
    for (int32_t m = 0; m < moves; ++m) {
      if (!graph_[m].Empty()) heap.Push(m);
    }
    while (cost[goal] == kUnreached && !heap.Empty()) {
      const int32_t from = heap.Pop();
      if (cost[from] >= kUnreachable) break;
      for (const MoveEdge& edge : graph_[from]) {
        const int32_t to = edge.Target();
        if (to < 0 || to >= moves) continue;
        const int64_t sum = int64_t{cost[from]} + edge.cost;
        if (sum < cost[to]) {
          cost[to] = static_cast<int32_t>(sum);
          predecessor[to] = from;
          heap.Lowered(to);
        }
      }
    }
  }
  if (predecessor[goal] == -1) return false;

  // Negative costs can close the predecessors into a loop that never comes
  // back to the start: each move is walked at most once.
  InlineIds chain;
  for (int32_t m = predecessor[goal]; m != start; m = predecessor[m]) {
    if (m < 0 || chain.Size() >= moves) {
      LstF("Moves %s: no path from %s to %s, the transitions loop through negative costs",
           MovesClass() ? MovesClass()->GetName().CStr() : "", GetMoveName(start), GetMoveName(goal));
      return false;
    }
    chain.Add(m);
  }
  path.Reserve(chain.Size() + 1, chain.Size() + 1);
  for (int i = chain.Size() - 1; i >= 0; --i) path.Add(MoveRequest(chain[i]));
  path.Add(std::move(wanted));
  return true;
}
