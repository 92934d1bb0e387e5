#pragma once
// The network's four input queries answered from the input object's, for a
// process whose local input feeds its client's networked input (the
// headless client, a client build): analog and quantized values are the
// action's summed value, digital the pressed edge, keyed the summed value
// as a flag.

#include <cstdint>

#include "input/input.h"
#include "network/manager/network_input.h"

class InputNetworkQueries final : public InputInterface {
 public:
  explicit InputNetworkQueries(ActionQueries& queries) : queries_(queries) {}

  float Analog(int32_t action) override { return queries_.GetAction(action, true, false); }
  uint8_t Keyed(int32_t action, uint8_t) override {
    return queries_.GetAction(action, true, false) > 0.0f ? 1 : 0;
  }
  uint8_t Digital(int32_t action) override {
    return queries_.GetActionDown(action, true, false) ? 1 : 0;
  }
  float QuantizedAnalog(int32_t action) override { return queries_.GetAction(action, true, false); }

 private:
  ActionQueries& queries_;
};
