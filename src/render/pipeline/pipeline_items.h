#pragma once
// The draw items a view collects before it is drawn: each render thread
// files into a store of its own without locks; at drawing time each list is
// sorted and the threads' lists are merged into store 0, one sorted list per
// layer, light face and light combination.
//
// Item order: key (signed), then draw record, then the instance's batch key
// and identity. Layer and lit lists ascend, light-face lists descend, so the
// sun's cascade list holds its deepest cascade bit first. Lists keep their
// memory between frames and grow to 2 * capacity + 1. Equal items of two
// threads merge with the lower thread first.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>

#include "src/render/pipeline/render_threads.h"

namespace zrn {

class LocklessStackAlloc;
class PassClass;

// What the pipeline reads of a material; the material system fills it.
struct PipelineMaterial {
  static constexpr uint32_t kCastsShadows = 1u << 0;
  static constexpr uint32_t kSceneColourA = 1u << 3;
  static constexpr uint32_t kSceneColourB = 1u << 8;
  static constexpr uint32_t kDepthPrePass = 1u << 17;
  static constexpr uint32_t kInstanced = 1u << 21;
  static constexpr uint8_t kDepthTestedLayer = 1u << 5;
  static constexpr uint8_t kCastsLocalShadows = 1u << 6;
  static constexpr uint8_t kSlotItem = 1u << 7;

  // Null: the material cannot be drawn.
  PassClass* passClass = nullptr;
  uint32_t flags = 0;
  uint8_t classFlags = 0;
  uint32_t layer = 0;
  uint16_t group = 0;
  uint16_t index = 0;
  // The last view that drew it.
  std::atomic<uint32_t> usedView{0};
};

// The submitter's per-draw instance record: what orders and batches items.
struct PipelineInstance {
  uint32_t batchKey = 0;
  uint64_t identity = 0;
  // The submitter's own data for its material class.
  const void* data = nullptr;
};

struct MeshDrawRecord {
  int32_t kind = 0;
  uint16_t zero = 0;
  const void* references[2] = {nullptr, nullptr};
  uint32_t count = 0;
  uint16_t value16 = 0;
  int32_t value32 = 0;
  PipelineMaterial* material = nullptr;
  int32_t sortValue = 0;
  // Filled by the submitter: instances one instanced draw may take, and
  // what its material class draws.
  uint32_t maxInstances = 1;
  const void* payload = nullptr;
};

struct MeshItem {
  const MeshDrawRecord* record = nullptr;
  const PipelineInstance* instance = nullptr;
  int32_t key = 0;
};

// -1, 0 or 1 as a comes before, with or after b in ascending order.
inline int CompareItems(const MeshItem& a, const MeshItem& b) {
  if (a.key != b.key) return a.key < b.key ? -1 : 1;
  const auto ra = reinterpret_cast<uintptr_t>(a.record);
  const auto rb = reinterpret_cast<uintptr_t>(b.record);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (a.instance->batchKey != b.instance->batchKey)
    return a.instance->batchKey < b.instance->batchKey ? -1 : 1;
  if (a.instance->identity != b.instance->identity)
    return a.instance->identity < b.instance->identity ? -1 : 1;
  return 0;
}

// An array that grows to 2 * capacity + 1 and never shrinks.
template <typename T>
class PipelineArray {
 public:
  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return capacity_; }
  bool Empty() const { return count_ == 0; }
  T* Data() { return data_.get(); }
  const T* Data() const { return data_.get(); }
  T& operator[](uint32_t i) { return data_[i]; }
  const T& operator[](uint32_t i) const { return data_[i]; }
  std::span<const T> View() const { return {data_.get(), count_}; }

  void Push(const T& value) {
    if (count_ == capacity_) Reserve(2 * capacity_ + 1);
    data_[count_++] = value;
  }
  void Reserve(uint32_t capacity) {
    if (capacity <= capacity_) return;
    auto grown = std::make_unique<T[]>(capacity);
    for (uint32_t i = 0; i < count_; ++i) grown[i] = data_[i];
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  void Clear() { count_ = 0; }
  void Resize(uint32_t count) {
    Reserve(count);
    count_ = count;
  }

 private:
  std::unique_ptr<T[]> data_;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};

class MeshItemSet : public PipelineArray<MeshItem> {
 public:
  bool Descending() const { return descending_; }
  void SetDescending(bool descending) { descending_ = descending; }
  // Orders the items; equal items keep no particular order.
  void Sort();
  // Waits for a queued sort of the list to finish.
  void WaitSorted() const { sortJob.Wait(); }
  // The sort queued on a render thread (ScheduleSort, render_threads.h);
  // the thread that queued it or the one that merges waits for it.
  mutable RenderJobHandle sortJob;

 private:
  bool descending_ = false;
};

// The bookkeeping head of a caller's render record.
struct RenderRecord {
  uint32_t value = 0;
  uint8_t materialByte = 0;
  const MeshDrawRecord* drawRecord = nullptr;
  const void* references[2] = {nullptr, nullptr};
};

// A set of lights that lights an object together: byte 0 their count,
// byte 1 the thread's slot, then their light indexes.
struct LightCombination {
  uint64_t key = 0;
  const uint8_t* lights = nullptr;
};

// Store 0's combination: the same key's entry in each thread (-1 for none).
struct MergedLightCombination {
  uint64_t key = 0;
  const uint8_t* lights = nullptr;
  std::array<int8_t, 4> threadEntry{-1, -1, -1, -1};
};

// A zeroed 32-bit value and a reference, per frame.
struct FrameEntry {
  uint32_t value = 0;
  const void* reference = nullptr;
};

// A pointer to frame entries that is good for the view stamped on it.
struct FrameEntryCache {
  uint32_t view = 0;
  FrameEntry* entries = nullptr;
};

// A caller's slot, naming one of the 64 slot lists of each layer.
struct PipelineSlotEntry {
  uint32_t slot = 0;
};

struct PipelineThreadData {
  static constexpr uint32_t kLayers = 8;
  static constexpr uint32_t kLights = 64;
  static constexpr uint32_t kFaces = 6;
  static constexpr uint32_t kCombinations = 64;
  static constexpr uint32_t kSlots = 64;
  static constexpr uint32_t kFirstLightFace = 8;
  static constexpr uint32_t kFirstDepthTested = 392;
  static constexpr uint32_t kFirstLit = 400;
  static constexpr uint32_t kFirstSlot = 912;
  static constexpr uint32_t kFirstUnslotted = 1424;
  static constexpr uint32_t kRain = 1432;
  static constexpr uint32_t kListCount = 1433;

  static constexpr uint32_t MainList(uint32_t layer) { return layer; }
  static constexpr uint32_t LightFaceList(uint32_t light, uint32_t face) {
    return kFirstLightFace + face * kLights + light;
  }
  static constexpr uint32_t CascadeList() { return LightFaceList(0, 0); }
  static constexpr uint32_t DepthTestedList(uint32_t layer) { return kFirstDepthTested + layer; }
  static constexpr uint32_t LitList(uint32_t layer, uint32_t combination) {
    return kFirstLit + layer * kCombinations + combination;
  }
  static constexpr uint32_t SlotList(uint32_t layer, uint32_t slot) {
    return kFirstSlot + layer * kSlots + slot;
  }
  static constexpr uint32_t UnslottedList(uint32_t layer) { return kFirstUnslotted + layer; }

  PipelineThreadData();
  // Empties every list and table; capacities stay.
  void Clear();

  std::array<MeshItemSet, kListCount> lists;
  PipelineArray<RenderRecord*> records;
  // What shadow and slot items are filed with; never null.
  const PipelineInstance* instance = &ownInstance;
  PipelineInstance ownInstance;
  uint32_t combinationCount = 0;
  std::array<LightCombination, kCombinations> combinations;
  // Store 0 only: the threads' combinations merged by key.
  PipelineArray<MergedLightCombination> merged;
  uint32_t drawRecordCount = 0;
  uint32_t cascadeMask = 0;
  // Items not filed: a light, face, layer or slot outside the tables, or a
  // combination table that is full.
  uint32_t refused = 0;
};

// Merges sorted lists into dest in dest's direction. The first source is
// read as it is, every further one once its sort job is done.
void MergeItemLists(MeshItemSet& dest, std::span<MeshItemSet* const> sources);

// The five stores and what files into them. Thread t (0 to threads - 1)
// writes store t + 1 only, between ClearForView and the merge.
class PipelineItems {
 public:
  static constexpr uint32_t kMaxThreads = 4;

  // Threads is clamped to 1 to 4. The frame memory is the pipeline's.
  PipelineItems(uint32_t threads, LocklessStackAlloc& frameMemory);

  uint32_t Threads() const { return threads_; }
  PipelineThreadData& Store(uint32_t index) { return *stores_[index]; }
  const PipelineThreadData& Store(uint32_t index) const { return *stores_[index]; }
  PipelineThreadData& Merged() { return *stores_[0]; }
  PipelineThreadData& ThreadStore(uint32_t thread) { return *stores_[thread + 1]; }
  uint32_t View() const { return view_; }
  uint32_t CascadeMask() const { return cascadeMask_; }

  // Empties every store for the view of that counter.
  void ClearForView(uint32_t view);

  // Null when the material has no class, a layer outside 0 to 7 or the
  // thread is unknown; else fills out and counts it.
  MeshDrawRecord* MakeDrawRecord(MeshDrawRecord& out, uint32_t thread, int32_t kind,
                                 int32_t callerValue, PipelineMaterial* material, int32_t value32,
                                 uint16_t value16);
  void AddShadowItem(uint32_t thread, const MeshDrawRecord& record, uint32_t light, int32_t key,
                     uint32_t face);
  void AddSlotItem(uint32_t thread, int32_t key, const MeshDrawRecord& record,
                   const PipelineSlotEntry* slot);
  // Into a layer main, depth-tested, lit or rain list by its number.
  void AddListItem(uint32_t thread, uint32_t list, const MeshDrawRecord& record,
                   const PipelineInstance& instance, int32_t key);
  void AddRenderRecord(uint32_t thread, RenderRecord& record, const MeshDrawRecord* drawRecord,
                       uint32_t value);
  // The thread's slot for the combination of these lights (at most 253),
  // added on first use; -1 when its table is full or the frame has no room.
  int32_t LightCombinationSlot(uint32_t thread, uint64_t key, std::span<const uint8_t> lights);

  // n zeroed entries after a header word holding n; null (counted) when
  // the frame memory refuses.
  FrameEntry* AllocFrameEntries(uint32_t n);
  FrameEntry* GetFrameEntries(FrameEntryCache& cache, uint32_t n);
  uint64_t RefusedFrameRequests() const { return refusedFrame_.load(std::memory_order_relaxed); }

  // Merges the threads' stores into store 0; lightTypes holds the type of
  // each light of the view (2 point: six faces, else face 0).
  void MergeAllSets(std::span<const uint8_t> lightTypes);

 private:
  void MergeCombinations();
  void MergeList(uint32_t list);
  void MergeLitLists(uint32_t layer);
  bool ThreadKnown(uint32_t thread) const { return thread < threads_; }

  const uint32_t threads_;
  LocklessStackAlloc& frameMemory_;
  std::array<std::unique_ptr<PipelineThreadData>, kMaxThreads + 1> stores_;
  uint32_t view_ = 0;
  uint32_t cascadeMask_ = 0;
  std::atomic<uint64_t> refusedFrame_{0};
};

// Six rows of four floats; the fifth row's first value takes the flags
// (their bits), and with flag 4 its last value becomes 1 - the source's.
void CopyTransformRecord(float (&out)[6][4], const float (&source)[6][4], uint32_t flags);

}  // namespace zrn
