// The saves of a save-and-upload run in the rights assignment window: each pair (card, door) of
// the run is saved (its row added, or its time zone changed) before it is sent, and the rows are
// always those of the pairs tried, also when the run stops or pauses part way.
//
//     std::unique_ptr<PairSaves> saves = PairSaves::Make(cards, doors, ReadStoredRights(cards));
//     for each pair: if (saves->Save(card, door, timeId)) send it;
//     saves->Commit();   // before asking the operator anything, and at the end
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class PairSaves {
public:
    // The run's pairs are each card with each door, person by person; `stored` the pairs
    // ("card/door") that had their row when the run began.
    static std::unique_ptr<PairSaves> Make(const QStringList &cards, const QStringList &doors, QSet<QString> stored);
    virtual ~PairSaves() = default;

    // Saves the pair before it is sent; false when it could not be saved (it is then not sent).
    virtual bool Save(const QString &card, const QString &door, int timeId) = 0;
    // Ends what is held: the untried pairs' saves are dropped, the rest committed.
    virtual void Commit() = 0;
};
