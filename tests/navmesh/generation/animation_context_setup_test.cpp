// The animation contexts a geometry query reads an animated level through:
// their copies land in the scratch set or the caller's block while they
// fit and move to the heap when they do not; and the sorted search that
// keeps the door sets' member lists.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/memory/scratch_stack.h"
#include "models/animation_context.h"
#include "models/convex_components.h"
#include "models/shape.h"
#include "navmesh/generation/animation_context_setup.h"
#include "navmesh/generation/sorted_array_search.h"
#include "tests/models/level_builder.h"

namespace animation_context_setup_test {

// Tests the start address only, over a half-open range: with 1920 bytes, offset 1919 is inside and
// offset 1920 is not. The integers give an ordering even when the item lies in an unrelated heap
// allocation, where comparing the pointers themselves would have no specified result.
bool Inside(const void* item, const void* block, size_t bytes) {
  const auto at = reinterpret_cast<uintptr_t>(item);
  const auto begin = reinterpret_cast<uintptr_t>(block);
  return at >= begin && at < begin + bytes;
}

// A strip of n vertices with one triangle, in two sections.
void StripLevel(Shape& level, int32_t vertices) {
  models_test::LevelBuilder builder(level);
  // x is the vertex index and z alternates between 0 and 1, so three neighbours never lie on one
  // line: (0,0,0), (1,0,1), (2,0,0). With y at 0 throughout, a changed y is easy to tell from the
  // original. The faces need at least four vertices.
  for (int32_t i = 0; i < vertices; ++i) builder.Vertex(Vector3(static_cast<float>(i), 0.0f, static_cast<float>(i % 2)));
  builder.Face({0, 1, 2});
  builder.Close(models_test::Surface(nullptr));
  builder.Face({1, 2, 3});
  builder.Close(models_test::Surface(nullptr), true);
  level.RecalculateBounds();
}

// Fills the context's arrays from one level and compares their addresses with the scratch set's
// slots. The stack, the scratch set and the context are declared in that order so that they are
// destroyed in reverse, the context before the memory it uses.
TEST(AnimationContextSetupTest, ScratchFormCopiesIntoTheScratchBuffersAndKeepsTheShapeUntouched) {
  ScratchStack stack;
  Shape level;
  StripLevel(level, 8);
  zrn::GeometryScratch scratch(stack);
  AnimationContext context = zrn::ScratchAnimationContext(scratch);
  EXPECT_EQ(context.GetForm(), AnimationContext::Form::kScratch);
  context.CopyVertices(level);
  context.MakeSectionExtras(level);
  context.InitUVOffsets(level);
  context.InitConvexComponents(level, nullptr, true);
  context.InvalidatePlanes(level);
  context.RecalculateNormals(level);
  ASSERT_EQ(context.positions.Size(), 8);
  // One plane for each of the strip's two triangles.
  ASSERT_EQ(context.facePlanes.Size(), 2);
  // Equal addresses prove more than a place somewhere on the stack: the array starts exactly at
  // its own slot's buffer.
  EXPECT_EQ(static_cast<const void*>(context.facePlanes.Data()), scratch.Buffer(AnimationContext::kFacePlanesSlot));
  EXPECT_FLOAT_EQ(context.facePlanes[0].normal.SquaredSize(), 1.0f);
  EXPECT_EQ(static_cast<const void*>(context.positions.Data()), scratch.Buffer(AnimationContext::kPositionsSlot));
  EXPECT_EQ(static_cast<const void*>(context.sectionExtras.Data()),
            scratch.Buffer(AnimationContext::kSectionExtrasSlot));
  EXPECT_EQ(static_cast<const void*>(context.uvOffsets.Data()), scratch.Buffer(AnimationContext::kUVOffsetsSlot));
  // Writes to the copy and then reads both sides: the context's view of the level shows 9, while
  // the level's own vertex keeps its 0.
  context.positions[3] = Vector3(0, 9, 0);
  EXPECT_FLOAT_EQ(context.Positions(level)[3].y, 9.0f);
  EXPECT_FLOAT_EQ(level.Data()->positions[3].y, 0.0f);
}

// Passes real components where the test above passes null. They are left empty because only their
// number matters here: three components give three bounds.
TEST(AnimationContextSetupTest, ComponentBoundsOfTheScratchFormComeFromItsFifthBuffer) {
  ScratchStack stack;
  Shape level;
  StripLevel(level, 4);
  Ref<ConvexComponents> components = new ConvexComponents;
  for (int i = 0; i < 3; ++i) {
    Ref<ConvexComponent> component = new ConvexComponent;
    components->Add(component);
  }
  zrn::GeometryScratch scratch(stack);
  AnimationContext context = zrn::ScratchAnimationContext(scratch);
  context.InitConvexComponents(level, components.Get(), true);
  ASSERT_EQ(context.componentBounds.Size(), 3);
  EXPECT_EQ(static_cast<const void*>(context.componentBounds.Data()),
            scratch.Buffer(AnimationContext::kComponentBoundsSlot));
}

// A level beyond the storage's room still animates: its copy comes from
// the heap, the rest of the storage stays in use.
TEST(AnimationContextSetupTest, SmallFormTakesOneHundredSixtyVerticesAndMovesALargerLevelToTheHeap) {
  struct Case {
    int32_t vertices;
    bool inBlock;
  };
  // The position area is 1920 bytes, 12 for each vertex: 160 vertices fill it exactly, and 161
  // would need 1932.
  for (const Case c : {Case{160, true}, Case{161, false}}) {
    SCOPED_TRACE(c.vertices);
    Shape level;
    StripLevel(level, c.vertices);
    // Declared before the context, so the block outlives the arrays that point into it.
    zrn::SmallAnimationBlock block;
    AnimationContext context = zrn::SmallAnimationContext(block);
    EXPECT_EQ(context.GetForm(), AnimationContext::Form::kBlock);
    context.CopyVertices(level);
    context.InitUVOffsets(level);
    ASSERT_EQ(context.positions.Size(), c.vertices);
    EXPECT_EQ(Inside(context.positions.Data(), block.bytes, 1920), c.inBlock);
    // The UV offsets have their own 384 bytes at offset 9088 and stay there in both cases, even
    // when the positions have moved to the heap.
    EXPECT_EQ(Inside(context.uvOffsets.Data(), block.bytes + 9088, 384), true);
    // The last vertex has x equal to its index, 159 or 160, so this shows that the copy is
    // complete wherever it was placed.
    EXPECT_FLOAT_EQ(context.Positions(level)[c.vertices - 1].x, static_cast<float>(c.vertices - 1));
  }
}

TEST(AnimationContextSetupTest, AContextWithoutStorageKeepsItsCopiesOnTheHeap) {
  Shape level;
  StripLevel(level, 4);
  AnimationContext context;
  context.CopyVertices(level);
  ASSERT_EQ(context.positions.Size(), 4);
  EXPECT_FALSE(context.positions.GetAllocator().BufferInUse());
}

// On a miss the index is where the key would be inserted to keep the order; it equals the array's
// length when the key is above every element.
TEST(SortedArrayFindIndex32Test, MissesGiveTheOrderKeepingIndexAndHitsAreFound) {
  const int32_t keys[] = {2, 4, 6};
  struct Case {
    int32_t key;
    bool found;
    int32_t index;
  };
  // In {2, 4, 6}, 5 belongs before the 6 at index 2, 7 belongs at the end, index 3, and 1 belongs
  // at the front.
  for (const Case c : {Case{5, false, 2}, Case{7, false, 3}, Case{1, false, 0}, Case{3, false, 1}}) {
    // Starts at -1, which no case expects, so a search that left the index unwritten on a miss
    // would fail.
    int32_t index = -1;
    EXPECT_EQ(zrn::SortedArrayFindIndex32(keys, 3, c.key, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  for (const int32_t key : {2, 4, 6}) {
    int32_t index = -1;
    EXPECT_TRUE(zrn::SortedArrayFindIndex32(keys, 3, key, index)) << key;
  }
  int32_t index = -1;
  EXPECT_FALSE(zrn::SortedArrayFindIndex32(keys, 0, 4, index));
  EXPECT_EQ(index, 0);
}

}  // namespace animation_context_setup_test
