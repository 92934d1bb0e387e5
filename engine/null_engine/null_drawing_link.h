#pragma once
// The application's drawing link on the server: the start-up makes the
// null engine the process's drawing engine, its texture bank the one
// textures load from, and its device name and resolution the crash
// report's; the shutdown deletes it.

#include <memory>

#include "app/app_links.h"
#include "engine/null_engine/engine_dummy.h"

class NullDrawingLink final : public DrawingLink {
 public:
  NullDrawingLink();
  ~NullDrawingLink() override;

  void CreateNullEngine() override;
  void SetScreenSize(int32_t width, int32_t height) override;
  void InitCoreData(bool loadAll) override;
  // The core textures and default materials go, and the material bank's
  // cache with them.
  void ReleaseTextures() override;
  void DeleteEngine() override;
  int32_t ShowMessage(int32_t& id, int32_t subId, int32_t duration, const char* text) override;
  int32_t ShowMessageAt(int32_t x, int32_t y, int32_t color, int32_t duration,
                        const char* text) override;
  intptr_t FrameHookA(intptr_t a, intptr_t b, intptr_t c) override;
  intptr_t FrameHookB(intptr_t a, intptr_t b, intptr_t c) override;

  EngineDummy* Get() const { return engine_.get(); }

 private:
  std::unique_ptr<EngineDummy> engine_;
  AbstractTextBank* previousTextBank_ = nullptr;
};

// Installs one process-wide NullDrawingLink as the application's drawing
// link.
NullDrawingLink& InstallNullDrawingLink();
