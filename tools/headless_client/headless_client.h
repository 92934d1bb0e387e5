#pragma once
// A game client without a game: a network client in its remote role, with
// its own owner (it holds no server), its own clock and game time, and the
// steps of the multiplayer launcher played for it. Messages whose reactions
// the client does not have yet are recorded with their arrival time.
//
// The launcher steps: answer the login queue's wait with its done message,
// report PLAYER ASSIGNED once the mission's header and parameters made the
// client ask for the mission (MISSION ASKED) and MISSION RECEIVED right after,
// answer the preload camera with its done message, and report PLAYING once
// the server has ordered GAME LOADED and the preload answer went out. Until
// then the reaction to the server's PLAYING state is held back, as the
// launcher keeps the client in the queue. Each step can be switched off,
// delayed or made to wait for another.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "network/manager/client_game.h"
#include "network/manager/client_queue_wait.h"
#include "network/manager/client_requests.h"
#include "network/manager/client_session.h"
#include "network/manager/network_client.h"
#include "network/messages/script_value.h"
#include "tools/headless_client/headless_input.h"
#include "tools/headless_client/headless_signatures.h"
#include "tools/headless_client/headless_voice.h"

struct HeadlessClientOptions {
  std::string name = "Survivor";
  std::string idText;
  std::vector<uint8_t> ticket;
  // The face its login names ("custom" for an uploaded face file).
  std::string face;
  // Milliseconds; the program's tick clock when empty.
  std::function<uint64_t()> clock;
  // Where the files the server sends land (the folder its "$" names stand
  // for). Empty: a folder of the client's own below the system's temporary
  // folder, removed with the client, so that test clients sharing a
  // process never write into each other's or the server's files.
  std::string dataFolder;
  // Once set, a Connect still waiting for the server gives up (result 3).
  const std::atomic<bool>* connectCancel = nullptr;
  // The game the client hands the server's messages to (a weather of its
  // own, say); null: the process's installed one.
  IClientGame* game = nullptr;
};

enum class LauncherStep : int32_t {
  QueueWaitDone = 0,    // 218 after 217
  PlayerAssigned = 1,   // ClientState 7 once MISSION ASKED
  MissionReceived = 2,  // ClientState 8 after 7
  PreloadCamDone = 3,   // 220 after 219
  Playing = 4,          // ClientState 10 after GAME LOADED and 220
};
inline constexpr size_t kLauncherStepCount = 5;

struct LauncherStepSettings {
  bool enabled = true;
  uint64_t delayMs = 0;
  // A step that must have gone out first.
  std::optional<LauncherStep> after;
};

// What the preload answer carries besides the own id: the choices the
// queued-player script would leave.
using PreloadChoice = QueuedCharacterChoices;

struct RecordedMessage {
  int32_t type = 0;
  // The message as the client holds it: a difference is completed in
  // place from the last message of its class.
  NetworkMessageRef record;
  uint64_t arrivalMs = 0;
  // How it came over the wire, taken before the client completed it: as a
  // difference (a change mask with at least one item left out) and its
  // mask; a whole message has no mask, or one with every item in it.
  bool difference = false;
  NetworkDiffMask wireMask;
};

// Makes a holder for every object the server creates on a test client.
std::unique_ptr<IRemoteObjectFactory> MakeHeadlessObjectFactory();

class HeadlessClient final : public NetworkClientOwner,
                             public ClientMessageObserver,
                             private IQueueWaitGame {
 public:
  explicit HeadlessClient(HeadlessClientOptions options = {});
  ~HeadlessClient() override;
  HeadlessClient(const HeadlessClient&) = delete;
  HeadlessClient& operator=(const HeadlessClient&) = delete;

  // Joins a server over UDP: 0, or the connection's failure code.
  int32_t Connect(const std::string& address, uint16_t port, const std::string& password = "");
  // Joins over a session made elsewhere (an in-process link in tests).
  int32_t Attach(std::unique_ptr<ClientSession> session);

  // One frame: the client's network step, the launcher's steps due, the
  // client's end-of-frame sends.
  void PumpFrame(float deltaT = 0.05f);
  // Pumps frames until a message of the type that the predicate accepts
  // has arrived (one that arrived earlier counts) or the time is up.
  const RecordedMessage* WaitFor(int32_t type,
                                 const std::function<bool(const RecordedMessage&)>& match,
                                 uint64_t timeoutMs);
  // Sends any body to the server: the client's send answer.
  int32_t Send(NetworkSimpleObject& body, int32_t flags);
  // Reports a client state to the server (and takes it).
  void ReportState(int32_t state);
  // A silent client neither sends nor reads, and its transport sends no
  // acknowledgements either: to the server it is a host that went away.
  void GoSilent(bool silent);
  void Disconnect();
  // Hands the bytes to the session as they are, for bad-input tests.
  bool SendRaw(std::span<const uint8_t> bytes);
  // Starts the client's voice on its session's channel, as its player;
  // false before the login.
  bool StartVoice();
  HeadlessVoice& Voice() { return voice_; }

  LauncherStepSettings& Step(LauncherStep step) { return steps_[Index(step)].settings; }
  PreloadChoice& Preload() { return preload_; }
  // Whether the server's PLAYING state waits for the launcher (default on).
  void SetHoldServerPlaying(bool hold) { holdServerPlaying_ = hold; }
  // The steps that went out, in order.
  const std::vector<LauncherStep>& StepsTaken() const { return taken_; }

  // Chat, markers, votes and the administrator's commands.

  // A ChatMessage filled as given, `name` included, so that tests can send
  // what a forged client would.
  int32_t SendChat(int32_t channel, const std::string& text, const std::string& name,
                   std::span<NetworkObject* const> units = {});
  // A radio message as this client's game sends one: the sentence's
  // words (each with value 0) beside the text.
  int32_t SendRadioChat(int32_t channel, const std::string& text,
                        std::span<NetworkObject* const> units,
                        std::span<const std::string> words, NetworkObject* sender = nullptr);
  // A radio message this client received, as its chat shows it and its
  // radio would speak it.
  struct HeardRadioChat {
    int32_t channel = 0;
    NetworkId sender;
    std::string text;
    std::vector<std::string> words;
    uint64_t arrivalMs = 0;
  };
  // In arrival order; a channel above the last (17) is dropped, as the
  // client drops it.
  std::vector<HeardRadioChat> RadioChatHeard() const;
  int32_t CreateMarker(int32_t channel, NetworkMessageRef marker);
  int32_t DeleteMarker(const std::string& name);
  int32_t VoteMission(const std::string& mission);
  // A NetworkCommand of any type with the content as given.
  int32_t SendNetworkCommand(int32_t type, std::span<const uint8_t> content);
  // "#login <password>", "#kick <name>", ...: as the player types them.
  // True when the text was a command.
  bool ServerCommand(const std::string& text);
  bool AdminLogin(const std::string& password) { return ServerCommand("#login " + password); }
  bool AdminLogout() { return SendNetworkCommand(2, {}) >= 0; }
  bool IsAdmin() const { return client_ && client_->IsAdmin(); }

  // Requests, damage reports and input.

  // The request and chat senders of this client, sent as its game would.
  ClientRequests Requests() const;
  // A pull of the trigger. For a character the server steps from this
  // client's input: "DefaultAction" held for the one step `step`, through
  // the client's input sender (the send answer). For any other entity this
  // client controls: its shot as a FireWeapon request. -1 without a person
  // or a session.
  int32_t FireFromInput(int32_t step);

  // The player's controls. Once asked for, each frame sends one input step
  // for every fixed step of real time that passed (at most a second's
  // worth at once: a stalled test does not flood the server), numbered
  // from 0 again whenever the server selects another person for this
  // client.
  HeadlessInput& Controls();
  // The controlled character's fixed step: a player character's 1/60 s
  // unless set. Steps sent faster than the character's own are clamped
  // to the server's clock, where a one-step press is lost.
  void SetInputStepSeconds(double seconds);
  // One input step now, outside the frame's clock: the send answer, -1
  // before the server selected a person.
  int32_t SendInputStep();
  // The number the next input step goes out with.
  int32_t NextInputStep() const { return inputStep_; }
  // The input records sent and not yet confirmed by the server's
  // backtracking states (every message repeats them).
  size_t UnconfirmedInputRecords() const;
  // Input records sent as given, outside the controls' ring, as a forged
  // client would send them (several records of one step, say): the send
  // answer, -1 before the server selected a person.
  int32_t SendInputRecords(const InputBatch& batch);
  // While held, the frames send no input steps of their own, so a forged
  // batch reaches the server alone rather than beside the steps a busy
  // server drops it for under its per-frame input cap.
  void HoldInputSteps(bool held) { inputStepsHeld_ = held; }
  int32_t FireWeapon(const FiredShot& shot);
  // A FireWeapon request for a weapon of the vehicle, naming this client's
  // person as its gunner: -1 without a person or a copy of the vehicle.
  int32_t FireVehicleWeapon(const NetworkId& vehicle, const FiredShot& shot);

  // Inventory requests for this client's own person: the person the
  // server last selected for it. Each answers -1 without a person or for
  // an object this client does not hold.
  std::optional<NetworkId> OwnPerson() const;
  int32_t TakeToHands(const NetworkId& item);
  // Asks for the magazine to be loaded into the weapon's muzzle, as the
  // game's reload does.
  int32_t LoadMagazine(const NetworkId& weapon, const NetworkId& magazine, int32_t muzzle = 0);
  int32_t DropItem(const NetworkId& item);
  // Puts the item in the person's quick-bar slot `index`; its key is the
  // input action "Item0" + index.
  int32_t SetQuickBarItem(const NetworkId& item, int32_t index);
  int32_t MoveItemTo(const InventoryRequestPlace& place);
  // An action of this client's own person, as the game's action menu
  // performs it: an entity's action goes to the server as its request
  // (the send answer), any other with the next input step (0). -1 without
  // a person.
  int32_t PerformAction(int32_t type, const NetworkId& target, std::vector<uint8_t> params = {});
  // The magazine actions, sent as the action requests the server checks
  // against what the pile or magazine offers this client's person: a
  // magazine emptied into piles, a pile split in two, a magazine filled
  // from a pile.
  int32_t EmptyMagazine(const NetworkId& magazine);
  int32_t SplitMagazine(const NetworkId& pile);
  int32_t FillMagazine(const NetworkId& pile, const NetworkId& magazine);
  // The weapon's load action of this client's person: the magazine (one
  // it carries) into the named muzzle of the weapon type it holds, as the
  // server offers it (a weapon that is its own muzzle names itself twice).
  int32_t LoadMagazine(const NetworkId& magazine, const std::string& weaponClass,
                       const std::string& muzzle);
  // The last inventory place the server sent for an entity: in its
  // creation or as an inventory command's destination; none before one.
  struct RemoteInventoryPlace : InventoryPlace {
    NetworkId parent;
    NetworkId item;
  };
  std::optional<RemoteInventoryPlace> LastInventoryPlace(const NetworkId& entity) const;

  // Signature answers.

  // Answers the server's signature checks from a fake set of signed banks;
  // without one the client leaves them unanswered.
  void SetSignatureSet(HeadlessSignatureSet set);
  // The answers sent so far.
  int32_t SignatureAnswers() const;

  // How the session ended, once the server ended it: its code and text.
  struct SessionEnd {
    int32_t code = 0;
    std::string text;
  };
  const std::optional<SessionEnd>& Ended() const { return ended_; }

  // Remote objects: every object the server creates on this client is
  // kept as a holder of its id, so that tests read the last message of each
  // class (completed from differences) the client holds for it.
  RemoteObjects::Entry* RemoteObject(const NetworkId& id);

  // Public variables: the last value of each name the server sent this
  // client (PublicVariableTo), read as a game client reads them (archived
  // values through the process's installed loader); null when none came.
  // An object reads as the id the server sent when this client holds an
  // object of that id (from the server's creation), else as no object; the
  // value is read at each call, so an object whose creation came after the
  // variable is found once it came.
  const ScriptValue* PublicVariable(const std::string& name) const;

  // Code the server ran on this client (SpawnForPlayer), in arrival order:
  // its text and its argument's bytes; ReadValue reads the argument the
  // same way as a public variable (an empty argument reads as nil).
  struct SpawnedCode {
    std::string code;
    std::vector<uint8_t> argument;
  };
  const std::vector<SpawnedCode>& Spawned() const { return spawned_; }
  std::optional<ScriptValue> ReadValue(std::span<const uint8_t> bytes) const;
  // The value types public variables are read with; null: the process's
  // installed table. A test names the archive-backed types it expects
  // (SIDE, ...) here when the process has no interpreter's table.
  void SetScriptValueTypes(const ScriptValueTypeTable* types) { scriptValueTypes_ = types; }
  // Public variables whose value could not be read, by name.
  const std::vector<std::string>& UnreadablePublicVariables() const { return unreadableVariables_; }

  NetworkClient* Client() const { return client_.get(); }
  // The address and port the client's session sends from; false without
  // a session or when the transport cannot tell.
  bool LocalAddress(uint32_t& ip, uint16_t& port) const;
  const std::vector<RecordedMessage>& Received() const { return received_; }
  // The messages the client had no reaction for.
  const std::vector<RecordedMessage>& Unrecognised() const { return unhandled_; }
  // The folder received files land in.
  const std::string& DataFolder() const;
  uint64_t Now() const;

  // The owner.
  NetworkServerHalf* LocalServer() const override { return nullptr; }
  int32_t VoiceCodecQuality() const override { return voiceCodecQuality_; }
  void SetServerVoiceSettings(int32_t codecQuality, bool) override {
    voiceCodecQuality_ = codecQuality;
  }

  // The observer.
  bool BeforeDispatch(int32_t type, NetworkMessage& message) override;
  void Unhandled(int32_t type, NetworkMessage& message) override;

 private:
  // The login queue's wait: the installed landscape preload (none: nothing
  // to preload), and the queued-player script runs until the launcher's
  // preload answer is due; the choices are the ones set in Preload().
  float ViewDistance() const override { return ClientQueueWait::kViewDistanceLimit; }
  bool PreloadAround(const Vector3& position, float distance, const Vector3& direction) override {
    return QueuePreloadAround(position, distance, direction);
  }
  float PreloadSeconds() const override { return 0.0f; }
  void ResetPreloadTimer() override {}
  std::optional<bool> BoolVariable(const char* name) const override;
  std::optional<double> NumberVariable(const char* name) const override;
  void BroadcastTileEffect() override {}
  void SetSoundVolumes(float) override {}
  void StampQueueEnd(uint64_t) override {}

 private:
  struct StepState {
    LauncherStepSettings settings;
    std::optional<uint64_t> triggeredAt;
    bool done = false;
  };
  static size_t Index(LauncherStep step) { return static_cast<size_t>(step); }
  void RunLauncherSteps();
  // The mission's bank is being sent and has not all come yet.
  bool AwaitsMissionBank() const;
  void Take(LauncherStep step);
  void KeepPublicVariable(NetworkMessage& message);
  void KeepSpawnedCode(NetworkMessage& message);
  ScriptValueReadOptions ReadOptions() const;

  // The objects this client holds by the server's creations, for values
  // that name objects.
  class HeldObjects final : public ScriptValueObjects {
   public:
    explicit HeldObjects(const HeadlessClient& client) : client_(client) {}
    bool IsWorldObject(const NetworkId& id) const override;
    bool IsTeamMember(const NetworkId&) const override { return false; }

   private:
    const HeadlessClient& client_;
  };

  HeadlessClientOptions options_;
  // The folder made for the client when the options name none.
  std::string ownDataFolder_;
  std::unique_ptr<IRemoteObjectFactory> objectFactory_;
  std::unique_ptr<NetworkClient> client_;
  ClientSession* session_ = nullptr;
  std::array<StepState, kLauncherStepCount> steps_;
  std::vector<LauncherStep> taken_;
  PreloadChoice preload_;
  bool holdServerPlaying_ = true;
  bool silent_ = false;
  int32_t voiceCodecQuality_ = 0;
  std::vector<RecordedMessage> received_;
  std::vector<RecordedMessage> unhandled_;
  std::optional<SessionEnd> ended_;
  const ScriptValueTypeTable* scriptValueTypes_ = nullptr;
  // The bytes of each public variable as they came, and its last reading.
  std::map<std::string, std::vector<uint8_t>> publicVariables_;
  mutable std::map<std::string, ScriptValue> publicVariableReadings_;
  std::vector<SpawnedCode> spawned_;
  HeldObjects heldObjects_{*this};
  std::vector<std::string> unreadableVariables_;
  HeadlessSignatureSet signatureSet_;
  std::unique_ptr<HeadlessSignatureAnswers> signatures_;
  HeadlessVoice voice_;
  // The controls and their steps.
  void SendInputStepsDue();
  // Restarts the input steps for a person the server selected since the
  // last step.
  void StartStepsOfSelectedPerson();
  HeadlessInput controls_;
  bool controlsUsed_ = false;
  bool inputStepsHeld_ = false;
  int32_t inputStep_ = 0;
  size_t personSelections_ = 0;
  size_t personSelectionsStepped_ = 0;
  std::optional<uint64_t> inputClockMs_;
  double inputBacklogSeconds_ = 0.0;
  double inputStepSeconds_ = 1.0 / 60.0;
};
