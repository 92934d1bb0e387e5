#pragma once
// The sixteen event handlers of an engine entity, empty by default. Each
// takes the other entity of the event (may be null) and the event's
// argument in the handler's type.

#include <cstdint>

namespace zrn {

class Entity;

class EntityEventHandler {
 public:
  virtual ~EntityEventHandler() = default;

  virtual void EOnTouch(Entity* /*other*/, int32_t /*extra*/) {}
  virtual void EOnInit(Entity* /*other*/, int32_t /*extra*/) {}
  virtual void EOnExtra(Entity* /*other*/, int32_t /*extra*/) {}
  virtual void EOnNotVisible(Entity* /*other*/, int32_t /*extra*/) {}
  virtual void EOnVisible(Entity* /*other*/, int32_t /*extra*/) {}
  virtual void EOnFrame(Entity* /*other*/, float /*timeSlice*/) {}
  virtual void EOnPostFrame(Entity* /*other*/, int32_t /*extra*/) {}
  virtual void EOnAnimEvent(Entity* /*other*/, const void* /*record*/) {}
  virtual void EOnSoundEvent(Entity* /*other*/, const void* /*record*/) {}
  virtual void EOnPostSimulate(Entity* /*other*/, float /*timeSlice*/) {}
  virtual void EOnSimulate(Entity* /*other*/, float /*timeSlice*/) {}
  virtual void EOnJointBreak(Entity* /*other*/, int32_t /*extra*/) {}
  virtual void EOnPhysicsMove(Entity* /*other*/, int32_t /*extra*/) {}
  virtual void EOnContact(Entity* /*other*/, const void* /*contact*/) {}
  virtual void EOnPhysicsSteady(Entity* /*other*/, int32_t /*extra*/) {}
  // USER and every event value without a handler of its own.
  virtual void EOnEvent(Entity* /*other*/, uint32_t /*event*/, int64_t /*argument*/) {}
};

}  // namespace zrn
