#pragma once
// Thrown when a test reaches for a test server, its port or its own client
// after making the server failed: the test framework reports it and ends
// the test, where going on would dereference a server that is not there.

#include <stdexcept>

namespace vorn::test {

class MissingTestServer : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace vorn::test
