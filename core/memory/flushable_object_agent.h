#pragma once
// Lets a container that cannot register itself give memory back: the agent
// registers with the allocator and forwards each flush to the container it
// serves (which it does not own, and which outlives it).

#include "core/memory/flushable_object.h"

namespace zrn {

template <typename Container>
class FlushableObjectAgent final : public FlushableObject {
 public:
  explicit FlushableObjectAgent(Container& container) : container_(&container) {
    RegisterFlushableObject(this);
  }
  ~FlushableObjectAgent() override { UnregisterFlushableObject(this); }

  void Flush(int level) override { container_->Flush(level); }

 private:
  Container* container_;
};

}  // namespace zrn
