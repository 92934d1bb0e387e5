/*
 * Runs logins and respawns as state machines that advance by being polled. Process moves players
 * from waiting_ to active_ and gives each active entry a step through StepActive, while
 * ProcessRespawn does the same for respawn_ through StepRespawn. Between those calls the client's
 * answers arrive through OnWaitDone, OnPlayerAssigned and OnPreloadCamDone and move entries out of
 * the states that wait for them. A step works on a copy of the entry, since host calls may change
 * the lists, and StoreBack writes the copy back by player id. SetState starts the deadline of a
 * timed state, and Expired enforces it by removing the player.
 */
#include "network/server/login_queue.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "network/manager/network_client.h"
#include "network/server/player_names.h"

namespace {

using State = LoginQueueState;

struct StateNameRow {
  int32_t value;
  const char* name;
};
constexpr StateNameRow kLoginQueueStateNames[] = {{0, "NONE"},
                                                  {1, "NEW"},
                                                  {2, "WAITFORCREATEPLAYER"},
                                                  {3, "GETCHARACTER"},
                                                  {4, "GETCHARACTERINFO"},
                                                  {5, "PRELOADCAM"},
                                                  {6, "CREATENETOBJECTS"},
                                                  {7, "WAITFORPRELOADCAM"},
                                                  {8, "PLAYING"},
                                                  {9, "FINISHED"},
                                                  {-1, ""}};

int32_t Value(State state) {
  return static_cast<int32_t>(state);
}

template <typename List>
auto FindIn(List& list, int32_t player) {
  return std::find_if(list.begin(), list.end(), [player](const LoginQueueEntry& entry) {
    return static_cast<int32_t>(entry.player) == player;
  });
}

// The entry of the player, looked for first at `hint`, where a pass over
// an unchanged list finds it.
template <typename List>
auto FindAt(List& list, int32_t player, size_t hint) {
  if (hint < list.size() && static_cast<int32_t>(list[hint].player) == player) {
    return list.begin() + static_cast<ptrdiff_t>(hint);
  }
  // Once an earlier entry is erased during a pass, the later ones move down: the player remembered
  // at index 3 now sits at 2, the hint misses, and the search by id finds it.
  return FindIn(list, player);
}

// The states whose time is capped at LoginQueue::kStateTimeoutUs from entry.
bool HasStateTimeout(State state) {
  switch (state) {
    case State::WaitForCreatePlayer:
    case State::GetCharacter:
    case State::GetCharacterInfo:
    case State::CreateNetObjects:
    case State::PreloadCam:
    case State::Playing:
      return true;
    // WaitForPreloadCam ends up here because it runs on preloadDeadline instead. New and Finished
    // have no time limit.
    default:
      return false;
  }
}

uint64_t PreloadDeadline(uint64_t now, int32_t queueTime) {
  // A negative queue time counts by its size, and widening before the negation keeps the lowest
  // int32_t from overflowing. A value of -20 gives 20 s plus the fixed 300 s, so 320 s from now.
  const uint64_t queue = static_cast<uint64_t>(queueTime < 0 ? -int64_t{queueTime} : queueTime);
  return now + queue * 1000000 + LoginQueue::kPreloadTimeoutUs;
}

}  // namespace

LoginQueue::LoginQueue(ILoginQueueHost& host, int32_t concurrent, int32_t maxWaiting)
    : host_(host),
      concurrent_(concurrent),
      maxWaiting_(maxWaiting > 0 ? maxWaiting : kDefaultMaxWaiting) {}

const char* LoginQueue::StateName(int32_t state) {
  for (const StateNameRow& row : kLoginQueueStateNames) {
    // The end row is tested before the match, so state -1 gives UNKNOWN and not an empty name. A
    // new state needs a row above it to show up by name in the log.
    if (row.value == -1) break;
    if (row.value == state) return row.name;
  }
  return "UNKNOWN";
}

LoginQueueEntry LoginQueue::MakeEntry(uint32_t player, const std::string& name) const {
  LoginQueueEntry entry;
  entry.player = player;
  entry.name = ClientText(name).substr(0, kNameLength);
  // A new entry counts as heard from now, until the session supplies a time of its own.
  entry.lastAlive = host_.NowUs();
  return entry;
}

void LoginQueue::AddPlayer(uint32_t player, uint8_t flags, const std::string& name,
                           uint32_t address) {
  LoginQueueEntry entry = MakeEntry(player, name);
  entry.flags = flags;
  entry.address = address;
  if (static_cast<int32_t>(waiting_.size()) >= maxWaiting_) {
    // The session was told, but a login it took before that still comes.
    LstF("LOGINQUEUE: Login queue full (%d), refusing player %s (%d)", maxWaiting_,
         entry.name.c_str(), static_cast<int32_t>(player));
    SetFull(true);
    host_.Kick(static_cast<int32_t>(player));
    return;
  }
  LstF("LOGINQUEUE: Adding player %s (%d) to login queue at position %d", entry.name.c_str(),
       static_cast<int32_t>(player), static_cast<int32_t>(waiting_.size()) + 1);
  waiting_.push_back(std::move(entry));
  BroadcastSize();
  // The entry that takes the last place raises the flag: with a maximum of 50, the 50th player
  // sets it and the 51st is refused above. Process lowers it again once there is room.
  if (static_cast<int32_t>(waiting_.size()) == maxWaiting_) SetFull(true);
}

// The respawn line has no size limit and publishes nothing, since the published size counts
// waiting_ only.
void LoginQueue::AddRespawn(uint32_t player, const std::string& name) {
  LoginQueueEntry entry = MakeEntry(player, name);
  entry.newCharacter = true;
  entry.respawn = true;
  LstF("LOGINQUEUE: Adding player %s (%d) to respawn queue at position %d", entry.name.c_str(),
       static_cast<int32_t>(player), static_cast<int32_t>(respawn_.size()) + 1);
  respawn_.push_back(std::move(entry));
}

void LoginQueue::SetFull(bool full) {
  host_.SetQueueFull(full);
  full_ = full;
}

void LoginQueue::BroadcastSize() {
  const uint64_t now = host_.NowUs();
  const auto size = static_cast<int32_t>(waiting_.size());
  // The first change goes out at once, later ones at least 5 s apart. With size 1 published at 0
  // s, a change to 2 at 3 s is held back, and a call at 6 s publishes whatever size holds then.
  if (published_ && now - lastPublishTime_ < kBroadcastIntervalUs) return;
  if (size == lastPublishedSize_) return;
  host_.RepublishServerRules();
  published_ = true;
  lastPublishTime_ = now;
  lastPublishedSize_ = size;
}

int32_t LoginQueue::CountPreloading() const {
  return static_cast<int32_t>(std::count_if(active_.begin(), active_.end(), [](const auto& entry) {
    return entry.state == State::WaitForPreloadCam;
  }));
}

void LoginQueue::SetState(LoginQueueEntry& entry, LoginQueueState state, bool respawnLine) {
  LstF(respawnLine ? "LOGINQUEUE: Respawning player %s (%d) %s -> %s"
                   : "LOGINQUEUE: Player %s (%d) %s -> %s",
       entry.name.c_str(), static_cast<int32_t>(entry.player), StateName(Value(entry.state)),
       StateName(Value(state)));
  entry.state = state;
  const uint64_t now = host_.NowUs();
  // Cleared first, so that a state without a time limit does not inherit the deadline of the one
  // before it.
  entry.stateDeadline = 0;
  entry.lastVisit = now;
  if (HasStateTimeout(state)) {
    entry.stateDeadline = now + kStateTimeoutUs;
    // The client was told to wait this long before it answers, so the time comes on top of the
    // normal limit: a wait of 30 s allows 150 s in this state.
    if (state == State::WaitForCreatePlayer && entry.lastQueueWait > 0) {
      entry.stateDeadline += static_cast<uint64_t>(entry.lastQueueWait) * 1000000;
    }
    // holdLimit is the latest point to which GetCharacter may push the deadline. With a logout
    // wait of 60 s the deadline lies 120 s ahead and the limit 180 s. The clamp keeps a negative
    // wait from placing the limit before the deadline and caps a huge one at a day.
    if (state == State::GetCharacter) {
      const float wait =
          std::clamp(host_.LogoutWaitSeconds(static_cast<int32_t>(entry.player)), 0.0f, 86400.0f);
      entry.holdLimit = entry.stateDeadline + static_cast<uint64_t>(wait * 1e6f);
    }
  }
}

void LoginQueue::SetPlayerState(int32_t player, LoginQueueState state) {
  const auto found = FindIn(active_, player);
  if (found != active_.end()) SetState(*found, state);
}

void LoginQueue::SetRespawnState(int32_t player, LoginQueueState state) {
  const auto found = FindIn(respawn_, player);
  if (found != respawn_.end()) SetState(*found, state, true);
}

// All three lists are searched, because a player can have an active and a respawn entry at once.
// Only leaving waiting_ changes the published size.
void LoginQueue::RemovePlayer(int32_t player) {
  if (const auto found = FindIn(waiting_, player); found != waiting_.end()) {
    waiting_.erase(found);
    BroadcastSize();
  }
  if (const auto found = FindIn(active_, player); found != active_.end()) active_.erase(found);
  if (const auto found = FindIn(respawn_, player); found != respawn_.end()) respawn_.erase(found);
}

void LoginQueue::OnWaitDone(int32_t player) {
  const auto found = FindIn(active_, player);
  // The state check makes a late or repeated answer a no-op, so an entry that has moved on is not
  // sent back to GetCharacter.
  if (found == active_.end() || found->state != State::WaitForCreatePlayer) return;
  SetState(*found, State::GetCharacter);
}

void LoginQueue::OnPlayerAssigned(int32_t player) {
  // Both events release the same wait. Whichever comes first moves the entry, and the other then
  // finds it in a later state.
  OnWaitDone(player);
}

// False means that no entry of the player was waiting for this answer. True means the answer was
// used, even if the script failed and the player was removed.
bool LoginQueue::OnPreloadCamDone(int32_t player, const NewCharacterChoice& choice) {
  const auto active = FindIn(active_, player);
  const auto respawn = FindIn(respawn_, player);
  const bool activeWaits = active != active_.end() && active->state == State::WaitForPreloadCam;
  const bool respawnWaits = respawn != respawn_.end() && respawn->state == State::WaitForPreloadCam;
  if (!activeWaits && !respawnWaits) return false;
  // An existing character still has to be loaded, which Playing does by polling. A new one is made
  // by the script below, so its entry skips Playing and goes to Finished.
  if (!IsNewCharacter(player)) {
    SetPlayerState(player, State::Playing);
    return true;
  }
  // Copied, because the script runs through the host and may change the lists, which would leave a
  // reference into them dangling.
  const LoginQueueEntry entry = activeWaits ? *active : *respawn;
  if (host_.RunNewCharacterScript(entry, choice)) {
    SetPlayerState(player, State::Finished);
    SetRespawnState(player, State::Finished);
  } else {
    host_.Kick(player);
    RemovePlayer(player);
  }
  return true;
}

bool LoginQueue::IsNewCharacter(int32_t player) const {
  // A respawn entry makes the player's character new whatever the active entry says. AddPlayer
  // leaves newCharacter false, so on the active list a host step that receives the entry by
  // reference has to set it.
  if (FindRespawn(player) != nullptr) return true;
  const LoginQueueEntry* active = FindActive(player);
  return active != nullptr && active->newCharacter;
}

const LoginQueueEntry* LoginQueue::FindActive(int32_t player) const {
  const auto found = FindIn(active_, player);
  return found == active_.end() ? nullptr : &*found;
}

const LoginQueueEntry* LoginQueue::FindRespawn(int32_t player) const {
  const auto found = FindIn(respawn_, player);
  return found == respawn_.end() ? nullptr : &*found;
}

const LoginQueueEntry* LoginQueue::Find(int32_t player) const {
  const LoginQueueEntry* active = FindActive(player);
  return active ? active : FindRespawn(player);
}

// An unknown player gives the zero vector. Use Find to tell that from a start position at the
// origin.
Vector3 LoginQueue::GetStartPosition(int32_t player) const {
  const LoginQueueEntry* entry = Find(player);
  return entry ? entry->startPosition : Vector3{};
}

int32_t LoginQueue::GetNewCharacterPlayerId(int32_t player) const {
  const LoginQueueEntry* entry = Find(player);
  return entry ? entry->backendPlayerId : 0;
}

int32_t LoginQueue::GetNewCharacterValue(int32_t player) const {
  const LoginQueueEntry* entry = Find(player);
  return entry ? entry->thirdNumber : 0;
}

// Runs before the admissions of the same pass. `admissions` may be zero or negative, and then
// every entry counts as still waiting.
void LoginQueue::UpdatePositions(int32_t admissions) {
  size_t i = 0;
  while (i < waiting_.size()) {
    LoginQueueEntry& entry = waiting_[i];
    const auto player = static_cast<int32_t>(entry.player);
    if (!host_.QueuedPlayerAlive(player, entry.lastAlive)) {
      // Logged before the erase, which ends the life of `entry`. The index is not advanced
      // afterwards, because the next player has moved into this place.
      LstF("LOGINQUEUE: Removing player %s (%d) from login queue (alive timeout).",
           entry.name.c_str(), player);
      waiting_.erase(waiting_.begin() + static_cast<ptrdiff_t>(i));
      host_.Kick(player);
      BroadcastSize();
      continue;
    }
    const auto index = static_cast<int32_t>(i);
    // Indexes count from 0 and shown positions from 1, and a position is sent again only when it
    // changes. With one admission, index 0 gets position 0 and index 2 gets position 3, unless
    // index 2 was already the last one sent.
    if (index >= admissions && index != entry.lastPositionSent) {
      host_.SendQueuePosition(player, index + 1);
      entry.lastPositionSent = index;
    } else if (index == 0 && admissions > 0) {
      host_.SendQueuePosition(player, 0);
    }
    ++i;
  }
}

// `entry` must not refer to an element of the lists, since RemovePlayer erases that element. The
// step methods pass the local copy made by Process or ProcessRespawn.
void LoginQueue::DropEntry(const LoginQueueEntry& entry, bool dropStorage) {
  const auto player = static_cast<int32_t>(entry.player);
  host_.Kick(player);
  if (dropStorage) host_.DropStorageRequest(player);
  RemovePlayer(player);
}

// More than a test: after true the player is kicked and the entry gone, so the caller has to
// return Visit::Removed and must not store its copy back.
bool LoginQueue::Expired(const LoginQueueEntry& entry, bool respawn) {
  const uint64_t deadline =
      entry.state == State::WaitForPreloadCam ? entry.preloadDeadline : entry.stateDeadline;
  if (deadline == 0 || host_.NowUs() < deadline) return false;
  LstF(respawn ? "LOGINQUEUE: Client %s (%d) timeout in respawn queue (state %d)"
               : "LOGINQUEUE: Client %s (%d) timeout in login queue (state %d)",
       entry.name.c_str(), static_cast<int32_t>(entry.player), Value(entry.state));
  DropEntry(entry, true);
  return true;
}

void LoginQueue::StoreBack(std::vector<LoginQueueEntry>& list, const LoginQueueEntry& entry,
                           size_t hint) {
  const auto found = FindAt(list, static_cast<int32_t>(entry.player), hint);
  // The copy wins: a field that a host callback changed on the stored entry during the step is
  // overwritten here.
  if (found != list.end()) *found = entry;
}

void LoginQueue::Process() {
  // Done before the early return, so that a queue that has emptied opens again even with nobody
  // left to process.
  if (full_ && static_cast<int32_t>(waiting_.size()) < maxWaiting_) SetFull(false);
  if (waiting_.empty() && active_.empty()) return;

  int64_t wanted = static_cast<int64_t>(waiting_.size());
  if (concurrent_ > 0) {
    // Players waiting for their preload answer do not use up the limit. With a limit of 5 and 6
    // active entries, 3 of them preloading, 5 + 3 - 6 = 2 more may enter. The result can be
    // negative.
    wanted = int64_t{concurrent_} + CountPreloading() - static_cast<int64_t>(active_.size());
  }
  // The 1 makes up for the server's own record in PlayerCount: with 60 places and 58 records, 3
  // places are free.
  const int64_t freeSlots = int64_t{host_.MaxPlayers()} - host_.PlayerCount() + 1;
  const auto admissions =
      static_cast<int32_t>(std::clamp<int64_t>(std::min(wanted, freeSlots), INT32_MIN, INT32_MAX));
  // Must come before the admissions, so that a player the session has given up is dropped here and
  // does not take an active place.
  UpdatePositions(admissions);
  // The list needs its own check, because `admissions` can exceed its length and UpdatePositions
  // may just have shortened it.
  for (int32_t i = 0; i < admissions && !waiting_.empty(); ++i) {
    active_.push_back(std::move(waiting_.front()));
    waiting_.erase(waiting_.begin());
    BroadcastSize();
  }

  // The ids are noted first because steps and host callbacks can erase entries while the pass
  // runs. Players admitted just above are included and take their first step in this same call.
  std::vector<int32_t> order;
  order.reserve(active_.size());
  for (const LoginQueueEntry& entry : active_) order.push_back(static_cast<int32_t>(entry.player));
  for (size_t i = 0; i < order.size(); ++i) {
    const int32_t player = order[i];
    const auto found = FindAt(active_, player, i);
    if (found == active_.end()) continue;
    const auto at = static_cast<size_t>(found - active_.begin());
    LoginQueueEntry entry = *found;
    const Visit visit = StepActive(entry);
    if (visit == Visit::Removed) continue;
    StoreBack(active_, entry, at);
    if (visit == Visit::Skipped) continue;
    // Finished alone is not enough: the entry stays on the active list, and counts against the
    // limit, until the client reports that it is playing.
    if (entry.state == State::Finished && host_.ClientState(player) == client_state::kPlaying) {
      host_.SetPlayerInGame(player);
      LstF("LOGINQUEUE: Player %s (%d) is in the game", entry.name.c_str(), player);
      // Searched again, since the host call above may have changed the list and made `found`
      // invalid.
      if (const auto done = FindIn(active_, player); done != active_.end()) active_.erase(done);
    }
  }
}

// Active entries arrive in state GetCharacter with a running deadline. Respawn entries arrive from
// New, which has none, so the deadline work is left out for them.
LoginQueue::Visit LoginQueue::GetCharacter(LoginQueueEntry& entry, bool respawn) {
  const auto player = static_cast<int32_t>(entry.player);
  const uint64_t now = host_.NowUs();
  const int32_t disconnecting = host_.IsPlayerDisconnecting(player);
  if (disconnecting == player_disconnecting::kWait) {
    // The clock of the state stands still while an earlier session of the
    // same player logs out, but no longer than its logout wait.
    if (!respawn && entry.stateDeadline != 0) {
      // The deadline moves by the time since the last visit: at 120 s, with visits at 10 s and 12
      // s, it becomes 122 s, and it stops at holdLimit. The inner maximum keeps the cap from
      // pulling the deadline back.
      entry.stateDeadline = std::min(entry.stateDeadline + (now - entry.lastVisit),
                                     std::max(entry.holdLimit, entry.stateDeadline));
    }
    entry.lastVisit = now;
    if (!respawn && Expired(entry, false)) return Visit::Removed;
    return Visit::Skipped;
  }
  entry.lastVisit = now;
  if (!respawn && Expired(entry, false)) return Visit::Removed;
  const char* suffix = respawn ? " (respawn)" : "";
  if (disconnecting != player_disconnecting::kReady) {
    LstF("LOGINQUEUE: Player %s (%d) identity or networkinfo not yet created%s", entry.name.c_str(),
         player, suffix);
    DropEntry(entry, false);
    return Visit::Removed;
  }
  if (!host_.OnPlayerConnected(player)) {
    LstF("LOGINQUEUE: Player %s (%d) identity not yet created%s", entry.name.c_str(), player,
         suffix);
    DropEntry(entry, false);
    return Visit::Removed;
  }
  // A client that already has the mission is not sent it again, for example when a storage wait
  // leads the entry through this state a second time.
  if (!respawn && host_.ClientState(player) < client_state::kMissionReceived) {
    host_.SendMissionFile(player);
  }
  SetState(entry, State::GetCharacterInfo, false);
  return Visit::Stepped;
}

LoginQueue::Visit LoginQueue::StepActive(LoginQueueEntry& entry) {
  const auto player = static_cast<int32_t>(entry.player);
  // GetCharacter and Playing check the deadline themselves: the first has to extend it before
  // testing, and the second tests only after a poll, so that a load finished at the last moment
  // still counts.
  if (entry.state != State::GetCharacter && HasStateTimeout(entry.state) &&
      entry.state != State::Playing && Expired(entry, false)) {
    return Visit::Removed;
  }
  switch (entry.state) {
    case State::New:
      host_.CreatePlayer(entry);
      // With connecting statements the whole walk below is skipped, and the entry only waits for
      // the client to be playing.
      SetState(entry,
               host_.HasConnectingStatements() ? State::Finished : State::WaitForCreatePlayer);
      break;
    case State::WaitForCreatePlayer:
      break;
    case State::GetCharacter:
      return GetCharacter(entry, false);
    case State::GetCharacterInfo: {
      // The entry is not polled before the client gets this far, but its deadline keeps running
      // through the check at the top.
      if (host_.ClientState(player) < client_state::kPlayerAssigned) return Visit::Skipped;
      // 0 moves on. 1 returns to WaitForCreatePlayer until the client answers, after which the
      // request is made again. 2 matches no branch, so the entry is polled again on the next pass.
      // 3 or more drops the player.
      const int32_t result = host_.PollCharacterInfo(entry);
      if (result == 0) {
        SetState(entry, State::CreateNetObjects);
      } else if (result == 1) {
        SetState(entry, State::WaitForCreatePlayer);
      } else if (result >= 3) {
        LstF("LOGINQUEUE: Client %s (%d) error %d in login queue (state %d)", entry.name.c_str(),
             player, result, Value(State::GetCharacterInfo));
        DropEntry(entry, true);
        return Visit::Removed;
      }
      break;
    }
    // The numbers of the states do not give their order: CreateNetObjects is 6 but comes before
    // PreloadCam, which is 5.
    case State::CreateNetObjects:
      if (host_.ClientState(player) == client_state::kMissionReceived) {
        host_.ChooseSpawnPoint(entry);
        host_.CreateNetworkObjects(player);
        SetState(entry, State::PreloadCam);
      }
      break;
    case State::PreloadCam:
      if (host_.ClientState(player) >= client_state::kGameLoaded) {
        host_.SendPreloadCam(entry);
        SetState(entry, State::WaitForPreloadCam);
        // Set here because SetState starts no deadline for this state. The entry leaves it through
        // OnPreloadCamDone or when this time runs out.
        entry.preloadDeadline = PreloadDeadline(host_.NowUs(), entry.queueTime);
      }
      break;
    case State::WaitForPreloadCam:
      if (Expired(entry, false)) return Visit::Removed;
      break;
    case State::Playing: {
      // 0 or less: the character entity was made.
      const int32_t result = host_.LoadCharacter(entry);
      if (result <= 0) {
        if (host_.RunClientReady(player)) {
          SetState(entry, State::Finished);
        } else {
          DropEntry(entry, false);
          return Visit::Removed;
        }
      } else if (result >= 3) {
        LstF("LOGINQUEUE: Client %s (%d) error %d in login queue (state %d)", entry.name.c_str(),
             player, result, Value(State::Playing));
        DropEntry(entry, false);
        // Results 1 and 2 mean the load is still going on, and only then does the deadline count.
        return Visit::Removed;
      } else if (Expired(entry, false)) {
        return Visit::Removed;
      }
      break;
    }
    case State::Finished:
    case State::None:
      break;
  }
  return Visit::Stepped;
}

// Respawns pass no admission check: neither the concurrent limit nor the free places hold them
// back.
void LoginQueue::ProcessRespawn() {
  if (respawn_.empty()) return;
  std::vector<int32_t> order;
  order.reserve(respawn_.size());
  for (const LoginQueueEntry& entry : respawn_) order.push_back(static_cast<int32_t>(entry.player));
  for (size_t i = 0; i < order.size(); ++i) {
    const int32_t player = order[i];
    const auto found = FindAt(respawn_, player, i);
    if (found == respawn_.end()) continue;
    const auto at = static_cast<size_t>(found - respawn_.begin());
    LoginQueueEntry entry = *found;
    bool straightToFinished = false;
    const Visit visit = StepRespawn(entry, straightToFinished);
    if (visit == Visit::Removed) continue;
    StoreBack(respawn_, entry, at);
    // An entry that took the shortcut stays for at least one more call. Without this test it could
    // be erased in the same visit if the client still reports that it is playing.
    if (visit == Visit::Skipped || straightToFinished) continue;
    if (entry.state == State::Finished && host_.ClientState(player) == client_state::kPlaying) {
      if (const auto done = FindIn(respawn_, player); done != respawn_.end()) respawn_.erase(done);
    }
  }
}

LoginQueue::Visit LoginQueue::StepRespawn(LoginQueueEntry& entry, bool& straightToFinished) {
  const auto player = static_cast<int32_t>(entry.player);
  // The states in use here that this covers are GetCharacterInfo and PreloadCam. The preload wait
  // checks its own deadline below.
  if (HasStateTimeout(entry.state) && Expired(entry, true)) return Visit::Removed;
  switch (entry.state) {
    case State::New:
      if (host_.HasConnectingStatements()) {
        SetState(entry, State::Finished);
        straightToFinished = true;
        break;
      }
      // GetCharacter runs straight from New, so a respawn has no wait for the client's answer
      // before its character request.
      return GetCharacter(entry, true);
    case State::GetCharacterInfo: {
      const int32_t result = host_.PollCharacterInfo(entry);
      if (result == 0) {
        SetState(entry, State::PreloadCam);
      } else if (result == 1 || result > 2) {
        LstF("LOGINQUEUE: Client %s (%d) error %d in respawning queue (state %d)",
             entry.name.c_str(), player, result, Value(State::GetCharacterInfo));
        DropEntry(entry, false);
        return Visit::Removed;
      }
      break;
    }
    // Unlike on the active list, the client's state is not checked first, so the preload goes out
    // on the first visit.
    case State::PreloadCam:
      host_.ChooseSpawnPoint(entry);
      host_.SendPreloadCam(entry);
      SetState(entry, State::WaitForPreloadCam);
      entry.preloadDeadline = PreloadDeadline(host_.NowUs(), entry.queueTime);
      break;
    case State::WaitForPreloadCam:
      if (Expired(entry, true)) return Visit::Removed;
      break;
    default:
      break;
  }
  return Visit::Stepped;
}
