#pragma once
// The world's navigation mesh kept in the profile folder once built:
// "<profile>/navmesh/<world>.nm" in the mesh file's own format, beside
// "<world>.nm.sum", which holds the CRC-32 of that file and the hash of the
// world file it was built from. A cache is used only when both match.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct NavMeshCacheFiles {
  std::string mesh;
  std::string sum;
};

// The cache's two files for the world's class name (lower-cased), or none
// when the profile folder is unknown or the name could reach outside the
// folder: a name is letters, digits, '_' and '-' only.
std::optional<NavMeshCacheFiles> NavMeshCachePaths(std::string_view profileFolder, std::string_view worldClassName);

struct NavMeshCacheSum {
  uint32_t meshCrc = 0;
  uint32_t worldHash = 0;
};

std::string NavMeshCacheSumText(const NavMeshCacheSum& sum);
// None for a text that is not a sidecar.
std::optional<NavMeshCacheSum> ParseNavMeshCacheSum(std::string_view text);

// Whether the cached bytes can be used, and if not why (for the report line).
// A cache over the size cap is refused by its size before it is read.
enum class NavMeshCacheVerdict {
  kUsable,
  kMissing,
  kTooLarge,
  kNoChecksum,
  kDamaged,
  kWorldChanged
};
NavMeshCacheVerdict CheckNavMeshCache(const std::optional<std::vector<unsigned char>>& mesh,
                                      const std::optional<std::string>& sumText, uint32_t worldHash);
const char* NavMeshCacheVerdictText(NavMeshCacheVerdict verdict);

// The 32-bit CRC of the bytes.
uint32_t NavMeshCacheCrc(const unsigned char* data, size_t size);
