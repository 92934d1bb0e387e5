// Texture-use requests of a level: what each texture of its sections and
// their materials' stages needs for the distance it is drawn at, whether
// all are loaded, and the usage classes of see-through and grass textures.

#include <algorithm>

#include "core/profiler/profiler.h"
#include "models/scene_view.h"
#include "models/shape.h"
#include "models/shape_draw_object.h"
#include "textures/tex_material.h"

namespace {

// Section flag: the textures are used at full resolution at once.
constexpr uint32_t kFullResolutionTextures = 0x800000;
// No section is asked for less than this area factor.
constexpr float kMinimumAreaFactor = 1.5f;

// The shader values the usage classes and the drawing's see-through list
// are given by.
static_assert(static_cast<int32_t>(PixelShaderID::NormalMapThrough) == 3);
static_assert(static_cast<int32_t>(PixelShaderID::NormalMapSpecularThrough) == 58);
static_assert(static_cast<int32_t>(PixelShaderID::Grass) == 59);
static_assert(static_cast<int32_t>(PixelShaderID::NormalMapSpecularThroughSimple) == 61);
static_assert(static_cast<int32_t>(PixelShaderID::Tree) == 107);
static_assert(static_cast<int32_t>(PixelShaderID::GrassAToC) == 113);
static_assert(static_cast<int32_t>(PixelShaderID::TreeSN) == 120);

template <class Visit>
void ForEachSurface(const Shape& level, const ShapeDrawObject* object, Visit visit) {
  // An object with its own section copy is read from that copy alone. A return inside the visitor
  // ends that surface only, not the walk.
  if (object != nullptr && object->HasSectionCopy()) {
    for (const PolyProperties& surface : *object->sections) visit(surface);
    return;
  }
  for (const ShapeSection& section : level.Sections()) visit(section);
}

// The stages 0 to the material's last stage, within the stage table.
int32_t LastStage(TexMaterial& material) {
  // Capped because callers index the stage table with it. A negative result is passed on, and the
  // callers' loops up to it then run zero times.
  return std::min(material.GetLastStage(), TexMaterial::kStageCount - 1);
}

const TexGenInfo& StageGenerator(const TexMaterial& material, int32_t stage) {
  // The index comes from the material, so it is clamped into the table: -1 reads generator 0, and
  // an index past the end reads the last one.
  const int32_t generator = material.stages[static_cast<size_t>(stage)].texGen;
  return material
      .texGens[static_cast<size_t>(std::clamp(generator, 0, TexMaterial::kTexGenCount - 1))];
}

void RequestIfReady(Texture* texture, float scale, float area) {
  // The null test comes first, so callers can pass a texture pointer unchecked. A texture that is
  // not ready is skipped rather than loaded here.
  if (texture != nullptr && texture->IsReady()) texture->RequestForDraw(scale, area, 0);
}

void RequestFromList(const TexelDensities& list, int32_t count, float distance, float pixelArea) {
  for (int32_t i = 0; i < count; ++i) {
    const TexelDensity& entry = list.entries[i];
    RequestIfReady(entry.texture.Get(), distance, entry.density * pixelArea);
  }
}

// A stage whose coordinates have no scale needs the whole texture now.
void RequestStages(const PolyProperties& surface, TexMaterial& material, float distance,
                   float pixelArea) {
  const int32_t last = LastStage(material);
  for (int32_t stage = 0; stage <= last; ++stage) {
    Texture* const texture = material.stages[static_cast<size_t>(stage)].texture.Get();
    if (texture == nullptr) continue;
    const TexGenInfo& generator = StageGenerator(material, stage);
    const float uvScale = generator.GetUVScale();
    // A negative scale cannot be turned into a distance, so this stage skips the ready test and
    // the area; the remaining stages still follow.
    if (uvScale < 0.0f) {
      texture->MakeReady();
      texture->RequestTopLevel(true);
      continue;
    }
    // The area belongs to the coordinate set the generator reads: 1 for Tex1, 0 for any other
    // source. With a scale of 2, a distance of 100 and an area of 0.4, the request is made for 200
    // and 1.5 * pixelArea, since 0.4 is raised to the minimum.
    const float area = surface.areaOverTex[generator.uvSource == UVSource::Tex1 ? 1 : 0];
    RequestIfReady(texture, uvScale * distance, std::max(area, kMinimumAreaFactor) * pixelArea);
  }
}

void RequestFromSections(const Shape& level, const ShapeDrawObject* object, float distance,
                         float pixelArea, bool sectionTexturesOnly) {
  ForEachSurface(level, object, [&](const PolyProperties& surface) {
    RequestIfReady(surface.texture.Get(), distance,
                   std::max(surface.areaOverTex[0], kMinimumAreaFactor) * pixelArea);
    TexMaterial* const material = surface.material.Get();
    // Leaves this surface only; its own texture has been requested already.
    if (sectionTexturesOnly || material == nullptr) return;
    // The stages and generators are read right after this, so the material has to be loaded first.
    material->Load();
    RequestStages(surface, *material, distance, pixelArea);
  });
}

// 1 when the texture is not loaded well enough; its animation's other
// frames are asked and counted too when asked for.
int32_t PreloadLeft(Texture* texture, float distance, float area, uint8_t flags, bool includeFrames,
                    float pixelArea, float* out) {
  if (texture == nullptr) return 0;
  int32_t left = texture->Preload(distance, area, flags, pixelArea, out) ? 0 : 1;
  if (!includeFrames) return left;
  const int32_t frames = texture->FrameCount();
  for (int32_t i = 0; i < frames; ++i) {
    Texture* const frame = texture->Frame(i);
    // The texture may be one of its own frames and was counted above, so it is passed over here.
    // With four frames, a loaded texture among them and two of the other three not loaded, the
    // result is 2.
    if (frame != nullptr && frame != texture &&
        !frame->Preload(distance, area, flags, pixelArea, out))
      ++left;
  }
  return left;
}

bool StagesReady(TexMaterial& material) {
  const int32_t last = LastStage(material);
  for (int32_t stage = 0; stage <= last; ++stage) {
    const Texture* const texture = material.stages[static_cast<size_t>(stage)].texture.Get();
    if (texture != nullptr && !texture->IsReady()) return false;
  }
  return true;
}

void MakeReadyWhenNot(Texture* texture) {
  if (texture != nullptr && !texture->IsReady()) texture->MakeReady();
}

// 100 for the shaders that let light through, 200 for grass, 0 for the rest.
int32_t UsageClassOf(PixelShaderID shader) {
  // Only the shaders named here get a class. One added to the enumeration gives 0 until it is
  // listed, and MarkTextureUsage then leaves its textures alone.
  switch (shader) {
    case PixelShaderID::NormalMapThrough:
    case PixelShaderID::NormalMapSpecularThrough:
    case PixelShaderID::NormalMapThroughSimple:
    case PixelShaderID::NormalMapSpecularThroughSimple:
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
      return 100;
    case PixelShaderID::Grass:
    case PixelShaderID::GrassAToC:
      return 200;
    default:
      return 0;
  }
}

}  // namespace

// Takes the level's computed density list when there is one and walks the sections otherwise. An
// object with its own section copy goes through the walk in any case, because the list belongs to
// the level and not to that copy.
void Shape::PrepareTextures(float squaredDistance, const ShapeDrawObject* object, uint32_t flags,
                            bool sectionTexturesOnly) const {
  const float distance = (flags & kFullResolutionTextures) != 0 ? 0.0f : squaredDistance;
  const float pixelArea = ViewPixelAreaFactor();
  const bool objectCopy = object != nullptr && object->HasSectionCopy();
  if (!objectCopy && texelDensities.computed) {
    const ProfilerScope scope("prpTx1", "Shape::PrepareTextures");
    // Reading stops after sectionTextureEntries, so the sections' own textures have to stand at
    // the front of the list. The count is held to the list's size below, so the loop cannot run
    // past the end.
    const int32_t count =
        sectionTexturesOnly ? texelDensities.sectionTextureEntries : texelDensities.entries.Size();
    RequestFromList(texelDensities, std::min(count, texelDensities.entries.Size()), distance,
                    pixelArea);
    return;
  }
  const ProfilerScope scope("prpTx2", "Shape::PrepareTextures");
  RequestFromSections(*this, object, distance, pixelArea, sectionTexturesOnly);
}

// Returns 0 when nothing is missing. On the section path a material adds at most one, however many
// of its stages are lacking, so the result is not an exact number of textures.
int32_t Shape::PreloadTexturesLeft(float squaredDistance, const ShapeDrawObject* object,
                                   bool includeFrames, float* out) const {
  const ProfilerScope scope("prlTL", "Shape::PreloadTexturesLeft");
  // Set before the first Preload, so that the caller finds a value even when there is no texture
  // to ask for.
  if (out != nullptr) *out = 1.0f;
  const float pixelArea = ViewPixelAreaFactor();
  int32_t left = 0;
  if (texelDensities.computed) {
    for (const TexelDensity& entry : texelDensities.entries) {
      left += PreloadLeft(entry.texture.Get(), squaredDistance, entry.density, entry.flag,
                          includeFrames, pixelArea, out);
    }
    return left;
  }
  ForEachSurface(*this, object, [&](const PolyProperties& surface) {
    left += PreloadLeft(surface.texture.Get(), squaredDistance, surface.areaOverTex[0], 0,
                        includeFrames, pixelArea, out);
    TexMaterial* const material = surface.material.Get();
    if (material != nullptr &&
        !material->PrepareTextures(surface.areaOverTex[0], surface.areaOverTex[1], squaredDistance,
                                   out))
      ++left;
  });
  return left;
}

// Answers from the flag once a whole pass has found everything ready; sections changed afterwards
// are not looked at unless texturesReady is cleared.
bool Shape::MakeTexturesReady() {
  if (texturesReady) return true;
  const ProfilerScope scope("lsCTR", "Shape::MakeTexturesReady");
  for (const ShapeSection& section : Sections()) {
    if (section.texture && !section.texture->IsReady()) return false;
    TexMaterial* const material = section.material.Get();
    if (material == nullptr) continue;
    // IsLoaded is asked first, because StagesReady reads the material's stage table.
    if (!material->IsLoaded() || !StagesReady(*material)) return false;
  }
  texturesReady = true;
  return true;
}

// Loads what MakeTexturesReady only asks about and sets the same flag, so after either one
// succeeds the other returns at once.
void Shape::ForceTexturesReady() {
  if (texturesReady) return;
  const ProfilerScope scope("lsCTR", "Shape::ForceTexturesReady");
  for (const ShapeSection& section : Sections()) {
    MakeReadyWhenNot(section.texture.Get());
    TexMaterial* const material = section.material.Get();
    if (material == nullptr) continue;
    material->Load();
    const int32_t last = LastStage(*material);
    for (int32_t stage = 0; stage <= last; ++stage)
      MakeReadyWhenNot(material->stages[static_cast<size_t>(stage)].texture.Get());
  }
  texturesReady = true;
}

void Shape::MarkTextureUsage() {
  for (const ShapeSection& section : Sections()) {
    TexMaterial* const material = section.material.Get();
    if (material == nullptr) continue;
    const int32_t usageClass = UsageClassOf(material->GetPixelShaderID());
    // Class 0 is not written, so a section with another shader does not take away the class that a
    // see-through or grass section gave to a texture they share.
    if (usageClass == 0) continue;
    if (section.texture) section.texture->SetUsageClass(usageClass);
    const int32_t last = LastStage(*material);
    for (int32_t stage = 0; stage <= last; ++stage) {
      if (Texture* const texture = material->stages[static_cast<size_t>(stage)].texture.Get())
        texture->SetUsageClass(usageClass);
    }
  }
}
