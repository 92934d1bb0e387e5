#include "network/server/economy_settings.h"

#include <cctype>

#include "app/app_links.h"
#include "network/server/economy_players.h"
#include "network/server/game_services.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAsciiAlphaNumeric(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHostCharacter(char c) {
  return IsAsciiAlphaNumeric(c) || c == '.' || c == '-';
}

}  // namespace

bool IsAllowedStorageHost(std::string_view url) {
  constexpr std::string_view kSecure = "https://";
  constexpr std::string_view kLoopback = "http://127.0.0.1";
  for (const char c : url) {
    // Without the cast, a byte above 0x7F would be negative where char is signed and be refused
    // here as a blank.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  }
  if (url.empty() || url.back() != '/') return false;
  std::string_view rest;
  if (url.starts_with(kSecure)) {
    rest = url.substr(kSecure.size());
    const size_t hostEnd = rest.find_first_of(":/");
    const std::string_view host = rest.substr(0, hostEnd);
    // A URL that is only the scheme ends in a slash too, and is caught here by its empty host.
    if (host.empty()) return false;
    for (const char c : host) {
      if (!IsHostCharacter(c)) return false;
    }
    rest.remove_prefix(host.size());
  } else if (url.starts_with(kLoopback)) {
    // What follows the loopback text must be a port or a slash, so a longer host name that merely
    // begins with it leaves a rest such as ".x/" and fails at the end.
    rest = url.substr(kLoopback.size());
  } else {
    return false;
  }
  if (rest.starts_with(':')) {
    rest.remove_prefix(1);
    size_t digits = 0;
    while (digits < rest.size() && IsDigit(rest[digits])) ++digits;
    // A colon needs one to five digits after it; anything else before the path fails the slash
    // test below.
    if (digits == 0 || digits > 5) return false;
    rest.remove_prefix(digits);
  }
  return rest.starts_with('/') && rest.find('@') == std::string_view::npos;
}

std::string StorageHostForLog(std::string_view url) {
  const size_t scheme = url.find("://");
  const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
  const size_t pathStart = url.find('/', start);
  const size_t at = url.substr(0, pathStart).rfind('@');
  if (at == std::string_view::npos || at < start) return std::string(url);
  return std::string(url.substr(0, start)) + "***" + std::string(url.substr(at));
}

ShardId ValidateShardId(const std::string& text) {
  ShardId shard;
  // "042" becomes kPrivate and "142" kPrivateOne, while "242" matches no branch and stays kInvalid
  // with an empty text.
  if (text.size() == 3 && (text[0] == '0' || text[0] == '1') && IsDigit(text[1]) &&
      IsDigit(text[2])) {
    std::copy(text.begin(), text.end(), shard.text.begin());
    shard.kind = text[0] == '0' ? ShardId::kPrivate : ShardId::kPrivateOne;
  } else if (text.size() == 6) {
    for (size_t i = 0; i < text.size(); ++i) {
      // A fresh record is returned because the text may already hold the characters before the bad
      // one.
      if (!IsAsciiAlphaNumeric(text[i])) return ShardId{};
      // "ab12cd" is kept as "AB12CD"; the seventh character stays zero, which Text() needs to find
      // the end.
      shard.text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    }
    shard.kind = ShardId::kPublic;
  }
  return shard;
}

void ParseShardId(ShardId& target, const std::string& text) {
  target = ValidateShardId(text);
}

EconomySettings& TheEconomySettings() {
  static EconomySettings settings;
  return settings;
}

namespace {

class StandInEconomyPlayerTable final : public IEconomyPlayers {
 public:
  void AddPlayer(int32_t) override { ReportMissingStep("Track a player for the economy"); }
  void RemovePlayer(int32_t) override { ReportMissingStep("Track a player for the economy"); }
};

}  // namespace

IEconomyPlayers& StandInEconomyPlayers() {
  static StandInEconomyPlayerTable players;
  return players;
}

IEconomyPlayers& ServerGameServices::EconomyPlayers() const {
  return economyPlayers ? *economyPlayers : StandInEconomyPlayers();
}
