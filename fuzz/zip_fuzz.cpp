// Fuzzes the zip walker on the input as a file. Beyond memory faults: no
// more entries than central-directory records fit in the file, no name
// longer than the file, a failed entry named only at the stage of an
// entry's header, no error of the visitor's (it never fails), and the same
// walk twice gives the same result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/zip_walker.h"
#include "fuzz/memory_file.h"
#include "fuzz/oracle.h"

namespace {

ORACLE void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Outcome {
  std::vector<std::string> names;
  std::string error, failed;
  murvex::archive::WalkStage stage = murvex::archive::WalkStage::kVisit;  // kept on success
};

Outcome Walk(const std::string& path) {
  Outcome o;
  murvex::archive::WalkStatus s =
      murvex::archive::WalkZip(path, [&](const murvex::archive::Entry& e) {
        o.names.push_back(e.name);
        return murvex::Status::Ok();
      });
  if (!s.ok()) {
    o.error = s.message();
    o.failed = s.entry();
    o.stage = s.stage();
    Check(o.stage != murvex::archive::WalkStage::kVisit &&
          o.stage != murvex::archive::WalkStage::kNext);
    Check(o.stage == murvex::archive::WalkStage::kEntry || o.failed.empty());
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = murvex::fuzz::MemoryFile(data, size);
  const Outcome a = Walk(path);
  Check(a.names.size() <= size / 46);
  for (const std::string& n : a.names) Check(n.size() <= size);
  const Outcome b = Walk(path);
  Check(a.names == b.names && a.error == b.error && a.failed == b.failed && a.stage == b.stage);
  return 0;
}
