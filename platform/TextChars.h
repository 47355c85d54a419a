// Characters of a text that stand for none on their own.
#pragma once

#include <QStringView>

// Where, from `from` on, `text` holds half of a surrogate pair standing alone (no character, and
// a database would take it with the character after it for a pair); -1 where none does.
inline qsizetype LoneSurrogateAt(QStringView text, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return i;
    }
    return -1;
}
