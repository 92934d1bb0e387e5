#pragma once
// What the economy commands ask of the central economy's debug object (its
// autotest table and spawn analysis) and of its area map, which the economy
// does not hold yet. The stand-ins answer "not present": no debug object and
// no area, each saying so once in the report log; the server installs the
// one that goes to the central economy's debug object.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "economy/economy_debug/autotest.h"

class ScriptEconomyDebug {
 public:
  virtual ~ScriptEconomyDebug() = default;
  // Whether the economy has its debug object.
  virtual bool Present();
  // Looks the first element's name up in the autotest table and adds a
  // record filled from the other elements; writes its own log lines.
  virtual AutoTestOutcome AutoTest(const std::vector<AutoTestArgument>& arguments);
  // The spawn analysis and the spawn attempt for a class; false when the
  // economy has no record of it.
  virtual bool SpawnAnalyze(const std::string& className);
  virtual bool SpawnAttempt(const std::string& className);
};

// The flag words of an economy area.
struct EconomyAreaFlagWords {
  uint32_t first = 0;
  uint32_t second = 0;
  uint32_t combined = 0;
};

class ScriptEconomyAreas {
 public:
  virtual ~ScriptEconomyAreas() = default;
  // The first area whose cylinder holds the world position.
  virtual std::optional<EconomyAreaFlagWords> FindArea(const Vector3& position);
};

// The installed seams; never null. Installing null puts the stand-in back;
// each returns the previous one.
ScriptEconomyDebug& TheScriptEconomyDebug();
ScriptEconomyDebug* InstallScriptEconomyDebug(ScriptEconomyDebug* debug);
ScriptEconomyAreas& TheScriptEconomyAreas();
// Installs the seam over the central economy's own debug object.
void InstallEconomyScriptDebug();
ScriptEconomyAreas* InstallScriptEconomyAreas(ScriptEconomyAreas* areas);
