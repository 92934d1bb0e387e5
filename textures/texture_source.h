#pragma once
// Where a texture's size, format and colours come from: a source opened
// from the texture's file by the factory of its extension. The server
// decodes no pixels; a source only answers about them. No factory is
// registered by the server itself, so its textures stay without a source.

#include <cstdint>
#include <memory>

class TextureSource {
 public:
  virtual ~TextureSource() = default;
  virtual int32_t PixelFormat() const = 0;
  // The formats 1, 4 and 5 have an alternative form the source makes first.
  virtual void PrepareAlternativeForm() {}
  virtual int32_t MipLevels() const = 0;
  virtual void MipSize(int32_t level, int32_t& width, int32_t& height) const = 0;
  // The two colour values, four 8-bit channels each in the order B, G, R,
  // A from the lowest byte.
  virtual uint32_t AverageColor32() const { return 0xFFFFFFFFu; }
  virtual uint32_t MaxColor32() const { return 0xFFFFFFFFu; }
  virtual bool HasAlpha() const { return false; }
  virtual bool IsTransparent() const { return false; }
  virtual bool SourceFlag() const { return false; }
};

class TextureSourceFactory {
 public:
  virtual ~TextureSourceFactory() = default;
  // The source of the file, with at most `maxMips` levels; null when it
  // cannot be opened.
  virtual std::unique_ptr<TextureSource> Open(const char* name, int32_t maxMips) = 0;
};

// The factory for the file name's extension (compared lower-cased); null
// when none is registered.
TextureSourceFactory* GetTextureType(const char* name);
// Registers (null: removes) the factory of an extension such as ".paa";
// returns the one it replaced.
TextureSourceFactory* RegisterTextureSourceFactory(const char* extension,
                                                   TextureSourceFactory* factory);
