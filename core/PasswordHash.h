// Operator passwords are kept as salted PBKDF2 hashes, never as the password itself.
#pragma once

#include <QString>

// The stored form of a new password; empty when the system's random source or the hash failed,
// and then nothing may be stored.
QString HashPassword(const QString &password);
// True when `password` matches the stored hash. An empty or malformed stored value, or one whose
// iteration count lies outside our range, matches nothing and costs the time of a real check.
bool VerifyPassword(const QString &password, const QString &stored);
// Costs the time of one check and matches nothing: for a login name that is not known, so that
// it is refused as slowly as a known name with a wrong password.
void SpendPasswordCheck(const QString &password);
// The hash rounds spent so far in this process: what a check costs, told without a clock.
int PasswordWorkDone();
