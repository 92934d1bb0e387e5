/*
 * Connects the session server and client to the process's voice system. Creating either part first
 * ensures that a voice system exists, then installs the part; once both parts are present, Start
 * joins them with an in-process channel pair. Replacing or releasing a part closes that pair, so
 * the next Start can build a new one. The client forwarders look up the system and its client part
 * anew on each call, and so keep working while parts come and go.
 */
#include "network/transport/session/session_voice.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/diagnostics.h"
#include "network/transport/direct_channel.h"
#include "network/transport/net_clock.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session/session_control.h"
#include "network/transport/session/session_environment.h"
#include "network/transport/session/session_registry.h"

namespace {

struct RelayMaker {
  std::mutex lock;
  std::function<Ref<VoNSystemRetranslate>()> make;
};

// Made on first use, so a maker can be installed even during static initialisation.
RelayMaker& TheRelayMaker() {
  static RelayMaker maker;
  return maker;
}

// The session server's channel of a player, reached through the
// registration: a server part that outlives its session server finds none.
Ref<NetChannel> RegisteredServerChannel(int32_t id) {
  // Held until the return, so the server stays registered during the lookup. A thread that already
  // holds the registry lock or a session object's lock must not come here: the first would lock
  // twice, the second would reverse the lock order.
  const SessionRegistration registration;
  NetServer* server = registration.Server();
  return server != nullptr ? server->GetPlayerChannel(id) : Ref<NetChannel>();
}

}  // namespace

void VoNServer::AddPlayer(int32_t id) {
  system_.OnPlayerAdded(id);
}

void VoNServer::RemovePlayer(int32_t id) {
  system_.OnPlayerRemoved(id);
}

void VoNServer::GetChannelPlayers(int32_t id, std::vector<int32_t>& players) {
  system_.ReadChannelPlayers(id, players);
}

void VoNServer::SetChannelPlayers(int32_t id, const std::vector<int32_t>& players) {
  system_.ReplaceChannelPlayers(id, players);
}

VoiceServer::VoiceServer(VoNSystem& system, ChannelLookup sessionChannel)
    : VoNServer(system), sessionChannel_(std::move(sessionChannel)) {}

// Ids from 8 up go to the session lookup, an empty lookup giving null. For a lower id Start first
// tries to connect the local pair; it does nothing when the pair exists, and when the client part
// is missing the result is null.
Ref<NetChannel> VoiceServer::GetPlayerChannel(int32_t id) {
  if (id >= kFirstRemoteId) return sessionChannel_ ? sessionChannel_(id) : Ref<NetChannel>();
  System().Start();
  return System().LocalServerChannel();
}

VoNSystem::~VoNSystem() {
  if (localServerEnd_) localServerEnd_->Close();
}

// The old part and both channel ends are moved into locals declared outside the locked block.
// Their last references are thus dropped after the lock is released, and a destructor or Close
// that calls back into the system cannot deadlock on it.
void VoNSystem::SetServerPart(Ref<VoNServer> server) {
  Ref<VoNServer> old;
  Ref<NetChannel> ends[2];
  {
    std::lock_guard guard(lock_);
    old = std::exchange(server_, std::move(server));
    ends[0] = std::move(localServerEnd_);
    ends[1] = std::move(localClientEnd_);
  }
  // The local pair joined the old parts: it goes with them.
  if (ends[0]) ends[0]->Close();
}

// Works as SetServerPart does. The server part stays installed, but has no local channel until
// Start runs with a new client part.
void VoNSystem::SetClientPart(Ref<VoNClient> client) {
  Ref<VoNClient> old;
  Ref<NetChannel> ends[2];
  {
    std::lock_guard guard(lock_);
    old = std::exchange(client_, std::move(client));
    ends[0] = std::move(localServerEnd_);
    ends[1] = std::move(localClientEnd_);
  }
  if (ends[0]) ends[0]->Close();
}

Ref<VoNServer> VoNSystem::ServerPart() const {
  std::lock_guard guard(lock_);
  return server_;
}

Ref<VoNClient> VoNSystem::ClientPart() const {
  std::lock_guard guard(lock_);
  return client_;
}

void VoNSystem::Start() {
  Ref<VoNServer> server;
  Ref<VoNClient> client;
  Ref<NetChannel> clientEnd;
  {
    std::lock_guard guard(lock_);
    // Checked under the same lock that stores the pair, so of two concurrent calls only one
    // connects the parts.
    if (!server_ || !client_ || localServerEnd_) return;
    auto [serverEnd, clientSide] = DirectChannel::MakePair(SystemNetClock());
    localServerEnd_ = std::move(serverEnd);
    localClientEnd_ = std::move(clientSide);
    // Own references keep both parts alive through the calls below, even if another thread
    // replaces them once the lock is released.
    server = server_;
    client = client_;
    clientEnd = localClientEnd_;
  }
  // The parts are called without the system's lock: they may call back.
  client->SetChannel(std::move(clientEnd));
  // The server's end is already stored, so a voice system that asks for this player's channel from
  // within OnPlayerAdded gets it: the nested Start returns at once.
  server->AddPlayer(kOwnPlayerId);
}

Ref<NetChannel> VoNSystem::LocalServerChannel() const {
  std::lock_guard guard(lock_);
  return localServerEnd_;
}

// Stores the number as given; the squaring is done by NetClientVoice::SetVoiceRange, so a direct
// caller must pass the square itself.
void VoNSystem::SetVoiceRange(float range) {
  std::lock_guard guard(lock_);
  range_ = range;
}

float VoNSystem::GetVoiceRange() const {
  std::lock_guard guard(lock_);
  return range_;
}

void VoNSystem::SetAddress(const uint8_t (&address)[16]) {
  std::lock_guard guard(lock_);
  std::memcpy(address_, address, sizeof(address_));
}

// Position and time change under one lock, so the stored time always belongs to the stored
// position.
uint32_t VoNSystem::SetListener(const VoiceListener& listener) {
  std::lock_guard guard(lock_);
  listener_ = listener;
  listenerTime_ = ApplicationTickNow();
  return listenerTime_;
}

VoiceListener VoNSystem::Listener() const {
  std::lock_guard guard(lock_);
  return listener_;
}

bool VoNSystem::GetPlayerVoiceFlags(int32_t, bool& first, bool& second) const {
  first = false;
  second = false;
  return false;
}

void VoNSystem::GetPlayerVoiceState(int32_t, bool& first, bool& second) const {
  first = false;
  second = false;
}

const void* VoNSystemRetranslate::getSoundBuffer() {
  ErrF("VoNSystemRetranslate::getSoundBuffer called, which should be avoided");
  return nullptr;
}

// Waits while EnsureVoiceSystem runs the current maker, since both hold the relay lock. A maker
// must therefore not call this function.
void SetRelayVoiceSystemMaker(std::function<Ref<VoNSystemRetranslate>()> maker) {
  RelayMaker& relay = TheRelayMaker();
  std::lock_guard guard(relay.lock);
  relay.make = std::move(maker);
}

void EnsureVoiceSystem() {
  if (GetVoiceSystem()) return;
  Ref<VoNSystemRetranslate> made;
  {
    RelayMaker& relay = TheRelayMaker();
    std::lock_guard guard(relay.lock);
    // An installed maker that returns null is not replaced by the plain relay; the callers then
    // find no voice system and go on without voice.
    made = relay.make ? relay.make() : Ref<VoNSystemRetranslate>(new VoNSystemRetranslate);
  }
  // The count lives in the object, so a second Ref made from the raw pointer shares it with the
  // first.
  SetVoiceSystem(Ref<NetVoiceSystem>(made.Get()));
}

// Gives null also when the process's voice system is of another kind than VoNSystem; the session's
// voice calls then do nothing.
Ref<VoNSystem> GetVoNSystem() {
  const Ref<NetVoiceSystem> voice = GetVoiceSystem();
  return Ref<VoNSystem>(dynamic_cast<VoNSystem*>(voice.Get()));
}

// The part is fetched under the system's lock but called without it, so OnPlayerAdded may use the
// system's own methods.
void AddVoicePlayer(int32_t id) {
  const Ref<VoNSystem> voice = GetVoNSystem();
  if (const Ref<VoNServer> server = voice ? voice->ServerPart() : Ref<VoNServer>()) {
    server->AddPlayer(id);
  }
}

void RemoveVoicePlayer(int32_t id) {
  const Ref<VoNSystem> voice = GetVoNSystem();
  if (const Ref<VoNServer> server = voice ? voice->ServerPart() : Ref<VoNServer>()) {
    server->RemovePlayer(id);
  }
}

void ReleaseVoiceServerPart() {
  if (const Ref<VoNSystem> voice = GetVoNSystem()) voice->SetServerPart({});
}

void ReleaseVoiceClientPart() {
  if (const Ref<VoNSystem> voice = GetVoNSystem()) voice->SetClientPart({});
}

// Answers true on every path: a missing voice system does not make the session server fail.
bool NetServer::CreateVoiceServer() {
  EnsureVoiceSystem();
  const Ref<VoNSystem> voice = GetVoNSystem();
  if (!voice) return true;
  voice->SetServerPart(Ref<VoNServer>(new VoiceServer(*voice, &RegisteredServerChannel)));
  // Whichever part is created second connects the pair: here when the client part came first, in
  // CreateVoiceClient when the server part did.
  if (voice->ClientPart()) voice->Start();
  return true;
}

// Without a server part the caller's list is left as it was, not cleared.
void NetServer::GetVoiceChannelPlayers(int32_t id, std::vector<int32_t>& players) const {
  const Ref<VoNSystem> voice = GetVoNSystem();
  const Ref<VoNServer> server = voice ? voice->ServerPart() : Ref<VoNServer>();
  if (server) server->GetChannelPlayers(id, players);
}

void NetServer::SetVoiceChannelPlayers(int32_t id, const std::vector<int32_t>& players) {
  const Ref<VoNSystem> voice = GetVoNSystem();
  const Ref<VoNServer> server = voice ? voice->ServerPart() : Ref<VoNServer>();
  if (server) server->SetChannelPlayers(id, players);
}

// Picks the client part's channel: the in-process pair when this process also has a server part,
// else the session channel. A null address keeps the one stored before.
bool NetClient::CreateVoiceClient(const uint8_t (*address)[16], int32_t value) {
  EnsureVoiceSystem();
  const Ref<VoNSystem> voice = GetVoNSystem();
  if (!voice) return true;
  if (address != nullptr) voice->SetAddress(*address);
  int32_t ownId = kNoPlayer;
  Ref<NetChannel> channel;
  {
    // Id and channel are copied together under the client's lock, and the voice system is called
    // after its release, so the two locks are never nested here.
    std::lock_guard guard(lock_);
    ownId = playerId_;
    channel = channel_;
  }
  const Ref<VoNClient> client = voice->CreateClientPart(value, ownId);
  // Also run when no client part was made: null takes out an earlier part and closes its local
  // pair.
  voice->SetClientPart(client);
  if (!voice->ServerPart()) {
    if (client) client->SetChannel(std::move(channel));
  } else {
    voice->Start();
  }
  return true;
}

namespace {

// The voice system and its client part for one forwarded call.
struct VoiceTarget {
  // Holds references to both for the length of one call, so neither is destroyed under it when a
  // part is replaced. Without a system the client stays null too. Values set while the target is
  // missing are dropped, not kept for a later part.
  VoiceTarget() : system(GetVoNSystem()) {
    if (system) client = system->ClientPart();
  }
  Ref<VoNSystem> system;
  Ref<VoNClient> client;
};

}  // namespace

void NetClientVoice::SetVoiceFirstFlag(uint8_t flag) {
  if (const VoiceTarget voice; voice.client) voice.client->SetFirstFlag(flag);
}

void NetClientVoice::SetVoiceSecondFlag(uint8_t flag) {
  if (const VoiceTarget voice; voice.client) voice.client->SetSecondFlag(flag);
}

// Playback requests need only the voice system, not a client part; the base system ignores them.
void NetClientVoice::VoicePlaybackFirst(int32_t id, float value) {
  if (const VoiceTarget voice; voice.system)
    voice.system->Playback(VoicePlayback::kFirst, id, value);
}

// Writes straight into the client part's settings through the returned reference. No lock is taken
// here, so the capture setters and getters rely on being called from the main thread.
void NetClientVoice::SetVoiceCaptureValue1(float value) {
  if (const VoiceTarget voice; voice.client) voice.client->Capture().value1 = value;
}

void NetClientVoice::SetVoiceCaptureValue2(float value) {
  if (const VoiceTarget voice; voice.client) voice.client->Capture().value2 = value;
}

float NetClientVoice::GetVoiceCaptureValue2() const {
  const VoiceTarget voice;
  return voice.client ? voice.client->Capture().value2 : 0.0f;
}

// A range of 20 is stored as 400, which can be compared with squared distances without a root.
void NetClientVoice::SetVoiceRange(float range) {
  if (const VoiceTarget voice; voice.system) voice.system->SetVoiceRange(range * range);
}

// Returns the stored square, not the range that was set: 400 after setting 20. Without a system
// the answer is 1000000, the square of 1000.
float NetClientVoice::GetVoiceRange() const {
  const VoiceTarget voice;
  return voice.system ? voice.system->GetVoiceRange() : VoNSystem::kRangeWithoutSystem;
}

void NetClientVoice::SetVoiceCaptureValue3(float value) {
  if (const VoiceTarget voice; voice.client) voice.client->Capture().value3 = value;
}

void NetClientVoice::SetVoiceCaptureValue4(float value) {
  if (const VoiceTarget voice; voice.client) voice.client->Capture().value4 = value;
}

float NetClientVoice::GetVoiceCaptureValue3() const {
  const VoiceTarget voice;
  return voice.client ? voice.client->Capture().value3 : 0.0f;
}

float NetClientVoice::GetVoiceCaptureValue4() const {
  const VoiceTarget voice;
  return voice.client ? voice.client->Capture().value4 : 0.0f;
}

void NetClientVoice::SetVoiceCaptureInteger(int32_t value) {
  // Through float, as the setting travels as one.
  if (const VoiceTarget voice; voice.client) {
    // Values beyond the float's exact range round to one the integer
    // cannot hold: clamped back.
    const double rounded = static_cast<float>(value);
    // 16777217 becomes 16777216, the nearest float. INT32_MAX becomes 2147483648 and is clamped
    // back to 2147483647; double holds both limits exactly, and casting the unclamped value would
    // be undefined.
    voice.client->Capture().integer =
        static_cast<int32_t>(std::clamp(rounded, double{INT32_MIN}, double{INT32_MAX}));
  }
}

int32_t NetClientVoice::GetVoiceCaptureInteger() const {
  const VoiceTarget voice;
  return voice.client ? voice.client->Capture().integer : 0;
}

// Only a value strictly above 0 counts as audible; without a client part the answer is false.
bool NetClientVoice::IsPlayerVoiceAudible(int32_t id) const {
  const VoiceTarget voice;
  return voice.client && voice.client->PlayerValue(id) > 0.0f;
}

bool NetClientVoice::QueryPlayerVoice(int32_t id) {
  const VoiceTarget voice;
  return voice.client && voice.client->QueryPlayer(id);
}

// The outputs are cleared first, so they hold defined values even when no voice system is there to
// fill them.
bool NetClientVoice::GetPlayerVoiceFlags(int32_t id, bool& first, bool& second) const {
  first = false;
  second = false;
  const VoiceTarget voice;
  return voice.system && voice.system->GetPlayerVoiceFlags(id, first, second);
}

void NetClientVoice::GetPlayerVoiceState(int32_t id, bool& first, bool& second) const {
  first = false;
  second = false;
  if (const VoiceTarget voice; voice.system) voice.system->GetPlayerVoiceState(id, first, second);
}

void NetClientVoice::UpdatePlayerVoice(int32_t id) {
  if (const VoiceTarget voice; voice.client) voice.client->UpdatePlayer(id);
}

void NetClientVoice::VoiceIdle() {}

void NetClientVoice::VoicePlaybackSecond(int32_t id, float value) {
  if (const VoiceTarget voice; voice.system) {
    voice.system->Playback(VoicePlayback::kSecond, id, value);
  }
}

void NetClientVoice::VoicePlaybackThird(int32_t id, float value) {
  if (const VoiceTarget voice; voice.system)
    voice.system->Playback(VoicePlayback::kThird, id, value);
}

void NetClientVoice::VoicePlaybackFourth(int32_t id, float value) {
  if (const VoiceTarget voice; voice.system) {
    voice.system->Playback(VoicePlayback::kFourth, id, value);
  }
}

// The position goes to the system and also into the first three capture values, replacing what
// their own setters stored. The fourth value and the integer stay as they are. Without a client
// part only the system learns the position.
void NetClientVoice::SetVoiceListener(const VoiceListener& listener) {
  const VoiceTarget voice;
  if (!voice.system) return;
  voice.system->SetListener(listener);
  if (!voice.client) return;
  VoiceCaptureSettings& capture = voice.client->Capture();
  capture.value1 = listener.x;
  capture.value2 = listener.y;
  capture.value3 = listener.z;
}

void NetClientVoice::VoicePlaybackLast(int32_t id, float value) {
  if (const VoiceTarget voice; voice.system)
    voice.system->Playback(VoicePlayback::kLast, id, value);
}

// The whole list is taken before the first callback runs, so a value that arrives during a
// callback waits for the next call. The callback must not be empty: calling an empty std::function
// throws.
void NetClientVoice::TakePendingVoiceValues(
    const std::function<void(int32_t id, float value)>& onValue) {
  const VoiceTarget voice;
  if (!voice.client) return;
  for (const VoicePlayerValue& pending : voice.client->TakePending()) {
    onValue(pending.id, pending.value);
  }
}

// The list must already be sorted by id; the order is not checked here.
void NetClientVoice::MergeVoiceValues(const std::vector<VoicePlayerValue>& sorted) {
  if (const VoiceTarget voice; voice.client) voice.client->MergeSorted(sorted);
}

void NetClientVoice::SetVoiceInteger(int32_t value) {
  if (const VoiceTarget voice; voice.client) voice.client->SetInteger(value);
}

void NetClientVoice::HandVoiceBuffer(const uint8_t* data, size_t size) {
  if (const VoiceTarget voice; voice.client) voice.client->TakeBuffer(data, size);
}

// Hands over the whole list in one call, with one position and distance for all its players; a
// system that does not override PlaybackForList ignores it.
void NetClientVoice::VoicePlaybackForList(const std::vector<int32_t>& players,
                                          const VoiceListener& position, float distance) {
  if (const VoiceTarget voice; voice.system) {
    voice.system->PlaybackForList(players, position, distance);
  }
}
