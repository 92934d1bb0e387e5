// Target aggregation: one candidate is one report, sides never mix while
// their types are known, related types share their nearest common type,
// and candidates far apart in place split.

#include "unitai/kb/kb_target_aggregation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "entities/entity_ai_type.h"
#include "tests/vehicles/vehicle_fixtures.h"

namespace kb_target_aggregation_test {
namespace {

using vehicles_test::VehicleTest;

// Feeds made-up target candidates to the aggregation and checks how they are grouped into reports.
// The fixture adds a small type tree, with Medic and Sniper under Soldier, and builds the
// candidates from it. A group splits when its parts score better than the whole, so the tests vary
// side, type, place and number to move that score. A report refers to its members by their index
// in the input.
class KBTargetAggregationTest : public VehicleTest {
 protected:
  KBTargetAggregationTest() {
    UseVehicles(" class Soldier : PersonBase {}; class Medic : Soldier {}; class Sniper : Soldier {};");
  }
  const EntityAIType* Type(const char* name) { return PlainType(name); }

  KBTargetCandidate Candidate(int32_t side, const char* type, float x, float z, float accuracy = 1.0f) {
    KBTargetCandidate candidate;
    candidate.side = side;
    // No name gives a candidate of unknown type. Types are compared as pointers below, so a name
    // has to lead to the same type object again.
    candidate.type = type != nullptr ? Type(type) : nullptr;
    candidate.position = Vector3(x, 0.0f, z);
    candidate.accuracy = accuracy;
    return candidate;
  }
};

TEST_F(KBTargetAggregationTest, OneCandidateIsOneReportAndMixedSidesAlwaysSplit) {
  const std::vector<KBTargetAggregation> one = AggregateTargets({Candidate(0, "Medic", 10.0f, 20.0f)});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].members.size(), 1u);
  EXPECT_EQ(one[0].type, Type("Medic"));
  EXPECT_GT(KBAggregationScore(one[0]), 0.0f);

  const std::vector<KBTargetAggregation> sides =
      AggregateTargets({Candidate(0, "Medic", 0.0f, 0.0f), Candidate(1, "Medic", 1.0f, 0.0f)});
  ASSERT_EQ(sides.size(), 2u) << "a mixed pair scores 0, each alone more";
  EXPECT_NE(sides[0].side, sides[1].side);

  // With no types a split gains nothing over a score of 0. The pair stays one report, and its side
  // is 4, which is neither member's.
  const std::vector<KBTargetAggregation> untyped =
      AggregateTargets({Candidate(0, nullptr, 0.0f, 0.0f), Candidate(1, nullptr, 1.0f, 0.0f)});
  ASSERT_EQ(untyped.size(), 1u) << "without types every score is 0: they stay together";
  EXPECT_EQ(untyped[0].side, 4);
  EXPECT_EQ(untyped[0].type, nullptr);
  EXPECT_TRUE(AggregateTargets({}).empty());
}

TEST_F(KBTargetAggregationTest, RelatedTypesShareTheirCommonTypeAndTheSphereGrowsRoundThem) {
  // Places 0 and 10 on x give a sphere with its centre at 5 and a radius of 5. The accuracy is the
  // better of the two, 0.9, not their mean of 0.7.
  const std::vector<KBTargetAggregation> close =
      AggregateTargets({Candidate(1, "Medic", 0.0f, 0.0f, 0.5f), Candidate(1, "Sniper", 10.0f, 0.0f, 0.9f)});
  ASSERT_EQ(close.size(), 1u);
  EXPECT_EQ(close[0].type, Type("Soldier"));
  EXPECT_FLOAT_EQ(close[0].radius, 5.0f);
  EXPECT_FLOAT_EQ(close[0].centre.x, 5.0f);
  EXPECT_FLOAT_EQ(close[0].bestAccuracy, 0.9f);

  // Medic and Sniper each stand one step below their common type Soldier, which gives 1. A missing
  // type counts as 10.
  EXPECT_EQ(KBTypeDistance(Type("Medic"), Type("Sniper")), 1);
  EXPECT_EQ(KBTypeDistance(Type("Medic"), Type("Soldier")), 0) << "one derives from the other";
  EXPECT_EQ(KBTypeDistance(Type("Medic"), nullptr), 10);

  // Two groups a long way apart become two reports, the most accurate first.
  const std::vector<KBTargetAggregation> apart = AggregateTargets(
      {Candidate(1, "Medic", 0.0f, 0.0f, 0.2f), Candidate(1, "Medic", 2.0f, 0.0f, 0.2f),
       Candidate(1, "Medic", 5000.0f, 0.0f, 0.8f), Candidate(1, "Medic", 5002.0f, 0.0f, 0.1f)});
  // Candidates 0 and 1 lie about 5000 from 2 and 3. The report with accuracy 0.8 comes first
  // although its members stand later in the input.
  ASSERT_EQ(apart.size(), 2u);
  EXPECT_FLOAT_EQ(apart[0].bestAccuracy, 0.8f);
  EXPECT_EQ(apart[0].members, (std::vector<int32_t>{3, 2})) << "the later seed first";
  EXPECT_EQ(apart[1].members, (std::vector<int32_t>{0, 1}));
}

TEST_F(KBTargetAggregationTest, OnlyTheFirstCandidatesWithinTheCapAreAggregated) {
  std::vector<KBTargetCandidate> many;
  for (size_t i = 0; i < kMaxAggregatedCandidates + 40; ++i) {
    // The sides alternate and the places repeat over seven spots from 0 to 1800, so the candidates
    // fall into several reports and the sum below has to run over them.
    many.push_back(Candidate(static_cast<int32_t>(i % 2), "Medic", static_cast<float>(i % 7) * 300.0f, 0.0f));
  }
  size_t members = 0;
  // Starts at -1, which is no index. The sum shows how many candidates were taken, and the highest
  // index that none came from beyond the cap.
  int32_t highest = -1;
  for (const KBTargetAggregation& aggregation : AggregateTargets(many)) {
    members += aggregation.members.size();
    for (const int32_t index : aggregation.members) highest = std::max(highest, index);
  }
  EXPECT_EQ(members, kMaxAggregatedCandidates);
  EXPECT_EQ(highest, static_cast<int32_t>(kMaxAggregatedCandidates) - 1);
}

}  // namespace
}  // namespace kb_target_aggregation_test
