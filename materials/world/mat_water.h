#pragma once
// MatWaterPool draws water surfaces and MatOceanOld the old ocean with its
// wave constants: shallow and deep colours blended by depth, refraction of
// the scene behind, wind-moved normal maps, sun and environment reflection,
// foam, caustics and a user texture.
//
// Each material keeps a wind offset that grows with its own time base and
// is advanced at most once per frame. The classes draw their geometry
// themselves: a draw object of flag 0x100 hands buffers a worker may still
// be creating, and the draw waits for them.

#include <cstdint>
#include <utility>

#include "banks/fileserver/future_value.h"
#include "materials/material_renderer.h"
#include "materials/world/mat_world_class.h"
#include "materials/world/material_constants.h"
#include "src/render/zrn_rendvertexbuffer.h"

namespace zrn {

class ISuperShader;
class RendererShader;

// A counted reference to a device buffer; copies hold their own.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  // Takes over the caller's reference.
  static ComRef Adopt(T* object) {
    ComRef ref;
    ref.object_ = object;
    return ref;
  }
  ComRef(const ComRef& other) : object_(other.object_) {
    if (object_ != nullptr) object_->AddRef();
  }
  ComRef& operator=(const ComRef& other) {
    ComRef copy(other);
    std::swap(object_, copy.object_);
    return *this;
  }
  ~ComRef() {
    if (object_ != nullptr) object_->Release();
  }
  T* Get() const { return object_; }

 private:
  T* object_ = nullptr;
};

}  // namespace zrn

template <>
inline constexpr const char* kFutureWaitName<zrn::ComRef<zrn::IndexBuffer>> =
    "FutureValue<class ComRef<class zrn::IndexBuffer> >::GetResult";
template <>
inline constexpr const char* kFutureWaitName<zrn::ComRef<zrn::VertexBuffer>> =
    "FutureValue<class ComRef<class zrn::VertexBuffer> >::GetResult";

namespace zrn {

using VertexBufferFuture = FutureValue<ComRef<VertexBuffer>>;
using IndexBufferFuture = FutureValue<ComRef<IndexBuffer>>;

// The buffers of a geometry record the water draws itself: the buffers, or
// for a draw object of flag 0x100 the futures of their creation.
struct MaterialStreams {
  VertexBuffer* vertexBuffer = nullptr;
  IndexBuffer* indexBuffer = nullptr;
  VertexBufferFuture* vertexFuture = nullptr;
  IndexBufferFuture* indexFuture = nullptr;
  uint32_t offset = 0;
  uint32_t stride = 0;
};

// What a frame of the view gives the water.
struct WaterFrame {
  uint32_t frame = 0;
  double worldTime = 0;  // seconds
  float windSpeed = 0;
  float windDirectionX = 0;
  float windDirectionZ = 0;
  // The view camera's near-plane corners and the corner rays scaled to the
  // depth range.
  float corners[4][3] = {};
  float rays[4][3] = {};
};

class MatWaterPool : public MatWorldClass {
 public:
  struct Rows {
    uint32_t shallowColor, deepMap, deepMapCoord, waterExtinction, depthScattering, geometryBlend,
        normalMap, normalMapDetail, normalPower, normalMapping, normalDetailMapping, sunPower,
        sunInfluence, sunNormalMul, refractOffset, refractScale, chromAberation, environmentMap,
        reflectionColor, fresnel, causticMap, caustic, wetFloor, greyModifier, shadowPower,
        windInfl, windWaves, foamMap, foamTerrainBlend, foamMapping, foamMove, foamPower, foamColor,
        userNormalMap, userMapping, userBlend, userpower, userNormalMove, userNormalInfl, timeMul,
        windOffset, windStamp, regionObject;
  };
  static const Rows& WaterRows() { return rows_; }
  static constexpr uint32_t kDrawObjectFutures = 0x100;

  explicit MatWaterPool(IMaterialSystem& owner);
  ~MatWaterPool() override;

  void GetClassName(const char*& name) const override { name = "MatWaterPool"; }
  void GetDescription(const char*& text) const override { text = "Water geometry rendering"; }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  bool AreTexturesReady(Material& material) const override;
  bool ApplySettings(const TiXmlElement* settings) override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  void ResetRenderState(int32_t context) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  void BindObject(int32_t context, const MaterialDrawObject* object) override;
  void DrawGeometry(int32_t context, const MaterialGeometry& geometry) override;
  bool HasFeature(uint32_t flags) const override { return (flags & 0x800) != 0; }
  bool MatchesFilter(const MaterialFilter& filter) const override;
  uint32_t GetMaxInstances() const override { return 1; }

  virtual void BindWaveConstants(int32_t context, const float (&depth)[4], float time);
  virtual void BindRegionTexture(int32_t context, float size, const float (&f)[4],
                                 const MaterialDrawObject* region, const float (&deepMapCoord)[4]);

  void SetWaterFrame(const WaterFrame& frame) { frame_ = frame; }
  const WaterFrame& Frame() const { return frame_; }

  // The time base of `TimeMul`.
  static float TimeFactor(float timeMul);
  // Moves the material's wind offset once per frame; false when it stayed.
  bool AdvanceWind(Material& material) const;
  // The 240-byte pixel block of a bind.
  MaterialConstants WaterConstants(const Material& material, bool foam, bool caustic,
                                   bool user) const;
  // Row 0 (near, far, far - near, far / depth range) of the wave block.
  MaterialConstants PoolWaveConstants() const;

 protected:
  const RenderView* View() const { return view_; }
  // The pixel family with its fixed defines (null: none) and the vertex
  // family, replacing the class's.
  void BuildWaterShaders(const char* const* pixelFixed, const char* vertexName);

 private:
  void ReleaseShaders();
  bool FoamOn(const Material& material) const;
  bool CausticOn(Material& material) const;
  bool UserOn(Material& material) const;

  static Rows rows_;
  ISuperShader* pixel_ = nullptr;
  ISuperShader* vertex_ = nullptr;
  uint32_t declaration_ = 0;
  uint32_t stride_ = 0;
  const RenderView* view_ = nullptr;
  WaterFrame frame_;
};

class MatOceanOld final : public MatWaterPool {
 public:
  explicit MatOceanOld(IMaterialSystem& owner) : MatWaterPool(owner) {}

  void GetClassName(const char*& name) const override { name = "MatOceanOld"; }
  void GetDescription(const char*& text) const override { text = "Ocean geometry rendering"; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void BindWaveConstants(int32_t context, const float (&depth)[4], float time) override;
  void BindRegionTexture(int32_t context, float size, const float (&f)[4],
                         const MaterialDrawObject* region, const float (&deepMapCoord)[4]) override;

  // The 64-byte wave block at the time.
  MaterialConstants OceanWaveConstants(float time) const;
  // The eight wave values; nothing of the engine sets them, so they start 0.
  float waves[8] = {};
};

}  // namespace zrn
