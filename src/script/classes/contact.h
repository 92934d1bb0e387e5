#pragma once
// One physics contact as scripts read it; the physics layer fills it. The
// fields sit where the script class "Contact" declares its members, each
// vector as a pointer to its own storage followed by that storage.

#include "src/script/vm/script_types.h"

namespace zrn {

class Contact : public Instance {
 public:
  explicit Contact(Class* cls) : Instance(cls) {}
  Contact(const Contact&) = delete;
  Contact& operator=(const Contact&) = delete;

  void* body1 = nullptr;
  void* body2 = nullptr;
  void* extra = nullptr;
  float normalImpulse = 0.0f;
  float normalVelocityAfter = 0.0f;
  float normalVelocityBefore = 0.0f;
  float* normalStorage = normal;
  float normal[3] = {0, 0, 0};
  float* positionStorage = position;
  float position[3] = {0, 0, 0};
  float* velocityBeforeStorage = relativeVelocityBefore;
  float relativeVelocityBefore[3] = {0, 0, 0};
  float* velocityAfterStorage = relativeVelocityAfter;
  float relativeVelocityAfter[3] = {0, 0, 0};
};

}  // namespace zrn
