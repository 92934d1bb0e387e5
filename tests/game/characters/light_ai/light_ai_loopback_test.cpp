// An infected over the loopback interface, with the network server, its
// own client and a headless client in one process, its controller one
// that records: the client gets its creation with the graph state the
// controller wrote (222), its update with the controller's inputs (223)
// and its position with its heading (224); once asleep and said so, it
// sends no more updates; a type without agent template sends zeros.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entities/entity_messages.h"
#include "entities/entity_network_link.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "game/characters/network/man_messages.h"
#include "network/manager/client_objects.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/object_message_items.h"
#include "network/server/network_server.h"
#include "objects/manager_object_network.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace light_ai_loopback_test {

using vorn::test::LoopbackServer;

// The tests put one infected on the server's own client, let it replicate across the loopback to a
// headless client and judge it by the messages that client recorded. The fixture registers the
// formats, starts the server and installs the networks; Play then brings the watching client into
// the game, and MakeInfected creates the character near its camera. A test marks an update class
// dirty and pumps frames until the message has arrived, and About picks it out by type and network
// id. The scripts here accept whatever they are asked to run, so no script decides an outcome.
class AcceptingLightAIScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

class LightAILoopbackTest : public light_ai_test::LightAITest {
 protected:
  // A constructor cannot use the fatal assertions, so the outcome of the start goes into created_,
  // which the tests assert before anything else. The formats are registered before the server
  // starts.
  LightAILoopbackTest() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
    RegisterLightAIMessageFormats();
    UseLightAIClasses();
    storage_.nextCharacter = NetworkId{};
    // Pumping begins only if Create succeeded, and created_ becomes true only once the server has
    // reached Playing.
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
    // The server's objects go through the loopback manager, not the
    // fixture's switch.
    InstallObjectNetwork(&objects_);
    // The entity network is built on the manager of a running server, so after a failed start none
    // is installed.
    if (created_) {
      entityNetwork_ = std::make_unique<ManagerEntityNetwork>(loop_.Manager());
      InstallEntityNetwork(entityNetwork_.get());
    }
  }
  // Members are destroyed after this body has run. The infected are let go while the entity
  // network is still installed, and the installed pointer is cleared before entityNetwork_ frees
  // what it points to.
  ~LightAILoopbackTest() override {
    infected_.clear();
    InstallEntityNetwork(nullptr);
  }

  // Runs while loop_ is being initialised, so it may touch just those members declared above
  // loop_, here storage_ and scripts_.
  vorn::test::LoopbackServerOptions LoopOptions() {
    vorn::test::LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_, &scripts_);
    options.computerName = "light-ai-loopback";
    options.processManager = true;
    return options;
  }

  // Before done is asked, the local client is told that a frame of the configured length has been
  // simulated. The loop's own PumpUntil leaves that step out, so waits for an infected's messages
  // go through this one.
  bool PumpUntil(const std::function<bool()>& done) {
    return loop_.PumpUntil([&] {
      loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
      return done();
    });
  }

  // Waits until both sides agree that the player is in the game: the server's record and the
  // client itself. Gives null if that never happens; the caller does not delete the result.
  HeadlessClient* Play() {
    HeadlessClient& client = loop_.Connect("Watcher", "76561190000000269");
    const int32_t id = LoopbackServer::Id(client);
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* record = loop_.Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame && client.Client()->IsInGame();
    });
    if (!playing) return nullptr;
    // The record can be dereferenced because the wait ended on one that was found. The camera is
    // set to (1000, 10, 1000), about 3.6 m from where MakeInfected puts its character: the offsets
    // are 3 and 2 m.
    loop_.Server().FindPlayerInfo(id)->cameraPosition = Vector3(1000.0f, 10.0f, 1000.0f);
    return &client;
  }

  // An infected of the class near the client's camera, made by the
  // server's own client once prepare has set up its controller.
  LightAI* MakeInfected(const char* className,
                        const std::function<void(light_ai_test::RecordingLightAIController&)>& prepare = {}) {
    Ref<LightAI> infected = Make(className);
    if (!infected) return nullptr;
    // Make has just added this character's controller, so it is the last in the list. It is filled
    // before CreateVehicle because the creation message already carries the graph state.
    if (prepare) prepare(*brains_.controllers.back());
    Matrix4 transform = kIdentityMatrix4;
    // Facing +x with y up is the quarter turn that the position test expects as its heading.
    transform.SetDirectionAndUpAt(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    transform.position = Vector3(1003.0f, 10.0f, 1002.0f);
    infected->SetTransform(transform);
    infected->CreateAIAgent();
    if (!loop_.LocalClient().Objects().CreateVehicle(infected.Get(), 0, "", -1)) return nullptr;
    // The fixture keeps a reference, so the raw pointer handed to the test stays valid until the
    // destructor clears the list.
    infected_.push_back(infected);
    return infected.Get();
  }

  // Keeps the order of receipt, so back() is the newest message. A message that names no object is
  // passed over.
  static std::vector<const RecordedMessage*> About(const HeadlessClient& client, int32_t type, const NetworkId& id) {
    std::vector<const RecordedMessage*> found;
    for (const RecordedMessage& message : client.Received()) {
      if (message.type != type) continue;
      const std::optional<NetworkId> named = ObjectMessageId(*message.record);
      if (named && *named == id) found.push_back(&message);
    }
    return found;
  }
  // Null means that no update for this id has arrived yet, so it can serve as the condition of a
  // wait.
  static const NetworkMessageUpdateLightAI* LastUpdate(const HeadlessClient& client, const NetworkId& id) {
    const auto updates = About(client, NetworkMessageUpdateLightAI::kType, id);
    return updates.empty() ? nullptr : dynamic_cast<const NetworkMessageUpdateLightAI*>(updates.back()->record.Get());
  }

  ManagerObjectNetwork objects_;
  vorn::test::LoopbackStorage storage_;
  AcceptingLightAIScripts scripts_;
  // Built after the storage and scripts it is given and destroyed before them. The members below
  // it go before it does.
  LoopbackServer loop_{LoopOptions()};
  std::unique_ptr<ManagerEntityNetwork> entityNetwork_;
  std::vector<Ref<LightAI>> infected_;
  bool created_ = false;
};

// Takes the three messages one after another, waiting for each before the next class is marked, so
// a failed wait names the message that did not come.
TEST_F(LightAILoopbackTest, TheClientGetsTheCreationTheControllersInputsAndThePosition) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play();
  ASSERT_NE(client, nullptr);
  LightAI* const infected = MakeInfected("Driven", [](light_ai_test::RecordingLightAIController& controller) {
    controller.graphState = {4, 5, 6};
    controller.speed = 1.25f;
    controller.stance = 77;
    controller.alertLevel = 3;
  });
  ASSERT_NE(infected, nullptr);
  // Without an agent the inputs would be sent as zeros, and the values set on the controller could
  // not show.
  ASSERT_NE(infected->Agent(), nullptr);
  const NetworkId id = infected->GetNetworkId();
  ASSERT_TRUE(PumpUntil([&] { return client->RemoteObject(id) != nullptr; })) << "no creation";

  const auto creations = About(*client, NetworkMessageCreateLightAI::kType, id);
  // Exactly one creation: a repeated one would fail here even if its content were right.
  ASSERT_EQ(creations.size(), 1u);
  const auto* const created = dynamic_cast<const NetworkMessageCreateLightAI*>(creations.front()->record.Get());
  ASSERT_NE(created, nullptr);
  ASSERT_EQ(created->animSystem.Size(), 3);
  EXPECT_EQ(created->animSystem[0], 4);
  EXPECT_EQ(created->animSystem[2], 6);

  infected->MarkNetworkDirty(NMCUpdateGeneric);
  ASSERT_TRUE(PumpUntil([&] { return LastUpdate(*client, id) != nullptr; })) << "no update";
  const NetworkMessageUpdateLightAI& update = *LastUpdate(*client, id);
  EXPECT_FLOAT_EQ(update.speed, 1.25f);
  EXPECT_EQ(update.stanceNameCrc, 77);
  EXPECT_EQ(update.alertLevel, 3);
  EXPECT_FALSE(update.simulationIsDisabled);

  // The position has an update class and a message of its own; the generic mark above does not
  // stand for it.
  infected->MarkNetworkDirty(NMCUpdatePosition);
  ASSERT_TRUE(PumpUntil([&] { return !About(*client, NetworkMessageUpdatePositionLightAI::kType, id).empty(); }))
      << "no position update";
  const auto* const position = dynamic_cast<const NetworkMessageUpdatePositionLightAI*>(
      About(*client, NetworkMessageUpdatePositionLightAI::kType, id).back()->record.Get());
  ASSERT_NE(position, nullptr);
  EXPECT_NEAR(position->position.x, 1003.0f, 0.01f);
  EXPECT_NEAR(position->position.z, 1002.0f, 0.01f);
  // Facing +x: a heading of a quarter turn, within the one byte it travels in.
  EXPECT_NEAR(position->orientation, 1.5707964f, 0.03f);
}

// The last update has to say that the infected sleeps before the sending may stop, otherwise the
// client would go on taking it for awake.
TEST_F(LightAILoopbackTest, AnInfectedAsleepAndSaidSoSendsNoMoreUpdates) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play();
  ASSERT_NE(client, nullptr);
  LightAI* const infected = MakeInfected("Driven");
  ASSERT_NE(infected, nullptr);
  const NetworkId id = infected->GetNetworkId();
  ASSERT_TRUE(PumpUntil([&] { return client->RemoteObject(id) != nullptr; }));

  infected->FallAsleep();
  infected->MarkNetworkDirty(NMCUpdateGeneric);
  // An update with the flag still false may arrive first, so the wait looks at the flag of the
  // newest one and not merely for an update.
  ASSERT_TRUE(PumpUntil([&] {
    const NetworkMessageUpdateLightAI* update = LastUpdate(*client, id);
    return update != nullptr && update->simulationIsDisabled;
  })) << "no update said it sleeps";
  // Counted after the update with the flag has arrived, so that one belongs to the expected
  // number.
  const size_t updates = About(*client, NetworkMessageUpdateLightAI::kType, id).size();
  for (int i = 0; i < 5; ++i) {
    infected->MarkNetworkDirty(NMCUpdateGeneric);
    loop_.RunFrames(4);
  }
  EXPECT_EQ(About(*client, NetworkMessageUpdateLightAI::kType, id).size(), updates);
}

TEST_F(LightAILoopbackTest, AnInfectedWithoutAgentTemplateSendsZerosForItsAgent) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play();
  ASSERT_NE(client, nullptr);
  // MakeInfected calls CreateAIAgent for this type too; having no template, it stays without an
  // agent.
  LightAI* const infected = MakeInfected("Standing");
  ASSERT_NE(infected, nullptr);
  EXPECT_EQ(infected->Agent(), nullptr);
  const NetworkId id = infected->GetNetworkId();
  ASSERT_TRUE(PumpUntil([&] { return client->RemoteObject(id) != nullptr; }));
  infected->MarkNetworkDirty(NMCUpdateGeneric);
  ASSERT_TRUE(PumpUntil([&] { return LastUpdate(*client, id) != nullptr; }));
  const NetworkMessageUpdateLightAI& update = *LastUpdate(*client, id);
  EXPECT_EQ(update.speed, 0.0f);
  EXPECT_EQ(update.attackNameCrc, 0);
  EXPECT_EQ(update.stanceNameCrc, 0);
  // A fresh message does not hold 0 here: the error test in the message tests gets 3 from changing
  // it to 4. The zero was therefore written by the character.
  EXPECT_EQ(update.alertLevel, 0);
  EXPECT_EQ(update.behaviourAction, 0);
  // Its creation carries no graph state.
  const auto creations = About(*client, NetworkMessageCreateLightAI::kType, id);
  ASSERT_EQ(creations.size(), 1u);
  EXPECT_EQ(dynamic_cast<const NetworkMessageCreateLightAI&>(*creations.front()->record).animSystem.Size(), 0);
}

}  // namespace light_ai_loopback_test
