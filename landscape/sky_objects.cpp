// The sky's models named by the world class (dome, stars, point sprite,
// horizon, sun with its halo, moon, rainbow), prepared once for sky drawing
// and wrapped as plain objects, with the two sky materials.

#include <string>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "landscape/sky_materials.h"
#include "models/model_editing.h"
#include "models/shape_bank.h"
#include "objects/object_variants.h"

namespace {

using namespace model_editing;
using namespace sky_materials;

// Marks a model whose preparation is done (set by the prepared flags).
constexpr uint32_t kPreparedState = 0x10;
// Marks a stars, point or moon model scaled already.
constexpr uint32_t kSkyPrepared = 0x80000;
constexpr uint32_t kSkyFaces = 0x407D;
constexpr uint32_t kSectionSky = 0x800000;
constexpr uint32_t kFirstSectionFlags = 0xC000000;
constexpr const char* kPointTexture = "#(argb,64,64,5)point()";

// The horizon is drawn at sky distance round the camera: full importance and
// the first drawing value set, no second value, and it neither hides what
// lies behind it nor may be culled by what stands in front of it (an
// occlusion test against near geometry would drop it wrongly).
void SetHorizonDrawing(LODShape& horizon) {
  horizon.drawImportance = 1.0f;
  horizon.drawValues[0] = 1;
  horizon.drawValues[1] = 0;
  horizon.canOcclude = false;
  horizon.canBeOccluded = false;
}

Ref<LODShape> SkyModel(const ParamEntry& worldClass, const char* key) {
  const std::string name = worldClass.GetEntry(key)->GetValueString().CStr();
  if (name.empty()) return nullptr;
  if (!IsDataRootName(name)) {
    LstF("%s: '%s' lies outside the data, not loaded", worldClass.GetContext().CStr(), name.c_str());
    return nullptr;
  }
  return Ref<LODShape>(GShapeBank().New(name.c_str(), 0));
}

Ref<Object> Wrapped(const Ref<LODShape>& model) {
  CreationRecord record;
  record.objectId = -1;
  return Ref<Object>(new ObjectPlain(model.Get(), record));
}

// Every face of the level keeps only the bits of the mask and takes the
// flags.
void MaskFaceFlags(Shape& level, uint32_t keep, uint32_t flags) {
  for (ShapeSection& section : level.Sections()) section.special = (section.special & keep) | flags;
}

// The stars and the point sprite: drawn as points of fixed size.
Ref<TexMaterial> PointMaterial(const char* name, FogMode fogMode, float emissive, bool lastStage) {
  Ref<TexMaterial> material = NewMaterial(name, kPixelCloud, kVertexPoint, kLightNone, fogMode);
  material->stages[0].texture = LoadTexture(kPointTexture);
  if (lastStage) material->lastStage = 1;
  material->emmisive = Color(emissive, emissive, emissive, 1.0f);
  material->ambient = Color(0.0f, 0.0f, 0.0f, 1.0f);
  material->materialFlags |= 0x40;
  return material;
}

// The sections' properties follow their faces' new flags: neighbouring
// sections left alike become one. A level with named selections keeps its
// sections, whose indices the selections hold.
void ResetSectionProperties(Shape& level) {
  if (level.namedSelections.Empty()) level.polygons.MergeSectionsFrom(0);
}

// The stars and the point sprite share their preparation but for the
// faces and the material.
void PreparePointModel(LODShape& model, Shape& first) {
  Scale(model, 1000.0f);
  model.UpdateLevelFlags();
  model.CalculateMinMax(true);
  ResetSectionProperties(first);
  SetSpecialFlags(model, 0x1082110);
}

void AddToFirstSection(Shape& level, uint32_t flags) {
  if (level.Sections().Size() > 0) level.Sections()[0].special |= flags;
}

}  // namespace

void Landscape::CreateSkyObjects(const ParamEntry& c) {
  Ref<LODShape> sky = SkyModel(c, "skyObject");
  if (sky) {
    sky->AddSpecialFlags(0x1000000);
    Shape* const first = FirstLevel(*sky);
    if ((sky->special & kPreparedState) == 0 && first != nullptr) {
      SetFaceFlags(*first, kSkyFaces);
      OrSectionFlags(*first, kSectionSky);
      Scale(*sky, 100.0f);
      SetSpecialFlags(*sky, 0x1008030);
      sky->UpdateLevelFlags();
    }
  }
  _skyObject = sky ? Wrapped(sky) : nullptr;
  _skyMaterial = NewMaterial("sky_internal", kPixelInterpolation, kVertexDefault, kLightSky, kFogNone);
  _horizonMaterial = NewMaterial("horizon_internal", kPixelHorizon, kVertexDefault, kLightHorizon, kFogNone);

  Ref<LODShape> stars = SkyModel(c, "starsObject");
  if (stars && (stars->special & kSkyPrepared) == 0) {
    if (Shape* const first = FirstLevel(*stars)) {
      MaskFaceFlags(*first, 0xFF00000, kSkyFaces);
      PreparePointModel(*stars, *first);
      SetMaterial(*first, PointMaterial("stars_internal", kFogNone, 0.3f, true));
    }
  }
  _starsObject = stars ? Wrapped(stars) : nullptr;

  Ref<LODShape> point = SkyModel(c, "pointObject");
  if (point && (point->special & kSkyPrepared) == 0) {
    if (Shape* const first = FirstLevel(*point)) {
      SetFaceFlags(*first, 0xFF0407D);
      PreparePointModel(*point, *first);
      SetMaterial(*first, PointMaterial("point_internal", kFogAlpha, 2.0f, false));
      first->AddSpecialFlags(kFirstSectionFlags);
    }
  }
  _pointObject = point ? Wrapped(point) : nullptr;

  Ref<LODShape> horizon = SkyModel(c, "horizontObject");
  if (horizon) {
    Shape* const first = FirstLevel(*horizon);
    if ((horizon->special & kPreparedState) == 0 && first != nullptr) {
      SetFaceFlags(*first, kSkyFaces);
      OrSectionFlags(*first, kSectionSky);
      Scale(*horizon, 60.0f);
      SetSpecialFlags(*horizon, 0x1008130);
      SetFaceFlags(*first, 0xC90003D);
      SetMaterial(*first, _horizonMaterial);
      horizon->UpdateLevelFlags();
      SetHorizonDrawing(*horizon);
    }
    if (first != nullptr) AddToFirstSection(*first, kFirstSectionFlags);
  }
  _horizonObject = horizon ? Wrapped(horizon) : nullptr;

  const Ref<LODShape> halo = SkyModel(c, "haloObject");
  Shape* const haloFirst = halo ? FirstLevel(*halo) : nullptr;
  // Without a halo level the previous world's sun, moon and rainbow stay.
  if (haloFirst == nullptr) return;
  CreateSunAndHalo(c, *halo, *haloFirst);
  CreateMoon(c, *halo);
  Ref<LODShape> rainbow = SkyModel(c, "rainbowObject");
  if (rainbow) {
    if (Shape* const first = FirstLevel(*rainbow)) {
      rainbow->AddSpecialFlags(0x88C930);
      SetMaterial(*first, NewMaterial("rainbow_internal", kPixelCloud, kVertexDefault, kLightSunObject, kFogNone));
    }
  }
  _rainbowObject = rainbow ? Wrapped(rainbow) : nullptr;
}

void Landscape::CreateSunAndHalo(const ParamEntry& c, LODShape& halo, Shape& haloFirst) {
  Ref<LODShape> sun = SkyModel(c, "sunObject");
  SetFaceFlags(haloFirst, kSkyFaces);
  const Ref<LODShape> haloCopy = Copy(halo);
  Shape* const copyFirst = FirstLevel(*haloCopy);
  Shape* const sunFirst = sun ? FirstLevel(*sun) : nullptr;
  if (sunFirst != nullptr && copyFirst != nullptr) {
    // A sun shared with an earlier world is not made smaller again.
    if ((sun->special & kSkyPrepared) == 0) Scale(*sun, 0.75f);
    SetMaterial(*copyFirst,
                NewMaterial("sunHalo_internal", kPixelCloud, kVertexDefault, kLightSunHaloObject, kFogNone));
    SetFaceFlags(*sunFirst, kSkyFaces);
    SetMaterial(*sunFirst, NewMaterial("sun_internal", kPixelCloud, kVertexDefault, kLightSunObject, kFogNone));
    MergeLevel(*copyFirst, *sunFirst);
  }
  haloCopy->UpdateLevelFlags();
  SetSpecialFlags(*haloCopy, 0x188C130);
  _sunHaloObject = Wrapped(haloCopy);
  if (sun) {
    SetSpecialFlags(*sun, 0x188C130);
    sun->AddSpecialFlags(0x40080);
    sun->ClearSpecialFlags(~0x100u);
    sun->AddSpecialFlags(0x200);
  }
  _sunObject = sun ? Wrapped(sun) : nullptr;
}

void Landscape::CreateMoon(const ParamEntry& c, const LODShape& halo) {
  Ref<LODShape> moon = SkyModel(c, "moonObject");
  const Ref<LODShape> haloCopy = Copy(halo);
  Shape* const copyFirst = FirstLevel(*haloCopy);
  Shape* const moonFirst = moon ? FirstLevel(*moon) : nullptr;
  if (moonFirst != nullptr && copyFirst != nullptr) {
    Ref<TexMaterial> haloMaterial =
        NewMaterial(nullptr, kPixelCloud, kVertexDefault, kLightMoonHaloObject, kFogNone);
    haloMaterial->materialFlags |= 2;
    SetMaterial(*copyFirst, haloMaterial);
    // A moon shared with an earlier world is neither scaled nor given the
    // halo again.
    if ((moon->special & kSkyPrepared) == 0) {
      moon->AddSpecialFlags(kSkyPrepared);
      SetFaceFlags(*moonFirst, kSkyFaces);
      Scale(*moon, 0.3f);
      Ref<TexMaterial> moonMaterial = NewMaterial(nullptr, kPixelPlanet, kVertexDefault, kLightMoonObject, kFogNone);
      moonMaterial->materialFlags &= ~2u;
      SetMaterial(*moonFirst, moonMaterial);
      moonFirst->ClearSpecialFlags(~0x10u);
      MergeLevel(*moonFirst, *copyFirst);
    }
  }
  if (moon) {
    moon->UpdateLevelFlags();
    SetSpecialFlags(*moon, 0x188C920);
    if (moonFirst != nullptr && moonFirst->Sections().Size() > 1) AddToFirstSection(*moonFirst, kFirstSectionFlags);
  }
  _moonObject = moon ? Wrapped(moon) : nullptr;
}

bool ObjectTexturesReady(const Object* object) {
  if (object == nullptr || object->GetShape() == nullptr) return true;
  LODShape& model = *object->GetShape();
  Shape* const first = FirstLevel(model);
  return first == nullptr || TexturesLeftToLoad(*first, 0.0f) == 0;
}

int TexturesLeftToLoad(Shape& level, float distance2) {
  int left = 0;
  for (ShapeSection& section : level.Sections()) {
    if (section.texture && !section.texture->PrepareForDrawing(distance2, 0.0f, 0.0f)) ++left;
  }
  return left;
}

bool Landscape::SkyTexturesReady() const {
  bool ready = true;
  for (const Ref<Object>& cloud : _clouds) {
    if (!cloud || cloud->GetShape() == nullptr) continue;
    if (Shape* const first = FirstLevel(*cloud->GetShape())) ready = TexturesLeftToLoad(*first, 4000000.0f) == 0 && ready;
  }
  for (const Object* object : {_skyObject.Get(), _horizonObject.Get(), _sunHaloObject.Get(), _moonObject.Get(),
                               _starsObject.Get()}) {
    ready = ObjectTexturesReady(object) && ready;
  }
  return ready;
}
