// A vehicle model's missile proxies: each magazine of a guided missile
// fills its type's count of proxies after those of the magazines before it
// in the same run, an empty proxy for each round fired, and a magazine of
// anything else, or whose missile has no model, fills none.

#include "vehicles/transport/magazine_proxies.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/lod_shape.h"

namespace {

struct Offered {
  MissileMagazineFacts facts;
  bool gunners;
};

// The answer of a query of the proxy over the magazines in order: the
// model shown, null for an empty proxy or none filled.
const LODShape* Query(int32_t index, const std::vector<Offered>& magazines, bool* answered = nullptr) {
  MissileProxyLookup lookup(index);
  for (const Offered& magazine : magazines) {
    if (lookup.Offer(magazine.facts, magazine.gunners)) break;
  }
  if (answered != nullptr) *answered = lookup.Answered();
  return lookup.Shown();
}

TEST(MagazineProxyRanges, MagazinesOfOneMissileAddUpTheirRunAndOthersJoinNone) {
  MagazineProxyRanges ranges;
  const MissileMagazineFacts missile{true, 0, 4, 4, nullptr};
  EXPECT_EQ(ranges.Add(missile), 4);
  EXPECT_EQ(ranges.Add(missile), 8) << "the second adds its count to the same run";
  EXPECT_EQ(ranges.Add(MissileMagazineFacts{true, 10, 2, 2, nullptr}), 2) << "another run";
  EXPECT_FALSE(ranges.Add(MissileMagazineFacts{false, 0, 4, 4, nullptr})) << "no guided missile";
  EXPECT_FALSE(ranges.Add(MissileMagazineFacts{true, -1, 4, 4, nullptr})) << "a first proxy below 0";
  EXPECT_EQ(ranges.Add(missile), 12);
}

TEST(MissileProxyLookup, TwoMagazinesOfFourFillTheirProxiesInTurnAndAFiredRoundLeavesOneEmpty) {
  LODShape model;
  const LODShape* const shown = &model;
  // The first magazine has fired one of its four; the second is full.
  const std::vector<Offered> own = {{{true, 0, 4, 3, shown}, false}, {{true, 0, 4, 4, shown}, false}};
  struct ProxyCase {
    int32_t index;
    const LODShape* answer;
  };
  for (const ProxyCase& c : {ProxyCase{0, shown}, ProxyCase{3, shown}, ProxyCase{4, nullptr}, ProxyCase{5, shown},
                             ProxyCase{8, shown}}) {
    SCOPED_TRACE(c.index);
    bool answered = false;
    EXPECT_EQ(Query(c.index, own, &answered), c.answer);
    EXPECT_TRUE(answered);
  }
  bool answered = true;
  EXPECT_EQ(Query(9, own, &answered), nullptr);
  EXPECT_FALSE(answered) << "beyond every run no magazine answers";
}

TEST(MissileProxyLookup, AGunnersMagazineAnswersOnlyFromItsRunsStartAndAMissileWithoutModelNothing) {
  LODShape model;
  const LODShape* const shown = &model;
  // Two missiles from proxy 2 on.
  const MissileMagazineFacts fromTwo{true, 2, 2, 2, shown};
  EXPECT_EQ(Query(1, {{fromTwo, true}}), nullptr) << "before the gunner's run";
  EXPECT_EQ(Query(1, {{fromTwo, false}}), shown) << "the vehicle's own covers up to its end";
  EXPECT_EQ(Query(3, {{fromTwo, true}}), shown);
  // A magazine whose missile has no model is passed over for the next.
  const MissileMagazineFacts modelless{true, 0, 4, 4, nullptr};
  EXPECT_EQ(Query(2, {{modelless, false}, {{true, 0, 4, 4, shown}, false}}), shown);
}

}  // namespace
