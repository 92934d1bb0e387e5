#pragma once
// The files a save of the economy writes, one operation each: the storage
// categories its flags name, the core file, the types file, the dynamic
// events file and the base file. The economy writes through its own
// writer unless another is given.

#include <cstdint>

class EconomyStorageWriter {
 public:
  virtual ~EconomyStorageWriter() = default;
  virtual void SaveCategories(int32_t flags) = 0;
  virtual void SaveCoreFile() = 0;
  virtual void SaveTypesFile() = 0;
  virtual void SaveDynamicEventsFile() = 0;
  virtual void SaveBaseFile() = 0;
};
