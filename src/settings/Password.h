// Exit passwords: stored as a salted hash, checked against what the user types.
#pragma once

#include <string>

namespace vunt {

// The cost of the hashes the setup dialog stores (libsodium's interactive limits): 2 passes over
// 64 MiB, one lane. A stored hash that asks for more is refused rather than verified.
inline constexpr unsigned kMaxHashPasses = 2;
inline constexpr unsigned kMaxHashMemoryKiB = 65536;

// A salted argon2id hash string of the password (libsodium interactive limits, at most 127
// bytes, so it fits the settings file's Password text field). Empty for an empty password (no
// password prompt) and when hashing fails (out of memory): the caller then keeps the old value.
std::string HashPassword(const std::string& password);
// Whether a stored value is a hash string (starts "$argon2"); anything else is a legacy plain
// password.
bool IsHashString(const std::string& stored);
// Whether typed matches the stored value: a value starting "$argon2" is verified as a hash
// string (a malformed one, or one costlier than kMaxHashPasses and kMaxHashMemoryKiB with one
// lane, matches nothing); anything else is a legacy plain password compared byte for byte in
// constant time.
bool VerifyPassword(const std::string& stored, const std::string& typed);
// Whether a hash string's cost ("$argon2id$v=19$m=65536,t=2,p=1$...") is within what the setup
// dialog stores; verifying a costlier one would hold the prompt (and the frame) for minutes.
bool HashCostWithinBounds(const std::string& stored);
// Overwrites every byte the text holds (its whole capacity) with zeros and empties it.
void WipeText(std::string& text);

} // namespace vunt
