#pragma once
// The economy and storage settings the server configuration fills; the
// economy and the storage back end read them once they exist.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The shard record: up to six characters, a terminating zero and its kind.
struct ShardId {
  // kPrivate and kPrivateOne: three characters, "0" or "1" and two digits;
  // kPublic: six letters and digits, kept in upper case.
  enum Kind : uint8_t { kPrivate = 0, kPrivateOne = 1, kPublic = 2, kInvalid = 3 };
  std::array<char, 7> text{};
  uint8_t kind = kInvalid;

  std::string Text() const { return text.data(); }
};

// The kind and text of a shard id; kInvalid and an empty text for a refused
// one. The one rule for every place a shard id is given.
ShardId ValidateShardId(const std::string& text);
// Stores the shard id of text into target (empty, kInvalid when refused).
void ParseShardId(ShardId& target, const std::string& text);

// A storage back end's host as the server may address it: an absolute
// https URL ending in "/", or plain http to 127.0.0.1 only; no user
// information, blanks or control characters. The one rule for the configured
// hosts, a script-given host and the hosts the back end's environment names.
bool IsAllowedStorageHost(std::string_view url);
// The URL for a log line: any user information replaced by "***".
std::string StorageHostForLog(std::string_view url);

struct EconomySettings {
  std::string serverName;
  ShardId shard;
  std::optional<std::string> environmentType;
  std::optional<int32_t> shardInitRetryCount;
  std::optional<int32_t> instanceId;
  bool instanceIdPresent = false;
  std::optional<bool> storageAutoFix;
  std::optional<int32_t> shardSyncTimer;
  // The environment service of the storage back end (an empty key: that
  // phase is skipped). No host is built in.
  std::string storageHostPrimary;
  std::string storageHostSecondary;
  std::optional<int32_t> lootHistory;
  // Cleared when the back end ends the server: no new player may join.
  bool playerConnectEnabled = true;
};

// The process's economy settings.
EconomySettings& TheEconomySettings();
