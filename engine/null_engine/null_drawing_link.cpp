/*
 * Makes the null engine and registers it with the process: as the drawing engine, as the source of
 * textures and behind the hook for dying textures. Deleting it undoes those registrations while
 * the engine still exists, so no global is left pointing at freed memory. Between the two, the
 * remaining calls are forwarded to the engine. Those that need one do nothing or return 0 while
 * there is none.
 */
#include "engine/null_engine/null_drawing_link.h"

#include "app/application_info.h"
#include "textures/core_data.h"

namespace {

// A texture of the engine's bank is about to die.
bool ForgetInTheEngine(const Texture& texture) {
  Engine* const engine = GetDrawingEngine();
  // With no engine installed the answer is false. The hook asks the installed engine, not the
  // link's own.
  return engine != nullptr && engine->ForgetTexture(texture);
}

}  // namespace

NullDrawingLink::NullDrawingLink() = default;

NullDrawingLink::~NullDrawingLink() {
  DeleteEngine();
}

// A second call while the engine exists changes nothing. Without that test, previousTextBank_
// would be overwritten with this engine's own bank.
void NullDrawingLink::CreateNullEngine() {
  if (engine_ != nullptr) return;
  engine_ = std::make_unique<EngineDummy>();
  InstallDrawingEngine(engine_.get());
  previousTextBank_ = InstallTextBank(&engine_->TextBank());
  InstallTextureForgetHook(&ForgetInTheEngine);
  ApplicationInfoFunctions& info = ApplicationInfo();
  info.SetDisplay(engine_->Width(), engine_->Height(), engine_->PixelSize());
  info.SetGraphics(engine_->GetDeviceDescription());
  // The configuration is read by now: the debug font loads, and the
  // textures made from here on find their surfaces.
  engine_->InitDebugFont();
}

// A size given before CreateNullEngine is dropped, not kept for later.
void NullDrawingLink::SetScreenSize(int32_t width, int32_t height) {
  if (engine_ != nullptr) engine_->OnWindowResized(width, height);
}

// The leading :: picks the free function; without it the method would call itself without end.
void NullDrawingLink::InitCoreData(bool loadAll) {
  ::InitCoreData(loadAll);
}

void NullDrawingLink::ReleaseTextures() {
  ReleaseCoreData();
}

// Harmless to repeat, so the destructor can call it after an explicit shutdown. The cleanup calls
// and the unhooking need a live engine, which is why reset() comes last.
void NullDrawingLink::DeleteEngine() {
  if (engine_ == nullptr) return;
  engine_->ResetTextureBias();
  engine_->Close();
  engine_->ReleaseAllVertexBuffers();
  engine_->FlushTextures();
  engine_->ReleaseMemory(2);
  InstallTextureForgetHook(nullptr);
  InstallTextBank(previousTextBank_);
  previousTextBank_ = nullptr;
  // Another engine may have been installed since; only this link's own is taken out.
  if (GetDrawingEngine() == engine_.get()) InstallDrawingEngine(nullptr);
  engine_->PrepareShutdown();
  engine_.reset();
}

// The id is both input and result: the engine's answer replaces it. With no engine it keeps its
// value and 0 is returned.
int32_t NullDrawingLink::ShowMessage(int32_t& id, int32_t subId, int32_t duration,
                                     const char* text) {
  if (engine_ == nullptr) return 0;
  id = engine_->ShowMessage(id, subId, duration, text);
  return id;
}

int32_t NullDrawingLink::ShowMessageAt(int32_t x, int32_t y, int32_t color, int32_t duration,
                                       const char* text) {
  return engine_ != nullptr ? engine_->ShowMessageAt(x, y, color, duration, text) : 0;
}

intptr_t NullDrawingLink::FrameHookA(intptr_t a, intptr_t b, intptr_t c) {
  return engine_ != nullptr ? engine_->FrameFunctionHookA(a, b, c) : 0;
}

intptr_t NullDrawingLink::FrameHookB(intptr_t a, intptr_t b, intptr_t c) {
  return engine_ != nullptr ? engine_->FrameFunctionHookB(a, b, c) : 0;
}

NullDrawingLink& InstallNullDrawingLink() {
  static NullDrawingLink link;
  // Works on the current set of links, so replacing the drawing one leaves the others as they
  // were.
  AppLinks links = Links();
  links.drawing = &link;
  InstallLinks(links);
  return link;
}
