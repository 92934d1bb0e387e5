#include "tools/headless_client/headless_client.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "network/formats/system/script_and_action_messages.h"
#include "network/messages/network_bodies.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

// The client's session as the test client sees it. Every call passes
// through; the first time the session reports its end, the end's code and
// text are handed on at once. The network client closes a lost session in
// the same frame it finds it lost, so a look at the session between frames
// would miss an end that arrived during one.
class WatchedSession final : public ClientSession {
 public:
  using EndHandler = std::function<void(int32_t code, std::string text)>;
  WatchedSession(std::unique_ptr<ClientSession> inner, EndHandler onEnd,
                 std::function<void()> onGone)
      : inner_(std::move(inner)), onEnd_(std::move(onEnd)), onGone_(std::move(onGone)) {}
  ~WatchedSession() override {
    if (onGone_) onGone_();
  }

  bool Send(std::span<const uint8_t> buffer, int32_t& messageId, int32_t flags) override {
    return inner_->Send(buffer, messageId, flags);
  }
  void ProcessUserMessages(const UserMessageHandler& handler) override {
    inner_->ProcessUserMessages(handler);
  }
  void DropSystemMessages() override { inner_->DropSystemMessages(); }
  bool IsSessionLost() override {
    const bool lost = inner_->IsSessionLost();
    if (lost && onEnd_) std::exchange(onEnd_, nullptr)(inner_->EndReason(), inner_->EndText());
    return lost;
  }
  int32_t EndReason() const override { return inner_->EndReason(); }
  std::string EndText() const override { return inner_->EndText(); }
  void Disconnect() override { inner_->Disconnect(); }
  int32_t PlayerId() const override { return inner_->PlayerId(); }
  int32_t QueuePosition() const override { return inner_->QueuePosition(); }
  float PacketLoss() const override { return inner_->PacketLoss(); }
  bool LocalAddress(uint32_t& ip, uint16_t& port) const override {
    return inner_->LocalAddress(ip, port);
  }
  bool SetSilent(bool silent) override { return inner_->SetSilent(silent); }
  Ref<NetChannel> TransportChannel() const override { return inner_->TransportChannel(); }

 private:
  std::unique_ptr<ClientSession> inner_;
  EndHandler onEnd_;
  std::function<void()> onGone_;
};

}  // namespace

HeadlessClient::HeadlessClient(HeadlessClientOptions options) : options_(std::move(options)) {
  // The natural order of the launcher: 8 right after 7, 10 after 220.
  Step(LauncherStep::MissionReceived).after = LauncherStep::PlayerAssigned;
  Step(LauncherStep::Playing).after = LauncherStep::PreloadCamDone;
}

HeadlessClient::~HeadlessClient() {
  voice_.Stop();
  client_.reset();
  if (!ownDataFolder_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(ownDataFolder_, error);
  }
}

const std::string& HeadlessClient::DataFolder() const {
  return options_.dataFolder.empty() ? ownDataFolder_ : options_.dataFolder;
}

namespace {

// A new folder below the system's temporary folder; empty when none can
// be made.
std::string MakeOwnDataFolder() {
  static std::atomic<uint32_t> counter{0};
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return {};
  const uint64_t seed = std::random_device{}();
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::filesystem::path folder =
        base / ("vorn-test-client-" + std::to_string(seed) + "-" +
                std::to_string(counter.fetch_add(1, std::memory_order_relaxed)));
    if (std::filesystem::create_directory(folder, error)) return folder.string();
  }
  return {};
}

}  // namespace

uint64_t HeadlessClient::Now() const {
  return options_.clock ? options_.clock() : platform::TickCount64();
}

int32_t HeadlessClient::Connect(const std::string& address, uint16_t port,
                                const std::string& password) {
  ClientConnectRequest request;
  request.address = address;
  request.port = port;
  request.playerName = options_.name;
  request.password = password;
  // Test clients share their process with others and, in tests, with the
  // server and its own client.
  request.ownPort = true;
  request.cancel = options_.connectCancel;
  int32_t result = 0;
  std::unique_ptr<ClientSession> session = ConnectTransportClientSession(request, result);
  if (!session) return result != 0 ? result : 3;
  return Attach(std::move(session));
}

int32_t HeadlessClient::Attach(std::unique_ptr<ClientSession> given) {
  auto session = std::make_unique<WatchedSession>(
      std::move(given),
      [this](int32_t code, std::string text) {
        if (!ended_) ended_ = SessionEnd{code, std::move(text)};
      },
      [this] { session_ = nullptr; });
  session_ = session.get();
  ClientClocks clocks;
  clocks.tick = [this] { return Now(); };
  client_ = std::make_unique<NetworkClient>(*this, std::move(session), 3, std::move(clocks));
  if (!client_->HasSession()) {
    session_ = nullptr;
    return client_->ConnectionResult();
  }
  client_->SetObserver(this);
  if (options_.game != nullptr) client_->SetGame(options_.game);
  client_->QueueWait().SetGame(this);
  if (options_.dataFolder.empty() && ownDataFolder_.empty()) ownDataFolder_ = MakeOwnDataFolder();
  client_->SetClientDataFolder(DataFolder());
  if (!signatureSet_.banks.empty()) {
    signatures_ = std::make_unique<HeadlessSignatureAnswers>(*client_, signatureSet_);
  }
  if (!objectFactory_) objectFactory_ = MakeHeadlessObjectFactory();
  client_->SetObjectFactory(objectFactory_.get());
  client_->SetLoginIdentity(options_.idText, options_.ticket);
  client_->SetLoginFace(options_.face);
  // The session's acceptance of the login is the server's word that the
  // client is connected; the server knows it already.
  client_->OnClientStateChanged(client_state::kConnected);
  return 0;
}

bool HeadlessClient::LocalAddress(uint32_t& ip, uint16_t& port) const {
  return session_ != nullptr && session_->LocalAddress(ip, port);
}

void HeadlessClient::PumpFrame(float deltaT) {
  if (!client_ || !client_->HasSession() || silent_) return;
  // Asking is enough: the session hands its end over when it has one.
  if (session_ != nullptr && !ended_) session_->IsSessionLost();
  client_->OnSimulate();
  if (!client_->HasSession()) return;
  RunLauncherSteps();
  if (controlsUsed_ && !inputStepsHeld_) SendInputStepsDue();
  client_->OnSimulateDone(deltaT);
}

const RecordedMessage* HeadlessClient::WaitFor(
    int32_t type, const std::function<bool(const RecordedMessage&)>& match, uint64_t timeoutMs) {
  const uint64_t start = Now();
  size_t checked = 0;
  bool pumped = false;
  while (true) {
    for (; checked < received_.size(); ++checked) {
      const RecordedMessage& message = received_[checked];
      if (message.type == type && (!match || match(message))) return &message;
    }
    // What has arrived already is read once even with no time to wait.
    if (pumped && Now() - start >= timeoutMs) return nullptr;
    const size_t before = received_.size();
    PumpFrame();
    // Nothing arrived: give the transport's listener a moment.
    if (pumped && received_.size() == before) platform::SleepMs(1);
    pumped = true;
  }
}

int32_t HeadlessClient::Send(NetworkSimpleObject& body, int32_t flags) {
  if (!client_) return -1;
  return client_->SendMsgToServer(&body, flags);
}

void HeadlessClient::ReportState(int32_t state) {
  if (client_) client_->SetClientState(state);
}

void HeadlessClient::GoSilent(bool silent) {
  silent_ = silent;
  if (session_ != nullptr) session_->SetSilent(silent);
}

void HeadlessClient::Disconnect() {
  if (client_) client_->Disconnect("");
}

bool HeadlessClient::SendRaw(std::span<const uint8_t> bytes) {
  if (!client_ || !client_->HasSession() || session_ == nullptr) return false;
  int32_t messageId = -1;
  return session_->Send(bytes, messageId, network_send_flag::kGuaranteed);
}

bool HeadlessClient::StartVoice() {
  if (!client_ || !client_->HasSession() || session_ == nullptr) return false;
  return voice_.Start(session_->TransportChannel(), session_->PlayerId());
}

bool HeadlessClient::BeforeDispatch(int32_t type, NetworkMessage& message) {
  RecordedMessage& recorded = received_.emplace_back();
  recorded.type = type;
  recorded.record = NetworkMessageRef(&message);
  recorded.arrivalMs = Now();
  if (message.IsDiffed()) {
    message.GetDiffMask(recorded.wireMask);
    for (int bit = 0; bit < recorded.wireMask.Size() && !recorded.difference; ++bit) {
      recorded.difference = !recorded.wireMask.Get(bit);
    }
  }
  const uint64_t now = Now();
  // The server's selection of the client's person.
  constexpr int32_t kSelectPlayerType = 21;
  if (type == kSelectPlayerType) ++personSelections_;
  switch (type) {
    case LoginQueueWaitMessage::kType:
      steps_[Index(LauncherStep::QueueWaitDone)].triggeredAt = now;
      break;
    case LoginQueuePreloadCamMessage::kType:
      steps_[Index(LauncherStep::PreloadCamDone)].triggeredAt = now;
      break;
    case ClientStateMessage::kType: {
      ClientStateMessage body;
      if (ReceiveNetworkBody(message, client_.get(), body) < 2 &&
          body.clientState == client_state::kGameLoaded) {
        steps_[Index(LauncherStep::Playing)].triggeredAt = now;
      }
      break;
    }
    case ServerStateMessage::kType: {
      ServerStateMessage body;
      if (holdServerPlaying_ && !steps_[Index(LauncherStep::Playing)].done &&
          ReceiveNetworkBody(message, client_.get(), body) < 2 && body.serverState == 6) {
        return false;
      }
      break;
    }
    case NetworkMessagePublicVariableTo::kType:
      KeepPublicVariable(message);
      break;
    case SpawnForPlayerMessage::kType:
      KeepSpawnedCode(message);
      break;
    case DataSignatureAskMessage::kType:
    case FileSignatureAskMessage::kType:
      // A client given a fake set answers from it alone, not also from
      // the banks mounted in the process.
      if (signatures_) {
        signatures_->OnAsk(type, message);
        return false;
      }
      break;
    default:
      break;
  }
  return true;
}

ScriptValueReadOptions HeadlessClient::ReadOptions() const {
  ScriptValueReadOptions options;
  if (scriptValueTypes_ != nullptr) options.types = scriptValueTypes_;
  options.objects = &heldObjects_;
  return options;
}

bool HeadlessClient::HeldObjects::IsWorldObject(const NetworkId& id) const {
  return client_.client_ && client_.client_->RemoteObjectTable().Find(id) != nullptr;
}

std::optional<ScriptValue> HeadlessClient::ReadValue(std::span<const uint8_t> bytes) const {
  ScriptValue value;
  if (bytes.empty()) {
    value.kind = ScriptValueKind::Nil;
    return value;
  }
  if (!ReadScriptValueFromBuffer(value, bytes.data(), bytes.size(), ReadOptions())) return std::nullopt;
  return value;
}

void HeadlessClient::KeepPublicVariable(NetworkMessage& message) {
  const auto* const variable = dynamic_cast<const NetworkPublicVariableToRecord*>(&message);
  if (variable == nullptr) return;
  const std::string name(variable->name.CStr());
  std::vector<uint8_t> bytes(variable->value.Data(), variable->value.Data() + variable->value.Size());
  if (bytes.empty() || !ReadValue(bytes)) {
    unreadableVariables_.push_back(name);
    return;
  }
  publicVariables_[name] = std::move(bytes);
}

void HeadlessClient::KeepSpawnedCode(NetworkMessage& message) {
  SpawnForPlayerMessage body;
  if (ReceiveNetworkBody(message, client_.get(), body) >= 2) return;
  spawned_.push_back({body.code.CStr(), std::vector<uint8_t>(body.value.Data(), body.value.Data() + body.value.Size())});
}

const ScriptValue* HeadlessClient::PublicVariable(const std::string& name) const {
  const auto found = publicVariables_.find(name);
  if (found == publicVariables_.end()) return nullptr;
  std::optional<ScriptValue> value = ReadValue(found->second);
  if (!value) return nullptr;
  ScriptValue& reading = publicVariableReadings_[name];
  reading = std::move(*value);
  return &reading;
}

void HeadlessClient::Unhandled(int32_t type, NetworkMessage& message) {
  RecordedMessage& recorded = unhandled_.emplace_back();
  recorded.type = type;
  recorded.record = NetworkMessageRef(&message);
  recorded.arrivalMs = Now();
}

void HeadlessClient::RunLauncherSteps() {
  // The player takes its place once the client holds the mission's header
  // and has asked for the mission: a report before that would be undone
  // by the parameters' arrival, and one after the server moved the client
  // on would take it back.
  const bool missionAsked = client_->ClientState() == client_state::kMissionAsked;
  StepState& assigned = steps_[Index(LauncherStep::PlayerAssigned)];
  if (!assigned.triggeredAt && missionAsked) assigned.triggeredAt = Now();
  StepState& mission = steps_[Index(LauncherStep::MissionReceived)];
  if (!mission.triggeredAt && missionAsked) mission.triggeredAt = Now();
  // A step that went out may make the next one due in the same frame.
  bool progressed = true;
  while (progressed && client_->HasSession()) {
    progressed = false;
    for (size_t i = 0; i < kLauncherStepCount; ++i) {
      StepState& step = steps_[i];
      if (step.done || !step.settings.enabled || !step.triggeredAt) continue;
      uint64_t due = *step.triggeredAt;
      if (step.settings.after) {
        const StepState& before = steps_[Index(*step.settings.after)];
        if (!before.done) continue;
      }
      due += step.settings.delayMs;
      if (Now() < due) continue;
      if (static_cast<LauncherStep>(i) == LauncherStep::MissionReceived && AwaitsMissionBank()) {
        continue;
      }
      Take(static_cast<LauncherStep>(i));
      progressed = true;
    }
  }
}

bool HeadlessClient::AwaitsMissionBank() const {
  // A header with mission parameters means the server sends the mission's
  // bank; as a game client, the mission is there once all of it came.
  const MissionHeaderMessage* const header = client_->MissionHeader();
  if (header == nullptr || !header->hasMissionParams) return false;
  const NetworkClient::IncomingFileSizes& file = client_->LastIncomingFile();
  return file.total <= 0 || file.received < file.total;
}

void HeadlessClient::Take(LauncherStep step) {
  steps_[Index(step)].done = true;
  taken_.push_back(step);
  switch (step) {
    case LauncherStep::QueueWaitDone:
      // The queued-player script has ended: the client's own frame reports
      // it, at once rather than in the next frame.
      client_->QueueWait().ReportQueuedScriptEnd();
      break;
    case LauncherStep::PlayerAssigned:
      client_->SetClientState(client_state::kPlayerAssigned);
      break;
    case LauncherStep::MissionReceived:
      client_->SetClientState(client_state::kMissionReceived);
      break;
    case LauncherStep::PreloadCamDone:
      // The script has ended: the client's own wait sends the answer, the
      // preload first when it has not run yet.
      for (int i = 0; i < 2 && client_->QueueWaiting() != queue_wait::kIdle; ++i) {
        client_->QueueWait().Step();
      }
      break;
    case LauncherStep::Playing:
      client_->SetClientState(client_state::kPlaying);
      break;
  }
}

std::optional<bool> HeadlessClient::BoolVariable(const char* name) const {
  if (std::strcmp(name, "player_queued_isrunning") != 0) return std::nullopt;
  // The script of the queue wait runs until the launcher reports it done;
  // once the queue camera came, the new character's script runs until the
  // launcher answers the preload.
  if (client_ && client_->QueueWaiting() != queue_wait::kIdle) {
    return !steps_[Index(LauncherStep::PreloadCamDone)].done;
  }
  return !steps_[Index(LauncherStep::QueueWaitDone)].done;
}

std::optional<double> HeadlessClient::NumberVariable(const char* name) const {
  const struct {
    const char* name;
    int32_t value;
  } choices[] = {{"top_n", preload_.top},
                 {"bottom_n", preload_.bottom},
                 {"shoe_n", preload_.shoe},
                 {"char_type_n", preload_.characterType}};
  for (const auto& choice : choices) {
    if (std::strcmp(name, choice.name) == 0) return choice.value;
  }
  return std::nullopt;
}
