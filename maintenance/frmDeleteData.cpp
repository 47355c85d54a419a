/*
 * Deletes stored data month by month for the kinds the user ticks. One list offers past months,
 * the other twelve kinds whose ticks are handed to DeleteMonthData as flags by position. Events
 * are processed between the months, so that the exit button or the window's close can set m_stop,
 * which is read before the next month begins. SetRunning opens and ends the run: it locks the
 * inputs, resets the stop request and switches the exit button between Stop and Close.
 */
#include "maintenance/frmDeleteData.h"

#include "core/DatabaseFiles.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/Globals.h"
#include "core/WorkstationClock.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "records/TickList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {

const QString kDeleteDataSection = QStringLiteral("frmDeleteData");
// The function number under which the delete right is checked, and which ShowNoRight is given when
// that right is missing.
constexpr int kDeleteDataFunction = 59;

QString DeleteDataText(const QString &key) { return LangText(kDeleteDataSection, key); }

// Selection is switched off, so the check marks are the one thing a user can set in these lists.
QListWidget *TickList(const char *name, QWidget *parent)
{
    auto *list = NamedControl<QListWidget>(name, parent);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}

} // namespace

// The current month is left out. For 15 November 2010 the list runs from 2009-12 (eleven months
// back) to 2010-10 (one back).
QStringList frmDeleteData::OfferedMonths(const QDate &today)
{
    QStringList months;
    const QDate first(today.year(), today.month(), 1);
    for (int back = 11; back >= 1; --back) {
        const QDate m = first.addMonths(-back);
        // The month has no leading zero; cmdDelete_Click parses this text again with the matching
        // pattern yyyy-M-d, so the two must change together.
        months << QStringLiteral("%1-%2").arg(m.year()).arg(m.month());
    }
    return months;
}

frmDeleteData::frmDeleteData(QWidget *parent) : QDialog(parent)
{
    setObjectName(kDeleteDataSection);
    Label23 = NamedControl<QLabel>("Label23", this);
    lblProgress = NamedControl<QLabel>("lblProgress", this);
    lblProgress->setWordWrap(true);
    ListView = TickList("ListView", this);
    ListView1 = TickList("ListView1", this);
    chlClearForever = NamedControl<QCheckBox>("chlClearForever", this);
    cmdDelete = NamedControl<QPushButton>("cmdDelete", this);
    cmdExit = NamedControl<QPushButton>("cmdExit", this);
    cmdDelete->setDefault(true);

    auto *lists = new QHBoxLayout;
    lists->addWidget(ListView);
    lists->addWidget(ListView1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblProgress, 1);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label23);
    layout->addLayout(lists, 1);
    layout->addWidget(chlClearForever);
    layout->addLayout(buttons);
    ListView->setMinimumWidth(120);
    ListView1->setMinimumWidth(240);

    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    for (const QString &month : OfferedMonths(WorkstationToday()))
        AddTickItem(ListView, month);
    // The order matters: the row of Item1 becomes kinds[0] and that of Item12 becomes kinds[11]
    // when the deletion starts.
    for (int i = 1; i <= 12; ++i)
        AddTickItem(ListView1, DeleteDataText(QStringLiteral("Item%1").arg(i)));
    // The height of a row can be asked once the list is filled, as an empty list has no row to
    // measure. Thirteen row heights hold the twelve kinds with one to spare.
    ListView1->setMinimumHeight(ListView1->sizeHintForRow(0) * 13);
    LoadCaption();
}

void frmDeleteData::LoadCaption()
{
    setWindowTitle(DeleteDataText(QStringLiteral("Caption")));
    Label23->setText(DeleteDataText(QStringLiteral("Caption")));
    chlClearForever->setText(DeleteDataText(QStringLiteral("Tip1")));
    cmdDelete->setText(DeleteDataText(QStringLiteral("OK")));
    cmdExit->setText(DeleteDataText(QStringLiteral("Close")));
}

// Clears m_stop at both ends of a run, so an old request cannot stop the next one. The month list
// has to be locked because the deletion loop reads its ticks as it goes.
void frmDeleteData::SetRunning(bool running)
{
    m_running = running;
    m_stop = false;
    cmdDelete->setEnabled(!running);
    ListView->setEnabled(!running);
    ListView1->setEnabled(!running);
    chlClearForever->setEnabled(!running);
    // While it runs, the close button stops between months.
    cmdExit->setText(DeleteDataText(running ? QStringLiteral("Stop") : QStringLiteral("Close")));
}

// Checks come in order: no run in progress, the delete right, enough ticked, the confirmation.
// Nothing is deleted until all have passed.
void frmDeleteData::cmdDelete_Click()
{
    if (m_running)
        return;
    // Deleting is a destructive command: it needs the delete right besides the open right.
    if (!HasRight(gUserRights, kDeleteDataFunction, 4)) {
        ShowNoRight(4, QString::number(kDeleteDataFunction));
        return;
    }
    const bool clearRecords = chlClearForever->isChecked();
    // Without a month, or with nothing to delete in it, nothing would be deleted.
    const auto anyTicked = [](const QListWidget *list) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                return true;
        return false;
    };
    // A month is needed in any case, and with it a kind or the card records: one month with
    // chlClearForever ticked and no kind is enough.
    if (!anyTicked(ListView) || (!anyTicked(ListView1) && !clearRecords)) {
        Ui::MsgBox(DeleteDataText(QStringLiteral("SeleNeed")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return;
    }
    // The question is asked when card records are to go as well; an answer other than OK ends the
    // command before the run starts.
    if (clearRecords && Ui::MsgBox(DeleteDataText(QStringLiteral("Tip2")), PublicText(QStringLiteral("Error")),
                                   Ui::Icon::Exclamation, Ui::Buttons::OkCancel, this) != Ui::Answer::Ok)
        return;
    // The kinds are read once, so the same set applies to each month of the run.
    std::array<bool, 12> kinds{};
    for (int i = 0; i < 12; ++i)
        kinds[size_t(i)] = ListView1->item(i)->checkState() == Qt::Checked;
    SetRunning(true);
    for (int i = 0; i < ListView->count(); ++i) {
        if (ListView->item(i)->checkState() != Qt::Checked)
            continue;
        // Seven characters hold the longest form, 2009-12, and 2010-1 fits too. With the day
        // added, 2010-1-1 parses to the first of January.
        const QString month = ListView->item(i)->text().left(7).trimmed();
        const QDate first = QDate::fromString(month + QStringLiteral("-1"), QStringLiteral("yyyy-M-d"));
        if (!first.isValid())
            continue;
        // A click made while the previous month was being deleted is still waiting in the queue;
        // it is delivered here, just before m_stop is read. The month named in the message is the
        // one not begun.
        QCoreApplication::processEvents();
        if (m_stop) {
            SetRunning(false);
            lblProgress->setText(DeleteDataText(QStringLiteral("Stopped")).arg(month));
            return;
        }
        lblProgress->setText(DeleteDataText(QStringLiteral("Deleting")).arg(month));
        // Lets the label repaint before DeleteMonthData holds the thread.
        QCoreApplication::processEvents();
        // One month is one transaction: a failed month is unchanged, the months before stay deleted.
        QString failure;
        // The first failure ends the run: ticked months further down the list are not tried.
        if (!DeleteMonthData(first, kinds, clearRecords, &failure)) {
            SetRunning(false);
            lblProgress->clear();
            Ui::MsgBox(DeleteDataText(QStringLiteral("DeleteErr")).arg(month) + QStringLiteral("\n\n") + failure,
                       PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
            return;
        }
    }
    SetRunning(false);
    lblProgress->clear();
    Ui::MsgBox(DeleteDataText(QStringLiteral("ClearOk")), PublicText(QStringLiteral("Success")), Ui::Icon::Information,
               Ui::Buttons::Ok, this);
}

// The same button has two roles: during a run it asks for a stop, otherwise it closes the dialog.
void frmDeleteData::cmdExit_Click()
{
    if (m_running) {
        m_stop = true;
        return;
    }
    reject();
}

void frmDeleteData::closeEvent(QCloseEvent *event)
{
    // Closing while a month is deleted stops after it; the window goes when the run has ended.
    if (m_running) {
        m_stop = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
