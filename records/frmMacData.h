// The record collection window: tests the ticked controllers, reads their stored records into the
// record tables batch by batch and, when asked, deletes them on the controller once every record
// is safely stored.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerWindows.h"
#include "records/RecordCollection.h"
#include "shell/ListWindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

class frmMacData : public ListWindow {
    Q_OBJECT
public:
    explicit frmMacData(QWidget *parent = nullptr);

    void LoadData() override;  // the controller list; no count in the status bar
    int CountRecords();
    bool DelRecords();
    bool IsReading() const { return m_reading; }
    ControllerExchange &Exchange() { return m_link; }

public slots:
    void cmdTestMac_Click();
    void cmdStart_Click();
    void StopRead();

protected:
    void FormatGrid() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void AddLine(const QString &operation, const QString &text);
    void StopPath();
    ControllerAddress AddressOfRow(int row) const;
    bool ReadController(int count);  // false when the run stops
    void ShowCounts();

    ControllerExchange m_link;
    CloseDeferral m_deferral{this};  // held while a read runs: the program's end waits for it
    RecordCollection m_collection{m_link};
    int m_stopFlag = 1;      // 1 idle or a stop asked, 0 while a read may go on
    bool m_reading = false;  // a read runs, until it has returned, a stop asked or not
    QString m_currentId;
    DecodeCounts m_runCounts;  // of the run's controllers before the one in hand

    CoolGrid *CoolGrid1;
    QFrame *Frame2;
    QCheckBox *chkDel;
    QLabel *Label1, *lblCount, *lblIndex;
    QProgressBar *ProcBar;
};
