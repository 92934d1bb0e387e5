#include "app/user_folders.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/process.h"
#include "tests/app/scoped_environment.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

// Whether the text has the pattern's shape: '#' stands for a digit, any other
// character for itself.
bool HasShape(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool ok = pattern[i] == '#' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                      : text[i] == pattern[i];
    if (!ok) return false;
  }
  return true;
}

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScopedEnvironment;
using vorn::test::Slot;
using vorn::test::TempDir;

struct NameCase {
  std::string text;
  std::string encoded;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << '[' << c.encoded << ']';
}

class FileNameEncoding : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameEncoding, EncodesAndDecodesBack) {
  EXPECT_EQ(EncodeFileName(GetParam().text), GetParam().encoded);
  EXPECT_EQ(DecodeFileName(GetParam().encoded), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameEncoding,
    ::testing::Values(NameCase{"ab.c 2", "ab%2ec%202"}, NameCase{"50%", "50%%"},
                      NameCase{"Server", "Server"},
                      NameCase{"@!#$&'()+,-=[]^_{}~", "@!#$&'()+,-=[]^_{}~"},
                      NameCase{"a/b\\c:d*e?f\"g<h>i|j;k`l",
                               "a%2fb%5cc%3ad%2ae%3ff%22g%3ch%3ei%7cj%3bk%60l"},
                      NameCase{std::string("\x01\t\x7f\x80\xff", 5), "%01%09%7f%80%ff"},
                      NameCase{"K\xc3\xa4the", "K%c3%a4the"}, NameCase{"", ""}));

TEST(FileNameEncodingLimit, StopsAtTheFirstPieceThatNoLongerFits) {
  EXPECT_EQ(EncodeFileName(std::string(300, 'a')), std::string(259, 'a'));
  EXPECT_EQ(EncodeFileName(std::string(258, 'a') + "bc"), std::string(258, 'a') + "b");
  // "%%" needs two places and an escape three.
  EXPECT_EQ(EncodeFileName(std::string(257, 'a') + "%x"), std::string(257, 'a') + "%%");
  EXPECT_EQ(EncodeFileName(std::string(258, 'a') + "%x"), std::string(258, 'a'));
  EXPECT_EQ(EncodeFileName(std::string(256, 'a') + ".x"), std::string(256, 'a') + "%2e");
  EXPECT_EQ(EncodeFileName(std::string(257, 'a') + ".x"), std::string(257, 'a'));
}

TEST(FileNameDecoding, KeepsPercentSignsThatStartNoEscape) {
  EXPECT_EQ(DecodeFileName("a%2Eb"), "a.b");
  EXPECT_EQ(DecodeFileName("a%zz"), "a%zz");
  EXPECT_EQ(DecodeFileName("a%2"), "a%2");
  EXPECT_EQ(DecodeFileName("a%"), "a%");
  EXPECT_EQ(DecodeFileName("%%%41"), "%A");
}

class UserFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.Set("HOME", dir_.File("home").string());
    environment_.Clear("XDG_DATA_HOME");
    environment_.Clear("XDG_DOCUMENTS_DIR");
  }
  void TearDown() override { SetUserDataFolder(""); }

  TempDir dir_;
  ScopedEnvironment environment_;
};

TEST_F(UserFolders, TheProfilesFolderIsStoredWithoutAndAnsweredWithATrailingSlash) {
  const std::string folder = dir_.File("a/b/profiles").string();
  SetUserDataFolder(folder + "/");
  EXPECT_EQ(UserDataFolder(), folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::string answer;
  ASSERT_TRUE(GetLocalAppDataFolder(answer));
  EXPECT_EQ(answer, folder + "/");
}

TEST_F(UserFolders, WithoutProfilesTheDataFolderIsTheUserDataHomeAndVorn) {
  std::string answer;
  ASSERT_TRUE(GetLocalAppDataFolder(answer));
  EXPECT_EQ(answer, dir_.File("home/.local/share/Vorn").string());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("home/.local/share")));

  environment_.Set("XDG_DATA_HOME", dir_.File("data").string());
  ASSERT_TRUE(GetLocalAppDataFolder(answer));
  EXPECT_EQ(answer, dir_.File("data/Vorn").string());

  // A relative setting is not a valid data home.
  environment_.Set("XDG_DATA_HOME", "relative/data");
  ASSERT_TRUE(GetLocalAppDataFolder(answer));
  EXPECT_EQ(answer, dir_.File("home/.local/share/Vorn").string());
}

TEST_F(UserFolders, AnUnusableDataFolderIsAnError) {
  environment_.Set("XDG_DATA_HOME", dir_.Write("plain", "x").string() + "/data");
  RecordingFrameFunctions recorder;
  std::string answer = "unchanged";
  EXPECT_FALSE(GetLocalAppDataFolder(answer));
  EXPECT_EQ(answer, "unchanged");
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "Cannot access Local settings Application data"));
}

TEST_F(UserFolders, DocumentsAndProfileFoldersWithoutProfiles) {
  EXPECT_EQ(GetMyDocumentsFolder(), dir_.File("home/Documents").string() + "/");
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("home/Documents")));

  environment_.Set("XDG_DOCUMENTS_DIR", dir_.File("docs").string());
  const std::string documents = dir_.File("docs").string() + "/";
  EXPECT_EQ(GetMyDocumentsFolder(), documents);
  EXPECT_EQ(GetUserDocumentsGameFolder("Krv Core Engine"), documents + "Krv Core Engine");
  // Every player's profile lives under the server's own name here.
  EXPECT_EQ(GetUserProfileFolder("Kim", "Other Profiles"), documents + "Other Profiles/Server");
}

TEST_F(UserFolders, DocumentsAndProfileFoldersWithProfiles) {
  SetUserDataFolder(dir_.File("profiles").string());
  const std::string users = dir_.File("profiles").string() + "/Users/";
  EXPECT_EQ(GetDefaultPlayerName(), "Server");
  EXPECT_EQ(GetUserDocumentsGameFolder("Krv Core Engine"), users + "Server");
  EXPECT_EQ(GetUserProfileFolder("Kim Lee/2", "Other Profiles"), users + "Kim%20Lee%2f2");
}

TEST_F(UserFolders, UnusableDocumentsGiveEmptyFolders) {
  environment_.Set("XDG_DOCUMENTS_DIR", dir_.Write("plain", "x").string() + "/docs");
  RecordingFrameFunctions recorder;
  EXPECT_EQ(GetMyDocumentsFolder(), "");
  EXPECT_EQ(GetUserDocumentsGameFolder("Krv Core Engine"), "");
  EXPECT_EQ(GetUserProfileFolder("Kim", "Other Profiles"), "");
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "Cannot access My Documents"));
}

TEST(TimeStampedFileName, IsMadeOfBaseProcessDateTimeAndExtension) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 9;
  local.tm_min = 4;
  local.tm_sec = 3;
  EXPECT_EQ(FormatTimeStampedFileName("", "x", 1234, &local, "log"),
            "x-1234-2026-03-05_09-04-03.log");
  EXPECT_EQ(FormatTimeStampedFileName("/srv/", "x", 1234, nullptr, "log"),
            "/srv/x-1234-noTime.log");
}

TEST_F(UserFolders, TimeStampedFileNamesCanLiveInTheUserFolder) {
  SetUserDataFolder(dir_.File("profiles").string());
  const std::string pid = std::to_string(platform::ProcessId());
  const std::string stamped = "stats-" + pid + "-####-##-##_##-##-##.txt";
  const std::string outside = MakeTimeStampedFileName("stats", "txt", false);
  EXPECT_TRUE(HasShape(outside, stamped)) << outside;
  const std::string inside = MakeTimeStampedFileName("stats", "txt", true);
  const std::string folder = dir_.File("profiles").string() + "/";
  ASSERT_EQ(inside.rfind(folder, 0), 0u) << inside;
  EXPECT_TRUE(HasShape(inside.substr(folder.size()), stamped)) << inside;
}

struct WideCase {
  const char* name;
  std::string utf8;
  std::u16string wide;
};

void PrintTo(const WideCase& c, std::ostream* out) {
  *out << c.name;
}

class Utf8ToWideConversion : public ::testing::TestWithParam<WideCase> {};

TEST_P(Utf8ToWideConversion, GivesUtf16) {
  EXPECT_TRUE(Utf8ToWide(GetParam().utf8) == GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToWideConversion,
    ::testing::Values(WideCase{"Ascii", "Server 1", u"Server 1"},
                      WideCase{"TwoThreeAndFourBytes", "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80",
                               u"\u00e4\u20ac\U0001F600"},
                      WideCase{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
                      WideCase{"Overlong", "\xc0\xaf", u"\uFFFD\uFFFD"},
                      WideCase{"Surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      WideCase{"Truncated", "a\xe2\x82", u"a\uFFFD\uFFFD"},
                      WideCase{"BeyondUnicode", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
