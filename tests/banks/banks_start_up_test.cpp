/*
 * Runs the bank layer's install call once and compares process-wide state around it: the string id
 * registration goes from absent to present, and the notice list ends up holding the expected
 * libraries in order.
 */
#include "banks/banks_start_up.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/stringtable/string_ids.h"
#include "core/init_functions.h"
#include "core/library_notices.h"

namespace {

// The only place of this test program that runs the bank layer's start-up.
TEST(BanksStartUpTest, PutsEverythingInPlaceOnlyWhenCalled) {
  // The notice list is shared by the whole process, so entries from elsewhere must not mix into
  // the names compared below.
  ClearLibraryNotices();
  EXPECT_FALSE(StringIdRegistrationRecord().IsRegistered())
      << "no registration may depend on a static initializer";

  InstallBanksStartUp();

  EXPECT_TRUE(StringIdRegistrationRecord().IsRegistered());
  std::vector<std::string> names;
  for (int i = 0; i < LibraryNoticeCount(); ++i) {
    const LibraryNotice* const notice = GetLibraryNotice(i);
    names.emplace_back(notice->name);
    EXPECT_NE(std::string(notice->rights), "") << notice->name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"zlib", "LZ4", "liblzo2", "libcurl", "libgcrypt"}));
  ClearLibraryNotices();
}

}  // namespace
