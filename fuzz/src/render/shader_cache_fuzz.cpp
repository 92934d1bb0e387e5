// Reads arbitrary bytes as a cached shader file: the first byte picks the
// shader's kind, the rest is the cache file a failed compile job falls back
// to, and then the stream a shader loads its bytecode from.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendshadercompiler.h"
#include "src/render/zrn_rendshaders.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"

namespace shader_cache_fuzz {

namespace {

void Discard(uint32_t, uint32_t, const char*) {}

// The engine log's lines of every run are not kept.
zrn::IRenderer& Renderer() {
  static const std::unique_ptr<zrn::IRenderer> renderer = [] {
    zrn::SetEngineLogSink(&Discard);
    return std::make_unique<zrn::IRenderer>();
  }();
  return *renderer;
}

// A cache file held in memory; closing it gives nothing back.
class MemoryFile final : public zrn::VFile {
 public:
  MemoryFile(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  uint32_t Read(void* destination, uint32_t count) override {
    const uint32_t taken = std::min(count, size_ - position_);
    if (taken != 0) std::memcpy(destination, data_ + position_, taken);
    position_ += taken;
    return taken;
  }
  uint32_t Write(const void*, uint32_t) override { return 0; }
  uint32_t GetPos() const override { return position_; }
  uint32_t GetSize() const override { return size_; }
  bool Seek(int64_t offset, int origin) override {
    const int64_t base = origin == 1 ? position_ : 0;
    position_ = static_cast<uint32_t>(std::clamp<int64_t>(base + offset, 0, size_));
    return true;
  }
  void Close() override {}

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_ = 0;
};

// Every job is done when it is asked.
struct DonePump final : zrn::ShaderThreadPump {
  QueueStatus GetQueueStatus() override { return {}; }
  uint32_t GetWorkItemCount() override { return 0; }
  int32_t WaitForAllItems() override { return 0; }
  void PurgeAllItems() override {}
};

struct NoScreen final : zrn::ShaderReportScreen {
  void ShowLine(const char*, const char*) override {}
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(shader_cache_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t kind = data[0] % 6;
  zrn::KeyedShader* const shader = Renderer().GetShader("cache/fuzz", kind, nullptr, 0);
  const uint8_t* const file = data + 1;
  const auto bytes = static_cast<uint32_t>(std::min<size_t>(size - 1, UINT32_MAX));

  static NoScreen screen;
  static zrn::ShaderCompiler compiler(std::make_unique<DonePump>(), screen);
  MemoryFile cached(file, bytes);
  zrn::ShaderCompileJob& job = *compiler.AddJob();
  job.Hold(shader);
  job.failure = 1;
  job.cachePath = "cache/fuzz.bin";
  job.cacheFile = &cached;
  compiler.WaitForAll(true);
  compiler.Purge();

  zrn::CBufferInputStream stream(file, bytes);
  shader->LoadFromStream(stream);
  shader->Release();
  return 0;
}

}  // namespace shader_cache_fuzz
