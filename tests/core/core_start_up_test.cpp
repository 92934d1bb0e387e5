#include "core/core_start_up.h"

#include <gtest/gtest.h>

#include "core/strings/string_bank.h"

namespace {

// The only place of this test program that runs the core layer's start-up;
// a repeated run of the program's tests finds it run already.
TEST(CoreStartUpTest, InternsTheEmptyTextInTheCaseFoldingBankOnce) {
  const bool installedBefore = FoldingStringBank().Lists(FoldingBankEmptyString());
  const int before = FoldingStringBank().Count();
  InstallCoreStartUp();
  const int after = FoldingStringBank().Count();
  // The empty text is listed as the null item and the constant holds it.
  EXPECT_EQ(after, installedBefore ? before : before + 1);
  EXPECT_TRUE(FoldingBankEmptyString().IsEmpty());
  EXPECT_TRUE(FoldingStringBank().Lists(FoldingBankEmptyString()));
  InstallCoreStartUp();
  EXPECT_EQ(FoldingStringBank().Count(), after);
}

}  // namespace
