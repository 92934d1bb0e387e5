/*
 * Checks how command handlers read positions, vectors, entities and team members out of script
 * values, and which error a bad value leaves in the GameState. The fixture registers the game
 * types, and its tests take the last error after a conversion, which also clears it for the next
 * one. Positions depend on the surface and objects on the installed object classes, so a test sets
 * up the ones it needs as locals. Rounding, the server role test and the way back from an engine
 * point to a script array are checked at the end.
 */
#include "bindings/commands/values/handler_conventions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "app/app_links.h"
#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_data_core.h"
#include "tests/bindings/commands/values/script_fixture_objects.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "world/world_network.h"

namespace vorn::test {
namespace {

// Takes values of any type in spite of its name; the fault cases mix in strings, a bool and an
// empty value.
GameValue Numbers(std::initializer_list<GameValue> elements) {
  GameArrayType array;
  for (const GameValue& element : elements) array.Add(element);
  return GameValue(array);
}

class HandlerConventionsTest : public ::testing::Test {
 protected:
  HandlerConventionsTest() {
    for (int i = 0; i < kGameTypeCount; ++i) state_.NewType(GameTypeInfoAt(i));
  }

  // The error left by the last conversion, cleared for the next.
  EvalError TakeError() {
    // Code and text are read before SetError replaces them. The text stays in text_ until the next
    // call, so a test that compares two texts has to copy the first.
    const EvalError code = state_.GetLastErrorCode();
    text_ = state_.GetLastErrorText().CStr();
    state_.SetError(EvalOK);
    return code;
  }

  GameState state_;
  std::string text_;
};

std::string Point(const Vector3& p) {
  // Six decimals are kept, so two points that differ by less than that compare as equal.
  return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
}

TEST_F(HandlerConventionsTest, PositionsSwapToEngineOrderAndReportTheirFaults) {
  SlopedSurface surface;
  enum Reader { kPos, kWorldPos, kVector3 };
  struct Case {
    Reader reader;
    GameValue value;
    bool read;
    Vector3 point;
    EvalError error;
  };
  // Scripts give east, north, height, and the engine keeps height in the middle, so [1,2,3]
  // becomes {1,3,2}. The surface is 3 high at that spot: a world position adds it, giving 3 for
  // the missing height and 3 + 3 = 6 for a height of 3, while the plain reader leaves 0 and 3. A
  // value that is no array is a type error for both position readers, but the vector reader
  // refuses it without any error.
  const Case cases[] = {
      {kPos, Numbers({1.0f, 2.0f}), true, {1, 0, 2}, EvalOK},
      {kWorldPos, Numbers({1.0f, 2.0f}), true, {1, 3, 2}, EvalOK},
      {kPos, Numbers({1.0f, 2.0f, 3.0f}), true, {1, 3, 2}, EvalOK},
      {kWorldPos, Numbers({1.0f, 2.0f, 3.0f}), true, {1, 6, 2}, EvalOK},
      {kVector3, Numbers({1.0f, 2.0f, 3.0f}), true, {1, 3, 2}, EvalOK},
      {kPos, Numbers({1.0f, 2.0f, 3.0f, 4.0f}), false, {}, EvalDim},
      {kPos, Numbers({1.0f}), false, {}, EvalDim},
      {kPos, Numbers({1.0f, "a"}), false, {}, EvalType},
      {kPos, Numbers({1.0f, 2.0f, "a"}), false, {}, EvalType},
      {kPos, Numbers({1.0f, GameValue()}), false, {}, EvalType},
      {kPos, GameValue("text"), false, {}, EvalType},
      {kWorldPos, GameValue(4.0f), false, {}, EvalType},
      {kVector3, GameValue(4.0f), false, {}, EvalOK},
      {kVector3, Numbers({1.0f, 2.0f}), false, {}, EvalDim},
      {kVector3, Numbers({1.0f, true, 2.0f}), false, {}, EvalType},
  };
  for (const Case& c : cases) {
    // No row expects -9, so a reader that returns true without setting the point is caught.
    Vector3 point{-9, -9, -9};
    bool read = false;
    switch (c.reader) {
      case kPos: read = GetPosFromValue(&state_, point, c.value); break;
      case kWorldPos: read = GetWorldPosFromValue(state_, point, c.value); break;
      case kVector3: read = GetVector3FromValue(&state_, point, c.value); break;
    }
    const std::string what = std::to_string(c.reader) + " " + c.value.GetText().CStr();
    EXPECT_EQ(read, c.read) << what;
    // After a refused read the point is not compared, so its contents are not promised to a
    // caller.
    if (c.read) {
      EXPECT_EQ(Point(point), Point(c.point)) << what;
    }
    EXPECT_EQ(TakeError(), c.error) << what;
  }
}

TEST_F(HandlerConventionsTest, ErrorsCarryTheCountsAndTypesAndOnlyWithAState) {
  Vector3 point;
  GetPosFromValue(&state_, point, Numbers({1.0f, 2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(TakeError(), EvalDim);
  // The count found comes first, then the count wanted. A position may have 2 or 3 elements and
  // the message names the larger.
  EXPECT_EQ(text_, EvalErrorMessage(EvalDim, {4, 3}).CStr());
  GetVector3FromValue(&state_, point, Numbers({1.0f, 2.0f}));
  EXPECT_EQ(TakeError(), EvalDim);
  EXPECT_EQ(text_, EvalErrorMessage(EvalDim, {2, 3}).CStr());
  EXPECT_FALSE(CheckArraySize(state_, Numbers({1.0f, 2.0f}).GetArray(), 3));
  EXPECT_EQ(TakeError(), EvalDim);
  EXPECT_EQ(text_, EvalErrorMessage(EvalDim, {2, 3}).CStr());
  EXPECT_TRUE(CheckArraySize(state_, Numbers({1.0f, 2.0f}).GetArray(), 2));

  // The expected type comes first, as the interpreter's own type errors.
  GetPosFromValue(&state_, point, Numbers({1.0f, "a"}));
  EXPECT_EQ(TakeError(), EvalType);
  // Copied because the next TakeError overwrites text_ with the interpreter's own message, which
  // it is then compared to.
  const std::string positionText = text_;
  state_.TypeError(GameScalar, GameString);
  EXPECT_EQ(TakeError(), EvalType);
  EXPECT_EQ(positionText, text_);
  EXPECT_FALSE(CheckType(state_, GameValue(), GameScalar));
  EXPECT_EQ(TakeError(), EvalType);
  EXPECT_TRUE(CheckType(state_, GameValue(1.0f), GameScalar));

  // Without a state nothing is reported, whatever the fault.
  EXPECT_FALSE(GetWorldPosFromValue(point, GameValue("text")));
  EXPECT_FALSE(GetPosFromValue(nullptr, point, Numbers({1.0f, 2.0f, 3.0f, 4.0f})));
  EXPECT_FALSE(GetVector3FromValue(nullptr, point, Numbers({1.0f, "a", 3.0f})));
  // The error before these calls was already taken, so EvalOK shows that none of the three
  // refusals reached this state.
  EXPECT_EQ(TakeError(), EvalOK);
}

TEST_F(HandlerConventionsTest, AnObjectGivesItsVisualPositionOverOrAboveTheSurface) {
  SlopedSurface surface;
  FixtureObjectClasses classes;
  FixtureEntity soldier(TWest, {5.0f, 20.0f, 7.0f});
  const GameValue value = GameValueFromObject(&soldier);
  Vector3 point;
  ASSERT_TRUE(GetPosFromValue(&state_, point, value));
  // The surface is 12 high under the soldier, so the height of 20 becomes 20 - 12 = 8 here, while
  // the world position below keeps 20.
  EXPECT_EQ(Point(point), Point({5.0f, 8.0f, 7.0f}));
  ASSERT_TRUE(GetWorldPosFromValue(point, value));
  EXPECT_EQ(Point(point), Point({5.0f, 20.0f, 7.0f}));
  // Vectors have no object form.
  EXPECT_FALSE(GetVector3FromValue(&state_, point, value));
  // An object is refused as a vector just as a plain number is, with no error set.
  EXPECT_EQ(TakeError(), EvalOK);
}

TEST_F(HandlerConventionsTest, ValuesThatNameNoLiveObjectOrMemberConvertToNull) {
  FixtureObjectClasses classes;
  auto gone = std::make_unique<FixtureEntity>(TEast, Vector3{});
  const GameValue deleted = GameValueFromObject(gone.get());
  FixtureEntity soldier(TEast, {});
  EXPECT_EQ(GameValueToEntityAI(GameValueFromObject(&soldier)), &soldier);
  // Shows that the value converts while its entity lives, so the null after the reset is due to
  // the deletion and not to a value that never worked.
  EXPECT_NE(GameValueToEntityAI(deleted), nullptr);
  gone.reset();

  const GameValue values[] = {
      deleted,
      GameValueFromObject(nullptr),
      GameValue(),
      GameValue(new GameDataNil(GameObject)),
      GameValueExt(TWest),
      GameValue("object"),
  };
  for (const GameValue& value : values) {
    EXPECT_EQ(GameValueToEntityAI(value), nullptr) << value.GetText().CStr();
    EXPECT_EQ(GameValueToTeamMember(value), nullptr) << value.GetText().CStr();
  }
  // A null pointer still makes a value of the object type, not a nil one.
  EXPECT_EQ(GameValueFromObject(nullptr).GetType(), GameObject);
  EXPECT_STREQ(GameValueFromObject(nullptr).GetText().CStr(), "<NULL-object>");
  EXPECT_EQ(TakeError(), EvalOK);
}

TEST_F(HandlerConventionsTest, WithoutTheObjectsLayerEveryObjectConvertsToNullAndSaysSoOnce) {
  ReportLogOpen open;
  RecordingFrameFunctions report;
  // A missing step is reported once per process, so a report from an earlier test would leave none
  // to count here.
  ForgetReportedMissingSteps();
  FixtureEntity soldier(TEast, {});
  const GameValue value = GameValueFromObject(&soldier);
  EXPECT_EQ(GameValueToEntityAI(value), nullptr);
  EXPECT_EQ(GameValueToEntityAI(value), nullptr);
  Vector3 point;
  EXPECT_FALSE(GetPosFromValue(nullptr, point, value));
  // Three conversions were tried, two to an entity and one to a position, and together they leave
  // a single report.
  EXPECT_EQ(report.Texts(Slot::LstF).size(), 1u);
}

TEST(RoundToInt, NumbersRoundToNearestWithTiesToEven) {
  struct Case {
    float number;
    int32_t integer;
  };
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where adding a half and cutting
  // off would give 3 for the first. Numbers beyond 32 bits stop at the nearest limit, so 1e10
  // gives INT32_MAX, and NAN gives 0.
  const Case cases[] = {{2.5f, 2},  {3.5f, 4},      {-2.5f, -2},        {0.5f, 0},
                        {1.5f, 2},  {2.4f, 2},      {-0.6f, -1},        {1e10f, INT32_MAX},
                        {-1e10f, INT32_MIN}, {NAN, 0}, {INFINITY, INT32_MAX}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.number), c.integer) << c.number;
}

class ClientNetwork final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

TEST_F(HandlerConventionsTest, TheRoleTestRefusesWithTheCommandsNameAwayFromTheServer) {
  // Passes before the client network is installed; the same call is refused once that network says
  // it is no server.
  EXPECT_TRUE(CheckServerRole(state_, "setDamage"));
  EXPECT_EQ(TakeError(), EvalOK);
  ClientNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  EXPECT_FALSE(CheckServerRole(state_, "setDamage"));
  // Done before the results are checked, because the client is a local and must not stay installed
  // after the test.
  InstallWorldNetwork(previous);
  EXPECT_EQ(TakeError(), EvalAccess);
  EXPECT_NE(text_.find("setDamage"), std::string::npos) << text_;
}

TEST(ScriptPosition, AnEnginePointBecomesEastNorthHeight) {
  // The two functions undo each other's change of order, so the numbers come back as they were
  // given.
  EXPECT_STREQ(ScriptPosition(EnginePoint(1.0f, 2.0f, 3.0f)).GetText().CStr(), "[1,2,3]");
}

}  // namespace
}  // namespace vorn::test
