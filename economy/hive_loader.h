#pragma once
// Where the start-up sequence gets the economy's data: the storage back end
// or the mission's offline files. The sequence calls Connect, then LoadInit;
// LoadTypes reads the type settings again when the back end asks for it.

class HiveLoader {
 public:
  virtual ~HiveLoader() = default;
  // Reads the spawnable-type settings again.
  virtual bool LoadTypes() = 0;
  // Reads the initial economy data: events, global variables and types.
  virtual bool LoadInit(bool customHost) = 0;
  // Makes the data source usable; a failure ends the start-up.
  virtual bool Connect(bool customHost) = 0;
};
