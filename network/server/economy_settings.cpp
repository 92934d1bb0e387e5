#include "network/server/economy_settings.h"

#include <cctype>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAsciiAlphaNumeric(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

ShardId ValidateShardId(const std::string& text) {
  ShardId shard;
  if (text.size() == 3 && (text[0] == '0' || text[0] == '1') && IsDigit(text[1]) &&
      IsDigit(text[2])) {
    std::copy(text.begin(), text.end(), shard.text.begin());
    shard.kind = text[0] == '0' ? ShardId::kPrivate : ShardId::kPrivateOne;
  } else if (text.size() == 6) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (!IsAsciiAlphaNumeric(text[i])) return ShardId{};
      shard.text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    }
    shard.kind = ShardId::kPublic;
  }
  return shard;
}

void ParseShardId(ShardId& target, const std::string& text) { target = ValidateShardId(text); }

EconomySettings& TheEconomySettings() {
  static EconomySettings settings;
  return settings;
}
