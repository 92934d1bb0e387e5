#pragma once
// The view the pipeline hands the material classes while it draws one:
// the lighting the world shaders are fed, the view's shadow texture, its
// fog and its size.
//
// The pipeline owns the view and everything it points to for the whole of
// the passes it draws; the classes only read it.

namespace zrn {

class AerialFog;
class Texture;

// The view's lighting record, in the order the world shaders read it.
struct ViewLighting {
  float lightScale = 1;
  float specularLimit = 1000;
  float sunDirection[3] = {0, -1, 0};
  float sunDiffuse[4] = {1, 1, 1, 1};
  float sunSpecular[3] = {1, 1, 1};
  float ambient[4] = {};
  float ambient2[4] = {};
  float emissiveMultiplier[4] = {1, 1, 1, 1};
  float sunDiffuseMultiplier[3] = {1, 1, 1};
  float objectColourMultiplier[4] = {1, 1, 1, 1};
  // Read by the pass constants of every world class.
  float passValue = 0;
  float secondDirection[3] = {};
};

struct RenderView {
  ViewLighting lighting;
  // Sampled by the world classes at pixel slot 15; null: none drawn.
  Texture* shadowTexture = nullptr;
  // The target of the depth pass, which soft sprites, water and clouds
  // read; null: none.
  Texture* depthTexture = nullptr;
  // The view's shared texture, which water and the star field sample;
  // null: none.
  Texture* sharedTexture = nullptr;
  // Null: the pipeline's default aerial fog.
  const AerialFog* fog = nullptr;
  float width = 0;
  float height = 0;
  // Three values of the world shaders' pass constants.
  float worldFloats[3] = {};
};

}  // namespace zrn
