// Checks that every walker shares, whatever its format.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "archive/entry.h"
#include "archive/walker.h"

namespace murvex::archive::testing {

// walk, given a visitor that fails at the first entry, stops there with the
// visitor's own error at the visit stage.
inline void ExpectStopsAtTheFirstVisit(const std::function<WalkStatus(const Visitor&)>& walk) {
  int calls = 0;
  WalkStatus s = walk([&](const Entry&) {
    ++calls;
    return Status(Error{"stop here"});
  });
  EXPECT_EQ(calls, 1);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.stage(), WalkStage::kVisit);
  EXPECT_EQ(s.message(), "stop here");
}

}  // namespace murvex::archive::testing
