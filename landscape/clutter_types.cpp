// The world's clutter table ("Clutter" with at most 127 types) and its rain
// drop, the resolution of the surfaces' clutter names, and the conversion
// of a generated instance for the drawing.

#include <algorithm>
#include <cstring>
#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "landscape/ground_clutter.h"
#include "landscape/landscape.h"
#include "models/model_editing.h"
#include "models/shape_bank.h"

namespace {

constexpr int kMaxClutterTypes = 127;
// InitClutter only lowers the near distance and raises the far one from these values. A world
// without clutter types keeps 100 and 200, and the far distance never falls below 200.
constexpr float kInitialNearDist = 100;
constexpr float kInitialFarDist = 200;
// The section's alpha flag and the material render flags that make alpha
// clutter acceptable (alpha test and its kin).
constexpr uint32_t kSectionAlpha = 0x100;
constexpr uint32_t kAlphaRenderFlags = 0x200 | 0x100 | 0x80;
// The pixel shader kind whose clutter models take a different heat range,
// and the vertex shader it is given.
constexpr PixelShaderID kTreePixelShader = PixelShaderID::Grass;
constexpr VertexShaderID kTreeVertexShader = VertexShaderID::Grass;

// Linear from (x0 -> y0) to (x1 -> y1), clamped at both ends.
float Interpolated(float x, float x0, float y0, float x1, float y1) {
  // The two early returns also protect the division: when x0 equals x1, any ordinary x meets one
  // of them.
  if (x <= x0) return y0;
  if (x >= x1) return y1;
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

// The model's height as the distances take it: the top of its box plus
// the height of its bounding centre.
float ClutterHeight(const LODShape* shape) {
  // A box top of 0.5 and a centre at 0.3 give 0.8. The 0.01 for a missing model keeps the
  // divisions by this height in InitClutter from dividing by zero.
  return shape != nullptr ? shape->minMax[1].y + shape->boundingCenter.y : 0.01f;
}

// A section without a material counts as a problem too, since nothing on it can carry the accepted
// render flags.
bool HasAlphaProblem(const ShapeSection& section) {
  if ((section.special & kSectionAlpha) == 0) return false;
  return !section.material || (section.material->renderFlags & kAlphaRenderFlags) == 0;
}

// Changes the shape and its first level's materials in place. The levels after the first get no
// shader or lighting changes here.
void PrepareClutterModel(LODShape& shape, bool swLighting) {
  shape.MakeLevelsPermanent();
  shape.AddSpecialFlags(0x80000);
  Shape* const first = model_editing::FirstLevel(shape);
  bool treeShader = false;
  if (first != nullptr) {
    for (ShapeSection& section : first->Sections()) {
      TexMaterial* const material = section.material.Get();
      if (material == nullptr) continue;
      // Noted before the swLighting test because the heat range chosen below depends on it with
      // either kind of lighting.
      if (material->pixelShaderID == kTreePixelShader) treeShader = true;
      if (!swLighting) continue;
      material->softwareLighting = true;
      // Only the basic vertex shader is replaced; a material that names another one keeps it.
      if (material->pixelShaderID == kTreePixelShader &&
          material->vertexShaderID == VertexShaderID::Basic) {
        material->vertexShaderID = kTreeVertexShader;
      }
    }
  }
  const float heat = treeShader ? 360.0f : 90000.0f;
  shape.thermal = {heat, heat, 0, 0, 0, 0};
}

// Alpha-blended sections are reported; those of further levels take the
// first level's material where the levels match.
void CheckClutterAlpha(LODShape& shape) {
  Shape* const first = model_editing::FirstLevel(shape);
  if (first == nullptr) return;
  // One bad section here ends the check, because the first level is where the loop below takes its
  // materials from.
  for (const ShapeSection& section : first->Sections()) {
    if (HasAlphaProblem(section)) {
      LstF("Error: Clutter %s uses alpha blending - use renderflag AlphaTest instead", shape.name.CStr());
      return;
    }
  }
  bool patched = false;
  for (int32_t i = 1; i < shape.LevelCount(); ++i) {
    Shape* const level = shape.LevelShape(i);
    // The same Shape may not be patched from itself, so a level that is the first level is passed
    // over.
    if (level == nullptr || level == first) continue;
    auto& sections = level->Sections();
    for (int32_t s = 0; s < sections.Size(); ++s) {
      // Only alpha sections with no material at all are patched; one that has a material keeps it,
      // whatever its flags.
      if ((sections[s].special & kSectionAlpha) == 0 || sections[s].material) continue;
      // Sections are paired by index, so section 1 of a level takes the material of the first
      // level's section 1. That pairing has a meaning only when the counts agree, and the test
      // also keeps s within the first level's sections.
      if (sections.Size() != first->Sections().Size()) {
        LstF("Cannot hotfix alpha clutter %s", shape.name.CStr());
        continue;
      }
      sections[s].material = first->Sections()[s].material;
      patched = true;
    }
  }
  if (patched) LstF("Clutter %s uses alpha blending in some LOD - use renderflag AlphaTest instead", shape.name.CStr());
}

// Null for an empty name, a name outside the data, a failed load and a model without levels, so
// callers need one null test. The name is checked before the shape bank is asked for it.
Ref<LODShape> ClutterModel(const std::string& name, const ParamEntry& owner) {
  if (name.empty()) return nullptr;
  if (!IsDataRootName(name)) {
    LstF("%s: '%s' lies outside the data, not loaded", owner.GetContext().CStr(), name.c_str());
    return nullptr;
  }
  Ref<LODShape> shape(GShapeBank().New(name.c_str(), 0));
  if (shape && shape->LevelCount() <= 0) return nullptr;
  return shape;
}

}  // namespace

GroundClutter::GroundClutter(LODShape* shape) : Object(shape, CreationRecord{-1, -1}, true) {}

// The first level to use and how many levels remain from it on. With 4 levels, quality 1 gives {1,
// 3} and quality 6 gives {3, 1}, so a model always keeps its last level. Without a shape or levels
// it gives {0, 0}.
std::pair<int, int> GroundClutterType::LevelRange(int quality) const {
  const int n = shape ? shape->LevelCount() : 0;
  if (n <= 0) return {0, 0};
  return {std::min(quality, n - 1), std::max(n - quality, 1)};
}

// Rebuilds the type table from the world's config, so indices resolved against an earlier table no
// longer hold. ResetClutterResolution drops those.
void Landscape::InitClutter(const ParamEntry& worldClass) {
  const ParamEntryPtr table = worldClass.GetEntry("Clutter");
  int n = table->IsClass() ? table->GetEntryCount() : 0;
  if (n > kMaxClutterTypes) {
    LstF("Too many clutter types present: max %d allowed, %d present", kMaxClutterTypes, n);
    n = kMaxClutterTypes;
  }
  _clutterNearDist = kInitialNearDist;
  _clutterFarDist = kInitialFarDist;
  _clutterTypes.clear();
  _clutterTypes.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const ParamEntryPtr entry = table->GetEntryByIndex(i);
    // Added before the class test so that a type's index stays its position in the config. An
    // entry that is not a class still takes a slot, with its name and the default values.
    GroundClutterType& type = _clutterTypes.emplace_back();
    InternString(type.name, entry->GetName().CStr());
    if (!entry->IsClass()) continue;
    const ParamEntry& c = *entry;
    const ParamEntryPtr model = c.FindEntry("model");
    type.shape = ClutterModel(model ? model->GetValueString().CStr() : "", c);
    if (type.shape) type.clutter = new GroundClutter(type.shape.Get());
    const bool swLighting = c.GetEntry("swLighting")->GetBool();
    if (type.shape) PrepareClutterModel(*type.shape, swLighting);
    const float h = ClutterHeight(type.shape.Get());
    type.scaleMin = c.GetEntry("scaleMin")->GetFloat();
    type.scaleMax = c.GetEntry("scaleMax")->GetFloat();
    // Taller clutter is seen from farther away. A height of 0.6 lies halfway between 0.2 and 1.0,
    // giving a near distance of 60 and a far distance of 225.
    type.nearDist = Interpolated(h, 0.2f, 20.0f, 1.0f, 100.0f);
    type.farDist = Interpolated(h, 0.2f, 50.0f, 1.0f, 400.0f);
    _clutterFarDist = std::max(_clutterFarDist, type.farDist);
    _clutterNearDist = std::min(_clutterNearDist, type.nearDist);
    if (c.GetEntry("affectedByWind")->GetFloat() > 0) {
      // These are the instance scales at which the scaled height reaches 0.2 and 0.6. For a height
      // of 0.8 they are 0.25 and 0.75. ConvertToInstance starts bending above the first and bends
      // fully from the second.
      type.bendStart = 0.2f / h;
      type.bendEnd = 0.6f / h;
    }
    if (const ParamEntryPtr byGround = c.FindEntry("colorByGround"); byGround && byGround->GetFloat() > 0) {
      LstF("colorByGround no longer supported (used in %s)", c.GetName().CStr());
    }
    if (const ParamEntryPtr colour = c.FindEntry("surfaceColor"); colour && colour->IsArray()) {
      const int size = colour->GetSize();
      // An array of another size is passed over and hasSurfaceColor is not set; three items take
      // an alpha of 1.
      if (size == 3 || size == 4) {
        type.surfaceColor = Color(colour->GetItem(0).GetFloat(), colour->GetItem(1).GetFloat(),
                                  colour->GetItem(2).GetFloat(), size == 4 ? colour->GetItem(3).GetFloat() : 1.0f);
        type.hasSurfaceColor = true;
      }
    }
    const ParamEntryPtr noSat = c.FindEntry("noSatColor");
    type.noSatColor = noSat ? noSat->GetBool() : false;
    if (type.shape) CheckClutterAlpha(*type.shape);
  }
  const ParamEntryPtr rain = worldClass.GetEntry("Rain");
  const ParamEntryPtr drop = rain->GetEntry("raindrop");
  _rainClutterShape = ClutterModel(drop->GetValueString().CStr(), *rain);
  // Cleared first so that a world whose raindrop model does not load is not left with the previous
  // world's drop.
  _rainClutter = nullptr;
  if (_rainClutterShape) {
    _rainClutterShape->MakeLevelsPermanent();
    _rainClutterShape->AddSpecialFlags(0x80114);
    _rainClutter = new GroundClutter(_rainClutterShape.Get());
  }
}

// A linear search in table order, so of two types with the same name the first one wins. It gives
// -1 when none matches.
int Landscape::FindClutterType(const InternedString& name) const {
  for (size_t i = 0; i < _clutterTypes.size(); ++i) {
    if (_clutterTypes[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

void Landscape::ResolveSurfaceClutter(SurfaceInfo& surface) const {
  for (SurfaceClutter& entry : surface.clutter) {
    if (entry.name.IsEmpty()) continue;
    const int index = FindClutterType(entry.name);
    // A name the table does not know leaves the index as it was, which is why the indices have to
    // be reset before another world's table is resolved.
    if (index >= 0) entry.index = index;
  }
}

void Landscape::ResetClutterResolution() {
  // The maps go along with the indices because they hold their own copies of the resolved lists,
  // which the reset of the surfaces does not touch.
  ReleaseClutterPosMaps();
  TextureBankSurfaces().ForEach([](SurfaceInfo& surface) { surface.ResetClutterIndices(); });
}

bool Landscape::IsSmallClutter(int index) const {
  // An index no type has is clutter without a model.
  if (index < 0 || static_cast<size_t>(index) >= _clutterTypes.size()) return true;
  const LODShape* const shape = _clutterTypes[static_cast<size_t>(index)].shape.Get();
  // Measures the box from bottom to top, unlike ClutterHeight, which adds the bounding centre to
  // the top.
  return shape == nullptr || shape->minMax[1].y - shape->minMax[0].y < 0.1f;
}

// Expects a positive x. Shifting the float's bits halves its exponent for a first guess, and one
// Newton step brings the error below about 0.2 percent: for x = 1 the guess 0.966 becomes 0.998.
// The bits are copied with memcpy because reading a float through an integer pointer is undefined.
float FastInverseSqrt(float x) {
  uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof(bits));
  bits = 0x5F3759DFu - (bits >> 1);
  float y = 0;
  std::memcpy(&y, &bits, sizeof(y));
  return y * (1.5f - 0.5f * x * y * y);
}

void ConvertToInstance(const GroundClutterInfo& info, ClutterDrawInstance& out, float fade,
                       const GroundClutterType& type, float now) {
  const ProfilerScope scope("GrassInstanceCreate", "GroundClutterInfo::ConvertToInstance");
  float bx = 0;
  float bz = 0;
  if (type.bendStart < info.scale && info.bendTime > now - 90.0f) {
    const float s = now - info.bendTime;
    // Full bend for the first 30 after bendTime, then a straight fade to nothing at 90: at 45 the
    // factor is 0.75, at 60 it is 0.5.
    const float k = s < 30.0f ? 1.0f : (s > 90.0f ? 0.0f : 1.0f - (s - 30.0f) / 60.0f);
    const float a = Interpolated(info.scale, type.bendStart, 0.0f, type.bendEnd, 1.0f);
    bx = a * k * info.bend[0];
    bz = a * k * info.bend[1];
  }
  // Compared in single precision: the float nearest 0.001 lies above the
  // double 0.001, and a bend of 0.001 must keep the stored axes.
  if (bx > 0.001f && bz > 0.001f) {
    // One over the length of the bent up vector (bx, 1, bz), taken before the slope is added, so
    // bending tilts the instance without stretching it.
    const float f = FastInverseSqrt(bx * bx + 1.0f + bz * bz);
    const float* r = info.plain.m;
    const float sx = info.slopeX;
    const float sz = info.slopeZ;
    // The axes are rebuilt from the unsheared matrix, and each column's height comes from the
    // ground slope under it: with slopeX 0.1, a column reaching 2 along x and 0 along z rises by
    // 0.2. The up column is bent and normalised, then gets its scale back from r[4].
    out.axes.SetColumn(0, Vector3(r[0], sx * r[0] + sz * r[2], r[2]));
    out.axes.SetColumn(1, Vector3(bx, 1.0f + sx * bx + sz * bz, bz) * (r[4] * f));
    out.axes.SetColumn(2, Vector3(r[6], sx * r[6] + sz * r[8], r[8]));
  } else {
    out.axes = info.sheared;
  }
  const Vector3 centre = type.shape ? type.shape->boundingCenter : Vector3();
  // The drawn position is that of the model's bounding centre, carried through the final axes, so
  // it has to be computed after the bend has settled them.
  out.position = out.axes * centre + info.position;
  out.colour = info.colour;
  // A fade of 0.3 gives an alpha of 0.7; a negative fade counts as 0 and leaves the instance
  // opaque.
  out.colour.a = 1.0f - std::max(fade, 0.0f);
  out.word = 0;
  out.objects[0] = out.objects[1] = type.clutter.Get();
}
