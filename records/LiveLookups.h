// What a live window shows with the records of one showing, read for all of them at once: the
// readers of their controllers and the persons of their cards (two lookups, not two a record).
// The store's thread reads them for a batch right after storing it, on its own connection; the
// showing then asks the program's connection only for what that left out.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QSqlDatabase;
struct ControllerRecords;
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

    // Reads the readers and persons of the records of a live poll's showing that were not read
    // before, on the program's connection; what is not found (or cannot be read) is simply absent.
    void LoadFor(const QList<LiveRead> &reads);
    // The same, on `db`, for the records of a batch being stored.
    void LoadFor(QSqlDatabase &db, const QList<ControllerRecords> &batches);

    // The controller's readers by reader number.
    QList<Reader> ReadersOf(const QString &macId) const { return m_readers.value(macId.trimmed()); }
    // The first row of the reader; false when it has none.
    bool FindReader(const QString &macId, int readId, Reader *reader) const;
    // The first holder of the card; false when none.
    bool FindPerson(const QString &card, Person *person) const;

private:
    // Reads on `db` the readers of `macIds` and the holders of `cards`.
    void Load(QSqlDatabase &db, const QStringList &macIds, const QStringList &cards);
    // Adds the controller and the card of `record` to the lists of what is not read yet.
    void List(const QString &macId, const QString &record, QStringList *macIds, QStringList *cards);

    QHash<QString, QList<Reader>> m_readers;
    QHash<QString, Person> m_persons;
    QSet<QString> m_askedMacs, m_askedCards;  // read (or listed to be), found or not
};
