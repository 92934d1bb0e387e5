#pragma once
// The sky kit's two material classes: MatSkyKitCloud ("CloudsEffect") keeps
// the kit's cloud textures, cloud vertices and cloud shader values and draws
// the cloud layer; MatSkyKitSky ("SkyEffect") keeps the kit's sky and
// inscatter textures for the clouds to sample.
//
// The kit's many small texel updates are gathered in staging buffers and
// written in one locked run each; a fill that would reach past its texture
// writes nothing. A server has no renderer and loads no sky material, so
// neither class is reached there.

#include <array>
#include <cstdint>
#include <vector>

#include "src/postprocess/mat_postprocess.h"
#include "weather/sky/sky_kit_material.h"
#include "weather/sky/sky_kit_texture.h"

namespace zrn {

class VertexBuffer;

// One texture's staging: the bytes gathered and the texel they start at.
struct SkyKitStaging {
  explicit SkyKitStaging(size_t capacity) : bytes(capacity) {}
  std::vector<uint8_t> bytes;
  int64_t start = 0;
  size_t length = 0;
};

// How a fill writes: texels of the source size, stored in the texture's
// size (4-byte cloud texels as they are, sky floats as half floats).
struct SkyKitTexelKind {
  int32_t sourceSize;
  int32_t storedSize;
  bool halfFloats;
};

// Writes `count` texels from `first` through the staging buffer (null: at
// once). `flushAtEnd`: a chunk reaching the texture's last texel writes the
// staged data out. Answers the locked writes made.
int32_t FillSequentially(SkyKitTexture* texture, SkyKitStaging* staging, int64_t first,
                         int64_t count, const uint8_t* source, const SkyKitTexelKind& kind,
                         bool flushAtEnd);
// The staged texels written out; nothing when none are staged.
int32_t FlushStaging(SkyKitTexture* texture, SkyKitStaging& staging, const SkyKitTexelKind& kind);

// IEEE 754 binary16 of a float, rounded to nearest even.
uint16_t FloatToHalf(float value);

class MatSkyKitCloud final : public MatPostprocess, public SkyKitCloudMaterial {
 public:
  static constexpr const char* kClassName = "CloudsEffect";
  static constexpr uint32_t kMaxVertices = 10000;
  static constexpr uint32_t kVertexStride = 48;
  static constexpr uint32_t kVertexUsage = 10;
  static constexpr const char* kVertexBufferName = "MatSkyKitCloud0";
  static constexpr size_t kStagingBytes = 4096;
  static constexpr uint32_t kFrameRegisters = 6;
  static constexpr uint32_t kLightValues = 33;

  explicit MatSkyKitCloud(IMaterialSystem& owner);
  ~MatSkyKitCloud() override;

  using MatPostprocess::GetClassName;
  using MatPostprocess::IsKindOf;
  void GetClassName(const char*& name) const override { name = kClassName; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, kClassName); }
  bool IsAbstract() const override { return false; }
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  void DrawGeometry(int32_t context, const MaterialGeometry& geometry) override;

  // The renderer side the kit's textures are made on; none: no texture.
  void SetTextureDevice(SkyKitTextureDevice* device) { device_ = device; }

  // The glue's operations.
  void CreateCloudTextures(int32_t width, int32_t height, int32_t depth, int32_t format) override;
  void CreateIlluminationTexture(int32_t width, int32_t height, int32_t depth, int32_t format);
  void CycleCloudTextures();
  // Index 0-2; any other is ignored.
  void FillCloudTexture(int32_t index, int64_t first, int64_t count, const uint8_t* texels);
  int32_t FillIlluminationTexture(int64_t first, int64_t count, const uint8_t* texels);
  // At most kMaxVertices are taken.
  void UploadCloudVertices(const SkyKitCloudVertex48* vertices, int32_t count);
  void SetCloudTexturePairA(SkyKitTextureRef first, SkyKitTextureRef second);
  void SetCloudTexturePairB(SkyKitTextureRef first, SkyKitTextureRef second);
  void SetCloudFrameConstants(const float (&a)[4], float scalar, const float (&b)[4],
                              int32_t integer, const float (&c)[4], const float (&d)[4],
                              const float (&e)[4]);
  void SetCloudLightConstants(const float (&values)[3], int32_t first, const float (&vectors)[7][4],
                              int32_t last);
  void DrawClouds(const RenderView* view, int32_t context, const float (&screen)[2],
                  Texture* noise) override;

  // The interface the kit's renderers reach.
  void FillCloudTexture(int32_t slice, const uint32_t* texels, int32_t count) override;
  void ReleaseCloudTextures() override;
  void CreateSecondTextures(int32_t width, int32_t length, int32_t depth, int32_t format) override;
  int32_t FillSecondTexture(int32_t index, const uint32_t* texels, int32_t count) override;
  void SetVertices(const SkyKitCloudVertex48* vertices, int32_t count) override;
  void SetVertexFlags(bool lightsOnDevice, bool secondFlag) override;
  void SetShaderParameters(const SkyKitCloudShaderParameters& parameters) override;
  void TakeSkyTextures(SkyKitSkyMaterial& sky, float altitudeTexCoord,
                       float interpolation) override;

  bool CloudGeometryReady() const override { return geometryReady_; }
  uint32_t CloudVertexCount() const override { return vertexCount_; }

  SkyKitTexture* CloudTexture(uint32_t index) const {
    return index < 3 ? clouds_[index].get() : nullptr;
  }
  SkyKitTexture* IlluminationTexture() const { return illumination_.get(); }
  const SkyKitStaging& CloudStaging(uint32_t index) const { return cloudStaging_[index]; }
  // The two light vectors the cloud renderer writes.
  float lightA[4] = {};
  float lightB[4] = {};
  const std::array<float, kFrameRegisters * 4>& FrameConstants() const { return frame_; }
  const std::array<float, kLightValues>& LightValues() const { return light_; }
  // The pixel block of a draw (208 bytes) for the view and screen factors.
  std::array<float, 52> PixelConstants(const RenderView* view, const float (&screen)[2]) const;

 private:
  SkyKitTextureRef MakeTexture(const char* name, int32_t width, int32_t height, int32_t depth,
                               int32_t format);
  void BindCloudTextures(int32_t context, const RenderView* view, Texture* noise);

  SkyKitTextureDevice* device_ = nullptr;
  SkyKitTextureNames names_;
  std::array<SkyKitTextureRef, 3> clouds_;
  SkyKitTextureRef illumination_;
  std::array<SkyKitStaging, 3> cloudStaging_{
      SkyKitStaging(kStagingBytes), SkyKitStaging(kStagingBytes), SkyKitStaging(kStagingBytes)};
  SkyKitStaging illuminationStaging_{kStagingBytes};
  uint32_t declaration_ = 0;
  VertexBuffer* vertices_ = nullptr;
  uint32_t vertexCount_ = 0;
  bool geometryReady_ = false;
  bool secondFormat_ = false;
  bool furtherFlag_ = false;
  std::array<SkyKitTextureRef, 2> pairA_, pairB_;
  RendererShader* vertexShader_ = nullptr;
  RendererShader* pixelShader_ = nullptr;
  float farPlane_ = 0;
  std::array<float, kFrameRegisters * 4> frame_{};
  std::array<float, kLightValues> light_{};
  const RenderView* view_ = nullptr;
  Material* material_ = nullptr;
};

class MatSkyKitSky final : public MatPostprocess, public SkyKitSkyMaterial {
 public:
  static constexpr const char* kClassName = "SkyEffect";
  static constexpr size_t kStagingBytes = 8192;

  explicit MatSkyKitSky(IMaterialSystem& owner) : MatPostprocess(owner) {}
  ~MatSkyKitSky() override;

  using MatPostprocess::GetClassName;
  using MatPostprocess::IsKindOf;
  void GetClassName(const char*& name) const override { name = kClassName; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, kClassName); }
  bool IsAbstract() const override { return false; }

  void SetTextureDevice(SkyKitTextureDevice* device) { device_ = device; }

  void CreateSkyTextures(int32_t width, int32_t height, int32_t depth, int32_t format);
  void CycleSkyTextures();
  // Index 0-2, texels of four floats each.
  void FillSkyTexture(int32_t index, int64_t first, int64_t count, const float* texels);
  void FillInscatterTexture(int32_t index, int64_t first, int64_t count, const float* texels);
  void GetSkyTextures(SkyKitTextureRef& first, SkyKitTextureRef& second) override;
  void GetInscatterTextures(SkyKitTextureRef& first, SkyKitTextureRef& second) override;

  // The interface the kit's sky renderer reaches.
  void CreateFadeTextures(int32_t width, int32_t height, int32_t depth, int32_t format) override;
  void FillFadeTextures(int32_t index, const float* loss, const float* inscatter) override;
  void ReleaseTextures() override;

  SkyKitTexture* SkyTexture(uint32_t index) const {
    return index < 3 ? sky_[index].get() : nullptr;
  }
  SkyKitTexture* InscatterTexture(uint32_t index) const {
    return index < 3 ? inscatter_[index].get() : nullptr;
  }

 private:
  SkyKitTextureDevice* device_ = nullptr;
  SkyKitTextureNames names_;
  std::array<SkyKitTextureRef, 3> sky_;
  std::array<SkyKitTextureRef, 3> inscatter_;
  std::array<SkyKitStaging, 3> skyStaging_{
      SkyKitStaging(kStagingBytes), SkyKitStaging(kStagingBytes), SkyKitStaging(kStagingBytes)};
  SkyKitStaging inscatterStaging_{kStagingBytes};
  // The inscatter texture the shared staging holds texels of.
  int32_t inscatterStaged_ = -1;
};

// Hands the two classes to the material class registration.
void InstallSkyKitMaterialClasses();

}  // namespace zrn
