/*
 * Checks how a MIME type is dispatched to a writer constructor. Fake constructors log their
 * arguments in calls_ and build writers that print the row's name, so tests can compare the log
 * and the captured output. Loops that expect calls clear the log before each case. Types that
 * match no row reach the real description writer, which is given "/" because that path is
 * described simply as "directory".
 */
#include "internal_writers/map.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "base/fd_writer.h"
#include "base/testing/capture.h"
#include "mimedetect/mimedetect.h"

namespace murvex {
namespace {

using murvex::testing::Capture;

// Owns its strings, because the constructor's arguments are views that need not outlive the call.
// The defaulted comparison lets EXPECT_EQ check whole logs.
struct Call {
  std::string row, magic_db, mime_type, file_path;
  bool operator==(const Call&) const = default;
};

// A table whose constructors record their calls and build writers that print
// the row's name, so a test sees both which row was chosen and that its own
// writer came back.
class DispatchTest : public ::testing::Test {
 protected:
  // The constructor captures this, so it must not be called after the fixture is gone. The writer
  // captures only its own copy of row.
  WriterConstructor Recording(const std::string& row) {
    return [this, row](std::string_view db, std::string_view mime,
                       std::string_view path) -> Result<PreviewWriter> {
      calls_.push_back({row, std::string(db), std::string(mime), std::string(path)});
      return PreviewWriter([row](FdWriter& out) {
        out.Write(row);
        return Status::Ok();
      });
    };
  }
  // Logs the call before failing, so a test can tell that this row was really reached.
  WriterConstructor Failing(const std::string& row) {
    return [this, row](std::string_view db, std::string_view mime,
                       std::string_view path) -> Result<PreviewWriter> {
      calls_.push_back({row, std::string(db), std::string(mime), std::string(path)});
      return Error{"cannot read " + std::string(path)};
    };
  }
  // WriterTable is unordered, so a type used with this table should match at most one row;
  // otherwise the result would hang on hash order.
  WriterTable Table() {
    return {{"text/*", Recording("text")},
            {"application/json", Recording("json")},
            {"application/x-lz4", Recording("lz4")},
            {"application/x-broken", Failing("broken")}};
  }

  std::vector<Call> calls_;
};

TEST_F(DispatchTest, FirstMatchingRowBuildsTheWriter) {
  const struct {
    const char* mime;
    const char* row;
  } cases[] = {
      {"text/plain", "text"},
      {"text/x-c", "text"},
      // The pattern is searched anywhere: types that merely contain "text".
      {"application/vnd.oasis.opendocument.text", "text"},
      {"application/x-gettext-translation", "text"},
      {"application/json", "json"},
      {"application/x-lz4+json", "lz4"},
  };
  const WriterTable table = Table();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mime);
    calls_.clear();
    Result<PreviewWriter> w = MatchWriterIn(table, "/db.mgc", c.mime, "some file");
    ASSERT_TRUE(w.ok()) << w.message();
    EXPECT_EQ(Capture(w.value()), c.row);
    EXPECT_EQ(calls_, (std::vector<Call>{{c.row, "/db.mgc", c.mime, "some file"}}));
  }
}

TEST_F(DispatchTest, EveryRowMatchesWhereRe2Finds) {
  // Rows made of plain characters are searched without compiling them; the
  // choice must still be RE2's for every kind of pattern.
  const char* patterns[] = {"application/x-lz4", "x_y-z/9", "a.c", "text/*", "^image", "json$",
                            "x*", "ab*", "a.*", "ab*c"};
  const char* types[] = {"application/x-lz4",
                         "a",
                         "ab",
                         "xtext/",
                         "application/x-lz4+json",
                         "abc",
                         "a.c",
                         "text",
                         "image/png",
                         "x_y-z/9",
                         ""};
  for (const char* pattern : patterns) {
    for (const char* mime : types) {
      SCOPED_TRACE(std::string(pattern) + " in " + mime);
      calls_.clear();
      // With a single row, a logged call means exactly that this pattern matched.
      const WriterTable table = {{pattern, Recording("row")}};
      // A miss still has to succeed through the description writer, hence the real database and a
      // path that exists.
      ASSERT_TRUE(MatchWriterIn(table, MURVEX_MAGIC_MGC, mime, "/").ok());
      const bool chosen = !calls_.empty();
      EXPECT_EQ(chosen, RE2::PartialMatch(mime, pattern));
    }
  }
}

TEST_F(DispatchTest, UnmatchedTypeGetsTheDescription) {
  const WriterTable table = Table();
  for (const char* mime : {"image/png", ""}) {
    SCOPED_TRACE(mime);
    Result<PreviewWriter> w = MatchWriterIn(table, MURVEX_MAGIC_MGC, mime, "/");
    ASSERT_TRUE(w.ok()) << w.message();
    EXPECT_EQ(Capture(w.value()), "directory\n");
  }
  EXPECT_TRUE(calls_.empty());
}

// The log holds one call and the error is the constructor's own, so the dispatch did not go on to
// the description.
TEST_F(DispatchTest, FailingConstructorEndsTheDispatch) {
  Result<PreviewWriter> w =
      MatchWriterIn(Table(), MURVEX_MAGIC_MGC, "application/x-broken", "/data");
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.message(), "cannot read /data");
  EXPECT_EQ(calls_,
            (std::vector<Call>{{"broken", MURVEX_MAGIC_MGC, "application/x-broken", "/data"}}));
}

// The parenthesis rules out the substring shortcut, so the pattern is compiled, and the dispatch
// stops there before any constructor runs.
TEST_F(DispatchTest, PatternThatDoesNotCompileIsAnError) {
  const WriterTable table = {{"text/(", Recording("text")}};
  Result<PreviewWriter> w = MatchWriterIn(table, MURVEX_MAGIC_MGC, "text/plain", "/");
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.message(), "error parsing regexp: missing closing ): `text/(`");
  EXPECT_TRUE(calls_.empty());
}

TEST_F(DispatchTest, FallbackErrorPassesUp) {
  // Holding the process-wide decoder open makes the description writer's own attempt to open it
  // fail.
  ASSERT_TRUE(mimedetect::OpenWithPath(MURVEX_MAGIC_MGC, mimedetect::kFlagsMimeType).ok());
  Result<PreviewWriter> w = MatchWriterIn(Table(), MURVEX_MAGIC_MGC, "image/png", "/");
  // Closed before the assertions, because a failing ASSERT returns at once and would leave the
  // decoder open for later tests.
  mimedetect::Close();
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.message(), "cannot open; magic mime db is already open");
}

TEST(MatchInternalWriterTest, UnmatchedTypeGetsTheDescription) {
  Result<PreviewWriter> w = MatchInternalWriter(MURVEX_MAGIC_MGC, "image/png", "/");
  ASSERT_TRUE(w.ok()) << w.message();
  EXPECT_EQ(Capture(w.value()), "directory\n");
}

TEST(EmptyWriterTest, WritesNothingAndSucceeds) { EXPECT_EQ(Capture(emptyWriter), ""); }

}  // namespace
}  // namespace murvex
