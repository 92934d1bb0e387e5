#pragma once
// The pipeline the engine runs: the passes of a frame (depth pre-pass, sun
// shadows, rain mask, eight layers with their light lists), the shadow
// maps the video settings ask for, and the hand-off of the drawing to
// render thread 1 while the caller of Render goes on with its own work.

#include <cstdint>
#include <memory>
#include <span>

#include "src/render/pipeline/pipeline.h"
#include "src/render/pipeline/pipeline_configure.h"
#include "src/render/pipeline/pipeline_parts_default.h"

namespace zrn {

class AerialFog;

class DefaultPipeline : public Pipeline {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr uint32_t kLayers = 8;
  static constexpr uint32_t kStencilBits = 5;

  // Without parts given the pipeline runs its own default parts.
  DefaultPipeline(IRenderer& renderer, const PipelineDesc& desc,
                  std::unique_ptr<PipelineParts> parts = nullptr);
  ~DefaultPipeline() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Pipeline::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "DefaultPipeline"; }

  // The engine hands its settings here when the module is added; once in
  // the engine's pipeline slot the pipeline says so in the log.
  void LoadSettings(const TiXmlElement* settingsRoot) override;
  bool Configure(const TiXmlElement* settings) override;
  float BeginView(BaseWorld* world, int32_t viewIndex, const PlaneSet& frustum,
                  const ViewCamera& camera) override;
  void ApplyView() override;
  void Render(RenderListener* listener) override;
  // A quad over the rectangle showing the texture, and the same through
  // the caller's matrix and vector.
  void DrawTexture(uint32_t context, Texture* texture, const TextureQuad& quad) override {
    Parts().DrawTexture(context, texture, quad);
  }
  void DrawTextureWithTransform(uint32_t context, const std::array<float, 16>& matrix,
                                const std::array<float, 4>& vector, Texture* texture,
                                const TextureQuad& quad) override {
    Parts().DrawTextureWithTransform(context, matrix, vector, texture, quad);
  }
  // The five stencil bits shown as full-screen colours.
  virtual void DrawStencilDebug(uint32_t context) { Parts().DrawStencilDebug(context); }

  // Merges the stores and draws the frame, claiming the renderer meanwhile.
  void ExecuteFrame();
  // The passes of one frame, in order.
  void RenderPasses();

  // What a draw's blend state makes of the fog colours: kept and lit by the
  // emissive multiplier, all ones (a modulating blend) or all zeros (an
  // adding one).
  enum class FogBlend : uint8_t { kColour, kModulate, kAdditive };
  // The 64 fog bytes of the world shaders for a blend preset at an eye
  // height, from the view's fog or, without one, a default aerial fog.
  void FillFogConstants(float (&out)[16], int32_t blendPreset, float eyeHeight) const;
  // The same fill for a caller holding its own view: the one definition
  // both the pipeline and the world material classes write the rows by.
  // A null fog is the default aerial fog kept for the process.
  static void FillFogConstants(float (&out)[16], const AerialFog* fog,
                               std::span<const float, 4> emissive, FogBlend blend, float eyeHeight);
  // What the scene sets for the view: its fog and the emissive multiplier
  // of its lighting.
  void SetViewFog(const AerialFog* fog) { viewFog_ = fog; }
  void SetEmissiveMultiplier(const std::array<float, 4>& multiplier) { emissive_ = multiplier; }

  // The default parts the scene files into; null when other parts were given.
  DefaultPipelineParts* DefaultParts() const { return defaultParts_; }
  const ShadowMaps& Shadows() const { return shadows_; }
  bool ShadowsDrawn() const { return shadowsDrawn_; }
  // The values the shadow resolves are given (each 1 until set).
  std::array<float, 8>& ViewValues() { return viewValues_; }
  int32_t StencilTestPreset(uint32_t bit) const { return stencilPresets_[bit]; }

 private:
  void PrepareLayer(uint32_t layer);

  DefaultPipelineParts* defaultParts_ = nullptr;
  ShadowMaps shadows_;
  std::array<int32_t, kStencilBits> stencilPresets_{-1, -1, -1, -1, -1};
  bool shadowsDrawn_ = false;
  std::array<float, 8> viewValues_{1, 1, 1, 1, 1, 1, 1, 1};
  const AerialFog* viewFog_ = nullptr;
  std::array<float, 4> emissive_{1, 1, 1, 1};
};

}  // namespace zrn
