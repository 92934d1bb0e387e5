/*
 * Gives each test its own context, tokenizer and compiler, already bound together, and collects
 * errors so that a test can look for a message by part of its text.
 */
#pragma once
// A compiler bound to a context with a roomy root pool, reporting into a
// collected message list.

#include <gtest/gtest.h>

#include <string>

#include "src/script/compiler/script_compiler.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/parse_source.h"

namespace zrn::test {

struct CompilerFixture : ::testing::Test {
  CompilerFixture() {
    tokenizer.SetErrorHandler(&messages);
    compiler.Init();
    compiler.Bind(context, context, &tokenizer);
    // Set on the class, not on this compiler, so that an earlier test's failure does not carry
    // over.
    ScriptCompiler::SetCompileSucceeded(true);
  }

  bool Reported(const std::string& text) const {
    for (const std::string& error : messages.errors) {
      if (error.find(text) != std::string::npos) return true;
    }
    return false;
  }

  Variable* Global(const char* name, VarType& type, uint32_t flags = 0, uint32_t count = 1) {
    return compiler.CreateVariable(state, name, type, flags, nullptr, nullptr, count);
  }

  // Members are destroyed in reverse order, so messages outlives the tokenizer that points to it.
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};
  CollectedMessages messages;
  CParser tokenizer;
  ScriptCompiler compiler;
  FunctionCompileState state;
};

}  // namespace zrn::test
