#pragma once
// The named variables of a character entity. Until characters exist the
// stand-in holds none: reads find nothing and writes are dropped.

#include <optional>
#include <string_view>

#include "network/messages/network_id.h"

class ICharacterVariables {
 public:
  virtual ~ICharacterVariables() = default;
  virtual std::optional<double> Read(const NetworkId& character, std::string_view name) = 0;
  virtual bool Write(const NetworkId& character, std::string_view name, double value) = 0;
};

ICharacterVariables& StandInCharacterVariables();
