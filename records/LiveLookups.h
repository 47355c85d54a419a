// What a live window shows with the records of one showing, read for all of them at once: the
// readers of their controllers and the persons of their cards (two lookups, not two a record).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct LiveRead;

class LiveLookups {
public:
    struct Reader {
        int readId = 0;
        QString doorId, impact, entry;  // cDoorId, vImpact, lImpact ("1": an entry)
    };
    struct Person {
        QString id, name, depart;
        QByteArray photo;
    };

    // Reads the readers of `macIds` and the holders of `cards`; what is not found (or cannot be
    // read) is simply absent.
    void Load(const QStringList &macIds, const QStringList &cards);
    // The same for the records of a live poll's showing, each controller and card listed once.
    void LoadFor(const QList<LiveRead> &reads);

    // The controller's readers by reader number.
    QList<Reader> ReadersOf(const QString &macId) const { return m_readers.value(macId.trimmed()); }
    // The first row of the reader; false when it has none.
    bool FindReader(const QString &macId, int readId, Reader *reader) const;
    // The first holder of the card; false when none.
    bool FindPerson(const QString &card, Person *person) const;

private:
    QHash<QString, QList<Reader>> m_readers;
    QHash<QString, Person> m_persons;
};
