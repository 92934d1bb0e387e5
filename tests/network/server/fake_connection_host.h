#pragma once
// A server stand-in for the player-connection parts: it keeps player
// records and identities and records everything sent, kicked, chatted and
// dropped, with clocks the test moves.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/connection_host.h"
#include "network/server/server_records.h"

namespace vorn::test {

struct SentBody {
  int32_t player = 0;
  int32_t type = 0;
  int32_t flags = 0;
  // TransferFile chunks.
  std::string path;
  int32_t offset = -1;
  int32_t length = -1;
  // The leading values of other bodies (a state, a player id).
  int32_t value = -1;
  int32_t value2 = -1;
  // NetworkCommand.
  int32_t command = -1;
  std::vector<int32_t> commandInts;
};

struct SessionKick {
  int32_t player = 0;
  int32_t code = 0;
  std::string text;
};

struct CharacterSave {
  NetworkId character;
  std::string uid;
  bool aliveOnly = false;
  bool operator==(const CharacterSave&) const = default;
};

class FakeConnectionHost : public IConnectionHost {
 public:
  int32_t SendBody(int32_t player, NetworkSimpleObject& body, int32_t flags) override {
    SentBody sent;
    sent.player = player;
    sent.type = body.GetNMType(-1);
    sent.flags = flags;
    if (auto* chunk = dynamic_cast<TransferFileMessage*>(&body)) {
      sent.path = chunk->path.CStr();
      sent.offset = chunk->offset;
      sent.length = chunk->data.Size();
    }
    if (auto* command = dynamic_cast<NetworkCommandMessage*>(&body)) {
      sent.command = command->type;
      for (int i = 0; i + 4 <= command->content.Size(); i += 4) {
        int32_t value = 0;
        std::memcpy(&value, command->content.Data() + i, 4);
        sent.commandInts.push_back(value);
      }
    }
    if (auto* state = dynamic_cast<ClientStateMessage*>(&body)) sent.value = state->clientState;
    if (auto* state = dynamic_cast<PlayerClientStateMessage*>(&body)) {
      sent.value = state->dpnid;
      sent.value2 = state->clientState;
    }
    if (auto* logout = dynamic_cast<LogoutMessage*>(&body)) sent.value = logout->dpnid;
    if (auto* state = dynamic_cast<ServerStateMessage*>(&body)) sent.value = state->serverState;
    if (auto* player = dynamic_cast<PlayerMessage*>(&body)) {
      sent.value = player->player;
      sent.path = player->name.CStr();
    }
    if (auto* identity = dynamic_cast<PlayerIdentity*>(&body)) {
      sent.value = identity->dpnid;
      sent.path = identity->name.CStr();
    }
    if (auto* deleted = dynamic_cast<DeleteCustomFilesMessage*>(&body)) {
      for (const RString& name : deleted->list) sent.path += std::string(name.CStr()) + ";";
    }
    sentBodies.push_back(sent);
    return 0;
  }
  std::vector<Ref<NetworkPlayerInfo>>& PlayerRecords() override { return records; }
  std::vector<PlayerIdentity>& Identities() override { return identities; }
  void CountDrop(int32_t player, const char* reason) override { drops.push_back({player, reason}); }
  void SendLoginAnswers(int32_t player) override { loginAnswers.push_back(player); }
  void SessionKickOff(int32_t player, int32_t code, const std::string& text) override {
    sessionKicks.push_back({player, code, text});
  }
  void SessionSetLocked(bool locked) override { sessionLocks.push_back(locked); }
  void ForceSessionInfoUpdate() override { ++sessionInfoUpdates; }
  void SystemChat(const std::string& text, bool console, int32_t exceptPlayer) override {
    chats.push_back(text);
    if (console) consoleLines.push_back(text);
  }
  std::string LocalizedText(const char* key) override {
    const auto found = localized.find(key);
    return found == localized.end() ? std::string() : found->second;
  }
  int32_t EstimatePlayerBandwidth(int32_t, int32_t) override { return bandwidth; }
  int32_t LocalClientGameState() override { return gameState; }
  float MeanFrameMs() override { return frameMs; }
  void SendMessageFormat(int32_t player, int32_t type) override {
    formats.push_back({player, type});
    SentBody sent;
    sent.player = player;
    sent.type = 1;
    sent.command = type;
    sentBodies.push_back(sent);
  }
  void StartKeyExchange(int32_t player) override {
    SentBody sent;
    sent.player = player;
    sent.type = 233;
    sentBodies.push_back(sent);
  }
  void HandleKeyMessage(int32_t player, NetworkMessage&, int32_t type) override {
    keyMessages.push_back({player, type});
  }
  // Every save answers as `charactersDead` says.
  bool SaveCharacter(const NetworkId& character, const std::string& uid, bool aliveOnly) override {
    characterSaves.push_back({character, uid, aliveOnly});
    return charactersDead;
  }
  bool CharacterSavesPending() override { return savesPending; }
  float LogoutWaitSeconds() override { return logoutWait; }
  void RemovePlayerSlot(int32_t player, const NetworkId& character) override {
    slotRemovals.push_back({player, character});
  }
  void SessionDropPlayer(int32_t player) override { sessionDrops.push_back(player); }
  void ConsoleLine(const std::string& text) override { consoleLines.push_back(text); }
  void RunServerEvent(int32_t event, int32_t number) override { events.push_back({event, number}); }
  int32_t ServerState() override { return serverState; }
  int32_t TakePlayerNumber() override { return nextNumber++; }
  void ResetPlayerNumbers() override { nextNumber = 2; }
  uint32_t WorldSeconds() override { return worldSeconds; }
  uint64_t NowMs() override { return now; }

  // Adds a player record (and, when `identity`, an identity) for the id.
  NetworkPlayerInfo& AddPlayer(int32_t player, const std::string& name, bool identity = false,
                               const std::string& id = {}) {
    Ref<NetworkPlayerInfo> record(new NetworkPlayerInfo(static_cast<uint32_t>(player), 0, 0.0f));
    record->name = name;
    records.push_back(record);
    if (identity) {
      PlayerIdentity added;
      added.dpnid = player;
      added.playerid = nextNumber++;
      added.name = RString(name.c_str());
      added.id = RString(id.c_str());
      identities.push_back(added);
    }
    return *records.back();
  }

  std::vector<const SentBody*> SentOfType(int32_t type) const {
    std::vector<const SentBody*> found;
    for (const SentBody& sent : sentBodies) {
      if (sent.type == type) found.push_back(&sent);
    }
    return found;
  }

  std::vector<std::pair<int32_t, int32_t>> formats;
  std::vector<std::pair<int32_t, int32_t>> keyMessages;
  std::vector<int32_t> sessionDrops;
  std::vector<std::pair<int32_t, NetworkId>> slotRemovals;
  std::vector<CharacterSave> characterSaves;
  bool charactersDead = false;
  bool savesPending = false;
  float logoutWait = 30.0f;
  std::vector<std::pair<int32_t, int32_t>> events;
  int32_t serverState = 1;
  std::vector<Ref<NetworkPlayerInfo>> records;
  std::vector<PlayerIdentity> identities;
  std::vector<SentBody> sentBodies;
  std::vector<std::pair<int32_t, std::string>> drops;
  std::vector<int32_t> loginAnswers;
  std::vector<SessionKick> sessionKicks;
  std::vector<bool> sessionLocks;
  int sessionInfoUpdates = 0;
  std::vector<std::string> chats;
  std::vector<std::string> consoleLines;
  std::map<std::string, std::string> localized;
  int32_t bandwidth = 28000;
  int32_t gameState = 0;
  float frameMs = 20.0f;
  uint32_t worldSeconds = 1000;
  uint64_t now = 100000;
  int32_t nextNumber = 2;
};

}  // namespace vorn::test
