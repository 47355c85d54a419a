#include "platform/Mnemonic.h"

namespace {
bool Usable(QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }
} // namespace

QString WithMnemonic(const QString &caption, QString *taken)
{
    for (int i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == QLatin1Char('&') && caption[i + 1] != QLatin1Char('&') && caption[i + 1] != QLatin1Char(' '))
            return caption; // the language file chose one already
    QString escaped = caption;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    int pick = -1;
    // First letters of words first, then any letter, so the key is easy to guess.
    for (int pass = 0; pass < 2 && pick < 0; ++pass) {
        for (int i = 0; i < escaped.size(); ++i) {
            const QChar c = escaped[i];
            if (!Usable(c) || taken->contains(c.toLower()))
                continue;
            const bool wordStart = i == 0 || !escaped[i - 1].isLetterOrNumber();
            if (pass == 0 && !wordStart)
                continue;
            pick = i;
            break;
        }
    }
    if (pick < 0)
        return escaped;
    *taken += escaped[pick].toLower();
    return escaped.left(pick) + QLatin1Char('&') + escaped.mid(pick);
}
