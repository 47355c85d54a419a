// Operator passwords are kept as salted PBKDF2 hashes, never as the password itself.
#pragma once

#include <QString>

QString HashPassword(const QString &password);
// True when `password` matches the stored hash. An empty stored value matches nothing.
bool VerifyPassword(const QString &password, const QString &stored);
