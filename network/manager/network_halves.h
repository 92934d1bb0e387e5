#pragma once
// What the network manager asks of its two halves. The server half lives in
// the layer above the manager and is made through the factory it installs;
// the client half on the dedicated server is the server's own local client.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IServerPlayerQueries;
class LocalClientInbox;
class NetworkManager;
class NetworkMessage;
class NetworkObject;
class ParamFile;
struct NetworkId;

class NetworkServerHalf {
 public:
  virtual ~NetworkServerHalf() = default;
  virtual bool HasSession() const = 0;
  // "a.b.c.d:port" of the session; false when it cannot be produced.
  virtual bool GetAddressText(std::string& text) const = 0;
  // The server state; 0 (none) once the server stops.
  virtual int32_t State() const = 0;
  // Reads the kept configuration; false when the server cannot run with it.
  virtual bool ReadConfig() = 0;
  // The next number of the player-number counter; the counter advances.
  virtual int32_t TakePlayerNumber() = 0;
  // The game-server platform's start.
  virtual void InitPlatform() = 0;
  // The server-side record of the local client (player 2).
  virtual void CreateLocalPlayer(const std::string& name, const std::string& address,
                                 int32_t port) = 0;
  virtual void OnSimulate() = 0;
  virtual void OnSimulateDone(float deltaT) = 0;
  virtual void ShutdownAntiCheat() = 0;
  // The port the session bound.
  virtual int32_t SessionPort() const = 0;
  // The local short-circuit: where the server's messages to player 2 go
  // (none: they are dropped), and the entry of player 2's messages.
  virtual void SetLocalClientInbox(LocalClientInbox* inbox) {}
  virtual void OnLocalClientMessage(NetworkMessage& message, int32_t type) {}
  // Plays the running mission again through the server's mission cycle;
  // false when no mission plays.
  virtual bool RestartRunningMission() { return false; }
  // What the server answers about its players; null while it cannot.
  virtual IServerPlayerQueries* PlayerQueries() { return nullptr; }
  // The local client's object updates sent for at once (send flag 0x10).
  virtual void UpdateLocalObject(NetworkMessage& message, int32_t type) {}
  // The game is about to move an item (and, for a swap, a second one): the
  // four inventory location records (source and destination of each item;
  // null for none), so that the players near it learn of what moves first.
  virtual void OnInventoryLocationChange(const NetworkMessage* item0Source,
                                         const NetworkMessage* item0Destination,
                                         const NetworkMessage* item1Source,
                                         const NetworkMessage* item1Destination) {}
};

// The construction arguments of a server half. The configuration is the
// one tree parsed from the server configuration file (empty without one).
struct ServerHalfArguments {
  std::string sessionName;
  std::string password;
  int32_t maxPlayers = 0;
  int32_t port = 0;
  std::shared_ptr<const ParamFile> config;
};

using ServerHalfFactory =
    std::function<std::unique_ptr<NetworkServerHalf>(NetworkManager&, const ServerHalfArguments&)>;

// The client half as the manager drives it. On the dedicated server it
// joins the server in the same process as player 2 and never connects.
class NetworkClientHalf {
 public:
  static constexpr const char* kLocalPlayerName = "__SERVER__";

  virtual ~NetworkClientHalf() = default;
  // The local client has no transport session of its own: it counts as
  // connected for the life of the server.
  virtual bool HasSession() const { return true; }
  // The address its transport session reports; false without one.
  virtual bool GetAddress(std::string& address) const { return false; }
  virtual void OnSimulate() {}
  virtual void OnSimulateDone(float deltaT) {}
  // Voice capture off, no voice channel, no recording.
  virtual void StopVoiceCapture(int32_t codecQuality) {}
  // The client's connection result code after a failed connection.
  virtual int32_t ConnectionResult() const { return 0; }
  // The network object with that id; none until the client keeps object
  // tables of its own.
  virtual NetworkObject* GetObject(const NetworkId& id) { return nullptr; }
  // Marks an update class of one of the client's objects changed; the
  // client collects the marks at the end of the frame.
  virtual void MarkDirty(NetworkObject& object, int32_t updateClass);

  const std::string& PlayerName() const { return playerName_; }
  int32_t PlayerNumber() const { return playerNumber_; }
  int32_t InitialPlayerNumber() const { return initialPlayerNumber_; }
  void SetPlayerNumbers(int32_t number) { playerNumber_ = initialPlayerNumber_ = number; }

 private:
  std::string playerName_ = kLocalPlayerName;
  int32_t playerNumber_ = 0;
  int32_t initialPlayerNumber_ = 0;
};
