/*
 * Asks remote players for signatures of their data banks and files and judges what they answer.
 * PeriodicStep drives it: it starts regular checks, each a script event or a question to the
 * client, and expires questions left unanswered. A question is entered as pending in the player's
 * state before it is sent, and the matching answer takes the entry out again, so unasked answers
 * stand out. Answers are then verified against the accepted keys and compared with what the
 * player's state holds. Failures and timeouts are announced and end in RaiseDataEvent, where a
 * server script can still prevent the kick.
 */
#include "network/server/signature_checks.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "banks/hash_calculator.h"
#include "core/diagnostics.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/check_file_picker.h"
#include "network/server/connection_host.h"
#include "network/server/format_line.h"
#include "network/server/kick_off.h"
#include "network/server/network_server.h"

namespace {

constexpr uint32_t kRegularCheckFirstMs = 4000;
constexpr float kRegularCheckSpreadMs = 7000.0f;
// Also a base to which a random part is added, at most as long again: level 2 falls due 80 to 160
// seconds after the last time.
constexpr uint32_t kLevel2IntervalMs = 80000;
// Up to ten draws are spent on finding four files from different banks.
constexpr int kFileDraws = 10;
constexpr size_t kFileCandidates = 4;
constexpr int32_t kDataCheckIndexRange = 32768;

std::vector<uint8_t> Bytes(const NetworkRawData& data) {
  return std::vector<uint8_t>(data.Data(), data.Data() + data.Size());
}

AutoArray<uint8_t> Array(const std::vector<uint8_t>& bytes) {
  AutoArray<uint8_t> array;
  array.Resize(static_cast<int>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), array.Data());
  return array;
}

std::vector<uint8_t> Sha1(const std::vector<uint8_t>& bytes) {
  HashCalculator hash;
  hash.Update(bytes.data(), bytes.size());
  AutoArray<uint8_t> digest;
  // A digest that cannot be made comes back as an empty vector.
  if (!hash.GetResult(digest)) return {};
  return std::vector<uint8_t>(digest.Data(), digest.Data() + digest.Size());
}

// These states stop the timeouts. A client with the game loaded is in both groups: PeriodicStep
// may already ask it, but its questions cannot expire until it has left this state.
bool Loading(int32_t clientState) {
  return clientState == client_state::kPlayerAssigned ||
         clientState == client_state::kMissionReceived || clientState == client_state::kGameLoaded;
}

// Whether the clock has reached the time, across the clock's wrap.
bool Reached(uint32_t now, uint32_t time) {
  // The unsigned difference read as signed survives the wrap: now = 5 and time = 4294967280 differ
  // by 21, so the time is reached. This holds while the two lie less than 2^31 ms, about 24.8
  // days, apart.
  return static_cast<int32_t>(now - time) >= 0;
}

uint32_t RoundMs(float value) {
  return static_cast<uint32_t>(std::lround(value));
}

}  // namespace

std::string CleanClientFileName(const std::string& name, size_t limit) {
  return CleanIdentityText(name, limit);
}

SignatureChecks::SignatureChecks(NetworkServer& server, SignatureCheckOutput& output,
                                 SignatureCheckEnvironment environment)
    : server_(server), output_(output), environment_(std::move(environment)) {}

// Until this has run no key is accepted and PeriodicStep sends no questions. A second call
// replaces the earlier keys.
void SignatureChecks::Enable(std::vector<SignatureKey> keys) {
  enabled_ = true;
  // From here on version 1 answers are refused as insufficient.
  requiredVersion_ = 2;
  keys_.clear();
  for (SignatureKey& key : keys) {
    // Keys are the same when their bytes are, whatever their names, and the first one stays. The
    // sizes are compared first because this form of std::equal reads as many bytes from the second
    // key as the first one has.
    const bool known = std::any_of(keys_.begin(), keys_.end(), [&](const SignatureKey& other) {
      return other.key.Size() == key.key.Size() &&
             std::equal(other.key.begin(), other.key.end(), key.key.begin());
    });
    if (!known) keys_.push_back(std::move(key));
  }
  keys_.shrink_to_fit();
}

// Creates the entry on first use, so callers should know that the player exists; FindState looks
// without creating.
SignatureChecks::PlayerChecks& SignatureChecks::Checks(int32_t player) {
  return players_[player];
}

PlayerSignatureState& SignatureChecks::State(int32_t player) {
  return Checks(player).state;
}

const PlayerSignatureState* SignatureChecks::FindState(int32_t player) const {
  const auto it = players_.find(player);
  return it == players_.end() ? nullptr : &it->second.state;
}

void SignatureChecks::DropPlayer(int32_t player) {
  players_.erase(player);
}

std::string SignatureChecks::PlayerName(int32_t player) const {
  const NetworkPlayerInfo* record = server_.FindPlayerInfo(player);
  return record ? record->name : std::string();
}

std::string SignatureChecks::FormatAnnouncement(const char* key, const char* fallback,
                                                const std::vector<std::string>& arguments) {
  std::string format = output_.Localized(key);
  // A missing translation leaves the English text, which takes the same arguments.
  if (format.empty()) format = fallback;
  return FormatServerText(format, arguments);
}

void SignatureChecks::StartCollection(int32_t player) {
  PlayerChecks& checks = Checks(player);
  checks.state.StartCollection();
  // The first level 2 check falls due 40 to 80 seconds from now: a draw of 0.25 gives 40000 +
  // 10000 ms.
  checks.state.SetNextLevel2Time(Now() + 40000 + RoundMs(Random() * 40000.0f));
  // Nothing is sent for this entry. The client has to report the end of its collection unasked,
  // and if it does not, the entry runs out like any unanswered question.
  checks.state.AddPendingData(kCollectionEndIndex, Now() + kPendingCheckLifetimeMs);
}

void SignatureChecks::AskDataSignature(int32_t player, int32_t index, int32_t level) {
  PlayerSignatureState& state = State(player);
  // One open question per index: while it waits, the same index is not asked again.
  if (state.HasPendingData(index)) return;
  // Not sent when it cannot be recorded, because the answer would then be reported as not pending.
  if (!state.AddPendingData(index, Now() + kPendingCheckLifetimeMs)) return;
  DataSignatureAskMessage ask;
  ask.index = index;
  ask.level = level;
  output_.Send(player, ask);
}

void SignatureChecks::AskFileSignature(int32_t player, const std::string& file,
                                       const std::string& prefix, int32_t level) {
  PlayerSignatureState& state = State(player);
  if (state.HasPendingFile(file)) return;
  // The expected prefix is kept with the question; the answer handler compares the signed prefix
  // with it.
  if (!state.AddPendingFile(file, prefix, Now() + kPendingCheckLifetimeMs)) return;
  LstF("FileSignatureCheck: player: %s (%d) filename: %s", PlayerName(player).c_str(), player,
       file.c_str());
  FileSignatureAskMessage ask;
  ask.file = RString(file.c_str());
  ask.level = level;
  output_.Send(player, ask);
}

void SignatureChecks::PeriodicStep() {
  const uint32_t now = Now();
  for (const Ref<NetworkPlayerInfo>& info : server_.Players()) {
    NetworkPlayerInfo& record = *info;
    const int32_t player = static_cast<int32_t>(record.player);
    // The local player is not checked, and a kicked one needs no further questions while its
    // record remains.
    if (player == kLocalPlayerId || record.kicked) continue;
    PlayerChecks& checks = Checks(player);
    PlayerSignatureState& state = checks.state;
    // The collection's deadline starts once the player plays without having
    // announced its bank count.
    if (enabled_ && record.clientState == client_state::kPlaying && state.ExpectedCount() == -1 &&
        state.CollectionDeadline() == 0) {
      state.SetCollectionDeadline(now + kCollectionDeadlineMs);
    }
    const bool checkable = record.clientState == client_state::kGameLoaded ||
                           record.clientState == client_state::kPlaying;
    // No regular check starts while the collection is under way. Whether the checks are enabled is
    // not asked here, since RegularCheck may have a script event to run even without them.
    if (checkable && !state.Collecting() &&
        Reached(now, static_cast<uint32_t>(record.nextRegularCheck))) {
      RegularCheck(record, checks);
    }
    if (enabled_) TimeOuts(record, checks);
  }
}

// The server's script comes first: if its event ran, it replaces the built-in question. Both ways
// lead to the same new waiting time at the end.
void SignatureChecks::RegularCheck(NetworkPlayerInfo& record, PlayerChecks& checks) {
  const int32_t player = static_cast<int32_t>(record.player);
  const uint32_t now = Now();
  bool eventRan = false;
  if (PlayerIdentity* identity = server_.FindIdentity(player)) {
    eventRan = server_.RunServerEvent(ServerScriptEvent::RegularCheck, identity->playerid,
                                      {static_cast<float>(record.regularCheckCount)});
    // Raised after the event was given the old value, and whether or not a handler ran.
    ++record.regularCheckCount;
  }
  if (!eventRan && enabled_) {
    PlayerSignatureState& state = checks.state;
    // About four checks in five ask for a file, the rest for a bank by index.
    const bool fileCheck = Random() >= 0.2f;
    int32_t index = 0;
    // Taking off a half before rounding cuts to the whole number below: a draw of 0.3 gives
    // 9830.4, then 9829.9, then index 9830.
    if (!fileCheck)
      index = static_cast<int32_t>(std::lround(Random() * kDataCheckIndexRange - 0.5f));
    int32_t level = 0;
    if (Reached(now, state.NextLevel2Time())) {
      // Moved on from now rather than from the old due time, so a player who was late does not get
      // a run of level 2 checks.
      state.SetNextLevel2Time(now + kLevel2IntervalMs + RoundMs(Random() * 80000.0f));
      level = 2;
    } else if (environment_.randomInt() % 4 == 0 && state.ExpectedCount() > 0) {
      // Between due times about one check in four is raised to level 2 as well, but only once the
      // client has announced a positive bank count. The due time stays as it is.
      level = 2;
    }
    if (fileCheck) {
      FileCheck(record, checks, level);
    } else {
      AskDataSignature(player, index, level);
    }
  }
  record.nextRegularCheck = now + kRegularCheckFirstMs + RoundMs(Random() * kRegularCheckSpreadMs);
}

void SignatureChecks::FileCheck(NetworkPlayerInfo& record, PlayerChecks& checks, int32_t level) {
  ICheckFilePicker& picker = *environment_.filePicker;
  struct Candidate {
    std::string file;
    std::string prefix;
  };
  std::vector<Candidate> candidates;
  for (int draw = 0; draw < kFileDraws && candidates.size() < kFileCandidates; ++draw) {
    std::string file = picker.RandomFileNear(record.lastBubbleCentre);
    // A draw without a file or without a bank still uses up one of the ten, so the loop ends even
    // where there is nothing to find.
    if (file.empty()) continue;
    std::string prefix = picker.BankPrefixOf(file);
    if (prefix.empty()) continue;
    // One candidate per bank, with case ignored, so that several files of one bank do not crowd
    // out the others.
    const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) {
      return strcasecmp(c.prefix.c_str(), prefix.c_str()) == 0;
    });
    if (!known) candidates.push_back({std::move(file), std::move(prefix)});
  }
  if (candidates.empty()) {
    // Nothing near the player to ask about: a bank by index instead.
    const int32_t index = static_cast<int32_t>(std::lround(Random() * kDataCheckIndexRange - 0.5f));
    AskDataSignature(static_cast<int32_t>(record.player), index, level);
    return;
  }
  PlayerSignatureState& state = checks.state;
  const Candidate* chosen = nullptr;
  for (const Candidate& candidate : candidates) {
    // A bank this player has no counters for yet goes first, in the order drawn.
    if (!state.HasBankCounters(candidate.prefix)) {
      chosen = &candidate;
      break;
    }
  }
  if (chosen == nullptr) {
    for (const Candidate& candidate : candidates) {
      // Otherwise the bank asked least often at this level. The strict comparison keeps the
      // earlier one on a tie: counts of 3, 1 and 1 choose the second.
      if (chosen == nullptr ||
          state.BankCounter(candidate.prefix, level) < state.BankCounter(chosen->prefix, level)) {
        chosen = &candidate;
      }
    }
  }
  // Counted when chosen, not when answered, so a bank whose question is still open also moves back
  // in the order.
  ++state.BankCounter(chosen->prefix, level);
  AskFileSignature(static_cast<int32_t>(record.player), chosen->file, chosen->prefix, level);
}

void SignatureChecks::TimeOuts(NetworkPlayerInfo& record, PlayerChecks& checks) {
  const uint32_t now = Now();
  const int32_t player = static_cast<int32_t>(record.player);
  PlayerSignatureState& state = checks.state;
  if (Loading(record.clientState)) {
    // Zero means not loading, so a load that begins at clock value 0 is stored as 1.
    if (checks.loadingStart == 0) checks.loadingStart = std::max<uint32_t>(now, 1);
    return;
  }
  if (checks.loadingStart != 0) {
    // Time spent loading does not count against the client: after loading from 10000 to 25000, the
    // expiries move back by 15000 ms.
    state.DelayExpiries(now - checks.loadingStart);
    checks.loadingStart = 0;
  }
  // The reason text is made only when a check has run out: this runs for
  // every player every frame.
  std::string reason;
  const auto reasonText = [&]() -> std::string& {
    // Built at the first expiry and then appended to, so each later log line of the same step also
    // lists the checks that ran out before it.
    if (reason.empty()) {
      reason = FormatLine("SCh Timeout (cs=%d,ss=%d,name=%s,#=%d,%d)", record.clientState,
                          server_.State(), record.name.c_str(),
                          static_cast<int>(state.Entries().size()), state.Collecting() ? 1 : 0);
    }
    return reason;
  };
  std::vector<PendingDataCheck>& data = state.PendingData();
  for (size_t i = 0; i < data.size();) {
    if (!Reached(now, data[i].expiry)) {
      ++i;
      continue;
    }
    reasonText() += FormatLine(" - ix=%d", data[i].index);
    LstF("PendingDataCheck: %s", reason.c_str());
    // The next entry slides into position i, which is why i is not raised here.
    data.erase(data.begin() + static_cast<std::ptrdiff_t>(i));
    ReportTimeout(player, record.name);
  }
  std::vector<PendingFileCheck>& files = state.PendingFiles();
  for (size_t i = 0; i < files.size();) {
    if (!Reached(now, files[i].expiry)) {
      ++i;
      continue;
    }
    reasonText() += FormatLine(" - file=%s", CleanClientFileName(files[i].fileName).c_str());
    LstF("PendingFileCheck: %s", reason.c_str());
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
    ReportTimeout(player, record.name);
  }
  // Zero means that no deadline is set.
  if (state.CollectionDeadline() != 0 && Reached(now, state.CollectionDeadline())) {
    ReportTimeout(player, record.name);
  }
}

void SignatureChecks::ReportTimeout(int32_t player, const std::string& name) {
  output_.Announce(FormatAnnouncement("STR_SIGNATURE_CHECK_TIMED_OUT",
                                      "Signature check timed out for player %s", {name}));
  // A timeout is treated like hacked data, with an empty text because no file is named.
  RaiseDataEvent(1, player, std::string());
}

bool SignatureChecks::Verifies(const std::string& keyName, const std::vector<uint8_t>& keyContent,
                               const std::vector<uint8_t>& signature, int32_t version,
                               int32_t level, const std::vector<uint8_t>& hash) const {
  // Only one of the server's own accepted keys counts: the name and the
  // content the answer carries must both be that key's. Two accepted keys
  // may share a name.
  const SignatureKey* accepted = nullptr;
  for (const SignatureKey& key : keys_) {
    // Giving both end iterators makes a key of another length unequal instead of reading past its
    // end.
    if (keyName == key.name.CStr() &&
        std::equal(keyContent.begin(), keyContent.end(), key.key.begin(), key.key.end())) {
      accepted = &key;
      break;
    }
  }
  if (accepted == nullptr) return false;
  SignatureRecord record;
  // The signature is checked with the server's copy of the key, not with the bytes the client
  // sent.
  record.signer = *accepted;
  record.version = version;
  // Each kind of signature has its own field in the record: version 1 the first, later versions
  // the third at level 2 and the second at other levels. The fields not chosen stay as the record
  // was made.
  if (version == 1) {
    record.signature1 = Array(signature);
  } else if (level == 2) {
    record.signature3 = Array(signature);
  } else {
    record.signature2 = Array(signature);
  }
  return VerifySignatureHash(Array(hash), record, level);
}

void SignatureChecks::OnDataSignatureAnswer(int32_t player,
                                            const DataSignatureAnswerMessage& answer) {
  // The player may have left while the answer was on its way; going on would create state for it
  // again.
  if (server_.FindPlayerInfo(player) == nullptr) return;
  const std::string fileName = answer.filename.CStr() ? answer.filename.CStr() : "";
  if (fileName.size() > kMaxAnswerFileNameLength) {
    ReportWrongSignature(player, fileName, "DSA file name too long");
    return;
  }
  PlayerSignatureState& state = State(player);
  // A negative index and the end of the collection pass without an open question. Any other index
  // must match one, which is used up here, so a second answer to it is reported as not pending.
  const bool taken = answer.index < 0 || state.TakePendingData(answer.index) ||
                     answer.index == kCollectionEndIndex;
  if (!taken) {
    ReportWrongSignature(player, fileName, "DSA Not Pending");
    return;
  }
  const std::vector<uint8_t> hash = Bytes(answer.hash);
  const std::vector<uint8_t> signature =
      Bytes(answer.version == 1 ? answer.signatureA : answer.signatureB);
  const std::string where = FormatLine(" ix=%d, level=%d", answer.index, answer.level);
  // Each failure in this handler returns at once, so one data answer leads to at most one report.
  if (answer.version < requiredVersion_) {
    ReportWrongSignature(player, fileName,
                         FormatLine("DSA insufficient ver=%d", answer.version) + where);
    return;
  }
  if (!Verifies(answer.keyName.CStr() ? answer.keyName.CStr() : "", Bytes(answer.keyContent),
                signature, answer.version, answer.level, hash)) {
    ReportWrongSignature(player, fileName, "DSA failed" + where);
    return;
  }
  SignatureAnswerFacts facts;
  facts.fileName = fileName;
  facts.index = answer.index;
  facts.version = answer.version;
  facts.level = answer.level;
  // The hash is filed by what it covers: version 1 sends the hash of the data, later versions that
  // of the level. The comparison needs them apart.
  if (answer.version == 1) {
    facts.dataHash = hash;
  } else {
    facts.levelHash = hash;
  }
  if (!state.CompareDataAnswer(facts, Now())) {
    ReportWrongSignature(
        player, fileName,
        FormatLine("DSA AddHash, level=%d (%s)", answer.level, state.Reason().c_str()));
  }
}

void SignatureChecks::OnFileSignatureAnswer(int32_t player,
                                            const FileSignatureAnswerMessage& answer) {
  const NetworkPlayerInfo* record = server_.FindPlayerInfo(player);
  if (record == nullptr) return;
  const std::string fileName = answer.fileName.CStr() ? answer.fileName.CStr() : "";
  // The cleaned name is for the log and the raw one for finding the question, since cleaning could
  // change it so that it no longer matches.
  const std::string shown = CleanClientFileName(fileName);
  const char* name = record->name.c_str();
  LstF("FileSignatureCheck: received from player: %s (%d) filename: %s", name, player,
       shown.c_str());
  if (fileName.size() > kMaxAnswerFileNameLength) {
    ReportWrongSignature(player, fileName, "FSA file name too long");
    return;
  }
  PlayerSignatureState& state = State(player);
  PendingFileCheck pending;
  if (!state.TakePendingFile(fileName, pending)) {
    ReportWrongSignature(player, fileName, "FSA Not Pending");
    LstF("FileSignatureCheck: ReportWrongSignatures received from player: %s (%d) filename: %s",
         name, player, shown.c_str());
    return;
  }
  const std::vector<uint8_t> data = Bytes(answer.dataToHash);
  // The hashed data begins with 20 bytes of hash in version 1 and 40 in version 2, and the bank's
  // prefix follows as text: 46 bytes in version 2 hold a prefix of 6 characters. With another
  // version, or with nothing after the hashes, prefix and data hash stay empty.
  const size_t hashPart = answer.version == 1 ? 20 : answer.version == 2 ? 40 : 0;
  SignatureAnswerFacts facts;
  facts.fileName = fileName;
  facts.index = answer.index;
  facts.version = answer.version;
  facts.level = answer.level;
  if (hashPart != 0 && data.size() > hashPart) {
    facts.prefix.assign(data.begin() + static_cast<std::ptrdiff_t>(hashPart), data.end());
    facts.dataHash.assign(data.begin(), data.begin() + 20);
  }
  const std::vector<uint8_t> whole = Sha1(data);
  if (answer.version == 1) {
    // A mismatch does not end the handler. The signature is still checked below and can bring a
    // second report for the same answer.
    if (!state.CompareFileAnswer(facts)) {
      ReportWrongSignature(
          player, fileName,
          FormatLine("FSA AddHash, ver=1, level=%d (%s)", answer.level, state.Reason().c_str()));
      LstF(
          "FileSignatureCheck: ReportWrongSignatures ver1 received from player: %s (%d) "
          "filename: %s",
          name, player, shown.c_str());
    }
  } else if (answer.version == 2) {
    SignatureAnswerFacts levelFacts = facts;
    levelFacts.levelHash = whole;
    // At level 2 the data hash is left out of the comparison, which then has the level hash to go
    // by.
    if (answer.level == 2) levelFacts.dataHash.clear();
    if (!state.CompareFileAnswer(levelFacts)) {
      ReportWrongSignature(
          player, fileName,
          FormatLine("FSA AddHash, ver=2, level=%d (%s)", answer.level, state.Reason().c_str()));
      LstF(
          "FileSignatureCheck: ReportWrongSignatures %s received from player: %s (%d) "
          "filename: %s",
          answer.level == 2 ? "ver2b" : "ver2a", name, player, shown.c_str());
    }
  }
  const std::vector<uint8_t> signature =
      Bytes(answer.version == 1 ? answer.signatureA : answer.signatureB);
  // The version is tested first, so a signature of too low a version is not even computed. Version
  // 1 signs the data hash itself, later versions the hash over the whole block, prefix included.
  const bool verified = answer.version >= requiredVersion_ &&
                        Verifies(answer.keyName.CStr() ? answer.keyName.CStr() : "",
                                 Bytes(answer.keyContent), signature, answer.version, answer.level,
                                 answer.version == 1 ? facts.dataHash : whole);
  if (verified) {
    // A good signature only shows that the bank is signed by an accepted key. The prefix must also
    // be the one expected for the file asked about, otherwise the client answered with a different
    // bank.
    if (strcasecmp(facts.prefix.c_str(), pending.expectedPrefix.c_str()) != 0) {
      ReportWrongSignature(player, fileName,
                           FormatLine("FSA %s!=%s", CleanClientFileName(facts.prefix).c_str(),
                                      pending.expectedPrefix.c_str()));
      LstF(
          "FileSignatureCheck: ReportWrongSignatures prefix received from player: %s (%d) "
          "filename: %s",
          name, player, shown.c_str());
    }
  } else {
    ReportWrongSignature(player, fileName,
                         answer.version < requiredVersion_
                             ? FormatLine("FSA insufficient ver=%d", answer.version)
                             : std::string("FSA failed"));
    LstF(
        "FileSignatureCheck: ReportWrongSignatures FSA failed received from player: %s (%d) "
        "filename: %s",
        name, player, shown.c_str());
  }
}

void SignatureChecks::OnHackedData(int32_t player, int32_t type, const std::string& fileName) {
  const std::string shown = CleanClientFileName(fileName);
  LstF("FileSignatureCheck: OnHackedData from player: %d filename: %s", player, shown.c_str());
  // The type the client reports becomes the event kind; for values other than 0 and 1 no script is
  // asked.
  RaiseDataEvent(type, player, fileName);
}

bool SignatureChecks::CheckSignatureCount(int32_t player, int32_t count) {
  return State(player).CheckSignatureCount(count);
}

void SignatureChecks::ReportWrongSignature(int32_t player, const std::string& fileName,
                                           const std::string& detail) {
  // Client-given names reach the console and every player's chat only
  // cleaned and cut.
  const std::string shown = CleanClientFileName(fileName);
  output_.Announce(FormatAnnouncement("STR_SIGNATURE_WRONG",
                                      "Player %s: wrong signature for file %s",
                                      {PlayerName(player), shown}));
  output_.Announce(detail);
  RaiseDataEvent(1, player, fileName);
}

// Decides what a failed check leads to. Kinds 0 and 1 run a server event that may prevent the
// kick, while other kinds go straight to it. Without an identity nothing happens, neither event
// nor kick.
void SignatureChecks::RaiseDataEvent(int32_t kind, int32_t player, const std::string& text) {
  const PlayerIdentity* identity = server_.FindIdentity(player);
  if (identity == nullptr) return;
  if (kind == 0 || kind == 1) {
    const ServerScriptEvent event =
        kind == 0 ? ServerScriptEvent::OnUnsignedData : ServerScriptEvent::OnHackedData;
    std::string verdict;
    // The kick is dropped only if the event ran and its result reads "true" in any case: "TRUE"
    // keeps the player, "1" or an empty result does not.
    if (server_.RunServerEvent(event, identity->playerid, {text}, &verdict) &&
        strcasecmp(verdict.c_str(), "true") == 0) {
      return;
    }
  }
  output_.Kick(player, kick_reason::kRejectedData);
}
