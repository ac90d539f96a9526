// The names that the host services give the files of their own, on every system: the temporary
// files of replacements and the lock file of a directory's runs. They all begin with one marker,
// which the name lookup skips, so no host path can reach one or make a lookup ambiguous.
#ifndef HOST_TEMPORARY_NAMES_H_
#define HOST_TEMPORARY_NAMES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The marker begins with "." so that its names have no 8.3 form.
inline constexpr std::string_view kReplacementPrefix = ".gt~";
bool is_replacement_name(std::string_view name);

// The temporary name made from 64 random bits: the marker and 16 hexadecimal digits.
std::string replacement_name(std::uint64_t random);

// A name that a replacement makes: the marker and hexadecimal digits only (16 of them now; a
// number in earlier versions). Other names that begin with the marker (the directory's lock) are
// nobody's temporary files.
bool is_made_temporary_name(std::string_view name);

// Fresh names tried for one temporary file before the replacement gives up. With 64 random bits
// a name is taken only where someone planted it on purpose, and nobody can foresee the next one;
// only a random source that repeats itself could exhaust this many.
inline constexpr int kReplacementNameAttempts = 4096;

// The name of a replacement's `attempt`th try from the system's random bits, none where its
// random source failed: the names are only predictable then (the attempt's number), and a planted
// one still costs just a try.
std::string fresh_replacement_name(std::optional<std::uint64_t> random, int attempt);

// The lock file of a directory's runs, on a system that locks a file for it (Windows).
std::string directory_lock_name();

}  // namespace host

#endif  // HOST_TEMPORARY_NAMES_H_
