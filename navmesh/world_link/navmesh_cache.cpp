/*
 * Names the two files of a world's cached navigation mesh, writes and parses the checksum text,
 * and judges whether loaded cache contents fit the current world. It works on strings and bytes
 * only and opens no file itself.
 */
#include "navmesh/world_link/navmesh_cache.h"

#include <cctype>
#include <cstdio>

#include "core/name_hash_crc.h"

namespace {

// A world class name longer than this names no cache file.
constexpr size_t kMaxCacheNameLength = 64;

// Dots and slashes are refused, so a class name cannot add folders to the path. The cast is needed
// because isalnum is undefined for negative char values.
bool IsCacheNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

}  // namespace

std::optional<NavMeshCacheFiles> NavMeshCachePaths(std::string_view profileFolder, std::string_view worldClassName) {
  if (profileFolder.empty() || worldClassName.empty() || worldClassName.size() > kMaxCacheNameLength) {
    return std::nullopt;
  }
  std::string name;
  for (const char c : worldClassName) {
    // One refused character rejects the whole name. Names that differ only in case share a cache
    // file.
    if (!IsCacheNameCharacter(c)) return std::nullopt;
    name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  std::string folder(profileFolder);
  if (folder.back() != '/') folder.push_back('/');
  NavMeshCacheFiles files;
  // Folder "p" and class "Main_1" give "p/navmesh/main_1.nm", with ".sum" added for the checksum
  // file.
  files.mesh = folder + "navmesh/" + name + ".nm";
  files.sum = files.mesh + ".sum";
  return files;
}

std::string NavMeshCacheSumText(const NavMeshCacheSum& sum) {
  // Each line takes 15 characters, so the 30 of them and the terminator fit.
  char text[64];
  std::snprintf(text, sizeof(text), "crc32 %08x\nworld %08x\n", sum.meshCrc, sum.worldHash);
  return text;
}

std::optional<NavMeshCacheSum> ParseNavMeshCacheSum(std::string_view text) {
  if (text.size() > 64) return std::nullopt;
  const std::string copy(text);
  NavMeshCacheSum sum;
  char end = 0;
  if (std::sscanf(copy.c_str(), "crc32 %8x\nworld %8x%c", &sum.meshCrc, &sum.worldHash, &end) != 3 || end != '\n') {
    return std::nullopt;
  }
  // sscanf also accepts short numbers, capital hex digits, other whitespace and trailing text.
  // Writing the values out again and comparing leaves one accepted spelling.
  if (NavMeshCacheSumText(sum) != copy) return std::nullopt;
  return sum;
}

uint32_t NavMeshCacheCrc(const unsigned char* data, size_t size) {
  return data != nullptr ? DatagramCrc32(data, size) : DatagramCrc32("", 0);
}

NavMeshCacheVerdict CheckNavMeshCache(const std::optional<std::vector<unsigned char>>& mesh,
                                      const std::optional<std::string>& sumText, uint32_t worldHash) {
  if (!mesh.has_value()) return NavMeshCacheVerdict::kMissing;
  if (!sumText.has_value()) return NavMeshCacheVerdict::kNoChecksum;
  const std::optional<NavMeshCacheSum> sum = sumText.has_value() ? ParseNavMeshCacheSum(*sumText) : std::nullopt;
  // The world hash is compared only after the text parsed and the mesh matched its checksum, so a
  // damaged cache is reported as damaged even if the world changed too.
  if (!sum.has_value() || sum->meshCrc != NavMeshCacheCrc(mesh->data(), mesh->size())) {
    return NavMeshCacheVerdict::kDamaged;
  }
  if (sum->worldHash != worldHash) return NavMeshCacheVerdict::kWorldChanged;
  return NavMeshCacheVerdict::kUsable;
}

const char* NavMeshCacheVerdictText(NavMeshCacheVerdict verdict) {
  switch (verdict) {
    case NavMeshCacheVerdict::kUsable:
      return "usable";
    case NavMeshCacheVerdict::kMissing:
      return "there is no cached mesh";
    case NavMeshCacheVerdict::kTooLarge:
      return "the cached mesh is larger than any mesh file";
    case NavMeshCacheVerdict::kNoChecksum:
      return "the cached mesh has no checksum";
    case NavMeshCacheVerdict::kDamaged:
      return "the cached mesh is damaged";
    case NavMeshCacheVerdict::kWorldChanged:
      return "the world changed since the cached mesh was built";
  }
  // Reached only by a value that is none of the cases above.
  return "";
}
