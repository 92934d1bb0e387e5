#pragma once
// The temporary copy of a mission played from its bank: the bank file is
// mounted under the folder the selected mission's directory names (for the
// server "mpmissions\__cur_mp.<world>\"), so that the description, the
// string table, the mission file and the start scripts are read from the
// bank's entries. The mount lasts as long as this object.

#include <string>

#include "banks/bank.h"
#include "core/ref_count.h"

class MissionBankMount {
 public:
  MissionBankMount() = default;
  ~MissionBankMount();
  MissionBankMount(const MissionBankMount&) = delete;
  MissionBankMount& operator=(const MissionBankMount&) = delete;

  // Mounts "<bankPath>.pbo" (a data path without the extension) under the
  // folder (with its trailing backslash), first dropping any earlier mount.
  // False with a line naming the bank when it cannot be opened, its entry
  // table is damaged or the folder is not a safe prefix.
  bool Mount(const std::string& bankPath, const std::string& folder);
  void Unmount();
  bool Mounted() const;

 private:
  Ref<QFBank> bank_;
};
