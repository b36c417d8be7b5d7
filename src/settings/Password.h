// Exit passwords: stored as a salted hash, checked against what the user types.
#pragma once

#include <string>

namespace vunt {

// A salted argon2id hash string of the password (libsodium interactive limits, at most 127
// bytes, so it fits the settings file's Password text field). Empty for an empty password (no
// password prompt) and when hashing fails (out of memory): the caller then keeps the old value.
std::string HashPassword(const std::string& password);
// Whether a stored value is a hash string (starts "$argon2"); anything else is a legacy plain
// password.
bool IsHashString(const std::string& stored);
// Whether typed matches the stored value: a value starting "$argon2" is verified as a hash
// string (a malformed one matches nothing); anything else is a legacy plain password compared
// byte for byte in constant time.
bool VerifyPassword(const std::string& stored, const std::string& typed);

} // namespace vunt
