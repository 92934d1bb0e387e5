/*
 * Checks how the level reader treats the tagged section of a source level. Tests typically start
 * from TwoFaces, attach selections, properties, masses, phases or raw tag bytes, and hand the
 * result to the fixture's Read, which loads it into a new Shape. Three signals tell the outcomes
 * apart: the returned resolution, hasLoadWarnings and the recorded log texts. The log and the
 * masses array outlive a single Read, so a test that reads twice clears the one it checks again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "models/source/source_level.h"
#include "tests/models/source/source_level_fixture.h"

namespace {

using namespace source_test;
using model_builder::SourceTag;
using model_builder::SourceTagHeader;

// Four points, two faces: (0, 1, 2) and (1, 2, 3).
SourceLevel TwoFaces() {
  SourceLevel level = Points(4);
  level.faces = {Face({0, 1, 2}), Face({1, 2, 3})};
  // Read returns this value when the level loads in full, so the tests compare its result with
  // 1.0f.
  level.resolution = 1.0f;
  return level;
}

// Packs the values as raw four-byte data in machine order, so a test can give a raw tag a payload
// of whatever length it needs, right or wrong.
std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (const float value : values) out.append(reinterpret_cast<const char*>(&value), 4);
  return out;
}

std::string Ints(std::initializer_list<int32_t> values) {
  std::string out;
  for (const int32_t value : values) out.append(reinterpret_cast<const char*>(&value), 4);
  return out;
}

// A leading byte of 1 announces a zero-terminated name followed by the size, here 1 + 3 + 1 + 4 =
// 9 bytes for "abc". A header that starts with the name itself, as SourceTagHeader writes it, has
// a fixed length of 68 bytes.
TEST(TagHeaderTest, TheFirstByteChoosesTheLongOrTheShortForm) {
  struct Case {
    std::string bytes;
    const char* name;
    int32_t size;
  };
  std::string shortForm = SourceTagHeader("#Mass#", 12);
  // The zero byte is added as its own one-character string because a literal converted to
  // std::string ends at its first zero.
  std::string longForm = std::string("\1") + "abc" + std::string(1, '\0') + Ints({7});
  const Case cases[] = {{shortForm, "#Mass#", 12}, {longForm, "abc", 7}};
  for (const Case& c : cases) {
    QIStrStream in(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    RString name;
    int32_t size = 0;
    ASSERT_TRUE(ReadTagHeader(in, name, size)) << c.name;
    EXPECT_STREQ(name.CStr(), c.name);
    EXPECT_EQ(size, c.size);
  }
  EXPECT_EQ(shortForm.size(), 68u);
  // 66 bytes keep the name but only two of the four size bytes, so the read has to fail. The name
  // preset to "x" shows that a failed read empties it.
  const std::string cut = shortForm.substr(0, 66);
  QIStrStream in(cut.data(), static_cast<int32_t>(cut.size()));
  RString name("x");
  int32_t size = 0;
  EXPECT_FALSE(ReadTagHeader(in, name, size));
  EXPECT_TRUE(name.IsEmpty());
}

// A selection payload holds one byte per point, then one per face. A point byte b becomes the
// weight 256 - b, so 1 gives 255 and 0x80 stays 0x80, while 0 leaves the point out. A face byte of
// 1 selects the face, so {0, 1} names face 1.
TEST_F(SourceLevelTest, SelectionsTakeNegatedPointBytesAndTheFacesNamed) {
  SourceLevel source = TwoFaces();
  source.selections.push_back({"door", {1, 0x80, 0, 0}, {0, 1}});
  // 70 characters exceed the 64 that a 68-byte header leaves beside its size, so this name needs
  // the long form.
  source.selections.push_back({std::string(70, 'l'), {0, 0, 0, 1}, {1, 0}});
  ASSERT_EQ(Read(source), 1.0f);
  ASSERT_EQ(level->namedSelections.Size(), 2);
  const NamedSelection& door = level->namedSelections[0];
  EXPECT_STREQ(door.GetName().CStr(), "door");
  ASSERT_EQ(door.Points().Size(), 2);
  // Selections store vertex indices, not the point indices of the source, so the check goes back
  // through vertexToPoint.
  EXPECT_EQ(level->vertexToPoint[door.Points().Indices()[0]], 0);
  EXPECT_EQ(door.Points().WeightAt(0), 255);
  EXPECT_EQ(door.Points().WeightAt(1), 0x80);
  ASSERT_EQ(door.Faces().Size(), 1);
  EXPECT_EQ(door.Faces().Indices()[0], 1);
  const NamedSelection& longName = level->namedSelections[1];
  EXPECT_EQ(std::string(longName.GetName().CStr()), std::string(70, 'l'));
  EXPECT_EQ(longName.Faces().Indices()[0], 0);
  EXPECT_FALSE(level->hasLoadWarnings);
}

// The selection is kept under the first 1024 characters of its name. Comparing the whole list of
// texts proves that a single line was written and that it quotes the name already cut.
TEST_F(SourceLevelTest, ALongSelectionNameIsCutWithOneReport) {
  SourceLevel source = TwoFaces();
  source.selections.push_back({std::string(1100, 'n'), {1, 0, 0, 0}, {0, 0}});
  ASSERT_EQ(Read(source), 1.0f);
  ASSERT_EQ(level->namedSelections.Size(), 1);
  EXPECT_EQ(level->namedSelections[0].GetName().GetLength(), 1024u);
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"Too long tag (selection) name " + std::string(1024, 'n')});
}

// Four points and two faces need 4 + 2 = 6 bytes, so five bytes make "short" invalid. "-hidden"
// has the right size yet adds neither a selection nor a report, because of its leading '-'.
// Neither tag keeps the property from being read.
TEST_F(SourceLevelTest, ASelectionOfTheWrongSizeIsSkippedAndTheRestStillReads) {
  SourceLevel source = TwoFaces();
  source.rawTags.push_back({"short", std::string(5, '\1')});
  source.rawTags.push_back({"-hidden", std::string(6, '\1')});
  source.properties.push_back({"after", "1"});
  ASSERT_EQ(Read(source), 1.0f);
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"Invalid named selection short"});
  EXPECT_TRUE(level->hasLoadWarnings);
  EXPECT_EQ(level->namedSelections.Size(), 0);
  EXPECT_STREQ(level->GetPropertyValue("after").CStr(), "1");
}

// Lower-casing covers the value as well as the name, so Class = HouseBig is stored as class =
// housebig.
TEST_F(SourceLevelTest, PropertiesAreLowerCasedAndMaterialColoursWrittenInHex) {
  SourceLevel source = TwoFaces();
  source.properties.push_back({"Class", "HouseBig"});
  source.rawTags.push_back({"#MaterialIndex#", Ints({0x10203040, 0xFF8040, 0, static_cast<int32_t>(0xDEADBEEF)})});
  ASSERT_EQ(Read(source), 1.0f);
  ASSERT_EQ(level->properties.Size(), 5);
  // Each colour becomes eight lower-case hex digits padded with zeros, so 0xFF8040 reads 00ff8040.
  // The four names follow the order of the integers in the tag.
  const std::pair<const char*, const char*> expected[] = {{"__ambient", "10203040"},
                                                          {"__diffuse", "00ff8040"},
                                                          {"__specular", "00000000"},
                                                          {"__emissive", "deadbeef"},
                                                          {"class", "housebig"}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(level->properties[i].name.CStr(), expected[i].first);
    EXPECT_STREQ(level->properties[i].value.CStr(), expected[i].second);
  }
}

// #Mass# needs one float per point, four here, and #Animation# a time plus three floats per point,
// 1 + 4 * 3 = 13. Payloads of two and four floats are therefore both dropped, while the level
// still loads.
TEST_F(SourceLevelTest, MassesAndPhasesOfTheWrongSizeAreSkippedWithAWarning) {
  SourceLevel source = TwoFaces();
  source.masses = {1.0f, 2.0f, 3.0f, 4.0f};
  ASSERT_EQ(Read(source), 1.0f);
  ASSERT_EQ(masses.Size(), 4);
  EXPECT_EQ(masses[3], 4.0f);
  EXPECT_FALSE(level->hasLoadWarnings);

  // Read hands this same array to each load, so values from the first pass must not be left to
  // blur the size check below.
  masses.Clear();
  source.masses.clear();
  source.rawTags.push_back({"#Mass#", Floats({1.0f, 2.0f})});
  source.rawTags.push_back({"#Animation#", Floats({0.5f, 1.0f, 2.0f, 3.0f})});
  // Setting the property rules out a missing 'keyframe' as the cause of the warning flag or of the
  // absent phase.
  source.properties.push_back({"keyframe", "1"});
  ASSERT_EQ(Read(source), 1.0f);
  EXPECT_EQ(masses.Size(), 0);
  EXPECT_EQ(level->phases.Size(), 0);
  EXPECT_TRUE(level->hasLoadWarnings);
  EXPECT_STREQ(level->GetPropertyValue("keyframe").CStr(), "1");
}

// The same four masses that load under the default version 0x101 are ignored when the container
// version is 0, without the level being refused.
TEST_F(SourceLevelTest, MassesNeedAVersionedContainer) {
  SourceLevel source = TwoFaces();
  source.masses = {1.0f, 2.0f, 3.0f, 4.0f};
  ASSERT_EQ(Read(model_builder::WriteSourceLevel(source), 0, 0), 1.0f);
  EXPECT_EQ(masses.Size(), 0);
}

// Phase positions are indexed by vertex, so point 3 is looked up through pointToVertex. The phase
// added second has the smaller time, 0.25, and comes out first, which leaves the 0.5 phase with y
// = 1 at index 1. A missing 'keyframe' property brings a report but does not drop the phases.
TEST_F(SourceLevelTest, PhasesGiveEachVertexItsPointsPositionAndNeedTheKeyframeProperty) {
  SourceLevel source = TwoFaces();
  source.phases.push_back({0.5f, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}}});
  source.phases.push_back({0.25f, {{0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}}});
  ASSERT_EQ(Read(source), 1.0f);
  ASSERT_EQ(level->phases.Size(), 2);
  EXPECT_EQ(level->phases[0].time, 0.25f);
  const int32_t vertex = level->pointToVertex[3];
  EXPECT_EQ(level->phases[1].points[vertex], Vector3(3.0f, 1.0f, 0.0f));
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"Key frame animation, no 'keyframe' property"});
}

// Point 1 has (0.5, 0) in both faces and stays shared. Point 2 has (0.5, 0.5) in one and (1, 1) in
// the other, so it becomes two vertices and the count rises from 4 to 5.
TEST_F(SourceLevelTest, TheSecondCoordinateSetSplitsVerticesWhoseFacesDisagree) {
  SourceLevel source = TwoFaces();
  source.secondUVSet = true;
  source.faces[0].secondUV = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}};
  // Point 1 agrees, point 2 differs between the faces.
  source.faces[1].secondUV = {{0.5f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
  // Names point 2 alone, yet has to cover both of its vertices after the split, or one face's copy
  // would drop out of the selection.
  source.selections.push_back({"both", {0, 0, 1, 0}, {1, 1}});
  ASSERT_EQ(Read(source), 1.0f);
  ASSERT_EQ(level->VertexCount(), 5);
  const VertexTableData& data = *level->Data();
  ASSERT_EQ(data.uv1.Size(), 5);
  int32_t ofPointTwo = 0;
  for (int32_t v = 0; v < 5; ++v) ofPointTwo += level->vertexToPoint[v] == 2 ? 1 : 0;
  EXPECT_EQ(ofPointTwo, 2);
  EXPECT_EQ(level->namedSelections[0].Points().Size(), 2);
  // Each face reads its own pair at point 2.
  for (int32_t face = 0; face < 2; ++face) {
    for (const int32_t vertex : FaceVertices(face)) {
      if (level->vertexToPoint[vertex] != 2) continue;
      const UVPair pair = data.uv1.GetUV(vertex);
      EXPECT_NEAR(pair.u, face == 0 ? 0.5f : 1.0f, 1e-4f) << face;
      EXPECT_NEAR(pair.v, face == 0 ? 0.5f : 1.0f, 1e-4f) << face;
    }
  }
  EXPECT_FALSE(level->hasLoadWarnings);
}

// Set 2 is skipped with a report and set 0 without one, and neither leaves second coordinates
// behind. Level kind 3 drops even a well-formed second set, with a report and the warning flag.
TEST_F(SourceLevelTest, OtherCoordinateSetsAreSkippedAndFlatLevelsDropTheSecond) {
  SourceLevel source = TwoFaces();
  source.rawTags.push_back({"#UVSet#", Ints({2}) + Floats({1, 2, 3, 4})});
  source.rawTags.push_back({"#UVSet#", Ints({0}) + Floats({1, 2})});
  source.properties.push_back({"after", "yes"});
  ASSERT_EQ(Read(source), 1.0f);
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"Warning: Unsupported UVSet 2"});
  EXPECT_STREQ(level->GetPropertyValue("after").CStr(), "yes");
  EXPECT_EQ(level->Data()->uv1.Size(), 0);

  // The log still holds the line from the first read, and the exact comparison below expects only
  // those of the next one.
  log.Clear();
  source = TwoFaces();
  source.secondUVSet = true;
  ASSERT_EQ(Read(model_builder::WriteSourceLevel(source), 3), 1.0f);
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"Warning: special LOD contains 2nd UV set."});
  EXPECT_TRUE(level->hasLoadWarnings);
  EXPECT_EQ(level->Data()->uv1.Size(), 0);
}

// The header claims 1 << 20 = 1048576 bytes while 128 follow. Nothing is stored from it, and the
// result is 0 rather than -1, which sets this case apart from a refused level.
TEST_F(SourceLevelTest, ATagClaimingMoreThanTheDataEndsTheSection) {
  std::string bytes = model_builder::WriteSourceLevel(TwoFaces());
  const size_t tags = bytes.find("TAGG") + 4;
  bytes = bytes.substr(0, tags) + SourceTagHeader("#Property#", 1 << 20) + std::string(128, 'x');
  EXPECT_EQ(Read(bytes), 0.0f);
  EXPECT_TRUE(level->hasLoadWarnings);
  EXPECT_EQ(level->properties.Size(), 0);
}

// Cutting the data just before TAGG and changing the mark's first letter are distinct failures.
// Both return -1, but each has its own text, sent to Slot::Warning and not to Slot::LstF.
TEST_F(SourceLevelTest, AMissingOrWrongTagMarkRefusesTheLevel) {
  const std::string bytes = model_builder::WriteSourceLevel(TwoFaces());
  const size_t tags = bytes.find("TAGG");
  EXPECT_EQ(Read(bytes.substr(0, tags)), -1.0f);
  EXPECT_EQ(log.Texts(Slot::Warning), std::vector<std::string>{"Error loading tag"});
  log.Clear();
  std::string wrong = bytes;
  wrong[tags] = 'X';
  EXPECT_EQ(Read(wrong), -1.0f);
  EXPECT_EQ(log.Texts(Slot::Warning), std::vector<std::string>{"Bad format"});
}

}  // namespace

namespace {

using namespace source_test;

// With no faces there are no corners to carry second coordinates. The request for them must not
// disturb the rest: the resolution still arrives and both points remain as vertices.
TEST_F(SourceLevelTest, ASecondCoordinateSetOnALevelWithoutFacesIsIgnored) {
  SourceLevel source = Points(2);
  source.secondUVSet = true;
  source.resolution = 4.0f;
  EXPECT_EQ(Read(source), 4.0f);
  EXPECT_EQ(level->FaceCount(), 0);
  EXPECT_EQ(level->VertexCount(), 2);
}

}  // namespace
