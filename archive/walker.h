// archive/: reads the entry headers of zip, tar (plain or compressed) and
// RAR files, never entry data, and knows nothing of how a listing is
// printed. This header is the shape every walker has; the walkers are in
// zip_walker.h, tar_walker.h and rar_walker.h, the decompressors a tar is
// read through in decompressors.h.
//
// A walk visits the entries in stored order and stops at the first error,
// which says at what stage it happened, so that a caller words its context
// without knowing which walker it ran.
#pragma once

#include <optional>
#include <string>

#include "archive/entry.h"
#include "base/result.h"

namespace murvex::archive {

// Where a walk stopped.
enum class WalkStage {
  kOpen,     // opening the archive file
  kArchive,  // the archive as a whole, before any entry: its signature, a
             // zip's directory, a decompressor's stream header
  kEntry,    // one entry's own header (a zip's local header); entry() names it
  kNext,     // reading the next entry's header, or the stream after the last
  kVisit,    // the visitor's own error, unchanged
};

// Success, or an error in the walker's (or the system's, or a codec's) own
// words with the stage it happened at.
class [[nodiscard]] WalkStatus {
 public:
  static WalkStatus Ok() { return WalkStatus(); }
  // The error of a step at stage; success when the step succeeded, so that
  // a step's Status passes through as it is.
  WalkStatus(WalkStage stage, Status step, std::string entry = {});

  bool ok() const { return !error_.has_value(); }
  // Precondition for these three: !ok().
  WalkStage stage() const { return Checked().stage; }
  const std::string& message() const { return Checked().message; }
  // The stored name of the entry whose header failed (kEntry), else empty.
  const std::string& entry() const { return Checked().entry; }

 private:
  struct Failure {
    WalkStage stage;
    std::string message, entry;
  };
  WalkStatus() = default;
  const Failure& Checked() const;

  std::optional<Failure> error_;
};

// A walker: visits every entry of the archive at path.
using Walker = WalkStatus (*)(const std::string& path, const Visitor& visit);

}  // namespace murvex::archive
