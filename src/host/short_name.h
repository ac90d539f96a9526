// The 8.3 form of one path component: what the host's names look like. The path rules shape
// every component of a path this way, and the name lookup compares directory entries in it.
#ifndef HOST_SHORT_NAME_H_
#define HOST_SHORT_NAME_H_

#include <optional>
#include <string>
#include <string_view>

namespace host {

// True for the bytes that no host name may hold: those below 20h and  " + , : ; < = > [ ] |
bool is_forbidden_name_byte(unsigned char byte);

// The component in 8.3 form: a to z upper-cased, a name part of at most 8 bytes (a ninth name
// byte starts the extension, with a "." placed before it), an extension of at most 3 bytes
// (further bytes dropped). Empty when the component has no such form: a forbidden byte, a second
// ".", or a "." at its start (so "." and ".." must be handled before). "*" and "?" are kept.
std::optional<std::string> short_name_form(std::string_view component);

}  // namespace host

#endif  // HOST_SHORT_NAME_H_
