/*
 * Turns the parsed server configuration tree into plain settings structs, one reader function for
 * each step of the set-up. The readers share no state beyond the tree: each wraps it in a
 * short-lived KeyReader, which supplies the fallback for a missing key. Readers that can refuse a
 * value return false and stop there, so what they have filled by then is partial and the caller
 * must not go on with it. Some keys, such as maxPlayers, requiredBuild and equalModRequired, are
 * read by more than one step, and the steps do not limit them in the same way.
 */
#include "network/server/server_config.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <utility>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/server/economy_settings.h"

namespace {

// A key's value by the tree's own conversion rules; the default when the
// key is missing.
class KeyReader {
 public:
  explicit KeyReader(const ParamFile& file) : file_(file) {}

  bool Has(const char* key) const { return static_cast<bool>(file_.FindEntry(key)); }
  // The fallback stands in for a missing key only. A key that is present with an empty text gives
  // the empty text, so callers that need something there must test for it, as the host name does.
  std::string Text(const char* key, const std::string& fallback = {}) const {
    const ParamEntryPtr entry = file_.FindEntry(key);
    return entry ? std::string(entry->GetValueString().CStr()) : fallback;
  }
  int32_t Int(const char* key, int32_t fallback) const {
    const ParamEntryPtr entry = file_.FindEntry(key);
    return entry ? entry->GetInt() : fallback;
  }
  float Float(const char* key, float fallback) const {
    const ParamEntryPtr entry = file_.FindEntry(key);
    return entry ? entry->GetFloat() : fallback;
  }
  bool Bool(const char* key, bool fallback) const {
    const ParamEntryPtr entry = file_.FindEntry(key);
    return entry ? entry->GetBool() : fallback;
  }
  // Leaves `out` untouched when the key is missing, so an unset optional still tells "not written"
  // from a written 0 or false, and a value set earlier survives.
  template <class T>
  void Optional(const char* key, std::optional<T>& out) const {
    const ParamEntryPtr entry = file_.FindEntry(key);
    if (!entry) return;
    if constexpr (std::is_same_v<T, std::string>) {
      out = std::string(entry->GetValueString().CStr());
    } else if constexpr (std::is_same_v<T, bool>) {
      // Reads the integer and tests its sign, where Bool() uses the tree's own boolean conversion:
      // 2 gives true, 0 and -1 give false.
      out = entry->GetInt() > 0;
    } else {
      out = entry->GetInt();
    }
  }
  // The texts of an array, or of a single text value.
  std::vector<std::string> Texts(const char* key) const {
    std::vector<std::string> texts;
    const ParamEntryPtr entry = file_.FindEntry(key);
    if (!entry) return texts;
    // A plain value counts as a list of one: motd = "hi" gives {"hi"}. An empty text also makes
    // one entry, whereas a missing key makes none.
    if (!entry->IsArray()) {
      texts.emplace_back(entry->GetValueString().CStr());
      return texts;
    }
    const int size = entry->GetSize();
    for (int i = 0; i < size; ++i) texts.emplace_back(entry->GetItem(i).GetValue().CStr());
    return texts;
  }

 private:
  const ParamFile& file_;
};

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values, so the bytes pass through unsigned char first;
  // a plain char above 127 may be negative.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A whole decimal number as written, sign allowed; none for any other text
// or one beyond 64 bits.
std::optional<int64_t> WholeNumber(const std::string& text) {
  const char* begin = text.data();
  const char* const end = begin + text.size();
  // std::from_chars accepts a leading minus but no plus, so the plus is stepped over by hand.
  if (begin != end && *begin == '+') ++begin;
  int64_t value = 0;
  const auto [stop, failure] = std::from_chars(begin, end, value);
  // The `stop != end` test refuses trailing characters: "12a" stops at the a and gives none. An
  // empty text fails as an invalid argument, and too many digits as out of range.
  if (failure != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

bool ReadSetUpConfig(const ParamFile& file, const std::string& fileName, SetUpConfig& config,
                     std::string& error) {
  const KeyReader keys(file);
  // Starting from a fresh struct drops a warning left by an earlier read and puts the default
  // maxPlayers in place for the early return below.
  config = SetUpConfig{};
  config.password = keys.Text("password");
  if (!keys.Has("maxPlayers")) return true;
  // The text, not the tree's integer: that wraps what does not fit 32 bits,
  // and reads a word as 0.
  const std::string written = keys.Text("maxPlayers");
  const std::optional<int64_t> value = WholeNumber(written);
  const std::string named = fileName + ": maxPlayers = " + written;
  // The upper limit here is the 32-bit one, not the player limit. 200 passes and is cut to 127
  // with a warning; 0, "many" and 3000000000 end in the error.
  if (!value || *value < 1 || *value > INT32_MAX) {
    error = "Error: " + named + " must be a number from 1 to " + std::to_string(kMaxServerPlayers);
    return false;
  }
  config.maxPlayers = static_cast<int32_t>(std::min<int64_t>(*value, kMaxServerPlayers));
  if (*value > kMaxServerPlayers) {
    config.warning = "Warning: " + named + " is above " + std::to_string(kMaxServerPlayers) +
                     "; the server takes " + std::to_string(kMaxServerPlayers) + " players";
  }
  return true;
}

SessionCreationConfig ReadSessionCreationConfig(const ParamFile& file) {
  const KeyReader keys(file);
  SessionCreationConfig config;
  config.proxy = keys.Text("proxy");
  config.longitude = keys.Int("serverLongitude", kNoGeoLocation);
  config.latitude = keys.Int("serverLatitude", kNoGeoLocation);
  config.geoLocationAuto = keys.Bool("serverGeoLocAuto", true);
  return config;
}

bool ReadSessionInitConfig(const ParamFile& file, const std::string& computerName,
                           EconomySettings& economy, SessionInitConfig& config,
                           std::string& error) {
  const KeyReader keys(file);
  config.hostName = keys.Text("hostName");
  // Covers both a missing and an empty key. The length check follows, so the computer name must
  // fit the limit as well.
  if (config.hostName.empty()) config.hostName = computerName;
  if (config.hostName.size() > kMaxHostNameLength) {
    char text[160];
    // The size is in bytes: a name of 70 is reported as exceeding the limit of 64 by 6.
    std::snprintf(text, sizeof(text),
                  "[ERROR][Server config] :: Maximum server name length is %zu characters. "
                  "Exceeded by %zu.",
                  kMaxHostNameLength, config.hostName.size() - kMaxHostNameLength);
    error = text;
    return false;
  }
  economy.serverName = config.hostName;
  // Without a shardId the economy keeps the shard it had, and the environment type is not read
  // either.
  if (keys.Has("shardId")) {
    const ShardId shard = ValidateShardId(keys.Text("shardId"));
    if (shard.kind == ShardId::kInvalid) {
      error = "[ERROR][Server config] :: Shard id is not in valid format.";
      return false;
    }
    economy.shard = shard;
    keys.Optional("enviromentType", economy.environmentType);
  }
  keys.Optional("shardInitRetryCount", economy.shardInitRetryCount);
  keys.Optional("instanceId", economy.instanceId);
  // A negative id is stored in instanceId but does not count as present.
  if (economy.instanceId && *economy.instanceId >= 0) economy.instanceIdPresent = true;
  keys.Optional("storageAutoFix", economy.storageAutoFix);
  keys.Optional("shardSyncTimer", economy.shardSyncTimer);
  // A missing host is written as empty and accepted. A host that is refused has already been
  // stored in `economy` when the function returns false.
  for (const auto& [key, host] : {std::pair{"storageHostPrimary", &economy.storageHostPrimary},
                                  std::pair{"storageHostSecondary", &economy.storageHostSecondary}}) {
    *host = keys.Text(key);
    if (!host->empty() && !IsAllowedStorageHost(*host)) {
      error = "[ERROR][Server config] :: Storage host is not a valid https URL.";
      return false;
    }
  }
  keys.Optional("lootHistory", economy.lootHistory);
  config.voiceOverNet = keys.Bool("voiceOverNet", true);
  config.equalModRequired = keys.Bool("equalModRequired", false);
  config.requiredBuild = keys.Int("requiredBuild", 0);
  config.allowedBuild = keys.Int("allowedBuild", 0);
  config.timeAcceleration = keys.Float("serverTimeAcceleration", 0.0f);
  return true;
}

std::optional<ServerStartTime> ParseServerTime(const std::string& text, const std::tm& localNow) {
  if (text.empty()) return std::nullopt;
  ServerStartTime time;
  if (strcasecmp(text.c_str(), "systemtime") == 0) {
    // std::tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 7 become 2024
    // and 8.
    time.year = localNow.tm_year + 1900;
    time.month = localNow.tm_mon + 1;
    time.day = localNow.tm_mday;
    time.hour = localNow.tm_hour;
    time.minute = localNow.tm_min;
    return time;
  }
  // sscanf stops at the first field that does not match and leaves the rest alone: "2020/6" gives
  // 1 June 2020 at 8:30, and a text without a leading number gives the plain defaults.
  std::sscanf(text.c_str(), "%d/%d/%d/%d/%d", &time.year, &time.month, &time.day, &time.hour,
              &time.minute);
  return time;
}

std::optional<TimeStampFormat> ParseTimeStampFormat(const std::string& text) {
  if (strcasecmp(text.c_str(), "none") == 0) return TimeStampFormat::None;
  if (strcasecmp(text.c_str(), "short") == 0) return TimeStampFormat::Short;
  if (strcasecmp(text.c_str(), "full") == 0) return TimeStampFormat::Full;
  return std::nullopt;
}

int32_t ClampMaxFps(int32_t maxFps) {
  // 0 means no limit, so it must leave before the clamp, which would turn it into 10. Other values
  // are clamped: 5 gives 10, 5000 gives 1000.
  if (maxFps == 0) return 0;
  return std::clamp(maxFps, kMinMaxFps, kMaxMaxFps);
}

bool ReadKeptConfig(const ParamFile& file, KeptConfig& config,
                    const std::function<bool()>& startAntiCheat) {
  const KeyReader keys(file);
  config.motdInterval = keys.Float("motdInterval", 5.0f);
  // The loop takes copies, so a line can be cut and moved away. Lines are appended and the limit
  // counts those already in `config`, so the caller should pass a fresh one; of 40 lines the first
  // 32 stay.
  for (std::string line : keys.Texts("motd")) {
    if (config.motd.size() >= kMaxMotdLines) break;
    if (line.size() > kMaxMotdLineLength) line.resize(kMaxMotdLineLength);
    config.motd.push_back(std::move(line));
  }
  config.antiCheat = keys.Bool(kAntiCheatKey, true);
  // An empty function skips the start and reading goes on. When the start fails, the message of
  // the day and the anti-cheat switch are already filled, and the fields below keep their earlier
  // values.
  if (config.antiCheat && startAntiCheat && !startAntiCheat()) return false;
  config.reportingIp = keys.Text("reportingIP");
  config.equalModRequired = keys.Bool("equalModRequired", false);
  config.verifySignatures = keys.Int("verifySignatures", 0);
  config.steamPort = keys.Int("steamPort", 8766);
  config.steamQueryPort = keys.Int("steamQueryPort", 27016);
  config.forceSameBuild = keys.Bool("forceSameBuild", false);
  // Capped at this program's own build, so a larger number written in the file cannot demand a
  // build newer than the server. ReadSessionInitConfig keeps the same key as written.
  config.requiredBuild = std::min(keys.Int("requiredBuild", 0), kProgramBuild);
  config.allowedBuild = keys.Int("allowedBuild", 0);
  config.requiredSecureId = keys.Int("requiredSecureId", 0);
  config.persistent = keys.Bool("persistent", false);
  config.additionalSignedFiles = keys.Texts("additionalSignedFiles");
  config.maxPlayers = std::min(keys.Int("maxPlayers", kDefaultMaxPlayers), kMaxServerPlayers);
  if (keys.Has("timeStampFormat")) {
    // An unknown word gives an empty optional, the same result as a missing key in a fresh config.
    config.timeStampFormat = ParseTimeStampFormat(keys.Text("timeStampFormat"));
  }
  config.disable3rdPerson = keys.Int("disable3rdPerson", 0);
  config.disableCrosshair = keys.Int("disableCrosshair", 0);
  config.serverTime = Lower(keys.Text("serverTime"));
  config.serverTimePersistent = keys.Int("serverTimePersistent", 0);
  config.serverTimeAcceleration = keys.Float("serverTimeAcceleration", 0.0f);
  config.loginQueueConcurrentPlayers = keys.Int("loginQueueConcurrentPlayers", 0);
  config.loginQueueMaxPlayers = keys.Int("loginQueueMaxPlayers", 0);
  // The literal equals kFrameListUpdateStrategy, the default in KeptConfig; the two must change
  // together.
  config.updateStrategyVersion = keys.Int("updateStrategyVersion", 3);
  config.disablePublisherBanKick = keys.Bool("disablePublisherBanKick", false);
  config.showPlayerStatus = keys.Bool("showPlayerStatus", false);
  config.logAverageFps = keys.Int("logAverageFps", -1);
  config.logMemory = keys.Int("logMemory", -1);
  config.logPlayers = keys.Int("logPlayers", -1);
  config.maxFps = keys.Int("maxFps", kDefaultMaxFps);
  // The written value is still in config.maxFps while the line is logged, so the log shows both
  // the number from the file and the one used.
  if (const int32_t clamped = ClampMaxFps(config.maxFps); clamped != config.maxFps) {
    LstF("Server configuration: maxFps = %d is outside %d..%d; %d is used", config.maxFps,
         kMinMaxFps, kMaxMaxFps, clamped);
    config.maxFps = clamped;
  }
  config.disableVac = keys.Bool("disableVAC", false);
  config.allowUnauthenticatedPlayers = keys.Bool("allowUnauthenticatedPlayers", false);
  config.localClients = keys.Texts("localClient");
  return true;
}

std::string ReadServerEventText(const ParamFile& file, const char* eventName) {
  return KeyReader(file).Text(eventName);
}
