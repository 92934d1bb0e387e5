#pragma once
// A script context for container storage tests, with helpers to read what a
// container holds and to see the VM errors it reports.

#include <string>
#include <vector>

#include "src/script/containers/script_array.h"
#include "src/script/vm/script_context.h"
#include "tests/src/script/vm/script_fixture.h"

namespace zrn {

struct ContainerFixture : ContextFixture {
  // The last VM error, cleared for the next check; empty when none.
  std::string TakeError() {
    std::string text = context.ErrorFlag() ? context.LastError() : "";
    context.ClearErrorFlag();
    return text;
  }

  uint32_t FreeListTotal() const {
    uint32_t total = 0;
    for (int n = 0; n < ScriptContext::kStringClasses; ++n) total += context.FreeListLength(n);
    return total;
  }

  template <typename Trait>
  static std::vector<typename Trait::Type> Elements(const BaseArray<Trait>& array) {
    return {array.Items(), array.Items() + array.Count()};
  }
  static std::vector<std::string> Texts(const BaseArray<StringTrait>& array) {
    return {array.Items(), array.Items() + array.Count()};
  }
};

}  // namespace zrn
