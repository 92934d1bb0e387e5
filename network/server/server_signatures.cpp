/*
 * Connects the signature checks to a running server. Dispatcher rows decode the clients' answers
 * and reports and hand them to the checks, while an output object turns the checks' decisions into
 * sends, announcements and kicks. The periodic step is driven by a frame hook, so it runs only
 * after InstallHooks. A player's collection can start from an answer row or from the frame step;
 * started_ keeps it to one start until the player is removed.
 */
#include "network/server/server_signatures.h"

#include "app/data_signatures.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/network_server.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_message_table.h"
#include "network/server/signature_checks.h"
#include "platform/clock.h"

namespace {

// Without a connection host there is no drop counter, and the bad message goes uncounted.
void CountUnreadable(NetworkServer& server, int32_t from, const char* reason) {
  if (ServerConnectionHost* connections = server.Connections()) {
    connections->CountDrop(from, reason);
  }
}

// Sends, announces and kicks through the server; tests may redirect it.
class ServerSignatureOutput final : public SignatureCheckOutput {
 public:
  explicit ServerSignatureOutput(NetworkServer& server) : server_(server) {}

  void Redirect(SignatureCheckOutput* target) { target_ = target; }

  void Send(int32_t player, NetworkSimpleObject& body) override {
    // A redirect target takes over each call completely; the server is then not touched.
    if (target_ != nullptr) return target_->Send(player, body);
    server_.SendMsg(player, &body, network_send_flag::kGuaranteed);
  }
  void Announce(const std::string& text) override {
    if (target_ != nullptr) return target_->Announce(text);
    if (ServerConnectionHost* connections = server_.Connections()) {
      connections->Kicks().AnnounceMessage(text);
    }
  }
  void Kick(int32_t player, int32_t reason) override {
    if (target_ != nullptr) return target_->Kick(player, reason);
    server_.KickPlayer(player, reason, std::string());
  }
  std::string Localized(const char* key) override {
    if (target_ != nullptr) return target_->Localized(key);
    ServerConnectionHost* connections = server_.Connections();
    // An empty text makes the checks fall back to their built-in English format.
    return connections ? connections->LocalizedText(key) : std::string();
  }

 private:
  NetworkServer& server_;
  SignatureCheckOutput* target_ = nullptr;
};

SignatureCheckEnvironment CheckEnvironment(NetworkServer& server) {
  SignatureCheckEnvironment environment;
  // The clock is copied into the closure, so the closure does not depend on the environment it
  // came from. Its milliseconds are cut to 32 bits and wrap after about 49.7 days, which the
  // checks allow for when they compare times.
  const auto clock = server.Environment().clock;
  environment.now = [clock] {
    return static_cast<uint32_t>(clock ? clock() : platform::TickCount64());
  };
  environment.random = [] { return RandomFloat(); };
  environment.randomInt = [] { return static_cast<int32_t>(RandomFloat() * 32768.0f); };
  environment.filePicker = &server.Environment().game.CheckFilePicker();
  return environment;
}

void OnDataSignatureAnswerRow(NetworkServer& server, int32_t from, NetworkMessage& message,
                              int32_t) {
  ServerSignatures* part = server.Signatures();
  DataSignatureAnswerMessage body;
  // With the checks off nothing was asked: an answer is ignored.
  if (part == nullptr || !part->Checks().Enabled()) return;
  if (!ReadNetworkBody(message, nullptr, body)) return CountUnreadable(server, from, "unreadable signature answer");
  // Comes before the answer is judged, so that an answer arriving ahead of the first frame step
  // finds the player's collection already set up.
  part->EnsureCollectionStarted(from);
  part->Checks().OnDataSignatureAnswer(from, body);
}

void OnFileSignatureAnswerRow(NetworkServer& server, int32_t from, NetworkMessage& message,
                              int32_t) {
  ServerSignatures* part = server.Signatures();
  FileSignatureAnswerMessage body;
  if (part == nullptr || !part->Checks().Enabled()) return;
  if (!ReadNetworkBody(message, nullptr, body)) return CountUnreadable(server, from, "unreadable signature answer");
  part->EnsureCollectionStarted(from);
  part->Checks().OnFileSignatureAnswer(from, body);
}

void OnHackedDataRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t) {
  ServerSignatures* part = server.Signatures();
  HackedDataMessage body;
  // Unlike the two answer rows, this one does not ask whether the checks are enabled: a report is
  // handled with them off too.
  if (part == nullptr) return;
  if (!ReadNetworkBody(message, nullptr, body)) return CountUnreadable(server, from, "unreadable hacked-data report");
  part->Checks().OnHackedData(from, body.type, body.filename.CStr() ? body.filename.CStr() : "");
}

}  // namespace

ServerSignatures::ServerSignatures(NetworkServer& server) : server_(server) {
  // Made before the checks, which keep a reference to it. Members are destroyed in reverse order,
  // so the checks also go first.
  ownOutput_ = std::make_unique<ServerSignatureOutput>(server);
  checks_ = std::make_unique<SignatureChecks>(server, *ownOutput_, CheckEnvironment(server));
  if (server.Kept().verifySignatures > 0) {
    checks_->Enable(LoadSignatureKeys(DefaultSignatureKeyFolders()));
    LstF("Signature checks on: %d accepted keys", static_cast<int>(checks_->AcceptedKeys().size()));
  }
}

// Defined here because the header only forward-declares the types the unique_ptr members delete.
ServerSignatures::~ServerSignatures() = default;

void ServerSignatures::SetOutput(SignatureCheckOutput* output) {
  // The cast holds because the constructor alone fills ownOutput_, with exactly this type. A null
  // output restores the server's own path.
  static_cast<ServerSignatureOutput&>(*ownOutput_).Redirect(output);
}

void ServerSignatures::InstallHooks() {
  server_.Hooks().signatureChecks = [this] { PeriodicStep(); };
  server_.Hooks().playerRemoved.push_back([this](int32_t player) {
    checks_->DropPlayer(player);
    // Forgetting the id lets a later player with the same id start a collection of its own.
    started_.erase(player);
  });
}

void ServerSignatures::EnsureCollectionStarted(int32_t player) {
  if (!checks_->Enabled() || player == kLocalPlayerId || started_.contains(player)) return;
  // Without an identity the player is not marked as started, so the next answer or frame step
  // tries again.
  if (server_.FindIdentity(player) == nullptr) return;
  started_.insert(player);
  checks_->StartCollection(player);
}

void ServerSignatures::PeriodicStep() {
  if (checks_->Enabled()) {
    for (const PlayerIdentity& identity : server_.Identities()) {
      EnsureCollectionStarted(identity.dpnid);
    }
  }
  // Runs with the checks off as well, since the regular check's script event does not depend on
  // them.
  checks_->PeriodicStep();
}

bool ServerSignatures::CheckBankCount(int32_t player, int32_t count) {
  // An unknown player passes. Stopping here also keeps the checks from creating state for an id
  // the server does not know.
  if (server_.FindPlayerInfo(player) == nullptr) return true;
  return !checks_->CheckSignatureCount(player, count);
}

void AddSignaturesServerMessageRows(ServerMessageTable& table) {
  table.Set(DataSignatureAnswerMessage::kType, &OnDataSignatureAnswerRow);
  table.Set(FileSignatureAnswerMessage::kType, &OnFileSignatureAnswerRow);
  table.Set(HackedDataMessage::kType, &OnHackedDataRow);
}
