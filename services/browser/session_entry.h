#pragma once
// One listed server in the game client's browser, keyed by its address text.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SessionEntry {
  std::string address;
  uint32_t ipv4 = 0;
  uint16_t connectionPort = 0;
  uint16_t queryPort = 0;
  uint64_t platformId = 0;
  std::string name;
  int32_t versionMajor = 0;
  int32_t versionMinor = 0;
  bool password = false;
  // Set by the browser's screens; an entry with any of them sorts apart.
  std::array<bool, 3> markers{};
  std::string map;
  std::string gameDescription;
  int32_t ping = 0;
  int32_t players = 0;
  int32_t maxPlayers = 0;
  std::vector<uint64_t> friends;
  bool favorite = false;
  bool thirdPersonDisabled = false;
  bool external = false;
  bool privateHive = false;
  std::string shard;
  int32_t loginQueueLength = 0;
  float timeAcceleration = 0.0f;
  std::string serverTime;
  int32_t requiredBuild = 0;
  int32_t allowedBuild = 0;
  // A text and a number the browser's screens show in columns 2 and 4.
  std::string screenText;
  int32_t screenNumber = 0;

  bool Marked() const { return markers[0] || markers[1] || markers[2]; }
};
