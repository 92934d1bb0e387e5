/*
 * Packs a folder into a bank file and opens it with the game's own bank reader, so the writer is
 * held to what the reader accepts. Three files cover the cases that matter: one that compresses,
 * one that does not and an empty one.
 */
#include "tools/bank_writer/bank_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "banks/bank.h"
#include "tests/banks/bank_fixture.h"

namespace {

using vorn::test::BankDataFolder;
using vorn::test::BufferText;

TEST(BankWriterTest, AFolderPacksIntoABankThatReadsBackEveryFile) {
  const BankDataFolder data;
  std::string noise(3000, 0);
  // The fixed seed gives the same bytes on each run, so the choice of packing cannot vary between
  // runs.
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  const std::string text(3000, 'a');
  data.WriteFile("source/Config.cpp", text);
  data.WriteFile("source/sub/deeper/noise.bin", noise);
  data.WriteFile("source/empty.txt", "");

  bank_writer::Bank bank;
  bank.headerExtension = true;
  bank.properties = {{"prefix", "src"}};
  std::string error;
  ASSERT_TRUE(bank_writer::EntriesFromFolder(data.DiskPath("source"), true, bank.entries, &error))
      << error;
  ASSERT_TRUE(bank_writer::WriteBank(data.DiskPath("out.pbo"), bank, &error)) << error;

  const Ref<QFBank> opened = data.Open("out");
  ASSERT_TRUE(opened->LoadHeaders());
  EXPECT_EQ(opened->GetFileTable().NItems(), 3);
  // Looked up in lower case although the file on disk is Config.cpp. 3000 equal letters shrink
  // well, so the compressed form is chosen.
  EXPECT_EQ(opened->FindFileInfo("config.cpp").packingMethod, kBankPackingLzss);
  EXPECT_EQ(opened->FindFileInfo("sub\\deeper\\noise.bin").packingMethod, kBankPackingStored)
      << "noise does not get smaller";
  EXPECT_EQ(BufferText(opened->Read("config.cpp")), text);
  EXPECT_EQ(BufferText(opened->Read("sub\\deeper\\noise.bin")), noise);
  EXPECT_EQ(BufferText(opened->Read("empty.txt")), "");
  EXPECT_NE(opened->FindFileInfo("config.cpp").timeStamp, 0u);
}

}  // namespace
