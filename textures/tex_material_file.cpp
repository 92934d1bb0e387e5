// The keys of a material definition (a material file's root class or a
// class of "CfgMaterials"), its stage and generator classes, and the
// normalisation every freshly read material goes through.
//
// Every key is optional. Definitions are foreign input: a name outside its
// table reads as the key's default, a generator index outside 0..7 as the
// stage's own, and a next-pass chain is cut before it could close a loop or
// grow past kMaxPassDepth.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "textures/lower_case_name.h"
#include "textures/tex_material.h"

namespace {

// Transfers a material between a parameter archive and memory, then, on loading, brings what was
// read into the layout the later code expects. Serialize of the material drives it: it puts the
// material and the current stage index into two parameter slots of the archive, and the nested
// stage code takes its defaults and message names from there, so a slot must be set before the
// object that needs it is transferred. Absent keys are turned into defaults by the small helpers,
// not treated as errors. After the stages are in, the highest used stage is found, the next pass
// is requested, and shader-specific defaults and terrain conversion follow in that order.
constexpr int kStageIndexParam = 0;
constexpr int kMaterialParam = 1;

bool IsNoEntry(LSError code) {
  return code == LSNoEntry;
}

// Turns a missing key into success while loading and clears the error context the failed lookup
// left, so that it cannot be taken for a real failure later. Other errors, and any error while
// saving, pass through unchanged.
LSError Defaulted(ParamArchive& archive, LSError result) {
  if (archive.IsLoading() && IsNoEntry(result)) {
    ParamArchive::ClearErrorContext();
    return LSOK;
  }
  return result;
}

// Saving leaves out a value exactly equal to the fallback, so loading must be given the same
// fallback to restore it. A missing key assigns the fallback explicitly; without that, a value
// from before the load would survive.
LSError FloatDef(ParamArchive& archive, const char* key, float& value, float fallback) {
  if (archive.IsSaving() && value == fallback) return LSOK;
  const LSError result = archive.SerializeFloat(key, value, 0);
  if (archive.IsLoading() && IsNoEntry(result)) value = fallback;
  return Defaulted(archive, result);
}

LSError BoolDef(ParamArchive& archive, const char* key, bool& value, bool fallback) {
  if (archive.IsSaving() && value == fallback) return LSOK;
  const LSError result = archive.SerializeBool(key, value, 0);
  if (archive.IsLoading() && IsNoEntry(result)) value = fallback;
  return Defaulted(archive, result);
}

// Empty is the default here, so after loading an absent key and an empty string look the same to
// the caller.
LSError StringDef(ParamArchive& archive, const char* key, RString& value) {
  if (archive.IsSaving() && value.IsEmpty()) return LSOK;
  const LSError result = archive.SerializeString(key, value, 0);
  if (archive.IsLoading() && IsNoEntry(result)) value = RString();
  return Defaulted(archive, result);
}

// The archive transfers four floats as one array, so the colour goes through a copy. It is rebuilt
// from that copy whatever the result, and the returned code alone tells whether the read
// succeeded.
LSError ColorDef(ParamArchive& archive, const char* key, Color& color, const Color& fallback) {
  float values[4] = {color.r, color.g, color.b, color.a};
  const float defaults[4] = {fallback.r, fallback.g, fallback.b, fallback.a};
  const LSError result = archive.SerializeFloat4Def(key, values, 0, defaults);
  color = Color(values[0], values[1], values[2], values[3]);
  return result;
}

// The slot holds the index itself cast to a pointer, not an address, so it must not be
// dereferenced. A null slot reads as stage 0.
int StageIndex(const ParamArchive& archive) {
  return static_cast<int>(reinterpret_cast<intptr_t>(archive.GetParam(kStageIndexParam)));
}

const char* MaterialName(const ParamArchive& archive) {
  const auto* const material = static_cast<const TexMaterial*>(archive.GetParam(kMaterialParam));
  return material != nullptr ? material->GetName().CStr() : "";
}

// Clamps to 0..7, since there are more stages than generators: stage 3 gets 3, stage 11 shares 7,
// and a negative index gets 0.
int DefaultTexGen(int stage) {
  return stage < 7 ? (stage < 0 ? 0 : stage) : 7;
}

// The texture file a stage names: lower-cased, ".tga" and ".png" read as
// ".paa".
std::string StageTextureName(const RString& text) {
  std::string name = LowerCaseName(text.CStr());
  const size_t slash = name.find_last_of('\\');
  const size_t file = slash == std::string::npos ? 0 : slash + 1;
  // The length test keeps size() - 4 from wrapping round on a short name, where substr would
  // throw. A procedural name ends in a bracket, not an extension, and passes through unchanged.
  if (name.size() >= file + 4) {
    const std::string extension = name.substr(name.size() - 4);
    if (extension == ".tga" || extension == ".png") name.replace(name.size() - 4, 4, ".paa");
  }
  return name;
}

// Procedural names ("#(...)...") make their texture; file names must stay
// inside the data.
Ref<Texture> StageTexture(const std::string& name, const char* material) {
  if (name.empty()) return nullptr;
  if (name[0] != '#' && !IsContainedDataName(name.c_str())) {
    LstF("Material %s: texture %s lies outside the data, not loaded", material, name.c_str());
    return nullptr;
  }
  return LoadTexture(name.c_str());
}

// Overwrites the whole stage, not just its texture. Generator 0 is within any texGenCount, which
// is at least 1, so a stage filled in after the generators were counted is still covered. The load
// may yield no texture, hence the test before the usage class is set.
void GenerateDefault(TexStageInfo& stage, const char* texture) {
  stage.texture = LoadTexture(texture);
  if (stage.texture) stage.texture->SetUsageClass(3);
  stage.filter = TextureFilter::Point;
  stage.texGen = 0;
  stage.useWorldEnvMap = false;
}

// Members get stages 8 and 9 filled in and lastStage set to 9. Skin is left out on purpose of that
// rule: SetupStageDefaults adds it separately for the stage 7 and uvSource rules.
bool IsSuperFamily(PixelShaderID id) {
  switch (id) {
    case PixelShaderID::Super:
    case PixelShaderID::SuperExt:
    case PixelShaderID::SuperAToC:
    case PixelShaderID::SuperHair:
    case PixelShaderID::SuperHairAToC:
      return true;
    default:
      return false;
  }
}

bool IsGrassFamily(PixelShaderID id) {
  return id == PixelShaderID::Grass || id == PixelShaderID::GrassAToC;
}

// A tree shader missing from this list would not get its stages 3 and 4 filled in, nor its
// lastStage set.
bool IsTreeFamily(PixelShaderID id) {
  switch (id) {
    case PixelShaderID::Tree:
    case PixelShaderID::TreePRT:
    case PixelShaderID::TreeSimple:
    case PixelShaderID::TreeAToC:
    case PixelShaderID::TreeAdv:
    case PixelShaderID::TreeAdvSimple:
    case PixelShaderID::TreeAdvTrunk:
    case PixelShaderID::TreeAdvTrunkSimple:
    case PixelShaderID::TreeAdvAToC:
    case PixelShaderID::TreeAdvSimpleAToC:
    case PixelShaderID::TreeSN:
      return true;
    default:
      return false;
  }
}

// Textures for stages a shader family needs but the definition leaves empty. The leading # marks
// them as procedural; they go straight to LoadTexture, without the containment check for file
// names.
constexpr const char* kWhiteDetail = "#(argb,8,8,3)color(1,1,1,1,dt)";
constexpr const char* kFlatNormal = "#(argb,8,8,3)color(0.5,0.5,1,0.5,nohq)";
constexpr const char* kTreeTranslucency = "#(argb,8,8,3)color(0.5,0.5,0.5,0,dt)";
constexpr const char* kTreeShadow = "#(argb,8,8,3)color(0,0,0,1,dt)";

// A texture from the definition is kept, but its filter is replaced by the family's. A generated
// one keeps the point filter GenerateDefault sets.
void GrassStage(TexStageInfo& stage, const char* generated, TextureFilter filter) {
  if (!stage.texture) {
    GenerateDefault(stage, generated);
  } else {
    stage.filter = filter;
  }
}

// The early return matters: a generated texture keeps usage class 3, while one from the definition
// gets class 0.
void TreeStage(TexStageInfo& stage, const char* generated) {
  if (!stage.texture) {
    GenerateDefault(stage, generated);
    return;
  }
  stage.filter = TextureFilter::Linear;
  stage.texture->SetUsageClass(0);
}

}  // namespace

// Stages and generators.

bool TexStageInfo::IsDefaultValue(ParamArchive& archive) const {
  // Must match what Serialize leaves when a stage class has no keys. The generator part depends on
  // the index in the slot: texGen 7 is the default for stage 9 but not for stage 2.
  return !texture && filter == TextureFilter::Anizotropic &&
         texGen == DefaultTexGen(StageIndex(archive)) && !useWorldEnvMap;
}

void TexStageInfo::LoadDefaultValues(ParamArchive& archive) {
  Reset(StageIndex(archive));
}

// The caller must have set the stage index slot, because the default generator follows from it;
// the material slot is used for messages.
LSError TexStageInfo::Serialize(ParamArchive& archive) {
  const int index = StageIndex(archive);
  LSError result = archive.SerializeEnumDef("filter", filter, 0, TextureFilter::Anizotropic,
                                            TextureFilterNames());
  if (result != LSOK) return result;
  if (archive.IsSaving()) {
    ErrF("TexMaterial save not implemented");
    return LSOK;
  }
  // A number outside 0..7 can come through the enum transfer, so it is replaced before anything
  // can use it.
  const int32_t filterValue = static_cast<int32_t>(filter);
  if (filterValue < 0 || filterValue > 7) filter = TextureFilter::Anizotropic;
  RString text;
  if ((result = StringDef(archive, "texture", text)) != LSOK) return result;
  // Assigned on every load that gets this far, so an absent, empty or refused name also clears a
  // texture the stage held before.
  texture = StageTexture(StageTextureName(text), MaterialName(archive));
  if ((result = ParamArchive::SerializeTemplate(archive, "texGen", texGen, 0,
                                                DefaultTexGen(index))) != LSOK) {
    return result;
  }
  // Later steps use texGen as an index into texGens and derive texGenCount from it, so it must be
  // in range from here on. For example, 12 on stage 9 becomes 7, and on stage 2 it becomes 2.
  if (texGen < 0 || texGen >= TexMaterial::kTexGenCount) {
    LstF("Material %s stage %d: texGen %d has no generator, %d used", MaterialName(archive), index,
         texGen, DefaultTexGen(index));
    texGen = DefaultTexGen(index);
  }
  return BoolDef(archive, "useWorldEnvMap", useWorldEnvMap, false);
}

bool TexGenInfo::IsDefaultValue(ParamArchive&) const {
  if (uvSource != UVSource::None) return false;
  const Matrix4 identity = Identity();
  // Sums the squared differences from the identity over the rotation part and the position. One
  // element off by 0.000001 adds 1e-12 and still counts as default; one off by 0.001 adds 1e-6 and
  // does not.
  float sum = 0.0f;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const float d = uvTransform.orientation(r, c) - identity.orientation(r, c);
      sum += d * d;
    }
  }
  sum += uvTransform.position.x * uvTransform.position.x +
         uvTransform.position.y * uvTransform.position.y +
         uvTransform.position.z * uvTransform.position.z;
  return sum <= 1e-10f;
}

// Used for a generator with no class at all: its source is None, which SetupStageDefaults may
// later change to Tex.
void TexGenInfo::LoadDefaultValues(ParamArchive&) {
  uvSource = UVSource::None;
  uvTransform = Identity();
}

// The default source here is Tex, unlike the None of LoadDefaultValues: a generator class that is
// present but lacks uvSource means Tex, while an absent class means None.
LSError TexGenInfo::Serialize(ParamArchive& archive) {
  const LSError result =
      archive.SerializeEnumDef("uvSource", uvSource, 0, UVSource::Tex, UVSourceNames());
  if (result != LSOK) return result;
  return archive.SerializeMatrix4Def("uvTransform", uvTransform, 0, Identity());
}

// The material's keys.

LSError TexMaterial::SerializeRenderFlags(ParamArchive& archive) {
  AutoArray<RString> names;
  if (archive.IsSaving()) {
    for (int bit = 0; bit < 32; ++bit) {
      if ((renderFlags & (1u << bit)) != 0) names.Add(RenderFlagName(bit));
    }
    return archive.SerializeStringArray("renderFlags", names, 0);
  }
  // The array is read on pass 1 alone; on another pass the flags stay as they are.
  if (archive.GetPass() != 1) return LSOK;
  const LSError result = archive.SerializeStringArray("renderFlags", names, 0);
  if (result != LSOK) return Defaulted(archive, result);
  constexpr int kMaxRenderFlagNames = 32;
  // The loop below has the same limit, so a definition with 40 names has its first 32 looked at
  // and the rest skipped, after one message.
  if (names.Size() > kMaxRenderFlagNames) {
    LstF("Material %s: %d render flags, the first %d read", name.CStr(), names.Size(),
         kMaxRenderFlagNames);
  }
  for (int i = 0; i < names.Size() && i < kMaxRenderFlagNames; ++i) {
    const int32_t flag = RenderFlagFromName(names[i]);
    // The range check also guards the shift below, which needs a bit number that fits the word. An
    // unknown name is reported and skipped without failing the material.
    if (flag >= 0 && flag < kRenderFlagCount) {
      // Names add to the flags already set, so order and repeats do not matter: flag 5 sets 0x20
      // however often it is named.
      renderFlags |= 1u << flag;
    } else {
      LstF("Unknown flag %s", names[i].CStr());
    }
  }
  return LSOK;
}

namespace {

// Whether making next the pass after material would close a loop of passes
// or make a chain longer than the cap.
bool PassChainRefused(const TexMaterial& material, const TexMaterial* next) {
  // The count starts at 1 for the material itself. Were the cap 4, three following passes would be
  // accepted and a fourth refused. The cap also ends the walk when the passes after next loop
  // among themselves without reaching the material.
  int length = 1;
  for (const TexMaterial* pass = next; pass != nullptr; pass = pass->nextPass.Get()) {
    if (pass == &material || ++length > TexMaterial::kMaxPassDepth) return true;
  }
  return false;
}

// How deep definitions are being read inside one another on this thread.
thread_local int passDepth = 0;

}  // namespace

// Each return puts the previous material back into the slot, so an outer user of the same archive
// finds its own value again. A new early return must do the same.
LSError TexMaterial::Serialize(ParamArchive& archive) {
  void* const previousMaterial = archive.SetParam(this, kMaterialParam);
  LSError result = LSOK;
  // Stores the code and tells whether to go on, so the chains of || below stop at the first
  // failure with result holding it.
  const auto check = [&](LSError code) {
    result = code;
    return code == LSOK;
  };
  const bool loading = archive.IsLoading();
  // The fallbacks for treeColorization and plantWind are also what the binary record reader uses
  // for versions without those fields; change them together.
  if (!check(ColorDef(archive, "emmisive", emmisive, Color(0, 0, 0, 1))) ||
      !check(ColorDef(archive, "ambient", ambient, Color(1, 1, 1, 1))) ||
      !check(ColorDef(archive, "diffuse", diffuse, Color(1, 1, 1, 1))) ||
      !check(ColorDef(archive, "forcedDiffuse", forcedDiffuse, Color(0, 0, 0, 0))) ||
      !check(ColorDef(archive, "specular", specular, Color(0, 0, 0, 1))) ||
      !check(ColorDef(archive, "treeColorization", treeColorization, Color(0, 0, 0, 1))) ||
      !check(ColorDef(archive, "plantWind", plantWind, Color(0, 0, 0.3f, 0.99f))) ||
      !check(FloatDef(archive, "specularPower", specularPower, 0.0f)) ||
      !check(archive.SerializeEnumDef("pixelShaderID", pixelShaderID, 0, PixelShaderID::Normal,
                                      PixelShaderIDNames())) ||
      !check(archive.SerializeEnumDef("vertexShaderID", vertexShaderID, 0, VertexShaderID::Basic,
                                      VertexShaderIDNames()))) {
    archive.SetParam(previousMaterial, kMaterialParam);
    return result;
  }
  // The mask is derived, not read. ConvertTerrainStages returns without touching it for shaders
  // that are not terrain, so an old value has to be cleared here.
  if (loading) layerMask = 0;
  if (!check(
          archive.SerializeEnumDef("mainLight", mainLight, 0, MainLight::Sun, MainLightNames())) ||
      !check(archive.SerializeEnumDef("fogMode", fogMode, 0, FogMode::Fog, FogModeNames())) ||
      !check(SerializeRenderFlags(archive)) || !check(SerializeStages(archive))) {
    archive.SetParam(previousMaterial, kMaterialParam);
    return result;
  }
  RString passName;
  if (loading) {
    if (!check(StringDef(archive, "nextPass", passName))) {
      archive.SetParam(previousMaterial, kMaterialParam);
      return result;
    }
    // FinishStages must come first, because the two stage steps overwrite or read the lastStage it
    // finds. SetupStageDefaults must precede ConvertTerrainStages, which can change the shader id
    // and move stages.
    FinishStages();
    SetNextPass(passName);
    SetupStageDefaults();
    ConvertTerrainStages();
  }
  // stageTI has no number of its own. The null slot makes it read as stage 0, so its default
  // generator is 0 and not that of whichever stage was transferred last.
  void* const previousStage = archive.SetParam(nullptr, kStageIndexParam);
  check(archive.SerializeObjectDef("stageTI", stageTI, 0));
  archive.SetParam(previousStage, kStageIndexParam);
  RString surfaceName = surfaceInfo ? surfaceInfo->name : RString();
  // On loading, the current name put in above is replaced, by an empty one if the key is absent,
  // and SetSurface then drops the old surface.
  if (result == LSOK && check(StringDef(archive, "surfaceInfo", surfaceName)) && loading)
    SetSurface(surfaceName);
  archive.SetParam(previousMaterial, kMaterialParam);
  return result;
}

LSError TexMaterial::SerializeStages(ParamArchive& archive) {
  const auto atStage = [&](int index) {
    archive.SetParam(reinterpret_cast<void*>(static_cast<intptr_t>(index)), kStageIndexParam);
  };
  void* const previousStage = archive.GetParam(kStageIndexParam);
  // This read doubles as the layout test, so it uses the call that reports a missing class instead
  // of the Def form: with texGen0 present the current layout is read, without it the old one. Any
  // other error skips both branches and is returned.
  LSError result = archive.SerializeObject("texGen0", texGens[0], 0);
  const bool currentLayout = archive.IsSaving() || result == LSOK;
  if (currentLayout) {
    for (int i = 1; i < kTexGenCount && result == LSOK; ++i) {
      result = archive.SerializeObjectDef(("texGen" + std::to_string(i)).c_str(),
                                          texGens[static_cast<size_t>(i)], 0);
    }
    for (int i = 0; i < kStageCount && result == LSOK; ++i) {
      // Must be set before the transfer, since both reading the stage and giving it defaults take
      // the index from the slot.
      atStage(i);
      result = archive.SerializeObjectDef(("stage" + std::to_string(i)).c_str(),
                                          stages[static_cast<size_t>(i)], 0);
    }
  } else if (IsNoEntry(result)) {
    // The missing texGen0 is the expected sign of the old layout, so its error is dropped before
    // reading goes on.
    ParamArchive::ClearErrorContext();
    result = LSOK;
    // The old layout: a stage class holds its generator's keys too.
    for (int i = 0; i < kTexGenCount && result == LSOK; ++i) {
      const std::string key = "stage" + std::to_string(i);
      atStage(i);
      // The same class is opened twice, once for the generator's keys and once for the stage's.
      result = archive.SerializeObjectDef(key.c_str(), texGens[static_cast<size_t>(i)], 0);
      if (result == LSOK)
        result = archive.SerializeObjectDef(key.c_str(), stages[static_cast<size_t>(i)], 0);
    }
    // The old layout ends with the last generator, so the stages past it are reset to keep nothing
    // from before.
    for (int i = kTexGenCount; i < kStageCount; ++i) stages[static_cast<size_t>(i)].Reset(i);
  }
  archive.SetParam(previousStage, kStageIndexParam);
  return result;
}

// lastStage is the highest stage with a texture, gaps included, or 0 if there is none. With
// textures on stages 0 and 9 it is 9.
void TexMaterial::FinishStages() {
  lastStage = 0;
  for (int i = 0; i < kStageCount; ++i) {
    if (stages[static_cast<size_t>(i)].texture) lastStage = i;
  }
  int32_t highest = 0;
  // Stages without a texture count too, up to lastStage. With default generators and lastStage 9,
  // stages 7 to 9 use generator 7, so texGenCount is 8.
  for (int i = 0; i <= lastStage; ++i)
    highest = std::max(highest, stages[static_cast<size_t>(i)].texGen);
  texGenCount = highest + 1;
  filtersResolved = false;
}

void TexMaterial::SetNextPass(const RString& passName) {
  if (passName.IsEmpty()) {
    nextPass.Free();
    return;
  }
  // Requesting a pass can read its definition, which comes back here for its own next pass. The
  // per-thread depth stops definitions that name each other from recursing without end.
  if (passDepth >= kMaxPassDepth) {
    LstF("Material %s: next pass %s is more than %d passes deep, not read", name.CStr(),
         passName.CStr(), kMaxPassDepth);
    return;
  }
  ++passDepth;
  const Ref<TexMaterial> pass =
      GetMaterialBank().Request(MaterialRequest(LowerCaseName(passName.CStr()).c_str()));
  --passDepth;
  // The depth above counts just the reads in progress. A material the bank already holds can
  // arrive with a chain of its own, so the finished chain is walked as well.
  if (PassChainRefused(*this, pass.Get())) {
    LstF("Material %s: next pass %s would make a loop or a chain of more than %d passes, not used",
         name.CStr(), passName.CStr(), kMaxPassDepth);
    return;
  }
  nextPass = pass;
}

void TexMaterial::SetSurface(const RString& surfaceName) {
  if (surfaceName.IsEmpty()) {
    surfaceInfo.Free();
    return;
  }
  surfaceInfo = &GetTextBank().NewSurfaceInfo(surfaceName.CStr());
}

// Normalisation.

void TexMaterial::SetupStageDefaults() {
  // The rules below go by the checked id; pixelShaderID itself is not changed here.
  const PixelShaderID shader = CheckedPixelShader(pixelShaderID);
  const bool super = IsSuperFamily(shader) || shader == PixelShaderID::Skin;
  for (int i = 0; i < kStageCount; ++i) {
    TexStageInfo& stage = stages[static_cast<size_t>(i)];
    if (super && i == 7) {
      if (stage.texture) stage.texture->SetUsageClass(2);
      continue;
    }
    if (!stage.texture || stage.texGen < 0 || stage.texGen >= kTexGenCount) continue;
    TexGenInfo& generator = texGens[static_cast<size_t>(stage.texGen)];
    // Generators can be shared. If stages 0 and 1 both use generator 0, it is set to Tex at stage
    // 0, and stage 1 then finds a source and logs nothing.
    if (generator.uvSource != UVSource::None) continue;
    // Stage 6 is outside this rule and keeps a source of None, as do the stages of shaders outside
    // the group.
    if (super && i < 6) {
      if (i != 0) {
        LstF("Bad uvSource None in %s stage %d (%s, tex %s)", name.CStr(), i,
             PixelShaderName(shader).CStr(), stage.texture->GetName().CStr());
      }
      generator.uvSource = UVSource::Tex;
    }
  }
  if (IsGrassFamily(shader)) {
    GrassStage(stages[1], kWhiteDetail, TextureFilter::Trilinear);
    GrassStage(stages[2], kFlatNormal, TextureFilter::Trilinear);
    GrassStage(stages[3], kWhiteDetail, TextureFilter::Linear);
    // Set outright, not raised: textures on higher stages no longer count for this family. The
    // tree and super rules below do the same with 4 and 9.
    lastStage = 3;
  }
  if (IsTreeFamily(shader)) {
    TreeStage(stages[3], kTreeTranslucency);
    TreeStage(stages[4], kTreeShadow);
    lastStage = 4;
  }
  if (IsSuperFamily(shader)) {
    if (!stages[8].texture) GenerateDefault(stages[8], kWhiteDetail);
    if (!stages[9].texture) GenerateDefault(stages[9], kWhiteDetail);
    lastStage = 9;
  }
  if (shader == PixelShaderID::Multi) {
    for (const int i : {4, 9, 10}) {
      if (stages[static_cast<size_t>(i)].texture)
        stages[static_cast<size_t>(i)].texture->SetUsageClass(3);
    }
  }
}

void TexMaterial::ConvertTerrainStages() {
  const PixelShaderID shader = pixelShaderID;
  // These shaders already use the paired layout: layer i has stages 3 + 2i and 4 + 2i, and the
  // mask records which second stages have a texture. With lastStage 10, n is 4; textures on stages
  // 4 and 8 but not 6 or 10 give mask 5. With lastStage 0, n is -1 and the mask stays 0.
  if (shader == PixelShaderID::TerrainX || shader == PixelShaderID::TerrainSimpleX ||
      shader == PixelShaderID::TerrainGrassX || shader == PixelShaderID::TerrainSNX) {
    int n = (lastStage - 2) / 2;
    if (shader == PixelShaderID::TerrainSNX && n == 6) n = 5;
    layerMask = 0;
    for (int i = 0; i < n; ++i) {
      const int stage = 4 + 2 * i;
      if (stage < kStageCount && stages[static_cast<size_t>(stage)].texture) layerMask |= 1u << i;
    }
    return;
  }
  const int32_t mask = TerrainNumberedMask(shader);
  // Zero means the shader is not a numbered one and the stages are already as they should be.
  // After a conversion the id is one of the X shaders, so a second call takes the branch above and
  // moves nothing again.
  if (mask == 0) return;
  // Sources and targets overlap, so reading must be from a copy. With mask 10, layer 1 takes
  // stages 3 and 4, already cleared for layer 0, and writes 5 and 6; layer 3 then takes 6 and 7,
  // the first of which was just overwritten, and writes 9 and 10.
  const std::array<TexStageInfo, kStageCount> copied = stages;
  int present = 0;
  for (int i = 0; i < 4; ++i) {
    TexStageInfo& first = stages[static_cast<size_t>(3 + 2 * i)];
    TexStageInfo& second = stages[static_cast<size_t>(4 + 2 * i)];
    if ((mask & (1 << i)) != 0) {
      // The numbered layout packs the present layers with three stages each, of which the first
      // two are carried over. The target depends on the layer number i, the source on how many
      // layers came before.
      const int from = 3 + 3 * present;
      // A source past lastStage is treated as empty, so a short definition gives blank stages
      // instead of leftovers.
      first = from <= lastStage && from < kStageCount ? copied[static_cast<size_t>(from)]
                                                      : TexStageInfo();
      second = from + 1 <= lastStage && from + 1 < kStageCount
                   ? copied[static_cast<size_t>(from + 1)]
                   : TexStageInfo();
      ++present;
    } else {
      first = TexStageInfo();
      second = TexStageInfo();
    }
  }
  // Taken from the shader, not from the textures found, so a layer stays in the mask even when its
  // stages turned out blank.
  layerMask = static_cast<uint32_t>(mask);
  lastStage = 14;
  // The numbered shaders collapse into one X shader per group; which layers were meant now lives
  // in layerMask alone.
  if (IsTerrainNumbered(shader)) {
    pixelShaderID = PixelShaderID::TerrainX;
  } else if (IsTerrainSimpleNumbered(shader)) {
    pixelShaderID = PixelShaderID::TerrainSimpleX;
  } else {
    pixelShaderID = PixelShaderID::TerrainGrassX;
  }
}
