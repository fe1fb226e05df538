/*
 * Decodes bzip2 data through libbz2, taking streams that follow one another as one. Read points
 * the decoder at the caller's buffer, Decode feeds it from in_ until some output appears, and
 * HandOn gets the status together with the byte count. The libbz2 state is set up per stream, and
 * in_stream_ tells whether it exists and must be freed.
 */
#include <bzlib.h>

#include "archive/decompressors.h"
#include "archive/input_buffer.h"

namespace murvex::archive {
namespace {

class Bzip2Source final : public ByteSource {
 public:
  explicit Bzip2Source(std::unique_ptr<ByteSource> in) : in_(std::move(in)) {}
  ~Bzip2Source() override {
    if (in_stream_) BZ2_bzDecompressEnd(&bz_);
  }

  Result<size_t> Read(char* buf, size_t n) override {
    if (!held_.ok()) return held_;
    bz_.next_out = buf;
    // libbz2 counts in 32 bits, so a larger n is cut; Read may return fewer bytes than asked.
    bz_.avail_out = static_cast<unsigned>(std::min<size_t>(n, UINT32_MAX));
    const unsigned room = bz_.avail_out;
    Status s = Decode(room);
    return HandOn(std::move(s), room - bz_.avail_out, held_);
  }

 private:
  // Decodes until some output is in bz_'s buffer of room bytes, or the
  // stream ends.
  Status Decode(unsigned room) {
    // A call may take input and give no output yet. Returning then would make Read yield 0, which
    // means the end of the stream.
    while (bz_.avail_out == room) {
      if (in_.size() == 0) {
        Result<size_t> have = in_.Want(1);
        if (!have.ok()) return have.status();
        // Input that ends between streams is a clean end, so empty input decodes to nothing.
        if (have.value() == 0) {
          if (in_stream_) return Error{"unexpected EOF"};
          return Status::Ok();
        }
      }
      // Set up only once a byte is at hand; otherwise the end of input after a finished stream
      // would look like a truncated one.
      if (!in_stream_) {
        if (BZ2_bzDecompressInit(&bz_, 0, 0) != BZ_OK) return Error{"bzip2: out of memory"};
        in_stream_ = true;
      }
      bz_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in_.data()));
      bz_.avail_in = static_cast<unsigned>(in_.size());
      const int ret = BZ2_bzDecompress(&bz_);
      // avail_in is now what the decoder left: of 1000 bytes with 200 left, 800 are consumed and
      // the 200 may begin the next stream.
      in_.Consume(in_.size() - bz_.avail_in);
      if (ret == BZ_STREAM_END) {
        // Another stream may follow (pbzip2 writes one per block).
        char* const next_out = bz_.next_out;
        const unsigned avail_out = bz_.avail_out;
        BZ2_bzDecompressEnd(&bz_);
        bz_ = bz_stream{};
        in_stream_ = false;
        // The reset zeroed these. With avail_out left at 0 the loop would stop and Read would
        // count the whole room as output.
        bz_.next_out = next_out;
        bz_.avail_out = avail_out;
        continue;
      }
      if (ret == BZ_DATA_ERROR_MAGIC) return Error{"bzip2: invalid header"};
      if (ret == BZ_DATA_ERROR) return Error{"bzip2: corrupt input"};
      if (ret != BZ_OK) return Error{"bzip2: decompression failed"};
    }
    return Status::Ok();
  }

  InputBuffer in_;
  bz_stream bz_{};
  bool in_stream_ = false;
  Status held_;  // an error met after output that Read handed on
};

}  // namespace

Result<std::unique_ptr<ByteSource>> NewBzip2Source(std::unique_ptr<ByteSource> in) {
  return std::unique_ptr<ByteSource>(new Bzip2Source(std::move(in)));
}

}  // namespace murvex::archive
