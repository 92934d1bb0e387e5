#pragma once
// The material system module: the registry of material classes, every
// material by name with its clones per creation flags, the engine-wide
// variables shaders read (names beginning with MV_), the shader families,
// the shared one-pixel colour textures, the frame copies and the texture
// filter keys the video settings choose.
//
// One recursive lock, the material lock, guards the material table, its
// name index and the shader-family set; a material file read under it may
// create further materials. Everything else belongs to the thread that
// initialises and renders.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/memory/flushable_object.h"
#include "core/zrn/module.h"
#include "core/zrn/resource_name_ref.h"
#include "materials/material_class.h"
#include "materials/material_renderer.h"
#include "resources/textures/zrn_texture.h"
#include "src/system/name_hash_map.h"

class TiXmlElement;

namespace zrn {

class Engine;
class Material;
class ISuperShader;
class IResourceManager;

// 3x4 matrix: three axis rows and the position row.
struct Matrix34f {
  float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
};
struct Matrix44f {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// The store of engine-wide material variables.
class MaterialSystem : public Module {
 public:
  static const TypeInfo kTypeInfo;

  MaterialSystem() : Module("MaterialSystem") {}

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Module::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "MaterialSystem"; }

  // The existing variable's index for a known name.
  uint32_t AddVariable(const char* name, int32_t type, uint32_t count);
  int32_t FindVariable(const char* name) const;
  void SetVariableFloat(uint32_t index, float value);
  void SetVariableVector(uint32_t index, const float (&value)[4]);
  void SetVariableMatrix34(uint32_t index, const Matrix34f& value, uint32_t element);
  const Matrix44f& SetVariableMatrix44(uint32_t index, const Matrix44f& value, uint32_t element);
  void SetVariableTexture(uint32_t index, TextureRef texture);

  float VariableFloat(uint32_t index) const { return floats_[slot_[index]]; }
  int32_t VariableInt(uint32_t index) const { return ints_[slot_[index]]; }
  const float* VariableVector(uint32_t index) const { return vectors_[slot_[index]].v; }
  const Matrix44f& VariableMatrix44(uint32_t index, uint32_t element = 0) const {
    return matrices_[slot_[index] + element];
  }
  const Matrix34f& VariableMatrix34(uint32_t index, uint32_t element = 0) const {
    return matrices34_[slot_[index] + element];
  }
  Texture* VariableTexture(uint32_t index) const { return textures_[slot_[index]].Get(); }
  uint32_t VariableCount() const { return static_cast<uint32_t>(rows_.size()); }

 protected:
  void ReleaseTextureVariables();

 private:
  struct Row {
    int32_t type;
    std::string name;
    uint32_t count;
  };
  struct Vector4 {
    float v[4];
  };
  std::vector<Row> rows_;
  std::unordered_map<std::string, uint32_t> byName_;
  std::vector<uint32_t> slot_;
  std::vector<float> floats_;
  std::vector<int32_t> ints_;
  std::vector<Matrix44f> matrices_;
  std::vector<Matrix34f> matrices34_;
  std::vector<Vector4> vectors_;
  std::vector<TextureRef> textures_;
};

// Variable indices in registration order.
enum MaterialVariable : uint32_t {
  kMvProjectView,
  kMvProject,
  kMvProjectTrans,
  kMvView,
  kMvViewTrans,
  kMvBillboard,
  kMvRelEyePos,
  kMvEyePos,
  kMvEyeDir,
  kMvEyeUp,
  kMvEyeRight,
  kMvAspect,
  kMvNearPlane,
  kMvFarPlane,
  kMvIdentNormalTexture,
  kMvIdentNormalDxtTexture,
  kMvBlackTexture,
  kMvWhiteTexture,
  kMvGrayTexture,
  kMvDefaultSkyTexture,
  kMvWhiteCubeTexture,
  kMvTime,
  kMvShadowViewProj,
  kMvShadowViewProjTerrain,
  kMvShadowMinDistance,
  kMvShadowMaxDistance,
  kMvShadowMapParams,
  kMvCameraMatrix,
  kMvInvView,
  kMvInvViewTrans,
  kMvDepthRange,
  kMvDepthParams,
  kMvTerrainShadow,
  kMvTerrainHeight,
  kMvTerrainShadowMap,
  kMvDefTerrainShadowMap,
  kMvObjectLodScale,
  kMvDefAlbedoTex,
  kMvDefAlbedoAlphaTex,
  kMvDefNormalTex,
  kMvDefDetailTex,
  kMvDefMacroTex,
  kMvDefAmbShadTex,
  kMvDefSmdiTex,
  kMvDefFresnelTex,
  kMvDefEnvReflTex,
  kMvDefEmissiveTex,
  kMvDefColorizeTex,
  kMvDefMaskTex,
  kMvDefTranspShadowTex,
  kMvDefAmbMetTex,
  kMvDefGsTex,
  kMvCount
};

// Loads a material file into a material; null when the file holds none.
using MaterialFileParser = Material* (*)(IMaterialSystem& system, const char* name);
// Loads a texture for a material; null when the file cannot be loaded.
using MaterialTextureLoader = TextureRef (*)(const char* name, uint32_t loadFlags, int32_t kind);

class IMaterialSystem final : public MaterialSystem,
                              public GenericClass<MaterialVarDef>,
                              public FlushableObject {
 public:
  static constexpr size_t kStackDepth = 16;
  static constexpr size_t kFrameCopies = 6;
  static constexpr size_t kFilterKeys = 11;
  static constexpr size_t kMaxMessage = 300;

  // The renderer may be null (no device). A borrowed renderer must outlive
  // the system; an owned one goes after everything the system releases.
  IMaterialSystem(MaterialRenderer* renderer, Engine* engine, bool creationFlag);
  IMaterialSystem(std::unique_ptr<MaterialRenderer> renderer, Engine* engine, bool creationFlag);
  ~IMaterialSystem() override;

  using MaterialSystem::AddVariable;
  using MaterialSystem::FindVariable;
  using MaterialSystem::GetClassName;
  using MaterialSystem::GetTypeInfo;
  using MaterialSystem::IsKindOf;
  using MaterialSystem::Name;

  static IMaterialSystem* Current();
  void MakeCurrent();

  // ---- module hooks ----
  bool OnSettingsLoaded(const TiXmlElement* settingsRoot) override {
    return ApplySettings(settingsRoot);
  }
  bool ApplySettings(const TiXmlElement* settingsRoot);
  int32_t OnEvent(const Event& event) override;
  // The engine's render step opens each frame here: the time variable,
  // then the frame itself.
  void PrepareFrame() override {
    Update();
    BeginFrame();
  }
  // "MV_TIME": the engine's time in seconds (the clock's without an engine).
  void Update();
  void Flush(int) override {}

  // ---- frame and views ----
  bool GetCreationFlag() const { return creationFlag_; }
  ResourceName MakeTextureName(const char* text) const;
  uint32_t GetRenderTargetFlags(const ResourceName& name) const;
  const ResourceName& RenderTargetName(uint32_t index) const { return targetNames_[index]; }
  void SetMirrored(bool mirrored) { mirrored_ = mirrored; }
  bool ToggleMirrored() { return mirrored_ = !mirrored_; }
  bool Mirrored() const { return mirrored_; }
  void BeginFrame();
  void BeginPass(const Matrix34f& camera, const Matrix34f& view, int32_t passType);
  void EndFrame();
  bool PushProjection(int32_t x, int32_t y, int32_t width, int32_t height,
                      const Matrix44f& projection, float nearPlane, float farPlane, float minDepth,
                      float maxDepth);
  void PopProjection();
  bool PushView(const Matrix34f& camera, const Matrix34f& view);
  void PopView();
  void SetView(const Matrix34f& camera, const Matrix34f& view);
  void SetProjection(int32_t x, int32_t y, int32_t width, int32_t height,
                     const Matrix44f& projection, float nearPlane, float farPlane, float minDepth,
                     float maxDepth);
  Texture* GetFrameCopy();
  Texture* GetColorTexture(const float (&colour)[4], uint32_t flags);
  void SetDepthBias(int32_t context, float bias);
  uint32_t FrameCounter() const { return frameCounter_; }
  uint64_t FrameTime() const { return frameTime_; }
  // The clock the frame time is read from, in milliseconds (tests set it).
  void SetClock(uint64_t (*clock)()) { clock_ = clock; }

  // ---- render states ----
  void ApplyCullMode(int32_t context, const Material& material);
  void ApplyCullMode(int32_t context, bool singleSided);
  void SetAlphaToCoverage(int32_t context, uint32_t sampleValue, uint32_t multisampleValue);
  void ResetAlphaToCoverage(int32_t context);
  void DrawIndexed(int32_t context, const MaterialGeometry& geometry, bool invalidate);
  void Draw(int32_t context, const MaterialGeometry& geometry, bool invalidate);
  void DrawIndexedInstanced(int32_t context, const MaterialGeometry& geometry, uint32_t instances,
                            bool invalidate);
  void DrawInstanced(int32_t context, const MaterialGeometry& geometry, uint32_t instances,
                     bool invalidate);
  uint32_t FilterKey(uint32_t index) const { return filterKeys_[index]; }
  uint32_t Anisotropy() const { return anisotropy_; }
  uint32_t TextureFilter() const { return textureFilter_; }
  MaterialRenderer* Renderer() const { return renderer_; }

  // ---- shader families ----
  ISuperShader* CreateSuperShader(const char* name, int32_t kind, const char* const* dimensions,
                                  const char* const* fixedDefines);
  // Called by a family as it goes.
  void UnregisterSuperShader(ISuperShader& family);
  size_t SuperShaderCount() const;

  // ---- materials ----
  Material* GetOrCreateMaterial(ResourceName name);
  void UnregisterMaterial(Material& material);
  Material* FindMaterial(ResourceName name);
  Material* GetMaterialClone(const char* name, uint32_t creationFlags);
  Material* GetMaterial(ResourceName name, uint32_t creationFlags, bool load);
  bool HasMaterial(const char* name);
  bool HasMaterial(ResourceName name);
  // Whether the address is a material of this system, master or clone; the
  // address is only compared, never read, so any word may be asked about.
  bool IsLiveMaterial(const Material* material) const;
  const std::vector<Material*>& GetMaterials() const { return materials_; }
  std::recursive_mutex& Lock() const { return lock_; }
  void SetFileParser(MaterialFileParser parser) { fileParser_ = parser; }
  void SetTextureLoader(MaterialTextureLoader loader) { textureLoader_ = loader; }
  MaterialTextureLoader TextureLoader() const { return textureLoader_; }

  // ---- classes ----
  MaterialClass* FindClassFor(const MaterialFilter& filter, const char* className) const;
  MaterialClass* FindClass(const char* name) const;
  bool RegisterClass(std::unique_ptr<MaterialClass> materialClass);
  const std::vector<std::unique_ptr<MaterialClass>>& GetClasses() const { return classes_; }

  // ---- common parameters ----
  uint32_t AddCommonParameter(MaterialVarDef&& row);
  const MaterialVarDef* FindCommonParameter(const char* name) const;
  const MaterialVarDef* GetCommonParameter(uint32_t index) const {
    return Variable(static_cast<int32_t>(index));
  }
  int32_t FindCommonParameterIndex(const char* name) const {
    return GenericClass<MaterialVarDef>::FindVariable(name != nullptr ? name : "");
  }
  uint32_t GetCommonParameterCount() const { return static_cast<uint32_t>(PropertyCount()); }

 private:
  struct ViewEntry {
    Matrix34f camera;
    Matrix34f view;
  };
  struct ProjectionEntry {
    int32_t x = 0, y = 0, width = 0, height = 0;
    Matrix44f projection;
    float nearPlane = 0, farPlane = 0, minDepth = 0, maxDepth = 1;
  };
  struct ColorEntry {
    TextureRef texture;
    uint32_t flags;
    float rgba[4];
  };
  struct FrameCopy {
    uint64_t lastUse;
    TextureRef target;
  };

  void RegisterVariables();
  void RegisterColorVariable(const char* name, float r, float g, float b, float a, uint32_t flags);
  void RebuildFilterKeys();
  void AssignSortKeys();
  void WriteState(int32_t context, uint32_t index, uint32_t value);
  Material* FindByName(const char* name) const;
  Material* ServeClone(Material& material, uint32_t creationFlags);
  void ReportLeaks();

  // First of the members, so it is destroyed last.
  std::unique_ptr<MaterialRenderer> ownedRenderer_;
  MaterialRenderer* renderer_;
  Engine* engineObject_;  // kept, not owned
  bool creationFlag_;
  ResourceName targetNames_[7];
  uint32_t filterKeys_[kFilterKeys];
  uint32_t textureFilter_ = 2;
  uint32_t anisotropy_ = 16;
  ViewEntry views_[kStackDepth + 1];
  size_t viewDepth_ = 0;
  ProjectionEntry projections_[kStackDepth + 1];
  size_t projectionDepth_ = 0;
  uint64_t frameTime_ = 0;
  uint32_t frameCounter_ = 0;
  uint64_t (*clock_)();
  float depthBias_ = 0.0f;
  bool mirrored_ = false;
  std::vector<std::unique_ptr<MaterialClass>> classes_;
  std::vector<Material*> materials_;  // masters, by address
  NameHashTable<Material*, AsciiCaseNameCompare, CaseFoldNameHash> names_;
  bool sortKeysValid_ = false;
  uint32_t sortGeneration_ = 0;
  std::vector<ISuperShader*> families_;  // by address
  std::vector<ColorEntry> colors_;
  FrameCopy frameCopies_[kFrameCopies];
  size_t frameCopyCount_ = 0;
  int32_t currentCopy_ = -1;
  MaterialFileParser fileParser_;
  MaterialTextureLoader textureLoader_ = nullptr;
  mutable std::recursive_mutex lock_;
};

}  // namespace zrn
