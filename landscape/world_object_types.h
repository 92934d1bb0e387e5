#pragma once
// What world loading asks of the model and entity type banks about the
// models the world file names: whether a model is in memory already,
// which entity type its class gives, and the start of a model's or a
// type's loading. The program's banks answer unless a test installs other
// answers.

#include <cstdint>

class EntityType;

class WorldObjectTypes {
 public:
  virtual ~WorldObjectTypes() = default;
  // Whether the model bank holds the model loaded with the shape flags.
  virtual bool IsModelLoaded(const char* modelName, int32_t shapeFlags) = 0;
  // The entity type the model's own class names; null for none.
  virtual EntityType* FindShapeDirect(const char* modelName) = 0;
  // The entity type of a configuration class; null for none.
  virtual EntityType* TypeOfClass(const char* className) = 0;
  // Starts loading the model; whether it is in memory now.
  virtual bool PreloadModel(int32_t priority, const char* modelName, int32_t shapeFlags) = 0;
  // Whether the type bank can answer for the model now: the configuration
  // of its own class is loaded (asked for when it is not).
  virtual bool RequestTypeOf(const char* modelName) { return true; }
};

// The installed answers, or the program's banks; never null.
WorldObjectTypes& CurrentWorldObjectTypes();
// Installing null goes back to the program's banks.
void InstallWorldObjectTypes(WorldObjectTypes* types);
