/*
 * Gathers draw items per thread and turns them into single ordered lists. A view begins with
 * ClearForView. Threads then make draw records and file pointers to them under integer keys, each
 * in its own store, so only the counter of failed frame allocations is shared and atomic. The
 * lists must be sorted, or have their sort job queued, before MergeAllSets, which waits for sorts
 * but starts none. It matches the threads' light combinations by key first, because the lit lists
 * can only be paired through that table. Records and instances are held by address and have to
 * stay in place until the lists have been used.
 */
#include "src/render/pipeline/pipeline_items.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "core/memory/lockless_stack_alloc.h"
#include "core/profiler/profiler.h"
#include "src/system/thread_manager.h"

namespace zrn {

namespace {

// A selection sort over the closed range lo to hi, quadratic but cheap for the eight items at most
// that QuickSort passes. A range of one item is left alone.
template <typename Order>
void ShortSort(MeshItem* lo, MeshItem* hi, Order order) {
  // Moves the last item in the order to the end, then the one before it.
  while (hi > lo) {
    MeshItem* last = lo;
    for (MeshItem* p = lo + 1; p <= hi; ++p)
      if (order(*p, *last) > 0) last = p;
    std::swap(*last, *hi);
    --hi;
  }
}

// Quicksort with an explicit stack: the median of three partitions, items
// equal to the partition element stay out of both halves, the smaller half
// is sorted next and the larger one waits on the stack.
template <typename Order>
void QuickSort(MeshItem* base, uint32_t count, Order order) {
  constexpr ptrdiff_t kShort = 8;
  // This also covers a list that never allocated: its base is null, and base + count - 1 must not
  // be formed from it.
  if (count < 2) return;
  // Only the larger part waits while the smaller, at most half of the range, is worked on. The
  // depth therefore stays below log2 of the count, and 32 entries are enough for any 32-bit count.
  MeshItem* loStack[32];
  MeshItem* hiStack[32];
  int depth = 0;
  MeshItem* lo = base;
  MeshItem* hi = base + count - 1;
  for (;;) {
    const ptrdiff_t size = hi - lo + 1;
    if (size <= kShort) {
      ShortSort(lo, hi, order);
    } else {
      MeshItem* mid = lo + size / 2;
      // After these three swaps lo, mid and hi are in order, so mid holds their median. A list
      // that is already sorted is then split near its middle instead of at one end.
      if (order(*lo, *mid) > 0) std::swap(*lo, *mid);
      if (order(*lo, *hi) > 0) std::swap(*lo, *hi);
      if (order(*mid, *hi) > 0) std::swap(*mid, *hi);
      MeshItem* loGuy = lo;
      MeshItem* hiGuy = hi;
      for (;;) {
        // The upward scan runs in two legs so that the partition element is not compared with
        // itself: first up to mid, then from mid onwards.
        if (mid > loGuy) {
          do ++loGuy;
          while (loGuy < mid && order(*loGuy, *mid) <= 0);
        }
        // loGuy can end at hi + 1. The bound is tested before the comparison, so the item past the
        // range is not read.
        if (mid <= loGuy) {
          do ++loGuy;
          while (loGuy <= hi && order(*loGuy, *mid) <= 0);
        }
        do --hiGuy;
        while (hiGuy > mid && order(*hiGuy, *mid) > 0);
        if (hiGuy < loGuy) break;
        std::swap(*loGuy, *hiGuy);
        // The partition element stays in the array and is known only by its address. When the swap
        // has moved it, mid has to follow, or later comparisons would use another item.
        if (mid == hiGuy) mid = loGuy;
      }
      // Steps back over items equal to the partition element, which are already in place. This
      // shrinks the lower part and keeps runs of equal items from being sorted again.
      ++hiGuy;
      if (mid < hiGuy) {
        do --hiGuy;
        while (hiGuy > mid && order(*hiGuy, *mid) == 0);
      }
      if (mid >= hiGuy) {
        do --hiGuy;
        while (hiGuy > lo && order(*hiGuy, *mid) == 0);
      }
      // [lo, hiGuy] and [loGuy, hi] are left to sort.
      if (hiGuy - lo >= hi - loGuy) {
        if (lo < hiGuy) {
          loStack[depth] = lo;
          hiStack[depth] = hiGuy;
          ++depth;
        }
        if (loGuy < hi) {
          lo = loGuy;
          continue;
        }
      } else {
        if (loGuy < hi) {
          loStack[depth] = loGuy;
          hiStack[depth] = hi;
          ++depth;
        }
        if (lo < hiGuy) {
          hi = hiGuy;
          continue;
        }
      }
    }
    if (--depth < 0) return;
    lo = loStack[depth];
    hi = hiStack[depth];
  }
}

// Swaps the arguments, so the descending order is the exact mirror of the ascending one,
// tie-breaks on record and instance included.
int Descend(const MeshItem& a, const MeshItem& b) {
  return CompareItems(b, a);
}

// The unread rest of one sorted source; end is one past the last item.
struct Cursor {
  const MeshItem* at;
  const MeshItem* end;
};

// Takes the foremost head among the cursors again and again. A linear scan does, as there are few
// sources. Expects at least one cursor and none that is empty, since each head is read without a
// test.
template <typename Order>
void MergeInto(MeshItemSet& dest, Cursor* active, uint32_t count, Order order) {
  while (count > 1) {
    uint32_t best = 0;
    for (uint32_t i = 1; i < count; ++i)
      if (order(*active[i].at, *active[best].at) < 0) best = i;
    dest.Push(*active[best].at);
    // A used-up cursor is replaced by the last one, so the first count cursors always have an item
    // to read.
    if (++active[best].at == active[best].end) active[best] = active[--count];
  }
  for (const MeshItem* p = active[0].at; p != active[0].end; ++p) dest.Push(*p);
}

}  // namespace

void MeshItemSet::Sort() {
  const ProfilerScope scope(
      "PIP_Sort", descending_ ? "zrn::MeshItemShadowSet::Sort" : "zrn::MeshItemSet::Sort");
  if (descending_)
    QuickSort(Data(), Count(), &Descend);
  else
    QuickSort(Data(), Count(), &CompareItems);
}

// The sources must run in dest's direction already; nothing is sorted here. dest must not be one
// of them, because it is emptied before they are read.
void MergeItemLists(MeshItemSet& dest, std::span<MeshItemSet* const> sources) {
  // The pipeline merges at most its four threads; more take the heap.
  constexpr size_t kOnStack = 8;
  Cursor onStack[kOnStack];
  std::vector<Cursor> onHeap;
  Cursor* active = onStack;
  if (sources.size() > kOnStack) {
    onHeap.resize(sources.size());
    active = onHeap.data();
  }
  uint32_t count = 0;
  uint32_t total = 0;
  dest.Clear();
  for (size_t s = 0; s < sources.size(); ++s) {
    MeshItemSet& source = *sources[s];
    if (source.Empty()) continue;
    // Has to come before the items are read, as a queued sort may still be moving them.
    source.WaitSorted();
    active[count++] = Cursor{source.Data(), source.Data() + source.Count()};
    total += source.Count();
  }
  if (count == 0) return;
  // Makes room for the whole result at once, so the pushes below do not reallocate.
  dest.Reserve(total);
  if (dest.Descending())
    MergeInto(dest, active, count, &Descend);
  else
    MergeInto(dest, active, count, &CompareItems);
}

// The direction steers both the sort and the merge. Every store is built here, store 0 included,
// so sources and destination agree.
PipelineThreadData::PipelineThreadData() {
  for (uint32_t face = 0; face < kFaces; ++face)
    for (uint32_t light = 0; light < kLights; ++light)
      lists[LightFaceList(light, face)].SetDescending(true);
}

// Keeps the lists' direction and memory. The refusal count starts again too, so it covers one
// view.
void PipelineThreadData::Clear() {
  for (MeshItemSet& list : lists) list.Clear();
  records.Clear();
  combinationCount = 0;
  merged.Clear();
  drawRecordCount = 0;
  cascadeMask = 0;
  refused = 0;
  instance = &ownInstance;
}

// All five stores are made whatever the thread count, so Store accepts 0 to 4. Only the stores of
// threads in use get memory in advance.
PipelineItems::PipelineItems(uint32_t threads, LocklessStackAlloc& frameMemory)
    : threads_(std::clamp<uint32_t>(threads, 1, kMaxThreads)), frameMemory_(frameMemory) {
  for (auto& store : stores_) store = std::make_unique<PipelineThreadData>();
  using Lists = PipelineThreadData;
  for (uint32_t t = 0; t < threads_; ++t) {
    PipelineThreadData& store = ThreadStore(t);
    store.lists[Lists::MainList(0)].Reserve(256);
    store.lists[Lists::MainList(4)].Reserve(128);
    store.lists[Lists::DepthTestedList(0)].Reserve(256);
    store.lists[Lists::DepthTestedList(4)].Reserve(64);
    store.lists[Lists::kRain].Reserve(256);
    for (uint32_t face = 0; face < Lists::kFaces; ++face)
      store.lists[Lists::LightFaceList(0, face)].Reserve(256);
    store.lists[Lists::CascadeList()].Reserve(512);
    // The lists a frame with lights fills get their first allocation now,
    // so that the first such frame allocates no more than any other.
    for (uint32_t combination = 0; combination < Lists::kCombinations; ++combination)
      store.lists[Lists::LitList(0, combination)].Reserve(1);
    // Reserve ignores a capacity below the present one, so the larger reservations for light 0
    // stay.
    for (uint32_t light = 0; light < Lists::kLights; ++light)
      for (uint32_t face = 0; face < Lists::kFaces; ++face)
        store.lists[Lists::LightFaceList(light, face)].Reserve(1);
  }
}

// No thread may be filing or sorting meanwhile. The new counter also outdates every
// FrameEntryCache stamped with a different one.
void PipelineItems::ClearForView(uint32_t view) {
  view_ = view;
  cascadeMask_ = 0;
  for (auto& store : stores_) store->Clear();
}

// On a null return out is untouched. Otherwise it is reset entirely, so maxInstances and payload
// have to be filled in after this call.
MeshDrawRecord* PipelineItems::MakeDrawRecord(MeshDrawRecord& out, uint32_t thread, int32_t kind,
                                              int32_t callerValue, PipelineMaterial* material,
                                              int32_t value32, uint16_t value16) {
  if (!ThreadKnown(thread) || material == nullptr || material->passClass == nullptr ||
      material->layer >= PipelineThreadData::kLayers)
    return nullptr;
  // Several threads may stamp the same material at once; the atomic store permits that, and no
  // other data depends on its order.
  material->usedView.store(view_, std::memory_order_relaxed);
  out = MeshDrawRecord{};
  out.kind = kind;
  out.value16 = value16;
  out.value32 = value32;
  out.material = material;
  // Wrapping arithmetic: a large group or index still gives a definite key.
  const uint32_t index = material->index;
  const uint32_t group = material->group;
  const uint32_t caller = static_cast<uint32_t>(callerValue);
  // Layers 0 to 3 put the group from bit 27, the index from bit 8 and the caller's value below:
  // group 1, index 2, caller 3 give (2 + 524288) * 256 + 3 = 134218243. Only the group's low five
  // bits survive, so 33 counts as 1. Layers 4 to 7 add index and caller together: group 2, caller
  // 5, index 7 give 8204.
  const uint32_t sort = material->layer < 4 ? (index + (group << 19)) * 256u + caller
                                            : group * 4096u + caller + index;
  out.sortValue = static_cast<int32_t>(sort);
  ++ThreadStore(thread).drawRecordCount;
  return &out;
}

void PipelineItems::AddShadowItem(uint32_t thread, const MeshDrawRecord& record, uint32_t light,
                                  int32_t key, uint32_t face) {
  // An unknown thread is dropped uncounted, as it has no store of its own to count in.
  if (!ThreadKnown(thread)) return;
  PipelineThreadData& store = ThreadStore(thread);
  if (light >= PipelineThreadData::kLights || face >= PipelineThreadData::kFaces) {
    ++store.refused;
    return;
  }
  store.lists[PipelineThreadData::LightFaceList(light, face)].Push(
      MeshItem{&record, store.instance, key});
  // The key's top five bits are gathered as a mask; key 0x18000000 adds 3. The cast to unsigned
  // keeps a negative key from smearing its sign bit over the result.
  store.cascadeMask |= static_cast<uint32_t>(key) >> 27;
}

void PipelineItems::AddSlotItem(uint32_t thread, int32_t key, const MeshDrawRecord& record,
                                const PipelineSlotEntry* slot) {
  if (!ThreadKnown(thread)) return;
  PipelineThreadData& store = ThreadStore(thread);
  // A record without material gets an impossible layer, so the test below refuses it along with
  // layers out of range.
  const uint32_t layer =
      record.material != nullptr ? record.material->layer : PipelineThreadData::kLayers;
  if (layer >= PipelineThreadData::kLayers ||
      (slot != nullptr && slot->slot >= PipelineThreadData::kSlots)) {
    ++store.refused;
    return;
  }
  const uint32_t list = slot != nullptr ? PipelineThreadData::SlotList(layer, slot->slot)
                                        : PipelineThreadData::UnslottedList(layer);
  store.lists[list].Push(MeshItem{&record, store.instance, key});
}

void PipelineItems::AddListItem(uint32_t thread, uint32_t list, const MeshDrawRecord& record,
                                const PipelineInstance& instance, int32_t key) {
  if (!ThreadKnown(thread)) return;
  PipelineThreadData& store = ThreadStore(thread);
  if (list >= PipelineThreadData::kListCount) {
    ++store.refused;
    return;
  }
  // The caller's instance is kept by address and read again by the sort and the merge, so it must
  // outlive both.
  store.lists[list].Push(MeshItem{&record, &instance, key});
}

// Overwrites the whole record, so references set earlier are lost. The store keeps its address;
// without a material the byte stays 0.
void PipelineItems::AddRenderRecord(uint32_t thread, RenderRecord& record,
                                    const MeshDrawRecord* drawRecord, uint32_t value) {
  if (!ThreadKnown(thread)) return;
  record = RenderRecord{};
  record.value = value;
  if (drawRecord != nullptr && drawRecord->material != nullptr)
    record.materialByte = drawRecord->material->classFlags;
  record.drawRecord = drawRecord;
  ThreadStore(thread).records.Push(&record);
}

// The key alone identifies a combination: when it is found, the lights passed are not looked at.
// Equal keys must therefore mean equal lights.
int32_t PipelineItems::LightCombinationSlot(uint32_t thread, uint64_t key,
                                            std::span<const uint8_t> lights) {
  if (!ThreadKnown(thread)) return -1;
  PipelineThreadData& store = ThreadStore(thread);
  for (uint32_t i = 0; i < store.combinationCount; ++i)
    if (store.combinations[i].key == key) return static_cast<int32_t>(i);
  if (store.combinationCount == PipelineThreadData::kCombinations || lights.size() > 253) {
    ++store.refused;
    return -1;
  }
  // Allocated before the slot is taken, so a failure leaves the table as it was. Lights 5 and 9 in
  // slot 2 are stored as the bytes 2, 2, 5, 9.
  auto* const bytes = static_cast<uint8_t*>(frameMemory_.Alloc(lights.size() + 2));
  if (bytes == nullptr) {
    refusedFrame_.fetch_add(1, std::memory_order_relaxed);
    return -1;
  }
  const uint32_t slot = store.combinationCount++;
  bytes[0] = static_cast<uint8_t>(lights.size());
  bytes[1] = static_cast<uint8_t>(slot);
  if (!lights.empty()) std::memcpy(bytes + 2, lights.data(), lights.size());
  store.combinations[slot] = LightCombination{key, bytes};
  return static_cast<int32_t>(slot);
}

// With n = 0 the result is still a non-null pointer, just past the header, with no entry to read.
FrameEntry* PipelineItems::AllocFrameEntries(uint32_t n) {
  // The header word keeps the entries' 8-byte alignment.
  constexpr size_t kHeader = 8;
  auto* const block =
      static_cast<char*>(frameMemory_.Alloc(kHeader + sizeof(FrameEntry) * size_t{n}));
  if (block == nullptr) {
    refusedFrame_.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  std::memcpy(block, &n, sizeof n);
  auto* const entries = reinterpret_cast<FrameEntry*>(block + kHeader);
  for (uint32_t i = 0; i < n; ++i) new (entries + i) FrameEntry{};
  return entries;
}

// Within a view the first successful call fixes the size; a later call with another n gets the
// same entries. A failure leaves the cache unchanged, so the next call tries again.
FrameEntry* PipelineItems::GetFrameEntries(FrameEntryCache& cache, uint32_t n) {
  if (cache.entries != nullptr && cache.view == view_) return cache.entries;
  FrameEntry* const entries = AllocFrameEntries(n);
  if (entries == nullptr) return nullptr;
  cache.view = view_;
  cache.entries = entries;
  return entries;
}

void PipelineItems::MergeCombinations() {
  PipelineArray<MergedLightCombination>& table = Merged().merged;
  table.Clear();
  for (uint32_t t = 0; t < threads_; ++t) {
    const PipelineThreadData& store = ThreadStore(t);
    for (uint32_t e = 0; e < store.combinationCount; ++e) {
      const LightCombination& entry = store.combinations[e];
      const MergedLightCombination* const begin = table.Data();
      const MergedLightCombination* const end = begin + table.Count();
      const auto at = std::lower_bound(
          begin, end, entry.key,
          [](const MergedLightCombination& m, uint64_t key) { return m.key < key; });
      if (at != end && at->key == entry.key) continue;
      // Turned into an index first, because Resize may move the table and leave begin and at
      // dangling.
      const auto index = static_cast<uint32_t>(at - begin);
      table.Resize(table.Count() + 1);
      for (uint32_t i = table.Count() - 1; i > index; --i) table[i] = table[i - 1];
      // The lights come from the first thread that has the key, so their second byte is that
      // thread's slot and not the index in this table.
      table[index] = MergedLightCombination{entry.key, entry.lights, {-1, -1, -1, -1}};
    }
  }
  if (table.Count() > PipelineThreadData::kCombinations) {
    // Store 0 has lit lists for 64 combinations of a layer; the rest are
    // counted, not drawn.
    Merged().refused += table.Count() - PipelineThreadData::kCombinations;
    // The table is sorted by key, so the combinations with the 64 smallest keys are kept.
    table.Resize(PipelineThreadData::kCombinations);
  }
  // Runs once the indexes are final. If thread 0 filed keys 7 and 3 and thread 1 only key 3, entry
  // 0 (key 3) gets 1, 0, -1, -1 and entry 1 (key 7) gets 0, -1, -1, -1.
  for (uint32_t i = 0; i < table.Count(); ++i)
    for (uint32_t t = 0; t < threads_; ++t) {
      const PipelineThreadData& store = ThreadStore(t);
      for (uint32_t e = 0; e < store.combinationCount; ++e)
        if (store.combinations[e].key == table[i].key)
          table[i].threadEntry[t] = static_cast<int8_t>(e);
    }
}

void PipelineItems::MergeList(uint32_t list) {
  MeshItemSet* sources[kMaxThreads];
  for (uint32_t t = 0; t < threads_; ++t) sources[t] = &ThreadStore(t).lists[list];
  MergeItemLists(Merged().lists[list], std::span(sources, threads_));
}

// The same combination can sit in a different slot in each thread, so sources are found through
// threadEntry, while the result goes under the merged index i.
void PipelineItems::MergeLitLists(uint32_t layer) {
  const PipelineArray<MergedLightCombination>& table = Merged().merged;
  for (uint32_t i = 0; i < table.Count(); ++i) {
    MeshItemSet* sources[kMaxThreads];
    uint32_t count = 0;
    for (uint32_t t = 0; t < threads_; ++t)
      if (table[i].threadEntry[t] >= 0)
        sources[count++] = &ThreadStore(t).lists[PipelineThreadData::LitList(
            layer, static_cast<uint32_t>(table[i].threadEntry[t]))];
    MergeItemLists(Merged().lists[PipelineThreadData::LitList(layer, i)],
                   std::span(sources, count));
  }
}

// Slot lists, unslotted lists and render records are not merged; they are read from the thread
// stores.
void PipelineItems::MergeAllSets(std::span<const uint8_t> lightTypes) {
  const ProfilerScope scope("PIP_Merge", "zrn::DefaultPipeline::MergeAllSets");
  PipelineThreadData& merged = Merged();
  cascadeMask_ = 0;
  merged.drawRecordCount = 0;
  for (uint32_t t = 0; t < threads_; ++t) {
    cascadeMask_ |= ThreadStore(t).cascadeMask;
    merged.drawRecordCount += ThreadStore(t).drawRecordCount;
  }
  merged.cascadeMask = cascadeMask_;
  MergeCombinations();
  for (uint32_t layer = 0; layer < PipelineThreadData::kLayers; ++layer) {
    MergeList(PipelineThreadData::DepthTestedList(layer));
    MergeList(PipelineThreadData::MainList(layer));
    MergeLitLists(layer);
  }
  MergeList(PipelineThreadData::kRain);
  constexpr uint8_t kPointLight = 2;
  // Lights without an entry in lightTypes are skipped, and their items stay in the thread stores.
  const size_t lights = std::min<size_t>(lightTypes.size(), PipelineThreadData::kLights);
  for (uint32_t light = 0; light < lights; ++light) {
    const uint32_t faces = lightTypes[light] == kPointLight ? PipelineThreadData::kFaces : 1;
    for (uint32_t face = 0; face < faces; ++face)
      MergeList(PipelineThreadData::LightFaceList(light, face));
  }
}

// out and source must be different arrays, since memcpy does not allow overlap.
void CopyTransformRecord(float (&out)[6][4], const float (&source)[6][4], uint32_t flags) {
  std::memcpy(out, source, sizeof out);
  // Stores the bit pattern, not the number; a reader has to cast the bits back.
  out[4][0] = std::bit_cast<float>(flags);
  // With flag 4 a source value of 0.25 becomes 0.75.
  if ((flags & 4) != 0) out[4][3] = 1 - source[4][3];
}

}  // namespace zrn
