// Each decompressor against its command-line producer: concatenated
// streams read as one, truncation and damage reported, never a hang.
#include "archive/decompressors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/crc32c.h"
#include "archive/file_source.h"
#include "archive/testing/fixtures.h"
#include "archive/testing/memory_source.h"
#include "base/testing/file_util.h"
#include "base/testing/scratch_dir.h"

namespace murvex::archive {
namespace {

using testing::kSnappyFrameProgram;
using testing::MemorySource;
using testing::Python;
using testing::Sh;

struct Drained {
  std::string out;    // every byte read before the end or the error
  std::string error;  // "error: " and the message (at setup: "setup: "), or empty
};

Drained DrainAll(Result<std::unique_ptr<ByteSource>> src) {
  if (!src.ok()) return {"", "setup: " + src.message()};
  Drained d;
  std::vector<char> buf(128 * 1024);  // as much as the tar walker asks for
  for (;;) {
    Result<size_t> got = src.value()->Read(buf.data(), buf.size());
    if (!got.ok()) {
      d.error = "error: " + got.message();
      return d;
    }
    if (got.value() == 0) return d;
    d.out.append(buf.data(), got.value());
  }
}

Drained DrainAll(SourceWrapper wrap, std::string compressed) {
  return DrainAll(wrap(std::make_unique<MemorySource>(std::move(compressed))));
}

// All the bytes a source gives, or its error alone.
std::string Drain(Result<std::unique_ptr<ByteSource>> src) {
  Drained d = DrainAll(std::move(src));
  return d.error.empty() ? d.out : d.error;
}

std::string Drain(SourceWrapper wrap, std::string compressed) {
  return Drain(wrap(std::make_unique<MemorySource>(std::move(compressed))));
}

struct Codec {
  const char* name;
  SourceWrapper wrap;
  const char* compress;  // a shell command from standard input to standard output
};

const Codec kCodecs[] = {
    {"gzip", NewGzipSource, "gzip -c"},
    {"bzip2", NewBzip2Source, "bzip2 -c"},
    {"xz", NewXzSource, "xz -c"},
    {"lz4", NewLz4Source, "lz4 -q -c"},
    {"zstd", NewZstdSource, "zstd -q -c"},
    {"snappy", NewSnappySource, "/usr/bin/python3 snappy_frame.py"},
};

class DecompressorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    murvex::testing::WriteFile(dir_.Path("snappy_frame.py"), kSnappyFrameProgram);
    ASSERT_TRUE(
        Sh(dir_.path(), "seq 1 30000 > one && seq 30001 90000 > two && cat one two > both"));
  }
  std::string Make(const std::string& script) {
    EXPECT_TRUE(Sh(dir_.path(), script));
    return murvex::testing::ReadFile(dir_.Path("out")).value_or("");
  }
  std::string File(const char* name) {
    return murvex::testing::ReadFile(dir_.Path(name)).value_or("");
  }

  murvex::testing::ScratchDir dir_{"codec"};
};

TEST_F(DecompressorTest, ConcatenatedStreamsReadAsOne) {
  for (const Codec& c : kCodecs) {
    SCOPED_TRACE(c.name);
    const std::string compress = c.compress;
    const std::string joined = Make(compress + " < one > out && " + compress + " < two >> out");
    EXPECT_EQ(Drain(c.wrap, joined), File("both"));
    EXPECT_EQ(Drain(c.wrap, Make(compress + " < /dev/null > out")), "");
  }
}

// Every optional field of a gzip member header, as gzip and Python's gzip
// write them and as hand-made headers carry them.
TEST_F(DecompressorTest, GzipHeaderFields) {
  ASSERT_TRUE(Python(dir_.path(), R"(
import gzip, struct, zlib
data = open("one", "rb").read()
body = zlib.compress(data, 6)[2:-4]
trailer = struct.pack("<II", zlib.crc32(data), len(data) & 0xFFFFFFFF)
def member(flags, fields):
    return b"\x1f\x8b\x08" + bytes([flags]) + b"\0\0\0\0\0\x03" + fields + body + trailer
open("extra.gz", "wb").write(member(4, struct.pack("<H", 6) + b"AB\x02\0xy"))
open("comment.gz", "wb").write(member(16 | 8, b"name.txt\0a comment\0"))
open("hcrc.gz", "wb").write(member(2, b"\x12\x34"))
open("reserved.gz", "wb").write(member(0x20, b""))
with gzip.open("python.gz", "wb") as f:
    f.write(data)
)"));
  ASSERT_TRUE(Sh(dir_.path(), "cp one named && gzip -k named"));
  for (const char* name : {"extra.gz", "comment.gz", "hcrc.gz", "python.gz", "named.gz"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Drain(NewGzipSource, File(name)), File("one"));
  }
  EXPECT_EQ(Drain(NewGzipSource, File("reserved.gz")), "error: gzip: invalid header");
  std::string joined = File("comment.gz") + File("extra.gz");
  EXPECT_EQ(Drain(NewGzipSource, joined), File("one") + File("one"));
  EXPECT_EQ(Drain(NewGzipSource, File("comment.gz") + "trailing junk"),
            "error: gzip: invalid header");
  // Zeros after the last member are padding, as gzip takes them; only zeros.
  EXPECT_EQ(Drain(NewGzipSource, File("comment.gz") + std::string(300000, '\0')), File("one"));
  EXPECT_EQ(Drain(NewGzipSource, File("comment.gz") + std::string(10, '\0') + "x"),
            "error: gzip: invalid header");
  EXPECT_EQ(Drain(NewGzipSource, File("comment.gz").substr(0, 15)), "error: unexpected EOF");
}

TEST_F(DecompressorTest, XzStreamOfManyBlocksDecodesOnThreads) {
  const std::string xz = Make("xz -T4 --block-size=65536 -c < both > out");
  EXPECT_EQ(Drain(NewXzSource, xz), File("both"));
}

TEST_F(DecompressorTest, TruncationIsAnError) {
  for (const Codec& c : kCodecs) {
    SCOPED_TRACE(c.name);
    std::string full = Make(std::string(c.compress) + " < both > out");
    full.resize(full.size() / 2);
    const std::string got = Drain(c.wrap, full);
    EXPECT_EQ(got.substr(0, 7), "error: ") << got.substr(0, 100);
  }
  // Where the stream stops cleanly inside a member the text says so.
  std::string gz = Make("gzip -c < both > out");
  gz.resize(gz.size() - 4);
  EXPECT_EQ(Drain(NewGzipSource, gz), "error: unexpected EOF");
}

// What a codec decoded before it met a damaged end is handed on before the
// error: a stream without its last byte (a trailer, a footer, a checksum)
// still gives every byte but for snappy, whose last chunk is lost whole.
// The decoder's memory is bounded; a stream's headers that ask for more
// (here a dictionary of 64 MiB, and one of 1.5 GiB) fail before it is taken.
TEST_F(DecompressorTest, XzMemoryLimit) {
  const std::string big_dict = Make("xz -9 -c < one > out");
  const std::string huge_dict = Make("xz --lzma2=dict=1536MiB -c < one > out");
  const struct {
    std::string stream;
    uint64_t limit;
    std::string want;
  } cases[] = {
      {big_dict, uint64_t{64} << 20,
       "error: xz: decoding needs more memory than the limit of 64 MiB"},
      {big_dict, uint64_t{66} << 20, File("one")},
      {huge_dict, uint64_t{1} << 30,
       "error: xz: decoding needs more memory than the limit of 1024 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(Drain(NewXzSourceWithMemlimit(std::make_unique<MemorySource>(c.stream), c.limit)),
              c.want);
  }
}

TEST_F(DecompressorTest, BytesBeforeAnErrorAreHandedOn) {
  for (const Codec& c : kCodecs) {
    SCOPED_TRACE(c.name);
    std::string full = Make(std::string(c.compress) + " < both > out");
    full.pop_back();
    const Drained d = DrainAll(c.wrap, full);
    EXPECT_EQ(d.error, "error: unexpected EOF");
    if (std::string_view(c.name) == "snappy") {
      EXPECT_EQ(d.out, File("both").substr(0, d.out.size()));
      EXPECT_GE(d.out.size(), File("both").size() - 65536);
    } else {
      EXPECT_EQ(d.out.size(), File("both").size());
      EXPECT_TRUE(d.out == File("both"));
    }
  }
}

TEST_F(DecompressorTest, DamageIsReportedInTheCodecsWords) {
  std::string gz = Make("gzip -c < one > out");
  gz[gz.size() - 6] ^= 1;  // the CRC-32 in the trailer
  EXPECT_EQ(Drain(NewGzipSource, gz), "error: gzip: invalid checksum");
  std::string gz_len = Make("gzip -c < one > out");
  gz_len[gz_len.size() - 1] ^= 1;  // the length in the trailer
  EXPECT_EQ(Drain(NewGzipSource, gz_len), "error: gzip: invalid checksum");
  EXPECT_EQ(Drain(NewGzipSource, "plain text"), "setup: gzip: invalid header");
  EXPECT_EQ(Drain(NewGzipSource, ""), "setup: EOF");
  EXPECT_EQ(Drain(NewXzSource, "plain text, long enough"), "setup: xz: not an xz stream");
  std::string xz = Make("xz -c < one > out");
  xz[7] ^= 1;  // stream flags under the header's CRC
  EXPECT_EQ(Drain(NewXzSource, xz), "setup: xz: stream header is corrupt");
  EXPECT_EQ(Drain(NewBzip2Source, "plain text"), "error: bzip2: invalid header");
  EXPECT_EQ(Drain(NewZstdSource, "plain text").substr(0, 13), "error: zstd: ");
  EXPECT_EQ(Drain(NewLz4Source, "plain text").substr(0, 12), "error: lz4: ");
}

// The snappy framing reader is ours: each chunk type as the format says.
TEST_F(DecompressorTest, SnappyChunkTypes) {
  const std::string id("\xff\x06\x00\x00sNaPpY", 10);
  auto chunk = [](uint8_t type, const std::string& body) {
    const size_t n = body.size();
    return std::string{static_cast<char>(type), static_cast<char>(n & 0xFF),
                       static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n >> 16)} +
           body;
  };
  auto masked = [](const std::string& data) {
    const uint32_t crc = Crc32c(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    const uint32_t m = ((crc >> 15) | (crc << 17)) + 0xa282ead8;
    return std::string{static_cast<char>(m & 0xFF), static_cast<char>((m >> 8) & 0xFF),
                       static_cast<char>((m >> 16) & 0xFF), static_cast<char>(m >> 24)};
  };
  const std::string plain = chunk(0x01, masked("hello") + "hello");
  std::string bad_crc = plain;
  bad_crc[4] ^= 1;
  const struct {
    const char* what;
    std::string stream;
    std::string want;
  } cases[] = {
      {"uncompressed chunk", id + plain, "hello"},
      {"padding and skippable chunks", id + chunk(0xfe, "pad") + chunk(0x80, "skip me") + plain,
       "hello"},
      {"streams concatenated", id + plain + id + plain, "hellohello"},
      {"bad checksum", id + bad_crc, "error: snappy: corrupt input: bad checksum"},
      {"reserved unskippable chunk", id + chunk(0x02, "x") + plain,
       "error: snappy: unsupported chunk type"},
      {"no stream identifier", plain, "error: snappy: missing stream identifier"},
      {"wrong identifier", chunk(0xff, "sNaPpX"), "error: snappy: corrupt input"},
      {"chunk cut short", id + plain.substr(0, plain.size() - 1), "error: unexpected EOF"},
      {"header cut short", id + plain.substr(0, 2), "error: unexpected EOF"},
      {"oversized chunk", id + chunk(0x00, std::string(100000, 'x')),
       "error: snappy: corrupt input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Drain(NewSnappySource, c.stream), c.want);
  }
}

}  // namespace
}  // namespace murvex::archive
