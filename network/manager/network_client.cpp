/*
 * Runs the client end of a multiplayer connection: it follows client and server state, sends
 * messages, and hashes banks for signature requests. OnSimulate takes in packets and advances the
 * running jobs; OnSimulateDone sends object updates and then flushes the two queues, so messages
 * queued during a frame leave at its end. With a local server, SendMessage bypasses the queues and
 * hands messages straight to it. SetClientState reports a new state to the server and the engine
 * link, while OnClientStateChanged records one without reporting it.
 */
#include "network/manager/network_client.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>
#include <utility>

#include "app/app_links.h"
#include "app/user_folders.h"
#include "banks/bank.h"
#include "banks/bank_hashes.h"
#include "banks/bank_registry.h"
#include "banks/hash_calculator.h"
#include "core/diagnostics.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/client_camera_objects.h"
#include "network/manager/client_file_transfers.h"
#include "network/manager/client_input.h"
#include "network/manager/client_objects.h"
#include "network/manager/client_public_variables.h"
#include "network/manager/client_queue_wait.h"
#include "network/manager/client_radio_channels.h"
#include "network/manager/client_signatures.h"
#include "network/manager/mission_variables.h"
#include "network/messages/network_bodies.h"
#include "network/transport/net_clock.h"
#include "platform/clock.h"

namespace {

struct StateName {
  int32_t value;
  const char* name;
};

constexpr StateName kClientStateNames[] = {
    {client_state::kNone, "NONE"},
    {client_state::kCreated, "CREATED"},
    {client_state::kConnected, "CONNECTED"},
    {client_state::kLoggedIn, "LOGGED IN"},
    {client_state::kMissionSelected, "MISSION SELECTED"},
    {client_state::kMissionAsked, "MISSION ASKED"},
    {client_state::kPlayerAssigned, "PLAYER ASSIGNED"},
    {client_state::kMissionReceived, "MISSION RECEIVED"},
    {client_state::kGameLoaded, "GAME LOADED"},
    {client_state::kPlaying, "PLAYING"},
    {client_state::kGameFinished, "GAME FINISHED"},
    {-1, ""},
};

// Adds nothing of its own: the base class methods already print through LstF, and this type makes
// them usable as the fallback display.
class ReportLogDisplay final : public ClientMessageDisplay {};

ReportLogDisplay& DefaultDisplay() {
  static ReportLogDisplay display;
  return display;
}

std::atomic<ClientMessageDisplay*> installedDisplay{nullptr};

}  // namespace

// An unknown value gives an empty string, not null, so the result can go straight into a %s
// format.
const char* ClientStateName(int32_t state) {
  for (const StateName& entry : kClientStateNames) {
    if (entry.value == state) return entry.name;
  }
  return "";
}

void ClientMessageDisplay::ChatLine(int32_t channel, const std::string& sender,
                                    const std::string& text) {
  if (sender.empty()) {
    LstF("Chat %d: %s", channel, text.c_str());
  } else {
    LstF("Chat %d: %s: %s", channel, sender.c_str(), text.c_str());
  }
}

void ClientMessageDisplay::StatusLine(const std::string& text, const std::string&) {
  LstF("Chat 16: %s", text.c_str());
}

// The release store pairs with the acquire load in InstalledClientDisplay, so a thread that reads
// the pointer also sees the finished display behind it. The display is not owned here. The client
// constructor that takes clocks copies the address, so a later install does not change clients
// that already exist.
void InstallClientDisplay(ClientMessageDisplay* display) {
  installedDisplay.store(display, std::memory_order_release);
}

ClientMessageDisplay& InstalledClientDisplay() {
  ClientMessageDisplay* const display = installedDisplay.load(std::memory_order_acquire);
  return display != nullptr ? *display : DefaultDisplay();
}

void ClientMessageDisplay::Warning(const std::string& text) {
  LstF("Warning: %s", text.c_str());
}

// Codes without a case, such as 1 or 4, fall to the general session-lost text. The session's own
// text is added in brackets for some reasons: reason 2 with "idle" gives "STR_MP_KICKED_CLIENT
// (idle)", and without text the brackets are left out.
std::string SessionLossText(int32_t reason, const std::string& sessionText) {
  switch (reason) {
    case 0:
      return "STR_MP_TIMEOUT_CLIENT";
    case 2:
      return sessionText.empty() ? "STR_MP_KICKED_CLIENT"
                                 : "STR_MP_KICKED_CLIENT (" + sessionText + ")";
    case 3:
      return "STR_MP_BANNED_CLIENT";
    case 7:
      return "STR_MP_SESSION_LOCKED";
    case 8:
      return "STR_MP_KICKED_CLIENT (" + sessionText + ") [anti-cheat]";
    case 9: {
      std::string text = "Authentication Timeout";
      // The comparison ignores case, so a session text that merely repeats the heading is not
      // appended to it a second time.
      if (!sessionText.empty() && strcasecmp(sessionText.c_str(), text.c_str()) != 0) {
        text += " - " + sessionText;
      }
      return text;
    }
    case 10:
      return "STR_MP_STEAM_AUTH_FAILED (" + sessionText + ")";
    default:
      return "STR_MP_SESSION_LOST";
  }
}

// One bank's signature hashing, spread over frames: the ranges of its
// content entries are hashed a part at a time.
class ClientSignatureJob {
 public:
  // The ranges are collected once and hashed in that order; a digest depends on the order of its
  // input, so it must not change between steps. A quick request is split into at most 3 parts,
  // others into at most 20.
  ClientSignatureJob(const SignatureRequest& request, QFBank& bank)
      : request_(request), bankIndex_(request.bankIndex), divisor_(request.quick ? 3 : 20) {
    CollectBankEntriesByOffset(bank, ranges_);
  }

  const SignatureRequest& Request() const { return request_; }

  // Hashes the next part; true once every range is hashed.
  bool Step() {
    // The job keeps the bank's index and looks it up at each step, so a bank that disappears
    // between frames ends the job as failed instead of leaving a stale pointer.
    QFBank* const bank = GetBank(bankIndex_);
    if (bank == nullptr) {
      failed_ = true;
      return true;
    }
    // A bank with no ranges still gets a digest: the text is hashed without its terminating zero
    // and the job ends in one step.
    if (ranges_.empty()) {
      static constexpr char kNothing[] = "nothing";
      hash_.Update(kNothing, sizeof kNothing - 1);
      return true;
    }
    // Rounds up, so that a bank with fewer ranges than the divisor still advances. With 50 ranges
    // and divisor 20, (50 + 19) / 20 = 3 ranges a step, done in 17 steps; with divisor 3 it is 17
    // a step, done in 3.
    const size_t perStep = (ranges_.size() + static_cast<size_t>(divisor_) - 1) / divisor_;
    const size_t end = std::min(ranges_.size(), next_ + perStep);
    std::vector<uint8_t> bytes;
    for (; next_ < end; ++next_) {
      const BankEntryRange& range = ranges_[next_];
      bytes.resize(range.size);
      // A failed read also returns true: the job is over, and failed_ makes Digest return an empty
      // vector, which StepSignatureJob treats as an answer that cannot be sent.
      if (!bank->ReadRaw(range.offset, bytes.data(), range.size, "signature check")) {
        failed_ = true;
        return true;
      }
      hash_.Update(bytes.data(), bytes.size());
    }
    return next_ >= ranges_.size();
  }

  // The digest; empty when the bank could not be read.
  std::vector<uint8_t> Digest() {
    AutoArray<uint8_t> result;
    if (failed_ || !hash_.GetResult(result)) return {};
    return std::vector<uint8_t>(result.Data(), result.Data() + result.Size());
  }

 private:
  SignatureRequest request_;
  int32_t bankIndex_;
  int32_t divisor_;
  std::vector<BankEntryRange> ranges_;
  size_t next_ = 0;
  HashCalculator hash_;
  bool failed_ = false;
};

NetworkClientComponentParts::NetworkClientComponentParts()
    : frameReader(frameTimes), drops(SystemNetClock()) {}

// Opens no channel and attaches no session send, unlike the other constructor, and takes the fixed
// kLocalPlayerId. InitCommon comes before the session check, so the helper objects exist even when
// the connection failed.
NetworkClient::NetworkClient(NetworkClientOwner& owner, std::unique_ptr<ClientSession> session)
    : NetworkComponent(ChannelRole::Client, frameReader, drops, SystemNetClock()),
      owner_(owner),
      session_(std::move(session)),
      display_(&DefaultDisplay()) {
  InitCommon();
  if (!session_) {
    connectionResult_ = 3;
    return;
  }
  SetOwnPlayerId(kLocalPlayerId);
}

// A present session forces the result to 0. Without one the caller's code is kept, but a 0 turns
// into 3, so a missing session never reads as success.
NetworkClient::NetworkClient(NetworkClientOwner& owner, std::unique_ptr<ClientSession> session,
                             int32_t connectionResult, ClientClocks clocks)
    : NetworkComponent(ChannelRole::Client, frameReader, drops, SystemNetClock()),
      owner_(owner),
      session_(std::move(session)),
      clocks_(std::move(clocks)),
      display_(&InstalledClientDisplay()),
      connectionResult_(session_ ? 0 : (connectionResult != 0 ? connectionResult : 3)) {
  InitCommon();
  if (!session_) return;
  OpenChannel(kServerPlayerId);
  SetOwnPlayerId(session_->PlayerId());
  // The callback tests session_ at each send because CloseSession resets it while the client lives
  // on.
  AttachSessionSend(
      [this](int32_t, std::span<const uint8_t> buffer, int32_t& messageId, int32_t flags) {
        return session_ && session_->Send(buffer, messageId, flags);
      },
      frameTimes);
}

std::string NetworkClient::ClientDataFolder() const {
  return clientDataFolder_.empty() ? UserDataFolder() : clientDataFolder_;
}

void NetworkClient::InitCommon() {
  clientObjects_ = std::make_unique<ClientObjects>(*this, [this] { return Ticks(); });
  cameraObjects_ = std::make_unique<ClientCameraObjects>(*this);
  queueWait_ = std::make_unique<ClientQueueWait>(*this);
  input_ = std::make_unique<ClientInput>(*this);
  // The installed variables are looked up once, here, so a different object must be installed
  // before the client is constructed to be the one passed on.
  publicVariables_ = std::make_unique<ClientPublicVariables>(*this, TheMissionVariables());
  radioChannels_ = std::make_unique<ClientRadioChannels>();
  fileTransfers_ = std::make_unique<ClientFileTransfers>();
  signatures_ = std::make_unique<ClientSignatures>(*this);
  signatureAnswer_ = [this](const SignatureRequest& request, const std::vector<uint8_t>& digest) {
    return signatures_->FinishAnswer(request, digest);
  };
  // Zero point for serverTime_, which OnSimulate computes as the ticks elapsed since this moment.
  tickBase_ = Ticks();
  networkTimeStamp_ = tickBase_;
  // Set directly, because SetClientState would also broadcast the state through the engine link.
  clientState_ = client_state::kCreated;
  serverState_ = 1;
  serverTimeout_ = INT_MAX;
  missionStats_.assign(4, -1);
}

// Pending system messages are dropped while the session still exists; CloseSession then resets it.
// CloseSession does nothing if the session was already closed, for example by ReportSessionLoss.
NetworkClient::~NetworkClient() {
  drops.ReportAll();
  if (session_) session_->DropSystemMessages();
  CloseSession();
  signatureJob_.reset();
  guaranteed_.clear();
  nonGuaranteed_.clear();
  objects_.Clear();
}

uint64_t NetworkClient::Ticks() const {
  return clocks_.tick ? clocks_.tick() : platform::TickCount64();
}

// Null goes back to the default report display, not to the one set by InstallClientDisplay.
void NetworkClient::SetDisplay(ClientMessageDisplay* display) {
  display_ = display != nullptr ? display : &DefaultDisplay();
}

void NetworkClient::SetLoginIdentity(std::string idText, std::vector<uint8_t> ticket) {
  idText_ = std::move(idText);
  ticket_ = std::move(ticket);
}

void NetworkClient::SetLoginFace(const std::string& face) {
  ownIdentity_.face = RString(face.c_str());
}

void NetworkClient::SetQueueLimits(int32_t guaranteed, int32_t nonGuaranteed) {
  maxSizeGuaranteed_ = guaranteed;
  maxSizeNonguaranteed_ = nonGuaranteed;
}

// The highest byte of ip becomes the first number of the text. The port is fetched only because
// LocalAddress supplies both. On failure the caller's string is left untouched.
bool NetworkClient::GetAddress(std::string& address) const {
  uint32_t ip = 0;
  uint16_t port = 0;
  if (!session_ || !session_->LocalAddress(ip, port)) return false;
  address = std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
            std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
  return true;
}

// Compares by numeric order, so the state constants between these two must stay in the order of
// play.
bool NetworkClient::IsInGame() const {
  return clientState_ >= client_state::kMissionReceived && clientState_ <= client_state::kPlaying;
}

// Types 0 and 1 go to the base class in any state. Before kConnected only type 5 is looked up
// besides them, and the range check keeps other numbers outside the table from reaching the base
// lookup.
const NetworkMessageFormat* NetworkClient::GetFormat(int32_t type) {
  if (type == 0 || type == 1) return NetworkComponent::GetFormat(type);
  if (clientState_ < client_state::kConnected && type != 5) return nullptr;
  if (type < 0 || type >= kNetworkMessageTypeCount) return nullptr;
  return NetworkComponent::GetFormat(type);
}

// EnterPlay runs first, so its bank count chat goes out ahead of the state report. The test
// against the old state keeps a repeated kPlaying from entering play twice.
void NetworkClient::SetClientState(int32_t state) {
  if (state == client_state::kPlaying && clientState_ != client_state::kPlaying) EnterPlay();
  clientState_ = state;
  if (PlayerIdentity* identity = FindIdentity(OwnPlayerId())) identity->clientState = state;
  ownIdentity_.clientState = state;
  // clientState_ has to be updated before this point: SendMsgToServer refuses while it is at or
  // below kCreated, so the step from kCreated to kConnected would otherwise go unreported.
  if (state > client_state::kCreated) {
    ClientStateMessage body;
    body.clientState = state;
    SendMsgToServer(&body, network_send_flag::kGuaranteed);
  }
  Links().engine->BroadcastNetworkState(EngineLink::NetworkStateKind::kClient, state);
}

void NetworkClient::OnClientStateChanged(int32_t state) {
  const int32_t old = clientState_;
  clientState_ = state;
  if (PlayerIdentity* identity = FindIdentity(OwnPlayerId())) identity->clientState = state;
  ownIdentity_.clientState = state;
  if (state == client_state::kMissionReceived) {
    // An unexpected previous state is only logged; the mission is still taken as received.
    if (old != client_state::kPlayerAssigned) {
      LstF("NetworkClient::OnClientStateChanged state %s, expected %s", ClientStateName(old),
           ClientStateName(client_state::kPlayerAssigned));
    }
    missionReceived_ = true;
    if (HasLocalServer()) {
      networkTimeStamp_ = Ticks();
    } else {
      PrepareGame();
    }
  }
  // Uses the saved old state, since clientState_ already holds the new one here.
  if (state == client_state::kPlaying && old != client_state::kPlaying) EnterPlay();
}

void NetworkClient::SendClientState() {
  clientObjects_->SendMissionStats();
  // The server takes the report without answering it: the client holds the
  // state it reported.
  OnClientStateChanged(client_state::kGameLoaded);
}

// Server states 1 to 3 only pull the client back, never forward. In state 3 a client at kPlaying
// returns to kMissionAsked, while one at kLoggedIn stays where it is.
void NetworkClient::OnServerStateChanged(int32_t state) {
  serverState_ = state;
  serverTimeout_ = INT_MAX;
  switch (state) {
    case 0:
      SetClientState(client_state::kNone);
      break;
    case 1:
    case 2:
      if (clientState_ > client_state::kLoggedIn) SetClientState(client_state::kLoggedIn);
      break;
    case 3:
      if (clientState_ > client_state::kMissionAsked) SetClientState(client_state::kMissionAsked);
      break;
    case 6:
      SetClientState(client_state::kPlaying);
      playStartTime_ = Ticks();
      break;
    case 7:
      // Only a client that was playing can finish; one still loading or choosing keeps its state.
      if (clientState_ == client_state::kPlaying) SetClientState(client_state::kGameFinished);
      break;
    default:
      break;
  }
  if (state != 1) missionList_ = false;
  Links().engine->BroadcastNetworkState(EngineLink::NetworkStateKind::kServer, state);
}

void NetworkClient::EnterPlay() {
  cameraObjects_->EnterPlay();
  SendBankCountChat();
}

// The channel number carries the count: with player id 6 and 3 banks, 6 ^ 3 = 5, and the flag bits
// are then set on top. XOR with the same id turns 5 back into 3.
void NetworkClient::SendBankCountChat() {
  const auto banks = static_cast<uint32_t>(GetBankCount());
  ChatMessage chat;
  chat.channel =
      static_cast<int32_t>((static_cast<uint32_t>(OwnPlayerId()) ^ banks) | kBankCountChannelFlag);
  chat.text = "2";
  SendMsgToServer(&chat, network_send_flag::kGuaranteed);
}

// Unlike CloseSession, this keeps the session object and the channel. An empty reason ends
// quietly. A reason is shown under the player's own name when the identity is known, otherwise
// without a name and also as a warning.
void NetworkClient::Disconnect(const std::string& reason) {
  if (session_) session_->Disconnect();
  clientState_ = client_state::kNone;
  serverState_ = 0;
  if (reason.empty()) return;
  if (const PlayerIdentity* identity = FindIdentity(OwnPlayerId())) {
    display_->ChatLine(kSystemChatChannel, identity->name.CStr(), reason);
  } else {
    display_->ChatLine(kSystemChatChannel, "", reason);
    display_->Warning(reason);
  }
}

void NetworkClient::CloseSession() {
  if (!session_) return;
  session_->Disconnect();
  CloseChannel(kServerPlayerId);
  session_.reset();
}

bool NetworkClient::PrepareGame() {
  missionStats_.assign(4, -1);
  // Missions name no world yet: there is nothing to load.
  LstF("NetworkClient::PrepareGame - no island");
  return true;
}

// Feeds a message held in memory into the same handler as one from the server. It was not decoded
// from a packet, hence the zero size.
void NetworkClient::DeliverFromServer(NetworkMessage& message, int32_t type) {
  message.encodedSize = 0;
  OnMessage(kServerPlayerId, message, type);
}

// The result stays true unless code that runs during the delivery clears it through forwarded_.
// That pointer refers to a local variable, so the outer value must be put back before returning.
bool NetworkClient::CarryOutRequest(int32_t sender, NetworkMessage& message, int32_t type) {
  ForwardedRequest request{sender, true};
  // A request carried out may lead the server to hand over another.
  ForwardedRequest* const outer = std::exchange(forwarded_, &request);
  DeliverFromServer(message, type);
  forwarded_ = outer;
  return request.carriedOut;
}

int32_t NetworkClient::SendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) {
  return SendMessage(to, message, type, flags, nullptr);
}

int32_t NetworkClient::SendMsgToServer(NetworkSimpleObject* body, int32_t flags) {
  if (clientState_ <= client_state::kCreated) return -1;
  return NetworkComponent::SendMsg(kServerPlayerId, body, flags);
}

void NetworkClient::DeliverToLocalServer(NetworkMessage& message, int32_t type) {
  if (NetworkServerHalf* server = owner_.LocalServer()) {
    server->OnLocalClientMessage(message, type);
  }
}

// Returns -1 without a session, 1 when queued as non-guaranteed, and 0 when delivered locally,
// sent at once or queued as guaranteed.
int32_t NetworkClient::SendMessage(int32_t to, NetworkMessage& message, int32_t type, int32_t flags,
                                   NetworkObject* object) {
  if (!session_) return -1;
  if (HasLocalServer()) {
    message.encodedSize = 0;
    CountSentMessage(type, EstimateSize(message, type), flags);
    NetworkServerHalf* const server = owner_.LocalServer();
    // Updates of local objects have their own entry point on the server; other messages take the
    // general one.
    if ((flags & network_send_flag::kLocalObjectUpdate) != 0 && server != nullptr) {
      server->UpdateLocalObject(message, type);
    } else {
      DeliverToLocalServer(message, type);
    }
    return 0;
  }
  const int32_t size = EstimateSize(message, type);
  message.encodedSize = size;
  CountSentMessage(type, size, flags);
  // Tested before the urgent flag, so urgency has an effect only on guaranteed messages. The queue
  // holds the message itself until the flush, so its contents must not change after this call.
  if ((flags & network_send_flag::kGuaranteed) == 0) {
    nonGuaranteed_.push_back({type, NetworkMessageRef(&message), size, nullptr});
    return 1;
  }
  if ((flags & network_send_flag::kUrgent) != 0) {
    // Skips the queue, so it can overtake guaranteed messages queued earlier in the frame.
    // CountSentMessage has already run for it, which kCounted passes on.
    DXSendMsg(to, message, type, flags | network_send_flag::kCounted);
    return 0;
  }
  guaranteed_.push_back({type, NetworkMessageRef(&message), size, Ref<NetworkObject>(object)});
  return 0;
}

// Packs neighbouring messages into runs whose sizes add up to at most the limit, keeping their
// order. With limit 100 and sizes 40, 50, 30, 100, 20 the sends are 40 + 50, then 30, then 100
// alone, then 20.
void NetworkClient::FlushQueue(std::vector<QueueItem>& queue, int32_t limit, bool guaranteed) {
  size_t front = 0;
  std::vector<FrameQueueEntry> run;
  while (front < queue.size()) {
    size_t taken = 1;
    // A message that reaches the limit by itself cannot share a run and is sent directly.
    if (queue[front].size < limit) {
      int32_t total = 0;
      size_t end = front;
      while (end < queue.size() && total + queue[end].size <= limit) {
        total += queue[end].size;
        ++end;
      }
      // The first message fits because of the test above; the floor of 1 guarantees that the outer
      // loop moves on.
      taken = std::max<size_t>(end - front, 1);
      run.clear();
      for (size_t i = front; i < front + taken; ++i) {
        run.push_back({queue[i].type, queue[i].message});
      }
      SendAggregated(kServerPlayerId, run, guaranteed ? network_send_flag::kGuaranteed : 0);
    } else {
      DXSendMsg(kServerPlayerId, *queue[front].message, queue[front].type,
                guaranteed ? network_send_flag::kGuaranteed | network_send_flag::kCounted
                           : network_send_flag::kCounted);
    }
    front += taken;
  }
  queue.clear();
}

void NetworkClient::SendGuaranteedMessages() {
  FlushQueue(guaranteed_, maxSizeGuaranteed_, true);
}

void NetworkClient::SendNonGuaranteedMessages() {
  FlushQueue(nonGuaranteed_, maxSizeNonguaranteed_, false);
}

void NetworkClient::QueueSignatureRequest(const SignatureRequest& request) {
  signatureRequests_.push_back(request);
}

// Works on one bank at a time and hashes one part per call. The request stays at the front of the
// list while its job runs; new ones are added at the back, so the erase at the end removes the
// right one.
void NetworkClient::StepSignatureJob() {
  if (!signatureJob_ && !signatureRequests_.empty()) {
    const SignatureRequest request = signatureRequests_.front();
    QFBank* const bank = GetBank(request.bankIndex);
    // A request for a bank that is not there is removed without an answer, and the next one is
    // looked at on the following call.
    if (request.bankIndex < 0 || request.bankIndex >= GetBankCount() || bank == nullptr) {
      signatureRequests_.erase(signatureRequests_.begin());
    } else {
      signatureJob_ = std::make_unique<ClientSignatureJob>(request, *bank);
    }
  }
  if (!signatureJob_ || !signatureJob_->Step()) return;
  // Copied, because the job that holds the request is destroyed before the function ends.
  const SignatureRequest request = signatureJob_->Request();
  const std::vector<uint8_t> digest = signatureJob_->Digest();
  const RString& name = GetBankOpenName(request.bankIndex);
  // An empty digest means the bank could not be read; the answer callback is then not called, and
  // the server gets a HackedDataMessage instead.
  const bool sent = !digest.empty() && signatureAnswer_ && signatureAnswer_(request, digest);
  if (request.answerType == 140) {
    LstF(sent ? "FileSignatureCheck: Send ok using hash check: filename: %s"
              : "FileSignatureCheck: Send hacked data using hash check: filename: %s",
         name.CStr());
  }
  if (!sent) {
    HackedDataMessage hacked;
    hacked.type = request.answerType == 140 ? 1 : 0;
    hacked.filename = name;
    SendMsgToServer(&hacked, network_send_flag::kGuaranteed);
  }
  signatureJob_.reset();
  if (!signatureRequests_.empty()) signatureRequests_.erase(signatureRequests_.begin());
}

void NetworkClient::OnSimulate() {
  cameraObjects_->Step();
  StepSignatureJob();
  ReceiveSystemMessages();
  if (session_) {
    session_->ProcessUserMessages(
        [this](std::span<uint8_t> packet) { ReceiveMessage(kServerPlayerId, packet); });
  }
  // Checked again because a lost session is closed inside ReceiveSystemMessages, after which there
  // is no server time to keep.
  if (!session_) return;
  // Subtracts as unsigned 32-bit values, so wrap-around is well defined. With 5000 ticks elapsed,
  // a difference of 1200 gives 3800 and one of -200 gives 5200.
  serverTime_ = static_cast<int32_t>(static_cast<uint32_t>(Ticks() - tickBase_) -
                                     static_cast<uint32_t>(tickDifference_));
  queueWait_->StepFrame();
}

void NetworkClient::ReceiveSystemMessages() {
  if (!session_) return;
  // Disconnect and ReportSessionLoss both set serverState_ to 0, so a loss is not announced after
  // a deliberate disconnect or a second time.
  if (session_->IsSessionLost() && OwnPlayerId() != kLocalPlayerId && serverState_ != 0) {
    ReportSessionLoss();
    return;
  }
  session_->DropSystemMessages();
}

// Writes the states directly, since there is no server left to report them to. The end reason and
// text must be read before CloseSession destroys the session.
void NetworkClient::ReportSessionLoss() {
  clientState_ = client_state::kNone;
  serverState_ = 0;
  serverTimeout_ = INT_MAX;
  const std::string text = SessionLossText(session_->EndReason(), session_->EndText());
  display_->ChatLine(kSystemChatChannel, "", text);
  display_->Warning(text);
  CloseSession();
}

// The client's own objects are searched first, so they win if both collections know the id.
NetworkObject* NetworkClient::GetObject(const NetworkId& id) {
  if (NetworkObject* own = clientObjects_->Find(id)) return own;
  return objects_.FindObject(id);
}

void NetworkClient::MarkDirty(NetworkObject& object, int32_t updateClass) {
  clientObjects_->MarkDirty(object, updateClass);
}

// With a local server the player number is used, and kLocalPlayerId stands in while that number is
// 0.
int32_t NetworkClient::CreatorId() const {
  if (!HasLocalServer()) return creatorId_;
  const int32_t number = PlayerNumber();
  return number != 0 ? number : kLocalPlayerId;
}

// Object updates are produced before the flush so that they leave in the same frame. With a local
// server SendMessage has already delivered everything, so there are no queues to flush.
void NetworkClient::OnSimulateDone(float) {
  if (clientState_ == client_state::kPlaying) {
    std::vector<ClientObjects::ListEntry> updates;
    updates.reserve(256);
    clientObjects_->CreateObjectsListBotclient(updates);
    clientObjects_->SendObjectsList(updates);
  }
  if (HasLocalServer()) return;
  SendGuaranteedMessages();
  SendNonGuaranteedMessages();
}

// Null picks the game installed at the time of this call; a later install needs another call to
// take effect here.
void NetworkClient::SetGame(IClientGame* game) {
  game_ = game != nullptr ? game : &InstalledClientGame();
}

// Null selects the fixed NoRemoteObjectFactory, whereas the game and the request executor fall
// back to an installed one.
void NetworkClient::SetObjectFactory(IRemoteObjectFactory* factory) {
  objectFactory_ = factory != nullptr ? factory : &NoRemoteObjectFactory();
}

void NetworkClient::SetRequestExecutor(IRequestExecutor* executor) {
  requestExecutor_ = executor != nullptr ? executor : &InstalledRequestExecutor();
}
