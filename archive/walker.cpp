/*
 * Keeps a failed step's message with its stage and entry name; a successful step leaves no error
 * to read.
 */
#include "archive/walker.h"

namespace murvex::archive {

WalkStatus::WalkStatus(WalkStage stage, Status step, std::string entry) {
  if (!step.ok()) error_ = Failure{stage, step.message(), std::move(entry)};
}

const WalkStatus::Failure& WalkStatus::Checked() const {
  if (!error_) internal::ResultMisuse("the error of a successful WalkStatus");
  return *error_;
}

}  // namespace murvex::archive
