// Random operation sequences on AutoArray checked against std::vector, for an
// element type moved bitwise (RString) and one that must be move-constructed
// (std::string keeps short texts inside itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/containers/sort_array.h"
#include "core/strings/rstring.h"
#include "tests/support/recording_frame_functions.h"

namespace {

// One overload per element type, so the same test body compares both against the std::string
// model.
std::string TextOf(const RString& s) { return s.CStr(); }
std::string TextOf(const std::string& s) { return s; }

template <class T>
T Make(const std::string& text) {
  // Built through a C string because both element types accept one; the texts hold no null
  // character that would cut them short.
  return T(text.c_str());
}

template <class T>
class AutoArrayDifferential : public ::testing::Test {};

using ElementTypes = ::testing::Types<RString, std::string>;
TYPED_TEST_SUITE(AutoArrayDifferential, ElementTypes);

TYPED_TEST(AutoArrayDifferential, MatchesVectorOverRandomOperations) {
  using T = TypeParam;
  vorn::test::RecordingFrameFunctions quiet;  // refused operations log
  // The seed is fixed so that a failing step comes back when the same build is run again.
  std::mt19937 random(20240611);
  AutoArray<T> array;
  std::vector<std::string> expected;
  // Gives 0 to bound - 1. The bound must be positive, which is why the calls below add at least 2
  // to a size that may be 0.
  auto pick = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };

  for (int step = 0; step < 4000; ++step) {
    // About one text in four gets 40 more characters, so that std::string elements kept inside
    // themselves and ones with a heap block are mixed in one array.
    const std::string text = "t" + std::to_string(pick(1000)) + (pick(4) == 0 ? std::string(40, 'x') : "");
    const int size = static_cast<int>(expected.size());
    // Three of the nine cases append, which builds the array up again between cuts and
    // replacements.
    switch (pick(9)) {
      case 0:
      case 1:
      case 2:
        EXPECT_EQ(array.Add(Make<T>(text)), size);
        expected.push_back(text);
        break;
      case 3: {
        // Ranges from -1 to size + 1, one bad index at each end. With 4 elements, -1 and 5 must be
        // refused, while 4 is valid and appends.
        const int index = pick(size + 3) - 1;
        const bool valid = index >= 0 && index <= size;
        EXPECT_EQ(array.Insert(index, Make<T>(text)), valid);
        if (valid) expected.insert(expected.begin() + index, text);
        break;
      }
      case 4: {
        const int index = pick(size + 2) - 1;
        const int count = pick(5) - 1;
        // An empty range at the very end is valid: with 4 elements, index 4 and count 0 succeeds
        // and removes nothing, but index 3 and count 2 is refused.
        const bool valid = index >= 0 && count >= 0 && index + count <= size;
        EXPECT_EQ(array.Delete(index, count), valid);
        if (valid) expected.erase(expected.begin() + index, expected.begin() + index + count);
        break;
      }
      case 5: {
        const int n = pick(size + 40);
        array.Resize(n);
        // The vector fills new places with empty strings, so slots added by Resize must read as
        // empty text as well.
        expected.resize(n);
        break;
      }
      case 6: {
        const int n = pick(size + 60);
        array.Realloc(n);
        // Realloc sets capacity, not count: elements are lost only when n is below the count, and
        // a larger n leaves the model alone.
        if (n < size) expected.resize(n);
        EXPECT_GE(array.MaxSize(), n);
        break;
      }
      case 7: {
        AutoArray<T> other;
        const int n = pick(20);
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i) {
          texts.push_back(text + "/" + std::to_string(i));
          other.Add(Make<T>(texts.back()));
        }
        if (pick(2) == 0) {
          array = other;
        } else {
          array = std::move(other);
        }
        // The model takes the separate list of texts, since other may have been moved from by now.
        expected = texts;
        break;
      }
      case 8:
        if (pick(20) == 0) {
          array.Clear();
          expected.clear();
        }
        break;
    }
    // The sizes must agree before the loop below, which indexes the model by the array's count.
    ASSERT_EQ(array.Size(), static_cast<int>(expected.size())) << "step " << step;
    ASSERT_LE(array.Size(), array.MaxSize());
    for (int i = 0; i < array.Size(); ++i) ASSERT_EQ(TextOf(array[i]), expected[i]) << "step " << step << " index " << i;
  }
}

struct Item {
  int key;
  int order;
};

TEST(SortPointerArrayTest, SortsLikeStdSortAcrossSizesAndDuplicates) {
  std::mt19937 random(7);
  for (const int count : {0, 1, 2, 7, 8, 9, 17, 64, 300, 5000}) {
    // Keys below 2 make nearly all items duplicates; keys below 1000 leave the small arrays mostly
    // distinct.
    for (const int keyRange : {2, 1000}) {
      SCOPED_TRACE(std::to_string(count) + " items, keys below " + std::to_string(keyRange));
      std::vector<Item> items(count);
      for (int i = 0; i < count; ++i) items[i] = {static_cast<int>(random() % keyRange), i};
      std::vector<Item*> pointers;
      for (Item& item : items) pointers.push_back(&item);
      SortPointerArray(pointers.data(), count, [](const Item* a, const Item* b) { return (a->key > b->key) - (a->key < b->key); });
      std::vector<Item*> byStd;
      for (Item& item : items) byStd.push_back(&item);
      std::sort(byStd.begin(), byStd.end(), [](const Item* a, const Item* b) { return a->key < b->key; });
      // Only keys are compared here, because neither sort is expected to keep equal items in a
      // given order.
      for (int i = 0; i < count; ++i) ASSERT_EQ(pointers[i]->key, byStd[i]->key);
      // Sorting both lists by address removes the differences in how equal keys were placed.
      std::sort(pointers.begin(), pointers.end());
      std::sort(byStd.begin(), byStd.end());
      EXPECT_EQ(pointers, byStd);  // a permutation: nothing lost or doubled
    }
  }
}

TEST(SortPointerArrayTest, SortsStringHandles) {
  AutoArray<RString> names;
  for (const char* name : {"Zeta", "alpha", "Beta", "gamma", "ALPHA2"}) names.Add(name);
  // The comparison is by character code, so capitals come before small letters and "Zeta" sorts
  // ahead of "alpha".
  SortArray(names.Data(), names.Size(), [](const RString& a, const RString& b) { return std::string(a.CStr()).compare(b.CStr()); });
  std::vector<std::string> sorted;
  for (const RString& name : names) sorted.push_back(name.CStr());
  EXPECT_EQ(sorted, (std::vector<std::string>{"ALPHA2", "Beta", "Zeta", "alpha", "gamma"}));
}

}  // namespace
