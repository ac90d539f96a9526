// The host's file services over the in-memory system, the fixture of the host's tests: PosixFiles
// over a FakeSeam, whole files read and written through them, and whether a replacement renamed.
#ifndef SUPPORT_FILES_OVER_FAKE_H_
#define SUPPORT_FILES_OVER_FAKE_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake/fake_seam.h"
#include "host/posix/files_posix.h"
#include "support/host_file_io.h"

namespace testing_support {

class FilesOverFake : public ::testing::Test {
 protected:
  host::HostFailure read_all(const std::string& host_path, std::string* text) {
    return read_through(files_, host_path, text);
  }
  host::HostFailure write_file(const std::string& host_path,
                               const std::vector<std::string>& blocks) {
    return write_through(files_, host_path, blocks);
  }

  bool renamed() const {
    const auto& records = seam_.records();
    return std::any_of(records.begin(), records.end(),
                       [](const host::SeamRecord& r) { return r.call == host::SeamCall::kRename; });
  }

  host::FakeSeam seam_;
  host::PosixFiles files_{seam_};
};

}  // namespace testing_support

#endif  // SUPPORT_FILES_OVER_FAKE_H_
