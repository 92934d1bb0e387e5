// A real network server on the loopback interface with a client that plays:
// the agents' senses find the client's body among the server's playing
// players, an infected near it makes it a target and sees it, one far away
// does not, and the body leaves the senses and the target list with its
// player.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_network_links.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/ai_world_queries.h"
#include "config/param_file.h"
#include "entities/entity_messages.h"
#include "entities/person.h"
#include "network/manager/client_objects.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/messages/network_object.h"
#include "network/server/network_server.h"
#include "objects/manager_object_network.h"
#include "persistence/ai_gameplay/world_ai_perception.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace world_ai_perception_loopback_test {
namespace {

using vorn::test::LoopbackServer;

class AcceptingSensesScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

// An infected that stands where it is put, looking along +z.
class StandingWatcher final : public zrn::AgentCharacter {
 public:
  explicit StandingWatcher(const Vector3& position) {
    transform_.SetIdentity();
    transform_.position = position;
  }
  ::Entity* AsEntity() override { return nullptr; }
  Matrix4 Transform() const override { return transform_; }
  bool IsDead() const override { return false; }
  void SetSimplifiedSimulation(bool) override {}
  bool SimplifiedSimulation() const override { return false; }
  int32_t BoneIndex(std::string_view) const override { return -1; }
  Matrix4 BoneTransform(int32_t) const override { return transform_; }
  void SetHeadLook(int32_t, const Matrix4&) override {}
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3&) override {}
  void StopLooking() override {}
  void SetDeath() override {}

 private:
  Matrix4 transform_;
};

class SensesStepClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 1000;
};

// A high-level behaviour that does nothing: only the senses are looked at.
const zrn::AIBehaviourHL::Entry& IdleMindEntry() {
  static const zrn::AIBehaviourHL::Entry entry =
      zrn::AIBehaviourHL::Entry::Init("IdleMind", &zrn::MakeAIClass<zrn::AIBehaviourHLData, zrn::AIBehaviourHLData>,
                                      &zrn::MakeAIClass<zrn::AIBehaviourHL, zrn::AIBehaviourHL>);
  return entry;
}

constexpr const char* kInfectedConfig = R"(
class AIParams { class AgentTeams { TeamList[] = {"Infected", "Players"}; class Infected { friends[] = {"Infected"}; }; }; };
class Infected { class AIAgentTemplate {
  name = "Infected"; teamName = "Infected"; HeadLookBoneName = "";
  class BehaviourHLIdleMind {};
  class TargetSystemVXBase {};
}; };
)";

class WorldAIPerceptionLoopbackTest : public ::testing::Test {
 protected:
  WorldAIPerceptionLoopbackTest() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    InstallObjectNetwork(&objects_);
  }
  ~WorldAIPerceptionLoopbackTest() override { InstallObjectNetwork(nullptr); }

  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_, &scripts_);
    options.computerName = "senses-loopback";
    // The senses read the process's own network manager, as the running
    // server's agents do.
    options.processManager = true;
    return options;
  }

  // The AI world of the infected, reading the running process's senses.
  void MakeInfected(WorldAIPerception& senses) {
    zrn::AIWorldLinks links;
    links.clock = &clock_;
    links.perception = &senses;
    world_ = std::make_unique<zrn::AIWorld>(links);
    world_->RegisterType(AiRegistry::kTargetSystem, "VXBase");
    world_->HighLevelBehaviours().Register(IdleMindEntry());
    config_.Parse(dir_.Write("ai.cpp", kInfectedConfig).string().c_str());
    world_->LoadAIParams(config_);
    template_ = world_->Templates().FromConfig(*config_.FindClassByPath("Infected/AIAgentTemplate"));
  }
  zrn::AIAgent* Infected(const Vector3& at) {
    StandingWatcher& character = *watchers_.emplace_back(std::make_unique<StandingWatcher>(at));
    return template_ != nullptr ? world_->CreateAgent(*template_, character) : nullptr;
  }
  // One step of each agent's target system in which its list and sight
  // work fall due, whatever their jitter (at most 0.2 s after 2 s).
  void StepSenses(const std::vector<zrn::AIAgent*>& agents) {
    clock_.now += 2500;
    for (zrn::AIAgent* agent : agents) agent->TargetSystem()->Simulate(0.01f);
  }

  ManagerObjectNetwork objects_;
  vorn::test::LoopbackStorage storage_;
  AcceptingSensesScripts scripts_;
  LoopbackServer loop_{Options()};
  vorn::test::TempDir dir_;
  ParamFile config_;
  SensesStepClock clock_;
  std::vector<std::unique_ptr<StandingWatcher>> watchers_;
  std::unique_ptr<zrn::AIWorld> world_;
  const zrn::AIAgentTemplate* template_ = nullptr;
};

TEST_F(WorldAIPerceptionLoopbackTest, APlayingPlayerInRangeIsFoundAndSeenAndLeavesWithItsPlayer) {
  ASSERT_TRUE(loop_.Create());
  ASSERT_TRUE(loop_.PumpUntil(
      [&] { return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing); }));
  // The body the player's character enters as.
  const Ref<Person> body(new Person(nullptr, nullptr, CreationRecord{}));
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(Vector3(100.0f, 0.0f, 120.0f));
  body->SetTransform(transform);
  ASSERT_TRUE(loop_.LocalClient().Objects().CreateVehicle(body.Get(), 0, "", -1));
  storage_.nextCharacter = body->GetNetworkId();

  HeadlessClient& client = loop_.Connect("Hunted", "76561190000000265");
  const int32_t player = LoopbackServer::Id(client);
  ASSERT_TRUE(loop_.PumpUntil([&] {
    const NetworkPlayerInfo* const record = loop_.Server().FindPlayerInfo(player);
    return record != nullptr && record->clientState == client_state::kPlaying;
  })) << "the player never played";
  ASSERT_EQ(loop_.Server().FindPlayerInfo(player)->person, body->GetNetworkId());

  {
    WorldAIPerception senses([] { return static_cast<Landscape*>(nullptr); });
    ASSERT_TRUE(senses.ServerRunning());
    EXPECT_TRUE(senses.IsPlayingPlayerBody(*body));
    EXPECT_EQ(zrn::NearestPlayer(senses, Vector3(100.0f, 0.0f, 100.0f), 50.0f), body.Get());
    EXPECT_EQ(zrn::NearestPlayer(senses, Vector3(600.0f, 0.0f, 600.0f), 50.0f), nullptr);
    // The groups' and path agents' level of detail asks whether a player
    // is near: near where the player's body stands, wherever the player's
    // cursor points (this client reports none).
    {
      zrn::AINetworkPlayerFinder players;
      EXPECT_TRUE(players.IsPlayerNear(Vector3(100.0f, 0.0f, 110.0f), 25.0f));
      EXPECT_FALSE(players.IsPlayerNear(Vector3(100.0f, 0.0f, 160.0f), 25.0f));
      EXPECT_FALSE(players.IsPlayerNear(Vector3(), 25.0f));
    }

    MakeInfected(senses);
    zrn::AIAgent* const near = Infected(Vector3(100.0f, 0.0f, 100.0f));
    zrn::AIAgent* const far = Infected(Vector3(600.0f, 0.0f, 600.0f));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    StepSenses({near, far});
    const std::vector<zrn::AITargetRecord>& targets = near->TargetSystem()->Targets();
    ASSERT_EQ(targets.size(), 1u) << "the player 20 m ahead";
    EXPECT_EQ(targets[0].entity, body.Get());
    EXPECT_EQ(targets[0].lastSeenTime, clock_.now) << "seen on the step that found it";
    EXPECT_GT(targets[0].visionStrength, 0.0f);
    EXPECT_TRUE(far->TargetSystem()->Targets().empty()) << "the player is 700 m away";

    // The player goes; its body stays in the world, played by nobody.
    loop_.Leave(client);
    ASSERT_TRUE(loop_.PumpUntil([&] { return loop_.Server().FindPlayerInfo(player) == nullptr; }));
    ASSERT_TRUE(loop_.PumpUntil([&] { return !senses.IsPlayingPlayerBody(*body); }));
    EXPECT_EQ(zrn::NearestPlayer(senses, Vector3(100.0f, 0.0f, 100.0f), 50.0f), nullptr);
    StepSenses({near, far});
    EXPECT_TRUE(near->TargetSystem()->Targets().empty()) << "a body nobody plays is no target";
    world_.reset();
  }
}

}  // namespace
}  // namespace world_ai_perception_loopback_test
