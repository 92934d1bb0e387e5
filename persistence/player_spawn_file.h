#pragma once
// The binary file a spawn set is kept in (the mission's cache
// "spawnpoints_players.bin", or any file a script names): version 1, the
// 16-bit length of "BINARIZED_SPAWNPOINT_EXPORT" and the text, the count 6
// and the first six spawn parameters, then the areas (score RMS, threshold
// index, point count, the points' x, y, z and their scores), all little-
// endian. Files are written whole or not at all; the old file stays when a
// write fails.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/player_spawn_set.h"

inline constexpr const char* kPlayerSpawnCacheFile = "spawnpoints_players.bin";
inline constexpr int32_t kPlayerSpawnFileVersion = 1;
inline constexpr std::string_view kPlayerSpawnFileMagic = "BINARIZED_SPAWNPOINT_EXPORT";
// The longest file read.
inline constexpr uint64_t kMaxPlayerSpawnFileBytes = 256ull << 20;

std::vector<uint8_t> EncodePlayerSpawnSet(const PlayerSpawnSet& set);
// Reads the bytes into the set: its first six spawn parameters and the
// areas, appended. A file of another version or format, one whose counts
// do not fit the bytes left, or one holding a number that is not finite
// adds nothing and writes why to the report log, naming the file as shown;
// false then.
bool ParsePlayerSpawnData(std::span<const uint8_t> bytes, PlayerSpawnSet& set,
                          std::string_view shown = {});

// Writes the set to the engine path (a mission path included); false, with
// one line, when the file could not be created or written.
bool WritePlayerSpawnFile(const PlayerSpawnSet& set, std::string_view path);
// Writes the set to the mission folder's "spawnpoints_players.bin",
// making the folder first.
bool SavePlayerSpawnCache(const PlayerSpawnSet& set);
// Reads the file at the engine path into the set; false only when it
// cannot be opened (a refused content leaves the set as it was).
bool LoadPlayerSpawnFile(PlayerSpawnSet& set, std::string_view path);
// The same, first keeping the path as the set's file name.
bool LoadNamedPlayerSpawnFile(PlayerSpawnSet& set, std::string_view path);
