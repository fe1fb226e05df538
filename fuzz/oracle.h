// ORACLE marks a fuzz target's checks. They are the oracle, not code under
// test: left without libFuzzer's coverage instrumentation, they neither slow
// the fuzzer down per byte nor add edges that only describe the input. Other
// compilers than clang build the targets only to replay their seeds, without
// coverage; there it marks nothing.
#pragma once

#if defined(__clang__)
#define ORACLE __attribute__((no_sanitize("coverage")))
#else
#define ORACLE
#endif
