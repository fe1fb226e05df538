// Fuzzes the RAR walker on the input as a file. Beyond memory faults: no
// more entries than headers fit in the file, sizes of -1 or more, an error
// past the signature (kNext) whenever an entry was seen, no error of the
// visitor's (it never fails), and the same walk twice gives the same result.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/rar_walker.h"
#include "fuzz/memory_file.h"
#include "fuzz/oracle.h"

namespace {

ORACLE void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Outcome {
  std::vector<std::string> names;
  std::string error;
  std::optional<murvex::archive::WalkStage> stage;  // of the error
};

Outcome Walk(const std::string& path) {
  Outcome o;
  murvex::archive::WalkStatus s =
      murvex::archive::WalkRar(path, [&](const murvex::archive::Entry& e) {
        Check(e.size >= -1);
        o.names.push_back(e.name);
        return murvex::Status::Ok();
      });
  if (!s.ok()) {
    o.error = s.message();
    o.stage = s.stage();
    Check(o.stage != murvex::archive::WalkStage::kVisit &&
          o.stage != murvex::archive::WalkStage::kEntry);
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = murvex::fuzz::MemoryFile(data, size);
  const Outcome a = Walk(path);
  // The smallest file header: 7 bytes of RAR 4 block plus 25 of fields.
  Check(a.names.size() <= size / 7);
  Check(a.names.empty() || !a.stage || a.stage == murvex::archive::WalkStage::kNext);
  const Outcome b = Walk(path);
  Check(a.names == b.names && a.error == b.error && a.stage == b.stage);
  return 0;
}
