/*
 * Looks up known addresses in a table of the loaded modules: a function of this program, a C
 * library function and a number expected to lie in no module. The fixture captures a fresh table
 * before each test, so Locate has data to search.
 */
#include "platform/module_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/process.h"

namespace {

__attribute__((noinline)) int FunctionOfTheProgram(int value) {
  return value * 3 + 1;
}

class Modules : public ::testing::Test {
 protected:
  void SetUp() override { table_->Capture(); }
  std::unique_ptr<platform::ModuleTable> table_ = std::make_unique<platform::ModuleTable>();
};

TEST_F(Modules, CodeOfTheProgramIsInItsExecutableSegment) {
  const auto address = reinterpret_cast<uint64_t>(&FunctionOfTheProgram);
  const platform::ModuleLocation location = table_->Locate(address);
  EXPECT_EQ(std::string(location.path), platform::ExecutablePath());
  // Segments of known modules count from 1; 0 marks an address outside them, as the last test
  // shows.
  EXPECT_GE(location.segment, 1u);
  // Offsets within one segment move with the address.
  const platform::ModuleLocation later = table_->Locate(address + 5);
  EXPECT_EQ(later.segment, location.segment);
  EXPECT_EQ(later.offset, location.offset + 5);

  const platform::CodeRange code = table_->ExecutableCode();
  EXPECT_LE(code.start, address);
  EXPECT_LT(address, code.start + code.length);
  EXPECT_EQ(table_->Locate(code.start).offset, 0u);
}

TEST_F(Modules, SharedLibrariesAreNamedByTheirPaths) {
  // Needs a dynamically linked C library: linked statically, getpid would lie in the program
  // itself.
  const platform::ModuleLocation location =
      table_->Locate(reinterpret_cast<uint64_t>(reinterpret_cast<void*>(&::getpid)));
  EXPECT_NE(std::string(location.path).find("libc"), std::string::npos) << location.path;
  EXPECT_GE(location.segment, 1u);
  EXPECT_GT(table_->Count(), 1u);
}

TEST_F(Modules, AnAddressOutsideEveryModuleIsUnknownWithItsOwnValueAsOffset) {
  const platform::ModuleLocation location = table_->Locate(0x12345678);
  EXPECT_STREQ(location.path, "Unknown module");
  EXPECT_EQ(location.segment, 0u);
  EXPECT_EQ(location.offset, 0x12345678u);
}

}  // namespace
