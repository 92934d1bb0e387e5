/*
 * Puts recording doubles behind the brains and network interfaces, so a test can build light AI
 * characters from config text and read back, in order, what they asked for. The agents and
 * controllers that RecordingLightAIBrains makes append to its one log, so calls from both kinds
 * interleave as they came. LightAITest installs the doubles as it is constructed and takes them
 * out as it is destroyed. A test calls UseLightAIClasses first and Make after it, and sets plain
 * fields on the doubles to steer what they answer.
 */
#pragma once
// Light AI characters of a test configuration, driven by brains that
// record what the character asks of its agent and controller; the process
// serves.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/name_hash_crc.h"
#include "entities/type_creation.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_brain.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "objects/object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace light_ai_test {

// Default spells out the entries and TestBite overrides only its hit, so a bite has hit 12 and
// inherits the rest. The class Driven names TestBite in DamageSphereAmmos, so the two texts must
// keep the same name.
inline constexpr const char* kLightAITestAmmo = R"(
  class CfgAmmo {
    class Default { model = ""; simulation = ""; cost = 0; hit = 0; indirectHit = 0; indirectHitRange = 0;
      maxControlRange = 0; maneuvrability = 0; trackOversteer = 1; trackLead = 1; thrust = 0; thrustTime = 0;
      initTime = 0; explosionTime = 0; fuseDistance = 0; maxSpeed = 0; sideAirFriction = 1; simulationStep = 0.05;
      initSpeed = 0; maxLeadSpeed = 0; blindingHitRange = 0; typicalSpeed = 0; visibleFire = 0; audibleFire = 0;
      visibleFireTime = 0; irLock = 0; laserLock = 0; nvLock = 0; airLock = 0; manualControl = 0; explosive = 0;
      caliber = 0; deflecting = 0; explosionEffects = ""; craterEffects = ""; class HitEffects {};
      effectsMissile = ""; effectsSmoke = ""; decalClass = ""; timeToLive = 10; soundFly[] = {"", 1, 1};
      soundEngine[] = {"", 1, 1}; supersonicCrackNear[] = {"", 1, 1}; supersonicCrackFar[] = {"", 1, 1};
      whistleDist = 0; whistleOnFire = 0; damageBarrel = 0; damageBarrelDestroyed = 0; jamChance = 0;
      jamChanceDestroyed = 0; cartridge = ""; proxyShape = ""; decalModel = ""; };
    class TestBite : Default { hit = 12; };
  };
)";

// Holds a reference to the log of the brains that made it, so it must not be used after they are
// gone. The path queries answer with no position and zero motion, and the path setters do nothing
// and leave no log entry.
class RecordingLightAIAgent final : public ILightAIAgent {
 public:
  explicit RecordingLightAIAgent(std::vector<std::string>& log, int32_t faction) : log_(log), faction_(faction) {}
  void Simulate(float dt) override { log_.push_back("simulate"); }
  void OnAnimEvent(uint32_t event) override { log_.push_back("event " + std::to_string(event)); }
  void OnHit(float amount, Entity*) override { log_.push_back("hit"); }
  void OnAttackSucceeded() override { log_.push_back("attack succeeded"); }
  void OnDeath() override { log_.push_back("death"); }
  void OnTransformChanged(const Matrix4&) override { log_.push_back("transform"); }
  // Agents of one faction are related.
  bool IsRelated(const ILightAIAgent& other) const override { return other.Faction() == faction_; }
  int32_t Faction() const override { return faction_; }
  int32_t AttackOriginBone() const override { return -1; }
  bool LeavesCharacterAlone() const override { return leavesAlone; }
  std::optional<Vector3> PathAgentPosition() const override { return std::nullopt; }
  float PathAgentHeading() const override { return 0.0f; }
  void UpdatePathAgent(float) override {}
  Vector3 PathAgentVelocity() const override { return Vector3(); }
  float PathAgentDesiredHeading() const override { return 0.0f; }
  void TurnPathAgent(float) override {}
  void MovePathAgent(const Vector3&) override {}
  // The casts cut fractions towards zero, which keeps the entry free of float formatting: centre
  // (100.7, 0, -20.5) with radius 30 logs "home zone 100 -20 30". The height is not logged.
  void SetHomeZone(const Vector3& centre, float radius) override {
    log_.push_back("home zone " + std::to_string(static_cast<int>(centre.x)) + " " +
                   std::to_string(static_cast<int>(centre.z)) + " " + std::to_string(static_cast<int>(radius)));
  }

  bool leavesAlone = false;

 private:
  std::vector<std::string>& log_;
  int32_t faction_;
};

class RecordingLightAIController final : public ILightAIController {
 public:
  explicit RecordingLightAIController(std::vector<std::string>& log) : log_(log) {}
  void BindGraph(void*) override { log_.push_back("bind"); }
  void Update(float) override { log_.push_back("controller update"); }
  // Writing, it fills the graph state of a creation and the inputs of an
  // update with what the test set.
  int32_t TransferMsg(NetworkMessageContext& context) override {
    // Logged before the direction is checked, so receiving leaves an entry too, though it changes
    // nothing here.
    log_.push_back("controller transfer");
    if (!context.IsSending()) return 0;
    // The record's dynamic type tells a creation from an update; a record of any other type is
    // left untouched and still returns 0.
    if (auto* const created = dynamic_cast<NetworkMessageCreateLightAI*>(context.Record())) {
      created->animSystem.Resize(static_cast<int>(graphState.size()));
      for (size_t i = 0; i < graphState.size(); ++i) created->animSystem[static_cast<int>(i)] = graphState[i];
    } else if (auto* const update = dynamic_cast<NetworkMessageUpdateLightAI*>(context.Record())) {
      update->speed = speed;
      update->stanceNameCrc = static_cast<int32_t>(stance);
      update->alertLevel = alertLevel;
    }
    return 0;
  }
  float CalculateError(const NetworkMessage&) const override { return error; }
  void SetMovement(float, float) override {}
  void SetTurn(float, float) override {}
  float Speed() const override { return speed; }
  float TurnRate() const override { return 0.0f; }
  float TurnStep() const override { return 0.0f; }
  bool LookAtEnabled() const override { return false; }
  float LookYawDifference() const override { return 0.0f; }
  float LookPitchDifference() const override { return 0.0f; }
  int32_t AlertLevel() const override { return 0; }
  uint32_t BehaviourActionHash() const override { return 0; }
  uint32_t AttackNameHash() const override { return 0; }
  bool AttackSucceeded() const override { return false; }
  bool Jumping() const override { return false; }
  float JumpValue() const override { return 0.0f; }
  bool Dead() const override { return false; }
  uint32_t StanceHash() const override { return stance; }

  // Set by the test and returned as is by CalculateError, whatever message is passed.
  float error = 0.0f;
  float speed = 0.0f;
  uint32_t stance = 0;
  // Goes only into a sent update; AlertLevel() answers 0 whatever this holds, unlike speed and
  // stance, which serve both the message and the getter.
  int32_t alertLevel = 1;
  std::vector<uint8_t> graphState;

 private:
  std::vector<std::string>& log_;
};

// Every template class answers one template; agents take the faction set
// for the next one made.
class RecordingLightAIBrains final : public ILightAIBrains {
 public:
  const zrn::AIAgentTemplate* AgentTemplateFromConfig(const ParamEntry&) override {
    // The address of an int stands in as a template handle: it is not null and is the same for
    // every class, but it must only be passed around or compared, never dereferenced.
    return reinterpret_cast<const zrn::AIAgentTemplate*>(&templateMarker);
  }
  ILightAIAgent* CreateAgent(const zrn::AIAgentTemplate*, Entity&, zrn::AIGroup* group) override {
    // The faction is copied into the agent here, so changing nextFaction later leaves earlier
    // agents as they were. The returned pointer stays good as the vector grows, because each agent
    // is held through its own unique_ptr.
    log.push_back(group != nullptr ? "agent in group" : "agent");
    agents.push_back(std::make_unique<RecordingLightAIAgent>(log, nextFaction));
    return agents.back().get();
  }
  // Only logs. The agent stays owned by the vector until the brains are destroyed, so a test can
  // still inspect it after the character has given it up; DeleteController works the same way.
  void DeleteAgent(ILightAIAgent&) override { log.push_back("delete agent"); }
  ILightAIController* CreateController(Entity&) override {
    controllers.push_back(std::make_unique<RecordingLightAIController>(log));
    return controllers.back().get();
  }
  void DeleteController(ILightAIController&) override { log.push_back("delete controller"); }
  void EmitNoise(Entity&, const AINoiseParams&, float) override {}
  float NavigationStep() const override { return 0.0f; }
  float NavigationSlopeLimit() const override { return 0.0f; }
  bool IsLineBlocked(const Vector3&, const Vector3&, const Entity*) const override { return lineBlocked; }

  int templateMarker = 0;
  int32_t nextFaction = 1;
  bool lineBlocked = false;
  // Declared before agents and controllers, which hold references to it, so it is destroyed after
  // them.
  std::vector<std::string> log;
  std::vector<std::unique_ptr<RecordingLightAIAgent>> agents;
  std::vector<std::unique_ptr<RecordingLightAIController>> controllers;
};

// A test flips server to make the process answer as a client; it starts as a server. Creating a
// local object does nothing.
class LightAIServerSwitch final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

// Driven (with an agent template) and Standing (without) infected.
inline constexpr const char* kLightAIClasses = R"(
  class Driven : ManBase { simulation = "zombie"; class AIAgentTemplate { name = "TestInfected"; };
    DamageSphereAmmos[] = {"TestBite"}; };
  class Standing : ManBase { simulation = "zombie"; };
)";

class LightAITest : public man_type_test::ManTypeTest {
 protected:
  // The initialiser list saves the ammo maker and brains that were in place, before
  // InstallAmmunition runs, so the destructor can put back what stood there before this fixture.
  LightAITest()
      : previousAmmoMaker_(InstallAmmoTypeMaker(nullptr)), previousBrains_(InstallLightAIBrains(&brains_)) {
    InstallAmmunition();
    InstallObjectNetwork(&network_);
  }
  ~LightAITest() override {
    // The types and the bank belong to the base and would outlive brains_ and network_, which are
    // members of this class. Emptying them first lets whatever they release still find the doubles
    // installed and alive.
    types_.clear();
    bank_.ReleaseCache();
    bank_.Clear();
    for (const char* simulation : {"zombie", "animal"}) VehicleTypeClasses().Register(simulation, nullptr);
    // network_ is destroyed right after this body, so no pointer to it may stay installed; the
    // same goes for brains_ on the next line.
    InstallObjectNetwork(nullptr);
    InstallLightAIBrains(previousBrains_);
    InstallAmmoTypeMaker(previousAmmoMaker_);
  }

  // The extra text comes after the two standard classes, so a test's own class can derive from
  // either, as in "class Marked : Standing".
  void UseLightAIClasses(const std::string& extra = "") { UseMen(std::string(kLightAIClasses) + extra, kLightAITestAmmo); }
  LightAIType& TypeOf(const char* className) {
    auto* const type = dynamic_cast<LightAIType*>(BoundType(className));
    EXPECT_NE(type, nullptr) << className;
    return *type;
  }
  // The classes must have been set up by UseLightAIClasses. The returned Ref holds the character,
  // so a test keeps it for as long as it uses the character.
  Ref<LightAI> Make(const char* className) {
    Object* const made = TypeOf(className).CreateObject(true, CreationRecord{});
    return Ref<LightAI>(CastToLightAICharacter(made));
  }

  AmmoTypeMaker previousAmmoMaker_;
  ILightAIBrains* previousBrains_;
  RecordingLightAIBrains brains_;
  LightAIServerSwitch network_;
};

}  // namespace light_ai_test
