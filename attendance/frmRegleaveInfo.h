// The leave entry window: a new entry for the main employee and, with the same moments, type and
// reason, for each ticked further employee; or a change of one stored entry's moments, type and
// reason. The leave register opens it after setting gRegleaveMode.
#pragma once

#include "attendance/EntryEditor.h"

class CoolGrid;
class TimeTextBox;

// "new" or "edit": how the leave register opens the entry window next; a save empties it.
extern QString gRegleaveMode;

class frmRegleaveInfo : public EntryEditor {
    Q_OBJECT
public:
    // Opens in the mode gRegleaveMode holds now.
    explicit frmRegleaveInfo(QWidget *parent = nullptr);

    TimeTextBox *txtBeginTime, *txtEndTime;
    CoolGrid *txtTypeId; // one cell: "id  --  name" of the chosen leave type

    // The entry in the type cell, and the text of the type id it holds.
    QString TypeText() const;
    void SetTypeText(const QString &entry);

protected:
    bool SaveDB() override;

private:
    bool SaveNew(const QDateTime &begin, const QDateTime &end, int typeId, const QString &cause);
    bool SaveChange(const QDateTime &begin, const QDateTime &end, int typeId, const QString &cause);
    QString m_mode;
    QString m_lastNumber; // the last number the save issued
};
