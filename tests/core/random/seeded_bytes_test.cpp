/*
 * Checks the seeded byte generator and the rolling hash against models written out here.
 * OracleBytes rebuilds the expected bytes from the C library's generator, and Fold restates the
 * hash arithmetic byte by byte. The hash tests join the two: the text is folded first, then the
 * seeded bytes that AsText turned into a string. Both h and m carry over from one run to the next,
 * so the order of the runs matters.
 */
#include "core/random/seeded_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "core/random/integer_hash.h"

namespace {

// The bytes from the C library's congruential generator (an 8-byte state),
// started at the interleaved seeds.
SeededByteArray OracleBytes(int32_t seed1, int32_t seed2) {
  char oracleState[8] = {};
  // initstate_r needs the structure zeroed first, because it looks at the old state pointer in it.
  random_data oracle{};
  initstate_r(1, oracleState, sizeof oracleState, &oracle);
  srandom_r(static_cast<unsigned>(InterleaveBits(seed1, seed2)), &oracle);
  SeededByteArray bytes;
  for (uint8_t& byte : bytes) {
    int32_t state = 0;
    random_r(&oracle, &state);
    // The 31-bit result is scaled to 0..1 and then to -0.5..254.5. Ties round to even, so the ends
    // give 0 and 254, and 255 never occurs.
    byte =
        static_cast<uint8_t>(std::nearbyint(static_cast<float>(state * 0x1p-31) * 255.0f - 0.5f));
  }
  return bytes;
}

TEST(SeededBytes, FollowTheCongruentialGeneratorFromTheInterleavedSeeds) {
  const int32_t seeds[][2] = {{1, 2}, {17, 40}, {63, 63}, {-7, 1000}};
  for (const auto& s : seeds) {
    SCOPED_TRACE(testing::Message() << s[0] << " " << s[1]);
    const SeededByteArray bytes = SeededBytes(s[0], s[1]);
    EXPECT_EQ(bytes, OracleBytes(s[0], s[1]));
    for (const uint8_t byte : bytes) EXPECT_LE(byte, 254);
    EXPECT_EQ(SeededBytes(s[0], s[1]), bytes);
  }
  // Only the low six bits of each seed count.
  EXPECT_EQ(SeededBytes(1, 2), SeededBytes(65, 130));
  EXPECT_NE(SeededBytes(1, 2), SeededBytes(2, 1));
}

// Reference fold: h = n + h * m, m *= K, then per signed byte h = b + m * h, m *= K.
RollingHash Fold(RollingHash state, const std::string& run) {
  // The length is folded with the old m; m may only be multiplied afterwards.
  state.h = static_cast<uint32_t>(run.size()) + state.h * state.m;
  state.m *= kRollingHashMultiplier;
  for (const char c : run) {
    state.h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))) +
              state.m * state.h;
    state.m *= kRollingHashMultiplier;
  }
  return state;
}

std::string AsText(const SeededByteArray& bytes) {
  // The iterator pair keeps zero bytes, so the run has the array's full length.
  return {bytes.begin(), bytes.end()};
}

TEST(RollingHash, FoldsTheTextThenTheSeededBytesAsTwoRuns) {
  const RollingHash start{0x12345678u, 0x9ABCDEF1u};
  const std::string text = "key\xFF\x80";  // high bytes count as negative
  RollingHash hash = start;
  hash.AddSeededBytes(3, 9, text.c_str(), static_cast<int>(text.size()));
  const RollingHash expected = Fold(Fold(start, text), AsText(SeededBytes(3, 9)));
  EXPECT_EQ(hash.h, expected.h);
  EXPECT_EQ(hash.m, expected.m);

  // A hand-checked case: one run of the single byte -1 from {0, 1}.
  RollingHash single{0, 1};
  // The length step gives h = 1 + 0 * 1 = 1 and m = K; the byte step then gives h = -1 + K * 1.
  single.AddRun("\xFF", 1);
  EXPECT_EQ(single.h, 1u * kRollingHashMultiplier - 1u);
  EXPECT_EQ(single.m, kRollingHashMultiplier * kRollingHashMultiplier);
}

TEST(RollingHash, AMissingOrEmptyTextFoldsOnlyTheSeededBytes) {
  // Folding an empty run would still change the state: h would become 0 + 7 * 11 = 77 and m would
  // be multiplied. Equality therefore shows that the text's run is left out entirely, length step
  // included.
  const RollingHash start{7, 11};
  const RollingHash seededOnly = Fold(start, AsText(SeededBytes(5, 6)));
  for (const auto& [text, count] :
       {std::pair<const char*, int>{nullptr, 4}, {"abcd", 0}, {"abcd", -3}}) {
    RollingHash hash = start;
    hash.AddSeededBytes(5, 6, text, count);
    EXPECT_EQ(hash.h, seededOnly.h);
    EXPECT_EQ(hash.m, seededOnly.m);
  }
}

TEST(RollingHash, SeedsAndTextsChangeTheResult) {
  std::set<uint32_t> results;
  for (const auto& [seed1, seed2, text] :
       {std::tuple{1, 2, "a"}, {2, 1, "a"}, {1, 2, "b"}, {1, 3, "a"}, {1, 2, "ab"}}) {
    RollingHash hash{1, 1};
    hash.AddSeededBytes(seed1, seed2, text, static_cast<int>(std::string(text).size()));
    results.insert(hash.h);
  }
  EXPECT_EQ(results.size(), 5u);
}

}  // namespace
