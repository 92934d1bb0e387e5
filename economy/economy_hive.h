#pragma once
// What the economy asks of the storage back end's persistence object (the
// hive, which lies above the economy): its data mode and readiness, the
// back-end sync, the types' import and export, the hand-over of a living
// character to the character store, and its timed events. The hive installs
// its own; the stand-in has none: it answers false or does nothing, and says
// once per question in the report log that nothing is behind it.

#include <cstdint>
#include <string>

class Entity;

class IEconomyHive {
 public:
  virtual ~IEconomyHive() = default;
  // Loot groups carry usage and value flags and the mission's XML files are
  // read ("sepdata").
  virtual bool SeparateData() const;
  virtual bool IsReady() const;
  virtual bool Sync();
  virtual bool ReadTypes();
  virtual bool ExportTypes();
  // Queues the person's character for saving; false when it was not taken.
  virtual bool StoreCharacterAlive(Entity& person);
  // Queues the person's death record, sent at once; false when it was not
  // taken or the person was already stored dead.
  virtual bool StoreCharacterDead(Entity& person);
  // Starts loading the uid's character for its player; false when no load
  // was asked for.
  virtual bool RequestCharacter(const std::string& uid);
  // The hive's timed events, stepped by the economy's tick.
  virtual void TickEvents(float step);
  virtual bool AddEvent(int32_t type, const std::string& text, float seconds);
};

// The installed hive; never null.
IEconomyHive& TheEconomyHive();
// Installs one (null: the stand-in again) and returns the previous.
IEconomyHive* InstallEconomyHive(IEconomyHive* hive);
