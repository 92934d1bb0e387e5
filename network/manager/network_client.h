#pragma once
// The client half of the network manager: one connection to a game server,
// the client's connection state, its dispatcher, its frame work and its two
// send queues. It exists as the server's own local client (player 2, which
// never connects: what it sends goes straight to the server's dispatcher and
// what the server sends it arrives at once) or as a remote client over a
// session to a server at an address.

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "network/formats/framing.h"
#include "network/manager/client_game.h"
#include "network/manager/client_session.h"
#include "network/manager/local_client_link.h"
#include "network/manager/network_component.h"
#include "network/manager/network_halves.h"
#include "network/manager/remote_objects.h"
#include "network/manager/request_executor.h"
#include "network/messages/game_clocks.h"
#include "network/messages/voting_mission_progress.h"
#include "network/transport/net_drop_counters.h"

class ClientCameraObjects;
class ClientFileTransfers;
class ClientObjects;
class ClientQueueWait;
class ClientInput;
class ClientPublicVariables;
class ClientRadioChannels;
class ClientSignatureJob;
class ClientSignatures;
class MissionHeaderMessage;
class NetworkSimpleObject;

// The server announces its bank count in a chat channel with the top bit.
inline constexpr uint32_t kBankCountChannelFlag = 0x80000000u;
// The chat channel of the lines the server and the client itself write.
inline constexpr int32_t kSystemChatChannel = 17;

// Client states; 1 has no name.
namespace client_state {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kCreated = 2;
inline constexpr int32_t kConnected = 3;
inline constexpr int32_t kLoggedIn = 4;
inline constexpr int32_t kMissionSelected = 5;
inline constexpr int32_t kMissionAsked = 6;
inline constexpr int32_t kPlayerAssigned = 7;
inline constexpr int32_t kMissionReceived = 8;
inline constexpr int32_t kGameLoaded = 9;
inline constexpr int32_t kPlaying = 10;
inline constexpr int32_t kGameFinished = 11;
}  // namespace client_state

// "NONE", "CREATED", ...; empty for 1 and for any value not in the table.
const char* ClientStateName(int32_t state);

// What the client asks of the object that owns it: the network manager of
// the process, or a test client's own owner, which holds no server.
class NetworkClientOwner {
 public:
  virtual ~NetworkClientOwner() = default;
  // The server half in this process; null when there is none.
  virtual NetworkServerHalf* LocalServer() const = 0;
  virtual int32_t VoiceCodecQuality() const = 0;
  // The voice settings the server's Player message gives.
  virtual void SetServerVoiceSettings(int32_t codecQuality, bool disabled) {}
};

// The client's own clocks: the tick count its server-time estimate runs on
// and the game time and world date the server's ServerTime sets. Never the
// process's world clocks: a test client in a server's process keeps its own.
struct ClientClocks {
  // Milliseconds; the program's tick clock when empty.
  std::function<uint64_t()> tick;
  double gameTime = 0.0;
  GameClocks dates = InitialGameClocks();
};

// What reaches the client's dispatcher and what it does not handle yet; a
// test client records here and plays the launcher.
class ClientMessageObserver {
 public:
  virtual ~ClientMessageObserver() = default;
  // Before the dispatcher acts on a message; false holds the reaction back.
  virtual bool BeforeDispatch(int32_t type, NetworkMessage& message) { return true; }
  // A type the dispatcher has no reaction for.
  virtual void Unhandled(int32_t type, NetworkMessage& message) {}
};

// Where the client shows lines to the player; a dedicated server has no
// display, so by default they go to the report log.
class ClientMessageDisplay {
 public:
  virtual ~ClientMessageDisplay() = default;
  // A line of the chat list; `sender` empty for a system line.
  virtual void ChatLine(int32_t channel, const std::string& sender, const std::string& text);
  // A status line of the chat list with the name of its colour style.
  virtual void StatusLine(const std::string& text, const std::string& style);
  virtual void Warning(const std::string& text);
};

// The display every client connected to a server starts with (a layer above
// installs the chat list's; null: the report log again). The server's own
// inbox keeps the report log: what it receives are copies of lines the
// server's list already holds.
void InstallClientDisplay(ClientMessageDisplay* display);
ClientMessageDisplay& InstalledClientDisplay();

// A file-signature check the server asked for.
struct SignatureRequest {
  int32_t bankIndex = 0;
  int32_t parameter1 = 0;
  int32_t parameter2 = 0;
  bool quick = false;
  // 110 (data signature answer) or 140 (file signature answer).
  int32_t answerType = 110;
  // The answer prepared when the check was asked; the finished hash is
  // filled in before it is sent.
  std::shared_ptr<NetworkSimpleObject> answer;
};

// Builds and sends the answer of a finished signature check; the answer
// bodies come with the signature checks. False: the answer could not be
// built (the bank is reported as hacked data).
using SignatureAnswerSend =
    std::function<bool(const SignatureRequest& request, const std::vector<uint8_t>& digest)>;

struct NetworkClientComponentParts {
  NetworkClientComponentParts();
  FrameTimeList frameTimes;
  FramingReader frameReader;
  NetDropCounters drops;
};

class NetworkClient final : private NetworkClientComponentParts,
                            public NetworkComponent,
                            public NetworkClientHalf,
                            public LocalClientInbox {
 public:
  static constexpr int32_t kNetworkVersion = 62;
  static constexpr int32_t kBuildNumber = 142963;
  static constexpr int32_t kDefaultMaxSizeGuaranteed = 1200;
  static constexpr int32_t kDefaultMaxSizeNonguaranteed = 256;

  struct QueueItem {
    int32_t type = 0;
    NetworkMessageRef message;
    int32_t size = 0;
    Ref<NetworkObject> object;
  };

  // The server's own local client: player 2, a session that never connects.
  NetworkClient(NetworkClientOwner& owner, std::unique_ptr<ClientSession> session);
  // A remote client over a connected session (null: the connection failed
  // with `connectionResult`).
  NetworkClient(NetworkClientOwner& owner, std::unique_ptr<ClientSession> session,
                int32_t connectionResult, ClientClocks clocks);
  ~NetworkClient() override;

  // The manager's half.
  bool HasSession() const override { return session_ != nullptr; }
  // The transport session; null without one.
  ClientSession* Session() const { return session_.get(); }
  bool GetAddress(std::string& address) const override;
  void OnSimulate() override;
  void OnSimulateDone(float deltaT) override;
  int32_t ConnectionResult() const override { return connectionResult_; }
  NetworkObject* GetObject(const NetworkId& id) override;
  void MarkDirty(NetworkObject& object, int32_t updateClass) override;
  // The client's own objects and the world's list of them.
  ClientObjects& Objects() { return *clientObjects_; }
  // The client's information object and camera position object.
  ClientCameraObjects& CameraObjects() { return *cameraObjects_; }
  // The wait in the login queue.
  ClientQueueWait& QueueWait() { return *queueWait_; }
  // The networked input of the entity the client's player controls.
  ClientInput& Input() { return *input_; }
  // The public variables waiting to be sent again, and their handlers.
  ClientPublicVariables& PublicVariables() { return *publicVariables_; }
  // The radio channels chat and radio messages travel on.
  ClientRadioChannels& RadioChannels() { return *radioChannels_; }
  // The keys the server accepts and the answers to its signature checks.
  ClientSignatures& Signatures() { return *signatures_; }
  // The files the server sends in chunks: the mission's, other players'.
  ClientFileTransfers& FileTransfers() { return *fileTransfers_; }
  // The folder "$" names of the server stand for: the user data folder,
  // unless a client of its own (a test client) is given another.
  std::string ClientDataFolder() const;
  void SetClientDataFolder(std::string folder) { clientDataFolder_ = std::move(folder); }
  // Where lines for the player are shown.
  ClientMessageDisplay& Display() { return *display_; }
  // The server in this process hands its messages to player 2 here.
  void DeliverFromServer(NetworkMessage& message, int32_t type) override;
  // The executor learns who asked, and the server whether it was done.
  bool CarryOutRequest(int32_t sender, NetworkMessage& message, int32_t type) override;

  // The component.
  const NetworkMessageFormat* GetFormat(int32_t type) override;
  void OnMessage(int32_t from, NetworkMessage& message, int32_t type) override;
  using NetworkComponent::SendMsg;
  int32_t SendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) override;
  // -1 without a session, 1 queued not guaranteed, 0 otherwise.
  int32_t SendMessage(int32_t to, NetworkMessage& message, int32_t type, int32_t flags,
                      NetworkObject* object = nullptr);
  // A body to the server (player 1); -1 and nothing sent in NONE or CREATED.
  int32_t SendMsgToServer(NetworkSimpleObject* body, int32_t flags);

  // States.
  int32_t ClientState() const { return clientState_; }
  int32_t ServerState() const { return serverState_; }
  void SetClientState(int32_t state);
  // How far the game's loading of the mission went, as its launcher sets
  // it (5 once the game was entered).
  int32_t LoadingStage() const { return loadingStage_; }
  void SetLoadingStage(int32_t stage) { loadingStage_ = stage; }
  void OnClientStateChanged(int32_t state);
  void OnServerStateChanged(int32_t state);
  // The game is loaded: the mission statistics, the states of the world's
  // networked entities and GAME LOADED go to the server.
  void SendClientState();
  bool IsInGame() const;
  bool HasLocalServer() const { return owner_.LocalServer() != nullptr; }
  void Disconnect(const std::string& reason);
  void CloseSession();
  bool PrepareGame();

  // Queues.
  void SendGuaranteedMessages();
  void SendNonGuaranteedMessages();
  const std::vector<QueueItem>& GuaranteedQueue() const { return guaranteed_; }
  const std::vector<QueueItem>& NonGuaranteedQueue() const { return nonGuaranteed_; }
  void SetQueueLimits(int32_t guaranteed, int32_t nonGuaranteed);

  // Signature checks.
  void QueueSignatureRequest(const SignatureRequest& request);
  void SetSignatureAnswerSend(SignatureAnswerSend send) { signatureAnswer_ = std::move(send); }
  size_t PendingSignatureRequests() const { return signatureRequests_.size(); }

  void SetObserver(ClientMessageObserver* observer) { observer_ = observer; }
  // Where the dispatcher's reactions go beyond the client itself; null
  // restores the stand-ins.
  void SetGame(IClientGame* game);
  void SetObjectFactory(IRemoteObjectFactory* factory);
  // Carries out the requests the server forwards to its own client.
  void SetRequestExecutor(IRequestExecutor* executor);
  // The random numbers in [0, 1) that garble a transmitter's chat.
  void SetRandom(std::function<float()> random) { random_ = std::move(random); }
  // The voice layer's audible distance, squared (1000 m until it says).
  void SetAudibleDistanceSqr(float distanceSqr) { audibleDistanceSqr_ = distanceSqr; }

  // The objects the server announced to this client, by network id.
  RemoteObjects& RemoteObjectTable() { return objects_; }
  void SetDisplay(ClientMessageDisplay* display);
  // The id text and platform ticket the own identity carries in its login.
  void SetLoginIdentity(std::string idText, std::vector<uint8_t> ticket);
  // The face the login names: "custom" for a face file of the player's own.
  void SetLoginFace(const std::string& face);

  const PlayerIdentity& OwnIdentity() const { return ownIdentity_; }
  // The creator id of the client's new objects. The server's own client
  // keeps player 2's number from the counter for its whole life, so that
  // its objects never split over two creator ids.
  int32_t CreatorId() const;
  int32_t ServerTimeout() const { return serverTimeout_; }
  bool MissionReceived() const { return missionReceived_; }
  // The last mission header the server sent; null before the first.
  const MissionHeaderMessage* MissionHeader() const { return missionHeader_.get(); }
  // The difficulty the mission header named; -1 while the default holds.
  int32_t Difficulty() const { return difficulty_; }
  // The header's file folder, a "$" name resolved below the user data
  // folder; empty when the header names none or one outside that folder.
  const std::string& MissionFileFolder() const { return missionFileFolder_; }
  bool IsAdmin() const { return admin_; }
  int32_t AdminLevel() const { return adminLevel_; }
  int32_t ServerTimeMs() const { return serverTime_; }
  int32_t ServerEndTime() const { return serverEndTime_; }
  float ClockDifference() const { return clockDifference_; }
  const ClientClocks& Clocks() const { return clocks_; }
  const std::string& HostName() const { return hostName_; }
  const std::string& ShardId() const { return shardId_; }
  int32_t SpawnToken() const { return spawnToken_; }
  bool HasSpawnToken() const { return hasSpawnToken_; }
  uint64_t PlayStartTime() const { return playStartTime_; }
  int32_t CommandValue(int index) const { return commandValues_[index & 1]; }
  // Objects to create, remaining, updates expected, remaining.
  const std::vector<int32_t>& MissionStatsCounts() const { return missionStats_; }
  float MissionParam(int index) const { return index == 0 ? missionParam1_ : missionParam2_; }
  const std::vector<float>& MissionParamsArray() const { return missionParamsArray_; }
  const std::vector<int32_t>& RemoteMuteList() const { return remoteMuteList_; }
  const VotingMissionProgressMessage& VotingProgress() const { return voting_; }
  bool QueuedScriptStarted() const { return queuedScript_; }
  void ClearQueuedScript() { queuedScript_ = false; }
  int32_t QueueWaiting() const { return queueWaiting_; }
  void SetQueueWaiting(int32_t state) { queueWaiting_ = state; }
  const Vector3& QueueCameraPosition() const { return queueCameraPosition_; }
  const Vector3& QueueCameraDirection() const { return queueCameraDirection_; }
  const std::string& ServerVersion() const { return serverVersion_; }
  bool HasMissionList() const { return missionList_; }
  struct MissionListEntry {
    std::string name;
    std::string text1;
    std::string text2;
    uint8_t valueKind = 0;
    std::string values;
    int32_t numbers[4] = {0, 0, 0, 0};
  };
  const std::vector<MissionListEntry>& MissionList() const { return missionListEntries_; }
  // The flag the client's local objects answer IsStale with.
  bool ClientFlag() const { return clientFlag_; }
  void SetClientFlag(bool flag) { clientFlag_ = flag; }
  // Bytes received and the whole size of the last incoming file transfer;
  // 0 and 0 when there has been none.
  struct IncomingFileSizes {
    int32_t received = 0;
    int32_t total = 0;
  };
  const IncomingFileSizes& LastIncomingFile() const { return lastIncomingFile_; }
  // Client messages that arrived as a difference the client held no base for.
  uint64_t UpdatesWithoutBase() const { return updatesWithoutBase_; }

 private:
  void InitCommon();
  uint64_t Ticks() const;
  void EnterPlay();
  void ReceiveSystemMessages();
  void ReportSessionLoss();
  void DeliverToLocalServer(NetworkMessage& message, int32_t type);
  void FlushQueue(std::vector<QueueItem>& queue, int32_t limit, bool guaranteed);
  void StepSignatureJob();
  void SendBankCountChat();

  // Rows of the dispatcher.
  bool Dispatch(NetworkMessage& message, int32_t type);
  void OnMsgFormat(NetworkMessage& message);
  void OnPlayer(NetworkMessage& message);
  void OnLogin(NetworkMessage& message);
  void OnLogout(NetworkMessage& message);
  void OnNetworkCommand(NetworkMessage& message);
  void OnDisconnectMessage(NetworkMessage& message);
  void OnServerTime(NetworkMessage& message);
  void OnMissionHeader(NetworkMessage& message);
  // The header's difficulty when it is a known one; the default stays
  // otherwise, with a line saying so.
  void TakeDifficulty(const char* name);
  void OnMissionParams(NetworkMessage& message);
  void OnPlayerUpdate(NetworkMessage& message);
  void OnLoginQueuePreloadCam(NetworkMessage& message);
  // The server names players whose custom-file copies are stale.
  void OnDeleteCustomFiles(NetworkMessage& message);
  void OnTransferFile(NetworkMessage& message);
  // The chat, radio and voice rows.
  bool DispatchChat(NetworkMessage& message, int32_t type);
  bool ChatChannelValid(int32_t channel, const char* row) const;
  void OnChat(NetworkMessage& message);
  void OnTransmitterChat(NetworkMessage& message);
  // The world, script, sound and weather rows and the orders on entities.
  bool DispatchGame(NetworkMessage& message, int32_t type);
  void OnSpawnForPlayer(NetworkMessage& message);
  void OnServerOrder(NetworkMessage& message, int32_t type, bool inGameOnly);
  // The object rows.
  bool DispatchObjects(NetworkMessage& message, int32_t type);
  void OnCreateObject(NetworkMessage& message, int32_t type);
  void OnObjectUpdate(NetworkMessage& message, int32_t type);
  void OnBacktrackingState(NetworkMessage& message, int32_t type);
  void OnDeleteObject(NetworkMessage& message);
  void OnForceDeleteObject(NetworkMessage& message);
  void OnCleanupPlayer(NetworkMessage& message);
  void OnDiagObjectInfoAsk(NetworkMessage& message);
  // Hands a message to a part of the game; one it lacks counts as a
  // message the client had no reaction for.
  void ToGame(ClientGamePart part, NetworkMessage& message, int32_t type);
  void NoReaction(int32_t type, NetworkMessage& message);

  NetworkClientOwner& owner_;
  std::unique_ptr<ClientSession> session_;
  ClientClocks clocks_;
  ClientMessageObserver* observer_ = nullptr;
  ClientMessageDisplay* display_;
  std::vector<QueueItem> guaranteed_;
  std::vector<QueueItem> nonGuaranteed_;
  int32_t maxSizeGuaranteed_ = kDefaultMaxSizeGuaranteed;
  int32_t maxSizeNonguaranteed_ = kDefaultMaxSizeNonguaranteed;
  // The types whose format the server has announced.
  std::bitset<kNetworkMessageTypeCount> announced_;
  int32_t connectionResult_ = 0;
  int32_t clientState_ = client_state::kCreated;
  int32_t serverState_ = 1;
  int32_t loadingStage_ = 0;
  int32_t serverTimeout_ = 0;
  std::vector<int32_t> missionStats_;
  int32_t commandValues_[2] = {0, 0};
  bool missionReceived_ = false;
  bool admin_ = false;
  int32_t adminLevel_ = 0;
  bool missionList_ = false;
  int32_t creatorId_ = 0;
  std::string shardId_;
  std::string hostName_;
  std::string idText_;
  std::vector<uint8_t> ticket_;
  int32_t sigVerRequired_ = 0;
  int32_t spawnToken_ = 0;
  // No script is spawned before the welcome gave the token.
  bool hasSpawnToken_ = false;
  int32_t serverTime_ = 0;
  int32_t tickDifference_ = 0;
  int32_t serverEndTime_ = 0;
  float clockDifference_ = 0.0f;
  int32_t serverAdmin_ = 0;
  int32_t gameMaster_ = 0;
  uint64_t tickBase_ = 0;
  uint64_t playStartTime_ = 0;
  uint64_t networkTimeStamp_ = 0;
  PlayerIdentity ownIdentity_;
  std::vector<SignatureRequest> signatureRequests_;
  std::unique_ptr<ClientSignatureJob> signatureJob_;
  std::unique_ptr<ClientSignatures> signatures_;
  bool clientFlag_ = false;
  IncomingFileSizes lastIncomingFile_;
  std::unique_ptr<ClientObjects> clientObjects_;
  std::unique_ptr<ClientCameraObjects> cameraObjects_;
  std::unique_ptr<ClientQueueWait> queueWait_;
  std::unique_ptr<ClientInput> input_;
  std::unique_ptr<ClientPublicVariables> publicVariables_;
  std::unique_ptr<ClientRadioChannels> radioChannels_;
  std::unique_ptr<ClientFileTransfers> fileTransfers_;
  std::unique_ptr<MissionHeaderMessage> missionHeader_;
  int32_t difficulty_ = -1;
  std::string missionFileFolder_;
  std::string clientDataFolder_;
  SignatureAnswerSend signatureAnswer_;
  IClientGame* game_ = &InstalledClientGame();
  IRemoteObjectFactory* objectFactory_ = &InstalledRemoteObjectFactory();
  IRequestExecutor* requestExecutor_ = &InstalledRequestExecutor();
  // While the server hands over a checked request: who sent it, and
  // whether the executor carried it out.
  struct ForwardedRequest {
    int32_t sender = 0;
    bool carriedOut = true;
  };
  ForwardedRequest* forwarded_ = nullptr;
  std::function<float()> random_;
  float audibleDistanceSqr_ = 1.0e6f;
  RemoteObjects objects_;
  uint64_t updatesWithoutBase_ = 0;
  float missionParam1_ = 0.0f;
  float missionParam2_ = 0.0f;
  std::vector<float> missionParamsArray_;
  std::vector<int32_t> remoteMuteList_;
  VotingMissionProgressMessage voting_;
  bool queuedScript_ = false;
  int32_t queueWaiting_ = 0;
  Vector3 queueCameraPosition_{0.0f, 0.0f, 0.0f};
  Vector3 queueCameraDirection_{0.0f, 0.0f, 0.0f};
  std::string serverVersion_;
  std::vector<MissionListEntry> missionListEntries_;
};

// The chance that a transmitter chat loses each character at `distanceSqr`
// from a listener who hears up to the square root of `audibleSqr`.
float TransmitterGarbleProbability(float distanceSqr, float audibleSqr);

// The text a lost session shows: the string-table key, with the session's
// text where the reason carries one.
std::string SessionLossText(int32_t reason, const std::string& sessionText);
