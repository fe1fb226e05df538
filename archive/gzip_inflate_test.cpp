// The gzip reader over each inflate that the build has (zlib's always,
// ISA-L's where it was built): the same bytes and the same verdict for
// joined, cut and damaged streams of every block type, fed in pieces down to
// one byte, and ISA-L checked against zlib on streams damaged at random.
// Then the inflate on several threads, with chunks of a few KiB, against the
// serial one on the same streams read from a file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/file_source.h"
#include "archive/inflater.h"
#include "archive/testing/memory_source.h"
#include "base/testing/scratch_dir.h"

namespace murvex::archive {
namespace {

using testing::MemorySource;

struct Inflate {
  const char* name;
  std::unique_ptr<Inflater> (*make)();
};

const Inflate kInflates[] = {
    {"zlib", NewZlibInflater},
#ifdef MURVEX_ISAL
    {"ISA-L", NewIsalInflater},
#endif
};

// What a reader hands on: every byte until the end or the first error, and
// that error ("" at a clean end).
struct Outcome {
  std::string bytes;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << o.bytes.size() << " bytes, error \"" << o.error << "\"";
}

Outcome DrainSource(Result<std::unique_ptr<ByteSource>> src) {
  if (!src.ok()) return {"", "setup: " + src.message()};
  Outcome o;
  char buf[4096];
  for (;;) {
    Result<size_t> got = src.value()->Read(buf, sizeof buf);
    if (!got.ok()) {
      o.error = got.message();
      return o;
    }
    if (got.value() == 0) return o;
    o.bytes.append(buf, got.value());
  }
}

Outcome Drain(const Inflate& inflate, std::string gz, size_t piece = 1000) {
  return DrainSource(
      NewGzipSourceWith(std::make_unique<MemorySource>(std::move(gz), piece), inflate.make()));
}

// zlib's deflate of data with the given window bits (16 + MAX_WBITS: a gzip
// member; negative: raw deflate), over a preset dictionary where one is given.
std::string Deflate(const std::string& data, int level, int window_bits, int strategy,
                    const std::string& dict = "") {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, strategy), Z_OK);
  if (!dict.empty()) {
    EXPECT_EQ(deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dict.data()),
                                   static_cast<uInt>(dict.size())),
              Z_OK);
  }
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One gzip member of data from zlib's deflate; level 0 gives stored blocks,
// Z_FIXED fixed Huffman codes.
std::string Gzip(const std::string& data, int level = 6, int strategy = Z_DEFAULT_STRATEGY) {
  return Deflate(data, level, 16 + MAX_WBITS, strategy);
}

// Text with repeats near and far, as deflate sees in a tarball.
std::string Text(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    if (s.size() > 100 && rng() % 3 == 0) {
      const size_t from = rng() % (s.size() - 50);
      s.append(s, from, 10 + rng() % 40);
    } else {
      s += "line " + std::to_string(rng() % 100000) + " of some text\n";
    }
  }
  s.resize(n);
  return s;
}

TEST(GzipInflateTest, MembersOfEveryBlockTypeJoinedAndFedInPieces) {
  const std::string a = Text(70000, 1), b = Text(5000, 2), c = Text(100000, 3);
  const std::string joined = Gzip(a) + Gzip(b, 0) + Gzip("") + Gzip(c, 9, Z_FIXED) + Gzip(a, 1);
  const std::string want = a + b + c + a;
  for (const Inflate& inflate : kInflates) {
    SCOPED_TRACE(inflate.name);
    for (size_t piece : {1, 3, 1000, 1 << 20}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(Drain(inflate, joined, piece), (Outcome{want, ""}));
    }
  }
}

// Every byte that a fault follows is handed on before the fault.
TEST(GzipInflateTest, BytesBeforeAFaultAreHandedOn) {
  const std::string a = Text(50000, 4), b = Text(30000, 5);
  const std::string gz = Gzip(a) + Gzip(b);
  std::string bad_crc = gz;
  bad_crc[bad_crc.size() - 8] ^= 1;
  std::string bad_length = gz;
  bad_length[bad_length.size() - 1] ^= 1;
  struct Case {
    const char* name;
    std::string gz;
    Outcome want;
  } cases[] = {
      {"trailing junk", gz + "junk", {a + b, "gzip: invalid header"}},
      {"a second header cut short", gz + "\x1f\x8b\x08\0\0", {a + b, "unexpected EOF"}},
      {"cut inside the trailer", gz.substr(0, gz.size() - 3), {a + b, "unexpected EOF"}},
      {"wrong CRC-32", bad_crc, {a + b, "gzip: invalid checksum"}},
      {"wrong length", bad_length, {a + b, "gzip: invalid checksum"}},
  };
  for (const Inflate& inflate : kInflates) {
    SCOPED_TRACE(inflate.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      for (size_t piece : {1, 1000}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(Drain(inflate, c.gz, piece), c.want);
      }
    }
  }
}

// A stream cut anywhere: a prefix of the data, then "unexpected EOF".
TEST(GzipInflateTest, CutAnywhere) {
  const std::string a = Text(20000, 6);
  const std::string gz = Gzip(a) + Gzip(a, 0);
  for (const Inflate& inflate : kInflates) {
    SCOPED_TRACE(inflate.name);
    for (size_t cut = 3; cut < gz.size(); cut += 97) {
      SCOPED_TRACE(cut);
      const Outcome got = Drain(inflate, gz.substr(0, cut));
      EXPECT_EQ(got.error, "unexpected EOF");
      EXPECT_EQ(got.bytes, (a + a).substr(0, got.bytes.size()));
    }
  }
}

#ifdef MURVEX_ISAL
// ISA-L reads damaged streams as zlib does: the same verdict, the same bytes
// where both end cleanly, and where both fail the same bytes as far as both
// go (each finds the fault a few bytes sooner or later than the other, and
// ISA-L hands on nothing of a read in which it finds one).
void ExpectAgree(const Outcome& zlib, const Outcome& isal) {
  EXPECT_EQ(isal.error, zlib.error);
  if (zlib.error.empty()) {
    EXPECT_EQ(isal.bytes, zlib.bytes);
  } else {
    const size_t common = std::min(isal.bytes.size(), zlib.bytes.size());
    EXPECT_EQ(isal.bytes.substr(0, common), zlib.bytes.substr(0, common));
  }
}

TEST(GzipInflateTest, IsalAgreesWithZlibOnDamage) {
  std::mt19937 rng(7);
  const std::string gz = Gzip(Text(30000, 8)) + Gzip(Text(3000, 9), 9, Z_FIXED);
  int faults = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string bad = gz;
    for (int flips = 1 + rng() % 3; flips > 0; --flips)
      bad[10 + rng() % (bad.size() - 10)] ^= static_cast<char>(1 << rng() % 8);
    const Outcome zlib = Drain(kInflates[0], bad);
    SCOPED_TRACE(round);
    ExpectAgree(zlib, Drain(kInflates[1], bad));
    faults += !zlib.error.empty();
  }
  EXPECT_GT(faults, 1000);  // the damage was seen, not passed over
}

// Found by fuzzing: a bad distance after which ISA-L's count of input left
// is undefined; the reader must not take it (the sanitizers see it if it
// does).
TEST(GzipInflateTest, IsalFaultLeavesTheInputAlone) {
  const unsigned char gz[] = {0x1f, 0x8b, 0x08, 0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x03, 0x0d, 0xcd, 0x47, 0x01, 0xc0, 0x30, 0x10, 0x04,
                              0x2c, 0x21, 0x20, 0x09, 0x13, 0xca, 0xb0, 0x2c, 0x39, 0x5c, 0x1e,
                              0x00, 0x00, 0x00, 0x5a, 0x48, 0xc8, 0x28, 0x1e, 0x00, 0x00, 0x00,
                              0x5a, 0x48, 0xc8, 0x28, 0xa8, 0x68, 0xd0, 0x46, 0x00};
  const std::string bytes(reinterpret_cast<const char*>(gz), sizeof gz);
  const Outcome zlib = Drain(kInflates[0], bytes);
  EXPECT_EQ(zlib.error, "flate: corrupt input");
  ExpectAgree(zlib, Drain(kInflates[1], bytes));
}
#endif

// Random bytes in base64 lines, which deflate codes almost all in literals.
std::string Base64(size_t n, unsigned seed) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += (s.size() + 1) % 77 == 0 ? '\n' : kDigits[rng() % 64];
  return s;
}

std::string Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A gzip member whose deflate stream was made with a preset dictionary: its
// first matches reach to before the stream's start.
std::string GzipOverDictionary(const std::string& data, const std::string& dict) {
  const std::string out = Deflate(data, 6, -MAX_WBITS, Z_DEFAULT_STRATEGY, dict);
  const uint32_t crc =
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  std::string trailer;
  for (uint32_t v : {crc, static_cast<uint32_t>(data.size())})
    for (int i = 0; i < 4; ++i) trailer += static_cast<char>(v >> (8 * i));
  return std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + out + trailer;
}

#ifdef MURVEX_ISAL
// A match to before the stream's start: ISA-L hands on bytes for it from
// its own state before it fails, where zlib stops. They are the same on
// every run, never what the heap held where the inflate was made.
TEST(GzipInflateTest, IsalHandsOnNoStaleMemory) {
  const std::string text = Text(5000, 11);
  const std::string gz = GzipOverDictionary(text, text);
  std::string first;
  for (int run = 0; run < 3; ++run) {
    // A heap block of about the inflate's size (ISA-L 2.30's state is 87,368
    // bytes), freed full of a byte the stream never has.
    std::make_unique<std::string>(87368 + 64, '\xee').reset();
    const Outcome zlib = Drain(kInflates[0], gz), isal = Drain(kInflates[1], gz);
    EXPECT_EQ(isal.error, zlib.error);
    ASSERT_GE(isal.bytes.size(), zlib.bytes.size());
    EXPECT_EQ(isal.bytes.substr(0, zlib.bytes.size()), zlib.bytes);
    EXPECT_EQ(isal.bytes.find('\xee'), std::string::npos);
    if (run == 0) first = isal.bytes;
    EXPECT_EQ(isal.bytes, first);
  }
}
#endif

class ParallelInflateTest : public ::testing::Test {
 protected:
  // The stream read from a file with the given settings (the parallel
  // inflate from its first member on), with what it took its output from.
  Outcome DrainFile(const Inflate& inflate, const std::string& gz, ParallelSettings settings,
                    ParallelStats* stats) {
    settings.min_size = 0;
    settings.stats = stats;
    Result<std::unique_ptr<ByteSource>> file = OpenFileSource(dir_.Write("in.gz", gz));
    if (!file.ok()) return {"", "open: " + file.message()};
    return DrainSource(NewGzipSourceWith(std::move(file).value(), inflate.make(), settings));
  }

  static std::vector<ParallelSettings> Settings() {
    ParallelSettings small;
    small.chunk = 4096;
    small.threads = 3;
    // Pieces that end at their soft limit, for the reader to decode on from.
    ParallelSettings limited;
    limited.chunk = 16384;
    limited.threads = 2;
    limited.limits = {48 << 10, 8 << 20};
    return {small, limited};
  }

  murvex::testing::ScratchDir dir_{"murvex-parallel-inflate"};
};

// Every kind of stream gives the bytes the serial inflate gives, without
// handing over to it; the workers' chunks make most of the base64 streams.
TEST_F(ParallelInflateTest, SameBytesAsSerial) {
  const std::string b64 = Base64(400000, 1), text = Text(300000, 2);
  // Chunks that start inside runs of zeros, whose matches reach back
  // across the chunk's start.
  std::string zeros_between;
  for (int i = 0; i < 6; ++i) zeros_between += Base64(40000, 3 + i) + std::string(300000, '\0');
  struct Case {
    const char* name;
    std::string gz, want;
    size_t chunks;  // at least this many of the workers' chunks are taken
  } cases[] = {
      {"base64 at -1", Gzip(b64, 1), b64, 15},
      {"base64 at -9", Gzip(b64, 9), b64, 15},
      {"runs of zeros", Gzip(zeros_between, 9), zeros_between, 5},
      {"random bytes in stored blocks", Gzip(Random(300000, 5), 6), Random(300000, 5), 0},
      {"fixed codes", Gzip(text, 6, Z_FIXED), text, 0},
      {"members", Gzip(b64, 1) + Gzip(text, 9) + Gzip(b64, 0) + Gzip(""), b64 + text + b64, 15},
  };
  for (const Inflate& inflate : kInflates) {
    SCOPED_TRACE(inflate.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      for (const ParallelSettings& settings : Settings()) {
        SCOPED_TRACE(settings.chunk);
        ParallelStats stats;
        EXPECT_EQ(DrainFile(inflate, c.gz, settings, &stats), (Outcome{c.want, ""}));
        EXPECT_EQ(stats.serial, 0u);
        EXPECT_GE(stats.chunks, c.chunks);
      }
    }
  }
}

// Blocks that inflate past the hard limit go to the serial inflate, from
// the middle of the stream on: it starts at the bit and with the window
// that the parallel inflate leaves.
TEST_F(ParallelInflateTest, HandsOverToTheSerialInflate) {
  const std::string data = Base64(300000, 9) + std::string(3 << 20, '\0') + Base64(10000, 10);
  const std::string gz = Gzip(data, 6);
  for (const Inflate& inflate : kInflates) {
    SCOPED_TRACE(inflate.name);
    ParallelSettings settings = Settings()[0];
    settings.limits = {16 << 10, 256 << 10};
    ParallelStats stats;
    EXPECT_EQ(DrainFile(inflate, gz, settings, &stats), (Outcome{data, ""}));
    EXPECT_EQ(stats.serial, 1u);
    EXPECT_GE(stats.chunks, 5u);
  }
}

// Damage anywhere gives the bytes and the error the serial inflate gives.
TEST_F(ParallelInflateTest, DamageAsSerial) {
  const std::string b64 = Base64(300000, 6);
  const std::string gz = Gzip(b64, 1) + Gzip(Text(100000, 7));
  std::string bad_crc = gz, bad_block = gz, bad_late = gz;
  bad_crc[gz.size() - 8] ^= 1;
  bad_block[gz.size() / 3] ^= 0x10;
  bad_late[gz.size() * 3 / 4] ^= 0x04;
  struct Case {
    const char* name;
    std::string gz;
    // ISA-L hands on bytes for a match to before the stream's start (what
    // its buffers held, not the same from run to run) before it fails:
    // only their count is compared then.
    bool isal_bytes_vary = false;
  } cases[] = {
      {"cut in a later chunk", gz.substr(0, gz.size() / 2)},
      {"cut inside the trailer", gz.substr(0, gz.size() - 3)},
      {"wrong CRC-32", bad_crc},
      {"damaged block in a later chunk", bad_block},
      {"damaged block in the second member", bad_late},
      {"trailing junk", gz + "junk"},
      {"a match before the stream's start",
       GzipOverDictionary(Text(5000, 11), Text(5000, 11)) + gz},
  };
  for (const Inflate& inflate : kInflates) {
    SCOPED_TRACE(inflate.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Outcome serial = Drain(inflate, c.gz, 1 << 20);
      EXPECT_NE(serial.error, "");
      for (const ParallelSettings& settings : Settings()) {
        SCOPED_TRACE(settings.chunk);
        ParallelStats stats;
        const Outcome parallel = DrainFile(inflate, c.gz, settings, &stats);
        if (c.isal_bytes_vary && std::string(inflate.name) == "ISA-L") {
          EXPECT_EQ(parallel.error, serial.error);
          EXPECT_EQ(parallel.bytes.size(), serial.bytes.size());
        } else {
          EXPECT_EQ(parallel, serial);
        }
      }
    }
  }
}

// A reader dropped early stops its workers (and the sanitizers see any of
// them still running).
TEST_F(ParallelInflateTest, DroppedEarly) {
  const std::string b64 = Base64(500000, 8);
  ParallelSettings settings = Settings()[0];
  settings.min_size = 0;
  Result<std::unique_ptr<ByteSource>> file = OpenFileSource(dir_.Write("in.gz", Gzip(b64, 1)));
  ASSERT_TRUE(file.ok());
  Result<std::unique_ptr<ByteSource>> src =
      NewGzipSourceWith(std::move(file).value(), kInflates[0].make(), settings);
  ASSERT_TRUE(src.ok());
  std::string got(10000, '\0');
  Result<size_t> n = src.value()->Read(got.data(), got.size());
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(got.substr(0, n.value()), b64.substr(0, n.value()));
}

}  // namespace
}  // namespace murvex::archive
