/*
 * Checks both path functions against tables of inputs and exact results, with no file system
 * involved.
 */
#include "base/path.h"

#include <gtest/gtest.h>

namespace murvex {
namespace {

// In "a/../../b/.." the first ".." removes a, the second stays as a climb, and the last removes b,
// leaving "..".
TEST(CleanPathTest, Table) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"//", "/"},
      {"abc", "abc"},
      {"abc/", "abc"},
      {"a//b///c", "a/b/c"},
      {"/./a/./b/.", "/a/b"},
      {"a/b/../c", "a/c"},
      {"a/../..", ".."},
      {"../../a", "../../a"},
      {"a/../../b/..", ".."},
      {"abc/def/../../..", ".."},
      {"/..", "/"},
      {"/../../a/..", "/"},
      {"/a/b/../../../c", "/c"},
      {"a/..", "."},
      {"..a/b..", "..a/b.."},  // only whole ".." elements climb
      {".../x", ".../x"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanPath(c.in), c.want) << c.in;
}

// "a/" and "/b" are glued to "a///b" before cleaning, so a leading slash on the right side does
// not restart at the root.
TEST(JoinPathTest, Table) {
  struct Case {
    const char *a, *b, *want;
  } cases[] = {
      {"", "", ""},
      {"", "x", "x"},
      {"/h", "", "/h"},
      {"a/", "/b", "a/b"},
      {"/home/u", "a/../b.txt", "/home/u/b.txt"},
      {"/home/u", "../../../x", "/x"},
      {"a", "..", "."},
      {"", "a//b/", "a/b"},
      {"/", "/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.a, c.b), c.want) << c.a << " + " << c.b;
}

}  // namespace
}  // namespace murvex
