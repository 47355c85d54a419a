// Language texts from Lang/<language>.lan in the program folder.
#pragma once

#include <QString>

// The text of `key` in `section`; empty when the file, section or key is missing. At most 575
// characters come back, as the text buffer always allowed.
QString GetLangText(const QString &language, const QString &section, const QString &key);

// The same for the language chosen at start-up.
QString LangText(const QString &section, const QString &key);

// A text of the "Public" section, which every window shares (box titles, common words).
QString PublicText(const QString &key);
// The title of an error box: "Public"/"Error".
QString ErrorTitle();

// Drops cached language files (after a test rewrote one).
void ForgetLangFiles();
