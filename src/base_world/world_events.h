/*
 * Carries the world's reports to engine listeners as event objects that identify themselves by the
 * address of a static type descriptor. IsKindOf compares with the class's own descriptor and then
 * passes the question to its base, so the post-process event also answers as a WorldEvent, while
 * the loading event descends from Event directly and does not. World and target are plain pointers
 * that the events do not own.
 */
#pragma once
// What the world tells engine listeners: loading progress, and a finished
// camera pass.

#include <cstdint>

#include "src/system/engine_events.h"

namespace zrn {

class BaseWorld;
class RenderTarget;

class LoadWorldProgressEvent final : public Event {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Event::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "LoadWorldProgressEvent"; }
  LoadWorldProgressEvent(BaseWorld* forWorld, float value, double elapsed)
      : world(forWorld), progress(value), milliseconds(elapsed) {}
  BaseWorld* world;
  float progress;
  // Since the previous report.
  double milliseconds;
};

class WorldEvent : public Event {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Event::IsKindOf(type);
  }
  // Gives the exact type, so comparing it with WorldEvent's descriptor misses the derived event;
  // IsKindOf matches both.
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "WorldEvent"; }
  explicit WorldEvent(BaseWorld* forWorld) : world(forWorld) {}
  BaseWorld* world;
};

class WorldAfterPostProcessEvent final : public WorldEvent {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || WorldEvent::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "WorldAfterPostProcessEvent"; }
  WorldAfterPostProcessEvent(BaseWorld* forWorld, int32_t index, RenderTarget* passTarget)
      : WorldEvent(forWorld), camera(index), target(passTarget) {}
  int32_t camera;
  RenderTarget* target;
  uint32_t reserved = 0;
};

}  // namespace zrn
