// The blended values of a character's current moves: ranges widened by
// the blend partner, flags both moves share, the defaults without moves,
// and the apparent size.

#include <gtest/gtest.h>

#include <utility>

#include "tests/game/characters/animation/man_animation_fixture.h"

namespace man_type_test {
namespace {

class ManMoveValuesTest : public ManAnimationTest {
 protected:
  MoveInfoMan& Record(const char* move) {
    // The test sets the records' values in place.
    return const_cast<MoveInfoMan&>(*man_->ResolvedMove(type_->moveType->GetMoveId(move)));
  }
  void Blend(const char* current, const char* partner, float factor) {
    ManVisualState& state = man_->ManState();
    state.movesState.primary.move = current != nullptr ? type_->moveType->GetMoveId(current) : -1;
    state.movesState.secondary.move = partner != nullptr ? type_->moveType->GetMoveId(partner) : -1;
    state.movesState.primaryFactor = factor;
  }
};

std::pair<float, float> DutyToSize(const MoveInfoMan& move) { return {move.duty, move.visibleSize}; }
int32_t WeaponFlags(const MoveInfoManCommon& move) {
  return (move.canPullTrigger ? 1 : 0) | (move.disableWeapons ? 2 : 0);
}

TEST_F(ManMoveValuesTest, RangesWidenAndFlagsNarrowOverTheBlendPartner) {
  UseSurvivor();
  Record("Stand").duty = 0.2f;
  Record("Stand").visibleSize = 1.0f;
  Record("Stand").canPullTrigger = true;
  Record("Stand").disableWeapons = false;
  Record("Guarded").duty = 0.1f;
  Record("Guarded").visibleSize = 2.0f;
  Record("Guarded").canPullTrigger = false;
  Record("Guarded").disableWeapons = true;
  const std::pair<float, float> fallback{-1.0f, 9.0f};
  struct Case {
    const char* current;
    const char* partner;
    float factor;
    std::pair<float, float> range;
    int32_t flags;
  };
  const Case cases[] = {
      {"Stand", "Guarded", 1.0f, {0.2f, 1.0f}, 1},        // no partner at full weight
      {"Stand", "Guarded", 0.999999f, {0.2f, 1.0f}, 1},   // nor just below the threshold's edge
      {"Stand", "Guarded", 0.5f, {0.1f, 2.0f}, 0},        // both: the wider range, the shared flags
      {"Guarded", "Stand", 0.3f, {0.1f, 2.0f}, 0},
      {"Guarded", nullptr, 0.3f, {-1.0f, 9.0f}, 2},       // a missing partner counts as the default
      {nullptr, nullptr, 1.0f, {-1.0f, 9.0f}, 7},         // no move at all: the defaults
  };
  for (const Case& c : cases) {
    Blend(c.current, c.partner, c.factor);
    const std::pair<float, float> range = man_->GetMoveValueRange(man_->ManState(), &DutyToSize, fallback);
    EXPECT_FLOAT_EQ(range.first, c.range.first) << c.current << " " << c.factor;
    EXPECT_FLOAT_EQ(range.second, c.range.second) << c.current << " " << c.factor;
    EXPECT_EQ(man_->TestCurrentMoves(man_->ManState(), &WeaponFlags, 7), c.flags) << c.current << " " << c.factor;
  }
  EXPECT_EQ(man_->TestCurrentGestures(&WeaponFlags, 5), 5) << "no gesture type: the default";
}

TEST_F(ManMoveValuesTest, TheBlendedValueIsTheSameBlendAsTheMoveQueries) {
  UseSurvivor();
  Record("Stand").duty = 0.2f;
  Record("Guarded").duty = 0.6f;
  Blend("Stand", "Guarded", 0.25f);
  const auto duty = [](const MoveInfoMan& move, float) { return move.duty; };
  EXPECT_FLOAT_EQ(man_->GetBlendedMoveValue(man_->ManState(), duty, 0.0f), 0.25f * 0.2f + 0.75f * 0.6f);
  EXPECT_EQ(man_->GetBlendedMoveValue(man_->ManState(), duty, 0.0f), man_->BlendMoveValue(man_->ManState(), duty, 0.0f));
}

TEST_F(ManMoveValuesTest, TheApparentSizeIsAFixedShareOfTheRadius) {
  UseSurvivor();
  EXPECT_FLOAT_EQ(man_->GetApparentSize(), man_->GetRadius() * 0.2293578f);
  EXPECT_GT(man_->GetApparentSize(), 0.0f);
}

}  // namespace
}  // namespace man_type_test
