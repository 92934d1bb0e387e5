#pragma once
// What the material system and its classes reach of the renderer: render
// states by index, the depth and viewport of a context, textures and render
// targets, the frame copy, shaders by name and defines, and the draws.
//
// The engine's renderer is reached through its link; without one the
// material system holds a null renderer, so colour textures and frame
// copies answer null and render states are not written.

#include <cstdint>

#include "resources/textures/zrn_texture.h"

namespace zrn {

class RenderShader;
class RenderTarget;
class IndexBuffer;
class TextureDevice;
class VertexBuffer;
struct MaterialStreams;

// A compiled shader of the renderer's cache, counted: each answer of
// GetShader holds one reference for the caller.
class RendererShader {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // The renderer's own shader object, which its draws bind; null for a
  // shader that does not come from the engine's renderer.
  virtual const RenderShader* RenderObject() const { return nullptr; }

 protected:
  virtual ~RendererShader() = default;
};

struct ShaderDefine {
  const char* name;
  const char* value;  // null: defined without a value
};

// One draw of a geometry record.
struct MaterialGeometry {
  uint32_t primitiveType = 4;  // 4 triangle list, 5 triangle strip
  uint32_t elementCount = 0;
  uint32_t firstIndex = 0;
  int32_t baseVertex = 0;
  uint32_t firstVertex = 0;
  // The buffers of a class that binds them itself; null: the renderer's own.
  const MaterialStreams* streams = nullptr;
  // What the class's own geometry carries beside the draw (the terrain's
  // tiles: layer count, tile and texture block); 0 for any other.
  uint32_t drawKey = 0;
};

// The render-state indices the material system writes.
enum RenderStateIndex : uint32_t {
  kStateAlphaToCoverage = 1,
  kStateSampleValue = 3,
  kStateColorWriteMask = 4,
  kStateMaterialReset = 12,
  kStateCullMode = 13,
  kStateDepthBias = 14,
  kStateSlopeDepthBias = 15,
  kStateMultisample = 16,
};

// One element of a vertex declaration, placed right after the element
// before it in its stream. Formats are the renderer's codes (float3 6,
// float2 16, four normalised bytes 28, one float 41).
struct MaterialVertexElement {
  const char* usage;  // "POSITION", "NORMAL", "COLOR", "TEXCOORD", "BLENDINDICES"
  uint8_t usageIndex;
  uint8_t format;
  uint8_t stream = 0;
  bool perInstance = false;  // stepped once per instance, not per vertex
};

// The renderer's vertex element formats (DXGI numbers).
enum VertexFormatCode : uint8_t {
  kVertexFloat4 = 2,
  kVertexFloat3 = 6,
  kVertexFloat2 = 16,
  kVertexUnorm10x3 = 24,
  kVertexUnorm8x4 = 28,
  kVertexShort2 = 38,
  kVertexFloat1 = 41,
};

// The four addressing states texture values choose by their clamp bits,
// the border of black that shadow lookups outside the map read, then the
// volume states: wrapped in all three directions, wrapped in u and v with
// w clamped, mirrored in v only, and the border of white.
enum class AddressMode : uint32_t {
  kWrap,
  kClampU,
  kClampV,
  kClamp,
  kBorderBlack,
  kWrap3D,
  kWrapWrapClamp,
  kClampMirrorClamp,
  kBorderWhite,
};

// The predefined blend, depth and filter states the world classes draw with.
enum class BlendPreset : uint32_t { kOff, kModulate, kPremultiplied, kAdd, kReplace, kAddAlpha };
enum class DepthMode : uint8_t { kTestWrite, kAlwaysWrite, kTest, kOff, kEqual };
enum class FilterPreset : uint32_t { kPoint, kLinear, kTrilinear };

// A depth-stencil state a class registers from its description
// (comparison and operation codes of the device: 1 keep, 3 replace, 4 less
// or equal, 6 not equal, 8 always).
struct DepthStencilDescription {
  bool depthEnable = true;
  bool depthWrite = false;
  uint32_t depthCompare = 4;
  uint32_t stencilFail = 1;
  uint32_t depthFail = 1;
  uint32_t stencilPass = 3;
  uint32_t stencilCompare = 8;
  uint8_t readMask = 255;
  uint8_t writeMask = 255;
};

// A context's viewport as a screen pass saves and restores it; a zero
// width means the renderer does not tell it.
struct PassViewport {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  float minDepth = 0;
  float maxDepth = 1;
};

// The blend presets a screen pass switches between.
enum class PassBlend : uint32_t { kOff, kAlpha };

// Vertices a pass keeps in the renderer's vertex cache: where they were
// written and the cache's stamp then (-1: not written). The renderer
// rewrites them only when the cache has dropped them since.
struct CachedVertices {
  uint32_t byteOffset = 0;
  int64_t stamp = -1;
};

class MaterialRenderer {
 public:
  virtual ~MaterialRenderer() = default;

  virtual uint32_t RenderState(int32_t context, uint32_t index) const = 0;
  virtual void SetRenderState(int32_t context, uint32_t index, uint32_t value) = 0;
  // The depth state with the test on and writing off.
  virtual uint32_t DepthTestState() const = 0;
  virtual uint32_t DepthState(int32_t context) const = 0;
  virtual uint32_t StencilReference(int32_t context) const = 0;
  virtual void SetRasterValues(int32_t context, uint32_t depthState, uint32_t stencilReference) = 0;
  virtual void SetViewport(int32_t context, int32_t x, int32_t y, int32_t width, int32_t height,
                           float minDepth, float maxDepth) = 0;
  // The predefined addressing state of the mode.
  virtual uint32_t AddressState(AddressMode mode) const = 0;

  virtual uint32_t MaxAnisotropy() const = 0;
  virtual uint32_t OutputWidth() const = 0;
  virtual uint32_t OutputHeight() const = 0;
  virtual uint32_t BackBufferFormat() const = 0;
  // Null when the texture cannot be made.
  virtual TextureRef CreateTexture(const char* name, uint32_t width, uint32_t height,
                                   uint32_t format, uint32_t flags, uint32_t samples) = 0;
  virtual void CopyFrame(Texture& target) = 0;

  // Null when the shader cannot be built.
  virtual RendererShader* GetShader(const char* name, int32_t kind, const ShaderDefine* defines,
                                    uint32_t count) = 0;
  // Batches nest; only the outermost pair prepares and finishes the compiler.
  virtual void BeginShaderBatch() = 0;
  virtual void EndShaderBatch() = 0;
  virtual void SetPrecompile(bool on) = 0;

  // The filter and address handles of a pixel texture slot.
  virtual uint32_t SamplerFilter(int32_t context, uint32_t slot) const = 0;
  virtual void SetSamplerFilter(int32_t context, uint32_t slot, uint32_t filter) = 0;
  virtual uint32_t SamplerAddress(int32_t context, uint32_t slot) const = 0;
  virtual void SetSamplerAddress(int32_t context, uint32_t slot, uint32_t address) = 0;
  // The addressing state of kind-10 textures.
  virtual uint32_t KindTenAddressState() const = 0;

  // The id of the renderer's declaration of the elements, which the
  // renderer keeps; 0 when it cannot make one.
  virtual uint32_t CreateVertexDeclaration(const MaterialVertexElement* elements,
                                           uint32_t count) = 0;

  // Screen passes: a pixel-stage texture, the two shaders, a stage's
  // constants (stage 0 pixel, 1 vertex; registers of four floats) and the
  // unit quad drawn as a strip. A renderer without them draws no pass.
  virtual void SetPixelTexture(int32_t context, uint32_t slot, Texture* texture) {}
  virtual void SetShaders(int32_t context, RendererShader* vertex, RendererShader* pixel) {}
  virtual void SetConstants(int32_t context, uint32_t stage, uint32_t slot, const float* values,
                            uint32_t registers) {}
  virtual void DrawQuad(int32_t context) {}

  // World draws: the handles of the predefined states (0 from a renderer
  // without them), the blend state of target 0, a vertex-stage texture with
  // its sampler, the scissor rectangle and clearing a vertex stream.
  virtual uint32_t BlendState(BlendPreset preset) const { return 0; }
  virtual uint32_t DepthModeState(DepthMode mode) const { return 0; }
  virtual uint32_t FilterState(FilterPreset preset) const { return 0; }
  // The handle of a depth-stencil state made from the description, the
  // same one for an equal description; -1 from a renderer without states.
  virtual int32_t AddDepthStencilState(const DepthStencilDescription& description) { return -1; }
  virtual void SetBlendState(int32_t context, uint32_t blend) {}
  virtual void SetVertexTexture(int32_t context, uint32_t slot, Texture* texture, uint32_t filter,
                                uint32_t address) {}
  virtual void SetScissorRect(int32_t context, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {}
  virtual void UnbindVertexStream(int32_t context, uint32_t stream) {}
  // A class's own buffers: a vertex buffer as a stream at an offset and
  // stride, the index buffer and the vertex declaration (null or 0: none).
  virtual void SetVertexStream(int32_t context, uint32_t stream, VertexBuffer* buffer,
                               uint32_t offset, uint32_t stride) {}
  virtual void SetIndexBuffer(int32_t context, IndexBuffer* buffer) {}
  virtual void SetVertexDeclaration(int32_t context, uint32_t declaration) {}
  // A dynamic vertex buffer of count vertices of the stride, counted for the
  // caller; null without a device.
  virtual VertexBuffer* CreateDynamicVertexBuffer(uint32_t usage, uint32_t count, uint32_t stride) {
    return nullptr;
  }
  // A class's ray-cast shadow record handed to the context with the frame
  // stamp it is valid until.
  virtual void SetShadowRecord(int32_t context, const void* record, uint32_t stamp) {}
  // Screen passes, further steps: the context's viewport read back, a
  // render target pushed as target 0 (popped after a resolve) and cleared
  // to an ARGB colour, the blend preset, vertices kept in the vertex cache
  // and bound as stream 0 with the declaration (false: no room, nothing
  // bound), a triangle strip of a caller's buffer, and the device that
  // procedural textures are made on (null: none is made).
  virtual PassViewport CurrentViewport(int32_t context) const { return {}; }
  virtual void PushTarget(int32_t context, RenderTarget* target) {}
  virtual void PopTarget(int32_t context) {}
  virtual void ClearTarget(int32_t context, uint32_t colour) {}
  virtual PassBlend Blend(int32_t context) const { return PassBlend::kOff; }
  virtual void SetBlend(int32_t context, PassBlend blend) {}
  virtual bool BindCachedVertices(int32_t context, CachedVertices& cached, const void* vertices,
                                  uint32_t count, uint32_t stride, uint32_t declaration) {
    return false;
  }
  virtual void DrawStrip(int32_t context, uint32_t declaration, VertexBuffer* buffer,
                         uint32_t stride, uint32_t primitives) {}
  virtual TextureDevice* ProceduralTextureDevice() { return nullptr; }

  virtual void SetInstanceCount(int32_t context, uint32_t count) = 0;
  virtual void Draw(int32_t context, const MaterialGeometry& geometry, bool indexed) = 0;
};

}  // namespace zrn
