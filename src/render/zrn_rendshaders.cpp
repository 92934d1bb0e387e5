/*
 * Keeps shaders findable by key and makes their device objects from bytecode. GetShader returns a
 * known shader or creates the subclass its stage calls for, enters it in shaderTable_ and in
 * shaders_, which is sorted by address, and gives the caller a reference. The destructor takes
 * both entries out through ForgetShader. Code arrives through CreateFromBytecode, directly or by
 * way of LoadFromStream.
 */
#include "src/render/zrn_rendshaders.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "src/render/zrn_renderer.h"

namespace zrn {

KeyedShader::KeyedShader(IRenderer& renderer, const ShaderDef& key)
    : CountedDeviceResource(renderer), ShaderDef(key) {}

KeyedShader::~KeyedShader() {
  Owner().ForgetShader(*this);
}

bool KeyedShader::CreateFromBytecode(const uint8_t* code, size_t size) {
  ReleaseDeviceObject();
  if (code == nullptr) return false;
  IRenderer& renderer = Owner();
  RenderDevice* const device = renderer.Device();
  if (device == nullptr) return true;
  const std::span<const uint8_t> bytes(code, size);
  // Copied because the code belongs to the caller: LoadFromStream frees its buffer on return.
  if (KeepsBytecode()) bytecode_.assign(bytes.begin(), bytes.end());
  std::shared_ptr<GpuState> made;
  const std::lock_guard<std::recursive_mutex> lock(renderer.DeviceMutex());
  // A success code without an object counts as failure too, and deviceObject_ stays empty then.
  if (GpuFailed(CreateOnDevice(*device, bytes, made)) || made == nullptr) return false;
  deviceObject_ = std::move(made);
  return true;
}

bool KeyedShader::LoadFromStream(CInputStream& stream) {
  if (!stream.IsOpen()) return false;
  const uint64_t size = stream.Remaining();
  // On the heap and bounded: a cache file is outside input.
  if (size > kMaxStreamBytes) return false;
  constexpr std::align_val_t kAlignment{16};
  // Memory from the aligned new[] must go back through delete[] with the same alignment, which the
  // default deleter would not pass.
  const auto release = [](uint8_t* bytes) { ::operator delete[](bytes, kAlignment); };
  const std::unique_ptr<uint8_t[], decltype(release)> buffer(
      static_cast<uint8_t*>(::operator new[](std::max<uint64_t>(size, 1), kAlignment)), release);
  // A short read returns before CreateFromBytecode, so the shader keeps the device object it had.
  if (stream.Read(buffer.get(), size) != size) return false;
  return CreateFromBytecode(buffer.get(), static_cast<size_t>(size));
}

KeyedShader* IRenderer::FindShader(const char* name, int32_t kind,
                                   std::span<const ShaderKeyDefine> defines) const {
  // Looked up before any text is interned: a known key costs no trip to the
  // string bank.
  constexpr size_t kNameRoom = 256;
  char lowered[kNameRoom];
  std::string longName;
  const char* folded = nullptr;
  if (name != nullptr && *name != '\0') {
    const size_t length = std::strlen(name);
    char* out = lowered;
    if (length >= kNameRoom) {
      longName.resize(length);
      out = longName.data();
    }
    // Copies the ending null as well, so 255 characters just fill the 256 bytes and longer names
    // go to the string. The unsigned cast is needed because tolower is undefined for negative
    // values other than EOF.
    for (size_t i = 0; i <= length; ++i)
      out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    folded = out;
  }
  std::array<ShaderKeyDefine, kMaxShaderDefines> sorted;
  const size_t sortedCount = SortDefinesInto(defines, sorted);
  // The view points into the local buffers, so it must not outlive this call.
  const ShaderKeyView view{folded, kind, std::span(sorted.data(), sortedCount)};
  return static_cast<KeyedShader*>(shaderTable_.Find(view));
}

KeyedShader* IRenderer::GetShader(const char* name, int32_t kind, const ShaderKeyDefine* defines,
                                  uint32_t count) {
  const std::span<const ShaderKeyDefine> asked(defines, defines != nullptr ? count : 0);
  if (KeyedShader* const found = FindShader(name, kind, asked)) {
    found->AddRef();
    return found;
  }
  const ShaderDef key(name, kind, asked);
  KeyedShader* shader = nullptr;
  switch (key.StageOf()) {
    case ShaderDef::Stage::kVertex:
      shader = new VertexShader(*this, key);
      break;
    case ShaderDef::Stage::kPixel:
      shader = new PixelShader(*this, key);
      break;
    case ShaderDef::Stage::kCompute:
      shader = new ComputeShader(*this, key);
      break;
  }
  Register(*shader);
  shaderTable_.Insert(*shader, shader);
  const auto at = std::lower_bound(shaders_.begin(), shaders_.end(), shader);
  if (at == shaders_.end() || *at != shader) shaders_.insert(at, shader);
  // The first reference stays with the renderer until ReleaseShaders; this one is the caller's, as
  // on the path where the shader was found.
  shader->AddRef();
  return shader;
}

void IRenderer::ForgetShader(KeyedShader& shader) {
  const auto at = std::lower_bound(shaders_.begin(), shaders_.end(), &shader);
  if (at != shaders_.end() && *at == &shader) shaders_.erase(at);
  // The table is asked by key, so the result is compared by address: another shader with an equal
  // key must not be removed in this one's place.
  if (shaderTable_.Find(shader) == &shader) shaderTable_.Remove(shader);
}

void IRenderer::ReleaseShaders() {
  // Each shader's first reference is the renderer's; the copy is read
  // because a last release takes the shader out of the list.
  const std::vector<KeyedShader*> held = shaders_;
  for (KeyedShader* shader : held) shader->Release();
}

}  // namespace zrn
