#pragma once
// The particle material classes: camera-facing sprites and streaks (sprites
// stretched along their movement), each particle one instance of a fixed
// corner mesh expanded in the vertex shader.
//
// `MatParticle` is the abstract base with the particle rows; the sprite and
// streak classes differ in their corner mesh, their instance layout and
// whether a normal map lights the sprite. Row indices and the blend choice
// values are class-wide, written once while the first class is constructed.
// Particles never write depth and always sort in the translucent group.

#include <array>
#include <cstdint>

#include "materials/world/mat_generic.h"
#include "materials/world/mat_world_class.h"

namespace zrn {

class ISuperShader;
class RendererShader;

inline constexpr uint32_t kParticleAlphaTestFlag = 0x80000;
inline constexpr uint32_t kParticleSortGroup = 4;
inline constexpr uint32_t kParticleSpriteRequest = 0x10;
inline constexpr uint32_t kParticleStreakRequest = 0x20;

// The corner meshes: vertex i of the corner buffer holds the integer i.
inline constexpr std::array<uint16_t, 6> kSpriteCornerIndices = {0, 1, 2, 2, 1, 3};
inline constexpr std::array<uint16_t, 18> kStreakCornerIndices = {0, 1, 2, 2, 1, 3, 2, 3, 4,
                                                                  4, 3, 5, 4, 5, 6, 6, 5, 7};

// The lighting record of the object's light set, as the colour rows read it.
struct ParticleLighting {
  float mainColour[3] = {1, 1, 1};
  float ambientA[4] = {};
  float ambientB[4] = {};
};

// One constant buffer's rows, four floats each; `bytes` is what is bound.
struct ParticleConstants {
  float rows[5][4] = {};
  uint32_t bytes = 0;
};

class MatParticle : public MatWorldClass {
 public:
  struct Rows {
    uint32_t normalMap, heightMap, alphaTest, blendMode, tileU, tileV, softness, depthScale,
        cameraBlendNear, cameraBlendFar, lightScale, bidirLightScale, centerX, centerY, scaleX,
        scaleY;
  };
  static const Rows& ParticleRows() { return rows_; }
  // The BlendMode choice values: the renderer's preset handles, or values
  // of our own when no renderer has made its presets.
  struct Blends {
    int32_t modulate, addAlpha, alpha;
  };
  static const Blends& BlendValues() { return blends_; }
  static int32_t BlendRank(int32_t blend);

  explicit MatParticle(IMaterialSystem& owner);
  ~MatParticle() override;

  using MatWorldClass::GetClassName;
  void GetClassName(const char*& name) const override { name = "Particle"; }
  bool IsAbstract() const override { return true; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
  int32_t CompareMaterials(const Material& a, const Material& b) const override;
  void CreateShaders() override;
  void ReleaseResources() override;
  bool AreTexturesReady(Material& material) const override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  bool HasFeature(uint32_t flags) const override { return (flags & 0x30) != 0; }
  bool MatchesFilter(const MaterialFilter&) const override { return false; }
  void GetSpriteFrames(const Material& material, int32_t& columns, int32_t& rows) const override;

  // The depth state of a particle material: test without write, or off.
  static WorldDepth DepthFor(const Material& material);
  static bool HasNormalMap(const Material& material);

  // The constant buffers, as the particle shaders read them.
  static ParticleConstants TexelConstants();
  ParticleConstants DepthConstants() const;
  ParticleConstants ShapeConstants(const Material& material, const ParticleLighting& lighting,
                                   bool sprite) const;
  ParticleConstants ColorConstants(const Material& material, const ParticleLighting& lighting,
                                   bool sprite) const;
  // An emitter's row of the data page, its size and stretch multipliers.
  static ParticleConstants EmitterConstants(uint16_t atlasSlot, float sizeMultiplier,
                                            float stretchMultiplier);

  uint32_t Declaration() const { return declaration_; }
  RendererShader* ColorPixelShader() const { return colorPixel_; }
  ISuperShader* VertexFamily() const { return vertexFamily_; }
  ISuperShader* PixelFamily() const { return pixelFamily_; }
  // The variants the last colour-pass bind selected.
  uint32_t BoundVertexVariant() const { return boundVertex_; }
  uint32_t BoundPixelVariant() const { return boundPixel_; }
  const ParticleConstants& BoundShape() const { return boundShape_; }
  const ParticleConstants& BoundColor() const { return boundColor_; }

 protected:
  // What a concrete class builds and binds.
  struct Shape {
    bool sprite;
    const char* vertexFixed;  // "SPRITE" or "STREAK"
  };
  void MakeDeclaration(bool sprite);
  void MakeFamilies(const Shape& shape);
  int32_t BindShapeMaterial(int32_t context, int32_t pass, Material& material, bool sprite);
  // The current object's lighting record; the server's views have none.
  ParticleLighting Lighting() const { return {}; }

 private:
  static Rows rows_;
  static Blends blends_;
  uint32_t declaration_ = 0;
  RendererShader* colorPixel_ = nullptr;
  ISuperShader* vertexFamily_ = nullptr;
  ISuperShader* pixelFamily_ = nullptr;
  uint32_t boundVertex_ = 0;
  uint32_t boundPixel_ = 0;
  ParticleConstants boundShape_;
  ParticleConstants boundColor_;
};

class MatParticleSprite : public MatParticle {
 public:
  explicit MatParticleSprite(IMaterialSystem& owner) : MatParticle(owner) {}

  void GetClassName(const char*& name) const override { name = "ParticleSprite"; }
  void GetDescription(const char*& text) const override { text = "Basic particle material"; }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  bool IsKindOf(const char* name) const override;
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  void CreateShaders() override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  bool MatchesFilter(const MaterialFilter& filter) const override;
};

class MatParticleStreak final : public MatParticleSprite {
 public:
  explicit MatParticleStreak(IMaterialSystem& owner) : MatParticleSprite(owner) {}

  void GetClassName(const char*& name) const override { name = "ParticleStreak"; }
  void GetDescription(const char*& text) const override {
    text =
        "Particle material able to render streaks -> extended sprites to the direction of "
        "movement";
  }
  bool IsKindOf(const char* name) const override;
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  void CreateShaders() override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  bool MatchesFilter(const MaterialFilter& filter) const override;
};

}  // namespace zrn
