/*
 * Picks the factory that can open a texture name and keeps one replaceable slot for each kind of
 * source. GetTextureType sorts a name by its leading "#" or its extension and hands back whatever
 * the kind's slot holds at that moment, which may be null. The slots are atomics that start at the
 * built-in factories, so a replacement can be installed while other threads look names up. The pac
 * factory is also defined here; the other three come from their own headers.
 */
#include "textures/texture_source.h"

#include <array>
#include <atomic>
#include <string>
#include <string_view>

#include "banks/bank_registry.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "textures/lower_case_name.h"
#include "textures/texture_source_jpeg.h"
#include "textures/texture_source_pac.h"
#include "textures/texture_source_procedural.h"
#include "textures/texture_usage.h"
#include "textures/video/texture_source_video.h"

namespace {

constexpr uint64_t kHeaderPreloadBytes = 512;
constexpr int32_t kHeaderPreloadPriority = 5000;

class TextureSourcePacFactory final : public ITextureSourceFactory {
 public:
  bool Check(const char* name) override { return IsContainedDataName(name) && FileExists(name); }
  bool PreloadHeader(const char* name, RequestableObject* request,
                     std::unique_ptr<RequestableObject::RequestContext> context) override {
    TextureSourcePac source;
    source.SetName(name);
    if (const std::unique_ptr<QIStream> stream = source.OpenStream()) {
      // A short file is asked only for its own length: 200 bytes of a 200-byte file, 512 of a
      // larger one.
      stream->PreloadBuffer(request, std::move(context), kHeaderPreloadPriority, 0,
                            std::min(kHeaderPreloadBytes, stream->GetDataSize()));
    }
    return false;
  }
  std::unique_ptr<ITextureSource> Create(const char* name, PacLevelMem* levels,
                                         int maxLevels) override {
    auto source = std::make_unique<TextureSourcePac>();
    source->SetName(name);
    if (!source->Init(levels, maxLevels)) return nullptr;
    return source;
  }
  int32_t GetUsageClass(const char* name) override { return UsageClassFromFileName(name); }
  int32_t GetKindCode(const char*) override { return 7; }
};

TextureSourcePacFactory pacFactory;
TextureSourceProcFactory proceduralFactory;
TextureSourceJPEGFactory jpegFactory;
TextureSourceVideoFactory videoFactory;

// The order must follow TextureSourceKind, since Slot uses the kind's value as the index.
std::array<std::atomic<ITextureSourceFactory*>, 4> factories{&pacFactory, &proceduralFactory,
                                                             &jpegFactory, &videoFactory};

std::atomic<ITextureSourceFactory*>& Slot(TextureSourceKind kind) {
  return factories[static_cast<size_t>(kind)];
}

// The acquire load pairs with the exchange in RegisterTextureSourceFactory: a thread that sees a
// new factory also sees what was written to it before it was registered.
ITextureSourceFactory* Installed(TextureSourceKind kind) {
  return Slot(kind).load(std::memory_order_acquire);
}

// The extension of a texture name: from the last "." after the last "\"
// (or a leading drive); empty when there is none.
std::string_view TextureExtension(std::string_view name) {
  const std::string_view file = TextureFileName(name);
  const size_t dot = file.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : file.substr(dot);
}

}  // namespace

RString ITextureSource::GetRenderTargetName() const {
  return RString("InValid");
}

ITextureSourceFactory* GetTextureType(const char* name) {
  if (name == nullptr) return nullptr;
  // Tested before the extension, so a "#" name that contains dots still goes to the procedural
  // factory.
  if (name[0] == '#') return Installed(TextureSourceKind::Procedural);
  const std::string_view extension = TextureExtension(name);
  const std::string lowered = LowerCaseName(std::string(extension).c_str());
  if (lowered == ".pac" || lowered == ".paa") return Installed(TextureSourceKind::Pac);
  if (extension == ".ogg" || extension == ".ogv") return Installed(TextureSourceKind::Video);
  if (lowered == ".jpg" || lowered == ".jpeg") return Installed(TextureSourceKind::Jpeg);
  LstF("Unrecognized texture type '%s': '%s'", std::string(extension).c_str(), name);
  return nullptr;
}

ITextureSourceFactory* RegisterTextureSourceFactory(TextureSourceKind kind,
                                                    ITextureSourceFactory* factory) {
  // The slot holds a bare pointer and deletes nothing, so a registered factory must stay alive as
  // long as a lookup may still hand it out or a caller uses it.
  return Slot(kind).exchange(factory, std::memory_order_acq_rel);
}

ITextureSourceFactory& BuiltInTextureSourceFactory(TextureSourceKind kind) {
  switch (kind) {
    case TextureSourceKind::Pac:
      return pacFactory;
    case TextureSourceKind::Procedural:
      return proceduralFactory;
    case TextureSourceKind::Jpeg:
      return jpegFactory;
    case TextureSourceKind::Video:
      return videoFactory;
  }
  // Reached only by a value outside the four kinds.
  return pacFactory;
}
