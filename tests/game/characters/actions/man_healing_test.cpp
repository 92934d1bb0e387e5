// Healing between two characters: a script that takes the heal over moves
// nobody; otherwise the actor turns to the patient, the patient stands 1 m
// in front of it and both play their parts. The server offers a heal only
// to a living character within 3 m that is not healing already, and
// performs nothing else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_user_actions.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/actions/man_actions_fixture.h"

namespace man_healing_test {
namespace {

class HealingMan final : public Man {
 public:
  explicit HealingMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  // Notes whether a heal (true) or first aid (false) was asked, then answers as the test has set
  // it. A true answer tells the caller that the script does the work.
  bool HandleHeal(Man&, bool heal) override {
    asked.push_back(heal);
    return scriptTakesOver;
  }
  bool scriptTakesOver = false;
  std::vector<bool> asked;
};

class ManHealingTest : public man_type_test::ManTypeTest {
 protected:
  ManHealingTest() {
    // Both parts start from "Stand", the move each character is reset to, so either can be queued
    // directly.
    moveMembers = R"(transitionsSimple[] = {"Stand", "MedicMove", 1, "Stand", "TreatedMove", 1};)";
    moveActionMaps = R"(
      class StandActions: NoActions { upDegree = 10; Default = "Stand"; Medic = "MedicMove";
                                      Treated = "TreatedMove"; };)";
    const std::string text =
        "class CfgVehicles {" + std::string(man_type_test::kManBase) + "class Plain: ManBase {};};" +
        man_moves_test::ManMovesClassText(R"(class Stand: Default { Actions = "StandActions"; };
               class MedicMove: Default { Actions = "StandActions"; };
               class TreatedMove: Default { Actions = "StandActions"; };)",
                                          moveMembers, "TestMoves",
                                          R"(Stop = ""; Default = ""; Die = ""; Medic = ""; Treated = "";)",
                                          moveActionMaps);
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
    ManType& type = *static_cast<ManType*>(BoundType("Plain"));
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    // The two stand 2 m apart along x, within the 3 m reach, and both face +z, so a turn toward
    // the other shows in the x direction.
    medic_ = Make(type, Vector3(0, 0, 0));
    patient_ = Make(type, Vector3(2, 0, 0));
  }
  ~ManHealingTest() override {
    // The characters go while the server switch and the banks are still there.
    medic_.Free();
    patient_.Free();
  }
  Ref<HealingMan> Make(ManType& type, const Vector3& at) {
    Ref<HealingMan> man(new HealingMan(type));
    // Starts the character in "Stand" with an empty queue, which the -1 checks on the last queued
    // move rely on.
    man->movesLayer.Reset(man->ManState().movesState, *type.moveType, MoveRequest(type.moveType->GetMoveId("Stand")));
    Matrix4 frame = kIdentityMatrix4;
    frame.position = at;
    man->Move(frame);
    return man;
  }
  int32_t Id(const char* name) const { return medic_->Type().moveType->GetMoveId(name); }
  // The move queued last, or -1 when nothing is queued.
  int32_t Heading(const HealingMan& man) const { return man.movesLayer.GetLastQueuedMove(); }

  man_actions_test::ServerSwitch server_;
  Ref<HealingMan> medic_;
  Ref<HealingMan> patient_;
};

TEST_F(ManHealingTest, AHealAScriptTakesOverMovesNobodyAndPlaysNothing) {
  patient_->scriptTakesOver = true;
  const Ref<Action> heal(new ActionBasic(action_type::kHealSoldier, patient_.Get()));
  EXPECT_TRUE(medic_->HealTarget(*heal));
  // The patient's script is asked, not the medic's, and exactly once.
  EXPECT_EQ(patient_->asked, std::vector<bool>{true});
  EXPECT_EQ(patient_->ManState().Position().x, 2.0f);
  EXPECT_EQ(medic_->ManState().Orientation().Direction().z, 1.0f) << "the medic did not turn";
  EXPECT_EQ(Heading(*medic_), -1);
  EXPECT_EQ(Heading(*patient_), -1);
  EXPECT_EQ(medic_->ActivityCount(), 0);
}

TEST_F(ManHealingTest, AHealPlacesThePatientInFrontAndBothPlayTheirParts) {
  const Ref<Action> heal(new ActionBasic(action_type::kHealSoldier, patient_.Get()));
  EXPECT_TRUE(medic_->HealTarget(*heal));
  // The medic faces the patient (+x); the patient stands 1 m in front,
  // facing back.
  EXPECT_NEAR(medic_->ManState().Orientation().Direction().x, 1.0f, 1e-5f);
  // The patient is moved from x = 2 to x = 1, which is 1 m from the medic at the origin.
  EXPECT_NEAR(patient_->ManState().Position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(patient_->ManState().Orientation().Direction().x, -1.0f, 1e-5f);
  EXPECT_EQ(Heading(*medic_), Id("MedicMove"));
  EXPECT_EQ(Heading(*patient_), Id("TreatedMove"));
  EXPECT_EQ(medic_->ActivityCount(), 1) << "the user action runs as the medic's activity";
  EXPECT_GT(patient_->fallDamageGraceUntil, world_.gameTime) << "being set down is no fall";

  // First aid only asks the patient's script.
  const Ref<Action> aid(new ActionBasic(man_healing_action::kFirstAid, patient_.Get()));
  // The heal above has already left a true in the list; clearing it lets the next check see the
  // first aid question alone.
  patient_->asked.clear();
  // The false result reports that no script took over; the patient was still asked.
  EXPECT_FALSE(medic_->FirstAidTarget(*aid));
  EXPECT_EQ(patient_->asked, std::vector<bool>{false});
}

TEST_F(ManHealingTest, TheServerOffersAndPerformsAHealOnlyWithinItsRules) {
  // Collects the offered types in the order they arrive, so the comparison with the expected pair
  // also fixes their order.
  auto offered = [&](EntityAI* person) {
    std::vector<int32_t> types;
    patient_->GetActions([&](UIAction entry) { types.push_back(entry.action->Type()); }, person);
    return types;
  };
  const std::vector<int32_t> healing{action_type::kHealSoldier, man_healing_action::kFirstAid};
  EXPECT_EQ(offered(medic_.Get()), healing) << "2 m away";
  EXPECT_TRUE(offered(patient_.Get()).empty()) << "nobody heals himself";
  Matrix4 far = kIdentityMatrix4;
  // The patient is still at x = 2, so this puts the medic 3.5 m away, just outside the reach.
  far.position = Vector3(5.5f, 0, 0);
  medic_->Move(far);
  EXPECT_TRUE(offered(medic_.Get()).empty()) << "3.5 m away";

  // A request from beyond the reach is performed as nothing.
  const Ref<Action> heal(new ActionBasic(action_type::kHealSoldier, patient_.Get()));
  // The action is performed on the patient with the medic as the actor. The rules are checked
  // again here, so a request that was never offered has no effect.
  patient_->PerformAction(*heal, medic_.Get());
  EXPECT_EQ(Heading(*medic_), -1);
  // Back to 1 m, so distance cannot be the reason for the next refusals; only the medic's death is
  // left.
  far.position = Vector3(1, 0, 0);
  medic_->Move(far);
  medic_->SetDamageRaw(1.0f);
  EXPECT_TRUE(offered(medic_.Get()).empty()) << "a dead medic";
  patient_->PerformAction(*heal, medic_.Get());
  EXPECT_EQ(Heading(*medic_), -1);
  // Undoing the damage makes the medic living again, and the same request now goes through.
  medic_->SetDamageRaw(0.0f);
  patient_->PerformAction(*heal, medic_.Get());
  EXPECT_EQ(Heading(*medic_), Id("MedicMove")) << "within the rules";
  // The two are still within reach and both alive, so the missing offer comes from the heal under
  // way.
  EXPECT_TRUE(offered(medic_.Get()).empty()) << "not while healing already";
  EXPECT_TRUE(TheActionTypes().Knows(action_type::kHealSoldier));
}

}  // namespace
}  // namespace man_healing_test
