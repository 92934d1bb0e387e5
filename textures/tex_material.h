#pragma once
// Materials: the shader kinds, colours and texture stages a model's sections
// name, shared by name through the material bank. On the server a material
// holds what its record says; it never makes shaders.

#include <functional>
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "textures/texture.h"

class SerializeBinStream;

// Where a texture stage takes its coordinates from.
enum class UVSource : int32_t {
  None = 0,
  Tex = 1,
  TexWaterAnim = 2,
  Pos = 3,
  Norm = 4,
  Tex1 = 5,
  WorldPos = 6,
  WorldNorm = 7,
  TexShoreAnim = 8,
};

struct TexStage {
  Ref<Texture> texture;
  int32_t filter = 3;
  // Which of the material's transforms maps the stage's coordinates.
  int32_t transformIndex = 0;
  uint8_t recordByte = 0;
};

struct TexStageTransform {
  UVSource uvSource = UVSource::Tex;
  Matrix4 transform = IdentityTransform();

  static Matrix4 IdentityTransform() {
    Matrix4 identity;
    identity.SetIdentity();
    return identity;
  }
};

// The material kinds the bank keys materials by; the models use the default.
enum class MaterialType : int32_t { Default = 0 };

class TexMaterial : public RefCount {
 public:
  // What another layer keeps with a material (the terrain's clutter maps);
  // the material only holds it.
  class CustomData : public RefCount {
   public:
    ~CustomData() override = default;
  };

  static constexpr int kStageCount = 15;
  static constexpr int kTransformCount = 8;
  // The load state once the definition is in.
  static constexpr int32_t kLoaded = 2;

  TexMaterial(RString name, MaterialType type) : name_(std::move(name)), type_(type) {}

  const RString& GetName() const { return name_; }
  MaterialType GetType() const { return type_; }

  // Reads the definition once; the state is kLoaded afterwards.
  void Load();
  bool IsLoaded() const { return loadState_ >= kLoaded; }
  int32_t LoadState() const { return loadState_; }

  // The shader identifiers, read after the definition is loaded.
  int32_t PixelShaderId() {
    Load();
    return pixelShaderId;
  }
  int32_t VertexShaderId() {
    Load();
    return vertexShaderId;
  }
  // Whether the pixel shader blends by alpha.
  bool IsAlphaShader();

  // What the terrain reads of a layered terrain material. Stage 0 holds
  // the colour (satellite) texture, stage 1 the layer mask, stage 2 the
  // mid-detail texture; layer k occupies stages 3 + 2k and 4 + 2k, the
  // first of them holding the texture whose surface is the layer's.
  static constexpr int32_t kTerrainVertexShader = 13;
  static constexpr int32_t kTerrainXPixelShader = 104;
  static constexpr int32_t kTerrainSNXPixelShader = 122;
  static constexpr int kColorStage = 0;
  static constexpr int kLayerMaskStage = 1;
  static constexpr int kMaxTerrainLayers = 6;
  // The stage count read after the definition is loaded.
  int32_t StageCount() {
    Load();
    return stageCount;
  }
  // Five layers for "TerrainSNX", six for the other terrain shaders.
  int TerrainLayerCount();
  // Bit k set when layer k's texture stage holds a texture.
  uint32_t LayerPresenceBits();
  Texture* ColorTexture();
  Texture* LayerMaskTexture();
  // The texture of layer k; null when the layer has none.
  Texture* LayerTexture(int layer);
  // The first stage whose coordinates come from world positions, whose
  // transform maps the world to mask coordinates; -1 when none does.
  int MaskStage();
  // The coordinate transform of a stage (the identity for a stage naming
  // no transform).
  const Matrix4& StageTransform(int stage) const;

  // The UV source and the determinants of the 2x2 (u, v) and 3x3 parts of
  // a stage's coordinate transform.
  UVSource StageUVSource(int stage) const;
  float StageUVDeterminant2(int stage) const;
  float StageUVDeterminant3(int stage) const;

  // The material's binarized record, both ways: reading accepts versions up
  // to 13 but 8, writing stores 13. False when the record is refused or does
  // not fit (more stages, transforms or flag words than a material holds);
  // the stream is then not consumed further. Afterwards the material counts
  // as loaded.
  bool SerializeBin(SerializeBinStream& stream);
  static constexpr int32_t kRecordVersion = 13;

  // The fields of the material record, in its order.
  Color emissive{0.0f, 0.0f, 0.0f, 1.0f};
  Color ambient{1.0f, 1.0f, 1.0f, 1.0f};
  Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  Color forcedDiffuse{0.0f, 0.0f, 0.0f, 0.0f};
  Color fifthColor{0.0f, 0.0f, 0.0f, 0.0f};
  Color sixthColor{0.0f, 0.0f, 0.0f, 1.0f};
  Color seventhColor{0.0f, 0.0f, 0.3f, 0.99f};
  float recordFloat = 0.0f;
  int32_t pixelShaderId = 0;
  int32_t vertexShaderId = 0;
  std::array<int32_t, 2> recordValues{};
  RString surfaceName;
  uint32_t flagWord = 0;
  // Stages used after stage 0.
  int32_t stageCount = 0;
  std::array<TexStage, kStageCount> stages;
  std::array<TexStageTransform, kTransformCount> transforms;
  TexStage extraStage;
  // The material of the next drawing pass; null for the last one.
  Ref<TexMaterial> nextPass;
  // Settings the materials the engine builds itself (sky, clouds, the
  // outside terrain) are given by name; a record sets none of them.
  int32_t mainLight = 0;
  int32_t fogMode = 0;
  // One bit per render flag number.
  uint32_t renderFlags = 0;
  uint32_t materialFlags = 0;
  // The coordinate transforms in use.
  int32_t transformsUsed = 0;
  // The material system's own switch that no material key names.
  bool ownSwitch = false;
  // Lit on the processor (ground clutter).
  bool softwareLighting = false;
  Ref<CustomData> customData;

 private:
  RString name_;
  MaterialType type_;
  int32_t loadState_ = 0;
};

// The program-wide material bank: one material per lower-cased name and type,
// made on the first request and kept for the life of the bank.
class TexMaterialBank {
 public:
  Ref<TexMaterial> Request(const char* name, MaterialType type = MaterialType::Default);
  // The bank's built-in material of that number (shadow volumes use 0).
  Ref<TexMaterial> BuiltIn(int32_t number);
  // The material of a model file's record: a material of that name already
  // known reads the record into a temporary and is kept as it was; else a
  // new one is made from the record. Null when the record is refused.
  Ref<TexMaterial> RequestFromRecord(const char* name, SerializeBinStream& stream, const char* modelName);
  // The material the texture-to-material table names for a texture; the
  // server's table is empty.
  Ref<TexMaterial> MaterialForTexture(const Texture* texture) const { return nullptr; }
  // Every material of the bank, in no particular order.
  void ForEach(const std::function<void(TexMaterial&)>& visit);

 private:
  std::mutex lock_;
  std::map<std::pair<std::string, MaterialType>, Ref<TexMaterial>> materials_;
};

TexMaterialBank& GetMaterialBank();
