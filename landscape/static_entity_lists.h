#pragma once
// Where the Landscape hands the simulated static entities of its grid when a
// world or mission starts: the World's slow lists, which file an entity by
// its simulation period. The World installs its own; until then nothing is
// filed, said once in the report log.

class Object;

class StaticEntityLists {
 public:
  virtual ~StaticEntityLists() = default;
  virtual void AddSlowVehicle(Object& entity) = 0;
};

// The installed lists, or the stand-in; never null.
StaticEntityLists& CurrentStaticEntityLists();
// Installing null goes back to the stand-in.
void InstallStaticEntityLists(StaticEntityLists* lists);
