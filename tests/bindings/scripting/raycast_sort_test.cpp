// The order of a ray's hits: farthest first, whatever the input's order,
// with ranges small enough for the selection and large ones with many
// equal fractions.

#include "bindings/scripting/raycast_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace game {
namespace {

// A hit record of the size the collision query fills.
struct Hit {
  float fraction = 0.0f;
  int32_t object = 0;
  char rest[80] = {};
};
static_assert(sizeof(Hit) == 88);

std::vector<Hit> Hits(const std::vector<float>& fractions) {
  std::vector<Hit> hits(fractions.size());
  for (size_t n = 0; n < fractions.size(); ++n) {
    hits[n].fraction = fractions[n];
    hits[n].object = static_cast<int32_t>(n);
  }
  return hits;
}

void Sort(std::vector<Hit>& hits) {
  SortRaycastHits(std::span<Hit>(hits), [](const Hit& hit) { return hit.fraction; });
}

TEST(RaycastSort, HitsComeFarthestFirstAndKeepTheirRecords) {
  std::mt19937 random(165);
  std::uniform_real_distribution<float> anywhere(0.0f, 1.0f);
  std::uniform_int_distribution<int> fewValues(0, 3);
  for (const size_t count : {0u, 1u, 2u, 8u, 9u, 17u, 100u, 5000u}) {
    for (const bool repeated : {false, true}) {
      SCOPED_TRACE(testing::Message() << count << (repeated ? " repeated" : " distinct"));
      std::vector<float> fractions(count);
      for (float& value : fractions)
        value = repeated ? static_cast<float>(fewValues(random)) * 0.25f : anywhere(random);
      std::vector<Hit> hits = Hits(fractions);
      Sort(hits);
      std::vector<float> expected = fractions;
      std::sort(expected.begin(), expected.end(), std::greater<>());
      ASSERT_EQ(hits.size(), expected.size());
      for (size_t n = 0; n < hits.size(); ++n) {
        ASSERT_EQ(hits[n].fraction, expected[n]) << n;
        // The record moved whole: its object still belongs to its fraction.
        ASSERT_EQ(fractions[static_cast<size_t>(hits[n].object)], hits[n].fraction);
      }
    }
  }
}

TEST(RaycastSort, OrderedAndReversedInputsAndAFractionThatIsNoNumberEnd) {
  std::vector<float> rising(1000);
  for (size_t n = 0; n < rising.size(); ++n) rising[n] = static_cast<float>(n);
  std::vector<Hit> ascending = Hits(rising);
  Sort(ascending);
  EXPECT_EQ(ascending.front().fraction, 999.0f);
  EXPECT_EQ(ascending.back().fraction, 0.0f);

  std::vector<float> odd(200, 0.5f);
  odd[37] = std::nanf("");
  odd[150] = 0.9f;
  std::vector<Hit> hits = Hits(odd);
  Sort(hits);  // ends: a comparison with no number is false either way
  EXPECT_EQ(hits.size(), 200u);
}

}  // namespace
}  // namespace game
