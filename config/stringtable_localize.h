#pragma once
// The string tables' localisation of configuration texts: "$STR_X" reads as
// the text of the key "STR_X" in the loaded string tables. The configuration
// hook uses this object unless another one is installed. It lives here
// rather than beside the string tables because the bank layer sits below
// the configuration and cannot see the hook's interface.

#include "config/localize_hook.h"

class StringtableFunctions final : public LocalizeStringFunctions {
 public:
  RString Localize(const char* name) const override;
};

// The program's one instance.
StringtableFunctions& ConfigStringtableFunctions();
