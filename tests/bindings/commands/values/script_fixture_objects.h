#pragma once
// World objects as the game's commands see them, for tests: an object that
// is an AI entity with a position, a side and a destroyed flag, a brain
// that can be captive or belong to another entity, and the seams that make
// script values find them, installed for the fixture's life.

#include <cstdint>

#include "bindings/commands/values/game_value_links.h"
#include "bindings/commands/values/script_object_classes.h"
#include "bindings/commands/values/script_surface_heights.h"

namespace vorn::test {

class FixtureBrain final : public ScriptBrain {
 public:
  int32_t CaptiveNumber() const override { return captive; }
  ScriptEntityAI* Person() const override { return person; }

  int32_t captive = 0;
  ScriptEntityAI* person = nullptr;
};

class FixtureEntity final : public ScriptObject, public ScriptEntityAI {
 public:
  FixtureEntity(int32_t side, Vector3 position) : side_(side), position_(position) {}

  RString GetDebugName() const override { return "fixture entity"; }
  ScriptNetworkId GetNetworkId() const override { return {}; }
  Vector3 VisualPosition() const override { return position_; }
  bool IsDestroyed() const override { return destroyed; }
  int32_t GetSideNumber() const override { return side_; }
  const ScriptBrain* GetCommandingBrain() const override {
    return brain != nullptr ? brain : ScriptEntityAI::GetCommandingBrain();
  }

  bool destroyed = false;
  const ScriptBrain* brain = nullptr;

 private:
  int32_t side_;
  Vector3 position_;
};

// An object of no AI class (a tree).
class FixtureTree final : public ScriptObject, public ScriptGameObject {
 public:
  RString GetDebugName() const override { return "fixture tree"; }
  ScriptNetworkId GetNetworkId() const override { return {}; }
  Vector3 VisualPosition() const override { return {3.0f, 4.0f, 5.0f}; }
};

// Finds the fixture's objects behind script values.
class FixtureObjectClasses final : public ScriptObjectClasses {
 public:
  FixtureObjectClasses() : previous_(InstallScriptObjectClasses(this)) {}
  ~FixtureObjectClasses() override { InstallScriptObjectClasses(previous_); }
  FixtureObjectClasses(const FixtureObjectClasses&) = delete;
  FixtureObjectClasses& operator=(const FixtureObjectClasses&) = delete;

  ScriptGameObject* AsGameObject(ScriptObject& object) override {
    return dynamic_cast<ScriptGameObject*>(&object);
  }

 private:
  ScriptObjectClasses* previous_;
};

// A surface whose height is x + north everywhere.
class SlopedSurface final : public ScriptSurfaceHeights {
 public:
  SlopedSurface() : previous_(InstallScriptSurfaceHeights(this)) {}
  ~SlopedSurface() override { InstallScriptSurfaceHeights(previous_); }
  SlopedSurface(const SlopedSurface&) = delete;
  SlopedSurface& operator=(const SlopedSurface&) = delete;

  float SurfaceYAboveWater(float x, float z) override { return x + z; }
  float SurfaceY(float x, float z) override { return x + z; }

 private:
  ScriptSurfaceHeights* previous_;
};

}  // namespace vorn::test
