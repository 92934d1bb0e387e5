#pragma once
// The steps of the server frame, in the order NetworkServer::OnSimulate runs
// them, and the hooks through which the later layers of the server (login
// queue, signature checks, mission cycle, kicks, custom files, game-server
// platform, anti-cheat, player status) take part. A hook left empty does
// nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CreatedPlayer;

enum class ServerFrameStep : int32_t {
  DebugOutput = 1,
  Receive = 2,
  LoginQueue = 3,
  SignatureChecks = 4,
  MissionCycle = 5,
  PlatformAuthTimeout = 6,
  KickedIdentities = 7,
  ServerClock = 8,
  IdentityStatistics = 9,
  CustomFiles = 10,
  SessionTimeLeft = 11,
  PlatformStep = 12,
  SilenceTimeout = 13,
  VoiceRelay = 14,
  AntiCheat = 15,
  PlayerStatus = 16,
  PlatformStatistics = 17,
};
inline constexpr int32_t kServerFrameStepCount = 17;

struct ServerFrameHooks {
  // Runs as each step begins.
  std::function<void(ServerFrameStep step)> onStep;

  // Replays the networked input that arrived in the receive step and sends
  // each player's changed cursor actions.
  std::function<void()> inputReplay;
  std::function<void()> loginQueue;
  std::function<void()> signatureChecks;
  std::function<void()> missionCycle;
  std::function<void()> platformAuthTimeout;
  std::function<void()> kickedIdentities;
  std::function<void()> customFiles;
  std::function<void()> platformStep;
  // False when the anti-cheat component failed: the session is shut down.
  std::function<bool()> antiCheatStep;
  std::function<void()> playerStatus;
  std::function<void()> platformStatistics;

  // Whether the economy has started and players may connect; empty: yes.
  std::function<bool()> connectionsEnabled;
  // Makes the record of a player the session admitted; empty: the server
  // makes a record in CONNECTED so that messages flow.
  std::function<void(const CreatedPlayer& player)> createPlayer;
  // Removes a player; the session player goes too when asked. Empty: the
  // server drops the record, its identity and its channel.
  std::function<void(int32_t player, bool dropSessionPlayer)> disconnectPlayer;
  // Kicks a player; empty: the session drops it with code 2.
  std::function<void(int32_t player, int32_t reason, const std::string& text)> kick;
  // Each runs once a player's record is gone, so that the parts drop what
  // they keep for it.
  std::vector<std::function<void(int32_t player)>> playerRemoved;
  // Whether the login queue has let the player into the game, so that
  // world replication may start; empty: the record's in-game flag.
  std::function<bool(int32_t player)> inGame;
};
