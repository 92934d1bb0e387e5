#pragma once
// A bank of a copied sample packed again, as the sample build packs and
// signs its banks, so that a process test can run the server on sample data
// it changed: a staged folder packed in the bank's place, or a source folder
// packed with edits to its configuration.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/bank_signer/bank_signer.h"
#include "tools/bank_writer/bank_writer.h"

namespace server_process_test {

// Packs the staged folder into the copied sample's bank at the relative
// path, under the prefix, and signs it with the sample's test key; the test
// fails naming the step that did not.
inline void PackSampleBank(const vorn::test::TempDir& dir, const std::filesystem::path& stage,
                           const char* prefix, const std::filesystem::path& relativeBank) {
  std::string error;
  bank_writer::Bank bank;
  bank.headerExtension = true;
  bank.properties = {{"prefix", prefix}, {"product", "vorn"}};
  bank.trailer = true;
  const std::filesystem::path bankPath = dir.Path() / relativeBank;
  ASSERT_TRUE(bank_writer::EntriesFromFolder(stage.string(), true, bank.entries, &error)) << error;
  ASSERT_TRUE(bank_writer::WriteBank(bankPath.string(), bank, &error)) << error;
  const auto key = bank_signer::SigningKey::FromFile(VORN_SAMPLE_TEST_KEY, &error);
  ASSERT_NE(key, nullptr) << error;
  ASSERT_TRUE(bank_signer::SignBank(bankPath.string(), *key, "vorn", &error)) << error;
}

// One text of a configuration replaced by another.
using ConfigEdit = std::pair<std::string, std::string>;

// The source folder's files staged in the copy, its config.cpp with each
// edit made once, packed as the bank under the prefix; the test fails
// naming an edit whose text the configuration no longer holds.
inline void PackEditedSampleBank(const vorn::test::TempDir& dir,
                                 const std::filesystem::path& source, const char* prefix,
                                 const std::filesystem::path& relativeBank,
                                 const std::vector<ConfigEdit>& edits) {
  const std::filesystem::path stage = dir.File("edited_banks") / prefix;
  std::filesystem::create_directories(stage);
  std::filesystem::copy(
      source, stage,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::string text = vorn::test::TempDir::Read(stage / "config.cpp");
  for (const auto& [from, to] : edits) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos)
        << "the configuration of " << source << " no longer holds: " << from;
    text.replace(at, from.size(), to);
  }
  std::ofstream(stage / "config.cpp", std::ios::trunc) << text;
  PackSampleBank(dir, stage, prefix, relativeBank);
}

}  // namespace server_process_test
