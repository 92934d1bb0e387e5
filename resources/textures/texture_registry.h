#pragma once
// The resource manager's textures: every registered texture by name, so
// that a second request for a name shares the texture; the four 1x1
// placeholders a texture shows while it loads; unreferenced textures kept
// until memory is wanted; flushing back to the placeholder, with a new
// load on the next use; and the reload a texture detail change asks for.
//
// Locks: the textures lock guards the map, the placeholders and the
// unreferenced bytes; the flush-list lock the list of asynchronously
// loaded textures. Both are recursive: a texture that goes while one is
// held leaves the map and the list itself.
//
// Names come from data files and scripts: a name the resource manager
// would not open, or without an extension, is refused and never
// registered.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/textures/zrn_texture.h"

namespace zrn {

class IResourceManager;
class VFile;

// The material system's cached 1x1 colour textures; cube placeholders are
// made from them. The stand-in has none.
class ColorTextureSource {
 public:
  virtual ~ColorTextureSource() = default;
  virtual TextureRef GetColorTexture(const float (&colour)[4], uint32_t flags);
};

class TextureRegistry {
 public:
  struct PlaceholderKind {
    const char* name;
    int32_t type;
    uint8_t b, g, r, a;
  };
  static constexpr std::array<PlaceholderKind, 4> kPlaceholders{{
      {"AlbedoMapPlaceHolder", kTextureTypeAlbedo, 127, 127, 127, 0},
      {"NormalMapPlaceHolder", kTextureTypeNormal, 255, 127, 127, 255},
      {"NormalDXTMapPlaceHolder", kTextureTypeNormalDXT, 0, 127, 0, 127},
      {"BlackMapPlaceHolder", kTextureTypeDefault, 0, 0, 0, 0},
  }};
  static constexpr size_t kMaxLoggedName = 300;

  // Makes the placeholders when there is a device.
  TextureRegistry(IResourceManager& manager, TextureDevice& renderer);
  // Detaches the textures still referenced and deletes the others.
  ~TextureRegistry();
  TextureRegistry(const TextureRegistry&) = delete;
  TextureRegistry& operator=(const TextureRegistry&) = delete;

  TextureDevice& Renderer() const { return renderer_; }
  void SetColorTextureSource(ColorTextureSource* source);

  // The shared texture of the name with one new reference, or null: the
  // name is bad, the file cannot be opened or the load fails.
  TextureRef GetTexture(const char* name, uint32_t flags, int32_t type, int32_t priority);
  TextureRef FindTexture(const ResourceName& name);
  // False for a texture already registered here, one without a good name
  // (an extension, and one the manager would open), or a name another
  // texture holds.
  bool RegisterTexture(Texture& texture);
  bool UnregisterTexture(Texture& texture);
  // A texture of the name showing the placeholder of its type (for a cube,
  // the material system's colour texture). Without one: a texture of that
  // name without device objects, still flagged TEXFLAG_PLACEHOLDER.
  TextureRef CreatePlaceholderTexture(const ResourceName& name, uint32_t flags, int32_t type);
  bool ReloadTexture(Texture& texture);
  void AddFlushTexture(Texture& texture);
  void RemoveFlushTexture(Texture& texture);

  // A detail change: every registered file texture but procedural and
  // single-mip ones is marked for reloading.
  void MarkForReload();
  // The manager's Update: reloads what is marked.
  void ReloadPending();

  // ---- what textures ask of the registry ----
  int32_t ReleaseLast(Texture& texture);
  // When nothing references the texture, releases it; its size, else 0.
  uint64_t DropIfUnreferenced(Texture& texture);
  // Every unreferenced registered texture, when the textures lock is free;
  // the bytes dropped.
  uint64_t DropUnreferenced();
  // Swaps a placeholder in; the size given back (0 when not flushed).
  uint64_t FlushToPlaceholder(Texture& texture);
  // Queues a load of the texture's file (a touch after a flush).
  void QueueLoad(Texture& texture, uint32_t extraMips);
  // The texture goes: out of the map and the flush list.
  void Forget(Texture& texture);

  // The flush candidates: listed textures with no pending request, each
  // with its last use, priority and size; false when the list is busy.
  struct FlushCandidate {
    Texture* texture;
    uint32_t lastUsedFrame;
    int32_t priority;
    uint64_t size;
  };
  bool TryFlushCandidates(std::vector<FlushCandidate>& out);
  // Held around a walk over candidates, so none goes meanwhile.
  std::recursive_mutex& FlushListLock() { return flushLock_; }

  size_t Count() const;
  size_t FlushListCount() const;
  int64_t UnreferencedBytes() const;
  Texture* Placeholder(int32_t type) const;
  bool ReloadPendingFlag() const;
  // Reports the textures still referenced and drops them all.
  void ReportAndDropAll();

 private:
  static size_t PlaceholderIndex(int32_t type);
  static bool IsGoodName(const char* name);
  static std::string Key(const ResourceName& name);
  TextureRef Create(const ResourceName& name, uint32_t flags, int32_t type, int32_t priority);
  TextureRef LoadNow(const ResourceName& name, uint32_t flags);
  // Shows a placeholder in the texture, keeping it asynchronous.
  void ShowPlaceholder(Texture& texture);
  void TakeFileId(Texture& texture, VFile& file);
  void OnZeroCount(Texture& texture);

  IResourceManager& manager_;
  TextureDevice& renderer_;
  ColorTextureSource noColours_;
  ColorTextureSource* colours_ = &noColours_;
  mutable std::recursive_mutex lock_;
  mutable std::recursive_mutex flushLock_;
  std::unordered_map<std::string, Texture*> textures_;
  std::vector<Texture*> flushList_;
  std::array<TextureRef, 4> placeholders_;
  int64_t unreferencedBytes_ = 0;
  bool reloadPending_ = false;
};

}  // namespace zrn
