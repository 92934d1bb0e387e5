#pragma once
// The one network object of the process. It owns the server half and the
// client half (on the dedicated server the server's own local client,
// player 2), the LAN session enumerator, the host list of "hosts.txt", the
// voice and log settings of the server configuration, the fast-update list
// and the network-pool lock that the transport's listener threads take.
// Everything but the lock is used on the main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "network/manager/host_list.h"
#include "network/manager/network_client.h"
#include "network/manager/network_halves.h"
#include "network/manager/traffic_statistics.h"
#include "network/manager/network_log.h"
#include "network/manager/storage_lock.h"

class NetworkObject;
class ParamFile;
struct NetworkId;

// The transport's LAN session enumerator as the manager drives it.
class SessionEnumerator {
 public:
  struct Session {
    std::string addressText;
    bool passwordRequired = false;
    int32_t version = 0;
    int32_t requiredVersion = 0;
    int32_t requiredBuild = 0;
    int32_t build = 0;
    std::string contentText;
    // Set by the manager's list.
    bool tooOld = false;
    bool incompatible = false;
    bool mismatched = false;
    bool fourthFlag = false;
  };
  virtual ~SessionEnumerator() = default;
  virtual bool Init(uint32_t productCode) = 0;
  virtual bool EnumerateHosts(const std::string& address, int32_t port,
                              const std::vector<HostEntry>* hosts) = 0;
  virtual void StopEnumeration() = 0;
  virtual bool IsEnumerating() const = 0;
  virtual std::vector<Session> GetSessions() const = 0;
  // "a.b.c.d:port" of an address and port.
  virtual std::string AddressText(const std::string& address, int32_t port) const = 0;
  // The enumeration is over: a client was made.
  virtual void Finish() {}
};

// Marks a listed session too old, incompatible with this program's version
// and build, or running other content than `ownContent` (compared ignoring
// case; a session that states none matches).
void ClassifySession(SessionEnumerator::Session& session, const std::string& ownContent);

// The enumerator over the transport's session browser.
std::unique_ptr<SessionEnumerator> MakeTransportSessionEnumerator();

// An object stepped before and after the entity simulation of each frame.
class FastUpdateTarget {
 public:
  virtual ~FastUpdateTarget() = default;
  virtual void FastUpdate() = 0;
};

// The manager's real-time clock in milliseconds; the program's tick clock
// unless a test installs its own.
using NetworkMillisecondClock = std::function<uint64_t()>;

struct NetworkManagerHooks {
  // Makes the server half; none: servers cannot be made.
  ServerHalfFactory makeServer;
  // Makes a client that connects to a remote server; none: a client over
  // the transport's session.
  std::function<std::unique_ptr<NetworkClientHalf>(NetworkManager&, const std::string& address,
                                                   const std::string& password)>
      makeRemoteClient;
  // Makes the LAN session enumerator; none: the transport's.
  std::function<std::unique_ptr<SessionEnumerator>()> makeEnumerator;
  // Registers the message formats; none: the format registry's own.
  std::function<void()> registerFormats;
  // Whether the operator holds Escape where the application lets keyboard
  // input be polled; none: never (a dedicated server has no keyboard).
  std::function<bool()> escapePressed;
  // The world's flag for play without a network; none: not set.
  std::function<bool()> worldWithoutNetwork;
};

class NetworkManager final : public NetworkClientOwner {
 public:
  // The product code "Vorn", its four bytes read as a little-endian value.
  static constexpr uint32_t kProductCode = 'V' | 'o' << 8 | 'r' << 16 | uint32_t{'n'} << 24;
  static constexpr int32_t kDefaultVoiceCodecQuality = 3;
  // CreateClient's answer when no client could be made at all.
  static constexpr int32_t kNoClientRole = -1;

  // Publishes the network-pool lock.
  NetworkManager();
  // Closes, withdraws the published lock and deletes it.
  ~NetworkManager() override;
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  void InstallHooks(NetworkManagerHooks hooks);
  void SetServerFactory(ServerHalfFactory factory) { hooks_.makeServer = std::move(factory); }
  void SetClock(NetworkMillisecondClock clock);
  // The storage queue lock of the persistence layer; null: the stand-in.
  void SetStorageLock(IStorageLock* lock);
  // The folder "hosts.txt" is read from ("" is the working folder).
  void SetHostListFolder(const std::string& folder) { hostListFolder_ = folder; }

  // Formats, the keep-alive callback and the pool, without enumerator.
  void InitFormats();
  bool Init(const std::string& address, int32_t port, bool startEnumeration);
  // Creates the server and its local client; `playerLimit` already counts
  // the local client's slot. `config` is the parsed server configuration
  // (null or empty without one); with `readConfig` the server reads its keys.
  bool CreateServer(const std::string& sessionName, const std::string& password,
                    int32_t playerLimit, int32_t port, bool readConfig,
                    std::shared_ptr<const ParamFile> config);
  // The session chosen among the enumerated ones; an empty address when
  // none answered within the time (-1: no limit), on Escape or once the
  // process is asked to end.
  SessionEnumerator::Session Connect(int32_t timeoutMs);
  // The enumerated sessions, each classified against this program.
  std::vector<SessionEnumerator::Session> GetSessions(const std::string& ownContent) const;
  // 0, or the failed client's connection result code.
  int32_t CreateClient(const std::string& address, const std::string& password);
  // The running server's storage finishes (once): the economy's closing
  // task stores the characters of the players still in, then the save
  // thread stops. Called before the players' sessions end at shutdown,
  // since a player who has left has no character to store.
  void FinishStorage();
  // Ends the session, finishing the storage first; harmless when repeated.
  void Close();
  // Stops both halves.
  void Done();

  bool IsServer() const;
  bool HasRunningServer() const;
  bool IsDedicatedServerSession() const { return server_ != nullptr; }
  NetworkServerHalf* Server() const { return server_.get(); }
  NetworkClientHalf* Client() const { return client_.get(); }
  // The client's object with that id; null without a client.
  NetworkObject* GetObject(const NetworkId& id) const;
  // Marks an update class of a network object changed, for the client's
  // end-of-frame updates.
  void MarkObjectDirty(NetworkObject& object, int32_t updateClass);
  bool WorldWithoutNetwork() const;
  // Whether a character's finished drop lets its hand item go; on from
  // the manager's making.
  bool DropSwitch() const { return dropSwitch_; }
  void SetDropSwitch(bool on) { dropSwitch_ = on; }

  // The frame's entry points.
  void FastUpdate();
  void OnSimulate();
  void OnSimulateDone(float deltaT);
  void AddFastUpdate(FastUpdateTarget* target);
  void RemoveFastUpdate(FastUpdateTarget* target);

  // The world frame's hold of the storage lock while the server runs: begun
  // before the scheduled scripts, ended after the camera-type step.
  void BeginStorageFrame();
  void EndStorageFrame();
  bool HoldsStorageLock() const { return storageHold_ != nullptr; }

  void SetVoiceTransmission(int32_t state);
  int32_t VoiceTransmission() const { return voiceTransmission_; }
  void VoiceKeepAlive();
  bool VoiceDisabled() const { return voiceDisabled_; }
  int32_t VoiceCodecQuality() const override { return voiceCodecQuality_; }
  NetworkServerHalf* LocalServer() const override { return server_.get(); }
  void SetServerVoiceSettings(int32_t codecQuality, bool disabled) override;
  void SetVoiceCodecQuality(int32_t quality) { voiceCodecQuality_ = quality; }

  // The network log, opened on first use; null without a name.
  FILE* GetLogFile() { return log_.Get(); }
  NetworkLogFile& Log() { return log_; }
  const std::vector<HostEntry>& Hosts() const { return hosts_; }
  bool HasEnumerator() const { return enumerator_ != nullptr; }
  std::recursive_mutex& PoolLock() { return poolLock_; }

 private:
  std::unique_ptr<NetworkClientHalf> MakeRemoteClient(const std::string& address,
                                                      const std::string& password);
  bool StartHostEnumeration();
  void StopHostEnumeration();
  void ReadManagerKeys(const ParamFile* config);
  void DiscardHalves();
  void ReleaseTransport();
  uint64_t Now() const;

  std::unique_ptr<SessionEnumerator> enumerator_;
  uint64_t lastEnumeration_ = 0;
  std::string enumerationAddress_;
  int32_t enumerationPort_ = 0;
  std::vector<HostEntry> hosts_;
  std::string hostListFolder_;
  std::unique_ptr<NetworkServerHalf> server_;
  std::unique_ptr<NetworkClientHalf> client_;
  TrafficStatistics traffic_;
  bool voiceDisabled_ = false;
  bool dropSwitch_ = true;
  int32_t voiceCodecQuality_ = kDefaultVoiceCodecQuality;
  NetworkLogFile log_;
  std::vector<FastUpdateTarget*> fastUpdates_;
  int32_t voiceTransmission_ = 0;
  uint64_t voiceTransmissionTime_ = 0;
  IStorageLock* storageLock_;
  bool storageFinished_ = false;
  std::unique_ptr<StorageLockHold> storageHold_;
  std::recursive_mutex poolLock_;
  NetworkManagerHooks hooks_;
  NetworkMillisecondClock clock_;
  bool formatsReady_ = false;
  bool transportUsed_ = false;
};

// The process's network manager, made on first use.
NetworkManager& GetNetworkManager();

// "creator:id" of the object's network id; empty for no object or while
// the world plays without a network.
std::string FormatNetworkId(const NetworkObject* object,
                            const NetworkManager& manager = GetNetworkManager());
// The object whose id FormatNetworkId gave as `text`: the numbers before
// and after the first ':'. Null without ':', for an id no object has, or
// while the world plays without a network.
NetworkObject* ObjectFromNetworkIdText(const char* text,
                                       const NetworkManager& manager = GetNetworkManager());

// The exported entry points for an outside caller.
bool CDPCreateServer();
bool CDPCreateClient(const std::string& address, int32_t port, const std::string& password);
