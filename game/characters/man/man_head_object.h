#pragma once
// The head a character shows on its body: its head type, the face's
// material and textures, and how wounded it is drawn. Only drawing reads
// it. With it, the user profile's "blood" setting that wounds are drawn by.

#include <array>
#include <cstdint>

#include "core/ref_count.h"
#include "objects/object.h"
#include "textures/texture.h"

class HeadObject final : public Object {
 public:
  // The face texture, its two wounded forms and the character type's own
  // head texture.
  struct FaceTextures {
    const void* face = nullptr;
    Ref<RefCount> woundedA;
    Ref<RefCount> woundedB;
    Ref<Texture> headTexture;
  };

  HeadObject(Ref<RefCount> headType, const void* faceMaterial, FaceTextures faceTextures, int32_t woundIndex);
  ~HeadObject() override;

  const Ref<RefCount>& HeadType() const { return headType_; }
  const void* FaceMaterial() const { return faceMaterial_; }
  const FaceTextures& Textures() const { return faceTextures_; }
  // 0 unhurt, 1 wounded, 2 heavily wounded.
  int32_t WoundIndex() const { return woundIndex_; }

 private:
  Ref<RefCount> headType_;
  const void* faceMaterial_ = nullptr;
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
