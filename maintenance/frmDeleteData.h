// Deletes, month by month, the stored data of the kinds ticked, and on request the card records.
#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class frmDeleteData final : public QDialog {
    Q_OBJECT
public:
    explicit frmDeleteData(QWidget *parent = nullptr);

    // The eleven months before the month of `today`, oldest first, as "2009-12", "2010-1".
    static QStringList OfferedMonths(const QDate &today);

    void cmdDelete_Click();
    void cmdExit_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void LoadCaption();
    void SetRunning(bool running);

    QListWidget *ListView, *ListView1;
    QCheckBox *chlClearForever;
    QPushButton *cmdDelete, *cmdExit;
    QLabel *Label23, *lblProgress;
    bool m_running = false;
    bool m_stop = false;
};
