#pragma once
// The World's six post-process fades, each also a material slot: the
// material resource the drawing side renders its effect with, bound either
// to the slot's blend material or, while a scope view is shown, to its
// scope material. A process that draws loads them when a landscape is set
// up; on the server every slot stays empty.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zrn {
class Material;
}  // namespace zrn

// A post-process fade: its parameter runs from 0 at the start to 1 at the
// end (game time, milliseconds), and stays once finished.
struct PostProcessFade {
  int64_t startMs = 0;
  int64_t endMs = 0;
  bool finished = true;
  bool paused = false;
  float parameter = 0.0f;

  void Start(int64_t fromMs, int64_t toMs) {
    startMs = fromMs;
    endMs = toMs;
    finished = false;
    parameter = 0.0f;
  }
};

// The material system's handle of a slot's material resource.
class PostProcessMaterialResource {
 public:
  virtual ~PostProcessMaterialResource() = default;
  virtual void Bind(const std::shared_ptr<zrn::Material>& material) = 0;
};

// The material slot of an older post-effect type: colours 0 (the colour
// corrections), chromatic aberration 1, film grain 2, wet distortion 3,
// colour grading 4, radial blur 5; -1 for a type with no slot.
int PostProcessSlotOfType(int32_t type);

struct PostProcessSlot : PostProcessFade {
  std::shared_ptr<PostProcessMaterialResource> resource;
  std::shared_ptr<zrn::Material> blendMaterial;
  std::shared_ptr<zrn::Material> scopeMaterial;
  bool loaded = false;
  bool scoped = false;

  // Keeps the choice; the resource takes the scope material when scoped,
  // else (once loaded) the blend material. Nothing without a resource or
  // the chosen material.
  void SelectVariant(bool scopedView);
};

// One named parameter a view sets on an effect's material: a float or an
// int takes the first value, a vector or colour all four.
struct PostEffectParameter {
  std::string name;
  std::array<float, 4> values{};
};

// What a person's view asks of one older post-effect type (by its name, as
// PostEffectTypeByName reads it).
struct PersonPostEffect {
  std::string type;
  std::vector<PostEffectParameter> parameters;
};

// The view's effects applied to the six slots: each effect's type mapped to
// its slot ("Unrecognized post process type" reported for a type without
// one), its parameters set on the material the view's variant takes (names
// the material lacks passed over) and that variant selected.
void ApplyPostEffectsToSlots(std::span<PostProcessSlot> slots, std::span<const PersonPostEffect> effects,
                             bool scopedView);
