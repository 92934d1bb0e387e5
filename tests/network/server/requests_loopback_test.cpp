// A test client's item requests over the loopback interface: a request
// for an item in its reach reaches what the server's own client carries
// out; one for a far item or another player's item is dropped and counted.
#include <gtest/gtest.h>

#include <vector>

#include "network/manager/client_requests.h"
#include "network/manager/network_client.h"
#include "network/manager/request_executor.h"
#include "network/server/network_server.h"
#include "network/server/server_requests.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/network/server/request_inventory_fake.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace requests_loopback_test {

using vorn::test::RequestInventoryWorld;

constexpr int32_t kTakeItemAsOwned = 159;

class RecordingRequestExecutor final : public IRequestExecutor {
 public:
  bool Execute(NetworkComponent*, int32_t, int32_t type, NetworkMessage&) override {
    types.push_back(type);
    return true;
  }
  std::vector<int32_t> types;
};

class RequestsLoopbackTest : public ::testing::Test {
 protected:
  ~RequestsLoopbackTest() override {
    if (loop_.Created()) loop_.LocalClient().SetRequestExecutor(nullptr);
  }

  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options;
    options.computerName = "requests-loopback";
    options.adjust = [this](ServerEnvironment& environment) {
      environment.game.inventory = &world_;
    };
    return options;
  }

  RequestInventoryWorld world_;
  const vorn::test::RequestScene scene_{world_};
  RecordingRequestExecutor executor_;
  vorn::test::LoopbackServer loop_{Options()};
};

TEST_F(RequestsLoopbackTest, AnItemInReachReachesTheServersClientOthersAreDroppedAndCounted) {
  ASSERT_TRUE(loop_.Create());
  loop_.LocalClient().SetRequestExecutor(&executor_);
  HeadlessClient& ann = loop_.Join("Ann");
  const int32_t annId = vorn::test::LoopbackServer::Id(ann);
  NetworkPlayerInfo* const record = loop_.Server().FindPlayerInfo(annId);
  ASSERT_NE(record, nullptr);
  record->person = scene_.me;

  FixedIdObject person(scene_.me);
  FixedIdObject near(scene_.boxItem);
  FixedIdObject far(scene_.farItem);
  FixedIdObject others(scene_.neighbourItem);
  ClientRequests requests = ann.Requests();
  ASSERT_GE(requests.AskForTakeItemAsOwned(&person, &far), 0);
  ASSERT_GE(requests.AskForTakeItemAsOwned(&person, &others), 0);
  ASSERT_GE(requests.AskForTakeItemAsOwned(&person, &near), 0);
  ASSERT_TRUE(loop_.PumpUntil([&] { return !executor_.types.empty(); }));
  // Guaranteed messages keep their order: the two refused ones came first.
  EXPECT_EQ(executor_.types, std::vector<int32_t>{kTakeItemAsOwned});
  EXPECT_EQ(loop_.Dropped(annId, request_drop::kRefused), 2u);
}

}  // namespace requests_loopback_test
