// A crafting recipe over loopback with two players: the demo mission gives
// each new survivor a backpack holding a hammer and a can of beans. The
// first player asks the server to open the can with the hammer; the server
// checks and runs the recipe, and the second player's client sees the can
// deleted, the opened can made in the first player's inventory and the
// hammer kept.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_data_type.h"
#include "network/manager/inventory_location.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace recipe_process_test {

using namespace server_process_test;

constexpr auto kRecipeLimit = std::chrono::seconds(60);

uint16_t RecipeRunPort() { return static_cast<uint16_t>(49000 + (::getpid() % 1000) * 6); }

std::vector<NetworkId> RecipeCreatedOfClass(const HeadlessClient& client, const char* className) {
  std::vector<NetworkId> ids;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    if (type == nullptr || std::strcmp(type->CStr(), className) != 0) continue;
    if (const std::optional<NetworkId> id = ObjectMessageId(*message.record)) ids.push_back(*id);
  }
  return ids;
}

// The object of the class the client was told is held by `parent`.
std::optional<NetworkId> RecipeHeldBy(const HeadlessClient& client, const char* className, const NetworkId& parent) {
  for (const NetworkId& id : RecipeCreatedOfClass(client, className)) {
    const auto place = client.LastInventoryPlace(id);
    if (place && place->parent == parent) return id;
  }
  return std::nullopt;
}

// An object known by its id alone: the request names the person and the
// items by the ids the asking player's own client was told.
class RecipeNamedObject final : public NetworkObject {
 public:
  explicit RecipeNamedObject(const NetworkId& id) : id_(id) {}
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext& context) override { return TransferBase(context); }
  void SetNetworkId(const NetworkId& id) override { id_ = id; }
  NetworkId GetNetworkId() const override { return id_; }
  Vector3 GetNetworkPosition() const override { return Vector3(); }
  bool IsLocal() const override { return false; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}

 private:
  NetworkId id_;
};

TEST(RecipeProcess, TheServerOpensTheCanInThePlayersBackpackAndTheOtherPlayerSeesIt) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(RecipeRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kRecipeLimit);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(RecipeRunPort() + 2));
  {
    HeadlessClient a(ClientNamed("Can opener", "76561190000000401"));
    HeadlessClient b(ClientNamed("Can watcher", "76561190000000402"));
    ASSERT_TRUE(ConnectUntilPlaying(a, *port, kRecipeLimit, report));
    ASSERT_TRUE(ConnectUntilPlaying(b, *port, kRecipeLimit, report));
    std::optional<NetworkId> survivor;
    std::optional<NetworkId> backpack;
    std::optional<NetworkId> hammer;
    std::optional<NetworkId> beans;
    const bool held = WaitFor(
        [&] {
          a.PumpFrame();
          b.PumpFrame();
          survivor = a.OwnPerson();
          if (!survivor) return false;
          backpack = RecipeHeldBy(a, "Backpack_Sample", *survivor);
          if (!backpack) return false;
          hammer = RecipeHeldBy(a, "Hammer", *backpack);
          beans = RecipeHeldBy(a, "CannedBeans", *backpack);
          return hammer && beans;
        },
        kRecipeLimit);
    ASSERT_TRUE(held) << "survivor " << (survivor ? survivor->ToString() : "-") << " backpack "
                      << (backpack ? backpack->ToString() : "-");

    // The tool first, the material second: either order matches.
    ProcessRecipeMessage process;
    process.recipe = RString("recipe_opencan");
    const Ref<RecipeNamedObject> person(new RecipeNamedObject(*survivor));
    const Ref<RecipeNamedObject> tool(new RecipeNamedObject(*hammer));
    const Ref<RecipeNamedObject> material(new RecipeNamedObject(*beans));
    process.person.Set(person.Get());
    process.item1.Set(tool.Get());
    process.item2.Set(material.Get());
    ASSERT_GE(a.Send(process, network_send_flag::kGuaranteed), 0);
    std::optional<NetworkId> opened;
    const bool crafted = WaitFor(
        [&] {
          a.PumpFrame();
          b.PumpFrame();
          const std::vector<NetworkId> made = RecipeCreatedOfClass(b, "CannedBeans_Opened");
          if (!made.empty()) opened = made.front();
          return opened && b.RemoteObject(*beans) == nullptr;
        },
        kRecipeLimit);
    ASSERT_TRUE(crafted) << "opened " << (opened ? opened->ToString() : "-") << TempDir::Read(report);
    EXPECT_NE(b.RemoteObject(*hammer), nullptr) << "the tool stays";
    const auto place = b.LastInventoryPlace(*opened);
    ASSERT_TRUE(place) << "the opened can lies in the survivor's inventory";
    EXPECT_TRUE(place->parent == *backpack || place->parent == *survivor) << place->parent.ToString();

    const std::string log = TempDir::Read(report);
    EXPECT_EQ(log.find("Load the crafting recipes"), std::string::npos);
    EXPECT_EQ(log.find("Game script recipe bank (no recipes)"), std::string::npos);
    EXPECT_NE(log.find("Crafting recipes: 1"), std::string::npos) << log;
    a.Disconnect();
    b.Disconnect();
  }
  StopClientsAndServer(server);
}

}  // namespace recipe_process_test
