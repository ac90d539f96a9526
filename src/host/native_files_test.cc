// Native paths over the in-memory system: found as spelled, never shaped by the path rules, with
// the answers of the host-path opens.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host/files_posix.h"
#include "host/replacement.h"
#include "host/testing/seam_fake.h"

namespace host {
namespace {

class NativeFilesTest : public ::testing::Test {
 protected:
  NativeFilesTest() {
    seam_.add_file("/var/www/Index.HTML", "old page");
    seam_.add_directory("/srv/gt/archive");
    seam_.set_working_directory("/srv/gt");
  }

  // Writes `text` through a handle and closes it.
  HostError write_and_close(Handle handle, const std::string& text) {
    std::size_t stored = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (const HostError error = files_.write(handle, bytes, text.size(), &stored);
        error != HostError::kNone) {
      return error;
    }
    return files_.close(handle);
  }

  FakeSeam seam_;
  PosixFiles files_{seam_};
};

TEST_F(NativeFilesTest, OpensAPathAsSpelled) {
  struct Case {
    const char* path;
    HostError reading;
    HostError output;
  };
  const Case cases[] = {
      {"/var/www/Index.HTML", HostError::kNone, HostError::kNone},
      // No case-blind lookup and no 8.3 form: another spelling is another file.
      {"/var/www/index.html", HostError::kFileNotFound, HostError::kNone},
      {"/VAR/WWW/Index.HTML", HostError::kPathNotFound, HostError::kPathNotFound},
      {"/var/nowhere/x.html", HostError::kPathNotFound, HostError::kPathNotFound},
      {"/var/www", HostError::kAccessDenied, HostError::kAccessDenied},
      {"archive/a-long-name.standings.json", HostError::kFileNotFound, HostError::kNone},
  };
  for (const Case& c : cases) {
    Handle handle = -1;
    EXPECT_EQ(files_.open_native_for_reading(c.path, &handle), c.reading) << c.path;
    if (c.reading == HostError::kNone) files_.close(handle);
    EXPECT_EQ(files_.open_native_for_output(c.path, &handle), c.output) << c.path;
    if (c.output == HostError::kNone) files_.abandon(handle);
  }
  // A name that did not exist keeps the spelling typed, and stays empty after an abandon.
  EXPECT_EQ(seam_.contents("/srv/gt/archive/a-long-name.standings.json"), "");
  EXPECT_EQ(seam_.contents("/var/www/Index.HTML"), "old page");
}

TEST_F(NativeFilesTest, OutputReplacesTheFileAtItsClose) {
  Handle handle = -1;
  ASSERT_EQ(files_.open_native_for_output("/var/www/Index.HTML", &handle), HostError::kNone);
  std::size_t stored = 0;
  ASSERT_EQ(files_.write(handle, reinterpret_cast<const std::uint8_t*>("new"), 3, &stored),
            HostError::kNone);
  EXPECT_EQ(seam_.contents("/var/www/Index.HTML"), "old page");
  ASSERT_EQ(files_.close(handle), HostError::kNone);
  seam_.crash(CrashKind::kPowerLoss);
  EXPECT_EQ(seam_.contents("/var/www/Index.HTML"), "new");
  EXPECT_EQ(seam_.names_in("/var/www"), std::vector<std::string>{"Index.HTML"});
}

// A new file never takes the place of an entry, and is on disk with its name once closed; one
// that fails before its close is gone.
TEST_F(NativeFilesTest, CreatesNewFilesOnly) {
  seam_.add_symbolic_link("/srv/gt/archive/link", "/var/www/Index.HTML");
  Handle handle = -1;
  for (const char* taken : {"/var/www/Index.HTML", "archive/link", "/var/www"}) {
    EXPECT_EQ(files_.create_native(taken, &handle), HostError::kNameTaken) << taken;
  }
  EXPECT_EQ(files_.create_native("/var/none/x", &handle), HostError::kPathNotFound);
  EXPECT_EQ(seam_.contents("/var/www/Index.HTML"), "old page");

  ASSERT_EQ(files_.create_native("archive/player-1.dat", &handle), HostError::kNone);
  ASSERT_EQ(write_and_close(handle, "roster"), HostError::kNone);
  seam_.crash(CrashKind::kPowerLoss);
  EXPECT_EQ(seam_.contents("/srv/gt/archive/player-1.dat"), "roster");

  ASSERT_EQ(files_.create_native("archive/player-2.dat", &handle), HostError::kNone);
  files_.abandon(handle);
  EXPECT_FALSE(seam_.exists("/srv/gt/archive/player-2.dat"));

  // A close that cannot put the file on disk removes it.
  ASSERT_EQ(files_.create_native("archive/player-3.dat", &handle), HostError::kNone);
  seam_.add_failure_rule(
      [](const SeamRecord& call) { return call.call == SeamCall::kFsync ? EIO : 0; });
  EXPECT_NE(write_and_close(handle, "roster"), HostError::kNone);
  EXPECT_FALSE(seam_.exists("/srv/gt/archive/player-3.dat"));
}

}  // namespace
}  // namespace host
