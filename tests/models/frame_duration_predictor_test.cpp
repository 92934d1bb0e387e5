/*
 * Checks how a frame's time is divided among seven categories and charged back to them. Reset
 * gives each category a part of its own and a share of a common pool. Spend, GiveBack and the
 * scopes then move time between these, and Available reports what a category may still use. The
 * scopes measure time through a clock that the tests advance by hand, so the expected values are
 * exact up to rounding. Nothing is available before the first Reset.
 */
#include <gtest/gtest.h>

#include "models/frame_duration_predictor.h"

namespace {

// A clock the tests move: milliseconds and ticks at 1,000,000 a second.
int64_t gBudgetTestMicroseconds = 0;

// The three functions give milliseconds, ticks and ticks per second, in that order. They capture
// nothing, so the time they read is kept in a variable at namespace scope.
FrameBudgetClock TestClock() {
  return {[] { return gBudgetTestMicroseconds / 1000; }, [] { return gBudgetTestMicroseconds; },
          [] { return int64_t{1000000}; }};
}

class FrameBudgetTest : public ::testing::Test {
 protected:
  // The budget member is constructed before this body sets the time. The tests therefore measure
  // from their own Reset and not from construction.
  FrameBudgetTest() { gBudgetTestMicroseconds = 5000000; }
  void Advance(double seconds) { gBudgetTestMicroseconds += static_cast<int64_t>(seconds * 1e6); }

  FrameDurationPredictor budget{TestClock()};
};

constexpr float kTolerance = 1e-6f;

TEST_F(FrameBudgetTest, AResetSplitsTheFrameIntoOwnPartsAndPoolShares) {
  EXPECT_EQ(budget.Available(3), 0.0f);
  budget.Reset(0.05f);
  const float own[] = {0.005f, 0.005f, 0.008f, 0.006f, 0.002f, 0.002f, 0.008f};
  const float shares[] = {0.024f, 0.021f, 0.027f, 0.027f, 0.024f, 0.0075f, 0.027f};
  for (int i = 0; i < FrameDurationPredictor::kCategoryCount; ++i) {
    EXPECT_NEAR(budget.Remaining(i), own[i], kTolerance) << i;
    EXPECT_NEAR(budget.PoolShare(i), shares[i], kTolerance) << i;
  }
  EXPECT_NEAR(budget.Pool(), 0.03f, kTolerance);
  // What is available is the own part plus the smaller of share and pool: 0.006 + 0.027.
  EXPECT_NEAR(budget.Available(3), 0.033f, kTolerance);
  // The pool caps a share larger than what is left of it.
  budget.Spend(0, 0.02f);
  EXPECT_NEAR(budget.Pool(), 0.015f, kTolerance);
  EXPECT_NEAR(budget.Available(3), 0.006f + 0.015f, kTolerance);
  // Categories run from 0 to 6; an index outside them gets no time.
  EXPECT_EQ(budget.Available(7), 0.0f);
  EXPECT_EQ(budget.Available(-1), 0.0f);
}

TEST_F(FrameBudgetTest, SpendingTakesTheOwnPartFirstThenThePoolAndTheShare) {
  budget.Reset(0.05f);
  budget.Spend(3, 0.001f);
  EXPECT_NEAR(budget.Remaining(3), 0.005f, kTolerance);
  EXPECT_NEAR(budget.Pool(), 0.03f, kTolerance);

  budget.Reset(0.05f);
  // The own part covers 0.006, and the remaining 0.004 comes off both the pool and this category's
  // share. Other shares stay as they were.
  budget.Spend(3, 0.01f);
  EXPECT_EQ(budget.Remaining(3), 0.0f);
  EXPECT_NEAR(budget.Pool(), 0.026f, kTolerance);
  EXPECT_NEAR(budget.PoolShare(3), 0.023f, kTolerance);
  EXPECT_NEAR(budget.PoolShare(2), 0.027f, kTolerance);

  // Spending far more than is left stops at zero instead of going negative.
  budget.Spend(3, 1.0f);
  EXPECT_EQ(budget.Pool(), 0.0f);
  EXPECT_EQ(budget.PoolShare(3), 0.0f);
  EXPECT_EQ(budget.Available(2), budget.Remaining(2));
}

TEST_F(FrameBudgetTest, GivingBackFeedsThePoolAndEveryShare) {
  budget.Reset(0.05f);
  // The second argument is what the category keeps. Keeping nothing moves its 0.008 into the pool,
  // and each share grows by 0.9 of that, 0.0072.
  budget.GiveBack(6, 0.0f);
  EXPECT_EQ(budget.Remaining(6), 0.0f);
  EXPECT_NEAR(budget.Pool(), 0.038f, kTolerance);
  EXPECT_NEAR(budget.PoolShare(0), 0.024f + 0.0072f, kTolerance);
  EXPECT_NEAR(budget.PoolShare(5), 0.0075f + 0.0072f, kTolerance);
  // Keeping more than is left gives nothing back.
  budget.GiveBack(2, 0.01f);
  EXPECT_NEAR(budget.Pool(), 0.038f, kTolerance);
  EXPECT_NEAR(budget.Remaining(2), 0.01f, kTolerance);
}

TEST_F(FrameBudgetTest, OnlyTheOutermostScopeChargesItsCategory) {
  budget.Reset(0.05f);
  {
    // The outer scope is charged for the whole 0.003, including the inner 0.001, so no time is
    // counted twice.
    FrameBudgetScope outer(budget, 0);
    EXPECT_EQ(budget.CurrentScope(), &outer);
    Advance(0.002);
    {
      FrameBudgetScope inner(budget, 3);
      EXPECT_EQ(budget.CurrentScope(), &inner);
      Advance(0.001);
    }
    EXPECT_EQ(budget.CurrentScope(), &outer);
    EXPECT_NEAR(budget.Remaining(3), 0.006f, kTolerance);
  }
  EXPECT_EQ(budget.CurrentScope(), nullptr);
  EXPECT_NEAR(budget.Remaining(0), 0.002f, kTolerance);
  EXPECT_NEAR(budget.Spent(0), 0.003f, kTolerance);

  {
    // A scope that charges nothing is still the outermost one, so the scope for category 2 inside
    // it is not charged either.
    FrameBudgetScope nothing(budget, FrameBudgetScope::kChargeNothing);
    Advance(0.004);
    FrameBudgetScope unopened;
    EXPECT_EQ(unopened.Category(), FrameBudgetScope::kNeverOpened);
    // Closing a scope that was never opened must leave the current scope in place.
    unopened.Close();
    EXPECT_EQ(budget.CurrentScope(), &nothing);
    {
      FrameBudgetScope inner(budget, 2);
      Advance(0.001);
    }
  }
  EXPECT_NEAR(budget.Remaining(2), 0.008f, kTolerance);
  EXPECT_NEAR(budget.SpentTotal(), 0.003f, kTolerance);
}

TEST_F(FrameBudgetTest, WhatWasChargedSinceTheResetIsTheSpentTotal) {
  budget.Reset(0.05f);
  budget.Spend(3, 0.004f);
  budget.Spend(6, 0.01f);
  {
    FrameBudgetScope scope(budget, 2);
    Advance(0.005);
  }
  EXPECT_NEAR(budget.SpentTotal(), 0.019f, kTolerance);
  // Spend charges time without moving the clock, so only the scope's 0.005 has elapsed while 0.019
  // was charged.
  EXPECT_NEAR(budget.Elapsed(), 0.005f, kTolerance);
  // The world's next budget sees the time the categories did not charge.
  Advance(0.01);
  EXPECT_NEAR(budget.Elapsed() - budget.SpentTotal(), -0.004f, kTolerance);
  budget.Reset(0.05f);
  EXPECT_EQ(budget.SpentTotal(), 0.0f);
  EXPECT_EQ(budget.Elapsed(), 0.0f);
}

TEST(FrameBudgetProgramTest, TheProgramHasOneBudgetOnTheProgramClock) {
  FrameDurationPredictor& budget = GetFrameDurationPredictor();
  EXPECT_EQ(&budget, &GetFrameDurationPredictor());
  budget.Reset(0.05f);
  EXPECT_GE(budget.Elapsed(), 0.0f);
  // The real clock runs here, so the upper bound is wide and only rules out a wrong unit or
  // starting point.
  EXPECT_LT(budget.Elapsed(), 5.0f);
}

}  // namespace
