// Card reading of the employee list: every card read goes to the employee of the current row and
// the selection moves down, at the desk reader or at a controller switched into card-reading mode.
#include "personnel/frmEmployee.h"

#include "cardlib/CPIC.h"
#include "controllers/CardReading.h"
#include "core/CardNumber.h"
#include "core/CardTables.h"
#include "core/Codes.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/SchemaInfo.h"
#include "shell/PersonnelUi.h"
#include "rights/CardChange.h"
#include "rights/RightCommands.h"
#include "shell/WindowRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

using namespace Personnel;

namespace {
// A card of zeros only is no card: the desk reader reports it when nothing lies on it.
bool IsNoCard(const QString &card)
{
    if (card.isEmpty())
        return true;
    for (const QChar c : card)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}
} // namespace

void frmEmployee::SetUpControllerReading()
{
    m_reading = std::make_unique<CardReading>(
        this, CardReadingKeys{QStringLiteral("frmEmployee"), QStringLiteral("Info1"), QStringLiteral("Info2"), QStringLiteral("Tip1"),
                              QStringLiteral("SwitchOnErr"), QStringLiteral("SwitchOffErr")});
    m_reading->onReading = [this](bool reading, const QString &message) {
        if (!reading) {
            LeaveReadingState();
            return;
        }
        ++m_loopDepth;
        m_readingFlag = 1;
        EnterReadingState(message);
    };
    m_reading->onCard = [this](const CardForms &card, const QString &) { ControllerRoadCard(card); };
    m_reading->onClosing = [this] {
        --m_loopDepth;
        AfterReading();
    };
}

QString frmEmployee::ShownForm(const QString &display, const QString &decimal) const
{
    return CardReading::ShownForm(CardForms{display, decimal, QString()});
}

void frmEmployee::ShowPanel(const QString &text) { cmdMessage->setText(text); }

void frmEmployee::EnterReadingState(const QString &text)
{
    Command(QStringLiteral("cmdRead"))->setEnabled(false);
    Command(QStringLiteral("cmdStop"))->setEnabled(true);
    cmdMessage->show();
    ReadingText = text;
    ShowPanel(ReadingText);
}

void frmEmployee::StopCardReading()
{
    if (m_reading->LiveReading() == 1)
        m_reading->Stop(); // the controller road ends at its next turn and restores the buttons
    else
        LeaveReadingState();
}

void frmEmployee::LeaveReadingState()
{
    Command(QStringLiteral("cmdRead"))->setEnabled(true);
    Command(QStringLiteral("cmdStop"))->setEnabled(false);
    m_readingFlag = 0;
    cmdMessage->setText(QString());
    cmdMessage->hide();
}

bool frmEmployee::CardRefused(const QString &display, const QString &decimal, const QString &hex)
{
    // A card read is given only as an entered one is: by the card rules, to nobody else, and not
    // while a removed employee's rights for it remain on the controllers.
    QString why;
    const CardFault fault = CardFormsFault(CardForms{display, decimal, hex});
    if (fault != CardFault::None)
        why = CardFaultText(fault);
    else if (const CardHolderKind holder = CardTakenBy(display, hex); holder != CardHolderKind::None)
        why = holder == CardHolderKind::Employee ? Text(QStringLiteral("ErrTip3")) : QString(QLatin1Char(' ') + TempCardTakenText());
    else
        why = UnheldCardText(hex);
    if (why.isEmpty())
        return false;
    ShowPanel(ReadingText + QLatin1Char('[') + ShownForm(display, decimal) + QLatin1Char(']') + why);
    return true;
}

bool frmEmployee::ReplaceEmployeeCard(const QString &display, const QString &decimal, const QString &hex)
{
    const int row = Grid()->Row() > 0 ? Grid()->Row() : 1;
    const QString employee = Grid()->TextMatrix(row, 2).trimmed();
    // The card-bearing tables and the controllers' rights follow the employee to the new card.
    ControllerExchange link;
    RightSender sender(link);
    return ChangeEmployeeCard(sender, employee, CardForms{display, decimal, hex}, this).stored;
}

frmEmployee::Step frmEmployee::AssignCard(const QString &display, const QString &decimal, const QString &hex, bool controllerRoad)
{
    CoolGrid *grid = Grid();
    if (grid->Row() < 1)
        grid->SetRow(1);
    const int last = grid->Rows() - 1;
    const auto complete = [this] {
        SuccessBox(Text(QStringLiteral("ReadOK")), this);
        StopCardReading();
        return Step::Done;
    };
    int row = grid->Row();
    const QString shown = ShownForm(display, decimal);
    const QString cell = grid->TextMatrix(row, 4);
    bool give = true;
    if (!cell.isEmpty()) {
        const QString question = QLatin1Char('[') + grid->TextMatrix(row, 2) + QStringLiteral("][") + cell + QLatin1Char('-') + shown
                                 + QStringLiteral("]\n") + Text(QStringLiteral("ErrTip4"));
        give = ErrorBox(question, Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) == Ui::Answer::Yes;
        if (!give && !controllerRoad)
            return Step::Next;
    }
    if (give) {
        if (!ReplaceEmployeeCard(display, decimal, hex)) {
            // The refusal was reported once; the reading ends as a finished one does, rather than
            // handing the following cards out below a row that kept its old card.
            StopCardReading();
            return Step::Done;
        }
        grid->SetTextMatrix(row, 4, shown);
        if (row >= last)
            return complete();
    }
    if (row < last)
        grid->SetRow(++row);
    if (controllerRoad && !grid->TextMatrix(row, 4).isEmpty() && row == last)
        return complete();
    return Step::Next;
}

void frmEmployee::cmdRead_Click()
{
    if (!TestRight(RightKind::Add))
        return;
    if (!HasRows() || m_loopDepth > 0)
        return;
    const Ui::Answer road = Ui::MsgBox(Text(QStringLiteral("MsgTip1")), QString(), Ui::Icon::Question, Ui::Buttons::YesNoCancel, this);
    if (road == Ui::Answer::Cancel)
        return;
    if (road == Ui::Answer::Yes) {
        m_readingFlag = 1;
        ReadCardsDesk();
        return;
    }
    if (!CardReading::ControllerRegistered()) {
        ErrorBox(Text(QStringLiteral("ErrTip2")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    m_reading->PollPauseMs = PollPauseMs;
    m_reading->Run();
}

namespace {
// One round's pause: the event loop runs, so Stop and closing the window are handled.
void Yield(int pauseMs)
{
    QCoreApplication::processEvents();
    if (pauseMs <= 0)
        return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < pauseMs) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
}
} // namespace

void frmEmployee::ReadCardsDesk()
{
    CPIC pic;
    if (!pic.IsOnline()) {
        m_readingFlag = 0;
        return;
    }
    EnterReadingState(Text(QStringLiteral("Tip1")));
    ++m_loopDepth;
    try {
        while (m_readingFlag == 1) {
            Yield(PollPauseMs);
            if (m_readingFlag != 1)
                break;
            QString data10, dataH, data8;
            if (!pic.GetCardData(data10, dataH, data8)) {
                ShowPanel(ReadingText);
                continue;
            }
            const bool wide = gCardProtocol == QLatin1String("1");
            const QString display = wide ? data10 : data8;
            const QString decimal = wide ? data10 : DisplayToCardNo(data8);
            const QString hex = CardNoToHex(decimal);
            if (IsNoCard(decimal) || hex.isEmpty())
                continue;
            if (CardRefused(display, decimal, hex))
                continue;
            ShowPanel(ReadingText);
            if (AssignCard(display, decimal, hex, false) == Step::Done)
                break;
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdRead_Click"), e);
        StopCardReading();
    }
    --m_loopDepth;
    FinishReading();
}

void frmEmployee::ControllerRoadCard(const CardForms &card)
{
    if (CardRefused(card.display, card.decimal, card.hex))
        return;
    ShowPanel(ReadingText);
    AssignCard(card.display, card.decimal, card.hex, true);
}

void frmEmployee::FinishReading()
{
    ReopenConnection();
    AfterReading();
}

void frmEmployee::AfterReading()
{
    if (m_closeWhenDone) {
        CloseWindow();
        return;
    }
    cmdFind_Click();
}
