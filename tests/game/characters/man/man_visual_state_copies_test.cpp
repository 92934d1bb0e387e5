// Copies of a character's visual state: counted move links are shared,
// arrays, pose and event buffers are the copy's own, and a temporary copy
// keeps the state's class.

#include <gtest/gtest.h>

#include "game/characters/man/man_visual_state.h"
#include "modelanim/moves/action_context.h"

namespace {

// The smallest context that can be created. The tests use its reference counter and its address,
// so serializing has nothing to do.
class CountedCopyContext final : public ActionContextBase {
 public:
  LSError Serialize(ParamArchive&) override { return LSOK; }
};

// Holds a source state with recognizable values and a second reference to each context it links.
// The contexts are declared before the state, so they exist when the constructor body links them
// and outlive the state on destruction.
struct CopyStateFixture {
  CopyStateFixture() {
    source.movesState.primary.context = Ref<ActionContextBase>(primary.Get());
    source.movesState.secondary.context = Ref<ActionContextBase>(secondary.Get());
    source.gesturesState.primary.context = Ref<ActionContextBase>(gesture.Get());
    source.movesLayerList.Add(4);
    source.movesLayerList.Add(5);
    source.poseBoneCount = 3;
    // Bone 254 lies far beyond the count of 3 set above, so a copy that takes just the counted
    // bones would lose this value. Index 511 of the packed pose serves the same purpose for its
    // buffer.
    source.poseBones[254].position[1] = 2.5f;
    source.packedPose[511] = 0x7e;
    source.partnerPackedPose[0] = 0x11;
    source.headOffsets[ManVisualState::kHeadRoll] = 0.5f;
    source.headOffsetsDigital[ManVisualState::kHeadForward] = 0.25f;
    source.SetPosition(Vector3(1.0f, 2.0f, 3.0f));
  }

  Ref<ActionContextBase> primary{new CountedCopyContext};
  Ref<ActionContextBase> secondary{new CountedCopyContext};
  Ref<ActionContextBase> gesture{new CountedCopyContext};
  ManVisualState source;
};

// Contexts are compared by address, which shows that they are shared and not duplicated. Most
// other members are compared with the fixture's literal values, so the source must still be as
// CopyStateFixture built it. The ASSERT on the list size leaves this helper, not the calling test.
void ExpectSameCharacterMembers(const ManVisualState& copy, const ManVisualState& source) {
  EXPECT_EQ(copy.Position(), source.Position());
  EXPECT_EQ(copy.movesState.primary.context.Get(), source.movesState.primary.context.Get());
  EXPECT_EQ(copy.movesState.secondary.context.Get(), source.movesState.secondary.context.Get());
  EXPECT_EQ(copy.gesturesState.primary.context.Get(), source.gesturesState.primary.context.Get());
  ASSERT_EQ(copy.movesLayerList.Size(), 2);
  EXPECT_EQ(copy.movesLayerList[1], 5);
  EXPECT_EQ(copy.poseBoneCount, 3);
  EXPECT_FLOAT_EQ(copy.poseBones[254].position[1], 2.5f);
  EXPECT_EQ(copy.packedPose[511], 0x7e);
  EXPECT_EQ(copy.partnerPackedPose[0], 0x11);
  EXPECT_FLOAT_EQ(copy.headOffsets[ManVisualState::kHeadRoll], 0.5f);
  EXPECT_FLOAT_EQ(copy.headOffsetsDigital[ManVisualState::kHeadForward], 0.25f);
}

TEST(ManVisualStateCopies, ACloneSharesTheMoveLinksOwnsItsPoseAndReleasesExactlyWhatItTook) {
  CopyStateFixture fixture;
  // Counted after the source has taken its link, so later differences come from the clone alone.
  const int32_t before = fixture.primary->RefCounter();
  {
    const Ref<ObjectVisualState> clone = fixture.source.Clone();
    ManVisualState* const copy = AsManState(clone.Get());
    ASSERT_NE(copy, nullptr);
    // One reference, held by clone; the raw pointer beside it adds none.
    EXPECT_EQ(copy->RefCounter(), 1);
    ExpectSameCharacterMembers(*copy, fixture.source);
    EXPECT_EQ(fixture.primary->RefCounter(), before + 1);
    EXPECT_EQ(fixture.secondary->RefCounter(), before + 1);
    EXPECT_EQ(fixture.gesture->RefCounter(), before + 1);

    // Each write goes to the copy and the source is read afterwards, so a buffer shared between
    // the two would show up as a changed source value.
    copy->poseBones[254].position[1] = -1.0f;
    copy->packedPose[511] = 0;
    copy->movesLayerList[1] = 9;
    EXPECT_FLOAT_EQ(fixture.source.poseBones[254].position[1], 2.5f);
    EXPECT_EQ(fixture.source.packedPose[511], 0x7e);
    EXPECT_EQ(fixture.source.movesLayerList[1], 5);
  }
  // The clone went at the end of the block, and each counter is back at its starting value:
  // nothing leaked and nothing was released twice.
  EXPECT_EQ(fixture.primary->RefCounter(), before);
  EXPECT_EQ(fixture.secondary->RefCounter(), before);
  EXPECT_EQ(fixture.gesture->RefCounter(), before);
}

TEST(ManVisualStateCopies, CopyFromTakesTheNewLinksReleasesTheOldAndCopiesEveryMember) {
  CopyStateFixture fixture;
  const Ref<ActionContextBase> old(new CountedCopyContext);
  ManVisualState target;
  target.movesState.primary.context = old;
  // Three entries against the source's two: the size check in the helper then fails if the copy
  // appends to the list or leaves a leftover entry.
  target.movesLayerList.Add(1);
  target.movesLayerList.Add(2);
  target.movesLayerList.Add(3);
  const int32_t oldBefore = old->RefCounter();
  const int32_t newBefore = fixture.primary->RefCounter();

  target.CopyFrom(fixture.source);
  ExpectSameCharacterMembers(target, fixture.source);
  // The target gave up its link to the old context, leaving the one held by the test.
  EXPECT_EQ(old->RefCounter(), oldBefore - 1);
  EXPECT_EQ(fixture.primary->RefCounter(), newBefore + 1);

  // Copying a state onto itself keeps its links alive.
  fixture.source.CopyFrom(fixture.source);
  // The one extra reference is still the target's. Releasing the old link before taking the new
  // one could destroy a context when source and target are the same state, so the count must come
  // out unchanged.
  EXPECT_EQ(fixture.primary->RefCounter(), newBefore + 1);
  EXPECT_EQ(fixture.source.movesState.primary.context.Get(), fixture.primary.Get());
}

TEST(ManVisualStateCopies, ATemporaryCopyIsACharacterStateAndLeavesTheSource) {
  CopyStateFixture fixture;
  bool sawCharacterState = false;
  fixture.source.CallWithCopy(
      [&](ObjectVisualState& copy, float) {
        // The callback receives the base type, so a non-null result shows that the copy was made
        // with the character class and not cut down to its base.
        ManVisualState* const state = AsManState(&copy);
        sawCharacterState = state != nullptr && state->poseBoneCount == 3 && state->packedPose[511] == 0x7e;
        // Changes the copy so that the check after the call can tell whether the source was
        // touched.
        if (state != nullptr) state->poseBoneCount = 0;
      },
      0.0f);
  EXPECT_TRUE(sawCharacterState);
  EXPECT_EQ(fixture.source.poseBoneCount, 3);

  // WithCopy passes the copy with its own class and returns what the callback returns: 2.5 + 1 =
  // 3.5, while the source keeps 2.5.
  const float answer = fixture.source.WithCopy([](ManVisualState& copy) {
    copy.poseBones[254].position[1] += 1.0f;
    return copy.poseBones[254].position[1];
  });
  EXPECT_FLOAT_EQ(answer, 3.5f);
  EXPECT_FLOAT_EQ(fixture.source.poseBones[254].position[1], 2.5f);
}

}  // namespace
