// A swing of the sample's hammer over a landscape: the blade line between
// the hammer's "MeleeRangeStart" and "MeleeRangeEnd" points, carried by the
// sample survivor's hands proxy, is swept between two frames and strikes
// what lies across its travel, once per swing; the lines report the faces
// they meet with their real normals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/matrix3.h"
#include "entities/proxy_objects.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/actions/man_action_steps.h"
#include "game/characters/simulation/melee_sweep.h"
#include "game/inventory/close_range_pars.h"
#include "game/inventory/inventory_item_type.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "landscape/object_list.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "objects/object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/game/weapons/ammunition/ammo_fixture.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace man_melee_hammer_test {
namespace {

using man_test::TestMan;

// The swinging character, the world's own player when the test says so.
class SwingingMan final : public Man {
 public:
  explicit SwingingMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  bool IsWorldPlayer() const override { return worldPlayer; }
  bool worldPlayer = false;
};

// The character steps as they are, with the play requests sent to the
// other machines written down.
class SentPlayRequests final : public ManActionSteps {
 public:
  SentPlayRequests() : previous_(InstallManActionSteps(this)) {}
  ~SentPlayRequests() override { InstallManActionSteps(previous_); }
  void SendPlayRequest(Man&, const RString& action, int32_t function, bool) override {
    sent.push_back(std::string(action.CStr()) + " " + std::to_string(function));
  }
  std::vector<std::string> sent;

 private:
  ManActionSteps* previous_;
};

class HammerServer final : public ObjectNetwork {
 public:
  HammerServer() { InstallObjectNetwork(this); }
  ~HammerServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

constexpr const char* kHammerHandsProxy = R"(
  class Proxyhands { scope = 1; simulation = "proxyinventory"; model = ""; inventorySlot = "hands"; };)";
constexpr int kHammerCells = 32;
constexpr float kHammerCell = 10.0f;

class ManMeleeHammerTest : public man_type_test::ManTypeTest {
 protected:
  ManMeleeHammerTest() : previousAmmo_(InstallAmmoTypeMaker(nullptr)) {
    InstallAmmunition();
    RegisterInventoryItemTypes();
    std::string characters = vorn::test::ReadSourceFile("data/sample/models/config.cpp");
    const std::string proxies = "class CfgNonAIVehicles\n{";
    const size_t at = characters.find(proxies);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) characters.insert(at + proxies.size(), kHammerHandsProxy);
    // The sample hammer's blow hits as the sample round does.
    EXPECT_NE(characters.find("ammo = \"SampleBullet\";"), std::string::npos);
    // The survivor's standing moves answer the hit reaction with the
    // salute gesture.
    const size_t moves = characters.find("class CfgMovesHumanSample");
    EXPECT_NE(moves, std::string::npos);
    if (moves != std::string::npos) {
      // The action table and the empty action map name it.
      const std::string plain = "Salute = \"\";";
      size_t at = moves;
      for (int i = 0; i < 2; ++i) {
        at = characters.find(plain, at);
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos) break;
        at += plain.size();
        characters.insert(at, " BaseballAttackHit = \"\";");
      }
      const std::string gesture = "Salute[] = {\"GestureSalute\", \"gesture\"};";
      const size_t stand = characters.find(gesture, moves);
      EXPECT_NE(stand, std::string::npos);
      if (stand != std::string::npos) {
        characters.insert(stand + gesture.size(), " BaseballAttackHit[] = {\"GestureSalute\", \"gesture\"};");
      }
    }
    const std::string weapons = vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp");
    entities_test::ParseConfig(global_.Config(), vorn::test::WithoutLineComments(characters + "\n" + weapons));
    bank_.SetConfig(&global_.Config());
    EnterModel("hammer.json", "structures\\hammer.p3d");
    EnterModel("crate.json", "test\\melee_crate.p3d", R"({"min": [-0.4, 0.0, -0.3], "max": [0.4, 0.6, 0.3])");
    EnterSurvivorWithHands();
    StartServerLandscape();
    Landscape& landscape = *ServerLandscape();
    EXPECT_TRUE(landscape.SetDimensions(kHammerCells, kHammerCells, kHammerCells, kHammerCells, kHammerCell));
    for (int z = 0; z < kHammerCells; ++z) {
      for (int x = 0; x < kHammerCells; ++x) landscape.GetScenery().SetHeight(x, z, 0.0f);
    }
  }
  ~ManMeleeHammerTest() override {
    if (man_) man_->SetItemInHands(nullptr);
    hammer_.Free();
    man_.Free();
    target_.Free();
    crate_.Free();
    StopServerLandscape();
    bank_.ReleaseCache();
    bank_.Clear();
    GVehicleTypeBank().ReleaseCache();
    GVehicleTypeBank().Clear();
    GShapeBank().ClearCaches();
    InstallAmmoTypeMaker(previousAmmo_);
  }

  // A blow is tested against the fire geometry: the test's crate and
  // survivor get one box of it over their body.
  static std::string WithFireBox(std::string json, const char* box) {
    const std::string levels = "\"levels\": [";
    const size_t at = json.find(levels);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) {
      json.insert(at + levels.size(),
                  std::string(R"({"resolution": "firegeometry", "boxes": [)") + box + R"(, "selection": "component01"}]},)");
    }
    return json;
  }

  void EnterModel(const char* file, std::string key, const char* fireBox = nullptr) {
    std::string json = vorn::test::ReadSourceFile(std::string("data/sample/models/") + file);
    if (fireBox != nullptr) json = WithFireBox(json, fireBox);
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, key.c_str(), error);
    ASSERT_TRUE(model) << error;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    model->bankName = InternedString(key.c_str());
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
  }
  // The survivor as the sample describes it, with a hands proxy at the
  // right hand.
  void EnterSurvivorWithHands() {
    const std::string folder = (vorn::test::SourceTree() / "data/sample/models").string();
    std::string json = vorn::test::ReadSourceFile("data/sample/models/survivor_sample.json");
    const std::string memory = "\"resolution\": \"memory\",";
    const size_t at = json.find(memory);
    ASSERT_NE(at, std::string::npos);
    json.insert(at + memory.size(), R"( "proxies": [{"name": "hands", "position": [-0.78, 1.45, 0.1]}],)");
    json = WithFireBox(json, R"({"min": [-0.3, 0.0, -0.2], "max": [0.3, 1.8, 0.2])");
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, "structures\\survivor_sample.p3d", error, folder);
    ASSERT_TRUE(model) << error;
    model->bankName = InternedString("structures\\survivor_sample.p3d");
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
  }

  // The survivor holding the hammer, its attack started: the melee state
  // switched on, the hammer's blade taken and the swing's move running.
  void SwingHammer(const Matrix4& at) {
    type_ = static_cast<ManType*>(BoundType("SurvivorSoldier_Sample"));
    ASSERT_NE(type_, nullptr);
    ASSERT_GE(type_->handsProxyIndex, 0);
    man_ = Ref<SwingingMan>(new SwingingMan(*type_));
    ManVisualState& state = man_->ManState();
    state.movesState.primary.move = type_->moveType->GetMoveId("Stand");
    state.movesState.primaryFactor = 1.0f;
    auto* const hammerType = dynamic_cast<InventoryItemType*>(bank_.New("Hammer"));
    ASSERT_NE(hammerType, nullptr);
    ASSERT_NE(hammerType->CloseRange(), nullptr);
    ASSERT_TRUE(hammerType->CloseRange()->ammo) << "the test's hammer hits with the sample round";
    hammer_ = Ref<Object>(hammerType->CreateEntity(false));
    auto* const hammer = dynamic_cast<EntityAI*>(hammer_.Get());
    ASSERT_NE(hammer, nullptr);
    man_->SetItemInHands(hammer);
    state.SetTransform(at);
    man_->SetCloseRangeState(2);
    CurrentManActionSteps().TakeMeleeWeapon(*man_, hammer);
    ASSERT_GE(man_->meleeRangeStartPoint, 0);
    ASSERT_GE(man_->meleeProxyIndex, 0) << "the hands proxy carries the blade";
    auto* const swing = new ActionContextCloseRange();
    swing->function = context_function::kMeleeStart;
    swing->man = ManLink(man_.Get());
    state.movesState.primary.context = Ref<ActionContextBase>(swing);
    man_->closeRangePhase = 0;
  }
  // One frame of the swing with the survivor at that place.
  void Frame(const Matrix4& at) {
    man_->ManState().SetTransform(at);
    man_->MeleeAttackHit();
  }

  // A survivor as the target, in the landscape, the middle of its body at
  // that point.
  TestMan& Target(const Vector3& body) {
    target_ = Ref<TestMan>(new TestMan(*type_));
    const LODShape& model = *target_->GetShape();
    const Shape& fire = *model.LevelShape(model.fireGeometryLevel);
    Matrix4 frame = kIdentityMatrix4;
    frame.position = body - (fire.BoxMinimum() + fire.BoxMaximum()) * 0.5f;
    target_->ManState().SetTransform(frame);
    ServerLandscape()->AddObject(*target_, nullptr, nullptr, false);
    RefreshCellBounds();
    return *target_;
  }
  Object& Crate(const Vector3& at) {
    crate_ = ServerLandscape()->CreateObjectFromShape(at, 0.0f, GShapeBank().New("test\\melee_crate.p3d", 2));
    EXPECT_TRUE(crate_);
    RefreshCellBounds();
    return *crate_;
  }
  // The static objects' bounds of every cell take the objects added.
  static void RefreshCellBounds() {
    Landscape& landscape = *ServerLandscape();
    for (int z = 0; z < kHammerCells; ++z) {
      for (int x = 0; x < kHammerCells; ++x) {
        if (ObjectListFull* const list = landscape._objectGrid.Get(x, z)) list->RecomputeBounds();
      }
    }
  }

  // Where the swinger stands so that the hammer's blade is held 1.2 m over
  // the flat ground; the swing is started there.
  Vector3 SwingOrigin() {
    const Vector3 ground(150.0f, 0.0f, 150.0f);
    SwingHammer(At(ground));
    if (man_.Get() == nullptr) return ground;
    man_->MeleeAttackHit();
    const float bladeY = (man_->meleeLastStart.y + man_->meleeLastEnd.y) * 0.5f;
    const Vector3 origin = ground + Vector3(0.0f, 1.2f - bladeY, 0.0f);
    man_->SetCloseRangeState(2);
    man_->ManState().SetTransform(At(origin));
    return origin;
  }
  static Matrix4 At(const Vector3& position) {
    Matrix4 frame = kIdentityMatrix4;
    frame.position = position;
    return frame;
  }

  HammerServer server_;
  AmmoTypeMaker previousAmmo_;
  ManType* type_ = nullptr;
  Ref<SwingingMan> man_;
  Ref<TestMan> target_;
  Ref<Object> hammer_;
  Ref<Object> crate_;
};

// The blade's line in the world with the survivor at the origin.
struct BladeLine {
  Vector3 start;
  Vector3 end;
  Vector3 Middle() const { return (start + end) * 0.5f; }
};

TEST_F(ManMeleeHammerTest, ASwingAcrossACharacterDamagesItOnceAndEndsTheSwing) {
  const Vector3 origin = SwingOrigin();
  ASSERT_NE(man_.Get(), nullptr);
  Frame(At(origin));
  const BladeLine blade{man_->meleeLastStart, man_->meleeLastEnd};
  EXPECT_EQ(man_->closeRangePhase, 0) << "nothing across the first frame's blade";

  // The target's body a metre to the side of the blade: the swing's travel
  // crosses it.
  TestMan& target = Target(blade.Middle() + Vector3(1.0f, 0.0f, 0.0f));
  ASSERT_EQ(target.GetDamage(), 0.0f);
  Frame(At(origin + Vector3(2.0f, 0.0f, 0.0f)));
  const float damage = target.GetDamage();
  EXPECT_GT(damage, 0.0f) << "the blade's travel between the frames met the target";
  EXPECT_EQ(man_->closeRangePhase, 2);

  // Back across the target in the same swing: no second hit.
  Frame(At(origin));
  EXPECT_EQ(target.GetDamage(), damage);
}

// The hammer's hit plays the hit reaction; the world's own player's is
// also sent to the other machines, a character the server steers is not.
TEST_F(ManMeleeHammerTest, AHitPlaysTheHitReactionAndTheWorldPlayersIsSentToTheOthers) {
  for (const bool worldPlayer : {false, true}) {
    SCOPED_TRACE(worldPlayer);
    SentPlayRequests requests;
    const Vector3 origin = SwingOrigin();
    ASSERT_NE(man_.Get(), nullptr);
    man_->worldPlayer = worldPlayer;
    Frame(At(origin));
    const BladeLine blade{man_->meleeLastStart, man_->meleeLastEnd};
    Target(blade.Middle() + Vector3(1.0f, 0.0f, 0.0f));
    ASSERT_FALSE(man_->IsActionInProgress(context_function::kMeleeHit, false));
    Frame(At(origin + Vector3(2.0f, 0.0f, 0.0f)));
    ASSERT_EQ(man_->closeRangePhase, 2);
    EXPECT_TRUE(man_->IsActionInProgress(context_function::kMeleeHit, false)) << "the hit reaction is queued";
    const std::vector<std::string> sent =
        worldPlayer ? std::vector<std::string>{"BaseballAttackHit " + std::to_string(context_function::kMeleeHit)}
                    : std::vector<std::string>{};
    EXPECT_EQ(requests.sent, sent);
    man_->SetItemInHands(nullptr);
  }
}

TEST_F(ManMeleeHammerTest, ASwingPastEverythingStrikesNothingAndTheGroundAloneIsNoHit) {
  const Vector3 origin = SwingOrigin();
  ASSERT_NE(man_.Get(), nullptr);
  Frame(At(origin));
  const BladeLine blade{man_->meleeLastStart, man_->meleeLastEnd};
  TestMan& target = Target(blade.Middle() + Vector3(0.0f, 0.0f, 6.0f));
  // A swing to the side, well clear of the target.
  Frame(At(origin + Vector3(1.5f, 0.0f, 0.0f)));
  EXPECT_EQ(target.GetDamage(), 0.0f);
  EXPECT_EQ(man_->closeRangePhase, 0);

  // The blade driven down through the ground: a ground-only line, which
  // counts for the swing but is no hit.
  Frame(At(origin + Vector3(1.5f, -blade.Middle().y - 0.3f, 0.0f)));
  EXPECT_TRUE(man_->meleeHitGroundOnly);
  EXPECT_EQ(man_->closeRangePhase, 0);
  EXPECT_EQ(target.GetDamage(), 0.0f);
}

TEST_F(ManMeleeHammerTest, AHammerTakenFromTheHandsMidSwingStrikesNothing) {
  const Vector3 origin = SwingOrigin();
  ASSERT_NE(man_.Get(), nullptr);
  Frame(At(origin));
  const BladeLine blade{man_->meleeLastStart, man_->meleeLastEnd};
  TestMan& target = Target(blade.Middle() + Vector3(1.0f, 0.0f, 0.0f));
  // The hammer left the hands: the sweep stops.
  man_->SetItemInHands(nullptr);
  Frame(At(origin + Vector3(2.0f, 0.0f, 0.0f)));
  EXPECT_EQ(target.GetDamage(), 0.0f);
  EXPECT_EQ(man_->closeRangePhase, 0);
}

// What a single line meets: the faces with their outward normals, the
// ground where the line is clipped, and never the swinging character.
TEST_F(ManMeleeHammerTest, ALineReportsTheFaceItEntersAndIsClippedAtTheGround) {
  SwingHammer(At(Vector3(100.0f, 0.0f, 100.0f)));
  ASSERT_NE(man_.Get(), nullptr);
  Object& crate = Crate(Vector3(150.0f, 0.0f, 150.0f));
  const Landscape& landscape = *ServerLandscape();
  struct Case {
    const char* name;
    melee_sweep::Segment line;
    bool crateMet;
    Vector3 crateNormal;
    bool groundMet;
  };
  const Case cases[] = {
      {"from the west into the crate's side", {{149.0f, 0.3f, 150.0f}, {151.0f, 0.3f, 150.0f}}, true, {-1, 0, 0}, false},
      {"from the east", {{151.0f, 0.3f, 150.0f}, {149.0f, 0.3f, 150.0f}}, true, {1, 0, 0}, false},
      {"down onto the lid and on to the ground", {{150.0f, 2.0f, 150.0f}, {150.0f, -1.0f, 150.0f}}, true, {0, 1, 0},
       true},
      {"into the ground beside the crate", {{155.0f, 1.0f, 155.0f}, {155.0f, -1.0f, 155.0f}}, false, {}, true},
      {"through the air", {{155.0f, 1.0f, 155.0f}, {156.0f, 1.0f, 155.0f}}, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<melee_sweep::LineContact> contacts =
        melee_sweep::LineContacts(landscape, *man_, hammer_.Get(), c.line);
    bool crateMet = false;
    bool groundMet = false;
    for (const melee_sweep::LineContact& contact : contacts) {
      if (contact.ground) {
        groundMet = true;
        EXPECT_NEAR(contact.position.y, 0.0f, 1e-3f);
        EXPECT_NEAR(contact.normal.y, 1.0f, 1e-4f) << "the flat ground faces up";
        EXPECT_EQ(contact.component, -1);
        continue;
      }
      EXPECT_EQ(contact.object, &crate);
      EXPECT_FALSE(contact.person);
      crateMet = true;
      EXPECT_NEAR(contact.normal.x, c.crateNormal.x, 1e-4f);
      EXPECT_NEAR(contact.normal.y, c.crateNormal.y, 1e-4f);
      EXPECT_NEAR(contact.normal.z, c.crateNormal.z, 1e-4f);
    }
    EXPECT_EQ(crateMet, c.crateMet);
    EXPECT_EQ(groundMet, c.groundMet);
  }
}

}  // namespace
}  // namespace man_melee_hammer_test
