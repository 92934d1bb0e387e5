#include "exprscript/game_array_storage.h"

#include <gtest/gtest.h>

#include <vector>

#include "exprscript/game_value.h"

namespace {

// Elements 0, 1, 2 ... as scalars.
GameArrayType Numbered(int count) {
  GameArrayType elements;
  for (int i = 0; i < count; ++i) elements.Add(GameValue(static_cast<float>(i)));
  return elements;
}

bool HoldsNumbered(const GameArrayType& elements, int count) {
  if (elements.Size() != count) return false;
  for (int i = 0; i < count; ++i) {
    if (elements[i].GetScalar() != static_cast<float>(i)) return false;
  }
  return true;
}

// Arrays move between block sizes and the heap as they grow and shrink; a
// block returned to the wrong size class would later be handed out over its
// neighbours, so every array stays alive and is checked at the end.
TEST(GameArrayStorageTest, ArraysKeepTheirElementsAcrossStorageChanges) {
  struct Change {
    int from;
    int to;
    bool exactCapacity;  // Realloc to the size and fill, else Resize
  };
  const Change changes[] = {
      {1, 3, true},    {3, 1, true},     {4, 5, true},   {8, 9, false},   {16, 17, true},
      {32, 33, true},  {33, 32, true},   {40, 31, true}, {100, 20, true}, {100, 60, true},
      {60, 100, true}, {200, 150, true}, {2, 64, false}, {64, 2, true},   {0, 5, false},
  };
  std::vector<GameArrayType> kept;
  std::vector<int> sizes;
  for (const Change& change : changes) {
    GameArrayType elements = Numbered(change.from);
    if (change.exactCapacity) {
      // Capacity first, then the missing elements (none when shrinking).
      elements.Realloc(change.to);
      for (int i = elements.Size(); i < change.to; ++i)
        elements.Add(GameValue(static_cast<float>(i)));
    } else {
      elements.Resize(change.to);
      for (int i = change.from; i < change.to; ++i) elements[i] = GameValue(static_cast<float>(i));
    }
    ASSERT_TRUE(HoldsNumbered(elements, change.to)) << change.from << " -> " << change.to;
    GameArrayType copy = elements;
    kept.push_back(std::move(elements));
    kept.push_back(std::move(copy));
    sizes.insert(sizes.end(), 2, change.to);
  }
  // Short arrays of every size made exactly to capacity, every other one
  // dropped at once, so that freed blocks of each class are reused.
  for (int round = 0; round < 200; ++round) {
    const int count = round % 40 + 1;
    GameArrayType elements;
    elements.Realloc(count);
    for (int i = 0; i < count; ++i) elements.Add(GameValue(static_cast<float>(i)));
    if (round % 2 == 0) continue;
    kept.push_back(std::move(elements));
    sizes.push_back(count);
  }
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(HoldsNumbered(kept[i], sizes[i])) << i;
}

}  // namespace
