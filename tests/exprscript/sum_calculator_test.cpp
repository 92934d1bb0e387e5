/*
 * Checks that a running checksum depends on the bytes and not on how they are split between Add
 * calls, and that the factory creating the calculators can be swapped and put back.
 */
#include "exprscript/sum_calculator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CRCSumCalculatorTest, GivesTheProgramCrcWhateverTheWayTheBytesArrive) {
  const std::unique_ptr<SumCalculator> whole = SumCalculatorFactory().CreateCalculator();
  whole->Add("123456789", 9);
  EXPECT_EQ(whole->GetResult(), 0xB995A485u);

  const std::unique_ptr<SumCalculator> pieces = CRCSumCalculatorFunctions().CreateCalculator();
  pieces->Add("1234", 4);
  pieces->Add("", 0);
  pieces->Add("56789", 5);
  EXPECT_EQ(pieces->GetResult(), 0xB995A485u);

  // Reset starts again from all ones: nothing added gives 0.
  pieces->Reset();
  EXPECT_EQ(pieces->GetResult(), 0u);
  pieces->Add("abc", 3);
  EXPECT_EQ(pieces->GetResult(), 0x48FAE09Cu);
}

TEST(SumCalculatorTest, TheNeutralCalculatorKeepsNothing) {
  SumCalculatorFunctions neutral;
  // `neutral` is a local object, so it must be uninstalled before the test returns; the old
  // factory is kept for that.
  SumCalculatorFunctions* const previous = InstallSumCalculatorFactory(&neutral);
  const std::unique_ptr<SumCalculator> calculator = SumCalculatorFactory().CreateCalculator();
  calculator->Add("abc", 3);
  EXPECT_EQ(calculator->GetResult(), 0u);
  // Installing null brings back the CRC factory, as the cast below confirms.
  InstallSumCalculatorFactory(nullptr);
  EXPECT_NE(dynamic_cast<CRCSumCalculator*>(SumCalculatorFactory().CreateCalculator().get()),
            nullptr);
  InstallSumCalculatorFactory(previous == &neutral ? nullptr : previous);
}

}  // namespace
