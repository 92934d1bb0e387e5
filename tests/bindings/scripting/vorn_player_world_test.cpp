// The player character among the World's neighbours: a moving object's
// collision pass that leaves persons out still meets a player character,
// and a player placed by the World's own placements (a body loaded from
// the character store, a script's createVehicle) steps on from where it
// was placed, facing as placed, rather than from the record of its last
// full step; one made by createVehicle lies on the ground as its place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/inventory_location.h"
#include "game/characters/animphys/anim_phys_human_commands.h"
#include "game/characters/human/human_temp.h"
#include "game/characters/player/vorn_player.h"
#include "landscape/landscape.h"
#include "missions/vehicle_creation.h"
#include "objects/collision_buffer.h"
#include "objects/object_network.h"
#include "persistence/loaded_character_bodies.h"
#include "src/base_world/base_world.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "world/world.h"

namespace vorn_player_world_test {
namespace {

constexpr const char* kWorldPlayerClasses = R"(
    class WorldPlayer: ManBase { simulation = "vornplayer"; model = "test\world_player";
      class ZRNAnimSys { graphName = "player.agr"; startNode = "Player"; defaultInstance = "Anims/human/player.asi";
                         meshObject = "meshes/figure.xob"; }; };
)";

class PlacingServer final : public ObjectNetwork {
 public:
  PlacingServer() { InstallObjectNetwork(this); }
  ~PlacingServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// Counts the pair tests it is asked, and answers them as its class does.
template <class Character>
class PairCounted final : public Character {
 public:
  using Character::Character;
  void CollideWithProbe(CollisionBuffer& result, const Object::CollisionProbe& probe, const ObjectVisualState& state,
                        bool passThrough) const override {
    ++pairs;
    Character::CollideWithProbe(result, probe, state, passThrough);
  }
  mutable int pairs = 0;
};

// The running World's creation, making the test's player for any type.
class PlayerCreation final : public missions::VehicleCreationWorld {
 public:
  explicit PlayerCreation(Object& made) : made_(made) {}
  // The test holds the made character; the World's list takes its own
  // reference.
  Object* Create(const char*) override { return &made_; }
  void Discard(Object& entity) override { running_.Discard(entity); }
  float SurfaceHeight(float x, float z) override { return running_.SurfaceHeight(x, z); }
  Kind KindOf(Object& entity) override { return running_.KindOf(entity); }
  bool IsInventoryItem(Object& entity) override { return running_.IsInventoryItem(entity); }
  bool IsLightAI(Object& entity) override { return running_.IsLightAI(entity); }
  bool IsTransportWithoutModel(Object& entity) override { return running_.IsTransportWithoutModel(entity); }
  bool HasBrain(Object& entity) override { return running_.HasBrain(entity); }
  bool IsItemOrStatic(Object& entity) override { return running_.IsItemOrStatic(entity); }
  bool IsAir(Object& entity) override { return running_.IsAir(entity); }
  void PlaceOnSurface(Object& entity, Matrix4& transform) override { running_.PlaceOnSurface(entity, transform); }
  void SetTransform(Object& entity, const Matrix4& transform) override { running_.SetTransform(entity, transform); }
  float StartFlight(Object& entity) override { return running_.StartFlight(entity); }
  void CreateAIAgent(Object& entity) override { running_.CreateAIAgent(entity); }
  void InitPlacement(Object& entity, const Matrix4& transform) override { running_.InitPlacement(entity, transform); }
  void SendEngineEvent2(Object& entity) override { running_.SendEngineEvent2(entity); }
  void RaiseInit(Object& entity) override { running_.RaiseInit(entity); }
  void SetGroundLocation(Object& entity, const Matrix4& transform) override {
    running_.SetGroundLocation(entity, transform);
  }
  void AddSlowVehicle(Object& entity) override { running_.AddSlowVehicle(entity); }
  void SetStatic(Object& entity, bool on) override { running_.SetStatic(entity, on); }
  void AddVehicle(Object& entity) override { running_.AddVehicle(entity); }
  void AddFastVehicle(Object& entity) override { running_.AddFastVehicle(entity); }
  void AddParticleSource(Object& entity) override { running_.AddParticleSource(entity); }
  void AddAnimal(Object& entity) override { running_.AddAnimal(entity); }
  bool Multiplayer() override { return false; }
  void AnnounceInList(Object& entity, int32_t list) override { running_.AnnounceInList(entity, list); }
  void AnnounceByClass(Object& entity, int32_t number) override { running_.AnnounceByClass(entity, number); }
  bool AffectsNavMesh(Object&) override { return false; }
  void UpdateNavMeshAround(Object&) override {}

 private:
  Object& made_;
  missions::WorldVehicleCreation running_;
};

struct WorldPlayerScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

class VornPlayerWorldTest : protected WorldPlayerScene, public man_type_test::ManTypeTest {
 protected:
  VornPlayerWorldTest() {
    EXPECT_TRUE(scene.LoadPlayerType(warm));
    EnterSurvivorModel("test\\world_player");
    UseMen(kWorldPlayerClasses);
  }
  ~VornPlayerWorldTest() override {
    world_.Vehicles().Clear();
    if (landscape_) zrn::ForgetWorld(landscape_.get());
  }

  HumanType& Type() { return *static_cast<HumanType*>(BoundType("WorldPlayer")); }
  // With a move command as its main command, whose state the record holds.
  template <class Character>
  Ref<Character> Make(float x) {
    Ref<Character> made(new Character(Type(), true, CreationRecord{}, nullptr));
    moves_.push_back(std::make_unique<gamelib::AnimPhysCommandHumanMove>(made->Agent()));
    made->Agent()->SetMainCommand(moves_.back().get());
    made->SetTransform(At(x, 0.0f));
    return made;
  }
  static Matrix4 At(float x, float z) {
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(x, 0.0f, z);
    return placed;
  }
  // The character's place and its agent's after an animation-only World
  // pass and then an input step: the input step would replay the record
  // of the full step before the placement, were the placement not the
  // agent's too.
  static void StepOn(VornPlayer& player) {
    player.SimulateStep(kDt, 0);
    player.SimulateStep();
  }
  static void ExpectAt(const VornPlayer& player, const Vector3& placed, const char* how) {
    EXPECT_NEAR(player.GetTransform().position.x, placed.x, 1.0f) << how;
    EXPECT_NEAR(player.GetTransform().position.z, placed.z, 1.0f) << how;
    Matrix4 agent;
    player.Agent()->GetTransform(agent);
    EXPECT_NEAR(agent.position.x, placed.x, 1.0f) << how;
    EXPECT_NEAR(agent.position.z, placed.z, 1.0f) << how;
  }

  static constexpr float kDt = 1.0f / 60.0f;
  PlacingServer server_;
  World world_{nullptr, false};
  LandscapeHandle landscape_;
  std::vector<std::unique_ptr<gamelib::AnimPhysCommandHumanMove>> moves_;
};

TEST_F(VornPlayerWorldTest, AMovingObjectsPassOverMovablesMeetsAPlayerCharacterButNoOtherPerson) {
  landscape_ = CreateLandscape(nullptr, nullptr);
  ASSERT_TRUE(landscape_->SetDimensions(32, 32, 32, 32, 50.0f));
  const Ref<PairCounted<VornPlayer>> player = Make<PairCounted<VornPlayer>>(410.0f);
  Ref<PairCounted<HumanTemp>> person(new PairCounted<HumanTemp>(Type(), true, CreationRecord{}));
  person->SetTransform(At(411.0f, 0.0f));
  // Another character walking into both.
  const Ref<VornPlayer> mover = Make<VornPlayer>(410.5f);
  ASSERT_TRUE(player->IsPlayerCharacter());
  ASSERT_FALSE(player->HasActivePhysics()) << "its controller is kinematic";
  for (const bool movableOnly : {true, false}) {
    player->pairs = 0;
    person->pairs = 0;
    CollisionBuffer result;
    const Object::CollisionProbe probe = mover->MakeCollisionProbe(mover->GetVisualState());
    landscape_->TestObjectCollision(result, *player, probe, 0.0f, movableOnly, false);
    landscape_->TestObjectCollision(result, *person, probe, 0.0f, movableOnly, false);
    EXPECT_EQ(player->pairs, 1) << "movable only: " << movableOnly;
    EXPECT_EQ(person->pairs, movableOnly ? 0 : 1) << "movable only: " << movableOnly;
  }
  // Nor does the character meet itself.
  CollisionBuffer own;
  landscape_->TestObjectCollision(own, *player, player->MakeCollisionProbe(player->GetVisualState()), 0.0f, true,
                                  false);
  EXPECT_EQ(player->pairs, 1);
}

TEST_F(VornPlayerWorldTest, ABodyLoadedFromTheCharacterStoreStepsOnFromWhereItWasStored) {
  ASSERT_EQ(GetWorld(), &world_);
  const Ref<VornPlayer> player = Make<VornPlayer>(0.0f);
  player->SimulateStep();  // a full step at the origin, recorded
  // Stored facing a radian away from where its input's heading stands.
  Matrix4 stored = At(40.0f, 3.0f);
  stored.orientation.SetRotationY(1.0f);
  TheLoadedCharacterBodies().Enter(*player, stored);
  ASSERT_EQ(world_.Vehicles()[EntitiesDistributed::kVisibleNear].Size(), 1);
  StepOn(*player);
  ExpectAt(*player, stored.position, "loaded");
  const Vector3 facing = player->GetTransform().orientation.Direction();
  EXPECT_NEAR(facing.x, stored.orientation.Direction().x, 1e-4f) << "loaded facing as stored";
  EXPECT_NEAR(facing.z, stored.orientation.Direction().z, 1e-4f) << "loaded facing as stored";
}

TEST_F(VornPlayerWorldTest, ACharacterMadeByCreateVehicleStepsOnFromWhereItWasMade) {
  ASSERT_EQ(GetWorld(), &world_);
  const Ref<VornPlayer> player = Make<VornPlayer>(0.0f);
  player->SimulateStep();
  PlayerCreation creation(*player);
  const Vector3 point(-25.0f, 0.0f, 12.0f);
  Object* const made =
      missions::CreateVehicle(creation, point, "WorldPlayer", false, true, missions::PlacementSpecial::kNone, true,
                              false, Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f), false, true, false);
  ASSERT_EQ(made, player.Get());
  ASSERT_EQ(world_.Vehicles().Size(), 1);
  // It lies on the ground where it was made: the place any inventory move
  // of it (a player picking up a created item) starts from.
  const InventoryLocation& place = player->CurrentLocation();
  EXPECT_EQ(place.type, InventoryPlace::kGround);
  EXPECT_EQ(place.item.Get(), player.Get());
  EXPECT_EQ(place.parent.Get(), nullptr);
  EXPECT_NEAR(place.pos.x, point.x, 1.0f);
  EXPECT_NEAR(place.pos.z, point.z, 1.0f);
  StepOn(*player);
  ExpectAt(*player, point, "createVehicle");
}

}  // namespace
}  // namespace vorn_player_world_test
