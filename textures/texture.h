#pragma once
// Textures as the models see them. The dedicated server never decodes a
// texture: every texture is a named object that answers the queries of the
// models with fixed values (no alpha, opaque, white on average, no size, no
// surface). The texture bank hands out one shared object per lower-cased
// file name.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "core/math/color.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class SurfaceInfo;

class Texture : public RefCount {
 public:
  explicit Texture(RString name) : name_(std::move(name)) {}

  const RString& GetName() const { return name_; }

  virtual bool HasAlpha() const { return false; }
  virtual bool IsTransparent() const { return false; }
  virtual Color AverageColor() const { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
  // The animated texture this one is a frame of.
  virtual Texture* AnimatedParent() const { return nullptr; }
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

 private:
  RString name_;
};

// The texture of the server's drawing engine.
class TextureDummy final : public Texture {
 public:
  using Texture::Texture;
};

class AbstractTextBank {
 public:
  virtual ~AbstractTextBank() = default;
  // The shared texture of the file name (compared lower-cased), made on the
  // first request; null for an empty name.
  virtual Ref<Texture> Load(const char* name) = 0;
};

// The server's texture bank: one dummy texture per name, kept for the life of
// the bank (a server names a bounded set of textures through its data).
class TextBankDummy final : public AbstractTextBank {
 public:
  Ref<Texture> Load(const char* name) override;

 private:
  std::mutex lock_;
  std::map<std::string, Ref<Texture>, std::less<>> textures_;
};

// The bank LoadTexture asks: the installed one, else the process's
// TextBankDummy. Installing returns the previous one (null for the default).
AbstractTextBank& GetTextBank();
AbstractTextBank* InstallTextBank(AbstractTextBank* bank);

Ref<Texture> LoadTexture(const char* name);
