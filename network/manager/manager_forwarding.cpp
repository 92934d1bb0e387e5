/*
 * Passes calls from the rest of the program on to the client half or the server half of the
 * network manager, whichever the process has. The object owns neither half: it keeps plain
 * pointers to them, so it must not be used after either is gone, and its methods are const
 * although the calls they pass on can change the halves. The usual path is a null test and one
 * forwarded call, with a fixed answer when the half is missing. Voice and login-queue calls take a
 * longer road, from the client through its session to the transport controls, looked up anew for
 * each call. Some server queries go through a check that also reports the missing server.
 */
#include "network/manager/manager_forwarding.h"

#include "app/app_links.h"
#include "banks/serialize_bin_stream.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/manager/client_input.h"
#include "network/manager/client_objects.h"
#include "network/manager/client_public_variables.h"
#include "network/manager/client_requests.h"
#include "network/manager/client_senders.h"
#include "network/manager/client_transport_controls.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/manager/server_commands.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"

namespace {

// The voice state the engine's listeners hear when capture starts.
constexpr int32_t kVoiceCaptureOn = 1;

}  // namespace

// Either half may be null. The input pointer is the exception: a null argument is replaced by
// NoInputSystem(), which lets GetPlayerInput dereference it without a test.
NetworkManagerForwarding::NetworkManagerForwarding(NetworkClient* client,
                                                   IServerPlayerQueries* server,
                                                   InputInterface* processInput)
    : client_(client),
      server_(server),
      processInput_(processInput != nullptr ? processInput : &NoInputSystem()) {}

// The result is a snapshot of the halves the manager has now; a half created or replaced later is
// seen only by calling this again. No input system is passed, so player 2 reads the
// NoInputSystem() input through an object made here.
NetworkManagerForwarding NetworkManagerForwarding::Of(NetworkManager& manager) {
  // The client is taken through a dynamic_cast, so a client half of another class than
  // NetworkClient counts as no client at all. In the same way a server half whose PlayerQueries()
  // is null counts as no server.
  NetworkServerHalf* const server = manager.Server();
  return NetworkManagerForwarding(dynamic_cast<NetworkClient*>(manager.Client()),
                                  server != nullptr ? server->PlayerQueries() : nullptr);
}

// The report does not stop the caller: null still comes back, and each caller must test it and
// choose its own answer. A query made every frame without a server therefore reports every frame.
IServerPlayerQueries* NetworkManagerForwarding::ServerOnly() const {
  if (server_ == nullptr) ErrF("%s", kServerOnly);
  return server_;
}

// ---- the client half ----

int32_t NetworkManagerForwarding::GetClientState() const {
  return client_ != nullptr ? client_->ClientState() : 0;
}

int32_t NetworkManagerForwarding::GetLocalPlayerId() const {
  return client_ != nullptr ? client_->OwnPlayerId() : 0;
}

int32_t NetworkManagerForwarding::GetServerTime() const {
  return client_ != nullptr ? client_->ServerTimeMs() : 0;
}

// Reads the client's figure, while SetEstimatedTimeLeft hands its value to the server half. This
// class keeps no copy that ties the two together, so a value just set need not show up here.
int32_t NetworkManagerForwarding::GetEstimatedEndServerTime() const {
  return client_ != nullptr ? client_->ServerEndTime() : 0;
}

bool NetworkManagerForwarding::GetClientStatusFlag() const {
  return client_ != nullptr && client_->IsAdmin();
}

// This is the server's state as the client knows it; the client's own progress is GetClientState.
int32_t NetworkManagerForwarding::GetClientGameState() const {
  return client_ != nullptr ? client_->ServerState() : 0;
}

NetworkObject* NetworkManagerForwarding::GetObject(const NetworkId& id) const {
  return client_ != nullptr ? client_->GetObject(id) : nullptr;
}

PlayerIdentity* NetworkManagerForwarding::FindIdentity(int32_t player) const {
  return client_ != nullptr ? client_->FindIdentity(player) : nullptr;
}

PlayerIdentity* NetworkManagerForwarding::FindIdentityByClientId(int32_t clientId) const {
  return client_ != nullptr ? client_->FindIdentityByClientId(clientId) : nullptr;
}

// Gives the client's own list, not a copy: changes made through the pointer change the client, and
// the pointer is good only while the client lives. Null means no client, which callers can tell
// from a client with an empty list.
std::vector<PlayerIdentity>* NetworkManagerForwarding::GetIdentities() const {
  return client_ != nullptr ? &client_->Identities() : nullptr;
}

// Without a client the answer is still text in the form of a version, so testing for an empty
// string does not detect a missing client.
std::string NetworkManagerForwarding::GetServerVersion() const {
  return client_ != nullptr ? client_->ServerVersion() : std::string(kNoServerVersion);
}

// Callers should set both variables beforehand, because nothing in the result tells them whether
// they were written.
void NetworkManagerForwarding::GetMissionParams(float& param1, float& param2) const {
  if (client_ == nullptr) return;
  param1 = client_->MissionParam(0);
  param2 = client_->MissionParam(1);
}

std::vector<float> NetworkManagerForwarding::GetMissionParamsArray() const {
  return client_ != nullptr ? client_->MissionParamsArray() : std::vector<float>{};
}

// Adds objects and updates into one total and takes the part no longer outstanding. With counts
// 10, 4, 10, 1 the expected total is 20 and 5 remain, so the answer is 1 - 5/20 = 0.75. A list of
// fewer than four counts also gives no answer, which keeps the indexing below within bounds. The
// result lies between 0 and 1 as long as the remaining total is between 0 and the expected one.
std::optional<float> TransferProgress(const std::vector<int32_t>& counts) {
  // Objects to create, still to create, updates expected, still expected.
  if (counts.size() < 4 || counts[0] < 0 || counts[2] < 0) return std::nullopt;
  // The first count is widened before the addition, so the sum is made in double and two large
  // counts cannot overflow int32_t.
  const double expected = static_cast<double>(counts[0]) + counts[2];
  // Nothing expected counts as finished; without this case the division below would be 0/0 for an
  // empty transfer.
  if (expected == 0.0) return 1.0f;
  const double remaining = static_cast<double>(counts[1]) + counts[3];
  return static_cast<float>(1.0 - remaining / expected);
}

// The output is written only when the answer is true, so a caller may keep showing its last value
// while the counts are not yet usable.
bool NetworkManagerForwarding::GetTransferProgress(float& fraction) const {
  if (client_ == nullptr) return false;
  const std::optional<float> progress = TransferProgress(client_->MissionStatsCounts());
  if (!progress) return false;
  fraction = *progress;
  return true;
}

// The ClientRequests object lives only for this call, so the callback must not keep the reference
// it gets. Without a client the callback does not run at all, and any side effects in it are
// skipped too. Otherwise its return value is passed back unchanged, so a -1 can also come from the
// callback itself.
int32_t NetworkManagerForwarding::Request(
    const std::function<int32_t(ClientRequests&)>& send) const {
  if (client_ == nullptr) return -1;
  ClientRequests requests(*client_);
  return send(requests);
}

// Works like Request, with a ClientSenders object that likewise ends with the call.
int32_t NetworkManagerForwarding::Send(const std::function<int32_t(ClientSenders&)>& send) const {
  if (client_ == nullptr) return -1;
  ClientSenders senders(*client_);
  return send(senders);
}

// The name goes through c_str(), so a name with a zero byte inside is cut off there. The send flag
// is fixed to guaranteed here, whereas SendMessageToServer leaves the choice to its caller.
int32_t NetworkManagerForwarding::SendHackedData(const std::string& name) const {
  if (client_ == nullptr) return -1;
  HackedDataMessage hacked;
  hacked.type = 1;
  hacked.filename = RString(name.c_str());
  return client_->SendMsgToServer(&hacked, network_send_flag::kGuaranteed);
}

int32_t NetworkManagerForwarding::SendMessageToServer(NetworkSimpleObject& body,
                                                     int32_t flags) const {
  return client_ != nullptr ? client_->SendMsgToServer(&body, flags) : -1;
}

void NetworkManagerForwarding::SendClientState() const {
  if (client_ != nullptr) client_->SendClientState();
}

void NetworkManagerForwarding::SetClientState(int32_t state) const {
  if (client_ != nullptr) client_->SetClientState(state);
}

void NetworkManagerForwarding::SetClientLoadingStage(int32_t stage) const {
  if (client_ != nullptr) client_->SetLoadingStage(stage);
}

int32_t NetworkManagerForwarding::GetClientLoadingStage() const {
  return client_ != nullptr ? client_->LoadingStage() : 0;
}

int32_t NetworkManagerForwarding::SendLocalInput(int32_t step) const {
  return client_ != nullptr ? client_->Input().SendLocalInput(step) : -1;
}

void NetworkManagerForwarding::ResetLocalInput() const {
  if (client_ != nullptr) client_->Input().ResetLocalInput();
}

void NetworkManagerForwarding::ClearCurrentInput() const {
  if (client_ != nullptr) client_->Input().ClearCurrentInput();
}

void NetworkManagerForwarding::PerformAction(const InputAction& action) const {
  if (client_ != nullptr) client_->Input().PerformAction(action);
}

int32_t NetworkManagerForwarding::PublicVariableTo(const std::string& name, int32_t player) const {
  if (client_ == nullptr) return -1;
  return client_->PublicVariables().PublicVariableTo(name, player);
}

void NetworkManagerForwarding::ResendPublicVariables() const {
  if (client_ != nullptr) client_->PublicVariables().ResendPublicVariables();
}

void NetworkManagerForwarding::ClearPublicVariableQueue() const {
  if (client_ != nullptr) client_->PublicVariables().ClearPublicVariableQueue();
}

void NetworkManagerForwarding::AddPublicVariableEventHandler(const std::string& name,
                                                             const std::string& code) const {
  if (client_ != nullptr) client_->PublicVariables().AddPublicVariableEventHandler(name, code);
}

// The command object is built for this one call, so nothing is remembered here between a check
// with IsServerCommandAvailable and the sending.
bool NetworkManagerForwarding::ServerCommand(const std::string& text) const {
  return client_ != nullptr && ClientServerCommands(*client_).Send(text);
}

bool NetworkManagerForwarding::IsServerCommandAvailable(const std::string& text) const {
  return client_ != nullptr && ClientServerCommands(*client_).IsAvailable(text);
}

// The order of the tests matters. In a process with both halves, player 2 must be caught first, or
// the server would be asked for a remote copy of input that arises in this very process. Player 7
// then gets the server's copy. The result is a reference in each case, so callers need no null
// test.
InputInterface& NetworkManagerForwarding::GetPlayerInput(int32_t player) const {
  if (player == kLocalPlayerId) return *processInput_;
  if (server_ != nullptr) return server_->PlayerInput(player);
  // The player number plays no part here: with only a client, players 5 and 7 both get the same
  // local input object.
  if (client_ != nullptr) return client_->Input().Local();
  return *processInput_;
}

// ---- the server half ----

Vector3 NetworkManagerForwarding::GetPlayerPosition(int32_t player) const {
  // Without a server the answer is the zero vector, the same as for an unknown player, so the
  // value alone does not tell the two apart. By the interface's description this is a cursor
  // position, while SetPlayerPosition moves the centre of the player's bubble; the two are not a
  // getter and setter of one value.
  IServerPlayerQueries* const server = ServerOnly();
  return server != nullptr ? server->PlayerPosition(player) : Vector3{0.0f, 0.0f, 0.0f};
}

NetworkId NetworkManagerForwarding::GetPlayerPersonId(int32_t player) const {
  IServerPlayerQueries* const server = ServerOnly();
  return server != nullptr ? server->PlayerPersonId(player) : NetworkId{};
}

NetworkId NetworkManagerForwarding::GetPlayerCursorObject(int32_t player) const {
  IServerPlayerQueries* const server = ServerOnly();
  return server != nullptr ? server->PlayerCursorObject(player) : NetworkId{};
}

int32_t NetworkManagerForwarding::GetPlayerCursorComponent(int32_t player) const {
  IServerPlayerQueries* const server = ServerOnly();
  return server != nullptr ? server->PlayerCursorComponent(player) : -1;
}

void NetworkManagerForwarding::FillPlayerList(std::vector<IServerPlayerQueries::PlayerEntry>& list,
                                              bool onlyPlaying) const {
  // Clearing first means a caller that reuses its list does not see old players when there is no
  // server. Unlike the queries above, this one reports nothing in that case.
  list.clear();
  if (server_ != nullptr) list = server_->PlayerList(onlyPlaying);
}

int32_t NetworkManagerForwarding::GetObjectOwner(const NetworkId& object) const {
  return server_ != nullptr ? server_->ObjectOwner(object) : 0;
}

int32_t NetworkManagerForwarding::GetRecordedOwner(const NetworkId& object) const {
  return server_ != nullptr ? server_->RecordedOwner(object) : 0;
}

bool NetworkManagerForwarding::RecordObjectOwner(const NetworkId& object, int32_t player) const {
  return server_ != nullptr && server_->RecordOwner(object, player);
}

int32_t NetworkManagerForwarding::GetServerMaxPlayers() const {
  return server_ != nullptr ? server_->MaxPlayers() : 0;
}

bool NetworkManagerForwarding::GetForceSameBuild() const {
  return server_ != nullptr && server_->ForceSameBuild();
}

// The fallback is true here, unlike the other yes-or-no calls of this class: without a server, any
// person counts as playing. Callers must not read true as proof that a server confirmed it.
bool NetworkManagerForwarding::IsPlayerPlaying(const NetworkId& person) const {
  return server_ != nullptr ? server_->IsPlayerPlaying(person) : true;
}

void NetworkManagerForwarding::FlagPlayerForResend(int32_t player) const {
  if (server_ != nullptr) server_->FlagPlayerForResend(player);
}

void NetworkManagerForwarding::SetPlayerPosition(int32_t player, const Vector3& position) const {
  if (server_ != nullptr) server_->SetPlayerPosition(player, position);
}

void NetworkManagerForwarding::SendServerState(int32_t player, int32_t priority, float timeout,
                                               const std::string& text) const {
  if (server_ != nullptr) server_->SendServerState(player, priority, timeout, text);
}

bool NetworkManagerForwarding::SendStatusChat(int32_t player, const std::string& text,
                                              const std::string& color) const {
  return server_ != nullptr && server_->SendStatusChat(player, text, color);
}

// The person is reduced to an id and a position before the call, so the server half gets no object
// pointer. A null person is still forwarded, as a null id at the zero position; only a missing
// server ends the call early.
int32_t NetworkManagerForwarding::SendSelectPlayer(int32_t player, NetworkObject* person) const {
  if (server_ == nullptr) return -1;
  const NetworkId id = person != nullptr ? person->GetNetworkId() : NetworkId{};
  const Vector3 position = person != nullptr ? person->GetNetworkPosition() : Vector3{0, 0, 0};
  return server_->SendSelectPlayer(player, id, position);
}

// Not a plain lookup: asking for a state's name also moves the server to that state. Do not call
// it just to print a name.
std::string NetworkManagerForwarding::ServerStateText(int32_t state) const {
  return server_ != nullptr ? server_->ServerStateText(state) : std::string();
}

// The change happens inside ServerStateText, and the name it returns is dropped. A value without a
// name thus goes unnoticed by callers of this method.
void NetworkManagerForwarding::SetServerState(int32_t state) const {
  ServerStateText(state);
}

void NetworkManagerForwarding::SelectPlayer(int32_t player, const NetworkId& person) const {
  if (server_ != nullptr) server_->SelectPlayer(player, person);
}

void NetworkManagerForwarding::SendObjectMessageNow(int32_t player, NetworkObject& object) const {
  if (server_ != nullptr) server_->SendObjectMessageNow(player, object);
}

// The span only points at the caller's bytes, and no copy is made here, so they must stay in place
// until the call returns.
int32_t NetworkManagerForwarding::SendSpawnForPlayer(int32_t player, const std::string& code,
                                                     std::span<const uint8_t> value) const {
  return server_ != nullptr ? server_->SendSpawnForPlayer(player, code, value) : -1;
}

int32_t NetworkManagerForwarding::SendUseItem(const NetworkId& item,
                                              const NetworkId& target) const {
  return server_ != nullptr ? server_->SendUseItem(item, target) : -1;
}

int32_t NetworkManagerForwarding::SendStartPreciseGetOutAction(const NetworkId& person) const {
  return server_ != nullptr ? server_->SendStartPreciseGetOutAction(person) : -1;
}

void NetworkManagerForwarding::UpdateObjectInfo(const NetworkId& topmost) const {
  if (server_ != nullptr) server_->UpdateObjectInfo(topmost);
}

// With playWithoutNetwork set the statement is dropped, not kept for later, even when there is a
// server.
void NetworkManagerForwarding::OnPlayerConnecting(const std::string& code,
                                                  bool playWithoutNetwork) const {
  if (server_ != nullptr && !playWithoutNetwork) server_->OnPlayerConnecting(code);
}

bool NetworkManagerForwarding::OnDisconnectFinished(const NetworkId& character,
                                                    const std::string& uid) const {
  return server_ != nullptr && server_->OnDisconnectFinished(character, uid);
}

void NetworkManagerForwarding::RequestCharacterLoad(const std::string& path,
                                                    const std::string& uid) const {
  if (server_ != nullptr) server_->RequestCharacterLoad(path, uid);
}

void NetworkManagerForwarding::SetEstimatedTimeLeft(int64_t endTimeMs) const {
  if (server_ != nullptr) server_->SetEstimatedTimeLeft(endTimeMs);
}

void NetworkManagerForwarding::ReportPlayerToAntiCheat(int32_t player) const {
  if (server_ != nullptr) server_->ReportPlayerToAntiCheat(player);
}

// The text is read from the stream even without a server, so that whatever follows it is read from
// the right position. The test for a null CStr() must come before the call, since building a
// std::string from a null pointer is undefined behaviour.
void NetworkManagerForwarding::LoadWorldDate(SerializeBinStream& stream) const {
  RString text;
  stream.TransferString(text);
  if (server_ != nullptr && text.CStr() != nullptr) server_->LoadWorldDate(text.CStr());
}

// The text is transferred with or without a server. The stream therefore has the same layout in
// both cases and matches the single string that LoadWorldDate reads.
void NetworkManagerForwarding::SaveWorldDate(SerializeBinStream& stream) const {
  RString text(server_ != nullptr ? server_->SaveWorldDate().c_str() : "");
  stream.TransferString(text);
}

// ---- both halves ----

void NetworkManagerForwarding::MarkObjectDirty(NetworkObject& object, int32_t updateClass) const {
  // The client's object tables serve as the dirty list only when both halves exist; otherwise the
  // list is null. The leading :: on the call below is needed: without it the name would resolve to
  // this two-argument member and not to the free function.
  NetworkDirtyList* const list =
      client_ != nullptr && server_ != nullptr ? &client_->Objects() : nullptr;
  ::MarkObjectDirty(object, updateClass, list);
}

// Each half is handled on its own: in a process with both, the server's objects go first and then
// the client's, and a missing half does not stop the other.
void NetworkManagerForwarding::DestroyAllObjects() const {
  if (server_ != nullptr) server_->DestroyAllObjects();
  if (client_ != nullptr) client_->Objects().DestroyAllObjects();
}

// The client is only tested, not used: a process with a server but no client adds nothing to the
// frame list.
void NetworkManagerForwarding::AddToFrameList(const NetworkId& object) const {
  if (server_ != nullptr && client_ != nullptr) server_->AddToFrameList(object);
}

// The client's share goes through Controls(), so a client without a session adds 0 just as a
// missing client does. The sum is unsigned and wraps around at 2^32.
uint32_t NetworkManagerForwarding::SumTransportQueries() const {
  uint32_t sum = server_ != nullptr ? server_->TransportQuery() : 0;
  if (ClientTransportControls* const controls = Controls()) sum += controls->TransportQuery();
  return sum;
}

// ---- the client half: objects ----

bool NetworkManagerForwarding::GetClientFlag() const {
  return client_ != nullptr && client_->ClientFlag();
}

// Both numbers come from the client's record of its last incoming file.
void NetworkManagerForwarding::GetIncomingFileSizes(int32_t& received, int32_t& total) const {
  if (client_ == nullptr) return;
  received = client_->LastIncomingFile().received;
  total = client_->LastIncomingFile().total;
}

// The method names cross over here: this one calls CreateLocalObject of the client's objects,
// while the CreateLocalObject below calls RegisterLocalObject. Check the target, not the name,
// when changing either.
bool NetworkManagerForwarding::CreateObjectClass(NetworkObject* object) const {
  return client_ != nullptr && client_->Objects().CreateLocalObject(object, true);
}

bool NetworkManagerForwarding::CreateLocalObject(NetworkObject* object) const {
  // Filed in the client's tables under its own id, so that its updates go
  // out; a map object's id is fixed by the map.
  return client_ != nullptr && object != nullptr && client_->Objects().RegisterLocalObject(*object);
}

// Makes the same call as CreateObjectClass, but first refuses a null turret and a client that is
// not far enough along.
bool NetworkManagerForwarding::CreateTurret(NetworkObject* turret) const {
  if (client_ == nullptr || turret == nullptr) return false;
  // The comparison relies on the client states being numbered in the order they are reached.
  // MISSION RECEIVED itself passes; any lower value is refused.
  if (client_->ClientState() < client_state::kMissionReceived) return false;
  return client_->Objects().CreateLocalObject(turret, true);
}

// In spite of its name this sends no update of an existing object: it hands the entity to
// CreateVehicle of the client's objects. The check for a server is not made here.
bool NetworkManagerForwarding::SendObjectUpdate(NetworkObject* entity, int32_t list,
                                                const std::string& variableName,
                                                int32_t vehicleId) const {
  return client_ != nullptr && client_->Objects().CreateVehicle(entity, list, variableName, vehicleId);
}

void NetworkManagerForwarding::DeleteObject(const NetworkId& id) const {
  if (client_ != nullptr) client_->Objects().DeleteObject(id, true);
}

void NetworkManagerForwarding::SendObjectState(NetworkObject& object, int32_t flags) const {
  if (client_ != nullptr) client_->Objects().SendObjectState(object, flags);
}

int32_t NetworkManagerForwarding::SendObjectMessage(NetworkObject& object, int32_t updateClass,
                                                   int32_t flags) const {
  return client_ != nullptr ? client_->Objects().SendObjectMessage(object, updateClass, flags) : -1;
}

// ---- the client half: voice and the login queue ----

ClientTransportControls* NetworkManagerForwarding::Controls() const {
  // Three things can be missing: the client, its session, or the session's controls, and all give
  // null. Callers must therefore test the result even when they know there is a client. The
  // pointer is not stored, so a session that starts or ends between two calls is noticed.
  if (client_ == nullptr || client_->Session() == nullptr) return nullptr;
  return client_->Session()->Controls();
}

// The listeners are told only after the capture call was made, and not at all without a session.
// StopVoiceCapture makes no matching broadcast.
void NetworkManagerForwarding::StartVoiceCapture() const {
  ClientTransportControls* const controls = Controls();
  if (controls == nullptr) return;
  controls->StartVoiceCapture();
  Links().engine->BroadcastVoiceState(kVoiceCaptureOn);
}

void NetworkManagerForwarding::StopVoiceCapture() const {
  if (ClientTransportControls* const controls = Controls()) controls->StopVoiceCapture();
}

void NetworkManagerForwarding::SetVoiceChannel(int32_t channel) const {
  if (ClientTransportControls* const controls = Controls()) controls->SetVoiceChannel(channel);
}

void NetworkManagerForwarding::SetVoiceDistance(float distance) const {
  if (ClientTransportControls* const controls = Controls()) controls->SetVoiceDistance(distance);
}

void NetworkManagerForwarding::SetVoiceVolume(float volume) const {
  if (ClientTransportControls* const controls = Controls()) controls->SetVoiceVolume(volume);
}

// The mask is built in full before the controls are touched, so each early return leaves the
// current mask as it was. Both lookups also require a class, because a plain value of the same
// name has no entries to read.
void NetworkManagerForwarding::SetVoiceMask(const std::string& maskName) const {
  ClientTransportControls* const controls = Controls();
  if (controls == nullptr) return;
  const ParamEntryPtr masks = GlobalConfig().FindEntry("CfgVoiceMask");
  if (!masks || !masks->IsClass()) return;
  const ParamEntryPtr mask = masks->FindEntry(maskName.c_str());
  if (!mask || !mask->IsClass()) return;
  // A value the mask class does not name becomes 0. A class with only a pitchScale of 0.5 gives 0,
  // 0.5, 0 and 0, so nothing carries over from the mask set before and a new mask has to state
  // each value it needs.
  const auto value = [&](const char* name) {
    const ParamEntryPtr entry = mask->FindEntry(name);
    return entry ? entry->GetFloat() : 0.0f;
  };
  VoiceMaskValues values;
  values.specEnergyWeight = value("specEnergyWeight");
  values.pitchScale = value("pitchScale");
  values.whisperValue = value("whisperValue");
  values.roboticValue = value("roboticValue");
  controls->SetVoiceMask(values);
}

void NetworkManagerForwarding::SetVoicePosition(int32_t player, const Vector3& position,
                                                const Vector3& speed) const {
  if (ClientTransportControls* const controls = Controls())
    controls->SetVoicePosition(player, position, speed);
}

// The list is not cleared here, unlike in FillPlayerList: without controls it keeps whatever the
// caller had in it. Pass an empty list if old entries would matter. The search by channel below
// behaves the same way.
void NetworkManagerForwarding::GetVoiceReceiversByFrequency(float frequency,
                                                            std::vector<int32_t>& receivers) const {
  if (ClientTransportControls* const controls = Controls())
    controls->VoiceReceiversByFrequency(frequency, receivers);
}

void NetworkManagerForwarding::GetVoiceReceiversByChannel(int32_t channel,
                                                          std::vector<int32_t>& receivers) const {
  if (ClientTransportControls* const controls = Controls())
    controls->VoiceReceiversByChannel(channel, receivers);
}

// The flags are reset before anything can return, so callers may pass uninitialised variables. A
// return of 0 with both flags false can mean no record or a silent player on channel 0; the answer
// does not tell which.
uint8_t NetworkManagerForwarding::GetPlayerVoiceState(int32_t player, bool& speaking,
                                                      bool& secondFlag) const {
  speaking = false;
  secondFlag = false;
  ClientTransportControls* const controls = Controls();
  PlayerVoiceState state;
  // The null test must stay on the left, as the || then skips the VoiceState call when there are
  // no controls.
  if (controls == nullptr || !controls->VoiceState(player, state)) return 0;
  speaking = state.speaking;
  secondFlag = state.secondFlag;
  return state.channel;
}

void NetworkManagerForwarding::VoicePlaybackStep(float value, int32_t first, int32_t second) const {
  if (ClientTransportControls* const controls = Controls())
    controls->VoicePlaybackStep(value, first, second);
}

std::string NetworkManagerForwarding::GetVoiceStatistics() const {
  ClientTransportControls* const controls = Controls();
  return controls != nullptr ? controls->VoiceStatistics() : std::string();
}

// Without a session the answer is -1, not 0, so it cannot be taken for a position of 0.
int32_t NetworkManagerForwarding::GetLoginQueuePosition() const {
  ClientTransportControls* const controls = Controls();
  return controls != nullptr ? controls->LoginQueuePosition() : -1;
}

// True says only that the reset was passed on to the controls, not what came of it.
// SendLoginQueueControl differs: it returns the controls' own answer.
bool NetworkManagerForwarding::ResetLoginQueuePosition() const {
  ClientTransportControls* const controls = Controls();
  if (controls == nullptr) return false;
  controls->ResetLoginQueuePosition();
  return true;
}

bool NetworkManagerForwarding::SendLoginQueueControl(int32_t code) const {
  ClientTransportControls* const controls = Controls();
  return controls != nullptr && controls->SendLoginQueueControl(code);
}
