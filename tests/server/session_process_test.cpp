// A client's view of the running server: it joins, asks for the session's
// description, leaves, and is kicked when the server stops; a server that
// cannot bind its address ends the start with one line naming it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "network/formats/framing.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/mission_and_file_transfer_messages.h"
#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/session_control.h"
#include "network/transport/session/session_send.h"
#include "network/transport/session_transport.h"
#include "platform/socket.h"
#include "tests/server/server_process_support.h"

namespace {

using namespace server_process_test;

constexpr auto kSessionStartLimit = std::chrono::seconds(60);
constexpr const char* kListening = "Session server listening on ";

// A port range of this test run's own, so that parallel runs on one machine
// rarely meet; the server moves on to its next candidate if they do.
uint16_t RunPort() {
  return static_cast<uint16_t>(20000 + (::getpid() % 1500) * 24);
}

// The port the console names, once it has.
std::optional<uint16_t> ListeningPort(const std::string& output) {
  const size_t at = output.find(kListening);
  if (at == std::string::npos) return std::nullopt;
  const size_t port = output.find(" port ", at);
  const size_t end = output.find('\n', at);
  if (port == std::string::npos || end == std::string::npos || port > end) return std::nullopt;
  return static_cast<uint16_t>(std::atoi(output.c_str() + port + 6));
}

// The session query as a browser sends it, and the description it draws.
std::optional<SessionDescription> QuerySession(uint16_t port) {
  platform::UdpSocket socket;
  if (socket.Open().status != platform::UdpStatus::kOk) return std::nullopt;
  if (socket.Bind(0x7F000001, 0).status != platform::UdpStatus::kOk) return std::nullopt;
  const std::vector<uint8_t> body =
      EncodeSessionQuery(kVornSessionMagic, session_size::kPaddedSessionQuery);
  DatagramHeader header;
  header.length = static_cast<uint16_t>(kDatagramHeaderSize + body.size());
  header.flags = session_flags::kSetUp;
  header.serial = 9;
  std::vector<uint8_t> clear(header.length);
  header.Encode(clear.data());
  std::copy(body.begin(), body.end(), clear.begin() + kDatagramHeaderSize);
  std::vector<uint8_t> wire(clear.size());
  const DatagramScrambler scrambler;
  SealDatagram(scrambler, clear.data(), clear.size(), wire.data());
  if (socket.SendTo(wire.data(), wire.size(), 0x7F000001, port).status !=
      platform::UdpStatus::kOk) {
    return std::nullopt;
  }
  uint8_t buffer[2048];
  for (int attempt = 0; attempt < 20; ++attempt) {
    size_t size = 0;
    uint32_t ip = 0;
    uint16_t from = 0;
    if (socket.ReceiveFrom(buffer, sizeof(buffer), 250000, size, ip, from).status !=
        platform::UdpStatus::kOk) {
      continue;
    }
    AcceptedDatagram accepted;
    if (size > sizeof(buffer) ||
        AcceptDatagram(scrambler, buffer, size, accepted) != OpenResult::kOpened) {
      continue;
    }
    if (std::optional<SessionDescription> description =
            DecodeSessionDescription(accepted.body, accepted.bodySize)) {
      return description;
    }
  }
  return std::nullopt;
}

NetClientLogin Login(const std::string& name) {
  NetClientLogin login;
  login.playerName = name;
  login.versions = {62, 62, 0, 0, ""};
  return login;
}

TEST(SessionProcess, ClientsJoinQueryLeaveAndAreKickedWhenTheServerStops) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(RunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  std::optional<uint16_t> port;
  ASSERT_TRUE(server.WaitForOutput(
      [&](const std::string& output) { return (port = ListeningPort(output)).has_value(); },
      kSessionStartLimit))
      << server.Output();

  // This process's client peer keeps clear of the server's ports.
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  options.configuredPort = static_cast<uint16_t>(RunPort() + 6);
  SetSessionTransportOptions(options);

  int32_t firstId = kNoPlayer;
  {
    NetClient client;
    uint16_t serverPort = *port;
    EXPECT_EQ(client.Connect("127.0.0.1", serverPort, Login("First")), login_result::kAccepted);
    firstId = client.GetPlayerId();
    EXPECT_GE(firstId, client.GetProposedIdBase());
    EXPECT_LE(firstId, client.GetProposedIdBase() + 11);

    const std::optional<SessionDescription> description = QuerySession(*port);
    ASSERT_TRUE(description.has_value());
    EXPECT_EQ(description->name, "Vorn sample server");
    EXPECT_EQ(description->port, *port);
    EXPECT_EQ(description->maxPlayers, 8);
    EXPECT_EQ(description->currentPlayers, 1);
    client.Disconnect();
  }

  // The standard-library client of the checker joins and leaves as well.
  const std::string checker = std::string("python3 ") + VORN_SESSION_CLIENT_SCRIPT + " 127.0.0.1 " +
                              std::to_string(*port) + " > " +
                              dir.File("session_client.txt").string() + " 2>&1";
  EXPECT_EQ(std::system(checker.c_str()), 0) << TempDir::Read(dir.File("session_client.txt"));

  NetClient second;
  uint16_t serverPort = *port;
  ASSERT_EQ(second.Connect("", serverPort, Login("Second")), login_result::kAccepted);
  server.Signal(SIGTERM);
  EXPECT_TRUE(WaitFor([&] { return second.IsDisconnected(); }, std::chrono::seconds(30)));
  EXPECT_EQ(second.GetConnectionState(), kick_reason::kServerStopped);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the server did not stop";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);

  const std::string report = TempDir::Read(dir.File("profile") / "vorn_server.RPT");
  const std::string first = "Session player " + std::to_string(firstId);
  EXPECT_NE(report.find(first + " created: First from 127.0.0.1"), std::string::npos) << report;
  EXPECT_NE(report.find(first + " destroyed"), std::string::npos) << report;
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
}

// The framing's send over the session client, protected by the identity
// protection the interim echo expects (four zero bytes).
class ClientFrameHost final : public FrameSendHost {
 public:
  explicit ClientFrameHost(NetClient& client) : send_(client, 0) {}
  const NetworkMessageFormat* FormatFor(int32_t type) override {
    return GetNetworkMessageFormat(type);
  }
  bool HasSendContext(int32_t) override { return true; }
  bool Protect(int32_t, std::span<const uint8_t> payload, bool,
               std::vector<uint8_t>& packet) override {
    packet.assign(payload.begin(), payload.end());
    packet.resize(packet.size() + kTrailer, 0);
    return true;
  }
  int32_t ProtectionOverhead() const override { return kTrailer; }
  int32_t MaxPacketSize() const override { return 1400; }
  int32_t CurrentNetworkTime() const override { return 4321; }
  void CountSentType(int32_t, int32_t, int32_t) override {}
  void CountSentTo(int32_t, int32_t) override {}
  const char* PlayerName(int32_t) override { return nullptr; }
  bool DXSendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId,
                 int32_t flags) override {
    return send_.DXSendMsg(to, buffer, messageId, flags);
  }

  static constexpr int32_t kTrailer = 4;

 private:
  ClientFrameSend send_;
};

// One message of a frame: its type, time and encoded body.
struct FramedMessage {
  int32_t type = 0;
  int32_t time = 0;
  std::vector<uint8_t> body;
  bool operator==(const FramedMessage&) const = default;
};

FramedMessage Framed(int32_t type, NetworkMessage& message) {
  NetworkMessageWriter writer;
  EXPECT_TRUE(EncodeMessage(writer, message, *GetNetworkMessageFormat(type)));
  return {type, message.time, std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size())};
}

class FramedSink final : public FrameMessageSink {
 public:
  bool OnContainer(int32_t) override { return true; }
  const NetworkMessageFormat* FormatFor(int32_t type) override {
    return GetNetworkMessageFormat(type);
  }
  bool OnFrameMessage(int32_t type, NetworkMessage& message, int32_t) override {
    messages.push_back(Framed(type, message));
    return true;
  }
  void OnDecodeFailure(int32_t, NetworkDecodeFailure) override { failed = true; }

  std::vector<FramedMessage> messages;
  bool failed = false;
};

NetworkMessageRef ChatMessage(const char* text, int32_t time) {
  NetworkMessageRef message = CreateNetworkMessage(NetworkMessageChat::kType);
  auto& chat = static_cast<NetworkChatRecord&>(*message);
  chat.channel = 2;
  chat.name = "Echo tester";
  chat.text = text;
  message->time = time;
  return message;
}

TEST(SessionProcess, PlayersMessagesComeBackThroughTheEcho) {
  RegisterNetworkFormats();
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(RunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  std::optional<uint16_t> port;
  ASSERT_TRUE(server.WaitForOutput(
      [&](const std::string& output) { return (port = ListeningPort(output)).has_value(); },
      kSessionStartLimit))
      << server.Output();
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  options.configuredPort = static_cast<uint16_t>(RunPort() + 6);
  SetSessionTransportOptions(options);

  int32_t playerId = kNoPlayer;
  {
    NetClient client;
    uint16_t serverPort = *port;
    ASSERT_EQ(client.Connect("127.0.0.1", serverPort, Login("Echo")), login_result::kAccepted);
    playerId = client.GetPlayerId();
    ClientFrameHost host(client);
    const FrameTimeList times;
    FrameSender sender(host, times);

    // What goes out, message by message, in the frames they go in.
    std::vector<std::vector<FramedMessage>> sent;
    // A buffer that is no frame is dropped, not echoed.
    const uint8_t garbage[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    ASSERT_TRUE(client.SendMsg(garbage, sizeof(garbage), nullptr, session_send_flag::kGuaranteed));
    const NetworkMessageRef single = ChatMessage("hello, echo", 1000);
    ASSERT_GT(
        sender.SendSingle(0, *single, NetworkMessageChat::kType, frame_send_flag::kGuaranteed), 0);
    sent.push_back({Framed(NetworkMessageChat::kType, *single)});

    const FrameQueueEntry pair[] = {{NetworkMessageChat::kType, ChatMessage("first of two", 7)},
                                    {NetworkMessageChat::kType, ChatMessage("second of two", 9)}};
    ASSERT_GT(sender.SendAggregated(0, pair, 2, frame_send_flag::kGuaranteed), 0);
    sent.push_back(
        {Framed(pair[0].type, *pair[0].message), Framed(pair[1].type, *pair[1].message)});

    // 100 KiB of file data: far above one datagram, so it travels in parts.
    NetworkMessageRef file = CreateNetworkMessage(NetworkMessageTransferFile::kType);
    auto& segment = static_cast<NetworkFileSegmentRecord&>(*file);
    segment.path = "mpmissions\\echo.bin";
    segment.data.Resize(100 * 1024);
    for (int i = 0; i < segment.data.Size(); ++i)
      segment.data.Data()[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
    segment.totSize = segment.data.Size();
    file->time = 2000;
    ASSERT_GT(sender.SendSingle(0, *file, NetworkMessageTransferFile::kType,
                                frame_send_flag::kGuaranteed),
              100 * 1024);
    sent.push_back({Framed(NetworkMessageTransferFile::kType, *file)});

    std::vector<std::vector<uint8_t>> echoed;
    ASSERT_TRUE(WaitFor(
        [&] {
          client.ProcessUserMessages(
              [&](const uint8_t* data, uint32_t size) { echoed.emplace_back(data, data + size); });
          return echoed.size() >= sent.size();
        },
        std::chrono::seconds(60)));
    ASSERT_EQ(echoed.size(), sent.size());
    FramingReader reader(times);
    for (size_t n = 0; n < echoed.size(); ++n) {
      ASSERT_GT(echoed[n].size(), 4u);
      FramedSink sink;
      reader.ReadFrame(std::span(echoed[n].data(), echoed[n].size() - ClientFrameHost::kTrailer),
                       sink);
      EXPECT_FALSE(sink.failed) << n;
      EXPECT_EQ(sink.messages, sent[n]) << n;
    }
    client.Disconnect();
  }

  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the server did not stop";
  const std::string report = TempDir::Read(dir.File("profile") / "vorn_server.RPT");
  const std::string from = " from player " + std::to_string(playerId);
  EXPECT_NE(report.find("Echo: 1 messages, "), std::string::npos) << report;
  EXPECT_NE(report.find("Echo: 2 messages, "), std::string::npos) << report;
  EXPECT_NE(report.find(from), std::string::npos) << report;
  EXPECT_NE(report.find("Dropped 1 datagrams from player " + std::to_string(playerId) +
                        ": unreadable message frame"),
            std::string::npos)
      << report;
  // No message text reaches the log.
  EXPECT_EQ(report.find("hello, echo"), std::string::npos);
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
}

TEST(SessionProcess, AnAddressNoInterfaceHasEndsTheStartWithCodeOne) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-ip=192.0.2.1");
  arguments.push_back("-port=" + std::to_string(RunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<int> status = server.WaitForExit(kSessionStartLimit);
  ASSERT_TRUE(status.has_value()) << "the server did not stop";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  const std::string line = "Cannot start the session server on 192.0.2.1 port " +
                           std::to_string(RunPort()) + ": Cannot assign requested address";
  EXPECT_NE(server.Output().find(line), std::string::npos) << server.Output();
  const std::string report = TempDir::Read(dir.File("profile") / "vorn_server.RPT");
  EXPECT_NE(report.find(line), std::string::npos) << report;
}

}  // namespace
