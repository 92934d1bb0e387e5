#pragma once
// The base of every AI message: built by the sender on its own stack, passed
// by reference and not kept; receivers compare its id with the name ids of
// TheAINames().

#include <cstdint>

namespace zrn {

class AIMessage {
 public:
  virtual ~AIMessage() = default;
  virtual int32_t GetId() const = 0;
};

}  // namespace zrn
