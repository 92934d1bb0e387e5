/*
 * Checks packed normals and UV pairs, arrays that hold one value for many elements, the vertex
 * table built on them, and the engine link that the table calls. The tests climb from bit layouts
 * to whole-table work such as merging, bounds, hints, copies and memory counts. In the UV tests
 * InitRange returns a scale, which is passed on to the later Append and Encode calls. The engine
 * link is shared by the whole process, so the test that installs its own puts the previous one
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/model_engine_link.h"
#include "models/vertex_encodings.h"
#include "models/vertex_table.h"

namespace {

// One step of a stored field, since a component of 1 maps to 511 steps.
constexpr float kNormalStep = 1.0f / 511.0f;

// Reads 10 bits as two's complement, with index 0 in the lowest bits. Fields from 512 up are
// negative: 513 reads as 513 - 1024 = -511.
int32_t Field(uint32_t packed, int index) {
  const uint32_t field = (packed >> (10 * index)) & 0x3FFu;
  return field >= 512 ? static_cast<int32_t>(field) - 1024 : static_cast<int32_t>(field);
}

struct NormalCase {
  Vector3 normal;
  int32_t x, y, z;  // the stored fields
};

TEST(VertexEncodingsTest, NormalsStoreTheirNegatedStepsAndClampBeyondUnitLength) {
  // A component is scaled by 511 and rounded: 0.5 gives 255.5 and is stored as -256, while -0.7071
  // gives -361.3 and is stored as 361. The fourth case must stop at 511 steps, as larger values do
  // not fit in 10 bits.
  const NormalCase cases[] = {
      {{0.0f, 0.0f, 1.0f}, 0, 0, -511},
      {{0.0f, -1.0f, 0.0f}, 0, 511, 0},
      {{1.0f, 0.0f, 0.0f}, -511, 0, 0},
      {{2.5f, -3.0f, 0.5f}, -511, 511, -256},
      {{0.5f, 0.5f, -0.7071f}, -256, -256, 361},
  };
  for (const NormalCase& c : cases) {
    const uint32_t packed = PackNormal101010(c.normal);
    // Three fields fill 30 bits. A negative z that was not masked to its 10 bits would spill into
    // these top two.
    EXPECT_EQ(packed >> 30, 0u);
    EXPECT_EQ(Field(packed, 0), c.x);
    EXPECT_EQ(Field(packed, 1), c.y);
    EXPECT_EQ(Field(packed, 2), c.z);
    const Vector3 unpacked = UnpackNormal101010(packed);
    for (int axis = 0; axis < 3; ++axis) {
      const float expected = std::fmax(-1.0f, std::fmin(1.0f, c.normal[axis]));
      EXPECT_NEAR(unpacked[axis], expected, kNormalStep) << axis;
    }
  }
  EXPECT_EQ(UnpackNormal101010(PackNormal101010({0.0f, 0.0f, 1.0f})), Vector3(0.0f, 0.0f, 1.0f));
}

// Mirroring negates x and z. The packed range of -511 to 511 is symmetric, so this loses nothing:
// 0.6 is stored as -307, becomes 307, then -307 again, and the packed words can be compared
// exactly.
TEST(VertexEncodingsTest, MirroringTwiceGivesTheInputBack) {
  const Vector3 normals[] = {{0.6f, 0.0f, -0.8f}, {0.0f, 1.0f, 0.0f}, {-0.267f, 0.534f, 0.802f}};
  for (const Vector3& normal : normals) {
    const uint32_t packed = PackNormal101010(normal);
    const uint32_t mirrored = MirrorPackedNormal(packed);
    const Vector3 turned = UnpackNormal101010(mirrored);
    EXPECT_NEAR(turned.x, -UnpackNormal101010(packed).x, kNormalStep);
    EXPECT_NEAR(turned.z, -UnpackNormal101010(packed).z, kNormalStep);
    EXPECT_EQ(MirrorPackedNormal(mirrored), packed);
  }
  Vector3 minimum(-1.0f, -2.0f, 3.0f);
  Vector3 maximum(4.0f, 5.0f, 6.0f);
  // Negating an interval reverses it, so its ends must swap too: x from -1..4 becomes -4..1 and z
  // from 3..6 becomes -6..-3. Without the swap the minimum would exceed the maximum.
  MirrorBox(minimum, maximum);
  EXPECT_EQ(minimum, Vector3(-4.0f, -2.0f, -6.0f));
  EXPECT_EQ(maximum, Vector3(1.0f, 5.0f, -3.0f));
  MirrorBox(minimum, maximum);
  EXPECT_EQ(minimum, Vector3(-1.0f, -2.0f, 3.0f));
  EXPECT_EQ(maximum, Vector3(4.0f, 5.0f, 6.0f));
}

TEST(UVSetTest, AnEmptyRangeWidensJustPastOneMillionthAndTheMinimumEncodesLowest) {
  UVSet set;
  const UVPair scale = set.InitRange({0.25f, -3.0f}, {0.25f, -3.0f});
  const float width = set.Maximum().u - set.Minimum().u;
  EXPECT_GT(width, 1e-6f);
  EXPECT_LT(width, 1.1e-6f);
  // No upper limit is checked for v, because floats near -3 lie about 2.4e-7 apart: the possible
  // widths are 0.95e-6, then 1.19e-6, with none between 1e-6 and 1.1e-6.
  EXPECT_GT(set.Maximum().v - set.Minimum().v, 1e-6f);
  EXPECT_TRUE(std::isfinite(scale.u));
  const uint32_t packed = set.Encode(scale, 0.25f, -3.0f);
  // u is in the low 16 bits and v in the high 16; the casts restore their signs.
  EXPECT_EQ(static_cast<int16_t>(packed & 0xFFFF), -32767);
  EXPECT_EQ(static_cast<int16_t>(packed >> 16), -32767);
}

TEST(UVSetTest, EncodedPairsDecodeWithinOneStepOfTheirRange) {
  UVSet set;
  const UVPair scale = set.InitRange({-1.0f, 0.0f}, {3.0f, 2.0f});
  const UVPair coordinates[] = {{-1.0f, 0.0f}, {3.0f, 2.0f}, {0.3f, 1.7f}, {2.999f, 0.001f}};
  for (const UVPair& c : coordinates) set.Append(scale, c.u, c.v);
  for (int i = 0; i < 4; ++i) {
    // Codes from -32767 to 32767 span 65534 steps, so a step is the range's width over 65534: the
    // width is 4 for u and 2 for v.
    EXPECT_NEAR(set.GetU(i), coordinates[i].u, 4.0f / 65534.0f);
    EXPECT_NEAR(set.GetV(i), coordinates[i].v, 2.0f / 65534.0f);
  }
  EXPECT_EQ(set.DecodeU(UVSet::kMinimumPair), -1.0f);
  EXPECT_EQ(set.DecodeV(UVSet::kMinimumPair), 0.0f);
  // Coordinates outside the range saturate instead of wrapping round.
  const uint32_t beyond = set.Encode(scale, 100.0f, -100.0f);
  EXPECT_EQ(static_cast<int16_t>(beyond & 0xFFFF), 32767);
  // The lower limit is -32768, one code below the -32767 that stands for the range's minimum.
  EXPECT_EQ(static_cast<int16_t>(beyond >> 16), -32768);
}

TEST(UVSetTest, SetRangeKeepsWhatEveryStoredValueDecodesTo) {
  UVSet plain;
  const UVPair scale = plain.InitRange({0.0f, 0.0f}, {1.0f, 1.0f});
  const UVPair coordinates[] = {{0.0f, 1.0f}, {0.5f, 0.25f}, {0.9f, 0.1f}};
  for (const UVPair& c : coordinates) plain.Append(scale, c.u, c.v);
  UVPair newScale;
  // The stored values are encoded anew for the new range, and the new scale comes back through the
  // first argument: a width of 4 gives 1 / 4 = 0.25.
  plain.SetRange(newScale, {-2.0f, -1.0f}, {2.0f, 3.0f});
  EXPECT_FLOAT_EQ(newScale.u, 0.25f);
  EXPECT_EQ(plain.Minimum(), (UVPair{-2.0f, -1.0f}));
  for (int i = 0; i < 3; ++i) {
    // Each value has been rounded twice, in the old range of width 1 and in the new one of width
    // 4, so the tolerance adds one step of each.
    EXPECT_NEAR(plain.GetU(i), coordinates[i].u, 4.0f / 65534.0f + 1.0f / 65534.0f);
    EXPECT_NEAR(plain.GetV(i), coordinates[i].v, 4.0f / 65534.0f + 1.0f / 65534.0f);
  }

  UVSet condensed;
  condensed.InitCondensed({0.5f, 0.75f}, 4);
  condensed.SetRange(newScale, {0.0f, 0.0f}, {1.0f, 1.0f});
  EXPECT_TRUE(condensed.Values().IsCondensed());
  EXPECT_EQ(condensed.Values().CondensedCount(), 4);
  EXPECT_NEAR(condensed.GetU(3), 0.5f, 1.0f / 65534.0f);
  EXPECT_NEAR(condensed.GetV(0), 0.75f, 1.0f / 65534.0f);
}

TEST(CondensedArrayTest, ACondensedArrayReadsEveryElementAsItsValue) {
  CondensedArray<uint32_t> array;
  array.SetCondensed(0xABCDu, 5);
  EXPECT_EQ(array.Size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(array[i], 0xABCDu);
  // A condensed array keeps one value and a count, with no storage for elements. Expand writes the
  // copies out, and neither the size nor the values read may change.
  EXPECT_EQ(array.Capacity(), 0);
  array.Expand();
  EXPECT_FALSE(array.IsCondensed());
  EXPECT_EQ(array.PlainArray().Size(), 5);
  EXPECT_EQ(array[4], 0xABCDu);
}

TEST(CondensedArrayTest, CondensingKeepsDifferingElementsAsTheyAre) {
  CondensedArray<uint32_t> uniform;
  for (int i = 0; i < 3; ++i) uniform.Add(7u);
  uniform.CondenseIfUniform();
  EXPECT_TRUE(uniform.IsCondensed());
  EXPECT_EQ(uniform.Size(), 3);
  EXPECT_EQ(uniform.PlainArray().MaxSize(), 0);

  CondensedArray<uint32_t> differing;
  differing.Add(7u);
  differing.Add(7u);
  // The differing element comes last, so a check that compared just the first pair would condense
  // the array and lose the 8.
  differing.Add(8u);
  differing.CondenseIfUniform();
  EXPECT_FALSE(differing.IsCondensed());
  EXPECT_EQ(differing[2], 8u);

  // With no element to take as the shared value, an empty array stays plain.
  CondensedArray<uint32_t> empty;
  empty.CondenseIfUniform();
  EXPECT_FALSE(empty.IsCondensed());
  EXPECT_EQ(empty.Size(), 0);
}

// The hint bits are 8 to 27. Until the hints are updated, the OR word has all of them set and the
// AND word none, which reads as "some vertex may have it, but not surely all".
TEST(VertexTableTest, ANewTableHopesForEveryHintAndPromisesNone) {
  const VertexTable table;
  EXPECT_EQ(table.OrHints(), 0x0FFFFF00u);
  EXPECT_EQ(table.AndHints(), 0u);
  EXPECT_EQ(table.VertexCount(), 0);
  EXPECT_FALSE(table.HasData());
  EXPECT_EQ(table.MemoryUsed(true), 112.0);
  EXPECT_EQ(table.SphereRadius(), 0.0f);
}

TEST(VertexTableTest, ResizeKeepsCondensedArraysCondensedWithTheNewCount) {
  VertexTable table;
  table.Resize(3);
  // This reference is used again after the second Resize, so Resize must change the arrays within
  // the same data object, not replace it.
  VertexTableData& data = *table.Data();
  data.normals.SetCondensed(PackNormal101010({0.0f, 1.0f, 0.0f}), 3);
  table.Resize(8);
  EXPECT_EQ(table.VertexCount(), 8);
  EXPECT_TRUE(data.normals.IsCondensed());
  EXPECT_EQ(data.normals.Size(), 8);
  EXPECT_EQ(data.positions.Size(), 8);
  EXPECT_EQ(data.clipFlags.Size(), 8);
  EXPECT_EQ(data.uv0.Size(), 8);
  EXPECT_EQ(UnpackNormal101010(data.normals[7]), Vector3(0.0f, 1.0f, 0.0f));
}

class MergedVertexTest : public ::testing::Test {
 protected:
  // The UV range is set before any vertex is added, because Add encodes its coordinates with the
  // scale stored here.
  MergedVertexTest() { scale = table.EnsureDataAndRange(); }

  struct Table : VertexTable {
    UVPair EnsureDataAndRange() {
      EnsureData();
      return Data()->uv0.InitRange({0.0f, 0.0f}, {1.0f, 1.0f});
    }
  };

  // Normal, clip flags and UV stay fixed, so position, map, point and tolerances decide the
  // outcome. The result is the index of the vertex, whether reused or new.
  int32_t Add(const Vector3& position, AutoArray<uint16_t>* map, int32_t point, float positionTolerance,
              float normalTolerance) {
    return table.AddVertexMerged(position, {0.0f, 1.0f, 0.0f}, 0x100, scale, 0.5f, 0.5f, map, point,
                                 positionTolerance, normalTolerance, nullptr, {});
  }

  Table table;
  UVPair scale;
};

TEST_F(MergedVertexTest, EqualVerticesMergeOnlyWhenBothTolerancesAreSet) {
  const Vector3 position(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(Add(position, nullptr, 0, 0.01f, 0.01f), 0);
  EXPECT_EQ(Add(position, nullptr, 0, 0.01f, 0.01f), 0);
  EXPECT_EQ(Add({1.005f, 2.0f, 3.0f}, nullptr, 0, 0.01f, 0.01f), 0);
  // A zero in either tolerance turns merging off, so these identical vertices take new slots 1 and
  // 2. Before them, 1.005 was within 0.01 of vertex 0 and reused it.
  EXPECT_EQ(Add(position, nullptr, 0, 0.0f, 0.01f), 1);
  EXPECT_EQ(Add(position, nullptr, 0, 0.01f, 0.0f), 2);
  EXPECT_EQ(Add({1.1f, 2.0f, 3.0f}, nullptr, 0, 0.01f, 0.01f), 3);
  EXPECT_EQ(table.VertexCount(), 4);
  // A different clip flag word never merges.
  EXPECT_EQ(table.AddVertexMerged(position, {0.0f, 1.0f, 0.0f}, 0x200, scale, 0.5f, 0.5f, nullptr, 0, 0.01f,
                                  0.01f, nullptr, {}),
            4);
}

TEST_F(MergedVertexTest, APointBeyondTheTableGrowsEveryArrayAndTheMapToIt) {
  AutoArray<uint16_t> map;
  EXPECT_EQ(Add({0.0f, 0.0f, 0.0f}, &map, 0, 0.01f, 0.01f), 0);
  // The call returns the index but does not enter it in the map; the caller must. Below, map[4]
  // still reads 0xFFFF, the mark of a free slot, after its vertex was added.
  map[0] = 0;
  EXPECT_EQ(Add({5.0f, 0.0f, 0.0f}, &map, 4, 0.01f, 0.01f), 4);
  const VertexTableData& data = *table.Data();
  EXPECT_EQ(table.VertexCount(), 5);
  EXPECT_EQ(data.positions.Size(), 5);
  EXPECT_EQ(data.normals.Size(), 5);
  EXPECT_EQ(data.uv0.Size(), 5);
  EXPECT_EQ(data.clipFlags.Size(), 5);
  ASSERT_EQ(map.Size(), 5);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(map[i], 0xFFFF) << i;
  EXPECT_EQ(data.positions[4], Vector3(5.0f, 0.0f, 0.0f));

  // The free slot of point 2 takes its vertex in place.
  EXPECT_EQ(Add({2.0f, 0.0f, 0.0f}, &map, 2, 0.01f, 0.01f), 2);
  map[2] = 2;
  EXPECT_EQ(data.positions[2], Vector3(2.0f, 0.0f, 0.0f));
  // A vertex of another point never merges with point 2's, even when equal.
  map[4] = 4;
  // Slot 4 belongs to point 4 but holds (5, 0, 0), which does not match, so the vertex goes to the
  // end of the table at index 5.
  EXPECT_EQ(Add({2.0f, 0.0f, 0.0f}, &map, 4, 0.01f, 0.01f), 5);
  EXPECT_EQ(Add({2.0f, 0.0f, 0.0f}, &map, 2, 0.01f, 0.01f), 2);
}

TEST(VertexTableTest, BoundsEnclosePositionsFromTheBoxCentre) {
  VertexTable table;
  const UVPair scale{1.0f, 1.0f};
  table.AppendVertex({-1.0f, 0.0f, 0.0f}, {0, 1, 0}, 0, scale, 0, 0);
  table.AppendVertex({3.0f, 2.0f, 0.0f}, {0, 1, 0}, 0, scale, 0, 0);
  table.AppendVertex({1.0f, 1.0f, 4.0f}, {0, 1, 0}, 0, scale, 0, 0);
  table.RecalculateBounds();
  EXPECT_EQ(table.BoxMinimum(), Vector3(-1.0f, 0.0f, 0.0f));
  EXPECT_EQ(table.BoxMaximum(), Vector3(3.0f, 2.0f, 4.0f));
  EXPECT_EQ(table.SphereCenter(), Vector3(1.0f, 1.0f, 2.0f));
  // The first vertex lies (-2, -1, -2) from the centre, and the square root of 4 + 1 + 4 is 3.
  EXPECT_FLOAT_EQ(table.SphereRadius(), 3.0f);

  VertexTable empty;
  // The box is filled first to show that recalculating an empty table clears old bounds.
  empty.SetBox({1, 1, 1}, {2, 2, 2});
  empty.RecalculateBounds();
  EXPECT_EQ(empty.BoxMaximum(), Vector3());
  EXPECT_EQ(empty.SphereRadius(), 0.0f);
}

TEST(VertexTableTest, HintsAndClipMasksKeepOnlyTheHintBits) {
  VertexTable table;
  const UVPair scale{1.0f, 1.0f};
  table.AppendVertex({}, {0, 1, 0}, 0xF0000301u, scale, 0, 0);
  table.AppendVertex({}, {0, 1, 0}, 0x00000502u, scale, 0, 0);
  table.UpdateHints();
  // The words combine to 0xF0000703 by OR and 0x100 by AND. The mask 0x0FFFFF00 then drops the top
  // four bits and the low byte.
  EXPECT_EQ(table.OrHints(), 0x00000700u);
  EXPECT_EQ(table.AndHints(), 0x00000100u);

  // Stored words and hints change together, with no call to UpdateHints. Bits outside the hint
  // range stay in the words: 0xF0000301 becomes 0xF0000201.
  table.AndClipFlags(~0x100u);
  EXPECT_EQ(table.OrHints(), 0x00000600u);
  EXPECT_EQ(table.AndHints(), 0u);
  EXPECT_EQ(table.Data()->clipFlags[0], 0xF0000201u);
  EXPECT_EQ(table.Data()->clipFlags[1], 0x00000402u);

  table.OrClipFlags(0x30000800u);
  EXPECT_EQ(table.OrHints(), 0x00000E00u);
  EXPECT_EQ(table.AndHints(), 0x00000800u);
  EXPECT_EQ(table.Data()->clipFlags[1], 0x30000C02u);

  VertexTable condensed;
  condensed.Resize(4);
  condensed.Data()->clipFlags.SetCondensed(0x1200u, 4);
  condensed.UpdateHints();
  EXPECT_EQ(condensed.OrHints(), 0x1200u);
  EXPECT_EQ(condensed.AndHints(), 0x1200u);
  // The shared value is changed once, without expanding: 0x1200 | 0x4000 = 0x5200.
  condensed.OrClipFlags(0x40u << 8);
  EXPECT_TRUE(condensed.Data()->clipFlags.IsCondensed());
  EXPECT_EQ(condensed.Data()->clipFlags.CondensedValue(), 0x5200u);

  // With data but no vertices, OR over nothing gives 0 and AND over nothing leaves every hint bit
  // set, the reverse of a new table. A set AND bit therefore does not prove that a vertex exists.
  VertexTable none;
  none.EnsureData();
  none.UpdateHints();
  EXPECT_EQ(none.OrHints(), 0u);
  EXPECT_EQ(none.AndHints(), 0x0FFFFF00u);
}

TEST(VertexTableTest, ACopyTakesTheOptionalArraysOnlyWhenAsked) {
  VertexTable source;
  const UVPair scale{1.0f, 1.0f};
  source.AppendVertexWithExtra({1, 2, 3}, {0, 1, 0}, 0x100, scale, 0, 0, nullptr, {5u, 6u});
  source.Data()->uv1.InitCondensed({0.0f, 0.0f}, 1);
  source.Data()->boneRecords.Add(VertexBoneRecord{});
  source.Data()->records32.Add(VertexRecord32{});
  source.RecalculateBounds();
  source.UpdateHints();

  const VertexTable bare(source, false, false);
  ASSERT_TRUE(bare.HasData());
  // The copy must own its data, or a change to one table would show in the other.
  EXPECT_NE(bare.Data(), source.Data());
  EXPECT_EQ(bare.Data()->positions[0], Vector3(1, 2, 3));
  EXPECT_TRUE(bare.Data()->tangentPairs.Empty());
  EXPECT_EQ(bare.Data()->uv1.Size(), 0);
  EXPECT_TRUE(bare.Data()->boneRecords.Empty());
  EXPECT_EQ(bare.SphereCenter(), source.SphereCenter());
  EXPECT_EQ(bare.AndHints(), source.AndHints());

  const VertexTable full(source, true, true);
  EXPECT_EQ(full.Data()->tangentPairs.Size(), 1);
  EXPECT_EQ(full.Data()->uv1.Size(), 1);
  EXPECT_EQ(full.Data()->boneRecords.Size(), 1);
  EXPECT_EQ(full.Data()->records32.Size(), 1);
  EXPECT_EQ(full.BoneRecordAt(0).boneMapIndex, 255);

  const VertexTable empty;
  const VertexTable emptyCopy(empty, true, true);
  EXPECT_FALSE(emptyCopy.HasData());
}

TEST(VertexTableTest, DataMemoryCountsEveryArraysCapacity) {
  VertexTable table;
  table.EnsureData();
  VertexTableData& data = *table.Data();
  data.positions.Realloc(10);
  data.normals.PlainArray().Realloc(10);
  // Ten condensed flags take no element storage, so the expected sum has no term for them.
  data.clipFlags.SetCondensed(0u, 10);
  data.tangentPairs.Realloc(2);
  data.vertexBytes.Realloc(3);
  data.uv0.Values().PlainArray().Realloc(10);
  data.boneRecords.Realloc(1);
  data.records32.Realloc(1);
  data.extraRecords.Realloc(50);
  // Extra records and the second UV set are not counted; UV values weigh 8.
  const double expected = 320.0 + 12.0 * data.positions.MaxSize() + 4.0 * data.normals.Capacity() +
                          8.0 * data.tangentPairs.MaxSize() + 1.0 * data.vertexBytes.MaxSize() +
                          8.0 * data.uv0.Values().Capacity() + 12.0 * data.boneRecords.MaxSize() +
                          32.0 * data.records32.MaxSize();
  EXPECT_EQ(data.MemoryUsed(), expected);
  // Realloc may reserve more than asked, which is why the sum uses the actual capacities.
  EXPECT_GE(data.positions.MaxSize(), 10);
  EXPECT_EQ(table.MemoryUsed(true), 112.0 + data.MemoryUsed());
  EXPECT_EQ(table.MemoryUsed(false), 112.0);
  table.ReleaseData();
  EXPECT_EQ(table.VertexCount(), 0);
  EXPECT_EQ(table.DataMemoryUsed(), 0.0);
}

TEST(ModelEngineLinkTest, TheServersEngineRefusesOnlyTheWaterAndPointShaders) {
  ModelEngineLink& link = GetModelEngineLink();
  for (int32_t shader = 0; shader < 40; ++shader) {
    const bool refused = shader == 7 || shader == 8 || shader == 10 || shader == 21 || shader == 30;
    EXPECT_EQ(link.IsVertexShaderSupported(shader), !refused) << shader;
  }
  EXPECT_FALSE(link.KeepsEveryLevelResident());
  EXPECT_FALSE(link.CanUseShadowBuffer(3));
  EXPECT_FALSE(link.CanUseShadowVolume(3));
  EXPECT_EQ(link.MaterialEngineFlags(nullptr), 0u);
}

TEST(ModelEngineLinkTest, ReleasingAVertexBufferDetachesItAndAsksTheInstalledEngine) {
  struct Buffer final : EngineVertexBuffer {
    void DetachFromTable(const VertexTable&) override { ++detached; }
    int detached = 0;
  };
  struct Engine final : ModelEngineLink {
    void ReleaseVertexBuffer(EngineVertexBuffer*) override { ++released; }
    int released = 0;
  };
  Engine engine;
  ModelEngineLink* const previous = InstallModelEngineLink(&engine);
  const Ref<Buffer> buffer = new Buffer;
  {
    // The inner scope destroys the table while the test's engine is still installed. Its
    // destructor detaches the buffer a second time but does not ask the engine, hence two
    // detachments and one release.
    VertexTable table;
    table.SetVertexBuffer(buffer.Get());
    table.ReleaseVertexBuffer(true);
    EXPECT_EQ(table.VertexBuffer(), nullptr);
    table.SetVertexBuffer(buffer.Get());
  }
  // The engine lives on this function's stack, so it must be uninstalled before the function
  // returns.
  InstallModelEngineLink(previous);
  EXPECT_EQ(buffer->detached, 2);
  EXPECT_EQ(engine.released, 1);
  // Just the test's own reference is left, so the table has given back any it took.
  EXPECT_EQ(buffer->RefCounter(), 1);
}

}  // namespace
