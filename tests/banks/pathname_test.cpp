// Path names: splitting, changing one part at a time, directories without
// their slash, the program's own path, disk queries and normalised paths.

#include "banks/pathname.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

// The result has no slash at its end unless the folder is the root, and it is empty when getcwd
// fails.
std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "";
}

// Also checks that the full path is the three parts joined, so a setter that updates a part but
// not the whole is caught.
void ExpectParts(const Pathname& path, const std::string& directory, const std::string& title,
                 const std::string& extension) {
  EXPECT_EQ(std::string(path.GetDirectory()), directory);
  EXPECT_EQ(std::string(path.GetTitle()), title);
  EXPECT_EQ(std::string(path.GetExtension()), extension);
  EXPECT_EQ(std::string(path.GetFullPath()), directory + title + extension);
}

TEST(Pathname, SplitsAbsoluteAndRelativePaths) {
  // The root already ends in a slash; adding another would make the expected directory "//".
  const std::string here = CurrentFolder() == "/" ? "/" : CurrentFolder() + "/";
  struct Case {
    const char* path;
    std::string directory;
    const char* title;
    const char* extension;
  };
  // The last dot starts the extension, so "x.tar.gz" splits into "x.tar" and ".gz", and ".hidden"
  // is all extension with no title. A final slash leaves title and extension empty. ".." is
  // resolved in the text and stops at the root, which turns "/../up.txt" into "/up.txt".
  const Case cases[] = {
      {"a\\b.txt", here + "a/", "b", ".txt"},
      {"/games/x.tar.gz", "/games/", "x.tar", ".gz"},
      {"/games/readme", "/games/", "readme", ""},
      {"/games/sub/../data/./file.pbo", "/games/data/", "file", ".pbo"},
      {"/games/folder/", "/games/folder/", "", ""},
      {"/file", "/", "file", ""},
      {"/../up.txt", "/", "up", ".txt"},
      {"/games/.hidden", "/games/", "", ".hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ExpectParts(Pathname(c.path), c.directory, c.title, c.extension);
  }
}

TEST(Pathname, EmptyTextEmptiesTheObject) {
  Pathname path("/games/a.txt");
  path.Set("");
  ExpectParts(path, "", "", "");
  // Null is taken like empty text, and the getters still return readable strings afterwards.
  path.Set(nullptr);
  EXPECT_STREQ(path.GetDirectoryWithoutSlash(), "");
  EXPECT_FALSE(path.Exists());
}

TEST(Pathname, ChangesOnePartAtATime) {
  Pathname path("/games/mission.sqm");
  // The dot is added when it is missing and not doubled when it is given; empty text removes the
  // extension together with its dot.
  path.SetExtension("txt");
  ExpectParts(path, "/games/", "mission", ".txt");
  path.SetExtension(".bak");
  ExpectParts(path, "/games/", "mission", ".bak");
  path.SetExtension("");
  ExpectParts(path, "/games/", "mission", "");
  // The longer title forces the stored text to grow, and the directory in front of it has to
  // survive that.
  path.SetTitle("a much longer title than the buffer had room for at first");
  ExpectParts(path, "/games/", "a much longer title than the buffer had room for at first", "");
  path.SetFilename("short.x.y");
  ExpectParts(path, "/games/", "short.x", ".y");
  // A directory given without its final slash gets one, and backslashes are turned round in the
  // next call. Empty text leaves just the file name.
  path.SetDirectory("/srv/vorn/missions/with/a/deeper/folder/than/before");
  ExpectParts(path, "/srv/vorn/missions/with/a/deeper/folder/than/before/", "short.x", ".y");
  path.SetDirectory("\\data\\");
  ExpectParts(path, "/data/", "short.x", ".y");
  path.SetDirectory("");
  ExpectParts(path, "", "short.x", ".y");

  // The copy needs storage of its own, or the new title would show up in it as well.
  const Pathname copy = path;
  path.SetTitle("changed");
  ExpectParts(copy, "", "short.x", ".y");
}

TEST(Pathname, DirectoryWithoutSlashKeepsTheRoot) {
  struct Case {
    const char* directory;
    const char* without;
  };
  // The root keeps its slash, since removing it would leave empty text, which stands for no
  // directory.
  const Case cases[] = {{"/", "/"}, {"/games/", "/games"}, {"/games/sub/", "/games/sub"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    Pathname path("/x.txt");
    path.SetDirectory(c.directory);
    EXPECT_STREQ(path.GetDirectoryWithoutSlash(), c.without);
  }
}

TEST(Pathname, FromModuleAndExists) {
  // A null module means the running program.
  const Pathname program = Pathname::FromModule(nullptr);
  EXPECT_EQ(std::string(program.GetFullPath()), platform::ExecutablePath());
  PathStatus status;
  ASSERT_TRUE(program.Exists(&status));
  EXPECT_GT(status.size, 0u);
  EXPECT_FALSE(status.isFolder);

  TempDir dir;
  const std::string file = dir.Write("data.bin", "12345").string();
  ASSERT_TRUE(Pathname(file.c_str()).Exists(&status));
  EXPECT_EQ(status.size, 5u);
  EXPECT_GT(status.modifyTime, 0);
  // The final slash makes the whole path a directory with empty title and extension, and Exists
  // must still find the folder.
  EXPECT_TRUE(Pathname((dir.Path().string() + "/").c_str()).Exists(&status));
  EXPECT_TRUE(status.isFolder);
  EXPECT_FALSE(Pathname((dir.Path().string() + "/missing.bin").c_str()).Exists(&status));
}

TEST(NormalizePath, SlashesAndLowerCase) {
  // The text is changed in place, so it has to be a writable array and not a string literal.
  char text[] = "C:\\Games\\Addons\\A.PBO";
  NormalizePath(text);
  EXPECT_STREQ(text, "c:/games/addons/a.pbo");
  char empty[] = "";
  NormalizePath(empty);
  EXPECT_STREQ(empty, "");
  // Null is accepted and does nothing.
  NormalizePath(nullptr);
}

}  // namespace
}  // namespace vorn::test
