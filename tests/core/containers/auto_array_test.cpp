#include "core/containers/auto_array.h"
#include "core/containers/find_array.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Remembers its own address; a raw-memory move would leave it pointing at the
// old slot.
struct Anchored {
  Anchored() = default;
  explicit Anchored(int v) : value(v) {}
  Anchored(const Anchored& other) : value(other.value) {}
  Anchored(Anchored&& other) noexcept : value(other.value) {}
  Anchored& operator=(const Anchored& other) {
    value = other.value;
    return *this;
  }
  ~Anchored() { EXPECT_EQ(self, this) << "moved bitwise"; }
  const Anchored* self = this;
  int value = 0;
};

static_assert(kIsTriviallyRelocatable<int>);
static_assert(kIsTriviallyRelocatable<RString>);
static_assert(kIsTriviallyRelocatable<Ref<RefCount>>);
static_assert(kIsTriviallyRelocatable<AutoArray<RString>>);
static_assert(!kIsTriviallyRelocatable<Anchored>);
static_assert(!kIsTriviallyRelocatable<std::string>);
static_assert(!kIsTriviallyRelocatable<AutoArray<int, MemAllocLocal<int, 4>>>);

TEST(AutoArrayTest, AppendsGrowBy32WhileSmallThenByHalf) {
  AutoArray<int> array;
  std::vector<int> capacities;
  for (int i = 0; i < 145; ++i) {
    const int before = array.MaxSize();
    EXPECT_EQ(array.Add(i), i);
    if (array.MaxSize() != before) capacities.push_back(array.MaxSize());
  }
  EXPECT_EQ(capacities, (std::vector<int>{32, 64, 96, 144, 216}));
  for (int i = 0; i < array.Size(); ++i) ASSERT_EQ(array[i], i);
}

// Large blocks grow through the heap's own reallocation, which may extend
// them where they lie: the rule, the elements and their references must come
// out as they would through a fresh block.
TEST(AutoArrayTest, LargeGrowthKeepsTheRuleTheElementsAndTheirReferences) {
  AutoArray<int> numbers;
  int steps = 0;
  for (int i = 0; i < 300000; ++i) {
    const int before = numbers.MaxSize();
    numbers.Add(i);
    if (numbers.MaxSize() == before) continue;
    ++steps;
    EXPECT_EQ(numbers.MaxSize(), before < 64 ? i + 32 : before + before / 2) << i;
  }
  EXPECT_EQ(steps, 23);
  for (int i = 0; i < numbers.Size(); ++i) ASSERT_EQ(numbers[i], i);

  const RString name("held by many");
  {
    AutoArray<RString> names;
    for (int i = 0; i < 20000; ++i) names.Add(name);
    EXPECT_EQ(name.BlockRefCount(), 20001);
    for (const RString& held : names) ASSERT_TRUE(held.SharesBlockWith(name));
  }
  EXPECT_EQ(name.BlockRefCount(), 1);
}

// A block holding few live elements is not grown as a whole: only the live
// ones move, and nothing beyond them is read.
TEST(AutoArrayTest, ReallocOfAMostlyEmptyBlockMovesOnlyTheLiveElements) {
  AutoArray<int> numbers;
  for (int i = 0; i < 5000; ++i) numbers.Add(i);
  numbers.Resize(10);
  numbers.Realloc(20000);
  EXPECT_EQ(numbers.MaxSize(), 20000);
  ASSERT_EQ(numbers.Size(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(numbers[i], i);
}

TEST(AutoArrayTest, ResizeReservesTheStepAheadAndZeroFillsNewSlots) {
  AutoArray<void*> pointers;
  pointers.Resize(10);
  EXPECT_EQ(pointers.Size(), 10);
  EXPECT_EQ(pointers.MaxSize(), 41);
  for (void* p : pointers) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(pointers.Get(9), nullptr);
  EXPECT_EQ(pointers.Get(10), nullptr);
  EXPECT_EQ(pointers.Get(-1), nullptr);
}

// A reservation with a want below what the array holds gives back only the
// spare room: no element is cut.
TEST(AutoArrayTest, ReserveGivesBackSpareRoomButKeepsEveryElement) {
  struct Case {
    int min;
    int want;
    int capacity;
  };
  const Case cases[] = {
      {0, 5, 10},     // a want below the count: down to the count
      {0, 20, 20},    // above the count: down to the want
      {12, 5, 12},    // a min above the want wins
      {0, 100, 41},   // within: nothing moves
      {50, 60, 60},   // below the min: up to the want
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ", " << c.want);
    AutoArray<RString> names;
    for (int i = 0; i < 10; ++i) names.Add(RString(std::to_string(i).c_str()));
    names.Realloc(41);
    names.Reserve(c.min, c.want);
    EXPECT_EQ(names.MaxSize(), c.capacity);
    ASSERT_EQ(names.Size(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(std::string(names[i].CStr()), std::to_string(i));
  }
}

// Slots added unconstructed are filled in place; the ones left unused go
// back without a destructor run on them, and the array grows on from there.
TEST(AutoArrayTest, UnconstructedSlotsAreFilledInPlaceAndTheUnusedGivenBack) {
  RecordingFrameFunctions recorder;
  AutoArray<RString> names;
  names.Add(RString("kept"));
  RString* const slots = names.AddUnconstructed(40);
  ASSERT_EQ(names.Size(), 41);
  ASSERT_GE(names.MaxSize(), 41);
  for (int i = 0; i < 3; ++i) new (slots + i) RString(std::to_string(i).c_str());
  names.CutGivenUp(4);
  ASSERT_EQ(names.Size(), 4);
  names.Add(RString("next"));
  const std::vector<std::string> expected{"kept", "0", "1", "2", "next"};
  std::vector<std::string> held;
  for (const RString& name : names) held.emplace_back(name.CStr());
  EXPECT_EQ(held, expected);
  // Nothing is added for a negative count, and a cut beyond the count keeps all.
  names.AddUnconstructed(-1);
  names.CutGivenUp(9);
  EXPECT_EQ(names.Size(), 5);
  EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{"Error: can't resize AutoArray to negative size!"});
}

TEST(AutoArrayTest, NegativeResizeIsReportedAndChangesNothing) {
  RecordingFrameFunctions recorder;
  AutoArray<int> array;
  array.Add(7);
  array.Resize(-1);
  EXPECT_EQ(array.Size(), 1);
  EXPECT_EQ(array.MaxSize(), 32);
  EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{"Error: can't resize AutoArray to negative size!"});
}

struct DeleteCase {
  int index;
  int count;
  std::vector<int> left;  // empty when refused
};

TEST(AutoArrayTest, DeleteClosesTheGapOrRefusesABadRange) {
  const DeleteCase cases[] = {
      {1, 2, {0, 3}}, {0, 4, {}}, {3, 1, {0, 1, 2}}, {2, 0, {0, 1, 2, 3}},
      {2, 3, {}},     {-1, 1, {}}, {4, 1, {}},       {1, -1, {}}, {1, 0x7fffffff, {}},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.count));
    RecordingFrameFunctions recorder;
    AutoArray<int> array;
    for (int i = 0; i < 4; ++i) array.Add(i);
    const bool refused = c.left.empty() && !(c.index == 0 && c.count == 4);
    EXPECT_EQ(array.Delete(c.index, c.count), !refused);
    if (refused) {
      EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{0, 1, 2, 3}));
      EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{"Array index out of range"});
    } else {
      EXPECT_EQ(std::vector<int>(array.begin(), array.end()), c.left);
      EXPECT_TRUE(recorder.Calls().empty());
    }
  }
}

TEST(AutoArrayTest, ReallocToZeroFreesTheStorage) {
  AutoArray<RString> array;
  array.Add("one");
  array.Realloc(0);
  EXPECT_EQ(array.Data(), nullptr);
  EXPECT_EQ(array.Size(), 0);
  EXPECT_EQ(array.MaxSize(), 0);
}

// Owners already given up need no destructor: the block goes back all the
// same (the leak checker reports it otherwise) and the array is empty.
TEST(AutoArrayTest, ClearGivenUpFreesTheBlockOfReleasedOwners) {
  AutoArray<std::unique_ptr<int>> array;
  std::vector<std::unique_ptr<int>> taken;
  for (int i = 0; i < 40; ++i) array.Add(std::make_unique<int>(i));
  for (int i = 0; i < array.Size(); ++i) taken.emplace_back(array[i].release());
  array.ClearGivenUp();
  EXPECT_EQ(array.Data(), nullptr);
  EXPECT_EQ(array.Size(), 0);
  EXPECT_EQ(array.MaxSize(), 0);
  array.Add(std::make_unique<int>(7));
  EXPECT_EQ(*array[0], 7);
  EXPECT_EQ(*taken[39], 39);
}

TEST(AutoArrayTest, AddingAnElementOfAFullArrayCopiesItBeforeGrowing) {
  AutoArray<RString> array;
  for (int i = 0; i < 32; ++i) array.Add(RString(std::to_string(i).c_str()));
  ASSERT_EQ(array.Size(), array.MaxSize());
  array.Add(array[5]);
  EXPECT_STREQ(array[32].CStr(), "5");
  EXPECT_TRUE(array[32].SharesBlockWith(array[5]));
  array.Insert(0, array[31]);
  EXPECT_STREQ(array[0].CStr(), "31");
}

TEST(AutoArrayTest, TypesThatAreNotRelocatableAreMoveConstructed) {
  AutoArray<Anchored> array;
  for (int i = 0; i < 100; ++i) array.Add(Anchored(i));  // grows three times
  array.Insert(50, Anchored(-1));
  array.Delete(10, 5);
  array.Realloc(200);
  AutoArray<Anchored> moved(std::move(array));
  EXPECT_EQ(moved.Size(), 96);
  EXPECT_EQ(moved[45].value, -1);
  EXPECT_EQ(moved[10].value, 15);
}

// Copy takes a block copy for plain bytes and an element-wise one otherwise;
// both must give exactly the source, whatever the array held before.
TEST(AutoArrayTest, CopyMakesExactlyTheSourceWhateverWasHeldBefore) {
  using Bytes = AutoArray<uint8_t, MemAllocLocal<uint8_t, 16, HalvingArrayGrowth>>;
  std::vector<uint8_t> source(40);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i + 1);
  struct Case {
    int before;
    int copied;
  };
  for (const Case c : {Case{0, 5}, Case{10, 3}, Case{3, 10}, Case{5, 0}, Case{4, 40}, Case{40, 2}}) {
    SCOPED_TRACE(testing::Message() << c.before << " -> " << c.copied);
    Bytes bytes;
    for (int i = 0; i < c.before; ++i) bytes.Add(0xEE);
    bytes.Copy(source.data(), c.copied);
    ASSERT_EQ(bytes.Size(), c.copied);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
              std::vector<uint8_t>(source.begin(), source.begin() + c.copied));
    EXPECT_EQ(bytes.GetAllocator().IsLocal(bytes.Data()), c.copied <= 16 && c.before <= 16);

    AutoArray<RString> texts;
    for (int i = 0; i < c.before; ++i) texts.Add(RString("old"));
    std::vector<RString> sourceTexts;
    for (int i = 0; i < c.copied; ++i) sourceTexts.emplace_back(std::to_string(i).c_str());
    texts.Copy(sourceTexts.data(), c.copied);
    ASSERT_EQ(texts.Size(), c.copied);
    for (int i = 0; i < c.copied; ++i) EXPECT_STREQ(texts[i].CStr(), std::to_string(i).c_str());
  }

  // A copy of the array's own tail.
  Bytes own;
  own.Copy(source.data(), 8);
  own.Copy(own.Data() + 4, 4);
  EXPECT_EQ(std::vector<uint8_t>(own.begin(), own.end()), (std::vector<uint8_t>{5, 6, 7, 8}));

  // A copy from the array's spare capacity, past its count, that overlaps
  // where the copy lands: the bytes still held there must come out whole.
  Bytes spare;
  spare.Copy(source.data(), 8);
  spare.Resize(2);
  spare.Copy(spare.Data() + 2, 5);
  EXPECT_EQ(std::vector<uint8_t>(spare.begin(), spare.end()), (std::vector<uint8_t>{3, 4, 5, 6, 7}));
}

class Counted : public RefCount {
 public:
  explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
  ~Counted() override { --*alive_; }

 private:
  int* alive_;
};

TEST(RefArrayTest, CuttingReleasesExactlyTheCutReferences) {
  int alive = 0;
  Ref<Counted> kept = new Counted(&alive);
  RefArray<Counted> array;
  array.Add(kept);
  for (int i = 0; i < 4; ++i) array.Add(Ref<Counted>(new Counted(&alive)));
  Ref<Counted> sharedWithCaller = array[3];
  ASSERT_EQ(alive, 5);

  array.Resize(2);  // cuts [2], [3], [4]: [2] and [4] were held only there
  EXPECT_EQ(alive, 3);
  EXPECT_EQ(sharedWithCaller->RefCounter(), 1);
  EXPECT_EQ(kept->RefCounter(), 2);

  array.Resize(4);  // new slots are null
  EXPECT_EQ(array.Get(3), nullptr);
  array.Delete(1);
  EXPECT_EQ(alive, 2);
  array[0] = sharedWithCaller;  // overwriting releases the old reference
  EXPECT_EQ(kept->RefCounter(), 1);
  array.Clear();
  EXPECT_EQ(sharedWithCaller->RefCounter(), 1);
}

TEST(RefArrayTest, CopiesAddAReferencePerElement) {
  int alive = 0;
  RefArray<Counted> source;
  for (int i = 0; i < 3; ++i) source.Add(Ref<Counted>(new Counted(&alive)));
  RefArray<Counted> copy(source);
  EXPECT_EQ(source[0]->RefCounter(), 2);
  RefArray<Counted> longer;
  for (int i = 0; i < 5; ++i) longer.Add(Ref<Counted>(new Counted(&alive)));
  longer = source;  // surplus released, the rest overwritten
  EXPECT_EQ(longer.Size(), 3);
  EXPECT_EQ(alive, 3);
  EXPECT_EQ(source[2]->RefCounter(), 3);
}

TEST(FindArrayTest, AddUniqueDeleteKeyAndFreeSlots) {
  int alive = 0;
  Ref<Counted> a = new Counted(&alive);
  Ref<Counted> b = new Counted(&alive);
  RefArray<Counted> array;
  EXPECT_EQ(array.AddUnique(a.Get()), 0);
  EXPECT_EQ(array.AddUnique(b.Get()), 1);
  EXPECT_EQ(array.AddUnique(a.Get()), -1);
  EXPECT_EQ(a->RefCounter(), 2);
  EXPECT_TRUE(array.DeleteKey(a.Get()));
  EXPECT_FALSE(array.DeleteKey(a.Get()));
  EXPECT_EQ(a->RefCounter(), 1);
  EXPECT_EQ(array.Get(0), b.Get());

  array.Resize(3);  // slots 1 and 2 are empty
  EXPECT_EQ(array.AddToFreeSlot(a), 1);
  EXPECT_EQ(array.AddToFreeSlot(a), 2);  // it does not look for the item
  EXPECT_EQ(array.AddToFreeSlot(b), 3);
  EXPECT_EQ(a->RefCounter(), 3);
}

TEST(AutoArrayPolicyTest, SuppliedBufferServesWhatFitsAndIsGivenBack) {
  alignas(16) unsigned char buffer[2048];
  AutoArray<int16_t, MemAllocSA> array;
  array.GetAllocator().SetBuffer(buffer, sizeof buffer);
  array.Realloc(1024);
  EXPECT_EQ(static_cast<void*>(array.Data()), buffer);
  EXPECT_EQ(array.MaxSize(), 1024);
  array.Resize(1024);
  array[1023] = 77;
  array.Realloc(1025);
  EXPECT_NE(static_cast<void*>(array.Data()), buffer);
  EXPECT_FALSE(array.GetAllocator().BufferInUse());
  EXPECT_EQ(array[1023], 77);

  AutoArray<int16_t, MemAllocSA> small;
  small.GetAllocator().SetBuffer(buffer, sizeof buffer);
  small.Add(1);  // a request for 32 slots takes the whole buffer
  EXPECT_EQ(static_cast<void*>(small.Data()), buffer);
  EXPECT_EQ(small.MaxSize(), 1024);
  small.Clear();
  EXPECT_FALSE(small.GetAllocator().BufferInUse());
}

TEST(AutoArrayPolicyTest, InlineBufferMovesToTheHeapAtItsSize) {
  AutoArray<float, MemAllocLocal<float, 32, HalvingArrayGrowth>> array;
  array.Add(0.5f);
  EXPECT_TRUE(array.GetAllocator().IsLocal(array.Data()));
  EXPECT_EQ(array.MaxSize(), 32);
  for (int i = 1; i < 32; ++i) array.Add(static_cast<float>(i));
  EXPECT_TRUE(array.GetAllocator().IsLocal(array.Data()));
  array.Add(32.0f);
  EXPECT_FALSE(array.GetAllocator().IsLocal(array.Data()));
  EXPECT_EQ(array.MaxSize(), 48);
  EXPECT_EQ(array[0], 0.5f);
  EXPECT_EQ(array[32], 32.0f);

  array.Resize(4);
  array.Realloc(4);  // small enough for the inline storage again
  EXPECT_TRUE(array.GetAllocator().IsLocal(array.Data()));
  EXPECT_EQ(array[3], 3.0f);

  // Past the inline storage the heap block grows like any other.
  for (int i = 4; i < 100000; ++i) array.Add(static_cast<float>(i));
  EXPECT_FALSE(array.GetAllocator().IsLocal(array.Data()));
  EXPECT_EQ(array[0], 0.5f);
  for (int i = 1; i < array.Size(); ++i) ASSERT_EQ(array[i], static_cast<float>(i));
  array.Resize(4);
  array.Realloc(4);
  ASSERT_TRUE(array.GetAllocator().IsLocal(array.Data()));

  // A moved array keeps its elements in its own storage.
  AutoArray<float, MemAllocLocal<float, 32, HalvingArrayGrowth>> moved(std::move(array));
  EXPECT_TRUE(moved.GetAllocator().IsLocal(moved.Data()));
  EXPECT_EQ(moved.Size(), 4);
  EXPECT_EQ(array.Size(), 0);
}

TEST(AutoArrayPolicyTest, AlignedAndGlobalHeapPolicies) {
  AutoArray<double, MemAllocDAligned<64>> aligned;
  aligned.Resize(3);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.Data()) % 64, 0u);
  aligned.Realloc(100);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.Data()) % 64, 0u);

  AutoArray<int, MemAllocGlobalHeap> heap;
  for (int i = 0; i < 100; ++i) heap.Add(i);
  EXPECT_EQ(heap[99], 99);
  EXPECT_EQ(heap.MaxSize(), 144);
}

}  // namespace
