#pragma once
// Textures as the models and the drawing engine see them. The dedicated
// server never decodes a texture: a texture is a named object whose size,
// format and colours come from its source file on demand, and which never
// holds pixels. The texture bank hands out one shared object per
// lower-cased file name; a texture nobody holds waits in the bank's cache
// ("TexCache") until the same name is loaded again or memory is wanted.
// Numbered file names (data\fire.03.paa) load as frames of one animation.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/containers/framed_idle_list.h"
#include "core/containers/intrusive_push_stack.h"
#include "core/links/link_bidir_frame_store.h"
#include "core/links/llink.h"
#include "core/math/color.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "textures/pac_level.h"
#include "textures/surface_info.h"

class AbstractTextBank;
class AnimatedTexture;
class TextBankDummy;
class ITextureSource;

// A texture is listed in its bank's cache through its frame-store link and
// queued for the drawing engine through its stack entry.
class Texture : public RemoveLLinks,
                public LinkBidirWithFrameStoreT<FrameStoreTraits>,
                public IntrusiveStackEntry {
 public:
  // What a texture counts in the cache.
  static constexpr uint64_t kMemorySize = 144;

  explicit Texture(RString name) : name_(std::move(name)) {}
  // A queued texture leaves its bank's request queue first.
  ~Texture() override;

  const RString& GetName() const { return name_; }

  virtual bool HasAlpha() const { return false; }
  virtual bool IsTransparent() const { return false; }
  virtual Color AverageColor() const { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
  // The first frame of the animation this texture is a frame of; null
  // when it is not animated.
  virtual Texture* AnimatedParent() const;
  AnimatedTexture* Animation() const { return animation_; }
  // The frames of the animation this texture belongs to, in order: one,
  // the texture itself, when it is not animated.
  virtual int32_t FrameCount() const;
  virtual Texture* Frame(int32_t index);
  // The frame of the index when its data is loaded, else the nearest
  // loaded frame (the first of equally near ones), else the frame itself;
  // the texture itself when not animated.
  Texture* ReadyFrame(int32_t index);
  // Asks the bank for a level of the frame of the index; true when the
  // level it answers is not above the one asked (always when not animated).
  bool RequestFrameLevel(int32_t index, int32_t level);
  // The mip levels the texture's source offers; none without a source.
  virtual int32_t LevelCount() const { return 0; }
  virtual uint64_t MemorySize() const { return kMemorySize; }
  // How the drawing engine keeps the texture (3: a UI image); nothing to
  // keep on a server.
  virtual void SetUsageKind(int32_t kind) {}
  // Whether the texture is ready at the level a texel-area scale and an
  // area ask for (a scale of 0 or less: the whole texture). The server's
  // textures answer ready: nothing waits for pixels there.
  virtual bool ReadyForArea(float scale, float area, bool flag) { return true; }
  // Texture-use requests from any thread preparing drawing: the finest
  // detail (area / scale) any user needs is raised lock-free and the
  // texture is queued once in the process's bank for it to serve. A scale
  // of 0 or below asks the full resolution.
  void RequestForDraw(float scale, float area, uint8_t flags);
  void RequestForPreload(float scale, float area, uint8_t flags);
  // Asks the full resolution (remembered when forced); true when the top
  // detail is already loaded.
  bool RequestTopLevel(bool force);
  // Asks for preloading at the area scaled by the render camera's pixel
  // area factor (which the caller, above this layer, passes); out (when
  // given) only falls, to the fraction of the asked detail that is loaded.
  // True when the loaded detail suffices or is the top.
  bool PreloadForArea(float scale, float area, uint8_t flags, float pixelAreaFactor, float* out);
  // As PreloadForArea for a texture that IsReady (a scale of 0 or below
  // asks the top level); a texture that is not ready, or a top level not
  // loaded, sets out to 0 and answers false.
  bool Preload(float scale, float area, uint8_t flags, float pixelAreaFactor, float* out);
  // Whether the texture's header is known, so that requests can be served.
  virtual bool IsReady() const { return true; }
  // Reads the header now.
  virtual void MakeReady() {}
  float DrawNeed() const { return drawNeed_.load(std::memory_order_relaxed); }
  float PreloadNeed() const { return preloadNeed_.load(std::memory_order_relaxed); }
  bool TopLevelWanted() const { return topLevelWanted_.load(std::memory_order_relaxed); }
  uint8_t RequestFlags() const { return requestFlags_.load(std::memory_order_relaxed); }
  float RequestedDistance() const { return requestedDistance_.load(std::memory_order_relaxed); }
  // The detail the loaded levels give and that of the largest level, kept
  // by the bank.
  float LoadedDetail() const { return loadedDetail_; }
  float TopDetail() const { return topDetail_; }
  void SetDetails(float loaded, float top) {
    loadedDetail_ = loaded;
    topDetail_ = top;
  }

  // Whether the texture waits in its bank's request queue.
  bool IsQueued() const { return queued_.load(std::memory_order_acquire) != 0; }
  virtual int32_t Width() const { return 0; }
  virtual int32_t Height() const { return 0; }
  virtual int32_t PixelFormat() const { return 0; }
  // The flag the texture's source file carries; the texel densities of a
  // material's later stages note the textures that lack it. Without a source
  // nothing is carried.
  virtual bool SourceFlag() const { return false; }
  // Drawing priority of the texture's mipmaps; nothing to keep on a server.
  virtual void SetUsageClass(int32_t usageClass) {}
  // The usage class of what the texture holds (a colour map, a normal map,
  // ...), which its material's filters follow; the base answers 0.
  virtual int32_t UsageClass() const { return 0; }
  virtual const SurfaceInfo* Surface() const { return nullptr; }
  // The surface the bank chose by the name when it made the texture (what
  // Surface answers for the bank's textures), read without a call; null
  // for a texture no bank made.
  const SurfaceInfo* BankSurface() const { return surface_; }
  // Whether the texture's data is at hand and its first level can be read
  // without waiting. The server's textures never hold pixels.
  virtual bool FirstLevelReadable() const { return false; }
  // Reads the first level's pixels as its pixel format lays them out,
  // PacLevelSize of its width, height and format; false when the
  // texture has none to give (always on the server).
  virtual bool ReadFirstLevel(std::vector<uint8_t>& pixels) const { return false; }
  // Asks the texture to be ready for drawing at the detail and the two
  // texture-area values; true when it is. The server draws nothing, so its
  // textures are always ready.
  virtual bool PrepareForDrawing(float detail, float area0, float area1) { return true; }

 private:
  friend class AbstractTextBank;
  friend class AnimatedTexture;
  friend class TextBankDummy;
  friend class TextureDummy;

  RString name_;
  const SurfaceInfo* surface_ = nullptr;
  // The animation this texture is a frame of; cleared by the animation
  // before it lets go of its frames.
  AnimatedTexture* animation_ = nullptr;
  void RaiseNeed(std::atomic<float>& need, float scale, float area, uint8_t flags);

  std::atomic<float> drawNeed_{0.0f};
  std::atomic<float> preloadNeed_{0.0f};
  std::atomic<bool> topLevelWanted_{false};
  std::atomic<uint8_t> requestFlags_{0};
  std::atomic<float> requestedDistance_{1e10f};
  float loadedDetail_ = 0.0f;
  float topDetail_ = 0.0f;
  // 1 while the texture is in a request queue; exchanged from 0 so that it
  // is queued once. The queue's bank, while queued.
  std::atomic<int32_t> queued_{0};
  std::atomic<AbstractTextBank*> queuedIn_{nullptr};
  // Under the bank's lock: how often the bank took the texture again after
  // its last reference went and before that release reached the lock.
  mutable int32_t revivals_ = 0;
};

// The frames of one numbered file sequence, in order; its name is its first
// frame's. Frames point back at it, not owning it.
class AnimatedTexture final : public RefCount {
 public:
  explicit AnimatedTexture(AbstractTextBank& bank) : bank_(&bank) {}
  ~AnimatedTexture() override;
  AnimatedTexture(const AnimatedTexture&) = delete;
  AnimatedTexture& operator=(const AnimatedTexture&) = delete;

  int32_t Count() const { return static_cast<int32_t>(frames_.size()); }
  Texture* Get(int32_t index) const { return frames_[static_cast<size_t>(index)].Get(); }
  // Empty without frames.
  const RString& Name() const;
  void Append(Ref<Texture> frame);
  AbstractTextBank& Bank() const { return *bank_; }

 private:
  std::vector<Ref<Texture>> frames_;
  AbstractTextBank* bank_;
};

// A numbered frame name split: "data\fire." 3 ".paa". A frame name does
// not begin with "#", has a "\" or "/", and its file part is base "."
// digits "." rest.
struct FrameName {
  std::string prefix;
  int32_t number = 0;
  std::string suffix;
};
bool ParseFrameName(const char* name, FrameName& out);
// The file of a frame number: "%s%02d%s" of the prefix, number and suffix.
std::string FrameFileName(const FrameName& frame, int32_t number);

// A level's size and the format the headers hold.
struct MipHeader {
  uint16_t width = 0;
  uint16_t height = 0;
  int32_t format = 0;
};

// The texture of the server's drawing engine: its headers are read from
// the source once, on the first query; without a source it stays
// uninitialised (size 0, colour (0, 0, 0, 1)) and tries again on the next.
class TextureDummy final : public Texture {
 public:
  static constexpr int32_t kMaxMips = 10;

  explicit TextureDummy(RString name);
  // Takes the source and reads its headers at once.
  TextureDummy(RString name, std::unique_ptr<ITextureSource> source);
  ~TextureDummy() override;

  bool HasAlpha() const override;
  bool IsTransparent() const override;
  // The product of the source's two colours; (0, 0, 0, 1) without one.
  // The models' AverageColor stays the base's white: their shading of a
  // server's shapes does not follow pixels that are never loaded.
  Color GetColor() const;
  Color GetConstantColor() const { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
  int32_t Width() const override;
  int32_t Height() const override;
  int32_t PixelFormat() const override;
  bool SourceFlag() const override;

  int32_t SizeInPixels() const;
  // Levels of at least 2 x 2 before the first smaller one.
  int32_t MipCount() const;
  int32_t LevelCount() const override { return MipCount(); }
  bool IsInitialised() const;
  bool IsReady() const override { return ready_.load(std::memory_order_acquire); }
  void MakeReady() override { Initialise(); }
  // The surface its bank chose by its name; the default surface for a
  // texture made without a bank.
  const SurfaceInfo* Surface() const override {
    const SurfaceInfo* const surface = BankSurface();
    return surface != nullptr ? surface : &DefaultSurface();
  }

 private:
  friend class TextBankDummy;
  // The bank's lock guards the moment its last reference goes, so that the
  // bank never hands out a texture being deleted: a named texture goes to
  // the bank's cache, another one is deleted.
  void OnUsedZero() const override;
  // -1 without a source.
  int32_t Initialise() const;
  int32_t InitialiseLocked() const;

  mutable std::mutex lock_;
  mutable std::unique_ptr<ITextureSource> source_;
  mutable MipHeader headers_[kMaxMips] = {};
  mutable PacLevelMem levels_[kMaxMips] = {};
  mutable int32_t mipCount_ = 0;
  mutable int32_t width_ = 0;
  mutable int32_t height_ = 0;
  mutable bool initialised_ = false;
  // initialised_ for the lock-free readiness query.
  mutable std::atomic<bool> ready_{false};
  mutable bool noFactory_ = false;
  // The bank that handed it out; null once the bank is gone.
  TextBankDummy* bank_ = nullptr;
};

// The texture bank: textures by name, the surfaces they are made of, the
// animations of numbered file sequences, the cache of textures nobody holds
// and the queue of textures waiting for the drawing engine. The cache gives
// its memory back on demand ("TexCache", priority 0.005): the texture out of
// use longest goes first. One lock guards the cache and the concrete bank's
// names; a texture is deleted only under it, so a name never leads to a
// texture being deleted.
class AbstractTextBank : public MemoryFreeOnDemandHelper {
 public:
  // Frames a numbered sequence is walked at most in either direction.
  static constexpr int32_t kMaxFrameWalk = 256;

  AbstractTextBank();
  // Leaves the free-on-demand list; the concrete bank empties the cache.
  ~AbstractTextBank() override;
  AbstractTextBank(const AbstractTextBank&) = delete;
  AbstractTextBank& operator=(const AbstractTextBank&) = delete;

  // The shared texture of the file name (compared lower-cased), taken from
  // the cache or made; null for an empty name.
  virtual Ref<Texture> Load(const char* name) = 0;

  // Fills the surfaces from "CfgSurfaces"; the drawing engine runs it once
  // the configuration is read. Nothing without a configuration.
  virtual void InitSurfaces() { surfaces_.InitFromConfig(); }
  // A texture over a source the bank takes; null where the bank makes none.
  virtual Ref<Texture> CreateTexture(RString name, std::unique_ptr<ITextureSource> source) {
    return nullptr;
  }
  // The registered surface of the name, else a new one read by that name
  // (a material's surface key).
  SurfaceInfo& NewSurfaceInfo(const char* name) { return surfaces_.NewSurfaceInfo(name); }
  // The surface a texture of the file name is made of; never null.
  const SurfaceInfo& GetSurfaceInfo(const char* textureName) const { return surfaces_.GetSurfaceInfo(textureName); }
  SurfaceRegistry& Surfaces() { return surfaces_; }

  // The level of the texture's mipmaps a draw can use now; negative: none.
  virtual int32_t UsableMipLevel(const Texture& texture, int32_t level) { return level; }
  // Asks for a level of a texture; answers the level the bank will have.
  virtual int32_t RequestLevel(Texture& texture, int32_t level) { return level; }
  // The level of the texture that is loaded; negative: none.
  virtual int32_t QueryLevel(const Texture& texture) { return -1; }
  // The white texture plain fills are drawn with; null where none is made.
  virtual Ref<Texture> DefaultWhiteTexture() { return nullptr; }
  // The mip bias of the drawn textures and 4 to the power of minus it.
  float BaseBias() const { return baseBias_; }
  float Bias() const { return bias_; }
  float BiasFactor() const { return biasFactor_; }
  void SetBias(float bias, float factor) {
    bias_ = bias;
    biasFactor_ = factor;
  }
  // The texture quality: the bias and the memory factor 4 to the power of
  // minus it.
  void SetQuality(float value);
  float QualityBias() const { return qualityBias_; }
  float MemoryFactor() const { return memoryFactor_; }
  // Scales every detail a preload asks before it is compared with the
  // loaded detail.
  float DetailFactor() const { return detailFactor_; }
  void SetDetailFactor(float factor) { detailFactor_ = factor; }

  // The cache. A texture added is the newest of age 0 and counts its
  // MemorySize; FindCached takes the newest of the name out with one
  // reference; ReleaseOldest deletes the texture out of use longest and
  // answers its bytes (0 when empty); AgeOneFrame ages every texture by a
  // frame.
  void AddToCache(Texture& texture);
  Ref<Texture> FindCached(const char* name);
  size_t ReleaseOldest();
  void AgeOneFrame();
  uint64_t BytesHeld() const;
  // Bytes of the textures of age 0 and 1.
  uint64_t BytesHeldRecently() const;
  int32_t CachedCount() const;
  bool IsCached(const Texture& texture) const;
  // Deletes every cached texture, then lets go of every animation that
  // neither it nor one of its frames is held elsewhere.
  void FlushCache();

  // The animation of a numbered frame name: the one whose first frame is
  // the name or shares its prefix, else a new one of the frames found on
  // either side (a name that is no frame name, or names outside the data,
  // give the name alone); null for a "#" name.
  Ref<AnimatedTexture> FindOrCreateAnimated(const char* name);
  int32_t AnimationCount();

  // Puts a texture once into the request queue, which holds a reference to
  // it until the drawing engine takes it; any thread. True when it was
  // queued now.
  bool QueueRequest(Texture& texture);
  // Takes every queued texture out of the queue, clearing its flag and
  // letting go of the queue's reference; returns how many.
  int32_t DrainRequests();

  // Free on demand.
  size_t FreeOneItem() override { return ReleaseOldest(); }
  float Priority() const override { return 0.005f; }
  void GetName(RString& out) const override { out = "TexCache"; }
  size_t MemoryControlled() const override { return static_cast<size_t>(BytesHeld()); }
  size_t MemoryControlledRecent() const override {
    return static_cast<size_t>(BytesHeldRecently());
  }
  void OnFrame() override { AgeOneFrame(); }

 protected:
  // Under lock_: the texture joins the cache.
  void AddToCacheLocked(Texture& texture);
  // Under lock_: takes a found texture for a caller, out of the cache or
  // noting a revival when its last release has not reached the lock.
  Ref<Texture> TakeLocked(Texture& texture);
  // Under lock_: a texture nobody holds is deleted; the concrete bank
  // forgets its name first.
  virtual void ForgetLocked(Texture& texture) {}
  void DeleteLocked(Texture& texture);
  // Lets go of every animation; the concrete bank's destructor runs it.
  void ClearAnimations();

  mutable std::mutex lock_;

 private:
  friend class Texture;
  // Takes a texture out of the queue, leaving the others in.
  void RemoveRequest(Texture& texture);
  Ref<AnimatedTexture> FindAnimatedLocked(const char* name, const FrameName* frame);
  void WalkFrames(AnimatedTexture& animation, const char* name, const FrameName& frame);

  SurfaceRegistry surfaces_;
  float baseBias_ = 0.0f;
  float bias_ = 0.0f;
  float biasFactor_ = 1.0f;
  float qualityBias_ = 0.0f;
  int32_t qualityLevel_ = 0;
  float memoryFactor_ = 1.0f;
  float detailFactor_ = 1.0f;
  FramedIdleList<Texture> cache_;
  // Guards the animations; taken before lock_, never under it.
  std::mutex animationLock_;
  std::vector<Ref<AnimatedTexture>> animations_;
  IntrusivePushStack<Texture> requests_;
};

// The server's texture bank: one entry per lower-cased name, holding its
// texture weakly; a texture nobody holds waits in the cache and is handed
// back by its name. Textures made around a source have an entry of their
// own.
class TextBankDummy final : public AbstractTextBank {
 public:
  TextBankDummy() = default;
  ~TextBankDummy() override;
  TextBankDummy(const TextBankDummy&) = delete;
  TextBankDummy& operator=(const TextBankDummy&) = delete;

  Ref<Texture> Load(const char* name) override;
  // A texture over a given source, which it takes.
  Ref<Texture> CreateTexture(RString name, std::unique_ptr<ITextureSource> source) override;
  // The level asked plus one; the loaded level 0.
  int32_t RequestLevel(Texture& texture, int32_t level) override { return level + 1; }
  int32_t QueryLevel(const Texture& texture) override { return 0; }
  // The bank's live textures (null for dead entries).
  std::vector<Ref<Texture>> CopyList();

 private:
  friend class TextureDummy;
  void ForgetLocked(Texture& texture) override;
  void Store(Texture* texture);

  // Looked up by the lower-cased name in place, without a copy.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, LLink<Texture>, NameHash, std::equal_to<>> named_;
  std::vector<LLink<Texture>> made_;
};

// Asked when a texture of the bank dies: true when the drawing engine
// forgot it. None by default.
using TextureForgetHook = bool (*)(const Texture& texture);
TextureForgetHook InstallTextureForgetHook(TextureForgetHook hook);

// The bank LoadTexture asks: the installed one, else the process's
// TextBankDummy. Installing returns the previous one (null for the default).
AbstractTextBank& GetTextBank();
AbstractTextBank* InstallTextBank(AbstractTextBank* bank);
// The process's own TextBankDummy.
TextBankDummy& ProcessTextBank();

// The texture of a name: null for an empty one, the first frame of its
// animation for a numbered frame name, else the bank's texture.
Ref<Texture> LoadTexture(const char* name);
// A UI image: the name lower-cased, loaded, kept as usage kind 3.
Ref<Texture> LoadUITexture(const char* name);
// The bank's texture around a source it takes.
Ref<Texture> CreateTextureFromSource(RString name, std::unique_ptr<ITextureSource> source);
