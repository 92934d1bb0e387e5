// Making the session objects applies the tunables of the configuration
// entry first.

#include "network/transport/session/session_create.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "network/transport/net_transport_config.h"
#include "tests/network/transport/session/session_test_support.h"

namespace {

// Parses a configuration entry from text, makes a server and a client with it and without it, and
// checks the tunables after each step. The tunables are shared by the whole process, so making the
// client also changes what holds for the server that is still alive.
void Parse(ParamFile& file, const std::string& text) {
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(file.ParseStream(in), LSOK) << text;
}

TEST(SessionCreateTest, TheEntrysTunablesApplyBeforeTheObjectIsMade) {
  session_test::SessionWorld world;
  ParamFile file;
  Parse(file, "class sockets { maxPacketSize = 900; maxBandwidth = 123456; };\n");
  std::unique_ptr<NetServer> server = CreateNetServer(&file, world.Environment());
  ASSERT_TRUE(server);
  EXPECT_EQ(NetTunables().maxPacketSize, 900);
  EXPECT_EQ(server->GetMaxBandwidth(), 123456);
  // The setter writes through to the shared tunables and not just to this server, so the defaults
  // checked below have replaced 200000 as well as the entry's values.
  server->SetMaxBandwidth(200000);
  EXPECT_EQ(NetTunables().maxBandwidth, 200000);

  // A client made without an entry puts the defaults back.
  std::unique_ptr<NetClient> client = CreateNetClient(nullptr, world.Environment());
  ASSERT_TRUE(client);
  EXPECT_TRUE(NetTunables() == NetTransportConfig());
  client.reset();
  server.reset();
}

}  // namespace
