// How many system calls a piece of code makes, counted by tracing a forked
// copy of the test with ptrace: the work that a walk costs the kernel,
// which a test can assert without timing anything.
#pragma once

#include <functional>

namespace murvex::archive::testing {

// Runs body in a forked child traced from here and returns the number of
// system calls it made (its exit included); -1, with a non-fatal test
// failure, when the child cannot be traced or does not exit normally.
long CountSystemCalls(const std::function<void()>& body);

}  // namespace murvex::archive::testing
