#include "engine/null_engine/null_drawing_link.h"

#include "app/application_info.h"

namespace {

// A texture of the engine's bank is about to die.
bool ForgetInTheEngine(const Texture& texture) {
  Engine* const engine = GetDrawingEngine();
  return engine != nullptr && engine->ForgetTexture(texture);
}

}  // namespace

NullDrawingLink::NullDrawingLink() = default;

NullDrawingLink::~NullDrawingLink() {
  DeleteEngine();
}

void NullDrawingLink::CreateNullEngine() {
  if (engine_ != nullptr) return;
  engine_ = std::make_unique<EngineDummy>();
  InstallDrawingEngine(engine_.get());
  previousTextBank_ = InstallTextBank(&engine_->TextBank());
  InstallTextureForgetHook(&ForgetInTheEngine);
  ApplicationInfoFunctions& info = ApplicationInfo();
  info.SetDisplay(engine_->Width(), engine_->Height(), engine_->PixelSize());
  info.SetGraphics(engine_->GraphicsDeviceName());
  // The configuration is read by now: the textures made from here on find
  // their surfaces.
  engine_->TextBank().InitSurfaces();
}

void NullDrawingLink::SetScreenSize(int32_t width, int32_t height) {
  if (engine_ != nullptr) engine_->SetScreenSize(width, height);
}

void NullDrawingLink::DeleteEngine() {
  if (engine_ == nullptr) return;
  engine_->ReleaseResources();
  engine_->ReleaseWorldData();
  InstallTextureForgetHook(nullptr);
  InstallTextBank(previousTextBank_);
  previousTextBank_ = nullptr;
  if (GetDrawingEngine() == engine_.get()) InstallDrawingEngine(nullptr);
  engine_.reset();
}

void* NullDrawingLink::ForwardToEngine1(void* argument) {
  return engine_ != nullptr ? engine_->ForwardedQuery1(argument) : nullptr;
}

void* NullDrawingLink::ForwardToEngine2(void* argument) {
  return engine_ != nullptr ? engine_->ForwardedQuery2(argument) : nullptr;
}

NullDrawingLink& InstallNullDrawingLink() {
  static NullDrawingLink link;
  AppLinks links = Links();
  links.drawing = &link;
  InstallLinks(links);
  return link;
}
