#include "core/containers/qsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

int CompareInts(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Orders by the key in the high 16 bits only, so equal keys carry distinct
// payloads; counts the comparisons it is asked for.
int CompareKeys(const void* a, const void* b, void* context) {
  ++*static_cast<int64_t*>(context);
  const uint32_t x = *static_cast<const uint32_t*>(a) >> 16;
  const uint32_t y = *static_cast<const uint32_t*>(b) >> 16;
  return x < y ? -1 : (x > y ? 1 : 0);
}

enum class Shape { Random, Sorted, Reversed, AllEqual, FewKeys };

std::vector<int> Make(Shape shape, int n, std::mt19937& random) {
  std::vector<int> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    switch (shape) {
      case Shape::Random:
        values[i] = static_cast<int>(random());
        break;
      case Shape::Sorted:
        values[i] = i - n / 2;
        break;
      case Shape::Reversed:
        values[i] = n - i;
        break;
      case Shape::AllEqual:
        values[i] = 7;
        break;
      case Shape::FewKeys:
        values[i] = static_cast<int>(random() % 3) - 1;
        break;
    }
  }
  return values;
}

TEST(QSortTest, EqualsStdSortOnEveryShapeAndSize) {
  std::mt19937 random(4242);
  for (const Shape shape :
       {Shape::Random, Shape::Sorted, Shape::Reversed, Shape::AllEqual, Shape::FewKeys}) {
    for (const int n : {0, 1, 2, 3, 7, 8, 9, 10, 16, 17, 100, 1000, 4097, 10000}) {
      std::vector<int> values = Make(shape, n, random);
      std::vector<int> expected = values;
      std::sort(expected.begin(), expected.end());
      QSort(values.data(), n, CompareInts);
      ASSERT_EQ(values, expected) << "shape " << static_cast<int>(shape) << " n " << n;
    }
  }
}

TEST(QSortTest, ContextVariantKeepsEveryElement) {
  std::mt19937 random(9);
  std::vector<uint32_t> values(5000);
  for (uint32_t& v : values) v = (random() % 50) << 16 | (random() & 0xFFFF);
  std::vector<uint32_t> original = values;
  int64_t comparisons = 0;
  QSort(values.data(), static_cast<int>(values.size()), CompareKeys, &comparisons);
  EXPECT_GT(comparisons, 0);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(),
                             [](uint32_t a, uint32_t b) { return (a >> 16) < (b >> 16); }));
  std::sort(values.begin(), values.end());
  std::sort(original.begin(), original.end());
  EXPECT_EQ(values, original);  // a permutation: nothing lost or doubled
}

// Runs of one key must be split across both sides of the pivot: partitions
// that put every equal key on one side make this quadratic (50 million
// comparisons here).
TEST(QSortTest, EqualKeysCostNoMoreThanDistinctOnes) {
  std::vector<uint32_t> values(10000, 5u << 16);
  int64_t comparisons = 0;
  QSort(values.data(), static_cast<int>(values.size()), CompareKeys, &comparisons);
  EXPECT_LT(comparisons, 400000);
}

}  // namespace
