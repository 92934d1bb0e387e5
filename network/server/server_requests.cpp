/*
 * Judges what players ask of the server and passes on what may be carried out. The dispatcher
 * hands each listed type to OnMessage, which sends input to a queue per player, limits the rate of
 * other client messages and picks the handler of their group. A handler compares the sender with
 * the persons and objects named, then counts a refusal, calls a game service, relays the message
 * or has the server's local client carry it out. Queued input and held shots wait for the replay
 * hook. The query methods answer from the server's player and object records, and fallback
 * services refuse when none is installed.
 */
#include "network/server/server_requests.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/action_request_text.h"
#include "network/manager/cursor_output_message.h"
#include "network/manager/inventory_location.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/server/message_items.h"
#include "network/server/network_server.h"
#include "network/server/object_replication.h"
#include "network/server/person_actions.h"
#include "network/server/player_action_requests.h"
#include "network/server/recipes.h"
#include "network/server/server_config.h"
#include "network/server/server_message_table.h"
#include "network/server/server_objects.h"
#include "network/server/server_records.h"
#include "network/server/server_replication.h"
#include "network/server/shot_authority.h"
#include "network/server/storage_backend.h"
#include "network/transport/session/net_server.h"

namespace {

namespace type {
// These numbers are used twice: AddRequestsServerMessageRows registers them and OnMessage picks a
// handler by them. A type with a row but no case in OnMessage lands in OnItemRequest, which
// ignores types it does not know.
constexpr int32_t kAskForHiveUpdate = 7;
constexpr int32_t kInputActions = 10;
constexpr int32_t kInputCursor = 11;
constexpr int32_t kFireWeapon = 32;
constexpr int32_t kAskForDirectAction = 34;
constexpr int32_t kTakeItemAsOwned = 159;
constexpr int32_t kReloadWeapon = 160;
constexpr int32_t kTakeItemAsAttachment = 161;
constexpr int32_t kTakeItemToCargo = 162;
constexpr int32_t kTakeItemToCargoEx = 163;
constexpr int32_t kTakeItemToProxyCargoEx = 164;
constexpr int32_t kTakeItemToHands = 165;
constexpr int32_t kLockItemToHands = 166;
constexpr int32_t kUnlockItemFromHands = 167;
constexpr int32_t kSetSlotLock = 168;
constexpr int32_t kMoveItemTo = 169;
constexpr int32_t kRemoveItemFromHands = 170;
constexpr int32_t kForceUnarmed = 172;
constexpr int32_t kDropItem = 173;
constexpr int32_t kSetEntityToQuickBar = 174;
constexpr int32_t kAskInventoryMenu = 179;
// The server's answer to kAskInventoryMenu. It is only sent from here, so it has no row among the
// incoming types.
constexpr int32_t kInventoryMenu = 180;
constexpr int32_t kProcessRecipe = 182;
constexpr int32_t kSuicide = 190;
constexpr int32_t kCloseCombatDamage = 192;
constexpr int32_t kFireArmDamage = 193;
constexpr int32_t kExplosionDamageNew = 194;
constexpr int32_t kAskForDamageSystemDiag = 195;
constexpr int32_t kDamageSystemDiagAnswer = 196;
constexpr int32_t kExplosionDamage = 197;
constexpr int32_t kAskForDamageOnImpulse = 198;
constexpr int32_t kSetMagazineAmmo = 200;
constexpr int32_t kSetChamberAmmo = 201;
constexpr int32_t kSetChamberState = 202;
constexpr int32_t kSwapItems = 203;
constexpr int32_t kUnlockEntityWithKey = 204;
constexpr int32_t kPlayerAction = 205;
constexpr int32_t kPlayerActionSpecificContext = 206;
}  // namespace type

// What a stored character's record usually needs.
constexpr size_t kStoredCharacterReserve = 1024;
// The network flag of an item a player dropped.
constexpr uint8_t kDroppedItemFlag = 4;

bool IsLocal(int32_t player) {
  return player == kLocalPlayerId;
}

NetworkId IdItem(NetworkMessage& message, int32_t messageType, const char* name) {
  return MessageRef(message, messageType, name);
}

// A missing item reads as 0 and cannot be told from a sent 0, so callers must be content with 0 as
// the default: an absent "contextFunction" means function 0.
int32_t Int(NetworkMessage& message, int32_t messageType, const char* name) {
  return MessageInt(message, messageType, name).value_or(0);
}

// Null is an ordinary answer for a message without the text, so callers test it before use.
const RString* Text(NetworkMessage& message, int32_t messageType, const char* name) {
  return MessageItemAs<RString>(message, messageType, name, NetworkDataType::String);
}

// The object a request is about, for its refusal line: the first of its
// usual object items the message has and sets.
NetworkId SubjectOf(NetworkMessage& message, int32_t type) {
  // The order decides which object is named: a request with both "item" and "person" set is
  // reported by its item. OnItemRequest also passes the result to AccessRefusal, so a change of
  // order can change the reason given as well.
  for (const char* name : {"item", "magazine", "weapon", "entity", "person", "owner", "unit",
                           "source", "responsible", "vehicle", "item1"}) {
    const NetworkId id = MessageRef(message, type, name);
    if (!id.IsNull()) return id;
  }
  return {};
}

// A missing text passes, since there is nothing too long about it; a caller that needs the text
// must test for it separately. A length equal to the limit is allowed.
bool TextWithin(NetworkMessage& message, int32_t messageType, const char* name, size_t limit) {
  const RString* const text = Text(message, messageType, name);
  return text == nullptr || text->GetLength() <= limit;
}

// One entry over the limit fails the whole list. A missing or empty list passes.
bool TextsWithin(NetworkMessage& message, int32_t messageType, const char* name, size_t limit) {
  const auto* const texts =
      MessageItemAs<NetworkStringArray>(message, messageType, name, NetworkDataType::StringArray);
  if (texts == nullptr) return true;
  for (const RString& text : *texts) {
    if (text.GetLength() > limit) return false;
  }
  return true;
}

}  // namespace

ServerRequests::ServerRequests(NetworkServer& server)
    : server_(server),
      checks_(
          server.Environment().game.Inventory(),
          [this](int32_t player) { return PersonOf(player); },
          [this](const NetworkId& object) -> std::optional<int32_t> {
            // objectOwner_ is looked at on each call, so a lookup set after construction is picked
            // up. Without one, the checks are told that the owner is unknown.
            return objectOwner_ ? objectOwner_(object) : std::nullopt;
          }) {}

ServerRequests::~ServerRequests() = default;

// The callbacks hold this object's address, so it must live as long as the hooks can run.
// playerRemoved is a list that others may share, while inputReplay is a single function that this
// call replaces.
void ServerRequests::InstallHooks() {
  ServerFrameHooks& hooks = server_.Hooks();
  hooks.playerRemoved.push_back([this](int32_t player) { ForgetPlayer(player); });
  // The input of a frame is replayed once its receive step is over, so that
  // only the newest messages of each player are stepped.
  hooks.inputReplay = [this] {
    // The cursor lists come last because they are worked out from the input that ReplayInput has
    // just stepped; sent earlier, they would lag a frame behind.
    RetryHeldShots();
    ReplayInput();
    SendCursorOutputs();
  };
}

// Clears what is kept under the player's number here: input, shots, rates and reported refusals.
// Left in place, any of it would pass to a later player given the same number. A new container
// keyed by player needs its line here.
void ServerRequests::ForgetPlayer(int32_t player) {
  inputs_.erase(player);
  stamps_.Forget(player);
  leastRoundTrip_.erase(player);
  // One player can have several shots waiting, one for each weapon and muzzle, so the map is
  // walked in full. erase returns the next entry, so the iterator moves on by itself only when an
  // entry is kept.
  for (auto it = heldShots_.begin(); it != heldShots_.end();) {
    it = std::get<0>(it->first) == player ? heldShots_.erase(it) : std::next(it);
  }
  rate_.Forget(player);
  actionRate_.Forget(player);
  playRate_.Forget(player);
  refusalLines_.Forget(player);
  for (auto it = playRefusalsReported_.begin(); it != playRefusalsReported_.end();) {
    it = it->first == player ? playRefusalsReported_.erase(it) : std::next(it);
  }
}

// Gives a null id for an unknown player as well as for one without a person, so callers that need
// a person must test for null.
NetworkId ServerRequests::PersonOf(int32_t player) const {
  const NetworkPlayerInfo* const info = server_.FindPlayerInfo(player);
  return info != nullptr ? info->person : NetworkId{};
}

// Looks without creating, unlike inputs_[player] elsewhere. The pointer leads into the map's entry
// and is good only until ForgetPlayer erases it.
NetworkInputRemote* ServerRequests::InputOf(int32_t player) {
  const auto found = inputs_.find(player);
  return found == inputs_.end() ? nullptr : &found->second.input;
}

void ServerRequests::Refuse(int32_t from, const char* reason) {
  server_.CountDrop(from, reason);
}

// The refusal is counted every time, but a line is written only when refusalLines_ gives one, so a
// flood of refusals can add to the counter without filling the log. An unknown player appears with
// an empty name and an unnamed type as "?".
void ServerRequests::RefuseWithLine(int32_t from, const char* counted, int32_t type,
                                    const NetworkId& object, const char* why) {
  Refuse(from, counted);
  const NetworkPlayerInfo* const info = server_.FindPlayerInfo(from);
  const char* const request = GetNetworkMessageTypeName(type);
  const std::optional<std::string> line =
      refusalLines_.Line(from, info != nullptr ? info->name : std::string(),
                         request != nullptr ? request : "?", object, why, server_.ServerTime());
  // The line contains the player's own name, so it goes in as an argument: used as the format, a
  // percent sign in a name would be read as a conversion.
  if (line) LstF("%s", line->c_str());
}

void ServerRequests::RefuseRequest(int32_t from, NetworkMessage& message, int32_t type,
                                   const char* why) {
  RefuseWithLine(from, request_drop::kRefused, type, SubjectOf(message, type), why);
}

// Only picks the wording after a check has failed. It has no answer for "allowed", so it must not
// be used as a check itself.
const char* ServerRequests::AccessRefusal(int32_t from, const NetworkId& object) const {
  return checks_.KeptOut(from, object) ? refusal::kNotOwner : refusal::kOutOfReach;
}

// The outcome is dropped here. Requests whose failure should be counted go through
// ForwardItemRequest instead.
void ServerRequests::ForwardToLocal(int32_t from, NetworkMessage& message, int32_t type) {
  server_.CarryOutOnLocalClient(from, message, type);
}

void ServerRequests::ForwardItemRequest(int32_t from, NetworkMessage& message, int32_t type) {
  // What passed the checks may still find the item moved or the place
  // taken: the sender learns nothing, the report counts it.
  if (!server_.CarryOutOnLocalClient(from, message, type))
    RefuseWithLine(from, request_drop::kNotCarriedOut, type, SubjectOf(message, type),
                   refusal::kNotOffered);
}

void ServerRequests::OnMessage(int32_t from, NetworkMessage& message, int32_t type) {
  // Input is taken out before the rate limit, as it arrives steadily in ordinary play; OnInput
  // bounds it by its own caps on records and batches.
  if (type == type::kInputActions || type == type::kInputCursor) {
    OnInput(from, message, type);
    return;
  }
  // The server's own client is exempt. For the others the limit comes before any handler, so a
  // request over the rate costs no access check.
  if (!IsLocal(from) && !rate_.Allow(from, server_.ServerTime()))
    return RefuseWithLine(from, request_drop::kRate, type, SubjectOf(message, type),
                          refusal::kOverRate);
  switch (type) {
    case type::kFireWeapon:
      OnShot(from, message, type);
      return;
    case type::kCloseCombatDamage:
    case type::kFireArmDamage:
    case type::kExplosionDamageNew:
    case type::kAskForDamageSystemDiag:
    case type::kDamageSystemDiagAnswer:
    case type::kExplosionDamage:
    case type::kAskForDamageOnImpulse:
      OnDamage(from, message, type);
      return;
    case type::kSetMagazineAmmo:
    case type::kSetChamberAmmo:
    case type::kSetChamberState:
      OnWeaponAmmo(from, message, type);
      return;
    case type::kAskForHiveUpdate:
    case type::kAskForDirectAction:
    case type::kProcessRecipe:
    case type::kSuicide:
    case type::kPlayerAction:
    case type::kPlayerActionSpecificContext:
      OnPersonRequest(from, message, type);
      return;
    case type::kAskInventoryMenu:
      OnInventoryMenu(from, message, type);
      return;
    // Item requests are the largest group and have no case of their own here; OnItemRequest tells
    // them apart.
    default:
      OnItemRequest(from, message, type);
      return;
  }
}

// ---- input ----

void ServerRequests::OnInput(int32_t from, NetworkMessage& message, int32_t type) {
  // Must come before the map access below, which would otherwise create an input entry for a
  // sender the server does not know.
  if (server_.FindPlayerInfo(from) == nullptr) return;
  PlayerInputState& player = inputs_[from];
  if (type == type::kInputCursor) {
    InputCursor cursor;
    cursor.object = IdItem(message, type, "object");
    if (const RString* surface = Text(message, type, "surface")) {
      // Returns before SetCursor, so a refused cursor leaves the previous one in force.
      if (surface->GetLength() > kMaxNameLength) return Refuse(from, request_drop::kNameTooLong);
      cursor.surface = surface->CStr();
    }
    // -1 means no component, the same value PlayerCursorComponent gives for a player without
    // input.
    cursor.componentIndex = MessageInt(message, type, "componentIndex").value_or(-1);
    if (const auto* at = MessageItemAs<Vector3>(message, type, "position", NetworkDataType::Vector))
      cursor.position = *at;
    // A cursor takes effect at once and replaces the last one. Only input batches wait in the
    // queue.
    player.input.SetCursor(cursor);
    return;
  }
  const auto* const data = MessageItemAs<NetworkInputMessageData>(
      message, type, "inputData", NetworkDataType::NetworkInputMessageData);
  if (data == nullptr) return Refuse(from, request_drop::kUnreadable);
  // A refused batch leaves the player's input as it was, so the next valid
  // one is taken as if the refused one never came: a part of it replayed
  // would leave the state of input its client never gave, which the
  // client's later changes would never undo.
  if (static_cast<size_t>(data->entries.Size()) > NetworkInputLocal::kMaxRecordsPerMessage)
    return RefuseWithLine(from, request_drop::kTooManyRecords, type, PersonOf(from),
                          refusal::kOverTheCap);
  size_t cut = 0;
  InputBatch batch = DecodeInputBatch(*data, NetworkInputLocal::kMaxRecordsPerMessage, cut);
  // The whole batch is judged before it is queued, for the same reason as the cap above: it is
  // taken entirely or not at all.
  if (player.input.IsFarAhead(server_.Environment().game.InputSteppable(), from,
                              server_.ServerTime(), batch))
    return RefuseWithLine(from, request_drop::kFarAhead, type, PersonOf(from), refusal::kFarAhead);
  // With the queue full the oldest batch is given up for the newest, so a frame never replays more
  // than kInputMessagesPerFrame batches of one player. The lost batch is counted.
  if (player.pending.size() >= kInputMessagesPerFrame) {
    player.pending.pop_front();
    Refuse(from, request_drop::kFrameCap);
  }
  player.pending.push_back(std::move(batch));
}

void ServerRequests::ReplayInput() {
  IInputSteppable& world = server_.Environment().game.InputSteppable();
  for (auto& [player, state] : inputs_) {
    // Batches are replayed in the order they came, each one received and stepped before the next
    // is received, so that a key pressed in one batch and released in the next takes effect in
    // between.
    while (!state.pending.empty()) {
      state.input.Receive(std::move(state.pending.front()));
      state.pending.pop_front();
      const InputReplayCounts counts = state.input.Replay(world, player, server_.ServerTime(), ViewLagMs(player));
      // CountDrop is called once for each record, so three clamped records add three to the
      // player's counter.
      for (size_t i = 0; i < counts.clamped; ++i) Refuse(player, request_drop::kAheadOfClock);
      for (size_t i = 0; i < counts.vehicleRefused; ++i) Refuse(player, request_drop::kVehicleActionRefused);
      for (size_t i = 0; i < counts.actionRefused; ++i)
        Refuse(player, request_drop::kActionRefused);
    }
  }
}

void ServerRequests::SendCursorOutputs() {
  IInputSteppable& world = server_.Environment().game.InputSteppable();
  // A send may end a player (and its entry here): the lists are made first.
  std::vector<std::pair<int32_t, NetworkMessageRef>> changed;
  for (auto& [player, state] : inputs_) {
    // False means the lists are the same as before, and the player is sent nothing this frame.
    if (!state.cursor.SetActions(world, player, state.input)) continue;
    NetworkMessageRef lists =
        MakeCursorOutputMessage(state.cursor.MyActions(), state.cursor.TargetActions());
    if (lists) changed.emplace_back(player, std::move(lists));
  }
  for (auto& [player, lists] : changed) {
    server_.SendMessage(player, *lists, kUpdateServerCursorOutputType,
                        network_send_flag::kGuaranteed);
  }
}

// ---- items ----

void ServerRequests::OnItemRequest(int32_t from, NetworkMessage& message, int32_t type) {
  const bool local = IsLocal(from);
  const NetworkId own = PersonOf(from);
  const auto item = [&](const char* name) { return IdItem(message, type, name); };
  // Why a failed check refused the request: the person a request names
  // must be the sender's own, else the access checks tell.
  const char* why = nullptr;
  // Put before the access check in each condition below: it sets the more exact reason, and the &&
  // then keeps the checks from being asked about somebody else's person.
  const auto ownPerson = [&](const char* name) {
    if (local || item(name) == own) return true;
    why = refusal::kNotOwner;
    return false;
  };
  // Refusal is the default, so a case that leaves by break without setting this is turned down.
  bool passed = false;
  switch (type) {
    case type::kTakeItemAsOwned:
    case type::kTakeItemAsAttachment:
    case type::kTakeItemToCargo:
    case type::kTakeItemToCargoEx:
      passed = checks_.CanAccessItem(from, item("item"), item("target"));
      break;
    case type::kTakeItemToProxyCargoEx:
      // Access to both objects comes first, then the question of whether the numbered proxy's
      // cargo can be reached. A missing "pxy" is read as proxy 0.
      passed =
          checks_.CanAccessItem(from, item("item"), item("target")) &&
          checks_.CanReachProxyCargo(from, item("item"), item("target"), Int(message, type, "pxy"));
      break;
    case type::kTakeItemToHands:
    case type::kRemoveItemFromHands:
    case type::kLockItemToHands:
    case type::kUnlockItemFromHands:
      // Hands are their person's own: a client fills, empties or locks only
      // the hands of its own person, even those of one who lets others into
      // the inventory.
      passed = ownPerson("person") && checks_.CanAccessItem(from, item("item"), item("person"));
      break;
    case type::kReloadWeapon:
      // The reloading person is named by the message: a client reloads
      // only as its own person.
      passed = ownPerson("person") && checks_.CanAccessItem(from, item("magazine"), item("weapon"));
      break;
    case type::kSetSlotLock:
      passed = local || checks_.CanAccessEntity(from, item("entity"));
      break;
    case type::kMoveItemTo: {
      const NetworkId parent = item("parent");
      // Into hands, as the hands requests: only the sender's own person's.
      if (!local && Int(message, type, "type") == InventoryPlace::kHands && parent != own) {
        why = refusal::kNotOwner;
        break;
      }
      // To the ground: the item must be within the sender's own reach, and
      // so must the place it is set down at.
      passed = checks_.CanAccessItem(from, item("item"), parent.IsNull() ? own : parent);
      // A client's message without a position is refused, since there would be no place to test.
      // The server's client is not asked for one.
      if (passed && parent.IsNull() && !local) {
        const auto* const at = MessageItemAs<Vector3>(message, type, "pos", NetworkDataType::Vector);
        passed = at != nullptr && checks_.CanPlaceOnGround(from, *at);
      }
      break;
    }
    case type::kForceUnarmed:
      passed = ownPerson("person");
      break;
    case type::kSetEntityToQuickBar:
      passed = ownPerson("person") && checks_.CanAccessItem(from, item("item"), item("person"));
      break;
    // A drop does not join the common ending below: it picks who carries it out by the object's
    // owner and then files the record again, so each of its paths returns from here.
    case type::kDropItem: {
      const NetworkId dropped = item("item");
      if (dropped.IsNull() || !checks_.CanDropItem(from, dropped))
        return RefuseRequest(from, message, type, AccessRefusal(from, dropped));
      NetworkObjectInfo* const owned = server_.FindObjectInfo(dropped);
      // The server carries the drop out for objects it owns itself. In all other cases, including
      // an object without a record, the message goes by way of SendToObjectOwner.
      if (owned != nullptr && owned->owner == kLocalPlayerId) {
        ForwardItemRequest(from, message, type);
      } else {
        server_.SendToObjectOwner(dropped, message, type);
      }
      // The drop may have ended the record's object: it is looked up again.
      NetworkObjectInfo* const record = server_.FindObjectInfo(dropped);
      if (record == nullptr) return;
      // The item left its parent: it is filed by its own position again,
      // and the bubbles look at it again this frame.
      if (ServerObjects* const objects = server_.Objects()) objects->RefreshObjectInfo(*record);
      // Under the older strategies updates are handed on as they come, so only the frame-list
      // strategy needs the object put on the list.
      if (server_.Kept().updateStrategyVersion >= kFrameListUpdateStrategy) {
        if (ServerReplication* const replication = server_.Replication()) {
          replication->Bubbles().AddToFrameList(*record);
        }
      }
      // The record may outlive its object, so the flag is set only while there is one.
      if (NetworkObject* const object = record->Object()) object->flags |= kDroppedItemFlag;
      return;
    }
    case type::kSwapItems:
      passed = ownPerson("owner") && checks_.CanSwapItems(from, item("item1"), item("item2"));
      break;
    // The item and the key go through the same pair check as a swap, so the sender must pass it
    // for both.
    case type::kUnlockEntityWithKey:
      passed = ownPerson("person") && checks_.CanSwapItems(from, item("item"), item("key"));
      break;
    default:
      return;
  }
  // A reason set by ownPerson or by the hands rule wins. Otherwise the access checks are asked
  // about the request's subject.
  if (!passed)
    return RefuseRequest(from, message, type,
                         why != nullptr ? why : AccessRefusal(from, SubjectOf(message, type)));
  ForwardItemRequest(from, message, type);
}

// ---- shots and damage ----

void ServerRequests::OnShot(int32_t from, NetworkMessage& message, int32_t type) {
  // The shot passes from cheap tests to dear ones: readable, finite, unit direction, existing
  // weapon, and for clients the right to fire it. What is left goes to JudgeShot, which asks the
  // game.
  FireWeaponMessage body;
  if (!ReadNetworkBody(message, nullptr, body)) return Refuse(from, request_drop::kUnreadable);
  if (!TextWithin(message, type, "ammoType", kMaxNameLength)) return Refuse(from, request_drop::kNameTooLong);
  const auto finite = [](const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  // An infinite or NaN coordinate would spread through every later distance and direction, so it
  // is stopped here and counted as unreadable.
  if (!finite(body.pos) || !finite(body.dir)) return Refuse(from, request_drop::kUnreadable);
  // Written as a negated "within" so that a length that is not a number also fails, as comparisons
  // with NaN are false. A direction of (0, 0, 2) has length 2 and is off by 1.
  if (!(std::fabs(body.dir.Size() - 1.0f) <= kShotDirectionTolerance)) return Refuse(from, request_drop::kShotDirection);
  ShotRequest request;
  request.shooter = IdItem(message, type, "vehicle");
  request.gunner = IdItem(message, type, "gunner");
  request.weapon = IdItem(message, type, "weapon");
  request.target = IdItem(message, type, "target");
  request.muzzle = Int(message, type, "muzzle");
  request.mode = Int(message, type, "mode");
  request.pos = body.pos;
  request.dir = body.dir;
  if (const RString* const ammo = Text(message, type, "ammoType")) request.ammoType = ammo->CStr();
  IInventoryAccess& world = server_.Environment().game.Inventory();
  // Missing numbers read as 0, so a message without "muzzle" means muzzle 0 and passes; negative
  // ones are refused before they can serve as an index.
  if (request.weapon.IsNull() || request.muzzle < 0 || request.mode < 0 || request.shooter.IsNull() ||
      !world.IsEntity(request.shooter))
    return RefuseWithLine(from, request_drop::kRefused, type, request.shooter,
                          refusal::kNoSuchWeapon);
  if (!IsLocal(from)) {
    // Three cases follow: the sender's own person as shooter, another person, and anything else,
    // which is treated as a vehicle. An own person without replayed input may still fire by
    // message.
    const NetworkId own = PersonOf(from);
    if (!own.IsNull() && request.shooter == own) {
      // The server steps this character from its player's input: its shots
      // come from that input alone, at the input's own time.
      if (inputs_.count(from) != 0) return Refuse(from, request_drop::kShotOfReplayedCharacter);
    } else if (world.IsPerson(request.shooter)) {
      return RefuseWithLine(from, request_drop::kRefused, type, request.shooter,
                            refusal::kNotOwner);
    } else if (own.IsNull() || request.gunner != own) {
      // A vehicle's weapon is fired by the person in its seat: the game
      // checks the seat, the sender may only name itself there.
      if (checks_.ActsForSender(from, request.shooter))
        return Refuse(from, request_drop::kShotForAnotherGunner);
      // Reached when the sender does not act for the vehicle at all, which gets a log line. If
      // only the gunner named is wrong, the refusal above is merely counted.
      return RefuseWithLine(from, request_drop::kRefused, type, request.shooter,
                            refusal::kNotOwner);
    }
  }
  // A new shot has its first arrival now; RetryHeldShots passes the original time instead.
  JudgeShot(from, request, Int(message, type, "shotTimestamp"), server_.ServerTime());
}

// Asks the game for a verdict on a shot, both when it first arrives and on each retry.
// firstArrival stays the same across retries, so it tells the shot's age and also identifies it
// among the held ones.
void ServerRequests::JudgeShot(int32_t from, const ShotRequest& arrived, int32_t stamp,
                               uint32_t firstArrival) {
  // One place to wait for each player, weapon and muzzle: two muzzles of one weapon can each hold
  // a shot, but one muzzle cannot queue two.
  const auto key = std::make_tuple(from, arrived.weapon.creator, arrived.weapon.id, arrived.muzzle);
  // A held shot was aimed when it first arrived, not when its muzzle got
  // ready.
  ShotRequest request = arrived;
  // On the first judgement this is 0. The unsigned subtraction stays right when the clock wraps,
  // and the cap keeps the value small enough for the signed sum below.
  const uint32_t held = std::min<uint32_t>(server_.ServerTime() - firstArrival, NetworkInputRemote::kMaxViewLagMs);
  // Worked out anew on each try, so waiting adds to it: a view lag of 120 and 200 ms of holding
  // give 320, unless that is over kMaxViewLagMs. The shot is thus judged against the world its
  // player saw when firing.
  request.viewLagMs =
      IsLocal(from) ? 0 : std::min<int32_t>(ViewLagMs(from) + static_cast<int32_t>(held), NetworkInputRemote::kMaxViewLagMs);
  const ShotAnswer answer =
      server_.Environment().game.Shots().CheckAndFire(request, IsLocal(from) ? 0.0f : RoundTripJitter(from));
  switch (answer.verdict) {
    case ShotVerdict::kFired:
      // Only a shot the server made may be cited by an explosion, once.
      stamps_.Record(from, stamp);
      return;
    case ShotVerdict::kRefused:
      return Refuse(from, answer.reason);
    case ShotVerdict::kHeld: {
      const uint32_t now = server_.ServerTime();
      // Rounded up so that the retry does not come too early: a wait of 0.0305 s becomes 31 ms. A
      // negative wait counts as 0 and a long one is cut to kMaxHoldSeconds.
      const auto waitMs = static_cast<uint32_t>(std::ceil(std::clamp(answer.waitSeconds, 0.0f, kMaxHoldSeconds) * 1000.0f));
      // The age is measured from the first arrival, not from the last retry, so a shot that is
      // held again and again still comes to an end.
      if (now - firstArrival > static_cast<uint32_t>(kMaxHoldSeconds * 1000.0f) + kHeldShotSlackMs)
        return Refuse(from, request_drop::kShotHeldTooLong);
      // This held is the map entry, not the milliseconds above. A different arrival time means
      // another shot already waits for this muzzle, and the waiting one keeps its place.
      const auto held = heldShots_.find(key);
      if (held != heldShots_.end() && held->second.firstArrival != firstArrival)
        return Refuse(from, request_drop::kShotAlreadyHeld);
      // Keeps the first arrival and sets only the next due time, so the age test above still works
      // on the next round.
      heldShots_[key] = HeldShot{request, stamp, firstArrival, now + waitMs};
      return;
    }
  }
}

void ServerRequests::RetryHeldShots() {
  if (heldShots_.empty()) return;
  const uint32_t now = server_.ServerTime();
  // Due shots are moved out before any is judged, because JudgeShot may put a shot back into
  // heldShots_ and so change the map during the walk.
  std::vector<std::pair<int32_t, HeldShot>> due;
  for (auto it = heldShots_.begin(); it != heldShots_.end();) {
    // The sign of the difference tells early from due, even across a clock wrap: with now at
    // 4294967290 and due at 5 the result is -11, so the shot goes on waiting. A plain comparison
    // would take it as due.
    if (static_cast<int32_t>(now - it->second.due) < 0) {
      ++it;
      continue;
    }
    due.emplace_back(std::get<0>(it->first), std::move(it->second));
    it = heldShots_.erase(it);
  }
  for (const auto& [from, held] : due) JudgeShot(from, held.request, held.stamp, held.firstArrival);
}

// The part of the current latency above the least one seen for this player, in seconds. Latencies
// of 80, 60 and 95 ms give 0, 0 and 0.035.
float ServerRequests::RoundTripJitter(int32_t from) {
  uint32_t latency = 0;
  uint32_t bandwidth = 0;
  NetServer* const session = server_.Session();
  // Without a session or a measurement no jitter is granted, and nothing is stored as the least.
  if (session == nullptr || !session->GetPlayerLatency(from, latency, bandwidth)) return 0.0f;
  // The first measurement becomes the least by itself, so its own jitter is 0. The least only
  // falls until ForgetPlayer clears it.
  auto [least, added] = leastRoundTrip_.try_emplace(from, latency);
  if (!added) least->second = std::min(least->second, latency);
  return static_cast<float>(latency - least->second) / 1000.0f;
}

// How far behind the server a player's picture of the world is: its latency plus the interpolation
// delay. The server's own client sees the world without lag.
int32_t ServerRequests::ViewLagMs(int32_t from) {
  if (IsLocal(from)) return 0;
  uint32_t latency = 0;
  uint32_t bandwidth = 0;
  NetServer* const session = server_.Session();
  if (session == nullptr || !session->GetPlayerLatency(from, latency, bandwidth)) return kViewInterpolationDelayMs;
  // The cap covers the latency alone, so the sum may exceed kMaxViewLagMs by the delay; JudgeShot
  // caps it once more after adding the holding time.
  const uint32_t trip = std::min<uint32_t>(latency, NetworkInputRemote::kMaxViewLagMs);
  return static_cast<int32_t>(trip) + kViewInterpolationDelayMs;
}

// A client's word on damage is taken only where the server does not make the hit itself. Each type
// ends in a refusal, in a send to the player named, or in the local client carrying it out.
void ServerRequests::OnDamage(int32_t from, NetworkMessage& message, int32_t type) {
  const bool local = IsLocal(from);
  switch (type) {
    case type::kFireArmDamage:
      // Every shot is made on the server, whose own bullet deals its hit.
      if (!local) return Refuse(from, request_drop::kClientHitReport);
      return ForwardToLocal(from, message, type);
    case type::kCloseCombatDamage: {
      // The hit comes from the sender's own person, whatever the message says.
      if (!local) {
        const NetworkId own = PersonOf(from);
        if (own.IsNull()) return RefuseRequest(from, message, type, refusal::kNoPerson);
        // Written into the message itself, because it is the message that is passed on. A source
        // the client filled in is overwritten.
        SetMessageRef(message, type, "source", own);
      }
      return ForwardToLocal(from, message, type);
    }
    case type::kExplosionDamageNew:
      if (!local && !checks_.ActsForSender(from, IdItem(message, type, "source")))
        return RefuseRequest(from, message, type, refusal::kNotOwner);
      return ForwardToLocal(from, message, type);
    case type::kAskForDamageSystemDiag:
      if (!local && from != server_.Administrator())
        return RefuseRequest(from, message, type, refusal::kNotAdministrator);
      return ForwardToLocal(from, message, type);
    case type::kDamageSystemDiagAnswer: {
      // Only the server's own client names the player the answer goes to;
      // the administrator's answers go to the server's client.
      if (local) {
        // The answer returns to the player whose number the message carries, unchanged.
        server_.SendMessage(Int(message, type, "playerDpnid"), message, type,
                            network_send_flag::kGuaranteed);
      } else if (from == server_.Administrator()) {
        ForwardToLocal(from, message, type);
      } else {
        RefuseRequest(from, message, type, refusal::kNotAdministrator);
      }
      return;
    }
    case type::kExplosionDamage: {
      // Charges, mines, missiles and shells explode on the server, which
      // applies their damage itself: a client's report of one would let it
      // choose the ammunition, the place and the hit.
      if (!local)
        return RefuseWithLine(from, request_drop::kClientExplosionReport, type,
                              IdItem(message, type, "owner"), refusal::kMadeByServer);
      // Filled only to learn whether the message can be read; the values used below are taken from
      // the message.
      ExplosionDamageMessage body;
      if (!ReadNetworkBody(message, nullptr, body) || !TextWithin(message, type, "type", kMaxNameLength))
        return Refuse(from, request_drop::kUnreadable);
      const NetworkId owner = IdItem(message, type, "owner");
      // A missing stamp reads as 0, and 0 means that no shot is cited, so stamps_ is not asked.
      const int32_t stamp = Int(message, type, "shotTimestamp");
      IInventoryAccess& world = server_.Environment().game.Inventory();
      // A person's explosion cites the shot it came from, once.
      if (world.IsPerson(owner) && stamp != 0 && !stamps_.Take(from, stamp))
        return Refuse(from, request_drop::kRefused);
      return ForwardToLocal(from, message, type);
    }
    case type::kAskForDamageOnImpulse: {
      AskForDamageOnImpulseMessage body;
      if (!ReadNetworkBody(message, nullptr, body)) return Refuse(from, request_drop::kUnreadable);
      if (!local && !checks_.ActsForSender(from, IdItem(message, type, "responsible")))
        return RefuseRequest(from, message, type, refusal::kNotOwner);
      return ForwardToLocal(from, message, type);
    }
    default:
      return;
  }
}

// Takes magazine and chamber changes from two sides: those of the server's own client are spread
// to the players, while those of clients are checked and mostly refused, as the server keeps the
// count of rounds.
void ServerRequests::OnWeaponAmmo(int32_t from, NetworkMessage& message, int32_t type) {
  if (!TextsWithin(message, type, "types", kMaxNameLength))
    return Refuse(from, request_drop::kNameTooLong);
  const char* const subject = type == type::kSetMagazineAmmo ? "magazine" : "weapon";
  const NetworkId object = IdItem(message, type, subject);
  if (IsLocal(from)) {
    // A chamber's state, or its rounds together with a reload, concerns all players who have the
    // mission. Other changes concern only the owner of the object.
    if (type == type::kSetChamberState ||
        (type == type::kSetChamberAmmo && Int(message, type, "doReload") != 0)) {
      server_.Relay(kLocalPlayerId, message, type, kClientStateMissionReceived);
    } else {
      server_.SendToObjectOwner(object, message, type);
    }
    return;
  }
  // The sender's own person is the second party of the check, so the weapon or magazine must be
  // open to that person.
  if (!checks_.CanAccessItem(from, object, PersonOf(from)))
    return RefuseWithLine(from, request_drop::kRefused, type, object, AccessRefusal(from, object));
  // Both outcomes are refusals and differ only in what is counted: a magazine outside the sender's
  // inventory is logged as not its own, and one inside it is counted as a client's attempt to set
  // cartridges.
  if (type == type::kSetMagazineAmmo) {
    if (!checks_.IsInOwnInventory(from, object))
      return RefuseWithLine(from, request_drop::kRefused, type, object, refusal::kNotOwner);
    return Refuse(from, request_drop::kClientCartridges);
  }
  // A chamber is loaded on the server from its own magazines, by the load
  // action the server performs; a client's list of its rounds never is.
  if (type == type::kSetChamberAmmo) return Refuse(from, request_drop::kClientCartridges);
  // From a client only kSetChamberState comes this far.
  ForwardToLocal(from, message, type);
}

// ---- the sender's person ----

void ServerRequests::OnPersonRequest(int32_t from, NetworkMessage& message, int32_t type) {
  // The requests here are about the sender's own person. Some compare the person named with the
  // sender's and refuse a difference; the direct action simply overwrites it.
  const bool local = IsLocal(from);
  const NetworkId own = PersonOf(from);
  switch (type) {
    case type::kAskForHiveUpdate: {
      if (own.IsNull()) return;
      AskForHiveUpdateResponseMessage answer;
      std::vector<uint8_t> record;
      record.reserve(kStoredCharacterReserve);
      // Without a stored record no answer is sent, so the client must not count on one.
      if (!server_.Environment().game.Storage().SerializeCharacterRecord(own, record)) return;
      for (const uint8_t byte : record) answer.binData.Add(byte);
      server_.SendMsg(from, &answer, network_send_flag::kGuaranteed);
      return;
    }
    case type::kAskForDirectAction:
      if (!local) {
        if (own.IsNull()) return RefuseRequest(from, message, type, refusal::kNoPerson);
        // The person is set rather than compared, so whatever the client wrote there has no
        // effect.
        SetMessageRef(message, type, "person", own);
      }
      return ForwardToLocal(from, message, type);
    case type::kProcessRecipe: {
      const NetworkId person = IdItem(message, type, "person");
      // There is no exemption for the server's client here, unlike in the item requests: it too
      // must name its own person.
      if (person.IsNull() || person != own)
        return RefuseRequest(from, message, type, refusal::kNotOwner);
      const RString* const recipe = Text(message, type, "recipe");
      // A missing recipe shares its counter with one whose name is too long.
      if (recipe == nullptr || recipe->GetLength() > kMaxNameLength)
        return Refuse(from, request_drop::kNameTooLong);
      const NetworkId item1 = IdItem(message, type, "item1");
      const NetworkId item2 = IdItem(message, type, "item2");
      // A recipe works only on items the person holds or has within reach.
      for (const NetworkId& item : {item1, item2}) {
        // A null item is let through, so a recipe may use one item or none. Each item that is
        // named must pass both tests: access by the person, and being held or within reach at this
        // moment.
        if (!local && !item.IsNull() &&
            !(checks_.CanAccessItem(from, item, person) && checks_.IsHeldOrInReach(from, item)))
          return RefuseWithLine(from, request_drop::kRefused, type, item,
                                AccessRefusal(from, item));
      }
      if (!server_.Environment().game.Recipes().Run(recipe->CStr(), person, item1, item2))
        Refuse(from, request_drop::kRecipeNotRun);
      return;
    }
    case type::kSuicide: {
      const NetworkId person = IdItem(message, type, "person");
      if (person.IsNull() || person != own)
        return RefuseRequest(from, message, type, refusal::kNotOwner);
      // Everyone else first, the server's own client last.
      const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
      for (const Ref<NetworkPlayerInfo>& player : players) {
        const auto id = static_cast<int32_t>(player->player);
        // The sender is left out of the relay, and the local client gets its copy by way of
        // ForwardToLocal below.
        if (id == from || IsLocal(id)) continue;
        server_.SendMessage(id, message, type, network_send_flag::kGuaranteed);
      }
      // When the local client is itself the sender, it is not handed its own message again.
      if (!local) ForwardToLocal(from, message, type);
      return;
    }
    case type::kPlayerAction:
    case type::kPlayerActionSpecificContext: {
      if (!TextWithin(message, type, "action", kMaxNameLength))
        return Refuse(from, request_drop::kNameTooLong);
      const NetworkId person = IdItem(message, type, "person");
      // Two null ids are equal, so a sender without a person gets past this test when the message
      // names none. Both handlers below therefore test own for null themselves.
      if (person != own) {
        const std::string ownText = own.ToString();
        const std::string personText = person.ToString();
        LstF("%s ignored for player %d, person different %s!=%s",
             type == type::kPlayerAction ? "AskForPlayerAction"
                                         : "AskForPlayerActionSpecificContext",
             from, ownText.c_str(), personText.c_str());
        return Refuse(from, request_drop::kRefused);
      }
      // The plain action type carries two kinds of request in one text item. A text in the form of
      // an action request is aimed at an entity and goes to the game's player actions; any other
      // is the name of an action to play.
      if (type == type::kPlayerAction) {
        const RString* const text = Text(message, type, "action");
        if (text != nullptr && IsActionRequestText(text->CStr()))
          return OnEntityActionRequest(from, own, text->CStr());
      }
      return OnPlayRequest(from, own, message, type);
    }
    default:
      return;
  }
}

void ServerRequests::RefusePlayRequest(int32_t from, const char* reason) {
  Refuse(from, reason);
  // emplace succeeds only the first time for a player and reason, so the log gets one line for
  // each such pair until ForgetPlayer clears it. The counter still takes each refusal.
  if (playRefusalsReported_.emplace(from, reason).second) {
    LstF("Play request of player %d refused: %s", from, reason);
  }
}

// The server owns the character: the request is played on its copy, not
// relayed.
void ServerRequests::OnPlayRequest(int32_t from, const NetworkId& own, NetworkMessage& message, int32_t type) {
  // A second, separate limit on top of the general one in OnMessage, so play requests can be held
  // to a rate of their own.
  if (!IsLocal(from) && !playRate_.Allow(from, server_.ServerTime()))
    return RefusePlayRequest(from, request_drop::kPlayRate);
  const RString* const name = Text(message, type, "action");
  if (name == nullptr || name->IsEmpty()) return RefusePlayRequest(from, request_drop::kPlayUnknownAction);
  int32_t function = 0;
  bool flag = false;
  // Only the context type has these two items. A plain action keeps function 0 and a false flag,
  // whatever else the message contains.
  if (type == type::kPlayerActionSpecificContext) {
    function = Int(message, type, "contextFunction");
    const bool* const started =
        MessageItemAs<bool>(message, type, "startedOnClient", NetworkDataType::Bool);
    flag = started != nullptr && *started;
  }
  // Just these three values are passed on to the person's actions. 0 also covers a message without
  // the item.
  if (function != 0 && function != 10 && function != 11)
    return RefusePlayRequest(from, request_drop::kPlayFunction);
  NetworkObject* const person = own.IsNull() ? nullptr : server_.GetObject(own);
  if (person == nullptr) return RefusePlayRequest(from, request_drop::kPlayNoCharacter);
  // The result is turned into the reason that is counted. The switch lists each result by name and
  // has no default, which lets a compiler point out a new one that is not handled.
  switch (CurrentPersonActions().PlayRequested(*person, name->CStr(), function, flag)) {
    case PersonActionResult::kPlayed:
      return;
    case PersonActionResult::kNoCharacter:
      return RefusePlayRequest(from, request_drop::kPlayNoCharacter);
    case PersonActionResult::kUnknownAction:
      return RefusePlayRequest(from, request_drop::kPlayUnknownAction);
    case PersonActionResult::kNotAlive:
      return RefusePlayRequest(from, request_drop::kPlayNotAlive);
  }
}

void ServerRequests::OnEntityActionRequest(int32_t from, const NetworkId& own, const char* text) {
  // Entity actions have their own rate as well. The type is fixed as kPlayerAction because
  // OnPersonRequest calls this for that type alone.
  if (!IsLocal(from) && !actionRate_.Allow(from, server_.ServerTime()))
    return RefuseWithLine(from, request_drop::kActionRate, type::kPlayerAction, own,
                          refusal::kOverRate);
  // IsActionRequestText has already accepted the form, but reading the parts can still fail, and
  // an empty result is then counted as unreadable.
  const std::optional<InputAction> action = ReadActionRequestText(text);
  if (!action) return Refuse(from, request_drop::kUnreadable);
  // Performed for the person of the sender's player record only.
  if (own.IsNull() || !server_.Environment().game.PlayerActions().Perform(from, own, *action))
    return RefuseWithLine(from, request_drop::kActionRefused, type::kPlayerAction, action->target,
                          refusal::kNotOffered);
}

void ServerRequests::OnInventoryMenu(int32_t from, NetworkMessage& message, int32_t type) {
  // Builds the answer to a menu request from what the server knows and sends it to the asker
  // alone.
  const NetworkId unit = IdItem(message, type, "unit");
  const NetworkId item1 = IdItem(message, type, "item1");
  const NetworkId item2 = IdItem(message, type, "item2");
  // Only the sender's own inventory is shown to it.
  if (unit.IsNull() || (!IsLocal(from) && unit != PersonOf(from)))
    return RefuseWithLine(from, request_drop::kRefused, type, unit, refusal::kNotOwner);
  IInventoryAccess& world = server_.Environment().game.Inventory();
  // An unsuitable item ends the request without a refusal or a count: the client just gets no
  // menu. item1 is required, while item2 may be null but must be an inventory item if given.
  if (!world.IsInventoryEntity(item1)) return;
  if (!item2.IsNull() && !world.IsInventoryItem(item2)) return;
  NetworkMessageRef menu = CreateNetworkMessage(type::kInventoryMenu);
  if (menu == nullptr) return;
  SetMessageRef(*menu, type::kInventoryMenu, "unit", unit);
  SetMessageRef(*menu, type::kInventoryMenu, "item1", item1);
  SetMessageRef(*menu, type::kInventoryMenu, "item2", item2);
  // Recipes and swapping take two items. With only one, the menu goes out with both fields as the
  // new message had them.
  if (!item2.IsNull()) {
    if (auto* recipes = MessageItemAs<NetworkStringArray>(*menu, type::kInventoryMenu, "recipes",
                                                          NetworkDataType::StringArray)) {
      for (const std::string& name :
           server_.Environment().game.Recipes().Collect(unit, item1, item2))
        recipes->Add(RString(name.c_str()));
    }
    if (auto* swap =
            MessageItemAs<bool>(*menu, type::kInventoryMenu, "swap", NetworkDataType::Bool))
      *swap = world.CanSwapEntities(item1, item2);
  }
  server_.SendMessage(from, *menu, type::kInventoryMenu, network_send_flag::kGuaranteed);
}

// ---- the answers the network manager forwards ----

Vector3 ServerRequests::PlayerPosition(int32_t player) {
  // This is the position from the player's last cursor message, not the camera position in its
  // record, which SetPlayerPosition writes. A player without input is reported at the origin,
  // which cannot be told from a cursor that is really there.
  const NetworkInputRemote* const input = InputOf(player);
  return input != nullptr ? input->CursorPosition() : Vector3{0.0f, 0.0f, 0.0f};
}

NetworkId ServerRequests::PlayerCursorObject(int32_t player) {
  const NetworkInputRemote* const input = InputOf(player);
  return input != nullptr ? input->CursorObject() : NetworkId{};
}

int32_t ServerRequests::PlayerCursorComponent(int32_t player) {
  const NetworkInputRemote* const input = InputOf(player);
  return input != nullptr ? input->CursorComponent() : -1;
}

std::vector<IServerPlayerQueries::PlayerEntry> ServerRequests::PlayerList(bool onlyPlaying) {
  std::vector<PlayerEntry> list;
  for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
    // Filters by the playing state only on request; otherwise players still joining are listed
    // too, possibly with a null person.
    if (onlyPlaying && player->clientState != client_state::kPlaying) continue;
    list.push_back({static_cast<int32_t>(player->player), player->name, player->person});
  }
  return list;
}

int32_t ServerRequests::ObjectOwner(const NetworkId& object) {
  // An installed lookup replaces the search below entirely: if it finds no owner the answer is 0,
  // and the records are not consulted.
  if (objectOwner_) return objectOwner_(object).value_or(0);
  if (object.IsNull()) return 0;
  // A player's person is his client's, though the server simulates it; any
  // other object is its record's owner's.
  for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
    if (player->person == object) return static_cast<int32_t>(player->player);
  }
  return RecordedOwner(object);
}

// Gives the owner as the record has it, without the exception ObjectOwner makes for players'
// persons. For a person simulated by the server the two can therefore differ.
int32_t ServerRequests::RecordedOwner(const NetworkId& object) {
  const NetworkObjectInfo* const record = server_.FindObjectInfo(object);
  return record != nullptr ? record->owner : 0;
}

// True means that the record changed. An unknown object, an unknown player and an owner that is
// already right all give false. Only the record is altered here, and no one is told.
bool ServerRequests::RecordOwner(const NetworkId& object, int32_t player) {
  NetworkObjectInfo* const record = server_.FindObjectInfo(object);
  if (record == nullptr || server_.FindPlayerInfo(player) == nullptr || record->owner == player) return false;
  record->owner = player;
  return true;
}

int32_t ServerRequests::MaxPlayers() {
  return server_.GetMaxPlayers();
}

bool ServerRequests::IsPlayerPlaying(const NetworkId& person) {
  if (person.IsNull()) return false;
  for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
    // The first player with this person decides, so a person whose player is still loading gives
    // false at once.
    if (player->person == person) return player->clientState == client_state::kPlaying;
  }
  return false;
}

void ServerRequests::FlagPlayerForResend(int32_t player) {
  // The index creates an input entry if there is none yet, and the test in front keeps unknown
  // players out of the map. OnShot reads an entry as a sign that the player's character is stepped
  // from input, so creating one counts there as well.
  if (server_.FindPlayerInfo(player) != nullptr) inputs_[player].input.FlagForResend();
}

void ServerRequests::SetPlayerPosition(int32_t player, const Vector3& position) {
  // This camera position is the one SendNear measures from, so it decides which distance-bound
  // messages the player gets.
  if (NetworkPlayerInfo* const info = server_.FindPlayerInfo(player))
    info->cameraPosition = position;
}

InputInterface& ServerRequests::PlayerInput(int32_t player) {
  // Known players get their live input, whose reference ends with ForgetPlayer. All others share
  // one object, so a caller needs no null test but must not take it for one player's own.
  if (NetworkInputRemote* const input = InputOf(player)) return *input;
  return unknownPlayerInput_;
}

bool ServerRequests::ForceSameBuild() {
  return server_.Kept().forceSameBuild;
}

void ServerRequests::SendServerState(int32_t player, int32_t priority, float timeout,
                                     const std::string& text) {
  SendServerStateMessage body;
  body.priority = priority;
  body.timeout = timeout;
  body.message = RString(text.c_str());
  // 0 and above name one player; a negative number means all players past the created state. A
  // single player is sent the message whatever its state.
  if (player >= 0) {
    server_.SendMsg(player, &body, network_send_flag::kGuaranteed);
    return;
  }
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& info : players) {
    if (info->clientState > client_state::kCreated)
      server_.SendMsg(static_cast<int32_t>(info->player), &body, network_send_flag::kGuaranteed);
  }
}

bool ServerRequests::SendStatusChat(int32_t player, const std::string& text,
                                    const std::string& color) {
  if (server_.FindPlayerInfo(player) == nullptr) return false;
  StatusChatMessage body;
  body.text = RString(text.c_str());
  body.color = RString(color.c_str());
  // A negative result from the send is reported as failure, the same as an unknown player.
  return server_.SendMsg(player, &body, network_send_flag::kGuaranteed) >= 0;
}

IServerPlayerQueries* NetworkServer::PlayerQueries() {
  return Requests();
}

// ---- the stand-ins of the layers this part asks ----

namespace {

// Used while no recipes are installed. It reports the missing step, offers nothing for the menu
// and runs nothing, so OnPersonRequest counts the request as not run.
class StandInRecipes final : public IRecipes {
 public:
  std::vector<std::string> Collect(const NetworkId&, const NetworkId&, const NetworkId&) override {
    ReportMissingStep("Collect the crafting recipes of an inventory menu");
    return {};
  }
  bool Run(const std::string&, const NetworkId&, const NetworkId&, const NetworkId&) override {
    ReportMissingStep("Run a crafting recipe");
    return false;
  }
};

}  // namespace

namespace server_requests_shots {
namespace {

// Without a shot authority each shot is refused with its own reason. It must never answer kFired,
// because JudgeShot would then record a stamp for a shot nobody made.
class StandInShotAuthority final : public IShotAuthority {
 public:
  ShotAnswer CheckAndFire(const ShotRequest&, float) override {
    ReportMissingStep("Check and fire a client's shot");
    return ShotAnswer{ShotVerdict::kRefused, shot_drop::kNotChecked, 0.0f};
  }
};

}  // namespace
}  // namespace server_requests_shots

// The static object is made on the first call and shared by all servers in the process, which is
// harmless as it has no state. The other fallbacks below work in the same way.
IShotAuthority& NoShotAuthority() {
  static server_requests_shots::StandInShotAuthority shots;
  return shots;
}

IShotAuthority& ServerGameServices::Shots() const { return shots ? *shots : NoShotAuthority(); }

IRecipes& NoRecipes() {
  static StandInRecipes recipes;
  return recipes;
}

namespace {

// False makes OnEntityActionRequest refuse the request as not offered, so a client is treated as
// if the action were not available.
class StandInPlayerActions final : public IPlayerActionRequests {
 public:
  bool Perform(int32_t, const NetworkId&, const InputAction&) override {
    ReportMissingStep("Perform an entity action a player asked for");
    return false;
  }
};

}  // namespace

namespace {

// Answers kNoCharacter, which OnPlayRequest counts as a play request without a character.
class StandInPersonActions final : public PersonActions {
 public:
  PersonActionResult PlayRequested(NetworkObject&, const char*, int32_t, bool) override {
    ReportMissingStep("Play an action a player asked for");
    return PersonActionResult::kNoCharacter;
  }
};

// Does not own the object it points to. Whoever installs one must keep it alive until it is
// replaced and no caller still uses it.
std::atomic<PersonActions*> gPersonActions{nullptr};

}  // namespace

PersonActions& CurrentPersonActions() {
  static StandInPersonActions standIn;
  // The acquire pairs with the release half of the exchange in InstallPersonActions, so a thread
  // that sees the new pointer also sees the object fully built.
  PersonActions* const installed = gPersonActions.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : standIn;
}

PersonActions* InstallPersonActions(PersonActions* actions) {
  // Returns the one installed before, so that a caller can put it back later. Null brings the
  // fallback into use again.
  return gPersonActions.exchange(actions, std::memory_order_acq_rel);
}

IPlayerActionRequests& NoPlayerActionRequests() {
  static StandInPlayerActions actions;
  return actions;
}

IPlayerActionRequests& ServerGameServices::PlayerActions() const {
  return playerActions ? *playerActions : NoPlayerActionRequests();
}

IRecipes& ServerGameServices::Recipes() const {
  return recipes ? *recipes : NoRecipes();
}

IInputSteppable& ServerGameServices::InputSteppable() const {
  return inputSteppable ? *inputSteppable : NoInputSteppable();
}

void AddRequestsServerMessageRows(ServerMessageTable& table) {
  // One handler serves all the rows and passes the type on. It captures nothing and asks the
  // server for its requests at each message, so the rows can be set before those exist.
  const ServerMessageHandler handler = [](NetworkServer& server, int32_t from,
                                          NetworkMessage& message, int32_t type) {
    if (ServerRequests* requests = server.Requests()) requests->OnMessage(from, message, type);
  };
  // OnMessage is reached only for the types in this list, so a new request needs an entry here as
  // well as its case in a handler.
  for (const int32_t messageType : {type::kAskForHiveUpdate,
                                    type::kInputActions,
                                    type::kInputCursor,
                                    type::kFireWeapon,
                                    type::kAskForDirectAction,
                                    type::kTakeItemAsOwned,
                                    type::kReloadWeapon,
                                    type::kTakeItemAsAttachment,
                                    type::kTakeItemToCargo,
                                    type::kTakeItemToCargoEx,
                                    type::kTakeItemToProxyCargoEx,
                                    type::kTakeItemToHands,
                                    type::kLockItemToHands,
                                    type::kUnlockItemFromHands,
                                    type::kSetSlotLock,
                                    type::kMoveItemTo,
                                    type::kRemoveItemFromHands,
                                    type::kForceUnarmed,
                                    type::kDropItem,
                                    type::kSetEntityToQuickBar,
                                    type::kAskInventoryMenu,
                                    type::kProcessRecipe,
                                    type::kSuicide,
                                    type::kCloseCombatDamage,
                                    type::kFireArmDamage,
                                    type::kExplosionDamageNew,
                                    type::kAskForDamageSystemDiag,
                                    type::kDamageSystemDiagAnswer,
                                    type::kExplosionDamage,
                                    type::kAskForDamageOnImpulse,
                                    type::kSetMagazineAmmo,
                                    type::kSetChamberAmmo,
                                    type::kSetChamberState,
                                    type::kSwapItems,
                                    type::kUnlockEntityWithKey,
                                    type::kPlayerAction,
                                    type::kPlayerActionSpecificContext}) {
    table.Set(messageType, handler);
  }
}
