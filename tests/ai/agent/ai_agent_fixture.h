#pragma once
// An AI world with test classes registered under the game's names, a test
// character per agent, a clock the test moves, players the test places, a
// sound output that records what it was asked to play, and configuration
// parsed from text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_group_behaviour.h"
#include "ai/agent/ai_message.h"
#include "ai/agent/ai_sound_output.h"
#include "ai/agent/ai_world.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "network/messages/network_object.h"
#include "tests/support/temp_dir.h"

namespace ai_agent_test {

// Every call the test classes receive, in order, as "<who>.<what>".
using CallLog = std::vector<std::string>;

class TestClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 1000;
};

class TestPlayers final : public zrn::AIPlayerFinder {
 public:
  bool IsPlayerNear(const Vector3& point, float radius) override {
    for (const Vector3& player : positions) {
      if ((player - point).SquaredSize() < radius * radius) return true;
    }
    return false;
  }
  std::vector<Vector3> positions;
};

class RecordingSounds final : public zrn::AISoundOutput {
 public:
  bool PlayLocal(const zrn::AISoundRequest& request) override {
    local.push_back(request.name);
    return localScene;
  }
  void SendToClients(const zrn::AISoundRequest& request) override { sent.push_back(request.name); }
  bool IsServer() const override { return server; }
  bool FileExists(const std::string& name) const override {
    for (const std::string& file : files) {
      if (file == name) return true;
    }
    return false;
  }
  std::vector<std::string> local;
  std::vector<std::string> sent;
  std::vector<std::string> files;
  bool server = true;
  bool localScene = false;
};

class TestCharacter final : public zrn::AgentCharacter {
 public:
  ::Entity* AsEntity() override { return nullptr; }
  Matrix4 Transform() const override {
    Matrix4 transform;
    transform.SetIdentity();
    transform.position = position;
    return transform;
  }
  bool IsDead() const override { return dead; }
  void SetSimplifiedSimulation(bool value) override { simplified = value; }
  bool SimplifiedSimulation() const override { return simplified; }
  int32_t BoneIndex(std::string_view name) const override { return name == "head" ? 3 : -1; }
  Matrix4 BoneTransform(int32_t) const override { return Transform(); }
  void SetHeadLook(int32_t bone, const Matrix4&) override { headLookBone = bone; }
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3&) override {}
  void StopLooking() override {}
  void SetDeath() override { deathShown = true; }
  void ForgetAgent() override { forgotten = true; }
  void SignalMovement(uint32_t flag) override { movementSignals.push_back(flag); }
  void PlaceAt(const Vector3& point) override { placedAt.push_back(point); }
  float SurfaceHeightAboveWater(float, float) const override { return surfaceHeight; }

  std::vector<uint32_t> movementSignals;
  std::vector<Vector3> placedAt;
  float surfaceHeight = 0.0f;
  Vector3 position;
  bool dead = false;
  bool simplified = false;
  bool deathShown = false;
  bool forgotten = false;
  int32_t headLookBone = -2;
};

// A message with an id of the test's choosing.
class TestMessage final : public zrn::AIMessage {
 public:
  explicit TestMessage(int32_t id) : id_(id) {}
  int32_t GetId() const override { return id_; }

 private:
  int32_t id_;
};

// The test classes write their calls here.
CallLog& Calls();

// A low-level behaviour that logs its life and, when its data says so,
// refuses to exit.
class TestBehaviourData final : public zrn::AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;
  bool refuseExit = false;
};

class TestBehaviour final : public zrn::AIBehaviour {
 public:
  const Entry* GetFactoryEntry() const override;
  void Simulate(float) override;
  void Start(zrn::AIAgent&) override;
  bool CanExit() override;
  void End() override;
  void OnAnimEvent(int32_t) override;
  void HandleMessage(const zrn::AIMessage&) override;
  static const Entry& IdleEntry();
  static const Entry& CalmEntry();
};

// A high-level behaviour with the slots "Idle" and "Calm" that starts in
// "Idle".
class TestHLData final : public zrn::AIBehaviourHLData {
 public:
  void Load(const ParamEntry& hlClass, zrn::AIWorld& world, zrn::AIAgentTemplate& agentTemplate) override;
};

class TestHL final : public zrn::AIBehaviourHL {
 public:
  void Simulate(float) override;
  void Start() override;
  void OnDamage(float, ::Entity*) override;
  void OnAttackHit() override;
  void OnAnimEvent(int32_t) override;
  void OnNoise(const zrn::AINoiseEvent&, ::Entity*) override;
  void HandleMessage(const zrn::AIMessage&) override;
  void OnBehaviourChanged(zrn::AIBehaviour*) override;
  // Switches to the slot's behaviour at the next agent step.
  void Request(const char* slot);
  static const Entry& ZombieEntry();
  static const Entry& DeerEntry();
};

class TestGroupBehaviourData final : public zrn::AIGroupBehaviourData {
 public:
  void Load(const ParamEntry& templateClass, zrn::AIWorld&) override;
  std::string label;
};

class TestGroupBehaviour final : public zrn::AIGroupBehaviour {
 public:
  const Entry* GetFactoryEntry() const override;
  void Simulate(float) override;
  void SimulateSimple(float) override;
  void OnAgentAdded(zrn::AIAgent&) override;
  void OnSimulationModeChanged() override;
  void OnAgentRemoved(zrn::AIAgent&) override;
  void OnAgentDamaged(zrn::AIAgent&, float, ::Entity*) override;
  void OnAgentAttackHit() override;
  void OnAnimEvent(zrn::AIAgent&, int32_t) override;
  void OnNoise(zrn::AIAgent&, const zrn::AINoiseEvent&) override;
  void HandleMessage(const zrn::AIMessage&) override;
  void OnAgentDeleted(zrn::AIAgent&) override;
  static const Entry& HerbivoresEntry();
};

// The activities "IdleStand" and "Path"; "Path" refuses to be interrupted
// while `jumping` is set.
class TestActivity final : public zrn::AIActivity {
 public:
  explicit TestActivity(const Entry& entry) : entry_(entry) {}
  const Entry* GetFactoryEntry() const override { return &entry_; }
  void Simulate(float) override;
  void Start() override;
  void End() override;
  bool CanBeInterrupted(const zrn::AIActivity*) const override { return !jumping; }
  static const Entry& IdleStandEntry();
  static const Entry& PathEntry();
  bool jumping = false;

 private:
  const Entry& entry_;
};

class AiAgentFixture : public ::testing::Test {
 protected:
  AiAgentFixture();
  ~AiAgentFixture() override;

  // Parses the text as a configuration file of its own.
  const ParamEntry& Parse(const std::string& text);
  // The class at a path below the last parsed configuration ("A/B").
  const ParamEntry& ClassAt(const std::string& path);
  // A valid template of the name: team "Infected", high-level behaviour
  // "Zombie" with the two slots, plus the extra lines inside
  // "AIAgentTemplate".
  zrn::AIAgentTemplate& Template(const std::string& name, const std::string& extra = "",
                                 const std::string& idleBehaviour = "");
  zrn::AIAgent& Agent(zrn::AIAgentTemplate& agentTemplate, const Vector3& position = {});
  TestCharacter& CharacterOf(const zrn::AIAgent& agent);
  // Steps the agent and moves the clock.
  void Step(zrn::AIAgent& agent, float dt);

  TestClock clock_;
  TestPlayers players_;
  RecordingSounds sounds_;
  std::unique_ptr<zrn::AIWorld> world_;
  std::vector<std::unique_ptr<TestCharacter>> characters_;
  vorn::test::TempDir dir_;
  std::vector<std::unique_ptr<ParamFile>> configs_;
  int parsed_ = 0;
};

// A world's teams and templates from "AIParams": Infected (friend of
// itself), Animals, Players.
inline constexpr const char* kTeamsConfig = R"(
class AIParams
{
  class AgentTeams
  {
    TeamList[] = {"Infected", "Animals", "Players"};
    class Infected { friends[] = {"Infected"}; };
    class Animals { friends[] = {"Animals"}; };
  };
};
class GroupBehaviourTemplates
{
  class Herd { type = "WildHerbivores"; label = "first"; };
};
)";

}  // namespace ai_agent_test
