/*
 * Owns the server half and the client half of a network session and drives them through their
 * life. Init prepares formats and host enumeration; then either CreateServer builds a server with
 * a local client beside it, or Connect picks a session and CreateClient joins it. OnSimulate and
 * OnSimulateDone run the halves each frame, and Close or Done take them down. Session enumeration
 * stops while a half is being made and starts again when that fails. The process-wide manager is
 * published through an atomic pointer so that a plain callback can reach it.
 */
#include "network/manager/network_manager.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_flags.h"
#include "app/app_links.h"
#include "app/freeze_watchdog.h"
#include "app/loaded_banks_hash.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_id.h"
#include "network/messages/network_object.h"
#include "network/transport/network_pool_lock.h"
#include "network/transport/session_transport.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

// A voice transmission not renewed for this long is switched off.
constexpr uint64_t kVoiceTransmissionTimeoutMs = 1000;
// Host enumeration is restarted after this long without an answer.
constexpr uint64_t kEnumerationRestartMs = 3000;
// Used by Connect, whose waiting loop does its own restarts.
constexpr uint64_t kConnectEnumerationRestartMs = 2500;

// The process's manager: written when it is made and when it is destroyed,
// read from any thread.
std::atomic<NetworkManager*> gProcessManager{nullptr};

bool IsProcessManager(const NetworkManager* manager) {
  return manager == gProcessManager.load(std::memory_order_acquire);
}

// A plain function without a context argument, so it takes the manager from the atomic; before
// publication and after destruction the pointer is null and nothing happens.
void ProcessManagerKeepAlive() {
  if (NetworkManager* manager = gProcessManager.load(std::memory_order_acquire)) manager->VoiceKeepAlive();
}

// The manager and its publication are made together, once, under the
// guard of a function's statics.
struct PublishedProcessManager {
  // The member is fully constructed before this body runs, so a thread that loads the pointer with
  // acquire sees a complete manager.
  PublishedProcessManager() { gProcessManager.store(&manager, std::memory_order_release); }
  NetworkManager manager;
};

// Takes the place of a storage layer when none is set. StartSaveThread reports the missing step
// but answers true, so CreateServer still succeeds without storage.
class StandInStorageLock final : public IStorageLock {
 public:
  void Lock() override { ReportMissingStep("Take the storage queue lock"); }
  void Unlock() override {}
  bool StartSaveThread() override {
    ReportMissingStep("Start the storage save thread");
    return true;
  }
  void Finish() override { ReportMissingStep("Finish the storage layer"); }
};

}  // namespace

IStorageLock& NoStorageLock() {
  static StandInStorageLock lock;
  return lock;
}

// The pool lock is installed process-wide, so a manager made later replaces the one installed
// here.
NetworkManager::NetworkManager() : storageLock_(&NoStorageLock()) {
  SetNetworkPoolLock(&poolLock_);
}

NetworkManager::~NetworkManager() {
  // Runs while the pool lock is still installed, since shutting down the transport takes it.
  Close();
  // Removed only if it is still this manager's lock; another manager may have installed its own
  // since. The exchange below likewise clears the published pointer only when it names this
  // manager.
  if (NetworkPoolLock() == &poolLock_) SetNetworkPoolLock(nullptr);
  NetworkManager* self = this;
  gProcessManager.compare_exchange_strong(self, nullptr);
}

void NetworkManager::InstallHooks(NetworkManagerHooks hooks) {
  hooks_ = std::move(hooks);
}

void NetworkManager::SetClock(NetworkMillisecondClock clock) {
  clock_ = std::move(clock);
}

void NetworkManager::SetStorageLock(IStorageLock* lock) {
  storageLock_ = lock != nullptr ? lock : &NoStorageLock();
}

uint64_t NetworkManager::Now() const {
  return clock_ ? clock_() : platform::TickCount64();
}

// Formats are registered once per manager, but the remaining steps run on each call. Setting
// transportUsed_ makes the next ReleaseTransport really shut the transport down.
void NetworkManager::InitFormats() {
  if (!formatsReady_) {
    if (hooks_.registerFormats) {
      hooks_.registerFormats();
    } else {
      RegisterFormats();
    }
    formatsReady_ = true;
  }
  VoiceKeepAlive();
  if (IsProcessManager(this)) GlobalAliveRegister(&ProcessManagerKeepAlive);
  GetNetPool();
  transportUsed_ = true;
}

// An enumerator that fails to initialize is dropped and fails the call, while a factory that
// returns none does not: Init goes on and StartHostEnumeration then answers true.
bool NetworkManager::Init(const std::string& address, int32_t port, bool startEnumeration) {
  InitFormats();
  enumerationAddress_ = address;
  enumerationPort_ = port;
  enumerator_.reset();
  enumerator_ = hooks_.makeEnumerator ? hooks_.makeEnumerator() : MakeTransportSessionEnumerator();
  if (enumerator_ && !enumerator_->Init(kProductCode)) {
    enumerator_.reset();
    return false;
  }
  const std::string hostsPath =
      hostListFolder_.empty() ? std::string("hosts.txt") : hostListFolder_ + "/hosts.txt";
  hosts_ = ReadHostListFile(hostsPath.c_str());
  return startEnumeration ? StartHostEnumeration() : true;
}

bool NetworkManager::StartHostEnumeration() {
  if (!enumerator_) return true;
  // Noted before the request goes out, so a failed attempt also waits the full restart period
  // before the next one.
  lastEnumeration_ = Now();
  // The host list is passed only when no address was given; with an address, just that host is
  // asked.
  return enumerator_->EnumerateHosts(enumerationAddress_, enumerationPort_,
                                     enumerationAddress_.empty() ? &hosts_ : nullptr);
}

void NetworkManager::StopHostEnumeration() {
  if (enumerator_) enumerator_->StopEnumeration();
}

void NetworkManager::ReadManagerKeys(const ParamFile* config) {
  // Defaults come first, so a key missing from this configuration does not keep the value of an
  // earlier server.
  voiceDisabled_ = false;
  voiceCodecQuality_ = kDefaultVoiceCodecQuality;
  if (config == nullptr) return;
  if (const ParamEntryPtr entry = config->FindEntry("disableVoN"))
    voiceDisabled_ = entry->GetBool();
  if (const ParamEntryPtr entry = config->FindEntry("VoNCodecQuality")) {
    voiceCodecQuality_ = entry->GetInt();
  }
  if (const ParamEntryPtr entry = config->FindEntry("logFile")) {
    log_.SetName(entry->GetValueString().CStr());
  }
}

// Builds the server half, then a local client wired to it, then the configuration, the local
// player and the storage thread. Once the server half has been requested, each failing step drops
// what was built and restarts host enumeration, so the manager is never left with one half.
bool NetworkManager::CreateServer(const std::string& sessionName, const std::string& password,
                                  int32_t playerLimit, int32_t port, bool readConfig,
                                  std::shared_ptr<const ParamFile> config) {
  StopHostEnumeration();
  TheLaunchSettings().actualPort = port;
  if (!hooks_.makeServer) {
    ReportMissingStep("Create the network server half");
    return false;
  }
  transportUsed_ = true;
  ServerHalfArguments arguments{sessionName, password, playerLimit, port, config};
  // The old half is destroyed before the hook makes its successor, so the two never exist
  // together.
  server_.reset();
  server_ = hooks_.makeServer(*this, arguments);
  std::string addressText;
  if (!server_ || !server_->HasSession() || !server_->GetAddressText(addressText)) {
    server_.reset();
    StartHostEnumeration();
    return false;
  }
  auto localClient = std::make_unique<NetworkClient>(*this, MakeUnconnectedClientSession());
  // The server gets a plain pointer to a client it does not own, which is why DiscardHalves
  // detaches it first.
  server_->SetLocalClientInbox(localClient.get());
  client_ = std::move(localClient);
  if (!client_->HasSession()) {
    DiscardHalves();
    StartHostEnumeration();
    return false;
  }
  ReadManagerKeys(config.get());
  if (readConfig) {
    if (!server_->ReadConfig()) {
      DiscardHalves();
      StartHostEnumeration();
      return false;
    }
    client_->SetPlayerNumbers(server_->TakePlayerNumber());
  }
  server_->InitPlatform();
  std::string clientAddress;
  const bool hasAddress = client_->GetAddress(clientAddress);
  // A client without an address of its own is entered as loopback with port 0.
  server_->CreateLocalPlayer(client_->PlayerName(), hasAddress ? clientAddress : "127.0.0.1",
                             hasAddress ? server_->SessionPort() : 0);
  // Lets FinishStorage run once more, for this server.
  storageFinished_ = false;
  if (!storageLock_->StartSaveThread()) {
    DiscardHalves();
    StartHostEnumeration();
    return false;
  }
  return true;
}

// Blocks until a session answers, the user escapes, the application quits or the time is up; the
// last three give a session with an empty address. A negative timeout never expires, and 0 allows
// a single look. With 250 the checks fall at roughly 0, 100, 200 and 300 ms, so it gives up near
// 300.
SessionEnumerator::Session NetworkManager::Connect(int32_t timeoutMs) {
  if (!enumerator_) return {};
  StartHostEnumeration();
  const std::string wanted = enumerator_->AddressText(enumerationAddress_, enumerationPort_);
  const uint64_t start = Now();
  while (true) {
    if (hooks_.escapePressed && hooks_.escapePressed()) return {};
    if (AppQuit.load()) return {};
    const std::vector<SessionEnumerator::Session> sessions = enumerator_->GetSessions();
    if (!sessions.empty()) {
      StopHostEnumeration();
      for (const SessionEnumerator::Session& session : sessions) {
        if (strcasecmp(session.addressText.c_str(), wanted.c_str()) == 0) return session;
      }
      // None has the wanted address, so the first that answered is taken.
      return sessions.front();
    }
    const uint64_t now = Now();
    if (timeoutMs >= 0 && now - start >= static_cast<uint64_t>(timeoutMs)) return {};
    GlobalAlive();
    if (now - lastEnumeration_ > kConnectEnumerationRestartMs) StartHostEnumeration();
    platform::SleepMs(100);
  }
}

void NetworkClientHalf::MarkDirty(NetworkObject& object, int32_t updateClass) {
  ::MarkObjectDirty(object, updateClass, nullptr);
}

void NetworkManager::MarkObjectDirty(NetworkObject& object, int32_t updateClass) {
  if (client_) {
    client_->MarkDirty(object, updateClass);
  } else {
    ::MarkObjectDirty(object, updateClass, nullptr);
  }
}

NetworkObject* NetworkManager::GetObject(const NetworkId& id) const {
  return client_ ? client_->GetObject(id) : nullptr;
}

bool NetworkManager::WorldWithoutNetwork() const {
  return hooks_.worldWithoutNetwork && hooks_.worldWithoutNetwork();
}

// Creator 2 with id 15 gives "2:15", the form ObjectFromNetworkIdText reads back.
std::string FormatNetworkId(const NetworkObject* object, const NetworkManager& manager) {
  if (object == nullptr || manager.WorldWithoutNetwork()) return {};
  const NetworkId id = object->GetNetworkId();
  char text[1024];
  std::snprintf(text, sizeof text, "%d:%" PRId64, id.creator, id.id);
  return text;
}

namespace {

// A decimal number the way atoi reads one (leading blanks, a sign, digits up
// to the first other character, 0 without digits), over the full 64 bits:
// static map object ids do not fit 32. False when it overflows.
bool ReadIdNumber(const char* text, int64_t& value) {
  // strtoll sets errno only on failure, so a stale ERANGE would reject a good number.
  errno = 0;
  const long long number = std::strtoll(text, nullptr, 10);
  if (errno == ERANGE) return false;
  value = number;
  return true;
}

}  // namespace

// In "2:15" the first read stops at the colon and gives 2, the second gives 15. Text without a
// colon finds nothing, while an empty side reads as 0.
NetworkObject* ObjectFromNetworkIdText(const char* text, const NetworkManager& manager) {
  if (text == nullptr || manager.WorldWithoutNetwork()) return nullptr;
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return nullptr;
  int64_t creator = 0;
  int64_t id = 0;
  if (!ReadIdNumber(text, creator) || !ReadIdNumber(colon + 1, id)) return nullptr;
  // Checked before the cast, which would otherwise turn 4294967298 into creator 2 and find another
  // object.
  if (creator < INT32_MIN || creator > INT32_MAX) return nullptr;
  return manager.GetObject(NetworkId(static_cast<int32_t>(creator), id));
}

// Marks a session against this build's numbers. Version 61 is too old; a required version of 63 is
// incompatible, and so is build 142962, while build 0 is not compared. Content is compared without
// regard to case, and an empty text never counts as a mismatch.
void ClassifySession(SessionEnumerator::Session& session, const std::string& ownContent) {
  constexpr int32_t kVersion = 62;
  constexpr int32_t kBuild = 142963;
  session.tooOld = session.version < kVersion;
  session.incompatible = session.requiredVersion > kVersion || session.requiredBuild > kBuild ||
                         (session.build != 0 && session.build < kBuild);
  session.mismatched = !session.contentText.empty() &&
                       strcasecmp(session.contentText.c_str(), ownContent.c_str()) != 0;
  session.fourthFlag = false;
}

std::vector<SessionEnumerator::Session> NetworkManager::GetSessions(
    const std::string& ownContent) const {
  if (!enumerator_) return {};
  std::vector<SessionEnumerator::Session> sessions = enumerator_->GetSessions();
  for (SessionEnumerator::Session& session : sessions) ClassifySession(session, ownContent);
  return sessions;
}

// Gives 0 once the client half has a session, else the half's connection result, or kNoClientRole
// when no half was made. Any previous client is dropped before the new one connects.
int32_t NetworkManager::CreateClient(const std::string& address, const std::string& password) {
  voiceCodecQuality_ = 0;
  StopHostEnumeration();
  TheFreezeCheck().Disable();
  client_.reset();
  if (hooks_.makeRemoteClient) {
    client_ = hooks_.makeRemoteClient(*this, address, password);
  } else {
    client_ = MakeRemoteClient(address, password);
  }
  if (client_ && client_->HasSession()) {
    if (enumerator_) enumerator_->Finish();
    return 0;
  }
  // Read before the reset, because the result lives in the half.
  const int32_t result = client_ ? client_->ConnectionResult() : kNoClientRole;
  client_.reset();
  TheFreezeCheck().Enable();
  StartHostEnumeration();
  return result;
}

// Finishes the storage layer at most once per created server. It looks at the server's state, so
// Close has to call it before Done destroys the server.
void NetworkManager::FinishStorage() {
  if (storageFinished_ || !HasRunningServer()) return;
  storageFinished_ = true;
  storageLock_->Finish();
}

void NetworkManager::Close() {
  FinishStorage();
  // The frame's hold, if any, ends here; a lock not held is not released.
  storageHold_.reset();
  Done();
  enumerator_.reset();
  log_.Close();
  if (IsProcessManager(this)) GlobalAliveUnregister(&ProcessManagerKeepAlive);
  ReleaseTransport();
}

// Ends the session but keeps the enumerator, which only Close drops. Without either half just the
// log is closed.
void NetworkManager::Done() {
  if (!server_ && !client_) {
    log_.Close();
    return;
  }
  TheFreezeCheck().Disable();
  if (server_) server_->ShutdownAntiCheat();
  StopSessions();
  DiscardHalves();
  ReleaseTransport();
  log_.Close();
  TheFreezeCheck().Enable();
}

void NetworkManager::DiscardHalves() {
  // The client goes first, so the server must forget its pointer to it before that; otherwise it
  // would hold a dangling one until its own destruction.
  if (server_) server_->SetLocalClientInbox(nullptr);
  client_.reset();
  server_.reset();
}

void NetworkManager::ReleaseTransport() {
  if (!transportUsed_) return;
  // Cleared so that Close, which releases again after Done, does not shut the transport down
  // twice.
  transportUsed_ = false;
  // Takes the pool lock itself around what the listeners share.
  ShutdownSessionTransport();
}

// Also true with no halves at all; it is false only when there is a client and no running server
// beside it.
bool NetworkManager::IsServer() const {
  return HasRunningServer() || client_ == nullptr;
}

bool NetworkManager::HasRunningServer() const {
  return server_ && server_->State() != 0;
}

void NetworkManager::FastUpdate() {
  // Walks the list directly, so a target must not add or remove targets from within its
  // FastUpdate. The list holds plain pointers: a target has to be removed before it is destroyed.
  for (FastUpdateTarget* target : fastUpdates_) target->FastUpdate();
}

void NetworkManager::AddFastUpdate(FastUpdateTarget* target) {
  if (std::find(fastUpdates_.begin(), fastUpdates_.end(), target) == fastUpdates_.end()) {
    fastUpdates_.push_back(target);
  }
}

void NetworkManager::RemoveFastUpdate(FastUpdateTarget* target) {
  fastUpdates_.erase(std::remove(fastUpdates_.begin(), fastUpdates_.end(), target),
                     fastUpdates_.end());
}

void NetworkManager::OnSimulate() {
  // The diagnostic log's time line, once a frame.
  ArmNetLog();
  VoiceKeepAlive();
  if (enumerator_ && enumerator_->IsEnumerating() &&
      Now() - lastEnumeration_ > kEnumerationRestartMs) {
    StartHostEnumeration();
  }
  if (client_ && client_->HasSession()) client_->OnSimulate();
  if (server_) {
    if (server_->HasSession()) {
      server_->OnSimulate();
    } else {
      // The server lost its session. This destroys both halves, so neither may be touched after it
      // in this frame.
      Done();
    }
  }
}

void NetworkManager::OnSimulateDone(float deltaT) {
  if (client_ && client_->HasSession()) client_->OnSimulateDone(deltaT);
  if (server_ && server_->HasSession()) server_->OnSimulateDone(deltaT);
  // The server's counters when there is a server, else the client's.
  const NetworkComponent* counted = nullptr;
  if (server_) {
    // The half's interface does not offer the counters, so they are reached by a cast; a half that
    // is no NetworkComponent gives null, which is passed on as no counters.
    counted = dynamic_cast<const NetworkComponent*>(server_.get());
  } else if (client_) {
    counted = dynamic_cast<const NetworkComponent*>(client_.get());
  }
  traffic_.Update(counted != nullptr ? &counted->TypeTraffic() : nullptr, &ReportTrafficToProfiler);
}

void NetworkManager::BeginStorageFrame() {
  // A hold already present is kept, so a second call in the same frame does not take the lock
  // again.
  if (storageHold_ || !IsServer()) return;
  storageHold_ = std::make_unique<StorageLockHold>(*storageLock_);
}

void NetworkManager::EndStorageFrame() {
  storageHold_.reset();
}

void NetworkManager::SetServerVoiceSettings(int32_t codecQuality, bool disabled) {
  voiceCodecQuality_ = codecQuality;
  voiceDisabled_ = disabled;
}

std::unique_ptr<NetworkClientHalf> NetworkManager::MakeRemoteClient(const std::string& address,
                                                                    const std::string& password) {
  ClientConnectRequest request;
  request.address = address;
  request.port = static_cast<uint16_t>(GetServerPort());
  request.playerName = GetDefaultPlayerName();
  request.password = password;
  // The server compares it with its own to tell a client on other data.
  request.contentHash = CombinedBankHashText();
  int32_t result = 0;
  std::unique_ptr<ClientSession> session = ConnectTransportClientSession(request, result);
  // The half is made from whatever the connection attempt returned, together with its result, so
  // that CreateClient can read the reason after a failure.
  return std::make_unique<NetworkClient>(*this, std::move(session), result, ClientClocks{});
}

// Each call renews the time, so a transmission lasts only while its caller keeps repeating it;
// state 0 means off.
void NetworkManager::SetVoiceTransmission(int32_t state) {
  voiceTransmission_ = state;
  voiceTransmissionTime_ = Now();
}

void NetworkManager::VoiceKeepAlive() {
  if (voiceTransmission_ == 0) return;
  // Renewed at 5000, a transmission is still on at 6000 and is switched off at 6001.
  if (voiceTransmissionTime_ + kVoiceTransmissionTimeoutMs >= Now()) return;
  if (client_) client_->StopVoiceCapture(voiceCodecQuality_);
  voiceTransmission_ = 0;
  voiceTransmissionTime_ = Now();
}

NetworkManager& GetNetworkManager() {
  // Worker threads reach the manager too (a console line goes to its log):
  // after the first call this only reads.
  static PublishedProcessManager process;
  return process.manager;
}

bool CDPCreateServer() {
  NetworkManager& manager = GetNetworkManager();
  const int32_t port = GetServerPort();
  if (!manager.Init("", port, false)) return false;
  // Up to 16 players, with no configuration file, so the voice settings take their defaults.
  return manager.CreateServer("", GetPasswordOption(), 16, port, false, nullptr);
}

bool CDPCreateClient(const std::string& address, int32_t port, const std::string& password) {
  NetworkManager& manager = GetNetworkManager();
  if (!manager.Init(address, port, true)) return false;
  // No time limit: the wait ends with a session, an escape or the application's end.
  const SessionEnumerator::Session session = manager.Connect(-1);
  if (session.addressText.empty()) {
    manager.Close();
    return false;
  }
  // A session that asks for a password is not tried without one.
  if (session.passwordRequired && password.empty()) return false;
  return manager.CreateClient(session.addressText, password) == 0;
}
