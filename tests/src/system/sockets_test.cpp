#include "src/system/sockets.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace zrn {
namespace {

// A listener on a loopback port the system chose.
class LoopbackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SocketCreateTcp(listener_));
    ASSERT_TRUE(SocketBindLoopback(listener_, 0));
    ASSERT_TRUE(SocketListen(listener_, 4));
    port_ = listener_.socket.LocalPort();
    ASSERT_NE(port_, 0);
  }

  SocketHandle listener_;
  uint16_t port_ = 0;
};

TEST_F(LoopbackFixture, ABlockingConnectAnswersConnectedAlsoWhenAlreadyConnected) {
  SocketHandle client;
  ASSERT_TRUE(SocketCreateTcp(client));
  EXPECT_EQ(SocketConnect(client, LoopbackAddressIPv4(), port_), kSocketConnected);
  EXPECT_EQ(SocketConnect(client, LoopbackAddressIPv4(), port_), kSocketConnected);
  SocketHandle accepted;
  EXPECT_TRUE(SocketAccept(listener_, accepted));
  EXPECT_TRUE(SocketIsValid(accepted));
}

TEST_F(LoopbackFixture, ANonBlockingConnectIsInProgressUntilTheSocketIsWritable) {
  SocketHandle client;
  ASSERT_TRUE(SocketCreateTcp(client));
  ASSERT_TRUE(SocketSetNonBlocking(client, true));
  EXPECT_EQ(SocketConnect(client, LoopbackAddressIPv4(), port_), kSocketInProgress);
  bool writable = false;
  ASSERT_TRUE(SocketSelect(client, nullptr, &writable, nullptr, -1));
  EXPECT_TRUE(writable);
  EXPECT_EQ(SocketConnect(client, LoopbackAddressIPv4(), port_), kSocketConnected);
}

TEST(Sockets, ConnectingToAPortNobodyListensOnFails) {
  // Bound but not listening: the port is ours and refuses connections.
  SocketHandle bound;
  ASSERT_TRUE(SocketCreateTcp(bound));
  ASSERT_TRUE(SocketBindLoopback(bound, 0));
  SocketHandle client;
  ASSERT_TRUE(SocketCreateTcp(client));
  EXPECT_EQ(SocketConnect(client, LoopbackAddressIPv4(), bound.socket.LocalPort()), kSocketFailed);
}

TEST_F(LoopbackFixture, ANonBlockingReceiveOfNothingIsNoErrorButAClosedPeerIs) {
  SocketHandle client;
  ASSERT_TRUE(SocketCreateTcp(client));
  ASSERT_EQ(SocketConnect(client, LoopbackAddressIPv4(), port_), kSocketConnected);
  SocketHandle server;
  ASSERT_TRUE(SocketAccept(listener_, server));
  ASSERT_TRUE(SocketSetNonBlocking(server, true));
  ASSERT_TRUE(SocketSetReceiveBuffer(server, 65536));
  ASSERT_TRUE(SocketSetSendBuffer(client, 65536));

  char buffer[16];
  size_t received = 99;
  EXPECT_TRUE(SocketReceive(server, buffer, sizeof buffer, received));
  EXPECT_EQ(received, 0u);
  bool readable = true;
  EXPECT_FALSE(SocketSelect(server, &readable, nullptr, nullptr, 0));  // polls: nothing yet

  size_t sent = 0;
  ASSERT_TRUE(SocketSend(client, "ping", 4, sent));
  EXPECT_EQ(sent, 4u);
  ASSERT_TRUE(SocketSelect(server, &readable, nullptr, nullptr, -1));
  EXPECT_TRUE(readable);
  ASSERT_TRUE(SocketReceive(server, buffer, sizeof buffer, received));
  EXPECT_EQ(std::string(buffer, received), "ping");

  SocketClose(client);
  EXPECT_FALSE(SocketIsValid(client));
  ASSERT_TRUE(SocketSelect(server, &readable, nullptr, nullptr, -1));
  EXPECT_FALSE(SocketReceive(server, buffer, sizeof buffer, received));
}

TEST(Sockets, AnInvalidWrapperIsHarmless) {
  SocketHandle none;
  SocketInitInvalid(none);
  EXPECT_FALSE(SocketIsValid(none));
  SocketClose(none);
  size_t count = 1;
  EXPECT_FALSE(SocketReceive(none, nullptr, 0, count));
  EXPECT_EQ(SocketConnect(none, LoopbackAddressIPv4(), 1), kSocketFailed);
  bool readable = false;
  EXPECT_FALSE(SocketSelect(none, &readable, nullptr, nullptr, 0));
}

TEST(Sockets, LocalhostResolvesToALoopbackAddress) {
  uint32_t address = 0;
  ASSERT_TRUE(ResolveHostIPv4("localhost", address));
  EXPECT_EQ(ntohl(address) >> 24, 127u);
  ASSERT_TRUE(ResolveHostIPv4("127.0.0.1", address));
  EXPECT_EQ(address, LoopbackAddressIPv4());
  EXPECT_FALSE(ResolveHostIPv4("", address));
  EXPECT_FALSE(ResolveHostIPv4(nullptr, address));
}

}  // namespace
}  // namespace zrn
