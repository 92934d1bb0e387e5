#pragma once
// Falling rain over the frame: splash ripples on the visible ground fed by
// the ripple simulation, a cube of distant rain around the camera and up to
// 16,383 close drops, all lit towards the sun through the shared sun mask.
//
// The distant rain's scroll grows without bound over the effect's life; the
// first frame's camera delta is the camera's position.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"
#include "src/postprocess/effect_type.h"
#include "src/postprocess/post_process_manager.h"
#include "src/postprocess/sun_mask.h"

namespace zrn {

class ISuperShader;
class IndexBuffer;
class RainRipplesSimulator;
class VertexBuffer;

class RainEffect final : public PostProcessEffectWithSunMask {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PostProcessEffectWithSunMask::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return kTypeInfo.name; }

  RainEffect();
  ~RainEffect() override;
  // On above 0.05 "RainDensity"; the mask's use given back when off.
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;

  RainRipplesSimulator& Ripples() const { return *ripples_; }
  float FallOffset() const { return fallOffset_; }
  const Vector3& PreviousEyePos() const { return previousEyePos_; }
  // The distant rain's scroll for a frame: speed and the camera's move
  // along the fall direction n times the wind speed.
  void AdvanceFall(float distantSpeed, float speedFactor, float dt, const Vector3& fall,
                   const Vector3& eyePos, float windSpeed);

 private:
  std::unique_ptr<RainRipplesSimulator> ripples_;
  float fallOffset_ = 0;
  Vector3 previousEyePos_{0, 0, 0};
};

class MatRain final : public MatPostprocess {
 public:
  static constexpr uint32_t kDropCount = 16383;
  static constexpr uint32_t kDropVertices = 4 * kDropCount;
  enum Row : uint32_t {
    kDropDistance,
    kDropSizeX,
    kDropSizeY,
    kRainFogginess,
    kRainDensity,
    kSunVisible,
    kGodRayIntensityNear,
    kGodRayIntensityFar,
    kRipplesBlend,
    kRipplesDist,
    kSpeed,
    kDistantSpeed,
    kWindAffectsSpeed,
    kMinDivergence,
    kMaxDivergence,
    kWindSpeedForMaxDivergence,
    kDropRefractionTex,
    kDistantTex,
    kRotationNoiseMap,
    kRipplesMap,
    kMovableMap,
    kMovableNoiseMap,
    kSunMaskMat
  };
  enum ShaderSlot : uint32_t {
    kRainVertex,
    kDistantVertex,
    kRipplesVertex,
    kScreenVertex,
    kLayerVertex,
    kRainPixel,
    kDistantPixel,
    kMaskDownsizePixel,
    kLayerPixel,
    kShaderCount
  };
  // A close drop's vertex: a point of the cube and the corner, snorm16.
  struct DropVertex {
    std::array<int16_t, 4> position{};
    std::array<int16_t, 2> corner{};
  };

  explicit MatRain(IMaterialSystem& owner);
  ~MatRain() override;
  void GetClassName(const char*& name) const override { name = "RainEffect"; }
  void GetDescription(const char*& text) const override {
    text =
        "Rain effect, it consists of more passes (3D close rain, rain distant layers and fake "
        "simulation of rain drops falling to some surface)";
  }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "RainEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  // The device buffers go before the renderer does.
  void ReleaseResources() override { ReleaseBuffers(); }
  void CreateShaders() override;
  void FillDefaults(Material& material) override;

  RendererShader* Shader(ShaderSlot which) const { return shaders_[which]; }
  RendererShader* RippleLayerVertexShader() const { return shaders_[kLayerVertex]; }
  RendererShader* RippleLayerPixelShader() const { return shaders_[kLayerPixel]; }
  const ISuperShader* RipplesFamily() const { return ripples_; }
  const DownSizeShaders& MaskShaders() const { return maskDownsize_; }
  const std::vector<DropVertex>& DropVertices() const { return dropVertices_; }
  const std::vector<uint16_t>& DropIndices() const { return dropIndices_; }
  const std::vector<std::array<int16_t, 4>>& DistantVertices() const { return distantVertices_; }
  const std::vector<uint16_t>& DistantIndices() const { return distantIndices_; }
  uint32_t DropDeclaration() const { return dropDeclaration_; }
  uint32_t DistantDeclaration() const { return distantDeclaration_; }

 private:
  void ReleaseBuffers();

  DownSizeShaders maskDownsize_;
  std::array<RendererShader*, kShaderCount> shaders_{};
  ISuperShader* ripples_ = nullptr;
  std::vector<DropVertex> dropVertices_;
  std::vector<uint16_t> dropIndices_;
  std::vector<std::array<int16_t, 4>> distantVertices_;
  std::vector<uint16_t> distantIndices_;
  VertexBuffer* dropBuffer_ = nullptr;
  IndexBuffer* dropIndexBuffer_ = nullptr;
  VertexBuffer* distantBuffer_ = nullptr;
  IndexBuffer* distantIndexBuffer_ = nullptr;
  uint32_t dropDeclaration_ = 0;
  uint32_t distantDeclaration_ = 0;
};

// Whether a density lets the rain run (above 0.05).
bool RainDensityActive(float density);
// The close drops' triangles: 2 x trunc(d x 16383), d the density within 0-1.
uint32_t CloseRainTriangles(float density);
// The divergence blend: wind speed / the speed of maximum divergence within
// 0-1, 1 with any wind when that speed is 0.
float RainDivergenceBlend(float windSpeed, float speedForMax);
// A cube coordinate of a draw, as a snorm16 value.
int16_t RainDropCoordinate(uint32_t draw);

}  // namespace zrn
