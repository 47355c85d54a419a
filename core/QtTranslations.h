// Qt's own texts (standard buttons, file dialogs) in the program's language, from the Qt
// translations installed with the system (Debian package qt6-translations-l10n).
#pragma once

#include <QString>

// The Qt locale name of a program language: "zh_CN", "zh_TW", or empty for English.
QString QtLocaleOfLanguage(const QString &language);

// Replaces the Qt translation installed before with the one of `language` (English: none).
// False when the language needs one and none is installed on this system.
bool InstallQtTranslations(const QString &language);
