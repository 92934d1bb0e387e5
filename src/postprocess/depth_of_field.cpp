#include "src/postprocess/depth_of_field.h"

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/postprocess/effect_support.h"
#include "src/system/local_string.h"

namespace zrn {

const TypeInfo DepthOfFieldEffect::kTypeInfo{"DepthOfFieldEffect"};

namespace {

constexpr float kKernelSigma = 2.75f;
constexpr float kLowQualityScale = 1.25f;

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

DepthOfFieldEffect::DepthOfFieldEffect() {
  BuildGaussianKernel(kernel_, kKernelTaps, 0.0f, kKernelSigma, kGaussDivideBySum);
}

void DepthOfFieldEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                                BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  // The simple mode needs a reduced copy drawn into a target of its own,
  // which this renderer cannot give: it draws nothing.
  if (UsesSimpleDof(material->GetParamBool(MatDepthOfField::kSimple) != 0,
                    material->GetParamInt(MatDepthOfField::kSimpleSize, 1),
                    material->GetParamInt(MatDepthOfField::kSimpleGauss, 1)))
    return;
  const PassFrame frame = FrameOf(view, renderer);
  IMaterialSystem* const system = IMaterialSystem::Current();
  Texture* const image = system != nullptr ? system->GetFrameCopy() : nullptr;
  const float imageWidth = image != nullptr ? image->Width() : frame.width;
  const float imageHeight = image != nullptr ? image->Height() : frame.height;
  const std::vector<float> constants =
      DofPixelConstants(*material, frame.viewport, imageWidth, imageHeight);
  float corners[32];
  FillCornerCoords(frame.width, frame.height, corners, &frame.viewport);
  const bool clampUv = frame.viewport.x != 0 || frame.viewport.y != 0 ||
                       frame.viewport.w != imageWidth || frame.viewport.h != imageHeight;
  const auto& materialClass = static_cast<const MatDepthOfField&>(*material->GetClass());
  RendererShader* const pixel = Variant(
      materialClass.Family(), {material->GetParamBool(MatDepthOfField::kLowQuality) != 0, clampUv});
  renderer->SetPixelTexture(context, 1, view.depth);
  const QuadPass pass{materialClass.ScreenSpaceShader(1),
                      pixel,
                      constants.data(),
                      static_cast<uint32_t>(constants.size() / 4),
                      corners,
                      8,
                      true};
  DrawFramePass(*renderer, context, frame, pass);
}

std::vector<float> DofPixelConstants(const Material& material, const PixelRect& viewport,
                                     float frameWidth, float frameHeight) {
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
  const std::vector<float> tapRows = DofTapConstants(taps, frameWidth, frameHeight, false);
  out.insert(out.end(), tapRows.begin(), tapRows.end());
  return out;
}

DofTaps ChooseDofTaps(bool lowQuality, float blurFactor) {
  if (lowQuality) return {4, blurFactor * kLowQualityScale};
  return {12, blurFactor};
}

bool UsesSimpleDof(bool simple, int32_t size, int32_t gaussCount) {
  return simple && (size != 1 || gaussCount != 0);
}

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
    if (simple && i > 0) {
      row[2] = out[4 * (i - 1)];
      row[3] = out[4 * (i - 1) + 1];
    }
  }
  return out;
}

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
  LoadSharedShaders(kSharedDeclaration | kSharedDownsize | kSharedFilter | kSharedScreenSpace);
  static const char* const kDimensions[] = {"LOW", "CLAMPUV", "SIMPLE", nullptr};
  ISuperShader* const made =
      Owner().CreateSuperShader("postprocess/ps_DOF", 4, kDimensions, nullptr);
  if (family_ != nullptr) family_->Release();
  family_ = made;
  if (family_ != nullptr) family_->Precompile();
}

}  // namespace zrn
