// The leave and sign-card numbers one save issues: counted on from the issuing day's highest
// stored counter, so that a save knows before it writes anything whether the day has numbers
// enough, and writes every row with a number of its own.
#pragma once

#include <QDate>
#include <QString>

class DocumentNumbers {
public:
    // `kind`: "prcRegleaveInfoId" or "prcSigncardInfoId"; `today`: the issuing day.
    DocumentNumbers(const QString &kind, const QDate &today);

    // Counts `number` as issued: when it is one of the day's, later numbers follow it.
    void Taken(const QString &number);
    // Whether `count` more numbers fit into the day's four-digit counter.
    bool Enough(int count) const;
    QString Next();

private:
    QString m_prefix; // e.g. "QJ-240305-"
    int m_next = 1;
};

// The refusal of a save that needs more numbers than the day has left.
QString NumbersFullText();
