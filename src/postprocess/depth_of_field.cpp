/*
 * Blurs the frame image by depth in one final screen pass, optionally blending towards a smaller,
 * Gauss-filtered copy prepared earlier in the same call. Render picks the mode with UsesSimpleDof,
 * makes the reduced image if that mode applies, packs the constants through DofPixelConstants and
 * draws with the matching shader variant. The effect object holds just its filter kernel, fixed at
 * construction; parameters and shaders belong to the material class, whose CreateShaders must have
 * succeeded before Render can draw.
 */
#include "src/postprocess/depth_of_field.h"

#include <algorithm>
#include <optional>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "resources/textures/dds_writer.h"
#include "src/postprocess/effect_support.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/system/file_system.h"
#include "src/system/local_string.h"

namespace zrn {

const TypeInfo DepthOfFieldEffect::kTypeInfo{"DepthOfFieldEffect"};

namespace {

constexpr float kKernelSigma = 2.75f;
constexpr float kLowQualityScale = 1.25f;

// Offsets about one unit long (0.95 and 0.25 give 0.98), scaled later by the blur radius. Their
// order matters: low quality takes the first four, the diagonals, which lie one in each quadrant
// and so keep the reduced blur centred.
constexpr std::array<std::array<float, 2>, 12> kTapDirections = {{
    {0.707f, 0.707f},
    {-0.707f, 0.707f},
    {0.707f, -0.707f},
    {-0.707f, -0.707f},
    {0.95f, 0.25f},
    {0.95f, -0.25f},
    {-0.95f, 0.25f},
    {-0.95f, -0.25f},
    {0.25f, 0.95f},
    {0.25f, -0.95f},
    {-0.25f, 0.95f},
    {-0.25f, -0.95f},
}};

}  // namespace

// No quad is set up here, because Render draws screen triangles with the declaration shared by the
// material class. The kernel depends on constants alone, so one build serves every frame.
DepthOfFieldEffect::DepthOfFieldEffect() {
  BuildGaussianKernel(kernel_, kKernelTaps, 0.0f, kKernelSigma, kGaussDivideBySum);
}

namespace {

// The module's source name the debug image is named after.
constexpr const char* kDebugImageSource = "Postprocess/zrn_depthoffield";
// The filter passes a frame runs at most, whatever a material says.
constexpr int32_t kMaxGaussPasses = 4;

// The reduced image written below the profile folder under its fixed name;
// nothing when the folder is unknown.
void SaveDebugImage(Texture& image) {
  FileSystem* const files = GetEngineFileSystem();
  const std::string name = DofDebugImageName(kDebugImageSource);
  if (files == nullptr || name.empty()) return;
  std::string physical;
  const std::string path = "$profile:" + name;
  // An unresolved or empty path just skips the save, and Render carries on as usual.
  if (!files->ResolvePath(path.c_str(), physical, false) || physical.empty()) return;
  SaveTextureDDS(physical.c_str(), image, kTextureFileDDS);
}

}  // namespace

// The four rows tested are the float values DofPixelConstants reads. Render does not repeat this
// test, so it relies on IsActive having been asked first.
bool DepthOfFieldEffect::IsActive(int32_t, BaseWorld* world, void* binding,
                                  Material* material) const {
  return PassesCommonChecks(world, binding, material) &&
         RowsFinite(*material,
                    {MatDepthOfField::kFocalDistance, MatDepthOfField::kHyperFocal,
                     MatDepthOfField::kBlurFactor, MatDepthOfField::kSimpleHyperFocalNear});
}

void DepthOfFieldEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                                BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  // The cast holds because AcceptsMaterial has already turned away materials this effect cannot
  // use.
  const auto& materialClass = static_cast<const MatDepthOfField&>(*material->GetClass());
  const PassFrame frame = FrameOf(view, renderer, context);
  Texture* const image = FrameCopy();
  // Texture coordinates and tap offsets are relative to the image being sampled, so the frame
  // copy's own size wins over the view's. Without a copy, the frame size stands in and also guards
  // the divisions further down.
  const float imageWidth = image != nullptr ? image->Width() : frame.width;
  const float imageHeight = image != nullptr ? image->Height() : frame.height;
  if (imageWidth <= 0 || imageHeight <= 0) return;
  if (!BindScreenTriangles(*renderer, context, materialClass.SharedDeclaration())) return;
  BeginPass(*renderer, context);
  SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kLinear);
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kLinear);

  const PixelRect& viewport = frame.viewport;
  const int32_t size = material->GetParamInt(MatDepthOfField::kSimpleSize, 1);
  const int32_t gaussPasses = material->GetParamInt(MatDepthOfField::kSimpleGauss, 1);
  const bool simple =
      UsesSimpleDof(material->GetParamBool(MatDepthOfField::kSimple) != 0, size, gaussPasses);
  // Declared outside the branch so that the reduced target stays held until the final draw, which
  // samples it in slot 2, has been issued.
  std::optional<HeldTarget> reduced;
  float corners[32];
  if (simple) {
    const TargetSize small = SmallDofSize(viewport.w, viewport.h, size);
    const PixelRect smallRect{0, 0, static_cast<float>(small.width),
                              static_cast<float>(small.height)};
    reduced.emplace(AcquireTarget(image != nullptr ? image->Format() : renderer->BackBufferFormat(),
                                  small.width, small.height, static_cast<uint32_t>(imageWidth),
                                  static_cast<uint32_t>(imageHeight), 0));
    RenderTarget* const target = reduced->Get();
    // Without a reduced image there is nothing to blend towards.
    if (target == nullptr || image == nullptr) return;
    // At size 1 there is nothing to shrink, so the copy is skipped and the first Gauss pass below
    // is handed the frame image instead. Later passes, and every pass at other sizes, work from
    // what the target already holds.
    if (size != 1)
      Downsize(*renderer, context, materialClass, image, target, static_cast<uint32_t>(size),
               viewport, smallRect, 0, true, nullptr);
    SaveDebugImage(*target);
    // The material's count is clamped to 0..4, so a stored value of 50 costs four passes and a
    // negative one costs none.
    const int32_t passes = std::clamp(gaussPasses, 0, kMaxGaussPasses);
    for (int32_t pass = 0; pass < passes; ++pass)
      SeparableFilter(*renderer, context, materialClass,
                      materialClass.FilterShader(kKernelTaps, false),
                      materialClass.FilterShader(kKernelTaps, true), target, smallRect,
                      static_cast<uint32_t>(imageWidth), static_cast<uint32_t>(imageHeight),
                      kernel_.taps.data(), static_cast<uint32_t>(kernel_.taps.size()),
                      pass == 0 && size == 1 ? image : nullptr, nullptr);
    renderer->SetPixelTexture(context, 2, target);
    SetSampler(*renderer, context, 2, AddressMode::kClamp, SamplerFilterKind::kLinear);
    const TextureSize textures[2] = {
        {imageWidth, imageHeight},
        {static_cast<float>(target->Width()), static_cast<float>(target->Height())}};
    const PixelRect rects[2] = {viewport, smallRect};
    // Two coordinate sets are needed because the viewport rectangle in the frame image and the
    // whole reduced image have different sizes; the vertex shader chosen below must carry the same
    // number of sets.
    FillSampleCornerCoords(textures, 2, 0, corners, rects, 2, &viewport);
  } else {
    FillCornerCoords(frame.width, frame.height, corners, &viewport);
  }
  // Eight registers of four floats, from vertex register 2, cover the whole 32-float array.
  renderer->SetConstants(context, 1, 2, corners, 8);
  const std::vector<float> constants =
      DofPixelConstants(*material, viewport, imageWidth, imageHeight, simple);
  renderer->SetConstants(context, 0, 0, constants.data(),
                         static_cast<uint32_t>(constants.size() / 4));
  // Bound after the reduction and filter passes, so the final draw does not depend on what those
  // passes left in slots 0 and 1.
  renderer->SetPixelTexture(context, 0, image);
  renderer->SetPixelTexture(context, 1, view.depth);
  // Coordinate clamping is needed when the viewport covers part of the image, since outer taps
  // could otherwise pick up pixels beyond its edge. A viewport at 0, 0 with the image's exact size
  // leaves it off.
  const bool clampUv =
      viewport.x != 0 || viewport.y != 0 || viewport.w != imageWidth || viewport.h != imageHeight;
  // The flags must stay in the order of kDimensions in CreateShaders: LOW, CLAMPUV, SIMPLE.
  // Swapping two would silently select another variant.
  RendererShader* const pixel =
      Variant(materialClass.Family(),
              {material->GetParamBool(MatDepthOfField::kLowQuality) != 0, clampUv, simple});
  RendererShader* const vertex = materialClass.ScreenSpaceShader(simple ? 2 : 1);
  if (pixel == nullptr || vertex == nullptr) return;
  renderer->SetShaders(context, vertex, pixel);
  DrawScreenTriangles(*renderer, context);
  // The output has just changed, so a later effect must not reuse the copy taken before this draw.
  MarkFrameCopyStale();
}

std::vector<float> DofPixelConstants(const Material& material, const PixelRect& viewport,
                                     float frameWidth, float frameHeight, bool simple) {
  const DofTaps taps = ChooseDofTaps(material.GetParamBool(MatDepthOfField::kLowQuality) != 0,
                                     material.GetParamFloat(MatDepthOfField::kBlurFactor, 3));
  std::vector<float> out = {material.GetParamFloat(MatDepthOfField::kFocalDistance, 0.2f),
                            material.GetParamFloat(MatDepthOfField::kHyperFocal, 5),
                            material.GetParamFloat(MatDepthOfField::kSimpleHyperFocalNear, 5),
                            0,
                            (viewport.x + 0.5f) / frameWidth,
                            (viewport.y + 0.5f) / frameHeight,
                            (viewport.x + viewport.w - 0.5f) / frameWidth,
                            (viewport.y + viewport.h - 0.5f) / frameHeight};
  const std::vector<float> tapRows = DofTapConstants(taps, frameWidth, frameHeight, simple);
  out.insert(out.end(), tapRows.begin(), tapRows.end());
  return out;
}

// A blur factor of 3 gives 12 taps at radius 3, or 4 taps at radius 3.75 in low quality.
DofTaps ChooseDofTaps(bool lowQuality, float blurFactor) {
  if (lowQuality) return {4, blurFactor * kLowQualityScale};
  return {12, blurFactor};
}

// Size 1 with no filtering would give a copy equal to the image, leaving nothing to blend towards,
// so that pair falls back to the scattered taps.
bool UsesSimpleDof(bool simple, int32_t size, int32_t gaussCount) {
  return simple && (size != 1 || gaussCount != 0);
}

// Sides are truncated before an integer division: 1921 by 1080 with k = 4 gives 480 by 270. A k of
// zero or less counts as 1, and a side of 3 with k = 4 becomes 1, not 0.
TargetSize SmallDofSize(float width, float height, int32_t k) {
  const int32_t divisor = k > 0 ? k : 1;
  const int32_t w = static_cast<int32_t>(width) / divisor;
  const int32_t h = static_cast<int32_t>(height) / divisor;
  return {static_cast<uint32_t>(w > 1 ? w : 1), static_cast<uint32_t>(h > 1 ? h : 1)};
}

std::vector<float> DofTapConstants(const DofTaps& taps, float frameWidth, float frameHeight,
                                   bool simple) {
  std::vector<float> out(4 * taps.count, 0.0f);
  for (uint32_t i = 0; i < taps.count && i < kTapDirections.size(); ++i) {
    float* const row = out.data() + 4 * i;
    row[0] = taps.radius * kTapDirections[i][0] / frameWidth;
    row[1] = taps.radius * kTapDirections[i][1] / frameHeight;
    // The first tap has no predecessor, so its z and w stay zero.
    if (simple && i > 0) {
      row[2] = out[4 * (i - 1)];
      row[3] = out[4 * (i - 1) + 1];
    }
  }
  return out;
}

// For "Postprocess/zrn_depthoffield" the part after the slash has no dot and is kept whole.
// Starting three characters into the "zrn_" match leaves "_depthoffield", whose underscore is then
// overwritten by '!'.
std::string DofDebugImageName(const char* sourceName) {
  LocalString source(sourceName);
  const char* file = source.FindLastChar('/');
  if (file == nullptr) file = source.FindLastChar('\\');
  LocalString part(file != nullptr ? file + 1 : source.Chars());
  // Without its extension.
  const char* const dot = part.FindLastChar('.');
  LocalString stem;
  stem.Set(part.Chars(), dot != nullptr ? static_cast<int>(dot - part.Chars()) : -1);
  const char* const prefix = stem.Find("zrn_");
  if (prefix == nullptr) return {};
  std::string name(prefix + 3);
  name[0] = '!';
  return name + "Small.dds";
}

MatDepthOfField::MatDepthOfField(IMaterialSystem& owner) : MatPostprocess(owner) {
  // Parameters are added in the order of the Row enum, by which they are read back; inserting one
  // here without a matching enum entry would shift every later row. The defaults match the
  // fallbacks used when reading.
  AddParameter(MaterialVarDef(10, 0, "DOFLowQuality", 0, "false", "checkbox", nullptr,
                              "If to use low quality DOF -> 4 samples instead of 12"));
  AddParameter(
      MaterialVarDef(1, 0, "FocalDistance", 4, "0.2", "slider", "0 1 0.0025",
                     "Focal distance from camera to far plane in linear depth buffer (1 = 200m)"));
  AddParameter(MaterialVarDef(1, 0, "HyperFocal", 4, "5.0", "slider", "0.1 100 0.025",
                              "Length of blur change "));
  AddParameter(MaterialVarDef(1, 0, "BlurFactor", 4, "3.0", "slider", "0 10 0.025",
                              "Blur factor (~pixels) in maximum"));
  AddParameter(
      MaterialVarDef(10, 0, "SimpleDOF", 0, "false", "checkbox", nullptr,
                     "If to use simple DOF -> distance from focal is the weight of result blur"));
  AddParameter(MaterialVarDef(1, 0, "SimpleHyperFocalNear", 4, "5.0", "slider", "0.1 100 0.025",
                              "Length of blur change towards camera for simple filter"));
  AddParameter(
      MaterialVarDef(8, 0, "SimpleDOFSize", 0, "1", "slider", "1 4 1", "Size of blured image"));
  AddParameter(MaterialVarDef(8, 0, "SimpleDOFGauss", 0, "1", "slider", "0 4 1",
                              "Number of gauss filters applied to image"));
}

MatDepthOfField::~MatDepthOfField() {
  if (family_ != nullptr) family_->Release();
}

void MatDepthOfField::CreateShaders() {
  // These are the shared pieces Render asks for: the triangle declaration, the reduction, the
  // Gauss filter and the screen-space vertex shaders.
  LoadSharedShaders(kSharedDeclaration | kSharedDownsize | kSharedFilter | kSharedScreenSpace);
  static const char* const kDimensions[] = {"LOW", "CLAMPUV", "SIMPLE", nullptr};
  ISuperShader* const made =
      Owner().CreateSuperShader("postprocess/ps_DOF", 4, kDimensions, nullptr);
  // A repeated call replaces the family and gives up the earlier reference. If creation failed,
  // family_ becomes null, Variant finds nothing and Render stops before drawing.
  if (family_ != nullptr) family_->Release();
  family_ = made;
  if (family_ != nullptr) family_->Precompile();
}

}  // namespace zrn
