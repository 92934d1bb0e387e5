#pragma once
// What a building of the landscape gives the economy's house storage file:
// its own state after the record's id, read back into the building when the
// world starts again. Objects that are not buildings do not implement it.

class SerializeBinStream;

class HouseStateStorage {
 public:
  virtual ~HouseStateStorage() = default;
  // Reads the building's state from the stream; false when it does not
  // accept it.
  virtual bool LoadHouseState(SerializeBinStream& stream) = 0;
  // Writes the building's state after the record's id; false when the
  // building writes none (the record is then dropped).
  virtual bool SaveHouseState(SerializeBinStream& stream) = 0;
};
