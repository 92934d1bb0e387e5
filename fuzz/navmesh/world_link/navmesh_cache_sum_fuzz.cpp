// Feeds arbitrary bytes as the cache's sidecar ("<world>.nm.sum", read back
// from the profile folder, where anyone may have edited it): a sidecar that
// parses must be the exact text the server writes, and the cache check must
// give a verdict for any sidecar and mesh bytes. The bytes after the first
// NUL, if any, stand for the cached mesh; the whole input also stands for a
// world class name, whose cache files must stay inside the profile folder.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "navmesh/world_link/navmesh_cache.h"

namespace navmesh_cache_sum_fuzz {

namespace {

constexpr std::string_view kProfile = "/profile";

void CheckCachePaths(std::string_view name) {
  const std::optional<NavMeshCacheFiles> files = NavMeshCachePaths(kProfile, name);
  if (!files.has_value()) return;
  const std::string_view inside = std::string_view(files->mesh).substr(kProfile.size());
  if (files->mesh.compare(0, kProfile.size(), kProfile) != 0) __builtin_trap();
  if (inside.find("..") != std::string_view::npos || inside.find('\\') != std::string_view::npos) __builtin_trap();
  // Exactly "/navmesh/<name>.nm": no further folder.
  if (inside.rfind('/') != std::string_view::npos && inside.rfind('/') != std::strlen("/navmesh")) __builtin_trap();
  if (files->sum != files->mesh + ".sum") __builtin_trap();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(navmesh_cache_sum_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  const size_t split = whole.find('\0');
  const std::string sumText(whole.substr(0, split));
  const std::optional<NavMeshCacheSum> sum = ParseNavMeshCacheSum(sumText);
  if (sum.has_value() && NavMeshCacheSumText(*sum) != sumText) __builtin_trap();

  std::vector<unsigned char> mesh;
  if (split != std::string_view::npos) mesh.assign(data + split + 1, data + size);
  const uint32_t worldHash = sum.has_value() ? sum->worldHash : 0;
  const NavMeshCacheVerdict verdict = CheckNavMeshCache(mesh, sumText, worldHash);
  const bool crcMatches = sum.has_value() && sum->meshCrc == NavMeshCacheCrc(mesh.data(), mesh.size());
  if ((verdict == NavMeshCacheVerdict::kUsable) != crcMatches) __builtin_trap();
  if (NavMeshCacheVerdictText(verdict)[0] == '\0') __builtin_trap();
  if (CheckNavMeshCache(std::nullopt, sumText, worldHash) != NavMeshCacheVerdict::kMissing) __builtin_trap();
  if (CheckNavMeshCache(mesh, std::nullopt, worldHash) != NavMeshCacheVerdict::kNoChecksum)
    __builtin_trap();

  CheckCachePaths(whole);
  return 0;
}

}  // namespace navmesh_cache_sum_fuzz
