/*
 * Runs a dedicated server's round of missions as a state machine. Each call of SimulateDS takes
 * the step for the current state: select a mission, send it, load it, play it, wind it down and
 * select again. The steps here change state through SetServerState, which also restarts
 * stateTime_, the clock the countdowns and the play time are measured from. Votes and restarts
 * arrive between steps and leave their choice in mission_, votedDifficulty_ and restart_ for later
 * steps to pick up. InitMission fills header_ from the loaded description, and the same header is
 * sent again to players who log in later.
 */
#include "network/server/mission_cycle.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/manager/network_client.h"
#include "network/manager/network_component.h"
#include "network/messages/voting_mission_progress.h"
#include "network/server/mission_host.h"
#include "network/server/server_records.h"
#include "network/server/server_state.h"

namespace {

// While Administrator() returns this, mission votes are taken and MissionAborted waits by
// countdown; with any other value votes are dropped and that one player is waited for.
constexpr int32_t kNoAdministrator = 1;

// The server command that tells a joining client how long the game has
// been running.
constexpr int32_t kPlayTimeCommand = 12;

// Passed as both minimum and maximum to WaitWithCountdown, so the wait is a fixed 60 seconds
// however many have voted.
constexpr int32_t kVoteWaitMs = 60000;
constexpr int32_t kAbortWaitMs = 45000;
// LoadSelected passes this name, in place of the mission's own, when the mission comes from a
// bank.
constexpr const char* kCurrentMissionName = "__cur_mp";

// A class of that name counts as missing. The empty result lets the mission's own default apply
// later in LoadSelected.
std::optional<float> FloatEntry(const ParamClass& entry, const char* name) {
  const ParamEntryPtr found = entry.FindEntry(name);
  if (!found || found->IsClass()) return std::nullopt;
  return found->GetFloat();
}

// Each key is optional; one that is missing leaves its field at the default.
ConfiguredMission ReadEntry(const ParamClass& entry) {
  ConfiguredMission mission;
  if (const ParamEntryPtr found = entry.FindEntry("template")) {
    mission.missionTemplate = found->GetValueString().CStr();
  }
  // Stays unset when missing, which makes TakeNextConfigured fall back on cadetMode.
  if (const ParamEntryPtr found = entry.FindEntry("difficulty")) {
    mission.difficulty = std::string(found->GetValueString().CStr());
  }
  if (const ParamEntryPtr found = entry.FindEntry("cadetMode")) {
    mission.cadetMode = found->GetBool();
  }
  mission.param1 = FloatEntry(entry, "param1");
  mission.param2 = FloatEntry(entry, "param2");
  if (const ParamEntryPtr params = entry.FindEntry("Params"); params && params->IsClass()) {
    for (int i = 0; i < params->GetEntryCount(); ++i) {
      const ParamEntryPtr value = params->GetEntryByIndex(i);
      // Nested classes are skipped, since only plain values can be read as floats.
      if (!value || value->IsClass()) continue;
      mission.params.emplace_back(value->GetName().CStr(), value->GetFloat());
    }
  }
  return mission;
}

// The name and the world of "mission.world"; the world is empty without a
// dot.
std::pair<std::string, std::string> SplitTemplate(const std::string& text) {
  // Splits at the last dot, so a mission name may hold dots itself: "a.b.island" gives "a.b" and
  // "island".
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) return {text, std::string()};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

// A text that begins with '@' names a string-table entry each client
// looks up itself.
NetworkLocalizedString Localizable(const std::string& text) {
  // The '@' is cut off and kind 1 marks the rest as a key: "@STR_X" becomes "STR_X" with kind 1,
  // while "Hello" keeps its text and the default kind.
  NetworkLocalizedString result;
  if (!text.empty() && text[0] == '@') {
    result.text = RString(text.c_str() + 1);
    result.kind = 1;
  } else {
    result.text = RString(text.c_str());
  }
  return result;
}

}  // namespace

// The order in the file is the order of play. Without a "Missions" class the list is empty, and
// entries that are not classes are left out.
std::vector<ConfiguredMission> ReadConfiguredMissions(const ParamFile& config) {
  std::vector<ConfiguredMission> missions;
  const ParamEntryPtr list = config.FindEntry("Missions");
  if (!list || !list->IsClass()) return missions;
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = list->GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    missions.push_back(ReadEntry(*entry->GetClassInterface()));
  }
  return missions;
}

// header_ exists from the start because SendHeaderUpdate and SendMissionParams dereference it
// without a null check, possibly before the first InitMission.
MissionCycle::MissionCycle(IMissionCycleServer& server, IMissionHost& missions, KeptConfig config,
                           std::vector<ConfiguredMission> configured)
    : server_(server),
      missions_(missions),
      config_(std::move(config)),
      configured_(std::move(configured)),
      difficulty_(missions.CurrentDifficulty()),
      stateTime_(server.NowMs()),
      header_(std::make_unique<MissionHeaderMessage>()) {}

int32_t MissionCycle::PlayerCount() {
  return static_cast<int32_t>(server_.Players().size());
}

// The idle check comes before the switch, so an empty server drops back to selecting from whatever
// state it is in, unless persistence keeps it going.
void MissionCycle::SimulateDS() {
  server_.PeriodicStatistics();
  const int32_t state = server_.State();
  // A persistent server with a configured list goes on choosing and loading missions with nobody
  // on it; once playing, it keeps playing even without a list.
  const bool configuredExist =
      config_.persistent && state != server_state::kPlaying && !configured_.empty();
  const bool keepPlaying = config_.persistent && state == server_state::kPlaying;
  // The server's own player is in the list too, so fewer than two means that no one else is there.
  if (PlayerCount() < 2 && !keepPlaying && !configuredExist) {
    // The notice and the state change happen once, on the way into the idle state; the resets
    // below run again on each idle call.
    if (state != server_state::kSelectingMission) {
      server_.Print("STR_DS_NO_USERS");
      SetServerState(server_state::kSelectingMission);
      server_.SessionNoPlayers();
    }
    // The next TakeNextConfigured adds one and so begins at the first entry.
    lastConfigured_ = -1;
    mission_.clear();
    restart_ = false;
    // Pushing the clock forward while idle makes later waits count from the last idle step, not
    // from when the server emptied.
    stateTime_ = server_.NowMs();
    MessageOfTheDay();
    return;
  }
  switch (state) {
    case server_state::kSelectingMission:
      SelectMission();
      break;
    case server_state::kAssigningPlayers:
      restart_ = false;
      // This state is entered and left within one call. Entering it moves the server's own client
      // to PLAYER ASSIGNED, which LoadGame looks for.
      SetServerState(server_state::kSendingMission);
      SendMissionFile(0);
      server_.Print("STR_DS_ROLES_ASSIGNED");
      missionStartTime_ = server_.NowMs();
      missionStartLocal_ = server_.LocalTime();
      SetServerState(server_state::kLoadingGame);
      // Lets LoadGame attempt the start once; it clears the flag as soon as the world has loaded.
      loadingPending_ = true;
      break;
    case server_state::kSendingMission:
      ErrF("Temporary state");
      break;
    case server_state::kLoadingGame:
      LoadGame();
      break;
    case server_state::kPlaying:
      Playing();
      break;
    case server_state::kMissionAborted:
      MissionAborted();
      break;
    default:
      break;
  }
  MessageOfTheDay();
}

// Takes the mission from one of three places: an open vote when mission_ is "?", a name left by a
// vote or restart, or else the next configured entry.
void MissionCycle::SelectMission() {
  // The marker value lets LoadSelected tell a parameter that was not given from one that was given
  // as zero.
  param1_ = kMissionParamNotSet;
  param2_ = kMissionParamNotSet;
  std::string selected;
  if (mission_ == "?") {
    const std::string key = VoteKindKey(kVoteKindMission);
    const Voting* voting = votes_.FindVoting(key);
    if (voting == nullptr) return;
    const auto identities = static_cast<int32_t>(server_.IdentityPlayers().size());
    if (!WaitWithCountdown(static_cast<int32_t>(voting->Votes().size()), identities, kVoteWaitMs,
                           kVoteWaitMs)) {
      return;
    }
    // A settled vote reaches mission_ through ApplyVote; when the vote cannot be finished, a
    // random mission on offer is taken.
    if (!votes_.FinishVote(MakeVoteServer(), key)) {
      const std::vector<MPMissionEntry> list = missions_.EnumerateMPMissions();
      if (!list.empty()) {
        const auto n = static_cast<int32_t>(list.size());
        // Each index gets an equal share of the range, and the clamp catches the ends. With n = 4,
        // 0.6 gives 1.9 and so index 2; 0.0 gives -0.5, which rounds to -1 and is clamped to 0;
        // 1.0 gives 3.5, which rounds to 4 and is clamped to 3.
        const auto index = std::clamp(
            static_cast<int32_t>(std::lround(server_.RandomFloat() * n - 0.5f)), 0, n - 1);
        mission_ =
            list[static_cast<size_t>(index)].name + "." + list[static_cast<size_t>(index)].world;
      }
    }
    // Nothing is loaded yet. The next call finds a real name in mission_ and takes the branch for
    // it.
    return;
  }
  if (mission_.empty()) {
    if (!TakeNextConfigured()) return;
    selected = configured_[static_cast<size_t>(lastConfigured_)].missionTemplate;
  } else {
    // ApplyVote and RestartRunning set votedDifficulty_ together with mission_, so the two belong
    // to the same choice.
    difficulty_ = votedDifficulty_;
    selected = mission_;
    // Clearing the name makes the choice good for one mission; the selection after it goes back to
    // the configured list.
    mission_.clear();
    restart_ = false;
  }
  // The result can be ignored: after a failure the state is still selecting, so the next call
  // tries again with the next choice.
  LoadSelected(selected);
}

bool MissionCycle::TakeNextConfigured() {
  if (configured_.empty()) return false;
  // Moves on and wraps round: with three entries, -1 becomes 0, then 1, 2 and 0 again.
  lastConfigured_ =
      lastConfigured_ + 1 >= static_cast<int32_t>(configured_.size()) ? 0 : lastConfigured_ + 1;
  const ConfiguredMission& entry = configured_[static_cast<size_t>(lastConfigured_)];
  // A named difficulty wins over cadetMode, which matters only when no name was given.
  const std::string difficulty =
      entry.difficulty ? *entry.difficulty : (entry.cadetMode ? "Cadet" : "Veteran");
  // An unknown name keeps the difficulty the server has.
  const int32_t index = FindDifficulty(difficulty);
  if (index >= 0) difficulty_ = index;
  // A parameter missing from the entry keeps the marker value, so the mission's default can fill
  // it in.
  if (entry.param1) param1_ = *entry.param1;
  if (entry.param2) param2_ = *entry.param2;
  params_ = entry.params;
  return true;
}

// Finds the mission, loads its description and main part, completes the parameters and moves on to
// assigning players. A false result leaves the server state unchanged.
bool MissionCycle::LoadSelected(const std::string& selected) {
  const auto [name, world] = SplitTemplate(selected);
  const MissionLocation location = missions_.Locate(name, world);
  fromBank_ = false;
  bool described = false;
  switch (location.source) {
    case MissionSource::None:
      return false;
    case MissionSource::BuiltIn:
      described = missions_.LoadDescription(world, name, name);
      break;
    case MissionSource::Bank:
      server_.Print("STR_DS_MISSION_READ_FROM_BANK");
      fromBank_ = true;
      described = missions_.LoadDescription(world, name, kCurrentMissionName);
      break;
    case MissionSource::Folder:
      server_.Print("STR_DS_MISSION_READ_FROM_DIR");
      described = missions_.LoadDescription(world, name, name);
      break;
  }
  // World and name are stored after both loads succeed, so a failed choice does not overwrite
  // those of the last mission loaded.
  if (!described || !missions_.LoadMainMission()) return false;
  world_ = world;
  missionName_ = name;
  const MissionDescription& description = missions_.Description();
  // A configured value wins over the mission's default; with neither, the marker value stays.
  if (param1_ == kMissionParamNotSet && description.defValueParam1) {
    param1_ = *description.defValueParam1;
  }
  if (param2_ == kMissionParamNotSet && description.defValueParam2) {
    param2_ = *description.defValueParam2;
  }
  // Adds the parameters the configuration did not name. With "time" configured as 5 and a default
  // of 10, the 5 stays.
  for (const MissionParamDescription& param : description.params) {
    const bool given = std::any_of(params_.begin(), params_.end(),
                                   [&](const auto& value) { return value.first == param.name; });
    if (!given) params_.emplace_back(param.name, param.defaultValue);
  }
  for (const int32_t channel : description.disableChannels) server_.DisableChatChannel(channel);
  // Must follow the assignments above: InitMission reads world_ and missionName_, and sends the
  // parameters to connected players.
  InitMission(difficulty_, std::string(), fromBank_, fromBank_ ? location.bankName : std::string(),
              false);
  // Comes last, so that players are sent the header and parameters before they are told of the new
  // state.
  SetServerState(server_state::kAssigningPlayers);
  return true;
}

// Spreads the start over several calls. The first ones wait for the world, one call starts the
// mission and sets missionStarted_, and the ones after that wait for the server's own client.
void MissionCycle::LoadGame() {
  if (missionStarted_) {
    // The server plays once its own player has loaded the game.
    for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
      if (static_cast<int32_t>(player->player) == kLocalPlayerId &&
          player->clientState >= client_state::kGameLoaded) {
        missionStarted_ = false;
        SetServerState(server_state::kPlaying);
        return;
      }
    }
    return;
  }
  if (!loadingPending_ || !missions_.WorldLoadingDone()) return;
  // Cleared before the work begins, so a start that fails is not tried again on the next call.
  loadingPending_ = false;
  server_.Print("STR_DS_READING_MISSION");
  missions_.SwitchWorld(world_);
  std::vector<float> positive;
  for (const auto& [name, value] : params_) {
    if (value > 0.0f) positive.push_back(value);
  }
  missions_.SetScriptParameters(param1_, param2_, positive);
  // The server holds the mission it is about to start: its own client is
  // past PLAYER ASSIGNED, so the entities the start creates (a template's
  // vehicles, what the start scripts make) are announced to the network as
  // they are made instead of being refused as too early.
  for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
    if (static_cast<int32_t>(player->player) == kLocalPlayerId &&
        player->clientState == client_state::kPlayerAssigned) {
      server_.SetPlayerClientState(kLocalPlayerId, client_state::kMissionReceived);
    }
  }
  const bool started = missions_.StartMission();
  int32_t level = 0;
  // Read even when the start succeeded. A level above 2 sends the server back to selecting; a
  // lower one is announced and the start goes on.
  std::string error = missions_.TakeErrorText(level);
  if (!error.empty()) {
    server_.Announce(error);
    if (level > 2) {
      SetServerState(server_state::kSelectingMission);
      return;
    }
  }
  if (!started) {
    server_.Announce("STR_DS_LOAD_MISSION_ERROR");
    SetServerState(server_state::kSelectingMission);
    return;
  }
  server_.SendLocalClientState();
  missions_.RunStartScripts();
  error = missions_.TakeErrorText(level);
  if (!error.empty()) server_.Announce(error);
  // A date restored by LoadWorldDate survives this one start. The exchange clears the flag, so the
  // next mission takes the configured time again.
  if (!std::exchange(storedDateLoaded_, false)) ApplyDate(config_.serverTime);
  server_.Print("STR_DS_MISSION_READ");
  // From here on the calls take the branch at the top, until the own client has loaded the game.
  missionStarted_ = true;
}

// Watches for the end of the game: a requested restart, the mission's own end or, unless the
// server is persistent, nobody left in the game.
void MissionCycle::Playing() {
  // restart_ is left set here; SelectMission clears it when it takes the name from mission_.
  if (restart_) {
    server_.DestroyAllObjects();
    server_.Print("Game restarted");
    SetServerState(server_state::kMissionAborted);
    return;
  }
  bool anyInGame = false;
  for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
    if (player->clientState >= client_state::kGameLoaded &&
        player->clientState <= client_state::kGameFinished) {
      anyInGame = true;
    }
  }
  if (missions_.MissionEnded() || (!anyInGame && !config_.persistent)) {
    server_.DestroyAllObjects();
    server_.Print("STR_DS_GAME_FINISHED");
    SetServerState(server_state::kMissionAborted);
  }
}

// Holds the server after a game until players are done with it. Without an administrator this is a
// matter of numbers and time; with one, his client state alone decides.
void MissionCycle::MissionAborted() {
  const int32_t administrator = server_.Administrator();
  if (administrator == kNoAdministrator) {
    int32_t counted = 0;
    int32_t finished = 0;
    for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
      // Players between asking for the mission and having loaded it were not in the game yet, so
      // they must not hold up the others.
      if (player->clientState >= client_state::kMissionAsked &&
          player->clientState <= client_state::kGameLoaded)
        continue;
      ++counted;
      if (player->clientState > client_state::kPlaying) ++finished;
    }
    // Goes on at once when everybody counted has finished, or when nobody was counted (0 < 0 is
    // false). With one of three finished it waits up to 45 seconds from the state change.
    if (finished < counted && !WaitWithCountdown(finished, counted, kAbortWaitMs, kAbortWaitMs)) {
      return;
    }
  } else {
    // An administrator who has left is not found in the loop, so the server moves on.
    for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
      if (static_cast<int32_t>(player->player) == administrator &&
          (player->clientState == client_state::kPlaying ||
           player->clientState == client_state::kGameFinished)) {
        return;
      }
    }
  }
  SetServerState(server_state::kSelectingMission);
  server_.Print("STR_DS_WAITING_FOR_NEXT_GAME");
}

// Sends each player the message one line at a time. motdPosition is that player's next line, or -1
// once there is nothing more to send, and motdDue is the world second it may go out.
void MissionCycle::MessageOfTheDay() {
  const uint32_t now = server_.WorldSeconds();
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    if (player->clientState < client_state::kConnected || player->motdPosition < 0) continue;
    const auto id = static_cast<int32_t>(player->player);
    PlayerMissionState& state = StateOf(id);
    if (now < state.motdDue) continue;
    const auto line = static_cast<size_t>(player->motdPosition);
    // Catches an empty message as well as a position past its end.
    if (line >= config_.motd.size()) {
      player->motdPosition = -1;
      continue;
    }
    ChatMessage chat;
    chat.channel = 0;
    chat.text = RString(config_.motd[line].c_str());
    server_.SendBody(id, chat, network_send_flag::kGuaranteed);
    if (line + 1 < config_.motd.size()) {
      player->motdPosition = static_cast<int32_t>(line + 1);
      // A negative interval counts as zero, and a wait is held to 86400 seconds. An interval of
      // 2.6 rounds to 3.
      const float interval = std::max(config_.motdInterval, 0.0f);
      state.motdDue = now + static_cast<uint32_t>(std::min(std::lround(interval), 86400L));
    } else {
      // The last line has gone out, so the player is skipped from now on.
      player->motdPosition = -1;
    }
  }
}

// True once the time since the last state change is used up. The more players are done, the closer
// the deadline moves from the maximum to the minimum; until then the remaining seconds go to
// connected players.
bool MissionCycle::WaitWithCountdown(int32_t done, int32_t total, int32_t minimumMs,
                                     int32_t maximumMs) {
  // Up to seven players count an eighth each, so a small group shortens the wait less: 2 of 4
  // gives 0.25, not 0.5. With 10000 and 50000 ms that leaves 30000 extra and a deadline at 40
  // seconds.
  const double fraction = total > 7 ? static_cast<double>(done) / total : done * 0.125;
  const double extra = std::round((maximumMs - minimumMs) * (1.0 - fraction));
  // Summed in 64 bits so that a large clock value cannot overflow.
  const auto deadline = static_cast<int64_t>(stateTime_) + minimumMs + static_cast<int64_t>(extra);
  const auto now = static_cast<int64_t>(server_.NowMs());
  if (now >= deadline) return true;
  // The added one keeps the display from reaching 0 while time is left: 44200 ms shows 45, and 500
  // ms shows 1.
  const auto seconds = static_cast<int32_t>((deadline - now) / 1000 + 1);
  // A message goes out when the shown second changes, not on every call.
  if (seconds != lastCountdown_) {
    lastCountdown_ = seconds;
    ServerTimeoutMessage timeout;
    timeout.timeout = seconds;
    const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
    for (const Ref<NetworkPlayerInfo>& player : players) {
      if (player->clientState < client_state::kConnected) continue;
      server_.SendBody(static_cast<int32_t>(player->player), timeout,
                       network_send_flag::kGuaranteed);
    }
  }
  return false;
}

// Prepares the player records, applies and stores the state, restarts the clock and then tells the
// players. The waits depend on that clock, so a state stored by another path would keep the old
// time.
void MissionCycle::SetServerState(int32_t state) {
  const int32_t old = server_.State();
  if (state == server_state::kAssigningPlayers && old > server_state::kAssigningPlayers) {
    // Every bubble is built anew.
    for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
      player->cameraPosition =
          Vector3(kNoPositionComponent, kNoPositionComponent, kNoPositionComponent);
      player->unusedMarker = 0x80000001u;
    }
  }
  // LoadGame raises the server's own client from PLAYER ASSIGNED to having the mission, so it has
  // to be brought there first.
  if (state == server_state::kSendingMission) {
    for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
      if (static_cast<int32_t>(player->player) == kLocalPlayerId &&
          player->clientState == client_state::kMissionAsked) {
        server_.SetPlayerClientState(kLocalPlayerId, client_state::kPlayerAssigned);
      }
    }
  }
  // Runs before the new state is stored and is handed both states, the old one as read on entry.
  server_.ApplyStateEffects(state, old);
  server_.StoreState(state);
  stateTime_ = server_.NowMs();
  // A value no real countdown shows, so the first wait in the new state sends its message at once.
  lastCountdown_ = 0x7FFFFFFF;
  // State 0 is stored but not announced, and the session info is not refreshed for it either.
  if (state == 0) return;
  ServerStateMessage message;
  message.serverState = state;
  const std::vector<int32_t> identities = server_.IdentityPlayers();
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto id = static_cast<int32_t>(player->player);
    if (player->clientState < client_state::kConnected) continue;
    // Connected players without an identity are left out; the server's own player is told even
    // without one.
    if (id != kLocalPlayerId &&
        std::find(identities.begin(), identities.end(), id) == identities.end()) {
      continue;
    }
    server_.SendBody(id, message, network_send_flag::kGuaranteed);
  }
  server_.ForceSessionInfoUpdate();
}

// Builds a fresh header from the loaded description and sends it with the parameters to connected
// players. An empty `name` means that the description supplies the title.
void MissionCycle::InitMission(int32_t difficulty, const std::string& name, bool noCopy,
                               const std::string& extraAddon, bool aiDisable) {
  // A new mission opens the session again; the session is told.
  server_.SetSessionLocked(false);
  const MissionDescription& description = missions_.Description();
  header_ = std::make_unique<MissionHeaderMessage>();
  MissionHeaderMessage& header = *header_;
  header.estimatedEndTime = static_cast<int32_t>(0x80000001u);
  // The clamp keeps the cast within int32: a random value of 0 rounds to -1 and becomes 0, while
  // 1.0 would give 2147483648, one more than fits.
  const double seed = std::round(server_.RandomFloat() * 2147483648.0 - 0.5);
  header.randomSeed = static_cast<int32_t>(std::clamp(seed, 0.0, 2147483646.0));
  header.gameType = RString(description.gameType.c_str());
  header.island = RString(world_.c_str());
  // The title falls back step by step: the given name, intelName, serverName and at last the
  // world.
  std::string missionName = name;
  if (missionName.empty()) missionName = description.intelName;
  if (missionName.empty()) missionName = description.serverName;
  if (missionName.empty()) missionName = world_;
  header.name = Localizable(missionName);
  header.description = Localizable(description.description);
  header.fileName = RString(description.fileName.c_str());
  header.fileDir = RString(description.fileDir.c_str());
  for (const std::string& addon : description.addons) header.addOns.Add(RString(addon.c_str()));
  header.disabledAI = description.disabledAI;
  header.aiKills = description.aiKills;
  header.createPlayers = false;
  destroyDisconnected_ = description.destroyDisconnected;

  const std::vector<MissionDifficulty>& table = missions_.Difficulties();
  // An index outside the table leaves the difficulty fields as the new message has them.
  if (difficulty >= 0 && difficulty < static_cast<int32_t>(table.size())) {
    const MissionDifficulty& row = table[static_cast<size_t>(difficulty)];
    header.diffName = RString(row.name.c_str());
    // The order here is the order of row.flags. A flag added or moved must change in both places,
    // or the settings land in the wrong fields.
    bool* const flags[kMissionDifficultyFlagCount] = {
        &header.diffArmor,          &header.diffFriendlyTag,
        &header.diffEnemyTag,       &header.diffHUD,
        &header.diffHUDPerm,        &header.diffHUDWp,
        &header.diffHUDWpPerm,      &header.diffHUDGroupInfo,
        &header.diffAutoSpot,       &header.diffMap,
        &header.diffWeaponCursor,   &header.diffAutoGuideAT,
        &header.diffClockIndicator, &header.diff3rdPersonView,
        &header.diffUltraAI,        &header.diffCameraShake,
        &header.diffUnlimitedSaves, &header.diffDeathMessages,
        &header.diffNetStats,       &header.diffVonID};
    for (int i = 0; i < kMissionDifficultyFlagCount; ++i) {
      *flags[i] = row.flags[static_cast<size_t>(i)] != 0;
    }
    header.diffExtendetInfoType = row.extendedInfoType != 0;
  }

  header.titleParam1 = Localizable(description.titleParam1);
  for (const float value : description.valuesParam1) header.valuesParam1.Add(value);
  for (const std::string& text : description.textsParam1) header.textsParam1.Add(Localizable(text));
  header.defValueParam1 = description.defValueParam1.value_or(0.0f);
  header.titleParam2 = Localizable(description.titleParam2);
  for (const float value : description.valuesParam2) header.valuesParam2.Add(value);
  for (const std::string& text : description.textsParam2) header.textsParam2.Add(Localizable(text));
  header.defValueParam2 = description.defValueParam2.value_or(0.0f);
  // The per-parameter lists are flattened into shared arrays, and sizesParamArray tells where each
  // ends: parameters with 3 and 2 values give sizes 3 and 2 and a single run of five values.
  for (const MissionParamDescription& param : description.params) {
    header.titleParamArray.Add(Localizable(param.title));
    header.sizesParamArray.Add(static_cast<float>(param.values.size()));
    for (const float value : param.values) header.valuesParamArray.Add(value);
    for (const std::string& text : param.texts) header.textsParamArray.Add(Localizable(text));
    header.defaultParamArray.Add(param.defaultValue);
  }

  const std::string bankFile = missions_.CurrentBankFile();
  header.noCopy = noCopy;
  // A bank mission is named after mission and world, such as "coop.island", and replaces the
  // description's file name and folder set above.
  if (noCopy) {
    header.fileName = RString((missionName_ + "." + world_).c_str());
    header.fileDir = RString("");
  }
  header.enableAIDisable = !aiDisable;
  header.hasMissionParams = !bankFile.empty();
  if (!extraAddon.empty()) header.addOns.Add(RString(extraAddon.c_str()));
  // No file is named for the header's size and checksum.
  header.fileSizeL = 0;
  header.fileSizeH = 0;
  header.fileCRC = 0;
  header.forceCameraType = config_.disable3rdPerson;
  header.disableCrosshair = config_.disableCrosshair;
  header.environmentTimeMul = config_.serverTimeAcceleration;
  // The mission's own limit wins; the server's applies when it has none.
  header.maxPlayers = description.maxPlayers.value_or(server_.MaxPlayers());

  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    if (player->clientState < client_state::kConnected) continue;
    const auto id = static_cast<int32_t>(player->player);
    PlayerMissionState& state = StateOf(id);
    // Requests made for the previous mission must not carry over to this one.
    state.fileRequested = false;
    // Without a bank file there is nothing to transfer, and SendMissionFile passes over players
    // marked this way.
    state.noMission = bankFile.empty();
    SendMissionParams(id, false);
  }
}

// Sends the shared header again, marked as an update. The mark stays on header_ until
// SendMissionParams clears it.
void MissionCycle::SendHeaderUpdate() {
  header_->updateOnly = true;
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    if (player->clientState < client_state::kConnected) continue;
    server_.SendBody(static_cast<int32_t>(player->player), *header_,
                     network_send_flag::kGuaranteed);
  }
}

void MissionCycle::SendMissionParams(int32_t player, bool skip) {
  // Cleared even when `skip` stops the sending, so that an earlier SendHeaderUpdate leaves no
  // trace in the header.
  header_->updateOnly = false;
  if (skip) return;
  server_.SendBody(player, *header_, network_send_flag::kGuaranteed);
  MissionParamsMessage params;
  params.param1 = param1_;
  params.param2 = param2_;
  for (const auto& [name, value] : params_) params.paramsArray.Add(value);
  params.updateOnly = false;
  server_.SendBody(player, params, network_send_flag::kGuaranteed);
}

// Sends the bank file in segments to one player, or to everyone when `player` is 0.
void MissionCycle::SendMissionFile(int32_t player) {
  std::vector<int32_t> takers;
  for (const Ref<NetworkPlayerInfo>& record : server_.Players()) {
    const auto id = static_cast<int32_t>(record->player);
    if (player != 0 && id != player) continue;
    // Players at any other stage, earlier or later, are not sent the file.
    if (record->clientState != client_state::kPlayerAssigned || NoMission(id)) continue;
    takers.push_back(id);
  }
  // With no takers the file is not read at all.
  if (takers.empty()) return;
  const std::string file = missions_.CurrentBankFile();
  std::vector<uint8_t> bytes;
  if (file.empty() || !server_.ReadFile(file, bytes)) return;
  const auto size = static_cast<int32_t>(bytes.size());
  // Rounds up, so one byte more than two full segments makes three. An empty file makes none, and
  // nothing is sent.
  const int32_t segments = (size + kTransferSegmentBytes - 1) / kTransferSegmentBytes;
  const std::string path = std::string(kMissionCachePath) + world_;
  for (const int32_t id : takers) {
    for (int32_t segment = 0; segment < segments; ++segment) {
      TransferFileMessage chunk;
      chunk.path = RString(path.c_str());
      chunk.totSize = size;
      chunk.totSegments = segments;
      chunk.curSegment = segment;
      chunk.offset = segment * kTransferSegmentBytes;
      // The last segment carries what is left and may be shorter than the others.
      const int32_t length = std::min(kTransferSegmentBytes, size - chunk.offset);
      for (int32_t i = 0; i < length; ++i) {
        chunk.data.Add(bytes[static_cast<size_t>(chunk.offset + i)]);
      }
      server_.SendBody(id, chunk, network_send_flag::kGuaranteed);
    }
  }
}

// Built anew for each use so that the identities are current. The callback holds `this`, so the
// result must not outlive the cycle.
VoteServer MissionCycle::MakeVoteServer() {
  VoteServer vote;
  vote.identities = server_.IdentityPlayers();
  vote.apply = [this](const std::string& key, const std::string& value) { ApplyVote(key, value); };
  return vote;
}

// Records one player's wish for a mission and a difficulty and shows the new standing. Votes are
// dropped without a reply while there is an administrator.
void MissionCycle::OnVoteMission(int32_t from, const std::string& name,
                                 const std::string& difficulty) {
  if (server_.Administrator() != kNoAdministrator) return;
  // "?" names no mission and so skips the check against the list; once in mission_, it makes
  // SelectMission wait for a vote.
  if (name != "?") {
    // Only missions on offer can be voted for.
    const std::vector<MPMissionEntry> list = missions_.EnumerateMPMissions();
    const bool offered = std::any_of(list.begin(), list.end(), [&](const MPMissionEntry& entry) {
      return entry.name + "." + entry.world == name;
    });
    if (!offered) return;
  }
  const int32_t voters = server_.MaxPlayers();
  // Half the server's places, rounded up, whoever is present: 7 places give 4 and 10 give 5.
  const int32_t minimumVoters = (voters + 1) / 2;
  const VoteServer vote = MakeVoteServer();
  // Goes in before the mission vote, because ApplyVote tallies the difficulties when a mission
  // wins.
  votes_.AddVote(vote, VoteKindKey(kVoteKindDifficulty), 1000000.0f, from, difficulty, false, 0);
  votes_.AddVote(vote, VoteKindKey(kVoteKindMission), 0.9999f, from, name, true, minimumVoters);
  SendVoteProgress();
}

void MissionCycle::ApplyVote(const std::string& key, const std::string& value) {
  // The difficulty has no effect by itself; it is read below, together with the mission it goes
  // with.
  if (key != VoteKindKey(kVoteKindMission)) return;
  // The fallback when there is no difficulty vote, no winner or a name the table does not know.
  votedDifficulty_ = missions_.CurrentDifficulty();
  const std::string difficultyKey = VoteKindKey(kVoteKindDifficulty);
  if (const Voting* voting = votes_.FindVoting(difficultyKey)) {
    int32_t best = 0;
    int32_t second = 0;
    if (const std::string* winner = voting->Tally(best, second)) {
      const int32_t index = FindDifficulty(*winner);
      if (index >= 0) {
        votedDifficulty_ = index;
        // Used up, so these votes do not count towards the next mission.
        votes_.RemoveVoting(difficultyKey);
      }
    }
  }
  mission_ = value;
  if (!value.empty()) restart_ = true;
  const int32_t state = server_.State();
  // The steps for selecting and playing pick up mission_ and restart_ themselves. The other states
  // have no such check and are cut short here.
  if (state != server_state::kSelectingMission && state != server_state::kPlaying) {
    server_.DestroyAllObjects();
    SetServerState(server_state::kSelectingMission);
  }
}

// Queues the running mission as though it had been voted for, at its present difficulty. Playing
// ends the game on its next step and SelectMission loads it again. False when no game is being
// played.
bool MissionCycle::RestartRunning() {
  if (server_.State() != server_state::kPlaying || missionName_.empty()) return false;
  votedDifficulty_ = difficulty_;
  mission_ = world_.empty() ? missionName_ : missionName_ + "." + world_;
  restart_ = true;
  return true;
}

// Sends the votes counted per mission and the leading difficulty to players who are still
// choosing.
void MissionCycle::SendVoteProgress() {
  VotingMissionProgressMessage progress;
  const std::vector<MPMissionEntry> list = missions_.EnumerateMPMissions();
  if (const Voting* voting = votes_.FindVoting(VoteKindKey(kVoteKindMission))) {
    for (const VoteTallyEntry& entry : voting->CountValues()) {
      // The vote's raw value is shown unless the mission is on offer and has a display name.
      std::string shown = *entry.value;
      for (const MPMissionEntry& mission : list) {
        if (mission.name + "." + mission.world == *entry.value && !mission.displayName.empty()) {
          shown = mission.displayName;
        }
      }
      NetworkLocalizedString text;
      text.text = RString(shown.c_str());
      progress.missions.Add(text);
      progress.missionVotes.Add(entry.count);
    }
  }
  if (const Voting* voting = votes_.FindVoting(VoteKindKey(kVoteKindDifficulty))) {
    int32_t best = 0;
    int32_t second = 0;
    if (const std::string* leader = voting->Tally(best, second)) {
      progress.diff = RString(leader->c_str());
    }
  }
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    // Players past selecting a mission are busy with a game and are not sent the standing.
    if (player->clientState < client_state::kConnected ||
        player->clientState > client_state::kMissionSelected)
      continue;
    server_.SendBody(static_cast<int32_t>(player->player), progress,
                     network_send_flag::kGuaranteed);
  }
}

// Catches a late joiner up with the mission the others were told of when it was set up.
void MissionCycle::OnPlayerLoggedIn(int32_t player) {
  const int32_t state = server_.State();
  if (state <= server_state::kEditingMission) return;
  SendMissionParams(player, false);
  PlayerMissionState& mission = StateOf(player);
  mission.fileRequested = false;
  mission.noMission = missions_.CurrentBankFile().empty();
  if (state != server_state::kPlaying) return;
  NetworkCommandMessage played;
  played.type = kPlayTimeCommand;
  // stateTime_ was set on entering the playing state, so the difference is the length of the game
  // so far.
  const auto sincePlaying = static_cast<uint32_t>(server_.NowMs() - stateTime_);
  // Lowest byte first: 1000 ms goes out as E8 03 00 00.
  for (int shift = 0; shift < 32; shift += 8) played.content.Add(uint8_t(sincePlaying >> shift));
  server_.SendBody(player, played, network_send_flag::kGuaranteed);
}

// Records the request and sends nothing; MissionFileRequested gives it back.
void MissionCycle::OnAskMissionFile(int32_t from, bool valid) {
  if (valid) StateOf(from).fileRequested = true;
}

void MissionCycle::OnPlayerRemoved(int32_t player) {
  players_.erase(player);
  // With only the server's own player left, nobody is voting any more.
  if (server_.Players().size() <= 1) {
    votes_.Clear();
    return;
  }
  // The leaver's votes go before the rest are checked against the current identities. A vote that
  // passes here calls ApplyVote, which may change the server state.
  votes_.RemovePlayerVotes(player);
  votes_.FinishPassedVotes(MakeVoteServer());
}

bool MissionCycle::MissionFileRequested(int32_t player) const {
  const auto found = players_.find(player);
  return found != players_.end() && found->second.fileRequested;
}

// A player without an entry counts as having a mission, so SendMissionFile does not pass over him
// on that ground.
bool MissionCycle::NoMission(int32_t player) const {
  const auto found = players_.find(player);
  return found != players_.end() && found->second.noMission;
}

// Ignores case, so "veteran" finds "Veteran". The first match wins, and -1 means that there is
// none.
int32_t MissionCycle::FindDifficulty(const std::string& name) const {
  const std::vector<MissionDifficulty>& table = missions_.Difficulties();
  for (size_t i = 0; i < table.size(); ++i) {
    if (strcasecmp(table[i].name.c_str(), name.c_str()) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

void MissionCycle::ApplyDate(const std::string& text) {
  // An empty text gives the default date.
  const std::optional<ServerStartTime> parsed = ParseServerTime(text, server_.LocalTime());
  // A text that cannot be parsed gives the default date too, instead of keeping the old one.
  missions_.SetDate(parsed.value_or(ServerStartTime{}));
}

// Does nothing when persistent time is off. Otherwise the flag keeps the next LoadGame from
// putting the configured time over this date.
void MissionCycle::LoadWorldDate(const std::string& text) {
  if (config_.serverTimePersistent == 0) return;
  ApplyDate(text);
  storedDateLoaded_ = true;
}

std::string MissionCycle::SaveWorldDate() const {
  const ServerStartTime date = missions_.Date();
  // Room for the worst case: five 32-bit numbers of 11 characters, four slashes and the terminator
  // make 60.
  char text[64];
  // Numbers are not padded, as in "2035/7/6/9/5".
  std::snprintf(text, sizeof text, "%d/%d/%d/%d/%d", date.year, date.month, date.day, date.hour,
                date.minute);
  return text;
}
