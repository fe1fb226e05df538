#include <lzma.h>

#include <cstring>
#include <string>

#include "archive/decompressors.h"
#include "archive/input_buffer.h"

namespace murvex::archive {
namespace {

const char* XzError(lzma_ret ret) {
  switch (ret) {
    case LZMA_FORMAT_ERROR:
      return "xz: not an xz stream";
    case LZMA_OPTIONS_ERROR:
      return "xz: unsupported options";
    case LZMA_DATA_ERROR:
      return "xz: compressed data is corrupt";
    case LZMA_BUF_ERROR:
      return "unexpected EOF";
    case LZMA_MEM_ERROR:
      return "xz: out of memory";
    default:
      return "xz: decompression failed";
  }
}

// A quarter of physical memory; of 128 MiB where the system does not say,
// as xz assumes.
uint64_t DefaultMemlimit() {
  const uint64_t physical = lzma_physmem();
  return (physical != 0 ? physical : uint64_t{128} << 20) / 4;
}

class XzSource final : public ByteSource {
 public:
  XzSource(std::unique_ptr<ByteSource> in, uint64_t memlimit)
      : in_(std::move(in)), memlimit_(memlimit) {}
  ~XzSource() override { lzma_end(&xz_); }

  // The stream header: magic bytes and flags under their CRC-32.
  Status Start() {
    Result<size_t> have = in_.Want(12);
    if (!have.ok()) return have.status();
    if (have.value() < 12) return Error{have.value() == 0 ? "EOF" : "unexpected EOF"};
    static constexpr uint8_t kMagic[6] = {0xFD, '7', 'z', 'X', 'Z', 0};
    const uint8_t* p = in_.data();
    if (std::memcmp(p, kMagic, 6) != 0) return Error{"xz: not an xz stream"};
    const uint32_t crc = p[8] | (p[9] << 8) | (p[10] << 16) | (uint32_t{p[11]} << 24);
    if (lzma_crc32(p + 6, 2, 0) != crc) return Error{"xz: stream header is corrupt"};
    // Several threads only help a stream of several blocks; liblzma decodes
    // a single-block stream on one thread by itself.
    lzma_mt mt{};
    mt.flags = LZMA_CONCATENATED;
    mt.threads = std::max<uint32_t>(1, std::min<uint32_t>(lzma_cputhreads(), 8));
    // Threads only while their buffers fit in this; past it liblzma uses
    // fewer, down to one, so memory stays bounded whatever the blocks claim.
    mt.memlimit_threading = uint64_t{256} << 20;
    mt.memlimit_stop = memlimit_;
    const lzma_ret ret = lzma_stream_decoder_mt(&xz_, &mt);
    if (ret != LZMA_OK) return Error{XzError(ret)};
    return Status::Ok();
  }

  Result<size_t> Read(char* buf, size_t n) override {
    if (!held_.ok()) return held_;
    if (done_) return size_t{0};
    xz_.next_out = reinterpret_cast<uint8_t*>(buf);
    xz_.avail_out = n;
    Status s = Decode(n);
    return HandOn(std::move(s), n - xz_.avail_out, held_);
  }

 private:
  // Decodes until some output is in xz_'s buffer of room bytes, or the
  // stream ends.
  Status Decode(size_t room) {
    while (xz_.avail_out == room) {
      lzma_action action = LZMA_RUN;
      if (in_.size() == 0) {
        Result<size_t> have = in_.Want(1);
        if (!have.ok()) return have.status();
        if (have.value() == 0) action = LZMA_FINISH;
      }
      xz_.next_in = in_.data();
      xz_.avail_in = in_.size();
      const lzma_ret ret = lzma_code(&xz_, action);
      in_.Consume(in_.size() - xz_.avail_in);
      if (ret == LZMA_STREAM_END) {
        done_ = true;
        break;
      }
      // (The threaded decoder does not tell how much the block would need.)
      if (ret == LZMA_MEMLIMIT_ERROR) {
        return Error{"xz: decoding needs more memory than the limit of " +
                     std::to_string(memlimit_ >> 20) + " MiB"};
      }
      if (ret != LZMA_OK) return Error{XzError(ret)};
    }
    return Status::Ok();
  }

  InputBuffer in_;
  const uint64_t memlimit_;
  lzma_stream xz_ = LZMA_STREAM_INIT;
  bool done_ = false;
  Status held_;  // an error met after output that Read handed on
};

}  // namespace

Result<std::unique_ptr<ByteSource>> NewXzSourceWithMemlimit(std::unique_ptr<ByteSource> in,
                                                            uint64_t memlimit) {
  return NewStartedSource<XzSource>(std::move(in), memlimit);
}

Result<std::unique_ptr<ByteSource>> NewXzSource(std::unique_ptr<ByteSource> in) {
  static const uint64_t memlimit = DefaultMemlimit();
  return NewXzSourceWithMemlimit(std::move(in), memlimit);
}

}  // namespace murvex::archive
