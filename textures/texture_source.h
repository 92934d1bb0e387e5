#pragma once
// Where a texture's pixels come from: a texture file, an image computed
// from its "#" name, a JPEG file or a video. A name maps to one of four
// program-wide factories by its extension; the factory checks the name and
// makes the initialised source, whose header answers the size, format and
// colours, and whose levels are loaded when asked for.

#include <cfloat>
#include <cstdint>
#include <memory>
#include <span>

#include "banks/fileserver/requestable_object.h"
#include "core/strings/rstring.h"
#include "textures/pac_level.h"

class OggDecoder;
class SerializeBinStream;

class ITextureSource {
 public:
  virtual ~ITextureSource() = default;
  // A video's frames change while it plays.
  virtual bool IsDynamic() const { return false; }
  virtual OggDecoder* GetVideoDecoder() const { return nullptr; }
  // A render-target placeholder's target: "InValid" and -1 for the others.
  virtual RString GetRenderTargetName() const;
  virtual float GetRenderTargetValue() const { return -1.0f; }
  // Fills up to maxLevels level descriptors (largest first) and sets the
  // mip count; false when the source cannot serve its name.
  virtual bool Init(PacLevelMem* levels, int maxLevels) = 0;
  virtual int32_t GetMipmapCount() const = 0;
  virtual PacFormat GetFormat() const = 0;
  virtual int32_t GetUsageClass() const = 0;
  virtual int32_t GetKindCode() const = 0;
  virtual bool IsAlpha() const = 0;
  virtual bool IsAlphaNonOpaque() const = 0;
  virtual bool IsTransparent() const = 0;
  virtual bool IsInitialized() const { return true; }
  // One level in level.dstFormat into dst, rows level.pitch bytes apart;
  // false when the level cannot be made.
  virtual bool GetMipmapData(std::span<uint8_t> dst, const PacLevelMem& level, int levelIndex,
                             int unused = 0) = 0;
  // Whether the bytes of levels[levelIndex] are ready to be loaded.
  virtual bool RequestMipmapData(const PacLevelMem* levels, int levelIndex, int unused,
                                 int priority) {
    return true;
  }
  // Packed ARGB (alpha in bits 24-31).
  virtual uint32_t GetAverageColor() const = 0;
  virtual uint32_t GetMaxColor() const { return 0xFFFFFFFFu; }
  virtual float LimitByUsage(float limit) const { return FLT_MAX; }
  virtual void ForceAlpha() {}
  virtual uint32_t GetTimeStamp() const { return 0; }
  virtual int32_t GetFlags() const { return 0; }
  virtual void SetFlags(int32_t flags) {}
  // The header state a header cache keeps of a texture file, in both
  // directions; nothing for sources computed or read whole.
  virtual void SerializeHeader(SerializeBinStream& stream) {}
};

class ITextureSourceFactory {
 public:
  virtual ~ITextureSourceFactory() = default;
  // Whether the name can be served.
  virtual bool Check(const char* name) = 0;
  // Whether the name's header bytes are ready; otherwise loading starts and
  // the request object is told.
  virtual bool PreloadHeader(const char* name, RequestableObject* request,
                             std::unique_ptr<RequestableObject::RequestContext> context) = 0;
  // The initialised source, null when the name cannot be served.
  virtual std::unique_ptr<ITextureSource> Create(const char* name, PacLevelMem* levels,
                                                 int maxLevels) = 0;
  virtual int32_t GetUsageClass(const char* name) = 0;
  virtual int32_t GetKindCode(const char* name) = 0;
};

enum class TextureSourceKind { Pac, Procedural, Jpeg, Video };

// The factory for a name: "#..." the procedural one; else by the extension
// (from the last "." of the file name): ".pac" and ".paa" in any case, ".jpg"
// and ".jpeg" in any case, ".ogg" and ".ogv" exactly. Null (reported) for
// any other extension or none.
ITextureSourceFactory* GetTextureType(const char* name);
// Replaces the program-wide factory of a kind (null: none); returns the
// one it replaced.
ITextureSourceFactory* RegisterTextureSourceFactory(TextureSourceKind kind,
                                                    ITextureSourceFactory* factory);
// The factory built into the program for a kind.
ITextureSourceFactory& BuiltInTextureSourceFactory(TextureSourceKind kind);
