#pragma once
// A context with a roomy root pool, and helpers to declare members.

#include <gtest/gtest.h>

#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace zrn {

struct ContextFixture : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 16, false)};

  MemberVariable* Member(Class& cls, VarType* type, uint32_t flags, uint16_t count,
                         const char* name) {
    auto* variable = static_cast<MemberVariable*>(
        cls.Module()->NewVariable(type, flags | kVarMember, count, false, name));
    if (count > 1 || type->Kind() == kKindVector) variable->flags |= kVarStaticArray;
    cls.AddVariable(variable);
    return variable;
  }
};

}  // namespace zrn
