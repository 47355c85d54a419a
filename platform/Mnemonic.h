// Alt-key mnemonics for menu captions that come from the language files without one.
#pragma once

#include <QString>

// `caption` with "&" before a letter or digit not yet in `taken` (the first letter of a word when
// one is free, else any), which is then added to `taken`. A caption that already carries a
// mnemonic, or has no free letter (Chinese captions), comes back with its "&" signs doubled only.
QString WithMnemonic(const QString &caption, QString *taken);
