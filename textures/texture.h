#pragma once
// Textures as the models and the drawing engine see them. The dedicated
// server never decodes a texture: a texture is a named object whose size,
// format and colours come from its source file on demand, and which never
// holds pixels. The texture bank hands out one shared object per
// lower-cased file name while it lives, and forgets it when it dies.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/links/llink.h"
#include "core/math/color.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "textures/surface_info.h"

class TextBankDummy;
class TextureSource;

class Texture : public RemoveLLinks {
 public:
  explicit Texture(RString name) : name_(std::move(name)) {}

  const RString& GetName() const { return name_; }

  virtual bool HasAlpha() const { return false; }
  virtual bool IsTransparent() const { return false; }
  virtual Color AverageColor() const { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
  // The animated texture this one is a frame of.
  virtual Texture* AnimatedParent() const { return nullptr; }
  // The frames of the animation this texture belongs to, in order: one,
  // the texture itself, when it is not animated.
  virtual int32_t FrameCount() const { return 1; }
  virtual Texture* Frame(int32_t index) { return this; }
  virtual int32_t Width() const { return 0; }
  virtual int32_t Height() const { return 0; }
  virtual int32_t PixelFormat() const { return 0; }
  // The flag the texture's source file carries; the texel densities of a
  // material's later stages note the textures that lack it. Without a source
  // nothing is carried.
  virtual bool SourceFlag() const { return false; }
  // Drawing priority of the texture's mipmaps; nothing to keep on a server.
  virtual void SetUsageClass(int32_t usageClass) {}
  virtual const SurfaceInfo* Surface() const { return nullptr; }
  // Whether the texture's data is at hand and its first level can be read
  // without waiting. The server's textures never hold pixels.
  virtual bool FirstLevelReadable() const { return false; }
  // Reads the first level's pixels as its pixel format lays them out,
  // TextureLevelBytes of its width, height and format; false when the
  // texture has none to give (always on the server).
  virtual bool ReadFirstLevel(std::vector<uint8_t>& pixels) const { return false; }
  // Asks the texture to be ready for drawing at the detail and the two
  // texture-area values; true when it is. The server draws nothing, so its
  // textures are always ready.
  virtual bool PrepareForDrawing(float detail, float area0, float area1) { return true; }

 private:
  RString name_;
};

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
  TextureDummy(RString name, std::unique_ptr<TextureSource> source);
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
  bool IsInitialised() const;
  // The surface its bank chose by its name; the default surface for a
  // texture made without a bank.
  const SurfaceInfo* Surface() const override { return surface_ != nullptr ? surface_ : &DefaultSurface(); }

 private:
  friend class TextBankDummy;
  // The bank's lock guards the moment its last reference goes, so that the
  // bank never hands out a texture being deleted.
  void OnUsedZero() const override;
  // -1 without a source.
  int32_t Initialise() const;
  int32_t InitialiseLocked() const;

  mutable std::mutex lock_;
  mutable std::unique_ptr<TextureSource> source_;
  mutable MipHeader headers_[kMaxMips] = {};
  mutable int32_t mipCount_ = 0;
  mutable int32_t width_ = 0;
  mutable int32_t height_ = 0;
  mutable bool initialised_ = false;
  // The bank that handed it out; null once the bank is gone. Under the
  // bank's lock: how often the bank took the texture again after its last
  // reference went and before that release took the lock.
  TextBankDummy* bank_ = nullptr;
  mutable int32_t revivals_ = 0;
  const SurfaceInfo* surface_ = nullptr;
};

class AbstractTextBank {
 public:
  virtual ~AbstractTextBank() = default;
  // The shared texture of the file name (compared lower-cased), made on the
  // first request; null for an empty name.
  virtual Ref<Texture> Load(const char* name) = 0;

  // Fills the surfaces from "CfgSurfaces"; the drawing engine runs it once
  // the configuration is read. Nothing without a configuration.
  virtual void InitSurfaces() { surfaces_.InitFromConfig(); }
  // A texture over a source the bank takes; null where the bank makes none.
  virtual Ref<Texture> CreateTexture(RString name, std::unique_ptr<TextureSource> source) { return nullptr; }
  // The registered surface of the name, else a new one read by that name
  // (a material's surface key).
  SurfaceInfo& NewSurfaceInfo(const char* name) { return surfaces_.NewSurfaceInfo(name); }
  // The surface a texture of the file name is made of; never null.
  const SurfaceInfo& GetSurfaceInfo(const char* textureName) const { return surfaces_.GetSurfaceInfo(textureName); }
  SurfaceRegistry& Surfaces() { return surfaces_; }

  // The level of the texture's mipmaps a draw can use now; negative: none.
  virtual int32_t UsableMipLevel(const Texture& texture, int32_t level) { return level; }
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

 private:
  SurfaceRegistry surfaces_;
  float baseBias_ = 0.0f;
  float bias_ = 0.0f;
  float biasFactor_ = 1.0f;
};

// The server's texture bank: one slot per texture handed out, holding it
// weakly; a slot whose texture died reads null and is used again.
class TextBankDummy final : public AbstractTextBank {
 public:
  TextBankDummy() = default;
  ~TextBankDummy() override;
  TextBankDummy(const TextBankDummy&) = delete;
  TextBankDummy& operator=(const TextBankDummy&) = delete;

  Ref<Texture> Load(const char* name) override;
  // A texture over a given source, which it takes.
  Ref<Texture> CreateTexture(RString name, std::unique_ptr<TextureSource> source) override;
  // The bank's textures, one per slot (null for dead ones).
  std::vector<Ref<Texture>> CopyList();

 private:
  friend class TextureDummy;
  void Store(Texture* texture);

  std::mutex lock_;
  std::vector<LLink<Texture>> slots_;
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

Ref<Texture> LoadTexture(const char* name);
