#include "models/model_engine_link.h"

#include <algorithm>
#include <atomic>

#include "models/model_stand_ins.h"
#include "textures/tex_material.h"

namespace {

// The vertex shaders the server's engine refuses: "Water", "WaterSimple",
// "Point", "Shore" and "CalmWater".
constexpr int32_t kUnsupportedVertexShaders[] = {7, 8, 10, 21, 30};

// Shared by all the overrides below, so whichever query comes first, the report names the same
// step.
constexpr const char* kEngineStep = "Answer the models' drawing engine queries";

// Queries not overridden here, such as IsDrawThreadActive or DrawSection, get the base answer
// without a report.
class StandInModelEngineLink final : public ModelEngineLink {
 public:
  bool IsLevelResident(const Shape& level) override {
    ReportModelStandIn(kEngineStep);
    // The class name in the call is needed: an unqualified call would reach this override again
    // and never end.
    return ModelEngineLink::IsLevelResident(level);
  }
  bool KeepsEveryLevelResident() override {
    ReportModelStandIn(kEngineStep);
    return ModelEngineLink::KeepsEveryLevelResident();
  }
  bool IsVertexShaderSupported(int32_t vertexShaderId) override {
    ReportModelStandIn(kEngineStep);
    return ModelEngineLink::IsVertexShaderSupported(vertexShaderId);
  }
  uint32_t MaterialEngineFlags(const TexMaterial* material) override {
    ReportModelStandIn(kEngineStep);
    return ModelEngineLink::MaterialEngineFlags(material);
  }
  bool CanUseShadowBuffer(int32_t quality) override {
    ReportModelStandIn(kEngineStep);
    return ModelEngineLink::CanUseShadowBuffer(quality);
  }
  bool CanUseShadowVolume(int32_t quality) override {
    ReportModelStandIn(kEngineStep);
    return ModelEngineLink::CanUseShadowVolume(quality);
  }
  void ReleaseVertexBuffer(EngineVertexBuffer* buffer) override { ReportModelStandIn(kEngineStep); }
  Ref<Texture> DefaultTexture() override {
    ReportModelStandIn(kEngineStep);
    return ModelEngineLink::DefaultTexture();
  }
  uint32_t VertexDeclarationNeeds(TexMaterial& material) override {
    ReportModelStandIn(kEngineStep);
    return ModelEngineLink::VertexDeclarationNeeds(material);
  }
  Texture* NormalMapTexture(TexMaterial& material) override {
    ReportModelStandIn(kEngineStep);
    return ModelEngineLink::NormalMapTexture(material);
  }
  void ComputeTangentCorner(uint32_t packedNormal, const Vector3 positions[3], const UVPair uvs[3],
                            VertexTangentPair& out, int32_t firstDepth, int32_t secondDepth) override {
    // The output pair isn't written, so a caller must give it a usable value beforehand.
    ReportModelStandIn(kEngineStep);
  }
  bool AllowsVertexBuffers() override {
    ReportModelStandIn(kEngineStep);
    return ModelEngineLink::AllowsVertexBuffers();
  }
  Ref<EngineVertexBuffer> CreateVertexBuffer(Shape& level, int32_t kind, bool skinned) override {
    ReportModelStandIn(kEngineStep);
    return nullptr;
  }
  void RefreshVertexBuffer(Shape& level) override { ReportModelStandIn(kEngineStep); }
  void BeginMesh(const ShapeDrawCall& call) override { ReportModelStandIn(kEngineStep); }
  bool BeginMeshSections(const ShapeDrawCall& call, const void* instancing, const Shape& level,
                         int32_t bias) override {
    ReportModelStandIn(kEngineStep);
    return false;
  }
};

// Initialised at compile time, so a link may be installed even while other static objects are
// still being constructed.
std::atomic<ModelEngineLink*> installedEngineLink{nullptr};

}  // namespace

// Only listed ids are refused: 8 gives false, while 9 and any unknown or negative id give true.
bool ModelEngineLink::IsVertexShaderSupported(int32_t vertexShaderId) {
  for (const int32_t unsupported : kUnsupportedVertexShaders) {
    if (vertexShaderId == unsupported) return false;
  }
  return true;
}

uint32_t ModelEngineLink::VertexDeclarationNeeds(TexMaterial& material) {
  // Position, normal and the first coordinate set.
  constexpr uint32_t kPlainDeclaration = 0x7;
  constexpr uint32_t kSecondCoordinateSet = 0x8;
  uint32_t needs = kPlainDeclaration;
  // The material must be loaded before its last stage and its stages are read.
  material.Load();
  // The cap keeps the loop inside the material's stages. A negative last stage means no pass at
  // all, and the plain 0x7 is returned.
  const int lastStage = std::min<int>(material.lastStage, TexMaterial::kStageCount - 1);
  for (int stage = 0; stage <= lastStage; ++stage) {
    // One stage that reads the second set is enough: 0x7 becomes 0xF, and further ones change
    // nothing.
    if (material.StageUVSource(stage) == UVSource::Tex1) needs |= kSecondCoordinateSet;
  }
  return needs;
}

ModelEngineLink& GetModelEngineLink() {
  static StandInModelEngineLink standIn;
  // Pairs with the exchange in InstallModelEngineLink, so a thread that sees a new link also sees
  // everything written to it before it was installed.
  ModelEngineLink* const link = installedEngineLink.load(std::memory_order_acquire);
  return link != nullptr ? *link : standIn;
}

ModelEngineLink* InstallModelEngineLink(ModelEngineLink* link) {
  return installedEngineLink.exchange(link, std::memory_order_acq_rel);
}
