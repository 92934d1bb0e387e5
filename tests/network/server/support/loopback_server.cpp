/*
 * Runs a server and its test clients on one thread of control: nothing advances unless a test
 * calls for frames. Create builds the environment from the options and makes the server; Connect,
 * Join and JoinAccepted each wait for a later stage of a client's entry. The waits all rest on
 * PumpUntil, which alternates frames with a condition. Clocks, tickets and console lines live in
 * the fixture, and the server reaches them by pointer, so teardown order matters.
 */
#include "tests/network/server/support/loopback_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "app/console.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/manager/channel_keys.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_drop_reasons.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/server/economy_settings.h"
#include "network/transport/session_transport.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "tests/network/server/support/loopback_transport.h"

namespace vorn::test {

namespace {

// The console mirror is a plain function without a context argument, so it finds the live
// fixture's lines through this pointer. Null while no fixture exists.
std::vector<std::string>* gLoopbackConsole = nullptr;

}  // namespace

// The approval is only queued here; the server learns of it when it calls TakeAnswers.
bool LoopbackApprovingTickets::BeginCheck(int32_t player, uint64_t, const std::string&,
                                          std::span<const uint8_t>, std::string&) {
  answers_.push_back({player, true, vouching_, {}});
  return true;
}

void LoopbackApprovingTickets::EndCheck(int32_t) {}

// Leaves the queue empty, so each answer is handed out once.
std::vector<TicketAnswer> LoopbackApprovingTickets::TakeAnswers() {
  return std::exchange(answers_, {});
}

LoopbackClock::LoopbackClock(bool followsTicks)
    : followsTicks_(followsTicks), start_(platform::TickCount64()) {}

// Runs on with the system clock, plus the test's advance: moving it ahead by 5000 ms adds 5000000
// microseconds.
uint64_t LoopbackClock::NowMicroseconds() const {
  return SystemNetClock().NowMicroseconds() + sessionAheadMs.load() * 1000;
}

// Without following ticks, the base is the tick count at construction. If that was 1000 and the
// test advanced 250, this stays 1250 however long the test takes.
uint64_t LoopbackClock::FrameNowMs() const {
  return (followsTicks_ ? platform::TickCount64() : start_) + frameAheadMs.load();
}

// The clock and the tickets read options_, which works because options_ is declared, and so
// initialized, before them.
LoopbackServer::LoopbackServer(LoopbackServerOptions options)
    : options_(std::move(options)),
      reportLines_(std::make_unique<const ReportLinesWhileSilenced>()),
      clock_(options_.frameClockFollowsTicks),
      tickets_(options_.tickets == LoopbackTickets::Vouching),
      economy_(std::make_unique<EconomySettings>()) {
  RegisterFormats();
  UseLoopbackTransport();
  gLoopbackConsole = &console_;
  SetConsoleMirror(&LoopbackServer::MirrorConsole);
}

// Clients go while the server still exists. The process's own manager outlives the fixture, so it
// is closed and loses its factory, whose environment refers to members here. The console mirror is
// removed only after the server is gone, so lines written during shutdown still have a place to
// land.
LoopbackServer::~LoopbackServer() {
  clients_.clear();
  if (manager_ != nullptr && manager_ != ownManager_.get()) {
    manager_->Close();
    manager_->SetServerFactory({});
  }
  ownManager_.reset();
  manager_ = nullptr;
  SetConsoleMirror(nullptr);
  gLoopbackConsole = nullptr;
  SetSessionTransportOptions({});
}

void LoopbackServer::MirrorConsole(const char* line) {
  if (gLoopbackConsole != nullptr) gLoopbackConsole->push_back(line);
}

bool LoopbackServer::Create() {
  ServerEnvironment environment;
  environment.temporaryParent = dir_.Path().string();
  environment.computerName = [name = options_.computerName] { return name; };
  // The environment points at members of this fixture. They outlive the server because the
  // destructor closes or destroys the manager before members are destroyed.
  environment.economy = economy_.get();
  environment.clock = [this] { return clock_.FrameNowMs(); };
  environment.session.clock = &clock_;
  // The test's own ban list, never the working folder's.
  environment.banFile = dir_.File("ban.txt").string();
  // With ServerStandIn the pointer stays as the environment sets it by default.
  if (options_.tickets != LoopbackTickets::ServerStandIn) environment.tickets = &tickets_;
  // Runs after the defaults, so it can replace any of them, and before the factory receives the
  // environment.
  if (options_.adjust) options_.adjust(environment);
  if (options_.processManager) {
    manager_ = &GetNetworkManager();
  } else {
    ownManager_ = std::make_unique<NetworkManager>();
    manager_ = ownManager_.get();
  }
  InstallNetworkServerFactory(*manager_, environment);

  // An empty option text still yields a configuration object, with nothing in it, rather than
  // null.
  std::shared_ptr<const ParamFile> config = std::make_shared<const ParamFile>();
  if (!options_.config.empty()) {
    auto file = std::make_shared<ParamFile>();
    const std::filesystem::path path = dir_.Write("server.cfg", options_.config);
    if (file->Parse(path.c_str()) != LSOK) {
      ADD_FAILURE() << "the server configuration " << path << " does not parse:\n"
                    << options_.config;
      return false;
    }
    config = std::move(file);
  }
  created_ = manager_->CreateServer("", "", options_.maxPlayers, 0, true, config);
  if (!created_) {
    std::string lines;
    for (const std::string& line : console_) lines += line + "\n";
    ADD_FAILURE() << "no server on 127.0.0.1, ephemeral port:\n" << lines;
  }
  return created_;
}

NetworkServer& LoopbackServer::Server() const {
  // Covers both a call before Create and a Create that failed.
  NetworkServerHalf* const server = manager_ ? manager_->Server() : nullptr;
  if (server == nullptr) throw MissingTestServer("the test asked for a server that was never made");
  return *static_cast<NetworkServer*>(server);
}

NetworkManager& LoopbackServer::Manager() const {
  if (!manager_) throw MissingTestServer("the test asked for the manager before Create");
  return *manager_;
}

NetworkClient& LoopbackServer::LocalClient() const {
  // The cast of a null pointer gives null, so the one check below covers a missing client as well
  // as one of another type.
  auto* const client = manager_ ? dynamic_cast<NetworkClient*>(manager_->Client()) : nullptr;
  if (client == nullptr) {
    throw MissingTestServer("the test asked for the local client of a server that was never made");
  }
  return *client;
}

uint16_t LoopbackServer::Port() const {
  return static_cast<uint16_t>(Server().SessionPort());
}

HeadlessClient& LoopbackServer::Connect(HeadlessClientOptions options,
                                        const std::function<void(HeadlessClient&)>& prepare) {
  // Copied because the options are moved away before the name is needed for the failure message.
  const std::string name = options.name;
  // Clients are held by pointer, so references given out earlier stay valid when the list grows.
  clients_.push_back(std::make_unique<HeadlessClient>(std::move(options)));
  HeadlessClient& client = *clients_.back();
  if (prepare) prepare(client);
  const int32_t result = client.Connect("127.0.0.1", Port());
  EXPECT_EQ(result, 0) << name << ": no answer from 127.0.0.1:" << Port();
  return client;
}

HeadlessClient& LoopbackServer::Connect(const std::string& name, const std::string& idText) {
  HeadlessClientOptions options;
  options.name = name;
  options.idText = idText;
  return Connect(std::move(options));
}

HeadlessClient& LoopbackServer::Join(const std::string& name, const std::string& idText) {
  HeadlessClient& client = Connect(name, idText);
  // Connect has already failed the test, so this returns at once instead of pumping until the
  // time-out.
  if (client.Client() == nullptr || !client.Client()->HasSession()) return client;
  const int32_t player = Id(client);
  // Waits for both sides: the server has a record and the client has received a player message.
  // Either can come before the other is visible.
  const bool joined = PumpUntil([&] {
    return Server().FindPlayerInfo(player) != nullptr &&
           std::any_of(
               client.Received().begin(), client.Received().end(),
               [](const RecordedMessage& message) { return message.type == PlayerMessage::kType; });
  });
  EXPECT_TRUE(joined) << name << " (player " << player << ") was never told of its player";
  return client;
}

HeadlessClient& LoopbackServer::JoinAccepted(const std::string& name, const std::string& idText) {
  HeadlessClient& client = Join(name, idText);
  if (client.Client() == nullptr || !client.Client()->HasSession()) return client;
  const int32_t player = Id(client);
  // The channel may not exist yet on early polls, hence the null check before its switch flag is
  // read.
  const bool accepted = PumpUntil([&] {
    const ChannelKeys* channel = Server().Channel(player);
    return Server().FindIdentity(player) != nullptr && channel != nullptr &&
           channel->receiveSwitched;
  });
  EXPECT_TRUE(accepted) << name << " (player " << player << ") was not taken in";
  return client;
}

void LoopbackServer::Leave(HeadlessClient& client) {
  // Taken first, because Forget destroys the client.
  const int32_t player = Id(client);
  client.Disconnect();
  Forget(client);
  EXPECT_TRUE(PumpUntil([&] { return Server().FindPlayerInfo(player) == nullptr; }))
      << "player " << player << " kept its record after leaving";
}

void LoopbackServer::Forget(HeadlessClient& client) {
  // Matches by address and destroys the client; a client not in the list changes nothing.
  std::erase_if(clients_, [&](const auto& held) { return held.get() == &client; });
}

int32_t LoopbackServer::Id(const HeadlessClient& client) {
  return client.Client() != nullptr ? client.Client()->OwnPlayerId() : 0;
}

void LoopbackServer::ServerFrame() {
  Server().OnSimulate();
  Server().OnSimulateDone(options_.frameSeconds);
}

// The server goes first, so a message it sends can already reach a client in the same frame if
// delivery is quick enough.
void LoopbackServer::Frame() {
  ServerFrame();
  for (const auto& client : clients_) client->PumpFrame(options_.frameSeconds);
}

size_t LoopbackServer::ReceivedCount() const {
  size_t count = 0;
  for (const auto& client : clients_) count += client->Received().size();
  return count;
}

void LoopbackServer::WaitForDelivery() {
  platform::SleepMs(1);
}

// The condition is tested before the first frame, so one that already holds runs none. The limit
// is measured on the real tick clock, so moving the server's clocks ahead does not use it up. Past
// the limit, the condition gets one last chance.
bool LoopbackServer::PumpUntil(const std::function<bool()>& done) {
  const uint64_t start = platform::TickCount64();
  while (!done()) {
    if (platform::TickCount64() - start > kDeliveryTimeoutMs) return done();
    const size_t before = ReceivedCount();
    Frame();
    // A frame that brought the clients nothing may be waiting on datagrams
    // still under way, to the server or to them.
    if (ReceivedCount() == before) WaitForDelivery();
  }
  return true;
}

const RecordedMessage* LoopbackServer::PumpUntilReceived(
    const HeadlessClient& client, int32_t type,
    const std::function<bool(const RecordedMessage&)>& match) {
  return PumpUntilNextFrom(client, 0, type, match);
}

const RecordedMessage* LoopbackServer::PumpUntilNext(
    const HeadlessClient& client, int32_t type,
    const std::function<bool(const RecordedMessage&)>& match) {
  // Starting at the current count skips what has already arrived.
  return PumpUntilNextFrom(client, client.Received().size(), type, match);
}

const RecordedMessage* LoopbackServer::PumpUntilNextFrom(
    const HeadlessClient& client, size_t first, int32_t type,
    const std::function<bool(const RecordedMessage&)>& match) {
  const RecordedMessage* found = nullptr;
  // Kept across polls so each message is matched once: with first at 10 and 12 received, entries
  // 10 and 11 are examined and the next poll resumes at 12.
  size_t checked = first;
  PumpUntil([&] {
    const std::vector<RecordedMessage>& received = client.Received();
    for (; checked < received.size() && found == nullptr; ++checked) {
      if (received[checked].type == type && (!match || match(received[checked]))) {
        // Points into the client's own list, which may move its elements as it grows. Callers
        // should finish with the result before running more frames.
        found = &received[checked];
      }
    }
    return found != nullptr;
  });
  return found;
}

void LoopbackServer::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) Frame();
}

bool LoopbackServer::ReportHas(const std::string& fragment) const {
  return log_.Contains(Slot::LstF, fragment);
}

size_t LoopbackServer::ReportLinesWith(const std::string& fragment) const {
  const std::vector<std::string> texts = log_.Texts(Slot::LstF);
  // Counts lines, not occurrences: a line holding the fragment twice counts once.
  return static_cast<size_t>(std::count_if(texts.begin(), texts.end(), [&](const std::string& text) {
    return text.find(fragment) != std::string::npos;
  }));
}

bool LoopbackServer::ConsoleHas(const std::string& fragment) const {
  return std::any_of(console_.begin(), console_.end(), [&](const std::string& line) {
    return line.find(fragment) != std::string::npos;
  });
}

uint64_t LoopbackServer::PlayerDrops(int32_t player) const {
  uint64_t total = 0;
  for (const auto& [reason, count] :
       Server().Drops().TotalsByReason(DropSource::FromPlayer(static_cast<uint32_t>(player)))) {
    total += count;
  }
  return total;
}

uint64_t LoopbackServer::Dropped(int32_t player, const char* reason) const {
  return Server().Drops().For(DropSource::FromPlayer(static_cast<uint32_t>(player)), reason);
}

uint64_t LoopbackServer::PacketCheckDrops(int32_t player) const {
  return Dropped(player, network_drop_reason::kTooShort) +
         Dropped(player, network_drop_reason::kCrcMismatch) +
         Dropped(player, network_drop_reason::kTagMismatch) +
         Dropped(player, network_drop_reason::kReplayed);
}

LoopbackServerOptions PersistentMissionOptions(IStorageBackend& storage, IPlayerScripts* scripts) {
  LoopbackServerOptions options;
  options.config =
      "allowUnauthenticatedPlayers = 1;\n"
      "persistent = 1;\n"
      "class Missions { class Empty { template = \"Empty.SampleIsland\"; "
      "difficulty = \"Regular\"; }; };\n";
  options.tickets = LoopbackTickets::ServerStandIn;
  // The storage is captured by reference and the server keeps its address, so it must outlive the
  // server. Null scripts leave the environment's default.
  options.adjust = [&storage, scripts](ServerEnvironment& environment) {
    environment.game.storage = &storage;
    if (scripts != nullptr) environment.playerServices.scripts = scripts;
  };
  return options;
}

std::vector<std::string> SystemChats(const HeadlessClient& client) {
  std::vector<std::string> texts;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != ChatMessage::kType) continue;
    ChatMessage chat;
    // A result of 2 or more means the body was not read, so such a message is skipped rather than
    // listed with partial text.
    if (ReceiveNetworkBody(*message.record, client.Client(), chat) < 2 &&
        chat.channel == kSystemChatChannel) {
      texts.push_back(chat.text.CStr());
    }
  }
  return texts;
}

void SettleSystemChats(LoopbackServer& loop, const HeadlessClient& client) {
  ChatMessage sentinel;
  sentinel.channel = kSystemChatChannel;
  sentinel.text = "sentinel";
  // The sentinel uses the announcement channel, so SystemChats lists it too afterwards, for every
  // connected client that receives it.
  loop.Server().SendToAllConnected(sentinel);
  // Announcements still on their way are chat lines too: wait for this one.
  const auto isSentinel = [&client](const RecordedMessage& message) {
    ChatMessage chat;
    return ReceiveNetworkBody(*message.record, client.Client(), chat) < 2 &&
           chat.text == RString("sentinel");
  };
  // No frame runs between the send and this call, so the sentinel can't be missed, and one left
  // from an earlier call lies before the starting point. On failure the assertion leaves only this
  // helper; the calling test carries on.
  ASSERT_NE(loop.PumpUntilNext(client, ChatMessage::kType, isSentinel), nullptr);
}

}  // namespace vorn::test
