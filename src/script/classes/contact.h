#pragma once
// One physics contact as scripts read it; the physics layer fills it. The
// fields sit where the script class "Contact" declares its members, each
// vector as a pointer to its own storage followed by that storage.

#include "src/script/vm/script_types.h"

namespace zrn {

class Contact : public Instance {
 public:
  explicit Contact(Class* cls) : Instance(cls) {}
  ~Contact() override;
  Contact(const Contact&) = delete;
  Contact& operator=(const Contact&) = delete;

  // The two sides' physics materials and their type numbers.
  void* body1 = nullptr;
  void* body2 = nullptr;
  int32_t material1Index = 0;
  int32_t material2Index = 0;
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

namespace zrn {

// The record CONTACT events carry: the script context's one contact, once
// the engine natives find its class holds the fields the physics fills;
// until then, or when it does not, CONTACT carries no record. A contact
// that goes stops being the record. The material type numbers are written
// only when the class declares them (an older class keeps one reference
// there, which must stay empty).
void InstallContactRecord(Contact* record, bool materialIndices);
Contact* GetContactRecord();
bool ContactRecordTakesMaterialIndices();

}  // namespace zrn
