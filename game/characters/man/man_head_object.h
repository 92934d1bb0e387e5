#pragma once
// The head a character shows on its body: the head type's model, the
// face's material and textures, and how wounded it is drawn. Only drawing
// reads it. With it, the user profile's "blood" setting that wounds are
// drawn by.

#include <array>
#include <cstdint>

#include "core/ref_count.h"
#include "game/characters/heads/head_type.h"
#include "objects/object.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

class HeadObject final : public Object {
 public:
  // The face texture, its two wounded forms and the character type's own
  // head texture.
  struct FaceTextures {
    Ref<Texture> face;
    Ref<Texture> woundedA;
    Ref<Texture> woundedB;
    Ref<Texture> headTexture;
  };

  // Drawn with the head type's model (none while the type has no model
  // loaded).
  HeadObject(Ref<::HeadType> headType, Ref<TexMaterial> faceMaterial, FaceTextures faceTextures,
             int32_t woundIndex);
  ~HeadObject() override;

  const Ref<::HeadType>& HeadType() const { return headType_; }
  TexMaterial* FaceMaterial() const { return faceMaterial_.Get(); }
  const FaceTextures& Textures() const { return faceTextures_; }
  // 0 unhurt, 1 wounded, 2 heavily wounded.
  int32_t WoundIndex() const { return woundIndex_; }

  // The level shows the face on the type's personality section (its
  // material when there is one) and, when wounded, the wound textures on
  // the type's wound sections; where a wound section shows the model's own
  // face texture, the face's wounded form stands in for it.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  // The face is set on every level drawn.
  bool IsAnimated(int32_t level, bool shadowPass) const override { return GetShape() != nullptr; }

 private:
  Ref<::HeadType> headType_;
  Ref<TexMaterial> faceMaterial_;
  FaceTextures faceTextures_;
  int32_t woundIndex_ = -1;
};

// The "blood" setting of the user profile: 0 shows no wounds, 1 wounds,
// above 1 heavy wounds too. Until the profile's answer is installed it is
// the profile's own default, 1.
class ManBloodSetting {
 public:
  virtual ~ManBloodSetting() = default;
  virtual int32_t Blood() const { return 1; }
};
ManBloodSetting& CurrentManBloodSetting();
// Null goes back to the default; the previous is returned.
ManBloodSetting* InstallManBloodSetting(ManBloodSetting* setting);
