// Characters of a text: those that stand for none on their own, and how many a database counts.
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

// Characters of `text` as the databases count a text column's length: a surrogate pair is one.
inline qsizetype CharacterCount(QStringView text)
{
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())
            ++pairs;
    return text.size() - pairs;
}
