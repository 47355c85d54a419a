// The sign-card entry window: manual sign-ins at one time of day on every day of a range, for the
// main employee under the window's number and for each ticked further employee under a number of
// his own. The sign-card register opens it with a fresh number.
#pragma once

#include "attendance/EntryEditor.h"

class TimeTextBox;

class frmSignCardInfo : public EntryEditor {
    Q_OBJECT
public:
    explicit frmSignCardInfo(QWidget *parent = nullptr);

    TimeTextBox *txtTime;

protected:
    bool SaveDB() override;

private:
    QString m_lastNumber; // the last number the save issued
};
