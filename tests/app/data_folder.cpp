#include "tests/app/data_folder.h"

#include "app/addons/addon_banks.h"
#include "app/addons/addon_config.h"
#include "app/mods/mod_list.h"
#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "banks/mod_description.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/global_config.h"
#include "config/mod_descriptions.h"
#include "config/param_file.h"
#include "platform/path_resolver.h"

namespace vorn::test {

DataFolder::DataFolder()
    : roots_(platform::DiskPaths().Roots()),
      banksEnabled_(BanksEnabled()),
      filePatching_(FilePatchingAllowed()),
      descriptions_(InstallModDescriptionSource(&ConfigModDescriptions())) {
  platform::DiskPaths().SetRoots({dir_.Path().string()});
  SetBanksEnabled(true);
  SetFilePatchingAllowed(true);
}

DataFolder::~DataFolder() {
  RemoveBankRemovalCallback(BankReleaseHook);
  ClearBanks();
  ClearBankHashList();
  GlobalConfig().Clear();
  ThePatchRegistry().Clear();
  TheAddonConfigs().clear();
  ClearStringtables();
  TheModLists() = ModLists();
  InstallModDescriptionSource(descriptions_);
  SetBanksEnabled(banksEnabled_);
  SetFilePatchingAllowed(filePatching_);
  platform::DiskPaths().SetRoots(roots_);
}

void DataFolder::WriteBank(const std::string& path,
                           const std::vector<std::pair<std::string, std::string>>& files) const {
  bank_writer::Bank bank;
  for (const auto& [name, data] : files) {
    bank_writer::Entry entry;
    entry.name = name;
    entry.data = data;
    bank.entries.push_back(entry);
  }
  dir_.Write(path + ".pbo", bank_writer::BuildBank(bank));
}

}  // namespace vorn::test
