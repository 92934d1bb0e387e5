// The network server and client reach their sessions only through the
// session interfaces: a connected pair exchanges messages that way.

#include <gtest/gtest.h>

#include <vector>

#include "network/transport/net_message.h"
#include "network/transport/session/net_transp_client.h"
#include "network/transport/session/net_transp_server.h"
#include "network/transport/session/session_send.h"
#include "tests/network/transport/session/session_test_support.h"

namespace net_transp_interface_test {
namespace {

// Connects one client to one server over a simulated link and passes one message each way, calling
// both through base-class references so that the session interfaces carry the whole exchange. The
// order matters: the server is initialised before the client logs in, the created player is
// collected before the server can address it, and simulated time has to run between the sends and
// the calls that collect messages and the finish report.
constexpr uint64_t kDeliveryTime = 200000;

TEST(NetTranspInterfaceTest, MessagesTravelBothWaysThroughTheInterfaces) {
  session_test::SessionWorld world;
  NetServer server(world.Environment());
  NetClient client(world.Environment());
  NetTranspServer& serverSide = server;
  NetTranspClient& clientSide = client;

  NetServerSettings settings;
  settings.sessionName = "interfaces";
  settings.maxPlayers = 4;
  settings.versions = {62, 62, 0, 0, ""};
  ASSERT_TRUE(serverSide.Init(settings));
  EXPECT_EQ(serverSide.GetPort(), session_test::kServerPort);

  NetClientLogin login;
  login.playerName = "Ode";
  login.versions = {62, 62, 0, 0, ""};
  uint16_t port = session_test::kServerPort;
  ASSERT_EQ(clientSide.Connect("", port, login), login_result::kAccepted);
  std::vector<int32_t> created;
  // The server names a new player through this callback, and the id it gives is the address for
  // the downward send and the expected sender of the upward one.
  serverSide.ProcessSystemMessages(
      [&](const CreatedPlayer& player) { created.push_back(player.id); }, {});
  ASSERT_EQ(created.size(), 1u);
  const int32_t id = created[0];

  const std::vector<uint8_t> up = {1, 2, 3, 4, 5};
  int32_t upId = -1;
  // Flags of 0 ask for no guarantee. The five bytes fit one datagram, so no splitting is involved.
  ASSERT_TRUE(clientSide.SendMsg(up.data(), static_cast<int32_t>(up.size()), &upId, 0));
  const std::vector<uint8_t> down = {9, 8, 7};
  ASSERT_TRUE(serverSide.SendMsg(id, down.data(), static_cast<int32_t>(down.size()), nullptr,
                                 session_send_flag::kGuaranteed));
  world.Run(kDeliveryTime);

  std::vector<std::pair<int32_t, std::vector<uint8_t>>> atServer;
  serverSide.ProcessUserMessages([&](int32_t from, const uint8_t* data, uint32_t size) {
    atServer.emplace_back(from, std::vector<uint8_t>(data, data + size));
  });
  ASSERT_EQ(atServer.size(), 1u);
  EXPECT_EQ(atServer[0].first, id);
  EXPECT_EQ(atServer[0].second, up);

  std::vector<std::vector<uint8_t>> atClient;
  clientSide.ProcessUserMessages(
      [&](const uint8_t* data, uint32_t size) { atClient.emplace_back(data, data + size); });
  ASSERT_EQ(atClient.size(), 1u);
  EXPECT_EQ(atClient[0], down);

  std::vector<std::pair<int32_t, bool>> finished;
  // Even a message sent without a guarantee has its finish reported, under the id that SendMsg
  // stored in upId.
  clientSide.ProcessSentNotifications(
      [&](int32_t messageId, bool delivered) { finished.emplace_back(messageId, delivered); });
  EXPECT_EQ(finished, (std::vector<std::pair<int32_t, bool>>{{upId, true}}));
}

}  // namespace
}  // namespace net_transp_interface_test
