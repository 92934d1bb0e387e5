// LODShape::LoadSourceForm: a model file in the source form ("NLOD",
// "MLOD" or a single level block), its levels read, processed and added,
// then the model-wide settings from the geometry level's properties.

#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "models/lod_shape.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "models/resolutions.h"
#include "models/shape.h"
#include "models/source/model_config.h"
#include "models/source/source_level.h"

namespace source_model {

// The "map" property's words, by map type.
constexpr const char* kMapTypes[] = {
    "TREE",     "SMALL TREE",  "BUSH",        "BUILDING",  "HOUSE",     "FOREST BORDER", "FOREST TRIANGLE",
    "FOREST SQUARE", "CHURCH", "CHAPEL",      "CROSS",     "ROCK",      "BUNKER",        "FORTRESS",
    "FOUNTAIN", "VIEW-TOWER",  "LIGHTHOUSE",  "QUAY",      "FUELSTATION", "HOSPITAL",    "FENCE",
    "WALL",     "HIDE",        "BUSSTOP",     "ROAD",      "FOREST",    "TRANSMITTER",   "STACK",
    "RUIN",     "TOURISM",     "WATERTOWER",  "TRACK",     "MAIN ROAD", "ROCKS",         "POWER LINES",
    "RAILWAY"};
// The index of "HIDE" in the table above.
constexpr uint8_t kDefaultMapType = 22;

// Pixel shaders whose materials the drawing engine treats specially.
constexpr int32_t kSpecialPixelShaders[] = {3, 58, 60, 61, 107, 108, 114, 115, 116, 117, 120};

// The smallest level block: an "SP3D" header, "TAGG" and a resolution.
constexpr uint64_t kSmallestLevelBytes = 16 + 4 + 4;

// A word's position in kMapTypes is the stored type, so reordering the table changes the result.
// Case is ignored; an empty value takes the default silently, an unknown one with a report.
uint8_t MapTypeOf(const RString& value, const char* modelName) {
  if (value.IsEmpty()) return kDefaultMapType;
  for (size_t i = 0; i < std::size(kMapTypes); ++i) {
    if (StrICmp(value.CStr(), kMapTypes[i]) == 0) return static_cast<uint8_t>(i);
  }
  LstF("%s: Unknown map type %s", modelName, value.CStr());
  return kDefaultMapType;
}

bool IsSpecialPixelShader(int32_t shader) {
  for (const int32_t special : kSpecialPixelShaders) {
    if (shader == special) return true;
  }
  return false;
}

// A non-empty property read as an integer.
bool NonZero(const RString& value) { return std::atoi(value.CStr()) != 0; }

}  // namespace source_model

// Returns false so that a reader can mark the model failed and leave in one statement.
bool LODShape::FailSourceRead() {
  MakeFailed();
  return false;
}

bool LODShape::LoadSourceForm(QIStream& in, bool mirror, int32_t maxBones, int32_t autoCenterMode) {
  special = 0;
  if (mirror) loadFlags |= 1;
  const uint64_t start = in.Tell();
  char magic[4];
  if (!ReadBytes(in, magic, sizeof magic)) {
    WarningMessageF("Error loading %s (Magic)", name.CStr());
    return FailSourceRead();
  }
  int32_t version = 0;
  int32_t count = 1;
  // "MLOD" carries a version before the level count; "NLOD" has the count alone and keeps version
  // 0.
  if (std::memcmp(magic, "NLOD", 4) == 0 || std::memcmp(magic, "MLOD", 4) == 0) {
    const bool versioned = magic[0] == 'M';
    if ((versioned && !ReadBytes(in, &version, sizeof version)) || !ReadBytes(in, &count, sizeof count)) {
      WarningMessageF("Error loading %s (nLods)", name.CStr());
      return FailSourceRead();
    }
  } else {
    // The oldest files are a single level block; they are read, with a
    // report, rather than ending the program.
    LstF("Warning: preNLOD format in object %s", name.CStr());
    // The four bytes just read belong to the level block itself, so the stream goes back and the
    // count stays 1.
    in.Seek(start);
    ErrF("Very old object loaded.");
  }
  // The major number is above the low byte: 0x101 is version 1.01 and accepted, 0x200 is 2.00 and
  // refused.
  if ((version >> 8) > 1) {
    WarningMessageF("%s: Unsupported version %d.%02d", name.CStr(), version >> 8, version & 0xFF);
    return FailSourceRead();
  }
  // The min keeps the difference from wrapping if the position lies past the end. A count that the
  // remaining bytes cannot hold is refused before any level is read: at 28 bytes a level, 280
  // bytes allow at most 10.
  const uint64_t left = in.GetDataSize() - std::min(in.GetDataSize(), in.Tell());
  if (count < 0 || static_cast<uint64_t>(count) > left / source_model::kSmallestLevelBytes) {
    WarningMessageF("Error loading %s (nLods)", name.CStr());
    return FailSourceRead();
  }

  const ModelConfig config(name.CStr(), nullptr);
  if (config.GetModelClass()) {
    static const char* const kThermal[6] = {"htMin", "htMax", "afMax", "mfMax", "mFact", "tBody"};
    for (size_t i = 0; i < thermal.size(); ++i) {
      // A value missing from the class leaves its thermal entry unchanged.
      const ParamEntryPtr entry = config.GetModelClass()->FindEntry(kThermal[i]);
      if (entry) thermal[i] = entry->GetFloat();
    }
    const ParamEntryPtr skeletonName = config.GetModelClass()->FindEntry("skeletonName");
    const RString skeleton = skeletonName ? skeletonName->GetValueString() : RString();
    if (!skeleton.IsEmpty()) {
      skeletonSource = GetSkeletonSourceBank().New(config.GetSkeletonsClass().GetPointer(), skeleton.CStr());
      if (skeletonSource) animationType = 2;
    }
  }

  for (int32_t i = 0; i < count; ++i) {
    const uint64_t levelStart = in.Tell();
    const bool massesWereEmpty = pointMasses.Empty();
    Ref<Shape> level = new Shape;
    // A level's kind depends on its resolution, which is known only after reading the block. So
    // each level is read as kind 0 first, and read again if its resolution calls for another kind
    // and it has faces.
    float resolution = level->LoadLevelSource(in, mirror, version, 0, pointMasses, this, levelCount);
    if (resolution == -1.0f) return FailSourceRead();
    const int32_t kind = static_cast<int32_t>(ClassifyResolution(resolution));
    if (kind != 0 && level->FaceCount() > 0) {
      const uint64_t after = in.Tell();
      in.Seek(levelStart);
      // The first read may have filled the masses. If they were empty before this level, they are
      // emptied again so that the second read starts from the same state.
      if (massesWereEmpty) pointMasses.Clear();
      level = new Shape;
      resolution = level->LoadLevelSource(in, mirror, version, kind, pointMasses, this, levelCount);
      if (resolution == -1.0f) return FailSourceRead();
      // The next level starts where the first read ended, wherever the second one stopped.
      in.Seek(after);
    }
    // Levels in this range are read to move the stream past them but are not added to the model.
    if (resolution > 9999.999f && resolution < 10999.001f) continue;
    const int32_t index = AddLevel(level.Get(), resolution);
    if (index < 0) return FailSourceRead();
    FinishSourceLevel(*level, index, resolution, config, maxBones, kind);
    level->UpdateMaterialEngineFlags();
    if (resolution <= resolution_codes::kLastVisual) {
      for (const ShapeSection& section : level->Sections()) {
        if (section.material && source_model::IsSpecialPixelShader(
                                    static_cast<int32_t>(section.material->GetPixelShaderID()))) {
          usesSpecialMaterials = true;
        }
      }
    }
  }
  FinishSourceModel(autoCenterMode, config);
  return true;
}

// Runs once all levels are in. The order matters: level hints and shadows are settled first,
// SelectShadowLevel may then remove levels, and the bounds, masses and special flags that follow
// are computed from those that remain.
void LODShape::FinishSourceModel(int32_t autoCenterMode, const ModelConfig& config) {
  mapType = source_model::MapTypeOf(GeometryProperty("map"), name.CStr());
  const RString offMesh = GeometryProperty("generateoffmeshconnections");
  if (!offMesh.IsEmpty()) generateOffMeshConnections = source_model::NonZero(offMesh);
  // The property can only switch centring off, and only when the caller passed 0.
  if (autoCenterMode == 0) {
    const RString centre = GeometryProperty("autocenter");
    if (!centre.IsEmpty() && !source_model::NonZero(centre)) autoCenter = false;
  }
  CalculateMinMax(true);
  UpdateLevelFlags();
  if (!pointMasses.Empty()) CalculateMass();

  // Decides from the levels' combined hints whether software animation is needed. With 0x800 alone
  // in the 0xF00 bits of both orHints and andHints nothing changes; with 0x800 in orHints but 0 in
  // andHints, the levels disagree and animationType becomes 1. Hints in 0x3000 without any in
  // 0xF00 also force 1.
  if (orHints & 0x3F00u) {
    if ((orHints & 0xF00u) == 0) {
      LstF("Warning: %s - Decal flags, no longer supported, forcing SW rendering", name.CStr());
      animationType = 1;
    } else if (!((orHints & 0xF00u) == 0x800u && (andHints & 0xF00u) == 0x800u)) {
      if ((orHints & 0xF00u) == 0x100u) {
        if ((andHints & 0xF00u) != 0x100u) LstF("%s - Not all levels have On Surface set", name.CStr());
        animationType = 1;
      } else if ((andHints & 0xF00u) != 0x100u) {
        LstF("SW animation used for %s - Not all levels have Keep Height set", name.CStr());
        animationType = 1;
      }
    }
  }
  // These lighting bits count only when orHints and andHints agree on all four.
  if ((orHints & 0xF0000u) == (andHints & 0xF0000u)) {
    if (orHints & 0x70000u) LstF("Warning: %s using obsolete lighting flags %x", name.CStr(), orHints & 0xF0000u);
    if (orHints & 0x80000u) animationType = 1;
  }
  // Consulted only if nothing above has chosen an animation type; a missing property reads as 0.
  if (animationType == 0 && source_model::NonZero(GeometryProperty("animated"))) animationType = 1;
  const RString notAlpha = GeometryProperty("forcenotalpha");
  if (!notAlpha.IsEmpty()) forceNotAlpha = source_model::NonZero(notAlpha);
  shadowVolumeAllowed = false;

  UpdateHybridShadow();
  // Relies on hybridShadow, updated just before. A source the model cannot provide falls back to
  // 3, the value "none" gives, with a report. An empty or unknown word picks 0 for a hybrid shadow
  // and 3 otherwise.
  const RString source = GeometryProperty("sbsource");
  if (source == "visual") {
    shadowBufferSource = 0;
    if (!hybridShadow) {
      LstF("Error: %s: Shadows cannot be drawn for this model, but 'visual' source is specified (in sbsource "
           "property)",
           name.CStr());
      shadowBufferSource = 3;
    }
  } else if (source == "explicit") {
    if (shadowBufferLevelCount >= 1) {
      shadowBufferSource = 2;
    } else {
      LstF("Error: %s: Explicit shadow buffer levels are required (in sbsource property), but no one is present - "
           "forcing 'none'",
           name.CStr());
      shadowBufferSource = 3;
    }
  } else if (source == "shadowvolume") {
    LstF("Info: %s: Overriding shadow volume to autoselect from suitable geometrical LOD", name.CStr());
    shadowBufferSource = 2;
  } else if (source == "none") {
    shadowBufferSource = 3;
  } else {
    shadowBufferSource = hybridShadow ? 0 : 3;
    if (GeometryProperty("shadow") == "hybrid") shadowVolumeAllowed = false;
  }
  const RString prefer = GeometryProperty("prefershadowvolume");
  if (!prefer.IsEmpty()) shadowVolumeAllowed = source_model::NonZero(prefer);
  shadowOffset = FLT_MAX;
  shadowOffset = ReadShadowOffset();
  DefaultShadowOffset();

  // Has to come before the loop below, which gathers special flags over the level indices as they
  // stand after removal.
  SelectShadowLevel();
  for (int32_t i = 0; i < levelCount; ++i) {
    if (resolutions[static_cast<size_t>(i)] < resolution_codes::kLastVisual) {
      if (const Shape* const level = LevelShape(i)) special |= level->special;
    }
  }
  CalculateMinMax(true);
  if (!pointMasses.Empty()) CalculateMass();
  if (config.GetModelClass()) ApplyConfigProperties(*config.GetModelClass());

  const Shape* const first = LevelShape(0);
  const int32_t firstFaces = first != nullptr ? first->FaceCount() : 0;
  const Shape* const view = viewGeometryLevel >= 0 ? LevelShape(viewGeometryLevel) : nullptr;
  const int32_t viewFaces = view != nullptr ? view->FaceCount() : 0;
  canOcclude = false;
  // A view geometry of density -9 or less makes the model an occluder if it is large, or of
  // middling size and simple. A bounding sphere of 3 qualifies with 6 faces but not with 7; above
  // 5 the face count no longer matters.
  if (viewFaces > 0 && viewDensity <= -9.0f) {
    canOcclude = boundingSphere > 5.0f || (boundingSphere > 2.0f && viewFaces <= 6);
  }
  if (firstFaces >= 6 || boundingSphere > 5.0f) canBeOccluded = true;
  // The two properties are read after the computed values, so a non-empty one overrides them.
  const RString occludes = GeometryProperty("canocclude");
  if (!occludes.IsEmpty()) canOcclude = source_model::NonZero(occludes);
  const RString occluded = GeometryProperty("canbeoccluded");
  if (!occluded.IsEmpty()) canBeOccluded = source_model::NonZero(occluded);

  BuildGeometryComponents();
  ReadArmorAndImportance();
  UpdateLevelFlags();
  UpdateLodDensityRatio();
  className = GeometryProperty("class");
  damageType = GeometryProperty("damage");
  // Models with the other spelling of the property are still understood.
  if (damageType.IsEmpty()) damageType = GeometryProperty("dammage");
  frequent = source_model::NonZero(GeometryProperty("frequent"));
  if (skeletonSource) {
    // Set again because the hint checks above may have replaced the 2 chosen in LoadSourceForm
    // with 1.
    animationType = 2;
    AddRefSkeleton();
    const ParamEntryPtr animations =
        config.GetModelClass() ? config.GetModelClass()->FindEntry("Animations") : ParamEntryPtr();
    if (animations && animations->IsClass()) {
      CreateAnimations(*animations);
      RemoveUnusedAnimations();
    }
  }
}

// Removes levels not meant to be kept, then picks the level that casts the shadow. With
// levelsOnDemand both steps are skipped and only the geometry properties are applied.
void LODShape::SelectShadowLevel() {
  if (!levelsOnDemand) {
    int32_t kept = 0;
    for (int32_t i = 0; i < levelCount; ++i) {
      const Shape* const level = LevelShape(i);
      const float resolution = resolutions[static_cast<size_t>(i)];
      bool drop = level == nullptr;
      // The hint test spares level 0, but the "notl" and resolution tests below can drop it too.
      if (!drop && i > 0 && level->VertexCount() > 0 && (level->AndHints() & 0x3000u) != 0) drop = true;
      if (!drop && std::atoi(level->GetPropertyValue("notl").CStr()) > 0) drop = true;
      if (!drop && resolution >= 20000.0f && resolution < 20999.0f) drop = true;
      if (drop) continue;
      // Kept levels slide down in order, each with its resolution. If level 1 of four is dropped,
      // levels 2 and 3 move to 1 and 2, and slot 3 is freed below.
      if (kept != i) {
        levels[static_cast<size_t>(kept)] = levels[static_cast<size_t>(i)];
        resolutions[static_cast<size_t>(kept)] = resolution;
      }
      ++kept;
    }
    for (int32_t i = kept; i < levelCount; ++i) levels[static_cast<size_t>(i)].Free();
    levelCount = kept;
    // Level indices found earlier no longer match after the move, so they are looked up again.
    FindSpecialLevels();

    const auto faces = [this](int32_t i) { return LevelShape(i) != nullptr ? LevelShape(i)->FaceCount() : 0; };
    const auto visual = [this](int32_t i) { return resolutions[static_cast<size_t>(i)] < resolution_codes::kLastVisual; };
    // Looks for the first visual level under 1024 faces, else takes the last visual one. Face
    // counts 5000, 1500, 800 give level 2; two visual levels of 5000 and 3000 give level 1.
    int32_t s = 0;
    while (s < levelCount && visual(s) && faces(s) >= 1024) ++s;
    // Past every level, or on one that is not visual: the last visual one.
    if (s > 0 && (s >= levelCount || !visual(s))) --s;
    shadowLevel = static_cast<int8_t>(s);
    // The loop does not stop at the first marked level, so the last one from s onward decides.
    // With visual levels 0 to 3 and s at 1, a mark on 1 alone gives 2; marks on 1 and 3 give
    // levelCount.
    for (int32_t i = s; i < levelCount && resolutions[static_cast<size_t>(i)] <= resolution_codes::kLastVisual; ++i) {
      const Shape* const level = LevelShape(i);
      if (level == nullptr || std::atoi(level->GetPropertyValue("lodnoshadow").CStr()) <= 0) continue;
      const bool nextVisual = i + 1 < levelCount && resolutions[static_cast<size_t>(i + 1)] <= resolution_codes::kLastVisual;
      shadowLevel = static_cast<int8_t>(nextVisual ? i + 1 : levelCount);
    }
    // A shadowLevel equal to levelCount stands for no shadow level, so it is tested before it is
    // used as an index. From 2000 faces up the shadow is dropped with a report.
    if (shadowLevel < levelCount && faces(shadowLevel) >= 2000) {
      LstF("Too detailed shadow lod in %s (%d:%f : %d) - shadows disabled", name.CStr(), shadowLevel,
           static_cast<double>(resolutions[static_cast<size_t>(shadowLevel)]), faces(shadowLevel));
      shadowLevel = static_cast<int8_t>(levelCount);
    }
  }
  ApplyGeometryProperties();
}
