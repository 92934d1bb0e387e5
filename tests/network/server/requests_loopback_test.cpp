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
using Kind = RequestInventoryWorld::Kind;

constexpr int32_t kTakeItemAsOwned = 159;

class RecordingRequestExecutor final : public IRequestExecutor {
 public:
  bool Execute(int32_t, int32_t type, NetworkMessage&) override {
    types.push_back(type);
    return true;
  }
  std::vector<int32_t> types;
};

class RequestsLoopbackTest : public ::testing::Test {
 protected:
  RequestsLoopbackTest() {
    me_ = world_.Add(1, Kind::Person, {0, 0, 0});
    neighbour_ = world_.Add(10, Kind::Person, {1, 0, 0});
    neighbourItem_ = world_.Add(11, Kind::Item, {1, 0, 0}, neighbour_);
    world_.brains[neighbour_.id] = {};
    box_ = world_.Add(20, Kind::Container, {2, 0, 0});
    boxItem_ = world_.Add(21, Kind::Item, {2, 0, 0}, box_);
    farItem_ = world_.Add(31, Kind::Item, {50, 0, 0}, world_.Add(30, Kind::Container, {50, 0, 0}));
  }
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
  NetworkId me_, neighbour_, neighbourItem_, box_, boxItem_, farItem_;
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
  record->person = me_;

  FixedIdObject person(me_);
  FixedIdObject near(boxItem_);
  FixedIdObject far(farItem_);
  FixedIdObject others(neighbourItem_);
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
