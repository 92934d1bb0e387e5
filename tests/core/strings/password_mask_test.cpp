/*
 * Checks that secret values on a command line are replaced by asterisks while the rest of the line
 * stays as it was. A table drives MaskPassword over whole command lines, and a separate test
 * covers the rule that decides which parameter names are secret.
 */
#include "core/strings/password_mask.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase {
  const char* commandLine;
  const char* masked;
};

// Without this, a failing case would be printed as the raw bytes of its two pointers.
void PrintTo(const MaskCase& c, std::ostream* out) {
  *out << '[' << c.commandLine << ']';
}

class PasswordMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PasswordMask, HidesEveryPasswordValueAndNothingElse) {
  EXPECT_EQ(MaskPassword(GetParam().commandLine), GetParam().masked);
}

// Each hidden character becomes one asterisk, so "a b" in quotes gives three and the quotes stay.
// A value may follow '=' or a space, but after a space a word starting with '-' or '+' is the next
// parameter and is kept. A name without a leading sign, as in the last password=abc, is not a
// parameter.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, PasswordMask,
    ::testing::Values(
        MaskCase{"vorn -port=2302 -password=secret -name x",
                 "vorn -port=2302 -password=****** -name x"},
        MaskCase{"vorn -PassWord=abc", "vorn -PassWord=***"},
        MaskCase{"vorn /password=abc +PASSWORD=de", "vorn /password=*** +PASSWORD=**"},
        MaskCase{"vorn -password abc -port=1", "vorn -password *** -port=1"},
        MaskCase{"vorn -password -port=1", "vorn -password -port=1"},
        MaskCase{"vorn -password +mod=x", "vorn -password +mod=x"},
        MaskCase{"vorn \"-password=a b\" x", "vorn \"-password=***\" x"},
        MaskCase{"vorn -password=\"a b\" x", "vorn -password=\"***\" x"},
        MaskCase{"vorn -password \"a b\" x", "vorn -password \"***\" x"},
        MaskCase{"vorn -password=a=b", "vorn -password=***"},
        MaskCase{"vorn -password=one\t-password=two", "vorn -password=***\t-password=***"},
        MaskCase{"vorn -password", "vorn -password"},
        MaskCase{"vorn -password=", "vorn -password="},
        MaskCase{"vorn -passwordAdmin=abc -serverCommandPassword=de password=abc",
                 "vorn -passwordAdmin=*** -serverCommandPassword=** password=abc"},
        MaskCase{"vorn -authToken=t1 -apiKEY x -port=2302",
                 "vorn -authToken=** -apiKEY * -port=2302"},
        MaskCase{"", ""}));

// The word may stand anywhere in the name and in any case; a mere part of it, such as "tok", is
// not enough.
TEST(SecretParameterName, NamesHoldingPasswordTokenOrKeyAreSecret) {
  for (const char* name :
       {"password", "passwordAdmin", "serverCommandPassword", "TOKEN", "steamKey", "keyFile"}) {
    EXPECT_TRUE(IsSecretParameterName(name)) << name;
  }
  for (const char* name : {"", "port", "mod", "pass", "tok", "ke"}) {
    EXPECT_FALSE(IsSecretParameterName(name)) << name;
  }
}

}  // namespace
