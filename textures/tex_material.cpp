/*
 * Builds a material from a named definition and answers queries about its shaders, textures and
 * texture coordinates. A "#" name is read from the configuration at once; for a file the
 * constructor only starts a request, and the definition is parsed either when the file arrives or
 * at the first query that calls Load. loadState and the one material lock guard this: readers
 * check the state without the lock, and the reading thread publishes it last. A definition that
 * cannot be read leaves default values, so queries have something to answer.
 */
#include "textures/tex_material.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "banks/bank_registry.h"
#include "config/class_db.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "core/strings/c_string.h"
#include "textures/lower_case_name.h"

namespace {

// Pixel shaders that blend by alpha.
constexpr PixelShaderID kAlphaPixelShaders[] = {PixelShaderID::NormalDXTA,
                                                PixelShaderID::NormalMapThrough,
                                                PixelShaderID::NormalMapSpecularThrough,
                                                PixelShaderID::NormalMapThroughSimple,
                                                PixelShaderID::NormalMapSpecularThroughSimple,
                                                PixelShaderID::Tree,
                                                PixelShaderID::TreePRT,
                                                PixelShaderID::TreeSimple,
                                                PixelShaderID::TreeAdv,
                                                PixelShaderID::TreeAdvSimple,
                                                PixelShaderID::TreeAdvTrunk,
                                                PixelShaderID::TreeAdvTrunkSimple,
                                                PixelShaderID::TreeSN,
                                                PixelShaderID::SuperHair};

// A definition file is read whole before it is parsed.
constexpr uint32_t kMaxMaterialFileSize = 1u << 20;
constexpr int32_t kFilePriority = 100;

// The one lock around the reading of definitions; re-entrant, since a
// definition requests (and may read) the material of its next pass.
std::recursive_mutex& MaterialLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

// Construction.

void TexMaterial::StartStages() {
  for (int i = 0; i < kStageCount; ++i) stages[static_cast<size_t>(i)].Reset(i);
  stages[0].texGen = 0;
  stageTI.Reset(0);
}

// Marked loaded at once, since there is no name to read from.
TexMaterial::TexMaterial() : type(NormalMaterialType()) {
  StartStages();
  SetDefaults();
  loadState.store(kLoaded, std::memory_order_release);
}

TexMaterial::TexMaterial(const MaterialRequest& key, bool noLoad) : name(key.name), type(key.type) {
  StartStages();
  if (noLoad) {
    SetDefaults();
    loadState.store(kLoaded, std::memory_order_release);
    return;
  }
  LoadByName();
}

TexMaterial::TexMaterial(const MaterialRequest& key, TexMaterial& base)
    : name(key.name), type(key.type) {
  StartStages();
  // The base may still be waiting for its file, so it is read before its fields are copied.
  // customData and nextPass are not taken over.
  base.Load();
  pixelShaderID = base.pixelShaderID;
  vertexShaderID = base.vertexShaderID;
  mainLight = base.mainLight;
  fogMode = base.fogMode;
  renderFlags = base.renderFlags;
  stages = base.stages;
  lastStage = base.lastStage;
  stageTI = base.stageTI;
  filtersResolved = base.filtersResolved;
  texGens = base.texGens;
  texGenCount = base.texGenCount;
  emmisive = base.emmisive;
  ambient = base.ambient;
  diffuse = base.diffuse;
  forcedDiffuse = base.forcedDiffuse;
  specular = base.specular;
  treeColorization = base.treeColorization;
  plantWind = base.plantWind;
  specularPower = base.specularPower;
  surfaceInfo = base.surfaceInfo;
  layerMask = base.layerMask;
  materialFlags = base.materialFlags;
  materialFactor = base.materialFactor;
  softwareLighting = base.softwareLighting;
  // The state is set before Convert, so that a query made during the conversion returns at once
  // instead of reading the definition over the copied values.
  loadState.store(kLoaded, std::memory_order_relaxed);
  if (!type->IsEqual(*base.type)) type->Convert(*this);
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

TexMaterial::~TexMaterial() {
  customData.Free();
  surfaceInfo.Free();
  stageTI.texture.Free();
  for (int i = kStageCount - 1; i >= 0; --i) stages[static_cast<size_t>(i)].texture.Free();
  nextPass.Free();
  type.Free();
  name.Release();
  // The cache-list link unlinks itself and the link tracker is cleared by
  // the bases, in that order.
}

// Also the fallback after a failed read, where it overwrites the fields listed here; the stage
// textures and surfaceInfo are not among them. lastStage 0 and texGenCount 1 belong together: one
// stage, fed by generator 0.
void TexMaterial::SetDefaults() {
  emmisive = Color(0.0f, 0.0f, 0.0f, 1.0f);
  ambient = Color(1.0f, 1.0f, 1.0f, 1.0f);
  diffuse = Color(1.0f, 1.0f, 1.0f, 1.0f);
  forcedDiffuse = Color(0.0f, 0.0f, 0.0f, 0.0f);
  specular = Color(0.0f, 0.0f, 0.0f, 1.0f);
  treeColorization = Color(0.0f, 0.0f, 0.0f, 1.0f);
  plantWind = Color(0.0f, 0.0f, 0.3f, 0.99f);
  specularPower = 0.0f;
  pixelShaderID = PixelShaderID::Normal;
  vertexShaderID = VertexShaderID::Basic;
  mainLight = MainLight::Sun;
  fogMode = FogMode::Fog;
  layerMask = 0;
  lastStage = 0;
  texGenCount = 1;
  filtersResolved = true;
  texGens[0].ResetPlain();
  stages[0].texGen = 0;
}

// Reading by name.

void TexMaterial::LoadByName() {
  if (name.CStr()[0] == '#') {
    const std::lock_guard<std::recursive_mutex> hold(MaterialLock());
    const ParamEntryPtr materials = GlobalConfig().FindEntry("CfgMaterials");
    const ParamEntryPtr entry =
        materials && materials->IsClass() ? materials->FindEntry(name.CStr() + 1) : ParamEntryPtr();
    if (entry && entry->IsClass()) {
      LoadFromEntry(entry);
    } else {
      LstF("Material %s not found in CfgMaterials", name.CStr());
      SetDefaults();
    }
    loadState.store(kLoaded, std::memory_order_release);
    return;
  }
  // Set before the request is made: RequestFile can end in kLoaded when the file cannot be opened,
  // and setting the state afterwards would undo that.
  loadState.store(kNotRead, std::memory_order_release);
  RequestFile();
}

void TexMaterial::RequestFile() {
  QIFStreamB stream;
  // Names come from data: only the banks and the data root are opened.
  const bool contained = IsContainedDataName(name.CStr());
  if (contained) stream.AutoOpen(name.CStr());
  if (!contained || stream.IsFail()) {
    ErrorMessageLevelF(1, "Cannot load material file %s.", name.CStr());
    LstF("Cannot load material file %s", name.CStr());
    SetDefaults();
    loadState.store(kLoaded, std::memory_order_release);
    return;
  }
  stream.PreloadBuffer(this, nullptr, kFilePriority, 0, stream.GetDataSize());
}

// The file server calls this while it holds its own lock, and a thread
// loading a material holds the material lock while it opens files through
// that server: waiting here for the material lock could deadlock both. The
// arrived file is read now only when the material lock is free; otherwise the
// material's first query reads it.
void TexMaterial::RequestDone(RequestContext*, bool) {
  if (loadState.load(std::memory_order_acquire) >= kLoaded) return;
  // try_to_lock also succeeds when this thread already holds the lock, as it is re-entrant;
  // LoadLocked then checks the state itself.
  const std::unique_lock<std::recursive_mutex> hold(MaterialLock(), std::try_to_lock);
  if (hold.owns_lock()) LoadLocked();
}

void TexMaterial::EnsureRequested() {
  if (loadState.load(std::memory_order_acquire) == kNotRead) RequestFile();
}

// The first test spares loaded materials the lock; its acquire pairs with the release at the end
// of LoadLocked, so a thread that sees kLoaded also sees the fields read before it. Otherwise the
// calling thread parses the file here and can block.
void TexMaterial::Load() {
  if (loadState.load(std::memory_order_acquire) >= kLoaded) return;
  const std::lock_guard<std::recursive_mutex> hold(MaterialLock());
  LoadLocked();
}

void TexMaterial::LoadLocked() {
  // Another thread may have finished while this one waited for the lock, so the state is tested
  // again.
  if (loadState.load(std::memory_order_relaxed) > kNotRead) return;
  ParamFile file;
  std::string syntaxError;
  file.ReturnSyntaxErrorsTo(&syntaxError);
  // The size is checked before parsing; a file of exactly 1048576 bytes still passes.
  const bool fits =
      IsContainedDataName(name.CStr()) && GetFileSizeInBanks(name.CStr()) <= kMaxMaterialFileSize;
  if (!fits && IsContainedDataName(name.CStr())) {
    LstF("Material %s is larger than %u bytes", name.CStr(), kMaxMaterialFileSize);
  }
  if (fits && file.ParseBinOrText(name.CStr()) && file.GetEntryCount() > 0) {
    LoadFromEntry(ParamEntryPtr(&file, &file));
    type->Convert(*this);
  } else {
    if (!syntaxError.empty()) LstF("%s", syntaxError.c_str());
    LstF("Material %s load failed", name.CStr());
    SetDefaults();
  }
  // Everything read is published before the state says it is ready.
  loadState.store(kLoaded, std::memory_order_release);
}

void TexMaterial::LoadFromEntry(const ParamEntryPtr& entry) {
  ParamArchiveLoadEntry archive(std::make_unique<ParamClassEntry>(entry));
  // Set before Serialize, which can reach this material again through a chain of passes; the state
  // then stops a second read. Relaxed order is enough, as the final release store publishes the
  // result.
  loadState.store(kReading, std::memory_order_relaxed);
  if (Serialize(archive) != LSOK) {
    LstF("Error while loading material %s", entry->GetName().CStr());
    SetDefaults();
  }
}

// Release: cached or deleted.

void TexMaterial::OnUsedZero() const {
  // The bank may delete the object in this call, so nothing may use it afterwards.
  GetMaterialBank().Unused(const_cast<TexMaterial&>(*this));
}

// Queries.

PixelShaderID TexMaterial::GetPixelShaderID() {
  Load();
  return CheckedPixelShader(pixelShaderID);
}

VertexShaderID TexMaterial::GetVertexShaderID() {
  Load();
  return CheckedVertexShader(vertexShaderID);
}

MainLight TexMaterial::GetMainLight() {
  Load();
  return CheckedMainLight(mainLight);
}

FogMode TexMaterial::GetFogMode() {
  Load();
  return CheckedFogMode(fogMode);
}

bool TexMaterial::IsAlphaShader() {
  const PixelShaderID shader = GetPixelShaderID();
  return std::find(std::begin(kAlphaPixelShaders), std::end(kAlphaPixelShaders), shader) !=
         std::end(kAlphaPixelShaders);
}

// Goes from the stage to its generator index and from there to the source, checking both, as
// either may lie outside its array. It does not call Load, so the caller has to have the material
// loaded.
UVSource TexMaterial::StageUVSource(int stage) const {
  if (stage < 0 || stage >= kStageCount) return UVSource::None;
  const int32_t index = stages[static_cast<size_t>(stage)].texGen;
  if (index < 0 || index >= kTexGenCount) return UVSource::None;
  return texGens[static_cast<size_t>(index)].uvSource;
}

int TexMaterial::TerrainLayerCount() {
  return GetPixelShaderID() == PixelShaderID::TerrainSNX ? 5 : kMaxTerrainLayers;
}

// Layer k has its texture at stage 3 + 2k, so layers 0, 1 and 2 look at stages 3, 5 and 7;
// textures at 3 and 7 only give binary 101, which is 5. TerrainLayerCount comes first because it
// loads the material.
uint32_t TexMaterial::LayerPresenceBits() {
  const int layers = TerrainLayerCount();
  uint32_t bits = 0;
  for (int k = 0; k < layers; ++k) {
    const int stage = 3 + 2 * k;
    if (stage < kStageCount && stages[static_cast<size_t>(stage)].texture) bits |= 1u << k;
  }
  return bits;
}

Texture* TexMaterial::ColorTexture() {
  Load();
  return stages[kColorStage].texture.Get();
}

Texture* TexMaterial::LayerMaskTexture() {
  Load();
  return stages[kLayerMaskStage].texture.Get();
}

Texture* TexMaterial::LayerTexture(int layer) {
  Load();
  const int stage = 3 + 2 * layer;
  // The limit is the stage array, not TerrainLayerCount, so a layer the shader does not count can
  // still return a texture.
  if (layer < 0 || stage >= kStageCount) return nullptr;
  return stages[static_cast<size_t>(stage)].texture.Get();
}

int TexMaterial::MaskStage() {
  const int32_t last = std::min(GetLastStage(), static_cast<int32_t>(kStageCount - 1));
  for (int stage = 0; stage <= last; ++stage) {
    if (StageUVSource(stage) == UVSource::WorldPos) return stage;
  }
  return -1;
}

// The static identity lets a reference be returned for a stage without a valid generator. Other
// references point into texGens, so they last no longer than the material.
const Matrix4& TexMaterial::StageTransform(int stage) const {
  static const Matrix4 identity = TexGenInfo::Identity();
  const int32_t index =
      stage >= 0 && stage < kStageCount ? stages[static_cast<size_t>(stage)].texGen : -1;
  if (index < 0 || index >= kTexGenCount) return identity;
  return texGens[static_cast<size_t>(index)].uvTransform;
}

// The signed factor by which the transform scales texture area: scales of 4 and 2 give 8, and
// mirroring one axis gives -8. A stage without a valid generator gives 0.
float TexMaterial::StageUVDeterminant2(int stage) const {
  if (stage < 0 || stage >= kStageCount) return 0.0f;
  const int32_t index = stages[static_cast<size_t>(stage)].texGen;
  if (index < 0 || index >= kTexGenCount) return 0.0f;
  const Matrix3& m = texGens[static_cast<size_t>(index)].uvTransform.orientation;
  return m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
}

// Takes the third axis in as well: scales of 4, 2 and 3 give 24 here, where the two-axis form
// gives 8.
float TexMaterial::StageUVDeterminant3(int stage) const {
  if (stage < 0 || stage >= kStageCount) return 0.0f;
  const int32_t index = stages[static_cast<size_t>(stage)].texGen;
  if (index < 0 || index >= kTexGenCount) return 0.0f;
  return texGens[static_cast<size_t>(index)].uvTransform.orientation.Determinant();
}
