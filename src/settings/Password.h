// Exit passwords: stored as a salted hash, checked against what the user types.
#pragma once

#include <string>

namespace vunt {

// A salted argon2id hash string of the password, for the settings file's Password field.
std::string HashPassword(const std::string& password);
// Whether typed matches the stored value: a hash string is verified as a hash; anything else is
// a legacy plain password compared in constant time.
bool VerifyPassword(const std::string& stored, const std::string& typed);

} // namespace vunt
