// The common flags of a character's moves and the limb weight curves: the
// head bob repair, the optional permissions, the curve reader's size
// warnings and the curve's evaluation over the phase.

#include "game/characters/moves/move_info_man_common.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/characters/moves/man_moves_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace man_moves_test {
namespace {

using vorn::test::Slot;

// Appends the values in order and checks nothing, so an empty list gives an empty array and an odd
// count stays odd. That is what lets the cases below hand over malformed curves.
AutoArray<float> Curve(std::initializer_list<float> values) {
  AutoArray<float> curve;
  for (const float value : values) curve.Add(value);
  return curve;
}

// A curve is a row of phase and weight pairs. In {0, 0, 0.5, 1, 1, 0} phase 0.25 lies halfway
// between (0, 0) and (0.5, 1), so the weight is 0.5. Phase 3 is past the last pair and holds its
// 0, and phase 0.1 before the pair (0.2, 0.7) holds 0.7. A lone value is the weight at every
// phase, and an empty curve weighs 0.
TEST(IKCurve, WeightsFollowThePairsAndHoldTheirEnds) {
  // An initializer_list only refers to its values. Their storage lives as long as the array
  // declared here, so a Case copied out of this scope would be left with a dangling list.
  struct Case {
    std::initializer_list<float> curve;
    float phase;
    float weight;
  } cases[] = {
      {{0, 0, 0.5f, 1, 1, 0}, 0.0f, 0.0f},   {{0, 0, 0.5f, 1, 1, 0}, 0.25f, 0.5f},
      {{0, 0, 0.5f, 1, 1, 0}, 0.5f, 1.0f},   {{0, 0, 0.5f, 1, 1, 0}, 0.75f, 0.5f},
      {{0, 0, 0.5f, 1, 1, 0}, 1.0f, 0.0f},   {{0, 0, 0.5f, 1, 1, 0}, 3.0f, 0.0f},
      {{0.2f, 0.7f, 1, 0}, 0.1f, 0.7f},      {{0.4f}, -5.0f, 0.4f},
      {{0.4f}, 5.0f, 0.4f},                  {{}, 0.5f, 0.0f},
      // A trailing value without its partner is never read as one.
      {{0, 0, 1, 1, 9}, 0.5f, 0.5f},         {{0, 0, 1, 1, 9}, 2.0f, 1.0f},
      {{0, 0.3f, 1}, 0.5f, 0.3f},
  };
  for (const Case& c : cases) {
    const AutoArray<float> curve = Curve(c.curve);
    SCOPED_TRACE(testing::Message() << curve.Size() << " items at " << c.phase);
    EXPECT_NEAR(EvaluateIKCurve(curve, c.phase), c.weight, 1e-6f);
  }
}

// The expectation reports an unknown move by name but does not stop the function, so callers pass
// only moves their configuration defines. The reference points into the type's own record and is
// good only while something holds the type.
const MoveInfoManCommon& CommonRecord(const MovesTypeMan& type, const char* move) {
  const MoveInfoManCommon* const info = type.GetManMoveInfo(type.GetMoveId(move));
  EXPECT_NE(info, nullptr) << move;
  return *info;
}

TEST(MoveFlags, UnsetHeadBobModeWithStrengthBecomesBeginEndWithOneWarning) {
  LoadedManMoves moves(ManMovesClassText(R"(
    class Bob: Default { file = "anims\bob"; headBobStrength = 0.5; headBobMode = 0; };
    class Still: Default { headBobStrength = 0; headBobMode = 0; };
    class Set: Default { headBobStrength = 0.5; headBobMode = 1; };)"));
  // The log and the recorder stand before Load because the move records are read there, and the
  // warnings are written during that reading.
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const Ref<MovesTypeMan> type = moves.Load();
  EXPECT_EQ(CommonRecord(*type, "bob").headBobMode, MoveInfoManCommon::kHeadBobBeginEnd);
  EXPECT_EQ(CommonRecord(*type, "still").headBobMode, MoveInfoManCommon::kHeadBobUnset);
  EXPECT_EQ(CommonRecord(*type, "set").headBobMode, 1);
  int warnings = 0;
  // Each comparison adds 0 or 1. A total of one over all three moves also shows that strength 0
  // with mode 0, and strength 0.5 with mode 1, pass without a warning.
  for (const std::string& line : log.Texts(Slot::LstF)) warnings += line.find("unset head bob mode") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(log.Contains(
      Slot::LstF, "Warning: unset head bob mode in animation anims\\bob with strength 0.5, changed to begin/end alignment"));
}

// Makes a marker context, to see when a move carries one.
class MarkerContext final : public ActionContextBase {
 public:
  LSError Serialize(ParamArchive&) override { return LSOK; }
};
// A plain function, because it is installed by its address. The Ref it returns takes over the new
// object.
Ref<ActionContextBase> MakeMarker() { return new MarkerContext; }

TEST(MoveFlags, OptionalPermissionsDefaultAndOnlyForcedUnarmedMovesCarryAContext) {
  LoadedManMoves moves(ManMovesClassText(R"(
    class Plain: Default {};
    class Unarmed: Default { forceUnarmed = 1; canUseActions = 0; canUseGestures = 0; isRestrained = 1;
                             disableinventory = 1; disableweaponchange = 1; };
    class LowByte: Default { disableWeapons = 256; showWeaponAim = 257; };)"));
  const Ref<MovesTypeMan> type = moves.Load();
  const MoveInfoManCommon& plain = CommonRecord(*type, "plain");
  EXPECT_TRUE(plain.canUseActions);
  EXPECT_TRUE(plain.canUseGestures);
  EXPECT_FALSE(plain.forceUnarmed || plain.isRestrained || plain.disableinventory || plain.disableweaponchange);
  const MoveInfoManCommon& unarmed = CommonRecord(*type, "unarmed");
  EXPECT_TRUE(unarmed.forceUnarmed && unarmed.isRestrained && unarmed.disableinventory && unarmed.disableweaponchange);
  EXPECT_FALSE(unarmed.canUseActions || unarmed.canUseGestures);
  // 256 is 0x100 with a low byte of 0, so the flag reads false although the number is not zero;
  // 257 is 0x101 with a low byte of 1 and reads true.
  const MoveInfoManCommon& lowByte = CommonRecord(*type, "lowbyte");
  EXPECT_FALSE(lowByte.disableWeapons) << "only the low byte of a flag counts";
  EXPECT_TRUE(lowByte.showWeaponAim);

  EXPECT_FALSE(unarmed.CreateFinishContext()) << "no context class is installed";
  // The maker is state shared by the whole process, so the previous one is put back at the end.
  // The checks in between are EXPECTs, which carry on after a failure; an ASSERT would return
  // early and leave the marker maker installed for later tests.
  const ForceUnarmedContextMaker previous = InstallForceUnarmedContextMaker(&MakeMarker);
  EXPECT_TRUE(unarmed.CreateFinishContext());
  EXPECT_FALSE(plain.CreateFinishContext());
  InstallForceUnarmedContextMaker(previous);
}

TEST(MoveFlags, CurvesAreReadWithTheirSizeWarningsAndAbsentLegCurvesWeighNothing) {
  LoadedManMoves moves(ManMovesClassText(R"(
    class Good: Default { file = "anims\good"; rightHandIKCurve[] = {0, 1, 1, 0}; };
    class Short: Default { file = "anims\short"; rightHandIKCurve[] = {0, 1}; };
    class Odd: Default { file = "anims\odd"; leftHandIKCurve[] = {0, 1, 0.5, 0, 1}; rightLegIKCurve[] = {0.3}; };)"));
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const Ref<MovesTypeMan> type = moves.Load();
  std::vector<std::string> warnings;
  for (const std::string& line : log.Texts(Slot::LstF)) {
    if (line.rfind("Warning:", 0) == 0) warnings.push_back(line);
  }
  // The whole list is compared, so a warning for the good curve or for the single value {0.3}
  // would fail here as well.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                                       "Warning: rightHandIKCurve, wrong size (size<2||size>=4) in anims\\short",
                                       "Warning: leftHandIKCurve, size is not n*2 in anims\\odd"}));
  const MoveInfoManCommon& good = CommonRecord(*type, "good");
  // {0, 1, 1, 0} falls from weight 1 at phase 0 to weight 0 at phase 1, which gives 1 - 0.25 =
  // 0.75.
  EXPECT_FLOAT_EQ(good.RightHandIKWeight(0.25f), 0.75f);
  EXPECT_EQ(good.leftLegIKCurve.Size(), 0);
  EXPECT_FLOAT_EQ(good.LeftLegIKWeight(0.7f), 0.0f);
  EXPECT_EQ(CommonRecord(*type, "short").rightHandIKCurve.Size(), 2) << "kept after the warning";
  EXPECT_EQ(CommonRecord(*type, "odd").leftHandIKCurve.Size(), 5);
  EXPECT_FLOAT_EQ(CommonRecord(*type, "odd").RightLegIKWeight(0.9f), 0.3f);
}

TEST(MoveFlags, ACurveOfMoreThanItsCapIsCut) {
  std::string items;
  for (int i = 0; i < 3000; ++i) items += (i ? ", " : "") + std::to_string(i);
  LoadedManMoves moves(ManMovesClassText("class Long: Default { rightLegIKCurve[] = {" + items + "}; };"));
  // The Ref from Load is a temporary that lives to the end of the comparison, long enough for Size
  // to be read through the reference into its record.
  EXPECT_EQ(CommonRecord(*moves.Load(), "long").rightLegIKCurve.Size(), MoveInfoManCommon::kMaxCurveItems);
}

}  // namespace
}  // namespace man_moves_test
