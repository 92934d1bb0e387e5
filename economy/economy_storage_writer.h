#pragma once
// The files a save of the economy writes, one operation each: the storage
// categories its flags name, the core file, the types file, the dynamic
// events file and the base file. The economy writes through its own
// writer unless another is given. Each answers false when its file could
// not be written (or, handed to the writer thread, not framed).

#include <cstdint>

class EconomyStorageWriter {
 public:
  virtual ~EconomyStorageWriter() = default;
  virtual bool SaveCategories(int32_t flags) = 0;
  virtual bool SaveCoreFile() = 0;
  virtual bool SaveTypesFile() = 0;
  virtual bool SaveDynamicEventsFile() = 0;
  virtual bool SaveBaseFile() = 0;
};
