// Reads arbitrary bytes as a cached shader file: the first byte picks the
// shader's kind, the rest is the stream a shader loads its bytecode from.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendshaders.h"

namespace shader_cache_fuzz {

namespace {

zrn::IRenderer& Renderer() {
  static const std::unique_ptr<zrn::IRenderer> renderer = std::make_unique<zrn::IRenderer>();
  return *renderer;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(shader_cache_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t kind = data[0] % 6;
  zrn::KeyedShader* const shader = Renderer().GetShader("cache/fuzz", kind, nullptr, 0);
  zrn::CBufferInputStream stream(data + 1, size - 1);
  shader->LoadFromStream(stream);
  shader->Release();
  return 0;
}

}  // namespace shader_cache_fuzz
