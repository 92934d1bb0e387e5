/*
 * Checks the native storage behind script arrays and sets, for elements that are integers, floats,
 * vectors, strings and weak references. Tests fill a container, apply an operation and compare its
 * return value and the elements left; string and reference tests also watch the free lists or the
 * tracker counts to see who owns what. Insertions answer the new count less one, which is not
 * always the index used, while removals and copies answer the new count. The script context of the
 * fixture collects the errors, and reading one clears it for the next check.
 */
#include "src/script/containers/script_array.h"

#include <cmath>
#include <limits>
#include <memory>

#include "src/script/vm/script_types.h"
#include "src/script/vm/weak_ptr.h"
#include "tests/src/script/containers/container_fixture.h"

namespace zrn {
namespace {

using IntArray = Array<IntTrait>;
using StringArray = Array<StringTrait>;
using ManagedArray = Array<ManagedInstanceTrait>;

// Appends to whatever the array already holds and hands the same array back.
IntArray& Fill(IntArray& array, std::initializer_list<int32_t> values) {
  for (int32_t value : values) array.Append(value);
  return array;
}

using ArrayStorage = ContainerFixture;

// A full array grows to twice its capacity plus one: 0 to 1, 1 to 3, and 3 to 7 on the fourth
// append, while the third still fits.
TEST_F(ArrayStorage, AppendGrowsTwoNPlusOne) {
  IntArray array;
  std::vector<int32_t> results;
  std::vector<int32_t> capacities;
  for (int32_t value : {10, 11, 12, 13}) {
    results.push_back(array.Append(value));
    capacities.push_back(array.Capacity());
  }
  EXPECT_EQ(results, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(capacities, (std::vector<int32_t>{1, 3, 3, 7}));
  EXPECT_EQ(Elements(array), (std::vector<int32_t>{10, 11, 12, 13}));
}

TEST_F(ArrayStorage, RemovalsAndInsertions) {
  // The operations capture nothing, so each lambda converts to a plain function pointer. Inserting
  // 9 at index 0 of {1, 2} answers 2, the last index of the grown array, not 0.
  struct Case {
    const char* name;
    std::vector<int32_t> start;
    int32_t (*operation)(IntArray&);
    int32_t result;
    std::vector<int32_t> after;
  };
  const Case cases[] = {
      {"unordered middle",
       {1, 2, 3, 4},
       [](IntArray& a) { return a.RemoveUnordered(1); },
       3,
       {1, 4, 3}},
      {"ordered middle",
       {1, 2, 3, 4},
       [](IntArray& a) { return a.RemoveOrdered(1); },
       3,
       {1, 3, 4}},
      {"unordered last",
       {1, 2, 3, 4},
       [](IntArray& a) { return a.RemoveUnordered(3); },
       3,
       {1, 2, 3}},
      {"ordered first", {1, 2, 3}, [](IntArray& a) { return a.RemoveOrdered(0); }, 2, {2, 3}},
      {"insert at count", {1, 2}, [](IntArray& a) { return a.InsertAt(9, 2); }, 2, {1, 2, 9}},
      {"insert at 0", {1, 2}, [](IntArray& a) { return a.InsertAt(9, 0); }, 2, {9, 1, 2}},
      {"insert into empty", {}, [](IntArray& a) { return a.InsertAt(9, 0); }, 0, {9}},
  };
  for (const Case& c : cases) {
    IntArray array;
    for (int32_t value : c.start) array.Append(value);
    EXPECT_EQ(c.operation(array), c.result) << c.name;
    EXPECT_EQ(Elements(array), c.after) << c.name;
  }
}

TEST_F(ArrayStorage, FindIsLinearFirstMatch) {
  IntArray array;
  EXPECT_EQ(array.FindIndex(5), -1);
  Fill(array, {5, 7, 5});
  // 5 stands at indexes 0 and 2; the first one wins.
  EXPECT_EQ(array.FindIndex(5), 0);
  EXPECT_EQ(array.FindIndex(7), 1);
  EXPECT_EQ(array.FindIndex(6), -1);

  Array<VectorTrait> vectors;
  vectors.Append(Vector3(1, 2, 3));
  vectors.Append(Vector3(1, 2, 4));
  EXPECT_EQ(vectors.FindIndex(Vector3(1, 2, 4)), 1);
  // Agrees with the first vector in x and z and differs only in y, so a match needs all three
  // components.
  EXPECT_EQ(vectors.FindIndex(Vector3(1, 0, 3)), -1);
}

TEST_F(ArrayStorage, CopyFromItselfEmptyAndAnother) {
  IntArray array;
  Fill(array, {1, 2, 3});
  // Copying onto itself must not empty the array before it is read.
  EXPECT_EQ(array.CopyFrom(array), 3);
  EXPECT_EQ(Elements(array), (std::vector<int32_t>{1, 2, 3}));

  IntArray empty;
  EXPECT_EQ(array.CopyFrom(empty), 0);
  EXPECT_EQ(array.Count(), 0);
  // Copying an empty array drops the elements but keeps the buffer, still 3 from the appends.
  EXPECT_EQ(array.Capacity(), 3);

  IntArray source;
  Fill(source, {4, 5, 6, 7, 8});
  EXPECT_EQ(array.CopyFrom(source), 5);
  // A copy that doesn't fit allocates exactly the source's count, 5, and not the 7 that growing by
  // appends would give.
  EXPECT_EQ(array.Capacity(), 5);
  EXPECT_EQ(Elements(array), (std::vector<int32_t>{4, 5, 6, 7, 8}));
}

TEST_F(ArrayStorage, ClearKeepsBufferAdoptZeroFreesIt) {
  IntArray array;
  Fill(array, {1, 2, 3, 4});
  const int32_t* buffer = array.Items();
  array.Clear();
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), 7);
  array.Append(9);
  // The same address shows that Clear left the buffer in place for reuse.
  EXPECT_EQ(array.Items(), buffer);

  const int32_t source[] = {3, 1, 3};
  // Adopt replaces the elements and, unlike CopyFrom of a shorter array, also cuts the capacity to
  // the new count, here from 7 to 3.
  EXPECT_EQ(array.Adopt(source, 3), 3);
  EXPECT_EQ(array.Capacity(), 3);
  EXPECT_EQ(Elements(array), (std::vector<int32_t>{3, 1, 3}));
  EXPECT_EQ(array.Adopt(nullptr, 0), 0);
  EXPECT_EQ(array.Capacity(), 0);
  EXPECT_EQ(array.Items(), nullptr);
}

TEST_F(ArrayStorage, SwapExchangesWholeStorage) {
  IntArray a;
  IntArray b;
  Fill(a, {1, 2, 3});
  Fill(b, {9});
  // The answer is the count a holds after the swap, 1.
  EXPECT_EQ(a.SwapStorage(b), 1);
  EXPECT_EQ(Elements(a), (std::vector<int32_t>{9}));
  EXPECT_EQ(Elements(b), (std::vector<int32_t>{1, 2, 3}));
}

// Out-of-range indexes are the script's error: reported, nothing touched.
TEST_F(ArrayStorage, OutOfRangeIndexesReportAndTouchNothing) {
  struct Case {
    const char* name;
    int32_t (*operation)(IntArray&);
    int32_t result;
  };
  // The result column shows what a refused call still answers: the default value for Get, the
  // unchanged count 3 for removals and count less one, 2, for insertions.
  const Case cases[] = {
      {"Get past end", [](IntArray& a) { return a.Get(3); }, 0},
      {"Get negative", [](IntArray& a) { return a.Get(-1); }, 0},
      {"Overwrite past end",
       [](IntArray& a) {
         // The 0 returned after it only fits the call into the table's function type.
         a.Overwrite(3, 9);
         return 0;
       },
       0},
      {"RemoveUnordered past end", [](IntArray& a) { return a.RemoveUnordered(3); }, 3},
      {"RemoveOrdered negative", [](IntArray& a) { return a.RemoveOrdered(-1); }, 3},
      {"InsertAt past count", [](IntArray& a) { return a.InsertAt(9, 4); }, 2},
      {"InsertAt negative", [](IntArray& a) { return a.InsertAt(9, -1); }, 2},
  };
  for (const Case& c : cases) {
    IntArray array;
    Fill(array, {1, 2, 3});
    EXPECT_EQ(c.operation(array), c.result) << c.name;
    // Taking the error also clears it, so a case that reports nothing can't pass on the error of
    // the one before.
    EXPECT_EQ(TakeError(), "Wrong parameter value") << c.name;
    EXPECT_EQ(Elements(array), (std::vector<int32_t>{1, 2, 3})) << c.name;
  }
  IntArray array;
  Fill(array, {1, 2, 3});
  // The last valid index must work and leave no error.
  EXPECT_EQ(array.Get(2), 3);
  EXPECT_EQ(TakeError(), "");
}

using SetStorage = ContainerFixture;

TEST_F(SetStorage, InsertKeepsOrderRefusesDuplicates) {
  Set<IntTrait> set;
  std::vector<int32_t> results;
  // 3 answers 2 though it lands at index 1, between 1 and 5. The second 3 is refused and answers 2
  // as well, so the result alone doesn't tell a new element from a duplicate.
  for (int32_t value : {5, 1, 3, 3}) results.push_back(set.SetInsert(value));
  EXPECT_EQ(results, (std::vector<int32_t>{0, 1, 2, 2}));
  EXPECT_EQ(Elements(set), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(set.FindIndex(3), 1);
  // The three misses fall in a gap between elements, below the first and above the last.
  EXPECT_EQ(set.FindIndex(4), -1);
  EXPECT_EQ(set.FindIndex(0), -1);
  EXPECT_EQ(set.FindIndex(6), -1);
  EXPECT_EQ(set.RemoveOrdered(0), 2);
  EXPECT_EQ(Elements(set), (std::vector<int32_t>{3, 5}));
}

TEST_F(SetStorage, StringsInByteOrderUpperCaseFirst) {
  Set<StringTrait> set;
  // The accented word begins with byte 0xC3. It sorts after the ASCII texts only if bytes compare
  // as unsigned; as signed values it would come before them.
  for (const char* text : {"beta", "Zulu", "alpha", "Alpha", "\xC3\xA9t\xC3\xA9", "beta", ""}) {
    set.SetInsert(text);
  }
  EXPECT_EQ(Texts(set),
            (std::vector<std::string>{"", "Alpha", "Zulu", "alpha", "beta", "\xC3\xA9t\xC3\xA9"}));
  EXPECT_EQ(set.FindIndex("Zulu"), 2);
  EXPECT_EQ(set.FindIndex("zulu"), -1);
}

TEST_F(SetStorage, FloatsPutNanLastAndNeverFindIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Set<FloatTrait> set;
  // NaN equals nothing, itself included, so both NaNs are kept while the second -1 is refused: six
  // inserts leave five elements.
  for (float value : {2.0f, nan, -1.0f, 0.5f, nan, -1.0f}) set.SetInsert(value);
  ASSERT_EQ(set.Count(), 5);
  EXPECT_EQ(set.Get(0), -1.0f);
  EXPECT_EQ(set.Get(1), 0.5f);
  EXPECT_EQ(set.Get(2), 2.0f);
  EXPECT_TRUE(std::isnan(set.Get(3)) && std::isnan(set.Get(4)));
  EXPECT_EQ(set.FindIndex(nan), -1);
  // The NaNs at the end don't keep ordinary values from being found.
  EXPECT_EQ(set.FindIndex(2.0f), 2);
}

TEST_F(SetStorage, OverwriteBreakingOrderMayHideElements) {
  Set<IntTrait> set;
  for (int32_t value : {1, 3, 5, 7, 9}) set.SetInsert(value);
  set.Overwrite(1, 8);  // [1, 8, 5, 7, 9]: not restored
  EXPECT_EQ(Elements(set), (std::vector<int32_t>{1, 8, 5, 7, 9}));
  EXPECT_EQ(set.FindIndex(8), -1);  // present, but bisection goes right of it
  // 7 is still found: the search starts at the 5 in the middle, goes right and meets it there.
  EXPECT_EQ(set.FindIndex(7), 3);
}

TEST_F(SetStorage, CopyKeepsSourceOrder) {
  Set<IntTrait> set;
  for (int32_t value : {4, 2}) set.SetInsert(value);
  EXPECT_EQ(set.CopyFrom(set), 2);
  Set<IntTrait> copy;
  EXPECT_EQ(copy.CopyFrom(set), 2);
  // 4 was inserted first, so this is the sorted order the source stores, not the order of
  // insertion.
  EXPECT_EQ(Elements(copy), (std::vector<int32_t>{2, 4}));
}

struct StringElements : ContainerFixture {
  // A second module with its own string pool. The destructor gives up its reference while the
  // context, part of the base fixture, still exists.
  ScriptModule* other = context.CreateModule("Other", nullptr, 1 << 12);
  ~StringElements() override { other->ReleaseRef(); }
};

TEST_F(StringElements, LiteralsOfOtherModulesAreCopied) {
  const char* literal = other->Pool().Intern("from another module");
  StringArray foreign;
  foreign.Append(literal);
  // The pointers are compared first and the texts after: an array with no owning module must hold
  // its own copy of the literal.
  EXPECT_NE(foreign.Get(0), literal);
  EXPECT_STREQ(foreign.Get(0), literal);

  StringArray owned(other);
  owned.Append(literal);
  EXPECT_EQ(owned.Get(0), literal);  // the owner's own pool lives as long
}

TEST_F(StringElements, RemovedElementsReleaseTheirTexts) {
  StringArray array;
  std::string text = "heap text ";
  for (int n = 0; n < 4; ++n) array.Append((text + char('a' + n)).c_str());
  // Taken after the appends, so that later growth of the free lists counts only texts given back.
  const uint32_t before = FreeListTotal();
  // From a, b, c, d the first removal leaves d, b, c, and the second b, c.
  array.RemoveUnordered(0);
  array.RemoveOrdered(0);
  EXPECT_EQ(FreeListTotal(), before + 2);
  EXPECT_EQ(Texts(array), (std::vector<std::string>{"heap text b", "heap text c"}));
  array.Overwrite(0, "x");
  array.Clear();
  // All four original texts are back on the lists, and the short-lived "x" adds nothing to the
  // total.
  EXPECT_EQ(FreeListTotal(), before + 4);
  // A refused Get on a string array gives the context's shared empty string, not null.
  EXPECT_EQ(array.Get(0), context.EmptyString());
  EXPECT_EQ(TakeError(), "Wrong parameter value");
}

TEST_F(StringElements, CopiesOwnTheirTexts) {
  StringArray source;
  source.Append("first");
  source.Append("second");
  StringArray copy;
  copy.CopyFrom(source);
  EXPECT_NE(copy.Items()[0], source.Items()[0]);
  source.Overwrite(0, "changed");
  // Once the source is destroyed, the copy can only read correctly if it owns its texts.
  source.Destroy();
  EXPECT_EQ(Texts(copy), (std::vector<std::string>{"first", "second"}));

  // Adopting from an array's own elements, shrinking and growing.
  const char* const adopted[] = {"p", "q", "r"};
  EXPECT_EQ(copy.Adopt(adopted, 3), 3);
  EXPECT_EQ(Texts(copy), (std::vector<std::string>{"p", "q", "r"}));
  // The source points into the array's own buffer, so q and r must be secured before the old
  // elements are released.
  EXPECT_EQ(copy.Adopt(copy.Items() + 1, 2), 2);
  EXPECT_EQ(Texts(copy), (std::vector<std::string>{"q", "r"}));
}

TEST_F(StringElements, InsertOfOwnElementKeepsIt) {
  StringArray array;
  array.Append("one");
  array.Append("two");
  array.Append("three");  // capacity 3: the insert below reallocates
  // The text passed in belongs to element 2 itself, so it has to stay readable while the buffer is
  // replaced and the elements shift.
  array.InsertAt(array.Items()[2], 0);
  EXPECT_EQ(Texts(array), (std::vector<std::string>{"three", "one", "two", "three"}));
}

using ManagedElements = ContainerFixture;

TEST_F(ManagedElements, DeadTargetReadsNullButKeepsItsTracker) {
  auto alive = std::make_unique<ManagedInstance>(nullptr);
  auto doomed = std::make_unique<ManagedInstance>(nullptr);
  {
    ManagedArray array;
    WeakInstancePtr a = WeakInstancePtr::Acquire(alive.get());
    WeakInstancePtr d = WeakInstancePtr::Acquire(doomed.get());
    array.Append(d);
    array.Append(WeakInstancePtr());
    array.Append(a);
    // Kept as a raw pointer, which stays valid after d is released because the array's element
    // still holds a reference.
    WeakPtrTracker* doomedTracker = d.tracker;
    EXPECT_EQ(doomedTracker->Count(), 3);  // instance, d, element
    a.Release();
    d.Release();

    doomed.reset();
    EXPECT_EQ(array.Get(0), nullptr);
    EXPECT_EQ(array.Items()[0].tracker, doomedTracker);
    EXPECT_EQ(doomedTracker->Count(), 1);
    // The dead element at index 0 reads as null but still refers to its tracker, so a search for
    // the null reference passes it by and finds index 1.
    EXPECT_EQ(array.FindIndex(WeakInstancePtr()), 1);
    EXPECT_EQ(array.Get(2), alive.get());

    ManagedArray copy;
    copy.CopyFrom(array);
    // The three are the instance, the element in array and the element in copy.
    EXPECT_EQ(alive->Tracker()->Count(), 3);
    // Moves the live reference from the end into slot 0 without changing its count; the Overwrite
    // that follows is what drops it to 2.
    copy.RemoveUnordered(0);
    copy.Overwrite(0, WeakInstancePtr());
    EXPECT_EQ(alive->Tracker()->Count(), 2);
  }
  // Checked outside the block, when both arrays have been destroyed and their references released.
  EXPECT_EQ(alive->Tracker()->Count(), 1);  // back to the instance's own
}

TEST_F(ManagedElements, SetOrdersByTargetAddress) {
  auto first = std::make_unique<ManagedInstance>(nullptr);
  auto second = std::make_unique<ManagedInstance>(nullptr);
  Set<ManagedInstanceTrait> set;
  for (Instance* instance :
       {static_cast<Instance*>(second.get()), static_cast<Instance*>(first.get()),
        static_cast<Instance*>(nullptr), static_cast<Instance*>(second.get())}) {
    WeakInstancePtr reference = WeakInstancePtr::Acquire(instance);
    set.SetInsert(reference);
    // The set holds its own reference, so the local one is given back to keep the count at the end
    // exact.
    reference.Release();
  }
  ASSERT_EQ(set.Count(), 3);
  EXPECT_EQ(set.Get(0), nullptr);
  // Which object got the lower address isn't known beforehand, so only the order is checked, on
  // integers because comparing unrelated pointers with < is unspecified.
  EXPECT_LT(reinterpret_cast<uintptr_t>(set.Get(1)), reinterpret_cast<uintptr_t>(set.Get(2)));
  // One for the instance and one for its single element: the refused duplicate left no reference
  // behind.
  EXPECT_EQ(second->Tracker()->Count(), 2);
}

}  // namespace
}  // namespace zrn
