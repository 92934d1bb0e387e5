#pragma once
// The script camera classes a player type registers by camera id, with the
// indices of their three camera methods; the camera stack makes a camera of
// an id from its record.

#include <array>
#include <cstdint>

namespace zrn {
class Class;
}  // namespace zrn

class VornPlayerCameraCreators {
 public:
  static constexpr int32_t kSlots = 64;
  static constexpr int32_t kNoMethod = -1;

  struct Record {
    int32_t index = -1;
    const zrn::Class* cameraClass = nullptr;
    int32_t onActivate = kNoMethod;
    int32_t onUpdate = kNoMethod;
    int32_t getBaseAngles = kNoMethod;
  };

  // False, said once per call with the type's name, for an index outside
  // 0 to 63; a null class clears the record.
  bool Register(int32_t index, const zrn::Class* cameraClass, const char* typeName);
  void Reset();

  // Null when the id has no registered class (also outside the table).
  const Record* Find(int32_t id) const;
  // One past the highest registered index.
  int32_t Count() const { return count_; }

 private:
  std::array<Record, kSlots> records_{};
  int32_t count_ = 0;
};
