/*
 * Loads a small table of surface actions from config text and follows an entry from offer to
 * execution. GetSurfaceActions tests the conditions and packs surface name, entry index and
 * position into an InputAction, which ReadSurfaceAction unpacks again. ExecuteSurfaceAction runs
 * an entry directly, while ObjectActionRequests first checks the request against the player's
 * person. The statements leave their results in global script variables, and the tests read those
 * to see what ran. The tables, the variables and the installed request world are global state, so
 * the fixture sets them up and undoes them around each test.
 */
#include "objects/surface_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "exprscript/game_state.h"
#include "objects/object.h"
#include "objects/object_actions.h"
#include "objects/object_variants.h"

namespace surface_actions_test {
namespace {

// "Dig" holds east of x = 5 on the surface named "grass" only; "Never"
// never; "Pick" always. Statements record their variables.
constexpr char kActions[] =
    "class CfgSurfaceActions { class Grass { model = \"Grass\";"
    " class Dig { displayName = \"Dig\"; condition = \"(_pos select 0) > 5 && this == 'grass'"
    " && _name == 'SurfaceAction'\";"
    " statement = \"surfaceRan = _name; surfaceZ = _pos select 1\"; priority = 3.5;"
    " showWindow = 1; hideOnUse = 1; };"
    " class Never { displayName = \"Never\"; condition = \"false\"; statement = \"\"; };"
    " class Pick { displayName = \"Pick\"; condition = \"\";"
    " statement = \"surfaceRan = _name; surfaceZ = -1\"; }; }; };";

// The player's person, and the entity the player's input steps.
class PersonWorld final : public ObjectActionRequestWorld {
 public:
  // Ignores the player number, so a request from any player is checked against this one person.
  Object* PersonOf(int32_t) const override { return person; }
  Object* person = nullptr;
};

Matrix4 At(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

// Puts the person at (6, 0, 10), the point from which the distances in the request test are
// measured.
class SurfaceActionsTest : public testing::Test {
 protected:
  SurfaceActionsTest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(true);
    const std::string text(kActions);
    QIPreprocessedStream in(
        std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    LoadObjectActionTables(config_, nullptr);
    person_->SetTransform(At(Vector3(6, 0, 10)));
    world_.person = person_.Get();
    // The installed world is a member of the fixture, so the earlier one is kept and put back
    // before this one is destroyed.
    previous_ = InstallObjectActionRequestWorld(&world_);
  }
  ~SurfaceActionsTest() override {
    InstallObjectActionRequestWorld(previous_);
    // Both variables go back to nil because they outlive the fixture; otherwise Ran could report
    // an entry that an earlier test ran.
    for (const char* name : {"surfaceRan", "surfaceZ"})
      GlobalGameState().VarSet(name, GameValue(), false, false, nullptr);
    TheObjectActions().Clear();
    TheSurfaceActions().Clear();
    SetLogsSilenced(silenced_);
  }
  // Takes the indices from the packed actions instead of the order of the offers, so a gap left by
  // an entry that was not offered stays visible. An action that cannot be read back fails the test
  // and is skipped.
  std::vector<int32_t> OfferedIndices(const std::string& surface, const Vector3& at) {
    std::vector<ObjectActionOffer> offers;
    GetSurfaceActions(surface, person_.Get(), at, offers);
    std::vector<int32_t> indices;
    for (const ObjectActionOffer& offer : offers) {
      const std::optional<SurfaceActionParams> params = ReadSurfaceAction(offer.offered.action);
      EXPECT_TRUE(params.has_value());
      if (params) indices.push_back(params->index);
    }
    return indices;
  }
  // An empty string means that no statement has set the variable since it was last cleared.
  static std::string Ran() {
    const GameValue value = GlobalGameState().VarGet("surfaceRan", false, nullptr);
    return value.IsNilOrEmpty() ? "" : value.GetData()->GetString().CStr();
  }

  bool silenced_;
  ParamFile config_;
  Ref<Object> person_{new ObjectPlain(nullptr, CreationRecord{0, 8})};
  PersonWorld world_;
  const ObjectActionRequestWorld* previous_ = nullptr;
};

TEST(SurfaceActionParamsTest, ReadBackOnlyFromBytesOfExactlyTheirForm) {
  const InputAction made = MakeSurfaceAction("Grass", 2, Vector3(1.5f, -2, 3));
  EXPECT_EQ(made.type, kSurfaceActionType);
  EXPECT_TRUE(made.target.IsNull());
  // Four bytes of name length, the five letters of "Grass", four bytes of index and three floats
  // of position make 25 bytes, with no terminator after the name.
  ASSERT_EQ(made.params.size(), 4u + 5u + 4u + 12u);
  const std::optional<SurfaceActionParams> read = ReadSurfaceAction(made);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->surface, "Grass");
  EXPECT_EQ(read->index, 2);
  EXPECT_EQ(read->position, Vector3(1.5f, -2, 3));

  struct Case {
    const char* what;
    InputAction action;
  };
  InputAction shorter = made;
  shorter.params.pop_back();
  InputAction longer = made;
  longer.params.push_back(0);
  InputAction longName = made;
  // Overwrites the first and last byte of the length. Read as little-endian, 5 becomes 0x7f0000ff,
  // which is still positive as a signed number but far beyond the bytes present, so a check for
  // negative lengths alone would not catch it.
  longName.params[0] = 0xff;
  longName.params[3] = 0x7f;
  InputAction other = made;
  other.type = kObjectActionType;
  InputAction empty;
  empty.type = kSurfaceActionType;
  for (const Case& c : {Case{"a byte short", shorter}, Case{"a byte over", longer},
                        Case{"a name longer than the bytes", longName},
                        Case{"another type", other}, Case{"no bytes", empty}}) {
    EXPECT_FALSE(ReadSurfaceAction(c.action).has_value()) << c.what;
  }
  EXPECT_FALSE(ReadSurfaceAction(MakeSurfaceAction(std::string(kMaxSurfaceNameLength + 1, 'g'), 0,
                                                   Vector3())).has_value())
      << "a name beyond the cap";
}

TEST_F(SurfaceActionsTest, OffersAreTestedWithTheSurfacesNameAndThePointedPlace) {
  // Entry 1 has the condition "false" and is left out, yet "Pick" keeps its index 2: an index
  // counts the entries of the class, not the offers.
  EXPECT_EQ(OfferedIndices("grass", Vector3(6, 0, 10)), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(OfferedIndices("GRASS", Vector3(6, 0, 10)), (std::vector<int32_t>{0, 2}))
      << "the table is looked up without case, and the name compares without case";
  // The person still stands at x = 6, where "Dig" would hold. Only the pointed place has x = 4,
  // which fails the "> 5" test.
  EXPECT_EQ(OfferedIndices("grass", Vector3(4, 0, 10)), (std::vector<int32_t>{2}))
      << "\"_pos\" is where the player points";
  EXPECT_TRUE(OfferedIndices("sand", Vector3(6, 0, 10)).empty());

  std::vector<ObjectActionOffer> offers;
  GetSurfaceActions("grass", person_.Get(), Vector3(6, 1, 10), offers);
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].offered.action.type, kSurfaceActionType);
  EXPECT_EQ(offers[0].offered.priority, 3.5f);
  EXPECT_TRUE(offers[0].offered.showWindow);
  EXPECT_TRUE(offers[0].offered.hideOnUse);
  EXPECT_EQ(ReadSurfaceAction(offers[0].offered.action)->position, Vector3(6, 1, 10));
  EXPECT_TRUE(GlobalGameState().VarGet("this", false, nullptr).IsNilOrEmpty())
      << "\"this\" is bound for the test only";
}

TEST_F(SurfaceActionsTest, RunningAnEntryGivesItsNameAndPlace) {
  EXPECT_TRUE(ExecuteSurfaceAction(MakeSurfaceAction("Grass", 0, Vector3(6, 0, 12)), person_.Get()));
  EXPECT_EQ(Ran(), "Dig");
  // The statement stores element 1 of "_pos" and gets 12, the z of (6, 0, 12), so scripts see the
  // ground plane first and the height is not the second element.
  EXPECT_EQ(GlobalGameState().VarGet("surfaceZ", false, nullptr).GetScalar(), 12.0f);
  // The class has entries 0 to 2, so these are the first index past the end and a negative one.
  for (const int32_t index : {3, -1}) {
    EXPECT_FALSE(ExecuteSurfaceAction(MakeSurfaceAction("Grass", index, Vector3()), person_.Get()))
        << index;
  }
  EXPECT_FALSE(ExecuteSurfaceAction(MakeSurfaceAction("Sand", 0, Vector3()), person_.Get()));
}

TEST_F(SurfaceActionsTest, APlayersRequestRunsOnlyNearThePersonOnFootWhileItHolds) {
  // Stands for the vehicle: the actor handed to Start is then not the person that PersonOf
  // returns, which is how riding shows up here.
  Ref<Object> car(new ObjectPlain(nullptr, CreationRecord{0, 9}));
  InputAction malformed = MakeSurfaceAction("Grass", 2, Vector3(6, 0, 10));
  malformed.params.pop_back();
  struct Case {
    const char* what;
    InputAction action;
    Object* actor;
    const char* ran;
  };
  // Most refusals use "Pick", whose condition always holds, so that something other than the
  // condition must refuse them. The first case lies 5 higher than the person but only about 1.41
  // away on the ground and runs, while 2.5 along the ground is refused, so height does not count
  // like ground distance. At x = 4.5 the place is only 1.5 away, so there the condition refuses.
  // NaN has its own case because every ordered comparison with it is false, and a plain "too far"
  // test would let it through.
  const Case cases[] = {
      {"beside the person", MakeSurfaceAction("Grass", 0, Vector3(7, 5, 11)), person_.Get(),
       "Dig"},
      {"2.5 m away", MakeSurfaceAction("Grass", 2, Vector3(6, 0, 12.5f)), person_.Get(), ""},
      {"not a number", MakeSurfaceAction("Grass", 2, Vector3(NAN, 0, 10)), person_.Get(), ""},
      {"condition false now", MakeSurfaceAction("Grass", 1, Vector3(6, 0, 10)), person_.Get(), ""},
      {"condition false at the place", MakeSurfaceAction("Grass", 0, Vector3(4.5f, 0, 10)),
       person_.Get(), ""},
      {"beyond the list", MakeSurfaceAction("Grass", 3, Vector3(6, 0, 10)), person_.Get(), ""},
      {"an unknown surface", MakeSurfaceAction("Sand", 0, Vector3(6, 0, 10)), person_.Get(), ""},
      {"malformed", malformed, person_.Get(), ""},
      {"riding in a car", MakeSurfaceAction("Grass", 2, Vector3(6, 0, 10)), car.Get(), ""},
      {"on foot, always offered", MakeSurfaceAction("Grass", 2, Vector3(6, 0, 10)), person_.Get(),
       "Pick"},
  };
  // One object serves all the cases, so its count of refusals adds up from case to case and must
  // stay unchanged when a request runs.
  ObjectActionRequests requests;
  int64_t refused = 0;
  for (const Case& c : cases) {
    // Cleared before each request, so a refused case cannot pass or fail on the name left by the
    // case before it.
    GlobalGameState().VarSet("surfaceRan", GameValue(), false, false, nullptr);
    const bool runs = c.ran[0] != '\0';
    EXPECT_EQ(requests.Start(4, c.action, c.actor), runs) << c.what;
    refused += runs ? 0 : 1;
    EXPECT_EQ(requests.Refused(), refused) << c.what;
    EXPECT_EQ(Ran(), c.ran) << c.what;
  }
}

}  // namespace
}  // namespace surface_actions_test
