#include "syntax/format/styles.h"

#include <gtest/gtest.h>

namespace murvex::syntax {
namespace {

TEST(StylesTest, Placeholder) { EXPECT_NE(FindStyle("pygments"), nullptr); }

}  // namespace
}  // namespace murvex::syntax
