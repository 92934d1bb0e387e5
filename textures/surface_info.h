#pragma once
// What a surface says of the ground or face it covers: how rough and dusty
// it is, its sounds and impact effect, how well it hides a person, how
// shots pass through it, whether it is water or stairs, the clutter that
// grows on it and the physics material collisions with it use. Surfaces
// come from "CfgSurfaces" or from a surface file; the texture bank keeps
// one per class and hands each texture the one its file name matches.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"

class ParamEntry;
class ITextureSource;
namespace zrn {
class PhysicsManager;
class PhysicsMaterial;
}  // namespace zrn

// One kind of clutter that grows on a surface: its cumulative probability,
// the clutter type's name and its index in the world's clutter table (-1
// until resolved).
struct SurfaceClutter {
  float probability = 0;
  InternedString name;
  int32_t index = -1;
};

// The kinds of ground the footsteps and wheels tell apart.
enum class SurfaceKind : int32_t { Grass = 0, Rock = 1, Sand = 2, Mud = 3, Gravel = 4, Asphalt = 5 };
constexpr int kSurfaceKindCount = 6;

// A copy of the first levels of a texture kept for reading on the
// processor (a height map), each in its file's format (palette levels as
// ARGB1555); a level the source cannot give stays zero.
class TextureSampler {
 public:
  static constexpr int kMaxLevels = 6;
  struct Level {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t pitch = 0;
    int32_t sourceFormat = 0;
    int32_t format = 0;
    std::vector<uint8_t> bytes;
  };

  explicit TextureSampler(const char* textureName);
  ~TextureSampler();
  TextureSampler(const TextureSampler&) = delete;
  TextureSampler& operator=(const TextureSampler&) = delete;

  bool Empty() const { return levels_.empty(); }
  const std::vector<Level>& Levels() const { return levels_; }

 private:
  std::unique_ptr<ITextureSource> source_;
  std::vector<Level> levels_;
};

// Counted: the registry holds every surface, materials hold theirs.
class SurfaceInfo : public RefCount {
 public:
  // The default surface's values.
  SurfaceInfo() = default;
  // A "#name" reads "CfgSurfaces" >> name, any other name the surface file
  // of that name; what cannot be read keeps the defaults.
  explicit SurfaceInfo(const char* name);
  SurfaceInfo(const SurfaceInfo&) = delete;
  SurfaceInfo& operator=(const SurfaceInfo&) = delete;
  SurfaceInfo(SurfaceInfo&&) = default;
  SurfaceInfo& operator=(SurfaceInfo&&) = default;

  // Reads the keys of a surface class over the present values.
  void Load(const ParamEntry& surfaceClass);
  // Sets the physics material of the name (see SurfacePhysicsMaterial);
  // nothing before the engine and its physics manager exist. The
  // constructor binds a surface by its own name.
  void BindPhysicsMaterial(const char* bindName);
  void BindPhysicsMaterial(zrn::PhysicsManager& manager, const char* bindName);

  // The configured class's wildcards: `files` matches a texture's base
  // name, `pattern` its whole name (a class with a pattern has no files).
  RString files;
  RString pattern;
  // "#" and the lower-cased class name, or the surface file's path.
  RString name;
  RString entryName;
  float rough = 0;
  float dust = 0;
  // How much a metre of it resists a shot: 1 000 000 over the configured
  // penetrability (fire stops once the sum over the parts met reaches
  // 200); 0 when not configured, and nothing goes through.
  float penetrationFactor = 0;
  // How thick a part of it counts at most, twice this, in metres; -1 for a
  // configured surface that names none, 0 for the default (both: as met).
  float thickness = 0;
  bool isWater = false;
  bool isStairs = false;
  RString soundEnviron;
  // What a hit on it is called (the ammunition's effects by impact name)
  // and the kind of its hit sounds, 0 (none) to 13.
  std::string impact;
  int32_t impactIndex = 0;
  std::vector<SurfaceClutter> clutter;
  std::shared_ptr<TextureSampler> heightMap;
  // One weight per kind: all 0, or the kind its sound environment names 1.
  std::array<float, kSurfaceKindCount> kindWeights{};
  float audibility = 1;
  float visibleStand = 1;
  float visibleKneel = 1;
  float visibleProne = 1;
  float visibleDown = 1;
  float terrainClutterFactor = 0;
  // The physics layer's material; not owned (the physics manager keeps
  // the materials it registers). Null until bound.
  zrn::PhysicsMaterial* physicsMaterial = nullptr;

  // Every clutter entry unresolved again.
  void ResetClutterIndices();

 private:
  void ReadClutter(const ParamEntry& surfaceClass, const char* character);
  void ReadHitSound(const ParamEntry& soundHit);
};

// The kind of hit sound a "soundHit" text names (compared lower-cased);
// 0 for any other text.
int32_t HitSoundTypeOf(const char* text);
// The kind weights a sound environment gives.
std::array<float, kSurfaceKindCount> SurfaceKindWeights(const char* soundEnviron);
// Whether a texture's base name matches a surface's `files`: "?" any one
// character, "*" the rest, case-sensitive; a `files` six characters longer
// than the name and ending in six "?" also matches without them.
bool MatchSurfaceFiles(const char* name, const char* files);

// The surfaces the texture bank holds; they are listed while they live.
class SurfaceList {
 public:
  void Add(SurfaceInfo& surface);
  void Remove(const SurfaceInfo& surface);
  void ForEach(const std::function<void(SurfaceInfo&)>& visit);

 private:
  std::mutex lock_;
  std::vector<SurfaceInfo*> surfaces_;
};

SurfaceList& TextureBankSurfaces();

// The surface of ground whose texture names none.
const SurfaceInfo& DefaultSurface();

// The texture bank's surfaces: one per class of "CfgSurfaces" and every
// one named later. A surface keeps its address for the registry's life,
// since textures point at theirs.
class SurfaceRegistry {
 public:
  // The list of the bank's surfaces is made first, so that it outlives
  // every registry (a registry leaves it as it goes).
  SurfaceRegistry() { TextureBankSurfaces(); }
  ~SurfaceRegistry();
  SurfaceRegistry(const SurfaceRegistry&) = delete;
  SurfaceRegistry& operator=(const SurfaceRegistry&) = delete;

  // Adds a surface of every class of "CfgSurfaces", in configuration order;
  // a class read before is read again in place.
  void InitFromConfig();
  // The registered surface of the name (compared without regard to case),
  // else a new one of that name.
  SurfaceInfo& NewSurfaceInfo(const char* name);
  // The surface a texture's file name matches: a `pattern` against the
  // whole name first, then `files` against the base name (after the last
  // "\", without its extension), then `files` against "material/default";
  // else the default surface.
  const SurfaceInfo& GetSurfaceInfo(const char* textureName) const;
  void ForEach(const std::function<void(SurfaceInfo&)>& visit);
  size_t Count() const;

 private:
  SurfaceInfo* FindLocked(const char* name) const;
  SurfaceInfo& AppendLocked(std::unique_ptr<SurfaceInfo> surface);
  const SurfaceInfo* MatchFilesLocked(const char* baseName) const;

  mutable std::mutex lock_;
  std::vector<Ref<SurfaceInfo>> surfaces_;
};
