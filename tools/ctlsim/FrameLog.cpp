/*
 * Turns one logged frame into two lines of text, the decoded parts first and the raw bytes below,
 * so that a malformed frame can still be read.
 */
#include "tools/ctlsim/FrameLog.h"

QString FrameLogEntry::toText() const
{
    QString text = at.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') + transport;
    text += controller.isEmpty() ? QStringLiteral(" -") : QLatin1Char(' ') + controller;
    if (wellFormed) {
        text += QStringLiteral(" cmd %1").arg(baseCode);
        if (keyed)
            text += QStringLiteral(" (sent as %1)").arg(codeHex);
        QString data = dataHex;
        // Trailing zero bytes all go, sent ones as well as padding: "01000500" shows as "010005".
        while (data.endsWith(QLatin1String("00")))
            data.chop(2);
        text += QStringLiteral(" data [%1]").arg(data);
    } else {
        text += QStringLiteral(" malformed");
    }
    if (!note.isEmpty())
        text += QStringLiteral(" {%1}").arg(note);
    text += QStringLiteral("\n    raw ") + rawHex;
    return text;
}
