// Arbitrary bytes as the bodies of the player-connection messages (Login,
// ClientState, TransferFileToServer, CustomFilesWanted) from a remote
// player, through the server's rows with recording fakes behind them.
// The input is a sequence of [type selector][length, 2 bytes][record
// bytes]; the login frame step runs after each message.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/network_component.h"
#include "network/server/ban_list.h"
#include "network/server/custom_file_distribution.h"
#include "network/server/custom_file_upload.h"
#include "network/server/kick_off.h"
#include "network/server/platform_tickets.h"
#include "network/server/player_connection.h"
#include "network/server/player_logins.h"
#include "network/server/player_message_rows.h"
#include "network/server/session_lock.h"
#include "tests/network/server/fake_connection_host.h"

namespace {

constexpr int32_t kTypes[] = {13, 5, 25, 128, 6};

class AcceptingValidator final : public ICustomFileValidator {
 public:
  bool TextureOpens(const std::string&) override { return true; }
  bool SoundOpens(const std::string&) override { return true; }
};

void Discard(void*, const char*) {}

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string made =
        (std::filesystem::temp_directory_path() / ("vorn_login_fuzz_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(made);
    return made;
  }();
  return folder;
}

bool Setup() {
  RegisterNetworkFormats();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  std::error_code error;
  std::filesystem::remove_all(Folder() + "/players", error);

  vorn::test::FakeConnectionHost host;
  host.AddPlayer(kLocalPlayerId, "__SERVER__", true, "0");
  host.AddPlayer(7, "Ann", true, "76561198000000007");
  host.AddPlayer(5, "Bob");
  AcceptingValidator validator;
  NoPlatformTickets tickets(true);
  BanList bans(Folder() + "/ban.txt");
  PlayerKicks kicks(host);
  SessionLock lock(host);
  CustomFileDistribution files(host, Folder(), Folder() + "/user");
  CustomFileUploads uploads(host, kicks, validator, Folder(), 131072);
  PlayerLogins logins(host, kicks, bans, tickets, files);
  PlayerConnections connections(host, ConnectionSettings{}, lock, kicks, files, PlayerServices{});
  PlayerMessageRows rows(host, connections, logins, uploads, files);

  size_t at = 0;
  while (at + 3 <= size) {
    const int32_t type = kTypes[data[at] % std::size(kTypes)];
    const size_t length =
        std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
    if (format == nullptr) __builtin_trap();
    const NetworkMessageRef record = CreateNetworkMessage(type);
    NetworkMessageReader reader(bytes, static_cast<int>(length));
    NetworkDecodeOptions options;
    options.applyDefaults = true;
    options.report = &Discard;
    if (!DecodeItems(*record, reader, *format, type, options)) continue;
    rows.OnMessage(5, *record, type);
    for (const PlayerIdentity& identity : logins.Step()) connections.AddIdentity(identity);
    host.now += 1000;
  }
  return 0;
}
