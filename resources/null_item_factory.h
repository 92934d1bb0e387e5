#pragma once
// An item factory of a component class whose layer is not built yet: it
// makes nothing and says so once in the report log.

#include <atomic>

#include "core/zrn/module.h"

namespace zrn {

class NullItemFactory final : public ItemFactory {
 public:
  explicit NullItemFactory(const TypeInfo& type) : type_(type) {}
  Item* Create() const override;
  const char* GetClassName() const override { return type_.name; }
  const TypeInfo* GetTypeInfo() const override { return &type_; }

 private:
  const TypeInfo& type_;
  mutable std::atomic<bool> noted_{false};
};

}  // namespace zrn
