#pragma once
// What the JACK watch of this test program saw (jack_watch.cpp).
#include <string>
#include <vector>

namespace hm::test {

// The app's ports that were unregistered while their client ran, in order.
std::vector<std::string> portsUnregisteredWhileRunning();

}  // namespace hm::test
