#pragma once
// The material system's renderer over the engine's renderer module: each
// operation the material classes call, mapped onto the renderer's state
// block, presets, shader cache, vertex declarations and draws.
//
// The link holds a counted reference of the renderer module and the
// material system owns the link, so the renderer outlives every call even
// if the system were released late; the engine destroys the material system
// before its own release of the renderer. Each shader the link answers holds one
// reference of the renderer's shader until its last release. On the server
// the renderer has no device: shaders have no device code, draws draw
// nothing and frame copies answer null.

#include <cstdint>
#include <memory>

#include "materials/material_renderer.h"
#include "src/render/pipeline/pipeline_materials.h"

namespace zrn {

class Engine;
class IRenderer;
class MaterialClass;

class RendererMaterialLink final : public MaterialRenderer {
 public:
  explicit RendererMaterialLink(IRenderer& renderer);
  ~RendererMaterialLink() override;
  RendererMaterialLink(const RendererMaterialLink&) = delete;
  RendererMaterialLink& operator=(const RendererMaterialLink&) = delete;

  uint32_t RenderState(int32_t context, uint32_t index) const override;
  void SetRenderState(int32_t context, uint32_t index, uint32_t value) override;
  uint32_t DepthTestState() const override;
  uint32_t DepthState(int32_t context) const override;
  uint32_t StencilReference(int32_t context) const override;
  void SetRasterValues(int32_t context, uint32_t depthState, uint32_t stencilReference) override;
  void SetViewport(int32_t context, int32_t x, int32_t y, int32_t width, int32_t height,
                   float minDepth, float maxDepth) override;
  uint32_t AddressState(AddressMode mode) const override;

  uint32_t MaxAnisotropy() const override;
  uint32_t OutputWidth() const override;
  uint32_t OutputHeight() const override;
  uint32_t BackBufferFormat() const override;
  TextureRef CreateTexture(const char* name, uint32_t width, uint32_t height, uint32_t format,
                           uint32_t flags, uint32_t samples) override;
  void CopyFrame(Texture& target) override;

  RendererShader* GetShader(const char* name, int32_t kind, const ShaderDefine* defines,
                            uint32_t count) override;
  void BeginShaderBatch() override;
  void EndShaderBatch() override;
  void SetPrecompile(bool on) override;

  uint32_t SamplerFilter(int32_t context, uint32_t slot) const override;
  void SetSamplerFilter(int32_t context, uint32_t slot, uint32_t filter) override;
  uint32_t SamplerAddress(int32_t context, uint32_t slot) const override;
  void SetSamplerAddress(int32_t context, uint32_t slot, uint32_t address) override;
  uint32_t KindTenAddressState() const override;

  uint32_t CreateVertexDeclaration(const MaterialVertexElement* elements, uint32_t count) override;

  void SetPixelTexture(int32_t context, uint32_t slot, Texture* texture) override;
  void SetShaders(int32_t context, RendererShader* vertex, RendererShader* pixel) override;
  void SetConstants(int32_t context, uint32_t stage, uint32_t slot, const float* values,
                    uint32_t registers) override;
  void DrawQuad(int32_t context) override;
  PassViewport CurrentViewport(int32_t context) const override;
  void PushTarget(int32_t context, RenderTarget* target) override;
  void PopTarget(int32_t context) override;
  void ClearTarget(int32_t context, uint32_t colour) override;
  PassBlend Blend(int32_t context) const override;
  void SetBlend(int32_t context, PassBlend blend) override;
  bool BindCachedVertices(int32_t context, CachedVertices& cached, const void* vertices,
                          uint32_t count, uint32_t stride, uint32_t declaration) override;
  void DrawStrip(int32_t context, uint32_t declaration, VertexBuffer* buffer, uint32_t stride,
                 uint32_t primitives) override;
  TextureDevice* ProceduralTextureDevice() override;

  uint32_t BlendState(BlendPreset preset) const override;
  uint32_t DepthModeState(DepthMode mode) const override;
  uint32_t FilterState(FilterPreset preset) const override;
  int32_t AddDepthStencilState(const DepthStencilDescription& description) override;
  void SetBlendState(int32_t context, uint32_t blend) override;
  void SetVertexTexture(int32_t context, uint32_t slot, Texture* texture, uint32_t filter,
                        uint32_t address) override;
  void SetScissorRect(int32_t context, int32_t left, int32_t top, int32_t right,
                      int32_t bottom) override;
  void UnbindVertexStream(int32_t context, uint32_t stream) override;
  void SetVertexStream(int32_t context, uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                       uint32_t stride) override;
  void SetIndexBuffer(int32_t context, IndexBuffer* buffer) override;
  void SetVertexDeclaration(int32_t context, uint32_t declaration) override;
  VertexBuffer* CreateDynamicVertexBuffer(uint32_t usage, uint32_t count, uint32_t stride) override;

  void SetInstanceCount(int32_t context, uint32_t count) override;
  void Draw(int32_t context, const MaterialGeometry& geometry, bool indexed) override;

 private:
  IRenderer& renderer_;
  bool precompileSaid_ = false;
};

// The link over the engine's renderer module; null when the engine holds
// no renderer.
std::unique_ptr<MaterialRenderer> MakeRendererMaterialLink(Engine& engine);

// The clear shaders of the engine-common class as the renderer binds them;
// none for another class or for shaders the renderer did not make.
ClearShaders EngineCommonClearShaders(MaterialClass& engineCommon);

// The engine-common class's shadow-combine shaders of a resolve; none for
// another class, a count past four or a variant not compiled.
ResolveShaders EngineCommonResolveShaders(MaterialClass& engineCommon, ShadowResolve kind,
                                          uint32_t multisampleLevel, uint32_t count);

}  // namespace zrn
