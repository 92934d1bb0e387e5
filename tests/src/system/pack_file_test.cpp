// PACK archives built by the archive writer: listings, reading stored
// entries, compressed entries, and malformed archives refused as "not an
// archive".

#include "src/system/pack_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/system/file_system_posix.h"
#include "tests/src/system/support/engine_files.h"
#include "tests/src/system/support/iff_writer.h"
#include "tools/pack_writer/pack_writer.h"

namespace zrn {
namespace {

using tools::PackWriter;

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The
// reader takes its numbers in this order.
std::string Le32(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

// Tree entries written by hand for the malformed archives.
std::string DirectoryEntry(const std::string& name, uint32_t children) {
  // The braces build a two-character string, so the leading zero byte survives; a plain "\0"
  // literal would give an empty string. The children are not nested inside the entry: the caller
  // appends exactly that many entries right behind it, depth first.
  return std::string{'\0', static_cast<char>(name.size())} + name + Le32(children);
}
std::string FileEntry(const std::string& name, uint32_t offset, uint32_t length,
                      bool compressed = false) {
  // A file entry takes 22 bytes plus its name, so "f" takes 23. The length is written twice, and
  // the last byte carries the compressed flag.
  return std::string{'\1', static_cast<char>(name.size())} + name + Le32(offset) + Le32(length) +
         Le32(length) + Le32(0) + std::string(3, '\0') + std::string(1, compressed ? '\1' : '\0');
}
// The reference to char[5] accepts only a four-letter literal with its zero, so a form type of the
// wrong length does not compile.
std::string Archive(const std::string& head, const std::string& tree,
                    const char (&form)[5] = "PAC1") {
  test::IffWriter iff(form);
  iff.BeginChunk("HEAD").Bytes(head).EndChunk();
  iff.BeginChunk("FILE").Bytes(tree).EndChunk();
  return iff.Finish();
}

// The tests by path call Mount first and then List or read through the inherited fileSystem_. The
// others open the archive directly.
class PackArchiveTest : public test::EngineFilesTest {
 protected:
  // Writes the archive and mounts it as "pack" at order 10.
  bool Mount(const std::string& bytes, const char* name = "pack", int32_t order = 10) {
    return fileSystem_.AddPath(Write(std::string(name) + ".pac", bytes).c_str(), 0, name, order, 0);
  }

  std::vector<std::string> List(const char* pattern) {
    std::vector<std::string> names;
    FindData data;
    // FindFile already fills data with the first match, hence the do loop below: a while loop on
    // FindNext would lose that entry. Null means no match and leaves nothing to close.
    VFindFile* const search = fileSystem_.FindFile(pattern, data, kFindIncludeArchives, -1);
    if (search == nullptr) return names;
    do {
      names.push_back(data.name +
                      (data.attributes != 0 ? ":" + std::to_string(data.attributes) : ""));
    } while (search->FindNext(data));
    search->Close();
    return names;
  }

  // An archive of nested directories, a compressed entry and bytes to read.
  std::string Sample() {
    // Directories come into being through the paths of their files, in the order first named, and
    // the listings below depend on that order. Only "empty" needs a call of its own. The 70000
    // bytes of c.txt do not fit a 16-bit length.
    PackWriter writer;
    writer.SetHeaderValue(0x01020304);
    writer.SetTime({2025, 6, 7, 8, 9, 10});
    writer.AddFile("readme.txt", "top level");
    writer.AddFile("data/a.txt", "alpha");
    writer.AddFile("data/packed.bin", "zzzz", true);
    writer.AddFile("data/deep/er/c.txt", std::string(70000, 'c'));
    writer.AddDirectory("empty");
    return writer.Finish();
  }
};

TEST_F(PackArchiveTest, ListsNestedDirectoriesWithTheirAttributes) {
  ASSERT_TRUE(Mount(Sample()));
  // Files are read-only (4), compressed ones packed too (12); directories 1.
  EXPECT_EQ(List("*"), (std::vector<std::string>{"readme.txt:4", "data:1", "empty:1"}));
  EXPECT_EQ(List("data/*"), (std::vector<std::string>{"a.txt:4", "packed.bin:12", "deep:1"}));
  EXPECT_EQ(List("data/deep/er/*.txt"), std::vector<std::string>{"c.txt:4"});
  EXPECT_EQ(List("data/*.none"), std::vector<std::string>{});
  // With nothing after the slash the pattern matches no entry; it does not stand for the whole
  // directory.
  EXPECT_EQ(List("data/"), std::vector<std::string>{});

  FindData data;
  VFindFile* const search = fileSystem_.FindFile("data/packed.bin", data, kFindIncludeArchives, -1);
  ASSERT_NE(search, nullptr);
  // Both sizes are 4, so it is the attribute, not a difference in size, that tells this entry from
  // a stored one.
  EXPECT_EQ(data.size, 4u);
  EXPECT_EQ(data.secondSize, 4u);
  EXPECT_EQ(data.lastWriteTime, (DateTime{2025, 6, 7, 8, 9, 10, 0}));
  search->Close();
  // Without the archives-and-banks flag the archive is not searched.
  EXPECT_EQ(fileSystem_.FindFile("*", data, 0, -1), nullptr);
}

TEST_F(PackArchiveTest, StoredEntriesReadByPathAndCompressedOnesAreRefused) {
  ASSERT_TRUE(Mount(Sample()));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "data/a.txt"), "alpha");
  // "$pack:" picks the archive by the name Mount gave it, while the other reads search by path
  // alone.
  EXPECT_EQ(test::ReadThrough(fileSystem_, "$pack:readme.txt"), "top level");
  EXPECT_EQ(test::ReadThrough(fileSystem_, "data/deep/er/c.txt"), std::string(70000, 'c'));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "data/packed.bin"), std::nullopt);
  // Existing and being readable are separate answers: the compressed entry and the directory are
  // both found here, yet reading either gives nothing.
  EXPECT_TRUE(fileSystem_.FileExist("data/packed.bin", 0, -1));
  EXPECT_TRUE(fileSystem_.FileExist("data/deep", 0, -1));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "data/deep"), std::nullopt);
  EXPECT_EQ(test::ReadThrough(fileSystem_, "data/missing.txt"), std::nullopt);

  VFile* const file = fileSystem_.OpenFile("data/a.txt", kFileOpenRead);
  ASSERT_NE(file, nullptr);
  char buffer[8] = {};
  // "alpha" has 5 bytes, so offset 5 is the end and yields 0. From offset 3 only 5 - 3 = 2 of the
  // 4 bytes asked for are left, "ha".
  EXPECT_EQ(file->ReadAt(buffer, 5, 4), 0u);
  EXPECT_EQ(file->ReadAt(buffer, 3, 4), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ha");
  // ReadAt leaves the position alone; Seek moves it and stops at the entry's length, so 100
  // becomes 5.
  EXPECT_EQ(file->GetPos(), 0u);
  file->Seek(100, 0);
  EXPECT_EQ(file->GetPos(), 5u);
  EXPECT_TRUE(file->IsEOF());
  EXPECT_EQ(file->Write("x", 1), 0u);
  FindData info;
  ASSERT_TRUE(file->GetInfo(info));
  EXPECT_EQ(info.name, "data/a.txt");
  EXPECT_EQ(fileSystem_.GetHandlePath(-1), "");
  file->Close();
}

TEST_F(PackArchiveTest, EntryRecordsNameTheFullPathBelowTheRoot) {
  VFile* const source =
      fileSystem_.OpenPhysicalFile(Write("s.pac", Sample()).c_str(), kFileOpenRead);
  // Once the archive opens, the test no longer closes source. When OpenPackArchive returns null,
  // as in the malformed cases, the caller still has to close it.
  const std::unique_ptr<PackFile> archive = OpenPackArchive(source);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->GetHeaderValue(), 0x01020304u);
  // Only the four files count; "data", "deep", "er" and "empty" do not.
  ASSERT_EQ(archive->GetEntryCount(), 4);
  const int32_t deep = archive->FindEntry("data/deep/er/c.txt", false);
  FindData data;
  ASSERT_TRUE(archive->GetEntryInfo(deep, data));
  EXPECT_EQ(data.name, "data/deep/er/c.txt");
  EXPECT_EQ(data.attributes, kFileAttributeReadOnly | kFileAttributeArchive);
  EXPECT_EQ(data.size, 70000u);
  // The second argument lets directories be found too. The root has no entry even then, so the
  // empty path gives -1.
  EXPECT_EQ(archive->FindEntry("data/deep", false), -1);
  EXPECT_NE(archive->FindEntry("data/deep", true), -1);
  EXPECT_EQ(archive->FindEntry("", true), -1);
}

TEST_F(PackArchiveTest, HeadAndChunkOrderVariantsStillRead) {
  // A 40-byte "HEAD" is read for its first 35 bytes; a "DATA" chunk after
  // "FILE" is never reached; an entry of an unknown kind keeps its slot
  // unlisted.
  std::string head(40, '\0');
  head.replace(24, 4, Le32(77));
  // The root's count of 3 includes the unknown kind 7, which has only a kind, a name length and a
  // name. The reader must go on right after "x" or "b" would be misread. Offsets count from the
  // start of the file: the FORM tag, its size and the form type take 12 bytes, so "b" covers the
  // first chunk's tag.
  const std::string tree = DirectoryEntry("", 3) + FileEntry("a", 0, 4) +
                           std::string{'\7', '\1', 'x'} + FileEntry("b", 12, 4);
  test::IffWriter iff("PAC1");
  iff.BeginChunk("HEAD").Bytes(head).EndChunk();
  iff.BeginChunk("FILE").Bytes(tree).EndChunk();
  iff.BeginChunk("DATA").Bytes("ignored").EndChunk();
  ASSERT_TRUE(Mount(iff.Finish()));
  EXPECT_EQ(List("*"), (std::vector<std::string>{"a:4", "b:4"}));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "b"), "HEAD");  // bytes 12-15 of the file
}

TEST_F(PackArchiveTest, MalformedArchivesAreNotArchives) {
  const std::string head(35, '\0');
  std::string deepTree;
  // The loop includes kPackMaxDepth itself and the root counts as a level, so this is one level
  // more than allowed: 65 for a limit of 64.
  for (uint32_t level = 0; level <= kPackMaxDepth; ++level)
    deepTree += DirectoryEntry(level == 0 ? "" : "d", 1);
  deepTree += FileEntry("f", 0, 1);
  std::string longTree = DirectoryEntry("", 1);
  // Each name fits its one-byte length; only the joined path is too long, so the reader has to
  // check the sum.
  for (int level = 0; level < 2; ++level) longTree += DirectoryEntry(std::string(120, 'n'), 1);
  longTree += FileEntry(std::string(30, 'f'), 0, 1);  // 120 + 1 + 120 + 1 + 30 = 272
  // A valid tree of 6 + 23 = 29 bytes that several cases spoil in one way each.
  const std::string good = DirectoryEntry("", 1) + FileEntry("f", 0, 1);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The truncated chunk keeps 26 of 29 bytes and ends inside the file entry. '\50' is octal, so
  // that name claims 40 characters where one follows. The cut header passes its length of 6
  // explicitly to keep the zero bytes.
  const Case cases[] = {
      {"another form type", Archive(head, good, "PAC2")},
      {"a 34-byte HEAD", Archive(head.substr(0, 34), good)},
      {"a file at the top level", Archive(head, FileEntry("f", 0, 1))},
      {"a truncated FILE chunk", Archive(head, good.substr(0, good.size() - 3))},
      {"a child count beyond the chunk",
       Archive(head, DirectoryEntry("", 1000000) + FileEntry("f", 0, 1))},
      {"a name running past the chunk",
       Archive(head, DirectoryEntry("", 1) + std::string{'\1', '\50', 'a'})},
      {"65 directory levels", Archive(head, deepTree)},
      {"a full path over 259 characters", Archive(head, longTree)},
      {"no FILE chunk", test::IffWriter("PAC1").BeginChunk("HEAD").Bytes(head).EndChunk().Finish()},
      {"a cut FORM header", std::string("FORM\0\0", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VFile* const source =
        fileSystem_.OpenPhysicalFile(Write("bad.pac", c.bytes).c_str(), kFileOpenRead);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(OpenPackArchive(source), nullptr);
    source->Close();
    // Neither an archive nor an older bank: the mount fails.
    EXPECT_FALSE(fileSystem_.AddPath(Write("bad.pac", c.bytes).c_str(), 0, "bad", 10, 0));
  }
}

TEST_F(PackArchiveTest, AnEntryRunningPastTheEndOfTheFileIsRefusedAtOpen) {
  const std::string head(35, '\0');
  // "past" would end at 40 + 1000 = 1040, far beyond this small archive, while "inside" covers its
  // first 8 bytes.
  const std::string archive = Archive(
      head, DirectoryEntry("", 2) + FileEntry("inside", 0, 8) + FileEntry("past", 40, 1000));
  // Mounting does not compare entry ranges with the file size; that happens when an entry is
  // opened, so one bad entry leaves the others usable.
  ASSERT_TRUE(Mount(archive));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "inside"), archive.substr(0, 8));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "past"), std::nullopt);
  EXPECT_TRUE(fileSystem_.FileExist("past", 0, -1)) << "still listed";
}

}  // namespace
}  // namespace zrn
