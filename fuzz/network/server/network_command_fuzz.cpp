// Arbitrary NetworkCommand bodies into the server's dispatcher from an
// ordinary remote player, a remote player that holds the administrator's
// role when the input starts, and the server's own player: logins with
// their lockouts, logouts, kicks, the monitor, debug and anti-cheat
// commands and unknown types. The input is a sequence of
// [sender and form][clock step][length, 2 bytes][bytes]: the form picks
// whether the bytes are a record decoded with the type's format, or a
// command type (first byte) and its content (the rest).
//
// The server runs on the in-process link simulator, made once with an
// administrator password and an `admins` list, waiting for a mission to be
// chosen (so that the role's changes send the mission list); each input
// adds both remote players and removes them again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "config/param_file.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/channel_keys.h"
#include "network/messages/network_bodies.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/server_administration.h"
#include "network/server/server_mission_cycle.h"
#include "tests/network/server/support/simulated_server.h"

namespace network_command_fuzz {

namespace {

constexpr int32_t kOrdinary = 7;
constexpr int32_t kAdministrator = 8;
constexpr int32_t kSenders[] = {kOrdinary, kAdministrator, kLocalPlayerId};
constexpr const char* kPassword = "fuzz-admin";

void Discard(void*, const char*) {}

std::shared_ptr<ParamFile> Config() {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("vorn_network_command_fuzz_" + std::to_string(::getpid()) + ".cfg");
  std::ofstream(path) << "passwordAdmin = \"" << kPassword << "\";\nadmins[] = {\"42\"};\n";
  auto config = std::make_shared<ParamFile>();
  config->Parse(path.string().c_str());
  std::filesystem::remove(path);
  return config;
}

struct CommandFuzzServer : vorn::test::SimulatedServer {
  CommandFuzzServer() : SimulatedServer("vorn_network_command_fuzz", 8, Config()) {}
};

CommandFuzzServer& Fuzz() {
  static CommandFuzzServer* const server = new CommandFuzzServer;
  return *server;
}

void AddPlayer(NetworkServer& server, int32_t id, const char* name, const char* uid) {
  if (server.AddPlayer(id, name) == nullptr) return;
  PlayerIdentity identity;
  identity.dpnid = id;
  identity.name = RString(name);
  identity.id = RString(uid);
  server.Identities().push_back(identity);
  if (ChannelKeys* channel = server.Channel(id)) channel->receiveSwitched = true;
}

void Dispatch(NetworkServer& server, int32_t from, NetworkMessage& record) {
  server.OnMessage(from, record, NetworkCommandMessage::kType);
}

bool FromBody(NetworkServer& server, int32_t type, const uint8_t* bytes, size_t length,
              NetworkMessageRef& record) {
  NetworkCommandMessage command;
  command.type = type;
  for (size_t i = 0; i < length; ++i) command.content.Add(bytes[i]);
  record = CreateNetworkMessage(NetworkCommandMessage::kType);
  if (!record) return false;
  NetworkMessageContext context(record.Get(), &server, -1,
                                NetworkTransferDirection::ObjectToRecord);
  return command.TransferMsg(context) == 0;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(network_command_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  CommandFuzzServer& fuzz = Fuzz();
  NetworkServer& server = *fuzz.server;
  AddPlayer(server, kOrdinary, "Ordinary", "7");
  AddPlayer(server, kAdministrator, "Admin", "8");
  if (ServerMissionCycle* missions = server.MissionCycle()) {
    missions->Cycle().SetCurrentMission("?");
  }
  {
    NetworkMessageRef login;
    const std::string password(kPassword);
    if (server.Administrator() == kServerPlayerId &&
        FromBody(server, 0, reinterpret_cast<const uint8_t*>(password.c_str()), password.size() + 1,
                 login)) {
      Dispatch(server, kAdministrator, *login);
    }
  }
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(NetworkCommandMessage::kType);
  if (format == nullptr) __builtin_trap();

  size_t at = 0;
  while (at + 4 <= size) {
    const int32_t from = kSenders[(data[at] >> 1) % std::size(kSenders)];
    const bool decoded = (data[at] & 1) != 0;
    fuzz.clock.Advance(uint64_t{data[at + 1]} * 250000);
    const size_t length =
        std::min<size_t>(size - at - 4, size_t{data[at + 2]} | size_t{data[at + 3]} << 8);
    const uint8_t* bytes = data + at + 4;
    at += 4 + length;
    NetworkMessageRef record;
    if (decoded) {
      record = CreateNetworkMessage(NetworkCommandMessage::kType);
      NetworkMessageReader reader(bytes, static_cast<int>(length));
      NetworkDecodeOptions options;
      options.report = &Discard;
      if (!record ||
          !DecodeItems(*record, reader, *format, NetworkCommandMessage::kType, options)) {
        continue;
      }
    } else if (length == 0 || !FromBody(server, bytes[0] % 32, bytes + 1, length - 1, record)) {
      continue;
    }
    Dispatch(server, from, *record);
  }

  for (const Ref<NetworkPlayerInfo>& player : server.Players()) {
    player->guaranteedQueue.Clear();
    player->nonGuaranteedQueue.Clear();
    player->guaranteedBytes = player->nonGuaranteedBytes = 0;
    player->delayedMessages.clear();
  }
  server.DisconnectPlayer(kOrdinary, false);
  server.DisconnectPlayer(kAdministrator, false);
  return 0;
}

}  // namespace network_command_fuzz
