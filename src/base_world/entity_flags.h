#pragma once
// The flag and event vocabularies of the engine entity. The script-visible
// bits are the values of the script enumerations EntityFlags and
// EntityEvent; the internal bits above them are the entity's own
// bookkeeping, which the script natives mask off.

#include <cstdint>

namespace zrn {

struct EntityFlags {
  static constexpr uint32_t kVisible = 0x1;
  static constexpr uint32_t kSolid = 0x2;
  static constexpr uint32_t kTrigger = 0x4;
  static constexpr uint32_t kTouchTriggers = 0x8;
  static constexpr uint32_t kSynchronizationDirty = 0x10;
  static constexpr uint32_t kFeature = 0x40;
  static constexpr uint32_t kTranslucent = 0x80;
  static constexpr uint32_t kWater = 0x100;
  static constexpr uint32_t kActive = 0x200;
  static constexpr uint32_t kStatic = 0x400;
  static constexpr uint32_t kUser1 = 0x2000;
  static constexpr uint32_t kUser2 = 0x4000;
  static constexpr uint32_t kUser3 = 0x8000;
  static constexpr uint32_t kUser4 = 0x10000;
  static constexpr uint32_t kUser5 = 0x20000;
  static constexpr uint32_t kUser6 = 0x80000;
  // A bit without a script name that, like SOLID and TRIGGER, takes part in
  // the world's spatial registration.
  static constexpr uint32_t kRegistered = 0x200000;
  // Newly set, any of these marks the world registration stale.
  static constexpr uint32_t kRegistrationBits = kVisible | kSolid | kTrigger | kRegistered;

  // Internal bits.
  static constexpr uint32_t kScaledTransform = 0x04000000;
  static constexpr uint32_t kObjectChanged = 0x08000000;
  static constexpr uint32_t kVisualDirty = 0x10000000;
  static constexpr uint32_t kRegistrationDirty = 0x20000000;
  static constexpr uint32_t kDirty = 0x40000000;
  static constexpr uint32_t kDeleted = 0x80000000;
  // What an update clears.
  static constexpr uint32_t kUpdateBits = kObjectChanged | kVisualDirty | kRegistrationDirty | kDirty;
  // What scripts may read and set.
  static constexpr uint32_t kScriptMask = 0x0FFFFFFF;
};

struct EntityEvents {
  static constexpr uint32_t kTouch = 0x1;
  static constexpr uint32_t kInit = 0x2;
  static constexpr uint32_t kExtra = 0x4;
  static constexpr uint32_t kNotVisible = 0x8;
  static constexpr uint32_t kFrame = 0x10;
  static constexpr uint32_t kVisible = 0x20;
  static constexpr uint32_t kPostFrame = 0x40;
  static constexpr uint32_t kAnimEvent = 0x100;
  static constexpr uint32_t kSoundEvent = 0x200;
  static constexpr uint32_t kSimulate = 0x400;
  static constexpr uint32_t kPostSimulate = 0x800;
  static constexpr uint32_t kJointBreak = 0x1000;
  static constexpr uint32_t kPhysicsMove = 0x2000;
  static constexpr uint32_t kContact = 0x4000;
  static constexpr uint32_t kPhysicsSteady = 0x8000;
  static constexpr uint32_t kUser = 0x10000;
  static constexpr uint32_t kAll = 0xFFFFFFFF;
  // The events whose argument is a pointer to an engine record.
  static constexpr uint32_t kPointerArgument = kAnimEvent | kSoundEvent | kContact;
};

}  // namespace zrn
