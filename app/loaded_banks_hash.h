#pragma once
// The combined hash of the banks open once the addons are loaded, in
// hexadecimal: the server announces it in its session and compares each
// joining client's with it, and a client sends its own when it connects.

#include <string>

// Made once, after the addons are open, and written to the report log.
void StartupHashLoadedBanks();
// Empty until StartupHashLoadedBanks ran.
const std::string& CombinedBankHashText();
