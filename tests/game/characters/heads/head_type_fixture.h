#pragma once
// Head types for character tests: a head of "CfgHeads" text of its own
// (the global configuration is left alone) with its grimaces read against a
// skeleton of named bones. The text lives as long as the fixture.

#include <memory>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "game/characters/heads/head_type.h"
#include "tests/entities/entity_fixtures.h"

namespace head_type_test {

class HeadTypeFixture {
 public:
  // The head of that name without a model whose "Grimaces" are the class
  // bodies given, read against the bones.
  Ref<HeadType> Load(const char* name, const std::string& grimaces, const HeadSkeletonBones& bones) {
    configs_.push_back(std::make_unique<ParamFile>());
    ParamFile& config = *configs_.back();
    entities_test::ParseConfig(config, "class CfgHeads { class " + std::string(name) +
                                           " { model = \"\"; class Grimaces { " + grimaces + " }; }; };");
    const ParamEntryPtr head = config.FindEntry("CfgHeads")->FindEntry(name);
    Ref<HeadType> type(new HeadType());
    type->Load(RString(name), *head);
    type->OnShapeLoaded(&bones, *head);
    return type;
  }

 private:
  std::vector<std::unique_ptr<ParamFile>> configs_;
};

}  // namespace head_type_test
