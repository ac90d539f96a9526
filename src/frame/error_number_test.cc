/*
 * Checks the whole message table against literal numbers and texts, the numbers without a message
 * included.
 */
#include "frame/error_number.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace frame {
namespace {

TEST(ErrorMessage, EveryNumberOfTheTableHasItsMessage) {
  // Plain integers stand here instead of enumerators, so a changed value in the enum fails the
  // test just as a changed text does. The last four rows take the fallback: 0 is kNone, while 1, 8
  // and 255 have no enumerator.
  const std::pair<int, std::string_view> table[] = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {0, "Unprintable error"},
      {1, "Unprintable error"},
      {8, "Unprintable error"},
      {255, "Unprintable error"},
  };
  for (const auto& [number, message] : table) {
    // The number is printed because all rows share this one expectation.
    EXPECT_EQ(error_message(static_cast<ErrorNumber>(number)), message) << number;
  }
}

}  // namespace
}  // namespace frame
