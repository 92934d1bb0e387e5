#pragma once
// Textures computed from their name instead of read from a file: a name
// "#(channels,width,height,mips)kind(arguments)" describes lookup tables
// (irradiance, Fresnel reflectance, tree-crown attenuation), constant
// colours, noise, dither patterns, spots and render-target placeholders.
// Sides are powers of two of at most 4,096; the levels come from the name.

#include <cstdint>
#include <memory>
#include <string>

#include "textures/texture_source.h"

enum class ProcTexType : int32_t {
  Irradiance = 0,
  Color = 1,
  Dither = 2,
  PerlinNoise = 3,
  WaterIrradiance = 4,
  FresnelGlass = 5,
  TreeCrown = 6,
  TreeCrownAmb = 7,
  Point = 8,
  Fresnel = 9,
  R2T = 10,
  Invalid = 11,
};

struct ProcTexName {
  int32_t width = 0;
  int32_t height = 0;
  int32_t mips = 0;
  PacFormat format = PacFormat::AI88;
  std::string arguments;
};

// The kind the name describes, Invalid when it does not parse.
ProcTexType ParseProcTexName(const char* name, ProcTexName& out);
// A number of the arguments at `at`: it begins with a digit and is followed
// by the separator (',' or '\0' for the end), which is passed over.
bool ProcTexNumber(const char*& at, char separator, float& value);
// The source of a parsed name, not yet initialised; null when its
// arguments do not parse.
std::unique_ptr<ITextureSource> CreateProceduralTexture(ProcTexType kind, const ProcTexName& name);
// The landscape's noise: AI88, noise scaled by xScale and yScale, values
// from minimum to maximum.
std::unique_ptr<ITextureSource> MakePerlinTexture(int32_t width, int32_t height, int32_t mips,
                                                  float xScale, float yScale, float minimum,
                                                  float maximum);

// The ordered-dither pattern of a size x size level (rows back to back) of
// 16-bit cells, each value in both bytes.
void BayerDither(uint16_t* cells, int size, int low, int high);

class TextureSourceProcFactory final : public ITextureSourceFactory {
 public:
  bool Check(const char* name) override;
  bool PreloadHeader(const char* name, RequestableObject* request,
                     std::unique_ptr<RequestableObject::RequestContext> context) override;
  std::unique_ptr<ITextureSource> Create(const char* name, PacLevelMem* levels,
                                         int maxLevels) override;
  // Of a temporary source; a name that does not parse answers 0 and 7.
  int32_t GetUsageClass(const char* name) override;
  int32_t GetKindCode(const char* name) override;
};
