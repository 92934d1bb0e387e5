#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "models/binarized/model_file_range.h"
#include "tests/models/source/source_level_fixture.h"

namespace {

using namespace source_test;

// A level with every kind of tag, faces of three and four points and
// flagged points.
SourceLevel Tagged(float resolution) {
  SourceLevel tagged = Points(5);
  tagged.pointFlags = {0x1 | 0x100, 0x50000, 0x1000000, 0x20, 0x400};
  tagged.faces = {Face({0, 1, 2}), Face({1, 2, 3, 4}, "data\\wall.tga", "data\\wall.rvmat")};
  tagged.faces[1].flags = 0x10 | 0x200;
  tagged.selections.push_back({"door", {1, 0x80, 0, 0, 1}, {0, 1}});
  tagged.selections.push_back({std::string(70, 's'), {0, 0, 1, 0, 0}, {1, 0}});
  tagged.properties = {{"Class", "House"}, {"keyframe", "1"}};
  tagged.masses = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  tagged.secondUVSet = true;
  tagged.faces[0].secondUV = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}};
  tagged.faces[1].secondUV = {{0.5f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  tagged.phases.push_back({0.5f, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}});
  tagged.rawTags.push_back({"#MaterialIndex#", std::string(16, '\x40')});
  tagged.resolution = resolution;
  return tagged;
}

// A closed tetrahedron whose points follow bones "b0" to "b3", the last
// point two of them.
SourceLevel Skinned(float resolution) {
  SourceLevel level = Points(4);
  level.points[2] = {0.0f, 0.0f, 1.0f};
  level.points[3] = {0.0f, 1.0f, 0.0f};
  level.faces = {Face({0, 2, 1}), Face({0, 1, 3}), Face({0, 3, 2}), Face({1, 2, 3})};
  level.selections.push_back({"b0", {1, 0, 0, 0}, {1, 0, 0, 0}});
  level.selections.push_back({"b1", {0, 1, 0, 0x80}, {0, 1, 0, 0}});
  level.selections.push_back({"b2", {0, 0, 1, 0}, {0, 0, 0, 0}});
  level.selections.push_back({"b3", {0, 0, 0, 0x80}, {0, 0, 0, 1}});
  level.resolution = resolution;
  return level;
}

// Where a seed folder is asked for with VORN_WRITE_FUZZ_SEEDS=<folder>, the
// target's folder in it; empty otherwise.
std::filesystem::path SeedFolder(const char* target) {
  const char* const folder = std::getenv("VORN_WRITE_FUZZ_SEEDS");
  if (folder == nullptr) return {};
  const std::filesystem::path out = std::filesystem::path(folder) / target;
  std::filesystem::create_directories(out);
  return out;
}

// The seeds of the source level fuzz target: a byte choosing the level kind
// (bits 0 and 1), an unversioned container (bit 2) and mirroring (bit 3),
// then a level block. Each reads as the target reads it; with
// VORN_WRITE_FUZZ_SEEDS=<folder> they are written to
// <folder>/p3d_level_fuzz_seeds/.
TEST_F(SourceLevelTest, SourceLevelFuzzSeeds) {
  const SourceLevel tagged = Tagged(1e13f);
  struct Seed {
    uint8_t selector;
    SourceLevelFormat format;
  };
  const Seed seeds[] = {
      {0, {SourceLayout::P3DM, 28, 0x100}}, {3, {SourceLayout::P3DM, 40, 0x101}}, {2, {SourceLayout::SP3X, 28, 1}},
      {1 | 8, {SourceLayout::SP3D}},        {4, {SourceLayout::P3DM, 28, 0x100}},
  };
  const std::filesystem::path out = SeedFolder("p3d_level_fuzz_seeds");
  int index = 0;
  for (const Seed& seed : seeds) {
    const std::string block = model_builder::WriteSourceLevel(tagged, seed.format);
    const int32_t kind = seed.selector & 3;
    const int32_t version = (seed.selector & 4) != 0 ? 0 : 0x101;
    EXPECT_GE(Read(block, kind, version, (seed.selector & 8) != 0), 0.0f) << index;
    EXPECT_GT(level->FaceCount(), 0) << index;
    if (!out.empty()) {
      std::ofstream file(out / ("seed_" + std::to_string(index)), std::ios::binary);
      file.put(static_cast<char>(seed.selector));
      file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    ++index;
  }
}

// The unversioned and oldest containers for the whole-file fuzz target (the
// others come from the model builder): a byte choosing mirroring and the
// autocenter mode, then the file. Each loads as the target loads it; with
// VORN_WRITE_FUZZ_SEEDS=<folder> they are written to
// <folder>/p3d_model_fuzz_seeds/ as seed_nlod and seed_oldest. The skinned
// seed sets the target's skin bit (0x80): a level and a shadow volume with
// selections named like the target's bones.
TEST(SourceModelFuzzSeeds, UnversionedAndOldestContainers) {
  using model_builder::SourceContainer;
  const ReportLinesWhileSilenced reported;
  RecordingFrameFunctions log;
  SourceLevelFormat oldest;
  oldest.layout = SourceLayout::SP3D;
  const struct {
    const char* name;
    std::string file;
    int32_t levels;
    char selector = 0;
  } seeds[] = {
      {"seed_nlod",
       model_builder::WriteSourceModel({model_builder::WriteSourceLevel(Tagged(1.0f)),
                                        model_builder::WriteSourceLevel(Tagged(1e13f))},
                                       SourceContainer::NLOD),
       2},
      {"seed_oldest", model_builder::WriteSourceModel({model_builder::WriteSourceLevel(Tagged(1.0f), oldest)},
                                                      SourceContainer::Oldest),
       1},
      {"seed_skinned",
       model_builder::WriteSourceModel({model_builder::WriteSourceLevel(Skinned(1.0f)),
                                        model_builder::WriteSourceLevel(Skinned(1.8e16f))}),
       2, '\x80'},
  };
  const std::filesystem::path out = SeedFolder("p3d_model_fuzz_seeds");
  for (const auto& seed : seeds) {
    const Ref<QFBankPointer> file = new MemoryFilePointer(seed.file.data(), seed.file.size(), RString("fuzz\\model.p3d"));
    QIStrStream in(seed.file.data(), static_cast<int32_t>(seed.file.size()));
    const Ref<LODShape> loaded = new LODShape;
    ASSERT_TRUE(loaded->LoadSource(in, *file, "fuzz\\model.p3d", false, 55, 0)) << seed.name;
    EXPECT_EQ(loaded->LevelCount(), seed.levels) << seed.name;
    if (!out.empty()) {
      std::ofstream written(out / seed.name, std::ios::binary);
      written.put(seed.selector);
      written.write(seed.file.data(), static_cast<std::streamsize>(seed.file.size()));
    }
  }
}

}  // namespace
