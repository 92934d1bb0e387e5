/*
 * Keeps the state that materials draw with: a store of named variables, the registered classes,
 * the materials by name, the shader families, and cached colour textures and frame copies.
 * Settings and class registration fill it first; in a frame, BeginFrame renews the sort keys if
 * needed, SetProjection and SetView write the matrices, and draws go on to the renderer. Materials
 * and families are reference counted and listed by bare pointer, so they must be unregistered
 * before they die. Single render states go through WriteState, which drops writes that change
 * nothing.
 */
#include "materials/material_system.h"

#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "materials/material.h"
#include "materials/material_file_options.h"
#include "materials/material_file_parser.h"
#include "materials/material_settings.h"
#include "materials/super_shader.h"
#include "resources/resource_manager.h"
#include "src/render/zrn_rendstates.h"
#include "src/system/engine.h"
#include "src/system/engine_events.h"
#include "src/system/engine_log.h"
#include "src/system/file_system.h"

namespace zrn {

const TypeInfo MaterialSystem::kTypeInfo{"MaterialSystem"};

namespace {

constexpr uint32_t kCubeFlag = 0x800;
// Flag bits outside this mask are dropped before a colour texture is looked up, so requests that
// differ only in those bits share one texture.
constexpr uint32_t kColorFlagMask = 0x800 | 0x10000 | 0x20000;
// Runs parallel to kTargetFlags and targetNames_: the same index means the same target in all
// three, so entries must be added or moved together.
constexpr const char* kTargetTexts[7] = {"$renderview",    "$rendertarget",  "$rendertarget2",
                                         "$rendertarget3", "$rendertarget4", "$nearestcube",
                                         "$current"};
constexpr uint32_t kTargetFlags[7] = {0x100000, 0x200000, 0x200000, 0x200000,
                                      0x200000, 0x400000, 0x800000};

std::atomic<IMaterialSystem*> gCurrent{nullptr};

// A steady clock does not go back when the system time is changed, so the unsigned age computed in
// GetFrameCopy does not wrap around.
uint64_t SteadyMilliseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// The entry's text, stored first as the default when it is missing.
const char* SettingText(TiXmlElement* root, const char* element, const char* entry,
                        const char* fallback) {
  // Without a document nothing is stored and the fallback itself is returned. Otherwise the text
  // belongs to the document's attribute and stays good only while that attribute is left
  // unchanged.
  if (root == nullptr) return fallback;
  TiXmlElement* node = root->FirstChildElement(element);
  // InsertEndChild adds a copy of the temporary element and answers that copy, so the attribute is
  // set on the node that really is in the document.
  if (node == nullptr) node = root->InsertEndChild(TiXmlElement(element))->ToElement();
  const char* text = node->Attribute(entry);
  if (text == nullptr) {
    node->SetAttribute(entry, fallback);
    text = node->Attribute(entry);
  }
  return text != nullptr ? text : fallback;
}

}  // namespace

const char* MaterialSettingText(TiXmlElement* root, const char* element, const char* entry,
                                const char* fallback) {
  return SettingText(root, element, entry, fallback);
}

namespace {

// The 3x4 type holds four rows of three floats with the translation in row 3. The added fourth
// column is 0, 0, 0, 1, which makes it an affine matrix for row vectors.
Matrix44f Extend(const Matrix34f& m) {
  Matrix44f out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) out.m[r][c] = m.m[r][c];
    out.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  return out;
}

Matrix44f Transpose(const Matrix44f& m) {
  Matrix44f out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[c][r];
  return out;
}

// With row vectors the left matrix acts first, so Multiply(view, projection) goes through the view
// and then the projection.
Matrix44f Multiply(const Matrix44f& a, const Matrix44f& b) {
  Matrix44f out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      out.m[r][c] = sum;
    }
  return out;
}

// GetFrameCopy adds 0x8000 to its creation flags for these formats.
bool IsSrgbFormat(uint32_t format) {
  return format == 72 || format == 75 || format == 78 || format == 91 || format == 93 ||
         format == 99;
}

// A strict order for the sorted colour cache: flags first, then the four components compared
// exactly. Two colours that differ in the last bit of a float are separate entries, and so are
// equal colours with different flags.
bool ColorLess(uint32_t flags, const float (&rgba)[4], uint32_t otherFlags,
               const float (&other)[4]) {
  if (flags != otherFlags) return flags < otherFlags;
  for (int i = 0; i < 4; ++i)
    if (rgba[i] != other[i]) return rgba[i] < other[i];
  return false;
}

}  // namespace

// ---- the variable store ----

uint32_t MaterialSystem::AddVariable(const char* name, int32_t type, uint32_t count) {
  const std::string key(name != nullptr ? name : "");
  // A name already known answers its first index, and the new type and count are ignored.
  // Registering twice is therefore harmless to the indices of later variables.
  if (const auto found = byName_.find(key); found != byName_.end()) return found->second;
  const auto index = static_cast<uint32_t>(rows_.size());
  rows_.push_back({type, key, count});
  byName_.emplace(key, index);
  uint32_t position = 0;
  // Values live in one vector per kind, and the slot is the position of the variable's first
  // element there. With type 6, MV_VIEWTRANS_MATRIX takes slot 0, the first shadow matrix pair
  // slots 1 and 2, and the terrain pair starts at 3.
  switch (type) {
    case 1:
      position = static_cast<uint32_t>(floats_.size());
      floats_.resize(floats_.size() + count, 0.0f);
      break;
    case 8:
    case 10:
      position = static_cast<uint32_t>(ints_.size());
      ints_.resize(ints_.size() + count, 0);
      break;
    case 5:
      position = static_cast<uint32_t>(matrices_.size());
      matrices_.resize(matrices_.size() + count);
      break;
    case 6:
      position = static_cast<uint32_t>(matrices34_.size());
      matrices34_.resize(matrices34_.size() + count);
      break;
    case 4:
    case 7:
      position = static_cast<uint32_t>(vectors_.size());
      vectors_.resize(vectors_.size() + count, Vector4{{0, 0, 0, 0}});
      break;
    case 9:
      position = static_cast<uint32_t>(textures_.size());
      textures_.resize(textures_.size() + count);
      break;
    default:
      break;
  }
  // Pushed for unknown types too, with position 0 and no storage behind it, so that slot_ and
  // rows_ keep the same length and one index serves both.
  slot_.push_back(position);
  return index;
}

int32_t MaterialSystem::FindVariable(const char* name) const {
  if (name == nullptr) return -1;
  const auto found = byName_.find(name);
  return found != byName_.end() ? static_cast<int32_t>(found->second) : -1;
}

// The setters check neither index nor type. The index must belong to a variable of the matching
// kind, because its slot counts only within that kind's vector.
void MaterialSystem::SetVariableFloat(uint32_t index, float value) {
  floats_[slot_[index]] = value;
}

void MaterialSystem::SetVariableVector(uint32_t index, const float (&value)[4]) {
  std::copy(value, value + 4, vectors_[slot_[index]].v);
}

// The element must be below the count given at registration; beyond it lie the matrices of the
// next variable of this type.
void MaterialSystem::SetVariableMatrix34(uint32_t index, const Matrix34f& value, uint32_t element) {
  matrices34_[slot_[index] + element] = value;
}

// The returned reference points into the vector of matrices, so a later AddVariable of type 5 can
// leave it dangling.
const Matrix44f& MaterialSystem::SetVariableMatrix44(uint32_t index, const Matrix44f& value,
                                                     uint32_t element) {
  return matrices_[slot_[index] + element] = value;
}

void MaterialSystem::SetVariableTexture(uint32_t index, TextureRef texture) {
  textures_[slot_[index]] = std::move(texture);
}

// Drops the references from last to first but keeps the slots, so the variable indices stay usable
// afterwards.
void MaterialSystem::ReleaseTextureVariables() {
  for (auto texture = textures_.rbegin(); texture != textures_.rend(); ++texture) texture->Reset();
}

// ---- the module ----

IMaterialSystem::IMaterialSystem(MaterialRenderer* renderer, Engine* engine, bool creationFlag)
    : GenericClass<MaterialVarDef>(std::string("MaterialSystem")),
      renderer_(renderer),
      engineObject_(engine),
      creationFlag_(creationFlag),
      clock_(&SteadyMilliseconds),
      fileParser_(&LoadMaterialFile) {
  // The steps below rely on the initialisers above: RegisterVariables asks for colour textures and
  // so needs renderer_ already set. Without a renderer those texture variables stay empty. The
  // filter keys hold 0xFFFFFFFF until ApplySettings computes them.
  RegisterFlushableObject(this);
  for (size_t i = 0; i < 7; ++i) targetNames_[i] = ResourceName::FromName(kTargetTexts[i]);
  std::fill(std::begin(filterKeys_), std::end(filterKeys_), 0xFFFFFFFFu);
  RegisterVariables();
  RegisterMaterialFileOptions(*this);
}

// The bare pointer is read before ownership moves, so the other constructor can already create
// textures with the renderer. As a member, ownedRenderer_ is destroyed after the destructor's
// body, and so outlives the releases made there.
IMaterialSystem::IMaterialSystem(std::unique_ptr<MaterialRenderer> renderer, Engine* engine,
                                 bool creationFlag)
    : IMaterialSystem(renderer.get(), engine, creationFlag) {
  ownedRenderer_ = std::move(renderer);
}

IMaterialSystem::~IMaterialSystem() {
  // The resource manager outlives the system: the unused resources it
  // caches (meshes, particle effects) give their materials back first.
  if (gCurrent.load() == this)
    if (IResourceManager* const resources = CurrentResourceManager()) resources->FreeCached();
  {
    // Releasing a material or family can call back into the unregister functions, which take this
    // lock again; the mutex has to be recursive for that.
    const std::lock_guard<std::recursive_mutex> hold(lock_);
    UnregisterFlushableObject(this);
    for (const std::unique_ptr<MaterialClass>& materialClass : classes_)
      materialClass->ReleaseResources();
    // The loop runs over a copy because a last release takes the material out of materials_.
    // Materials still listed afterwards have other holders, and ReportLeaks cuts them loose before
    // the classes they point to are destroyed.
    const std::vector<Material*> snapshot = materials_;
    for (Material* material : snapshot) material->Release();
    ReportLeaks();
    while (!classes_.empty()) classes_.pop_back();
    // Families go after the classes, again through a copy, since UnregisterSuperShader erases from
    // families_ during the loop.
    const std::vector<ISuperShader*> families = families_;
    for (auto family = families.rbegin(); family != families.rend(); ++family) (*family)->Release();
    colors_.clear();
    ReleaseTextureVariables();
    // Another system may have been made current meanwhile; only this system's own pointer is
    // cleared.
    if (gCurrent.load() == this) gCurrent.store(nullptr);
  }
  for (FrameCopy& copy : frameCopies_) copy.target.Reset();
}

// Leaks are reported, then cut loose from the system: their holders free
// them with their last release, which no longer reaches the gone system.
void IMaterialSystem::ReportLeaks() {
  if (materials_.empty()) return;
  EngineLog(kLogError, kMaterialLogChannel, "==== Material leaks ====");
  for (Material* material : materials_) {
    EngineLog(kLogError, kMaterialLogChannel, "%s(%x)   %d", material->NameText(),
              material->CreationFlags(), material->RefCount());
    // Clones are not in materials_ but hang on their master's chain, so they are reached and
    // detached from there.
    for (Material* clone = material->NextClone(); clone != nullptr; clone = clone->NextClone()) {
      EngineLog(kLogError, kMaterialLogChannel, "   %s(%x)   %d", clone->NameText(),
                clone->CreationFlags(), clone->RefCount());
      clone->DetachFromSystem();
    }
    material->DetachFromSystem();
  }
  materials_.clear();
  // The name table holds bare pointers to the materials just cut loose, so it is emptied along
  // with the list.
  names_ = {};
}

IMaterialSystem* IMaterialSystem::Current() {
  return gCurrent.load();
}
// The pointer does not own the system. The last call wins, and the destructor clears it only for
// the system it still names.
void IMaterialSystem::MakeCurrent() {
  gCurrent.store(this);
}

// For a name that exists, this replaces the texture in its slot instead of adding a variable.
void IMaterialSystem::RegisterColorVariable(const char* name, float r, float g, float b, float a,
                                            uint32_t flags) {
  const uint32_t index = AddVariable(name, 9, 1);
  const float colour[4] = {r, g, b, a};
  SetVariableTexture(index, TextureRef::Share(GetColorTexture(colour, flags)));
}

// The kMv constants are used directly as indices into the store, and an index is simply the order
// of registration. Inserting, removing or moving a variable here shifts the later ones away from
// their constants.
void IMaterialSystem::RegisterVariables() {
  for (const char* name :
       {"MV_PROJECTVIEW_MATRIX", "MV_PROJECT_MATRIX", "MV_PROJECTTRANS_MATRIX", "MV_VIEW_MATRIX"})
    AddVariable(name, 5, 1);
  AddVariable("MV_VIEWTRANS_MATRIX", 6, 1);
  AddVariable("MV_BILLBOARD_MATRIX", 5, 1);
  for (const char* name :
       {"MV_REL_EYE_POS", "MV_EYE_POS", "MV_EYE_DIR", "MV_EYE_UP", "MV_EYE_RIGHT"})
    AddVariable(name, 4, 1);
  for (const char* name : {"MV_ASPECT", "MV_NEARPLANE", "MV_FARPLANE"}) AddVariable(name, 1, 1);
  RegisterColorVariable("MV_IDENTNORMAL_TEXTURE", 0.5f, 0.5f, 1, 1, 0);
  RegisterColorVariable("MV_IDENTNORMALDXT_TEXTURE", 0, 0.5f, 0, 0.5f, 0);
  RegisterColorVariable("MV_BLACK_TEXTURE", 0, 0, 0, 1, 0);
  RegisterColorVariable("MV_WHITE_TEXTURE", 1, 1, 1, 1, 0);
  RegisterColorVariable("MV_GRAY_TEXTURE", 0.5f, 0.5f, 0.5f, 1, 0);
  RegisterColorVariable("MV_DEFAULT_SKY_TEXTURE", 0.13f, 0.64f, 0.7f, 0, kCubeFlag);
  // Has the same colour as MV_WHITE_TEXTURE, but the cube flag makes it a separate cache entry.
  // MV_DEF_AMBSHAD_TEX, with equal colour and flags, shares the white texture.
  RegisterColorVariable("MV_WHITE_CUBE_TEXTURE", 1, 1, 1, 1, kCubeFlag);
  AddVariable("MV_TIME", 1, 1);
  AddVariable("MV_SHADOWVIEWPROJ_TRANS_MAT", 6, 2);
  AddVariable("MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT", 6, 2);
  SetVariableFloat(AddVariable("MV_SHADOW_MIN_DISTANCE", 1, 1), 100.0f);
  SetVariableFloat(AddVariable("MV_SHADOW_MAX_DISTANCE", 1, 1), 250.0f);
  // Turns the shadow distances into a scale and an offset. With 100 and 250, near is 0.4 and far
  // 1.0, so scale is about 1.667 and the offset about -0.667: a distance times 0.004 then maps 0.4
  // to 0 and 1.0 to 1. The two distances must differ, or the division fails.
  const float near = VariableFloat(kMvShadowMinDistance) * 0.004f;
  const float scale = 1.0f / (VariableFloat(kMvShadowMaxDistance) * 0.004f - near);
  SetVariableVector(AddVariable("MV_SHADOWMAP_PARAMS", 4, 1), {scale, -near * scale, 0, 0});
  for (const char* name : {"MV_CAMERA_MATRIX", "MV_INVVIEW_MATRIX", "MV_INVVIEWTRANS_MATRIX"})
    AddVariable(name, 5, 1);
  AddVariable("MV_DEPTH_RANGE", 1, 1);
  AddVariable("MV_DEPTH_PARAMS", 4, 1);
  AddVariable("MV_TERRAIN_SHADOW", 4, 1);
  AddVariable("MV_TERRAIN_HEIGHT", 4, 1);
  RegisterColorVariable("MV_TERRAIN_SHADOW_MAP", 0, 0, 1, 1, 0);
  RegisterColorVariable("MV_DEF_TERRAIN_SHADOW_MAP", 0, 0, 0, 0, 0);
  SetVariableFloat(AddVariable("MV_OBJECT_LOD_SCALE", 1, 1), 1.0f);
  // This name was registered above, so the call answers the old index and adds no row; the indices
  // that follow do not move.
  AddVariable("MV_IDENTNORMAL_TEXTURE", 9, 1);
  // The greys 0.5 and 0.25 raised to the power 2.2 give about 0.218 and 0.047.
  const float g = std::pow(0.5f, 2.2f);
  const float q = std::pow(0.25f, 2.2f);
  RegisterColorVariable("MV_DEF_ALBEDO_TEX", g, g, g, 1, 0);
  RegisterColorVariable("MV_DEF_ALBEDO_ALPHA_TEX", q, q, q, 0.125f, 0);
  RegisterColorVariable("MV_DEF_NORMAL_TEX", 0.5f, 0.5f, 1, 1, 0);
  RegisterColorVariable("MV_DEF_DETAIL_TEX", 0.5f, 0.5f, 0.5f, 1, 0);
  RegisterColorVariable("MV_DEF_MACRO_TEX", g, g, g, 0, 0);
  RegisterColorVariable("MV_DEF_AMBSHAD_TEX", 1, 1, 1, 1, 0);
  RegisterColorVariable("MV_DEF_SMDI_TEX", 1, 1, 0.15f, 1, 0);
  RegisterColorVariable("MV_DEF_FRESNEL_TEX", 0.2f, 0.2f, 0.2f, 0.2f, 0x10000);
  RegisterColorVariable("MV_DEF_ENVREFL_TEX", 0, 0, 0, 0, 0);
  RegisterColorVariable("MV_DEF_EMISSIVE_TEX", 0, 0, 0, 0, 0);
  RegisterColorVariable("MV_DEF_COLORIZE_TEX", 0.5f, 0.5f, 0.5f, 0, 0);
  RegisterColorVariable("MV_DEF_MASK_TEX", 0, 0, 0, 0, 0);
  RegisterColorVariable("MV_DEF_TRANSPSHADOW_TEX", 1, 1, 0, 0, 0);
  RegisterColorVariable("MV_DEF_AMBMET_TEX", 1, 0, 0, 0, 0);
  RegisterColorVariable("MV_DEF_GS_TEX", 0, 1, 0, 0, 0);
}

bool IMaterialSystem::ApplySettings(const TiXmlElement* settingsRoot) {
  // The cast is needed because reading a missing entry writes its default into the document.
  auto* const root = const_cast<TiXmlElement*>(settingsRoot);
  // Text that is no number reads as 0, and the clamp keeps the result within 0 to 2, the values
  // RebuildFilterKeys tells apart.
  const long filter = std::atol(SettingText(root, "video", "texturefilter", "2"));
  textureFilter_ = static_cast<uint32_t>(std::clamp(filter, 0L, 2L));
  uint32_t anisotropy = static_cast<uint32_t>(
      std::strtoul(SettingText(root, "video", "maxaniso", "16"), nullptr, 10));
  // The renderer's limit comes first and the clamp second, so the result is at least 1 even if the
  // renderer reports 0.
  if (renderer_ != nullptr) anisotropy = std::min(anisotropy, renderer_->MaxAnisotropy());
  anisotropy_ = std::clamp(anisotropy, 1u, 16u);
  const long detail =
      std::clamp(std::atol(SettingText(root, "render", "geometricdetail", "2")), 0L, 4L);
  constexpr float kLodScales[5] = {0.4f, 0.7f, 1.0f, 1.5f, 2.0f};
  // The clamp above keeps detail inside the table: the default 2 gives a scale of 1.0, and 7 is
  // cut to 4 and gives 2.0.
  SetVariableFloat(kMvObjectLodScale, kLodScales[detail]);
  // The keys are rebuilt before the classes apply their own settings, so a class that reads a key
  // there gets the new one.
  RebuildFilterKeys();
  for (const std::unique_ptr<MaterialClass>& materialClass : classes_)
    materialClass->ApplySettings(settingsRoot);
  return true;
}

void IMaterialSystem::RebuildFilterKeys() {
  const uint32_t f = textureFilter_;
  const uint32_t a = anisotropy_;
  // Two thirds of the anisotropy in whole numbers, at least 1: 16 gives 10, while 1 would give 0
  // and is raised to 1.
  const uint32_t reduced = std::max<uint32_t>(1, (2 * a) / 3);
  const uint32_t point = MakeFilterKey(0, 0, 0, 1, 1);
  const uint32_t bilinear = MakeFilterKey(1, 1, 0, 1, 1);
  const uint32_t trilinear = MakeFilterKey(1, 1, 1, 1, 1);
  // Filter setting 0 is bilinear, 1 trilinear and 2 anisotropic; the anisotropy has an effect only
  // with setting 2. Keys 0, 3 and 10 do not depend on the settings at all.
  const auto byFilter = [&](uint32_t anisotropy) {
    return f == 0 ? bilinear : (f == 1 ? trilinear : MakeFilterKey(2, 2, 2, anisotropy, 1));
  };
  filterKeys_[0] = point;
  for (size_t key : {1, 5, 7, 8}) filterKeys_[key] = byFilter(reduced);
  for (size_t key : {2, 6, 9}) filterKeys_[key] = byFilter(a);
  filterKeys_[3] = filterKeys_[10] = bilinear;
  filterKeys_[4] = f == 0 ? bilinear : trilinear;
}

int32_t IMaterialSystem::OnEvent(const Event& event) {
  // Only the shader reload is acted on, by letting the classes create their shaders again; the
  // answer is 0 for other events as well.
  if (event.IsKindOf(&ReloadShadersEvent::kTypeInfo)) {
    for (const std::unique_ptr<MaterialClass>& materialClass : classes_)
      materialClass->CreateShaders();
  }
  return 0;
}

void IMaterialSystem::Update() {
  // The shared engine pointer comes before the one given at construction. Both time sources count
  // milliseconds and MV_TIME is in seconds, so 1500 becomes 1.5.
  const Engine* const engine =
      MaterialSystem::GetEngine() != nullptr ? MaterialSystem::GetEngine() : engineObject_;
  const double milliseconds =
      engine != nullptr ? engine->TotalTime() : static_cast<double>(clock_());
  SetVariableFloat(kMvTime, static_cast<float>(milliseconds * 0.001));
}

ResourceName IMaterialSystem::MakeTextureName(const char* text) const {
  if (text != nullptr && text[0] == '$') {
    // A target text gets the stored name, which lets GetRenderTargetFlags recognise it by pointer.
    // The comparison is case-sensitive, and an unknown text starting with '$' becomes an ordinary
    // name.
    for (const ResourceName& name : targetNames_)
      if (std::strcmp(name.Name(), text) == 0) return name;
  }
  return ResourceName::FromName(text);
}

uint32_t IMaterialSystem::GetRenderTargetFlags(const ResourceName& name) const {
  if (name.Get() == nullptr) return 0;
  for (size_t i = 0; i < 7; ++i) {
    const ResourceNameRef* const target = targetNames_[i].Get();
    // The pointer test is the quick way; comparing ids also catches an equal name that was made
    // elsewhere. "$rendertarget3" matches index 3 and gives 0x200000.
    if (target == name.Get() || (target != nullptr && target->Id() == name.Get()->Id()))
      return kTargetFlags[i];
  }
  return 0;
}

// ---- frames, views and projections ----

void IMaterialSystem::BeginFrame() {
  // The clock is read once a frame, so frame copies used in the same frame get the same time of
  // last use.
  frameTime_ = clock_();
  mirrored_ = false;
  // Sort keys are renewed only after GetOrCreateMaterial has made a new material, and before the
  // classes start their frame.
  if (!sortKeysValid_) AssignSortKeys();
  ++frameCounter_;
  for (const std::unique_ptr<MaterialClass>& materialClass : classes_) materialClass->BeginFrame();
}

void IMaterialSystem::AssignSortKeys() {
  std::vector<Material*> keyed;
  for (Material* master : materials_) {
    // A master without a class gets key 0 and its clones are skipped, so their keys stay as they
    // were.
    if (master->GetClass() == nullptr) {
      master->SetSortKey(0);
      continue;
    }
    for (Material* material = master; material != nullptr; material = material->NextClone()) {
      if (material->GetClass() == nullptr || material->GetClass()->IsAbstract()) {
        material->SetSortKey(0);
      } else {
        keyed.push_back(material);
      }
    }
  }
  std::sort(keyed.begin(), keyed.end(), [](const Material* a, const Material* b) {
    // std::less gives pointers a total order, which the built-in operator does not promise. The
    // order of classes is arbitrary and can change between runs; what counts is that materials of
    // one class end up next to each other.
    if (a->GetClass() != b->GetClass()) return std::less<>()(a->GetClass(), b->GetClass());
    if (const int32_t order = a->GetClass()->CompareMaterials(*a, *b); order != 0) return order < 0;
    const char* x = a->NameText();
    const char* y = b->NameText();
    // Materials without a name come before named ones, and two without a name count as equal,
    // which keeps this a valid order for std::sort.
    if (x == nullptr || y == nullptr) return x == nullptr && y != nullptr;
    return std::strcmp(x, y) < 0;
  });
  // Keys stop at the largest 16-bit value: key 0 means "no key".
  uint32_t key = 0;
  for (Material* material : keyed) {
    // With 70000 materials the first 65534 get keys of their own and the other 4466 share 65535.
    if (key < 0xFFFF) ++key;
    material->SetSortKey(static_cast<uint16_t>(key));
  }
  // The count changes whenever keys are assigned anew, so a stored key can be told to be out of
  // date.
  ++sortGeneration_;
  sortKeysValid_ = true;
}

// Compares with the renderer's present value first, so an unchanged state costs no write. Without
// a renderer the call does nothing, and the functions built on it need no test of their own.
void IMaterialSystem::WriteState(int32_t context, uint32_t index, uint32_t value) {
  if (renderer_ != nullptr && renderer_->RenderState(context, index) != value)
    renderer_->SetRenderState(context, index, value);
}

void IMaterialSystem::BeginPass(const Matrix34f& camera, const Matrix34f& view, int32_t passType) {
  SetView(camera, view);
  SetDepthBias(0, 0.0f);
  // Pass types above 6 keep the depth and stencil values they find; for the others these are set
  // back, but only if they differ.
  if (renderer_ != nullptr && passType <= 6) {
    const uint32_t state = renderer_->DepthTestState();
    if (renderer_->DepthState(0) != state || renderer_->StencilReference(0) != 0)
      renderer_->SetRasterValues(0, state, 0);
    WriteState(0, kStateMaterialReset, 0);
  }
  WriteState(0, kStateColorWriteMask, 15);
  // Stays set for the passes that follow, until the next BeginFrame clears it; ApplyCullMode picks
  // the cull side from it.
  if (passType == 3) mirrored_ = true;
  // SetDepthBias returns early when its remembered bias is already 0, so this write makes sure the
  // renderer's state really is 0.
  WriteState(0, kStateDepthBias, 0);
}

void IMaterialSystem::EndFrame() {
  for (const std::unique_ptr<MaterialClass>& materialClass : classes_) materialClass->EndFrame();
}

bool IMaterialSystem::PushProjection(int32_t x, int32_t y, int32_t width, int32_t height,
                                     const Matrix44f& projection, float nearPlane, float farPlane,
                                     float minDepth, float maxDepth) {
  // Entry 0 is the base that SetProjection writes without a push, so the deepest index is
  // kStackDepth and the array needs one entry more than that. A refused push changes nothing and
  // must not be followed by a pop.
  if (projectionDepth_ == kStackDepth) return false;
  ++projectionDepth_;
  SetProjection(x, y, width, height, projection, nearPlane, farPlane, minDepth, maxDepth);
  return true;
}

void IMaterialSystem::PopProjection() {
  if (projectionDepth_ == 0) return;
  --projectionDepth_;
  // Works on a copy because SetProjection takes the matrix by reference and writes this same
  // entry. It also restores the variables and the viewport, not just the depth. A pop at depth 0
  // is ignored.
  const ProjectionEntry e = projections_[projectionDepth_];
  SetProjection(e.x, e.y, e.width, e.height, e.projection, e.nearPlane, e.farPlane, e.minDepth,
                e.maxDepth);
}

// Follows the same rules as PushProjection, with a depth of its own, so views and projections can
// be nested independently.
bool IMaterialSystem::PushView(const Matrix34f& camera, const Matrix34f& view) {
  if (viewDepth_ == kStackDepth) return false;
  ++viewDepth_;
  SetView(camera, view);
  return true;
}

void IMaterialSystem::PopView() {
  if (viewDepth_ == 0) return;
  --viewDepth_;
  const ViewEntry e = views_[viewDepth_];
  SetView(e.camera, e.view);
}

void IMaterialSystem::SetView(const Matrix34f& camera, const Matrix34f& view) {
  // The pair is written into the current entry, so SetView without a push replaces the view that a
  // later PopView comes back to.
  views_[viewDepth_] = {camera, view};
  const Matrix44f view44 = Extend(view);
  SetVariableMatrix44(kMvView, view44, 0);
  const Matrix44f viewTrans = Transpose(view44);
  // The transposed matrix without its last row: three rows of four floats.
  Matrix34f viewTrans34;
  // Both sides are walked as twelve floats in a row, though the target type has three columns. At
  // k = 3, row 1 column 0 of the target receives row 0 column 3 of the source, which is the x
  // translation of the view.
  for (int k = 0; k < 12; ++k) viewTrans34.m[k / 3][k % 3] = viewTrans.m[k / 4][k % 4];
  SetVariableMatrix34(kMvViewTrans, viewTrans34, 0);
  const Matrix44f camera44 = Extend(camera);
  // The camera matrix is taken as the inverse of the view without computing it, so callers must
  // pass two matrices that belong together.
  SetVariableMatrix44(kMvInvView, camera44, 0);
  SetVariableMatrix44(kMvInvViewTrans, Transpose(camera44), 0);
  SetVariableMatrix44(kMvCameraMatrix, camera44, 0);
  // Row 3 of the camera is its position; rows 2, 1 and 0 give the direction, up and right vectors
  // below.
  SetVariableVector(kMvEyePos, {camera.m[3][0], camera.m[3][1], camera.m[3][2], 0});
  SetVariableVector(kMvRelEyePos, {0, 0, 0, 0});
  SetVariableVector(kMvEyeDir, {camera.m[2][0], camera.m[2][1], camera.m[2][2], 0});
  SetVariableVector(kMvEyeUp, {camera.m[1][0], camera.m[1][1], camera.m[1][2], 0});
  SetVariableVector(kMvEyeRight, {camera.m[0][0], camera.m[0][1], camera.m[0][2], 0});
  // Uses the projection stored at this moment. SetProjection and PopProjection do not redo this
  // product, so a changed projection reaches it with the next SetView.
  SetVariableMatrix44(kMvProjectView, Multiply(view44, VariableMatrix44(kMvProject)), 0);
  Matrix44f billboard;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) billboard.m[r][c] = camera.m[r][c];
    // The camera's rotation with its third column negated; the translation is left out.
    billboard.m[r][2] = -billboard.m[r][2];
    billboard.m[r][3] = 0;
  }
  SetVariableMatrix44(kMvBillboard, billboard, 0);
}

void IMaterialSystem::SetProjection(int32_t x, int32_t y, int32_t width, int32_t height,
                                    const Matrix44f& projection, float nearPlane, float farPlane,
                                    float minDepth, float maxDepth) {
  projections_[projectionDepth_] = {x,         y,        width,    height,  projection,
                                    nearPlane, farPlane, minDepth, maxDepth};
  // An empty viewport keeps the former aspect and viewport, which also avoids a division by zero;
  // the planes and matrices are still updated.
  if (width != 0 && height != 0) {
    SetVariableFloat(kMvAspect, static_cast<float>(width) / static_cast<float>(height));
    if (renderer_ != nullptr) renderer_->SetViewport(0, x, y, width, height, minDepth, maxDepth);
  }
  SetVariableFloat(kMvNearPlane, nearPlane);
  SetVariableFloat(kMvFarPlane, farPlane);
  // The range comes from its own variable, not from the two planes, and a range of 0 gives an
  // inverse of 0. With range 500 and near plane 0.5 the first two values are 0.002 and -0.001, so
  // a depth d maps to (d - 0.5) / 500.
  const float range = VariableFloat(kMvDepthRange);
  const float inverse = range != 0.0f ? 1.0f / range : 0.0f;
  SetVariableVector(kMvDepthParams, {inverse, -nearPlane * inverse, nearPlane, range});
  SetVariableMatrix44(kMvProject, projection, 0);
  SetVariableMatrix44(kMvProjectTrans, Transpose(projection), 0);
}

// ---- colour textures, frame copies, depth bias ----

Texture* IMaterialSystem::GetColorTexture(const float (&colour)[4], uint32_t flags) {
  flags &= kColorFlagMask;
  // The 0 is a dummy search value, since the comparison uses the captured colour and flags.
  // lower_bound finds the first entry not less than them, and the reverse test then tells whether
  // it is equal.
  const auto at = std::lower_bound(
      colors_.begin(), colors_.end(), 0,
      [&](const ColorEntry& e, int) { return ColorLess(e.flags, e.rgba, flags, colour); });
  if (at != colors_.end() && !ColorLess(flags, colour, at->flags, at->rgba))
    return at->texture.Get();
  // Nothing is cached without a renderer. With one, a failed creation is stored as an empty entry,
  // and later requests for that colour get null without another try.
  if (renderer_ == nullptr) return nullptr;
  TextureRef texture = renderer_->CreateTexture("", 1, 1, 87, flags, 1);
  if (texture) texture->FillColor(colour[0], colour[1], colour[2], colour[3], 0, 0, 1, 1);
  // Taken before the reference moves into the cache. The cache keeps the texture alive, so the
  // pointer is good until the system clears its colours, even if the vector moves its entries.
  Texture* const answer = texture.Get();
  colors_.insert(
      at, ColorEntry{std::move(texture), flags, {colour[0], colour[1], colour[2], colour[3]}});
  return answer;
}

Texture* IMaterialSystem::GetFrameCopy() {
  if (renderer_ == nullptr) return nullptr;
  const uint32_t width = renderer_->OutputWidth();
  const uint32_t height = renderer_->OutputHeight();
  const uint32_t format = renderer_->BackBufferFormat();
  const uint32_t flags = 0x2080 | (IsSrgbFormat(format) ? 0x8000 : 0);
  // A copy is reused only if its size and format equal the present output, so a resize leads to a
  // new target.
  int32_t chosen = -1;
  for (size_t i = 0; i < frameCopyCount_; ++i) {
    const Texture* const target = frameCopies_[i].target.Get();
    if (target != nullptr && target->Width() == width && target->Height() == height &&
        target->Format() == format) {
      chosen = static_cast<int32_t>(i);
      break;
    }
  }
  if (chosen < 0) {
    if (frameCopyCount_ < kFrameCopies) {
      chosen = static_cast<int32_t>(frameCopyCount_++);
    } else {
      // With all slots taken, the one unused for longest is replaced. At time 1000, last uses of
      // 900 and 400 give ages 100 and 600, so the second goes; if all were used this frame, slot 0
      // goes.
      uint64_t oldest = 0;
      chosen = 0;
      for (size_t i = 0; i < kFrameCopies; ++i) {
        const uint64_t age = frameTime_ - frameCopies_[i].lastUse;
        if (age > oldest) {
          oldest = age;
          chosen = static_cast<int32_t>(i);
        }
      }
    }
    frameCopies_[chosen].target = renderer_->CreateTexture("", width, height, format, flags, 16);
    // The new target holds no frame yet, so the slot must not pass for the current copy, or the
    // copying below would be skipped.
    if (currentCopy_ == chosen) currentCopy_ = -1;
  }
  FrameCopy& copy = frameCopies_[chosen];
  copy.lastUse = frameTime_;
  if (!copy.target) return nullptr;
  // The frame is copied once and then shared until a draw with invalidate set resets currentCopy_,
  // or another slot is chosen.
  if (currentCopy_ != chosen) {
    renderer_->CopyFrame(*copy.target);
    currentCopy_ = chosen;
  }
  return copy.target.Get();
}

void IMaterialSystem::SetDepthBias(int32_t context, float bias) {
  // The last bias is remembered to skip repeated calls, so code that writes the two bias states
  // directly makes this memory wrong.
  if (bias == depthBias_) return;
  depthBias_ = bias;
  if (bias != 0.0f) {
    // Quarter steps become whole ones and are cut toward zero. Going through int32_t keeps
    // negative values defined: -0.5 gives -2, stored as 0xFFFFFFFE.
    WriteState(context, kStateDepthBias, static_cast<uint32_t>(static_cast<int32_t>(bias * 4.0f)));
    const float slope = bias * (1.0f / 8388608.0f);
    uint32_t bits;
    // The state takes the bits of the float, and memcpy copies them without breaking the aliasing
    // rules.
    std::memcpy(&bits, &slope, sizeof bits);
    WriteState(context, kStateSlopeDepthBias, bits);
  } else {
    WriteState(context, kStateDepthBias, 0);
    WriteState(context, kStateSlopeDepthBias, 0);
  }
}

void IMaterialSystem::ApplyCullMode(int32_t context, const Material& material) {
  ApplyCullMode(context, (material.GetFlags() & kMatSingleSided) != 0);
}

void IMaterialSystem::ApplyCullMode(int32_t context, bool singleSided) {
  // Two-sided materials write 0; single-sided ones write 2, or 1 in a mirrored pass, where the
  // winding of triangles is reversed.
  WriteState(context, kStateCullMode, !singleSided ? 0u : (mirrored_ ? 1u : 2u));
}

void IMaterialSystem::SetAlphaToCoverage(int32_t context, uint32_t sampleValue,
                                         uint32_t multisampleValue) {
  WriteState(context, kStateAlphaToCoverage, 1);
  WriteState(context, kStateSampleValue, sampleValue);
  WriteState(context, kStateMultisample, multisampleValue);
}

// The sample value is left as it was; SetAlphaToCoverage writes it anew each time.
void IMaterialSystem::ResetAlphaToCoverage(int32_t context) {
  WriteState(context, kStateAlphaToCoverage, 0);
  WriteState(context, kStateMultisample, 0);
}

void IMaterialSystem::DrawIndexed(int32_t context, const MaterialGeometry& geometry,
                                  bool invalidate) {
  if (renderer_ != nullptr) renderer_->Draw(context, geometry, true);
  // A draw that changes the picture makes the frame copy stale, so the next GetFrameCopy copies
  // again. Passing false keeps the copy for draws that need not show up in it.
  if (invalidate) currentCopy_ = -1;
}

void IMaterialSystem::Draw(int32_t context, const MaterialGeometry& geometry, bool invalidate) {
  if (renderer_ != nullptr) renderer_->Draw(context, geometry, false);
  if (invalidate) currentCopy_ = -1;
}

void IMaterialSystem::DrawIndexedInstanced(int32_t context, const MaterialGeometry& geometry,
                                           uint32_t instances, bool invalidate) {
  // The instance count has to reach the renderer before the draw that uses it.
  if (renderer_ != nullptr) renderer_->SetInstanceCount(context, instances);
  DrawIndexed(context, geometry, invalidate);
}

void IMaterialSystem::DrawInstanced(int32_t context, const MaterialGeometry& geometry,
                                    uint32_t instances, bool invalidate) {
  if (renderer_ != nullptr) renderer_->SetInstanceCount(context, instances);
  Draw(context, geometry, invalidate);
}

// ---- shader families ----

ISuperShader* IMaterialSystem::CreateSuperShader(const char* name, int32_t kind,
                                                 const char* const* dimensions,
                                                 const char* const* fixedDefines) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // The family is set up completely before the search, because its hash and comparison are needed
  // to find an equal one. Too many dimensions are only logged, and the family is still used.
  auto* const family = new ISuperShader(renderer_, name, kind);
  if (fixedDefines != nullptr) family->SetFixedDefines(fixedDefines);
  if (dimensions != nullptr && !family->SetDimensions(dimensions))
    EngineLog(kLogError, kMaterialLogChannel, "Shader family '%s' has more than %zu dimensions",
              family->Name().c_str(), ISuperShader::kMaxDimensions);
  for (ISuperShader* registered : families_) {
    // The hash rules out different families quickly, and Compare settles equal hashes. The new
    // duplicate has no owner yet, so its release does not touch the list. Either way the caller
    // receives a reference to give back.
    if (registered->GetHash() == family->GetHash() && registered->Compare(*family) == 0) {
      family->Release();
      registered->AddRef();
      return registered;
    }
  }
  family->SetOwner(this);
  // The list is sorted by address, which the binary search in UnregisterSuperShader depends on.
  families_.insert(std::lower_bound(families_.begin(), families_.end(), family), family);
  return family;
}

void IMaterialSystem::UnregisterSuperShader(ISuperShader& family) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  const auto at = std::lower_bound(families_.begin(), families_.end(), &family);
  // A family that is not listed is left alone; the owner is cleared in both cases, so it no longer
  // refers to this system.
  if (at != families_.end() && *at == &family) families_.erase(at);
  family.SetOwner(nullptr);
}

size_t IMaterialSystem::SuperShaderCount() const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return families_.size();
}

// ---- materials ----

Material* IMaterialSystem::FindByName(const char* name) const {
  Material* found = nullptr;
  if (name == nullptr || !names_.Find(name, found)) return nullptr;
  return found;
}

Material* IMaterialSystem::GetOrCreateMaterial(ResourceName name) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // One hash of the name for the look-up, the insert and the removal.
  const uint32_t hash = HashNameNoCase(name.Name());
  Material* found = nullptr;
  if (name.Name() != nullptr && names_.Find(name.Name(), hash, found)) {
    found->AddRef();
    return found;
  }
  // The name moves into the material, so from here its text is read through the material. The new
  // material's first reference belongs to the caller, just as the one added to an existing
  // material.
  auto* const material = new Material(this, std::move(name), hash);
  // The list is sorted by address for the binary searches. A material without a name is listed
  // here but not in the name table, so it cannot be found again by name.
  materials_.insert(std::lower_bound(materials_.begin(), materials_.end(), material), material);
  if (material->NameText() != nullptr) names_.Insert(material->NameText(), hash, material);
  sortKeysValid_ = false;
  return material;
}

void IMaterialSystem::UnregisterMaterial(Material& material) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  const auto at = std::lower_bound(materials_.begin(), materials_.end(), &material);
  if (at != materials_.end() && *at == &material) materials_.erase(at);
  if (material.NameText() == nullptr) return;
  // Only GetOrCreateMaterial files names, with the hash the material keeps.
  const uint32_t slot = names_.FindSlot(material.NameText(), material.RegistryHash());
  // The slot is removed only if it holds this very material, so a clone with the same name does
  // not take its master out of the table.
  if (slot < names_.SlotCount() && names_.MutableSlot(slot).value == &material)
    names_.RemoveAt(slot);
}

Material* IMaterialSystem::FindMaterial(ResourceName name) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  Material* const found = FindByName(name.Name());
  if (found != nullptr) found->AddRef();
  return found;
}

// Called with lock_ held. Answers with a reference to the material itself, to a fitting member of
// its clone chain or to a new clone, or null if no class fits.
Material* IMaterialSystem::ServeClone(Material& material, uint32_t creationFlags) {
  // A material with neither values nor a class has nothing to fit to the flags, so it is shared as
  // it is.
  if (!material.HasValues() && material.GetClass() == nullptr) {
    material.AddRef();
    return &material;
  }
  const MaterialFilter filter{nullptr, creationFlags};
  for (Material* candidate = &material; candidate != nullptr; candidate = candidate->NextClone()) {
    MaterialClass* const candidateClass = candidate->GetClass();
    // The flags must be equal as well as accepted by the class: a clone made for other flags is
    // passed over even when its class would serve both.
    if (candidateClass != nullptr && !candidateClass->IsAbstract() &&
        candidateClass->MatchesFilter(filter) && candidate->CreationFlags() == creationFlags) {
      candidate->AddRef();
      return candidate;
    }
  }
  // The class name restricts the search to that class and those derived from it, which is how a
  // material of an abstract class gets a concrete one. Without a class, any class that accepts the
  // flags will do. The string copy gives the name a terminating zero.
  const std::string className(ClassNameOf(material.GetClass()));
  if (MaterialClass* const found =
          FindClassFor(filter, material.GetClass() != nullptr ? className.c_str() : nullptr)) {
    Material* const clone = material.Clone(creationFlags);
    // Prepare comes after SetClass, so that it runs with the class the clone will be drawn with.
    clone->SetClass(found);
    clone->Prepare();
    return clone;
  }
  EngineLog(kLogError, kMaterialLogChannel,
            "Material %s cannot create clone for 0x%x creation flags", material.NameText(),
            creationFlags);
  return nullptr;
}

// Serves only materials already present and never loads a file, unlike GetMaterial.
Material* IMaterialSystem::GetMaterialClone(const char* name, uint32_t creationFlags) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  Material* const found = FindByName(name);
  return found != nullptr ? ServeClone(*found, creationFlags) : nullptr;
}

namespace {

// Whether the text after the name's last '.' is "emat" in any case; a name
// without a '.' after its first character has another extension.
bool HasEmatExtension(const char* name) {
  const char* const dot = std::strrchr(name, '.');
  if (dot == nullptr || dot == name) return false;
  return strcasecmp(dot + 1, "emat") == 0;
}

}  // namespace

Material* IMaterialSystem::GetMaterial(ResourceName name, uint32_t creationFlags, bool load) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  const char* const text = name.Name();
  Material* found = FindByName(text);
  if (found == nullptr) {
    if (!load || text == nullptr) return nullptr;
    // The parser runs with the lock held, and its calls back into this system work because the
    // mutex is recursive. The master it returns is not released here; the destructor gives back
    // one reference for each master.
    found = fileParser_(*this, text);
    if (found == nullptr) {
      // A failed load is logged here only for a foreign extension; for an "emat" file the caller
      // just gets null.
      if (!HasEmatExtension(text)) {
        char message[kMaxMessage + 1];
        // Cuts a long name to the size of the buffer.
        std::snprintf(message, sizeof message, "%s", text);
        EngineLog(kLogError, kMaterialLogChannel, "Material '%s' with unknown file extension",
                  message);
      }
      return nullptr;
    }
  }
  return ServeClone(*found, creationFlags);
}

bool IMaterialSystem::HasMaterial(const char* name) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return FindByName(name) != nullptr;
}

bool IMaterialSystem::HasMaterial(ResourceName name) {
  return HasMaterial(name.Name());
}

// ---- classes and common parameters ----

MaterialClass* IMaterialSystem::FindClassFor(const MaterialFilter& filter,
                                             const char* className) const {
  // The first match in order of registration wins, so a class meant to take precedence has to be
  // registered earlier.
  for (const std::unique_ptr<MaterialClass>& materialClass : classes_) {
    if (className != nullptr && !materialClass->IsKindOf(className)) continue;
    if (materialClass->MatchesFilter(filter)) return materialClass.get();
  }
  return nullptr;
}

bool IMaterialSystem::IsLiveMaterial(const Material* material) const {
  if (material == nullptr) return false;
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // The pointer asked about is only compared, never followed, so even one to a freed material can
  // be passed. Masters are found by binary search, clones by walking the chains.
  if (std::binary_search(materials_.begin(), materials_.end(), material)) return true;
  for (const Material* master : materials_)
    for (const Material* clone = master->NextClone(); clone != nullptr; clone = clone->NextClone())
      if (clone == material) return true;
  return false;
}

MaterialClass* IMaterialSystem::FindClass(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const std::unique_ptr<MaterialClass>& materialClass : classes_) {
    // Needs the exact name in the same case, and does not accept derived classes as FindClassFor
    // does.
    if (ClassNameOf(materialClass.get()) == name) return materialClass.get();
  }
  return nullptr;
}

bool IMaterialSystem::RegisterClass(std::unique_ptr<MaterialClass> materialClass) {
  if (materialClass == nullptr) return false;
  const TiXmlElement* settings = nullptr;
  Engine* const engine =
      MaterialSystem::GetEngine() != nullptr ? MaterialSystem::GetEngine() : engineObject_;
  if (engine != nullptr) settings = engine->SettingsRoot();
  // The class is listed while it makes its resources, so that a material
  // file it loads then finds it by name; a refused class is taken out again.
  MaterialClass* const added = materialClass.get();
  classes_.push_back(std::move(materialClass));
  // Zero means success. The settings are null when there is no engine, so a class has to cope with
  // that here.
  if (added->CreateDeviceResources(settings) == 0) return true;
  // Searched by address because loading materials may have registered more classes after this one,
  // so it need not be the last. Erasing it also destroys it.
  const auto at = std::find_if(classes_.begin(), classes_.end(),
                               [added](const auto& listed) { return listed.get() == added; });
  if (at != classes_.end()) classes_.erase(at);
  return false;
}

uint32_t IMaterialSystem::AddCommonParameter(MaterialVarDef&& row) {
  // The base is named because AddVariable also exists in the variable store; this call fills the
  // table of parameter definitions that FindCommonParameter searches.
  return static_cast<uint32_t>(GenericClass<MaterialVarDef>::AddVariable(std::move(row)));
}

const MaterialVarDef* IMaterialSystem::FindCommonParameter(const char* name) const {
  return name != nullptr ? FindProperty(name) : nullptr;
}

}  // namespace zrn
