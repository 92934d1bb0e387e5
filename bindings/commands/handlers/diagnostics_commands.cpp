#include "bindings/commands/handlers/diagnostics_commands.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "app/admin_log.h"
#include "app/data_signatures.h"
#include "app/app_flags.h"
#include "app/difficulty.h"
#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/bank_signature.h"
#include "banks/bank_signature_check.h"
#include "banks/hash_calculator.h"
#include "banks/stringtable/string_ids.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "bindings/commands/values/handler_conventions.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "world/world.h"
#include "world/world_frame_globals.h"
#include "world/world_network.h"

namespace {

// The version this program reports and that requirements are measured
// against.
constexpr const char* kApplicationVersion = "0.62";
constexpr const char* kProductName = "Vorn";
constexpr int32_t kProductVersionNumber = 62;
constexpr int32_t kProductBuildNumber = 142963;
// What a process without a client component reports as the server's version.
constexpr const char* kNoServerVersion = "0.00.000000";
// Beyond this many seconds no end is estimated.
constexpr float kLongestEstimate = 7200.0f;
// The World's network mode, the mode the dedicated server always plays in.
constexpr int32_t kNetworkGameMode = 0;

constexpr const char* kPermissiveDisclaimer =
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED.";
constexpr const char* kZlibDisclaimer =
    "This software is provided 'as-is', without any express or implied warranty. In no event "
    "will the authors be held liable for any damages arising from the use of this software.";
constexpr const char* kGplDisclaimer =
    "This program is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; "
    "without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.";
constexpr const char* kLgplDisclaimer =
    "This library is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; "
    "without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.";

// The setting of "systemOfUnits"; the game has no other reader of it.
int32_t systemOfUnits = 0;

int32_t WorldGameMode() {
  return kNetworkGameMode;
}

NetworkServer* RunningServer() {
  return dynamic_cast<NetworkServer*>(GetNetworkManager().Server());
}

GameValue CalendarArray(const std::tm& time) {
  GameArrayType fields;
  for (const int value :
       {time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min})
    fields.Add(GameValue(static_cast<float>(value)));
  return GameValue(fields);
}

// The localized text with its first "%s" replaced by the argument; the
// text comes from data and is never used as a format.
std::string WithArgument(const RString& text, const std::string& argument) {
  std::string result = text.CStr();
  const size_t marker = result.find("%s");
  if (marker != std::string::npos) result.replace(marker, 2, argument);
  return result;
}

// A path a script may have checked: relative, inside the data root or the
// mounted banks; no "..", no absolute path and no drive.
bool IsScriptDataPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  if (path.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

struct LibraryCredit {
  const char* name;
  const char* credit;
  const char* disclaimer;
};

// The libraries the server links, with their credits and disclaimers.
constexpr LibraryCredit kLibraryCredits[] = {
    {"libcurl", "Copyright (c) Daniel Stenberg and many contributors.", kPermissiveDisclaimer},
    {"zlib", "Copyright (c) Jean-loup Gailly and Mark Adler.", kZlibDisclaimer},
    {"LZ4", "Copyright (c) Yann Collet.", kPermissiveDisclaimer},
    {"LZO", "Copyright (c) Markus F.X.J. Oberhumer.", kGplDisclaimer},
    {"Libgcrypt", "Copyright (c) Free Software Foundation, Inc. and g10 Code GmbH.", kLgplDisclaimer},
    {"Bullet Physics", "Copyright (c) Erwin Coumans.", kZlibDisclaimer},
    {"TinyXML", "Copyright (c) Lee Thomason.", kZlibDisclaimer},
    {"SQLite", "Public domain, by D. Richard Hipp and the SQLite developers.", ""},
    {"RapidJSON", "Copyright (c) THL A29 Limited, a Tencent company, and Milo Yip.", kPermissiveDisclaimer},
};

// A text is written as it stands, any other value in its text form.
RString LineOf(const GameValue& value) {
  return value.GetType() == GameString ? value.GetString() : value.GetText();
}

}  // namespace

namespace diagnostics_commands {
namespace {

// A bank path as the bank list names it: backslashes, lower case.
std::string BankListName(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

// The index of the mounted bank the path names; -1 for none.
int ListedBankIndex(const std::string& path) {
  const std::string wanted = BankListName(path);
  for (int i = 0; i < GetBankCount(); ++i) {
    const QFBank* const bank = GetBank(i);
    if (bank != nullptr && BankListName(bank->GetOpenName().CStr()) == wanted) return i;
  }
  return -1;
}

// The signature passes over the hash it covers for its version, and the
// bank's bytes hash to the hash it stores.
bool BankSignatureHolds(int index, const SignatureRecord& signature) {
  QFBank* const bank = GetBank(index);
  AutoArray<uint8_t> signedHash;
  if (bank == nullptr || !bank->GetSignatureHash(signedHash, signature.version, 0)) return false;
  BankSignatureCheck check(index, signature, signedHash, 0, BankHashJob::Mode::kOneBlockPerStep);
  while (!check.Advance()) {
  }
  return check.Verified();
}

}  // namespace
}  // namespace diagnostics_commands

GameValue WriteDiagLog(GameState*, const GameValue& value) {
  const RString text = LineOf(value);
  // A script's diagnostics line is written even while the logs are
  // silenced, for this thread and this line only.
  const ReportLinesWhileSilenced written;
  LstF("%s", text.CStr());
  return {};
}

GameValue WriteErrorLog(GameState*, const GameValue& value) {
  ErrF("%s", LineOf(value).CStr());
  return {};
}

GameValue WriteAdminLog(GameState*, const GameValue& value) {
  if (AdminLogIsOpen()) AdminLogF("%s", LineOf(value).CStr());
  return {};
}

GameValue ProductVersion(GameState*) {
  GameArrayType version;
  version.Add(GameValue(kProductName));
  version.Add(GameValue(kProductName));
  version.Add(GameValue(static_cast<float>(kProductVersionNumber)));
  version.Add(GameValue(static_cast<float>(kProductBuildNumber)));
  return GameValue(version);
}

GameValue ServerVersion(GameState*) {
  // The dedicated server has no client component that received a version.
  return GameValue(kNoServerVersion);
}

GameValue IsDedicated(GameState*) {
  return GameValue(DedicatedServerFlag);
}

GameValue IsServer(GameState*) {
  return GameValue(TheWorldNetwork().IsServer() || WorldGameMode() != kNetworkGameMode);
}

GameValue IsMultiplayer(GameState*) {
  return GameValue(WorldGameMode() == kNetworkGameMode);
}

GameValue IsSGTicksEnabled(GameState*) {
  return GameValue(TheWorldNetwork().HasServer());
}

GameValue ServerTime(GameState*) {
  // Read from a client component, which the server has not.
  return GameValue(0.0f);
}

GameValue EstimatedEndServerTime(GameState*) {
  return GameValue(0.0f);
}

GameValue ServerMaxPlayers(GameState*) {
  const NetworkServer* const server = RunningServer();
  return GameValue(static_cast<float>(server != nullptr ? server->GetMaxPlayers() : 0));
}

GameValue FrameNumber(GameState*) {
  return GameValue(static_cast<float>(TheWorldFrameGlobals().frameCounter));
}

GameValue FramesPerSecond(GameState*) {
  const float average = TheWorldFrameGlobals().frameDurations.Average();
  return GameValue(average > 0.0f ? 1000.0f / average : 0.0f);
}

GameValue FramesPerSecondMin(GameState*) {
  const float longest = TheWorldFrameGlobals().frameDurations.Longest();
  return GameValue(longest > 0.0f ? 1000.0f / longest : 0.0f);
}

GameValue IsSceneReady(GameState*) {
  const World* const world = GetWorld();
  if (world == nullptr) return GameValue(false);
  return GameValue(world->GetCameraOn() != nullptr || world->GetCameraEntity() != nullptr ||
                   world->CameraScript() != nullptr || world->GetInternalCameraObject() != nullptr);
}

GameValue TickTime(GameState*) {
  const auto milliseconds = static_cast<uint32_t>(static_cast<uint64_t>(GetPerformanceTime(1000.0)));
  return GameValue(static_cast<float>(milliseconds * 0.001));
}

GameValue LocalTimeNow(GameState*) {
  std::tm time{};
  if (!platform::LocalTime(std::time(nullptr), time)) return GameValue(GameArrayType());
  return CalendarArray(time);
}

GameValue SystemTimeNow(GameState*) {
  std::tm time{};
  if (!platform::UniversalTime(std::time(nullptr), time)) return GameValue(GameArrayType());
  return CalendarArray(time);
}

GameValue Language(GameState*) {
  return GameValue(CurrentLanguage());
}

GameValue SystemOfUnits(GameState*) {
  return GameValue(static_cast<float>(systemOfUnits));
}

GameValue SetSystemOfUnits(GameState*, const GameValue& units) {
  systemOfUnits = RoundToInt(units.GetScalar());
  return {};
}

GameValue SetTimeForScripts(GameState*, const GameValue& seconds) {
  return GameValue(SetScriptBudget(seconds.GetScalar()));
}

GameValue ExitGame(GameState*) {
  RequestServerStop();
  return {};
}

GameValue ProfilerFilter(GameState*, const GameValue& text) {
  ProfilerSetFilter(TheProfiler(), text.GetString().CStr());
  return {};
}

int64_t EstimatedEndTime(Time now, float seconds) {
  if (seconds > kLongestEstimate) return kNoEstimatedEnd;
  return now.AddSeconds(seconds).Milliseconds();
}

GameValue EstimatedTimeLeft(GameState*, const GameValue& seconds) {
  NetworkServer* const server = RunningServer();
  if (server != nullptr) server->SetEstimatedTimeLeft(EstimatedEndTime(GlobalGameTime, seconds.GetScalar()));
  return {};
}

GameValue DifficultyEnabled(GameState*, const GameValue& name) {
  const RString text = name.GetString();
  for (int index = 0; index < kDifficultyFlagCount; ++index) {
    if (strcasecmp(text.CStr(), kDifficultyFlagNames[index]) == 0)
      return GameValue(TheDifficultySettings().GetDifficultyFlag(index));
  }
  return GameValue(false);
}

int32_t VersionNumber(const std::string& text) {
  // Saturates instead of overflowing on a long run of digits.
  constexpr int64_t kLimit = INT32_MAX;
  int64_t whole = 0;
  size_t at = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    whole = std::min<int64_t>(whole * 10 + (text[at] - '0'), kLimit);
    ++at;
  }
  int64_t number = std::min<int64_t>(whole * 1000, kLimit);
  if (at < text.size() && text[at] == '.') {
    ++at;
    for (int weight = 100; weight >= 1 && at < text.size() &&
                           std::isdigit(static_cast<unsigned char>(text[at]));
         weight /= 10, ++at)
      number = std::min<int64_t>(number + weight * (text[at] - '0'), kLimit);
  }
  return static_cast<int32_t>(number);
}

GameValue RequiredVersion(GameState*, const GameValue& version) {
  const std::string required = version.GetString().CStr();
  if (VersionNumber(kApplicationVersion) >= VersionNumber(required)) return GameValue(true);
  const RString localized = LocalizeString(STR_MSG_MISSION_VERSION);
  const std::string message =
      localized.IsEmpty() ? "A newer version of the game is required: " + required
                          : WithArgument(localized, required);
  WarningMessageF("%s", message.c_str());
  return GameValue(false);
}

GameValue UnlockAchievement(GameState*, const GameValue& name) {
  const ParamEntryPtr achievements = GlobalConfig().FindEntry("CfgAchievements");
  const ParamClass* const classes = achievements ? achievements->GetClassInterface() : nullptr;
  if (classes == nullptr) return GameValue(false);
  const ParamEntryPtr entry = classes->FindEntry(name.GetString().CStr());
  // The dedicated server has no platform to record the achievement with.
  return GameValue(entry && entry->IsClass());
}

GameValue CopyToClipboard(GameState*, const GameValue& text) {
  if (!TheWorldNetwork().HasServer() && WorldGameMode() == kNetworkGameMode) return {};
  const RString value = text.GetString();
  std::string_view kept(value.CStr());
  // The clipboard is the process's own here: a script cannot make it hold
  // more than this.
  if (kept.size() > kClipboardLimit) kept = kept.substr(0, kClipboardLimit);
  platform::SetClipboardText(kept);
  return {};
}

GameValue CopyFromClipboard(GameState*) {
  if (WorldGameMode() == kNetworkGameMode) return GameValue("");
  return GameValue(platform::ClipboardText().c_str());
}

GameValue ServerCommandAvailable(GameState*, const GameValue&) {
  return GameValue(false);
}

GameValue SendAUMessage(GameState*, const GameValue& message) {
  if (message.GetArray().Size() != 2) return GameValue(0.0f);
  // Sent by a client component, which the server has not.
  return {};
}

GameValue VerifySignature(GameState*, const GameValue& file) {
  const std::string path = file.GetString().CStr();
  if (!IsScriptDataPath(path)) {
    LstF("verifySignature: the path \"%s\" is refused (only relative paths inside the data)",
         path.c_str());
    return GameValue(false);
  }
  // The key folders are only read.
  const std::vector<SignatureKey> keys = LoadSignatureKeys(DefaultSignatureKeyFolders());
  if (keys.empty()) return GameValue(false);
  AutoArray<SignatureRecord> signatures;
  if (!FindBankSignatureFiles(path.c_str(), keys.data(), static_cast<int>(keys.size()), 1,
                              signatures) ||
      signatures.Size() == 0)
    return GameValue(false);
  // A mounted bank is signed over the hashes it stores about itself, which
  // only count when its bytes still hash to them; a loose file over the
  // hash of the whole file.
  const int bank = diagnostics_commands::ListedBankIndex(path);
  if (bank >= 0) return GameValue(diagnostics_commands::BankSignatureHolds(bank, signatures[0]));
  AutoArray<uint8_t> hash;
  if (!HashFileSha1(hash, path.c_str())) return GameValue(false);
  return GameValue(VerifySignatureHash(hash, signatures[0], 0));
}

GameValue LibraryCredits(GameState*) {
  GameArrayType credits;
  for (const LibraryCredit& library : kLibraryCredits) {
    GameArrayType row;
    row.Add(GameValue(library.name));
    row.Add(GameValue(library.credit));
    credits.Add(GameValue(row));
  }
  return GameValue(credits);
}

GameValue LibraryDisclaimers(GameState*) {
  GameArrayType disclaimers;
  std::vector<std::string> seen;
  for (const LibraryCredit& library : kLibraryCredits) {
    const std::string text = library.disclaimer;
    if (text.empty() || std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    seen.push_back(text);
    disclaimers.Add(GameValue(text.c_str()));
  }
  return GameValue(disclaimers);
}
