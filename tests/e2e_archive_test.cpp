// Archive listings through the built binary: libmagic types the file, the
// writer table routes it to the lister, and the run's status and report
// follow the walk.
#include <string>

#include "archive/testing/fixtures.h"
#include "tests/e2e_env.h"

namespace murvex::testing {
namespace {

using archive::testing::Sh;

// Packs the same two files as zip, tar, gzipped tar and zstd, runs murvex on the results and
// compares status, output and errors. SetUp fixes modes and times before packing, because the
// tests share one literal listing, kHead plus kRows.
class ArchiveE2eTest : public MurvexTest {
 protected:
  void SetUp() override {
    MurvexTest::SetUp();
    env_["TZ"] = "UTC";
    // 1614953220 is 2021-03-05 14:07 in UTC, the minute shown in kRows. Random bytes hardly
    // compress, so x.tar.gz stays well above the 100000 bytes that cut.tar.gz keeps of it.
    ASSERT_TRUE(Sh(work_,
                   "mkdir d && printf abc > d/small && head -c 200000 /dev/urandom > d/big && "
                   "chmod 755 d/small && touch -d @1614953220 d/small d/big && "
                   "tar cf x.tar -C d small big && gzip -k x.tar && cp x.tar.gz x.tgz && "
                   "head -c 100000 x.tar.gz > cut.tar.gz && zstd -q x.tar && "
                   "cd d && TZ=UTC zip -q ../x.zip small big"));
  }
};

const char kHead[] =
    "Permissions   Size     Modification Time  File Name\n"
    "============  =======  =================  ==========  \n";
const char kRows[] =
    "-rwxr-xr-x    3 B      2021-03-05 14:07   small\n"
    "-rw-r--r--    200 kB   2021-03-05 14:07   big\n"
    "total 2\n";

TEST_F(ArchiveE2eTest, ListsArchivesByTheirType) {
  const std::string listing = std::string(kHead) + kRows;
  ExpectOutcome(Murvex({"x.zip"}), {0, listing, ""});
  ExpectOutcome(Murvex({"x.tar"}), {0, listing, ""});
  ExpectOutcome(Murvex({"x.tar.gz"}), {0, listing, ""});
  // Byte for byte the same as x.tar.gz, so the name alone decides that this one is not listed.
  ExpectOutcome(Murvex({"x.tgz"}), {0, "application/gzip compressed file\n", ""});
  // libmagic types Zstandard as application/zstd, which no table row takes.
  ExpectOutcome(Murvex({"x.tar.zst"}),
                {0, "Zstandard compressed data (v0.8+), Dictionary ID: None\n", ""});
}

TEST_F(ArchiveE2eTest, DamagedArchivePrintsWhatItListedThenFails) {
  // The cut falls inside the data of big, after both headers, so both rows and the total are
  // printed before the step to a third entry fails.
  ExpectOutcome(Murvex({"cut.tar.gz"}),
                {1, std::string(kHead) + kRows, Fatal("opening next file: unexpected EOF")});
}

TEST_F(ArchiveE2eTest, DebugLogNamesTheWalker) {
  env_["MURVEX_DEBUG"] = "1";
  const RunResult r = Murvex({"x.tar.gz"});
  EXPECT_EQ(r.out, std::string(kHead) + kRows);
  EXPECT_NE(r.err.find("listing files in archive x.tar.gz"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("format specified by archive filename (x.tar.gz) is: (tar gz)"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace murvex::testing
