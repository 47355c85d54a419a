/*
 * Registers the controller windows under their names and holds the small helpers those windows
 * share. Most helpers are plain conversions or message boxes; CloseDeferral is the one with state.
 * Each Scope raises its wait count, Defer refuses a close while the count is above zero, and the
 * end of the last Scope carries the refused close out.
 */
#include "controllers/ControllerWindows.h"

#include "controllers/frmMacAdd.h"
#include "controllers/frmMacFindNet.h"
#include "controllers/frmMacInfo.h"
#include "controllers/frmMacReadInfo.h"
#include "controllers/frmMacSelect.h"
#include "controllers/frmPubMacSele.h"
#include "controllers/frmUpdateMacPwd.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/WindowClosing.h"
#include "shell/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

void RegisterControllerWindows()
{
    // Other code asks for a window by this text, as frmMacAdd does for "frmMacInfo", so a changed
    // name still compiles but is no longer found.
    RegisterWindowClass<frmMacInfo>(QStringLiteral("frmMacInfo"));
    RegisterWindowClass<frmPubMacSele>(QStringLiteral("frmPubMacSele"));
    RegisterWindowClass<frmMacSelect>(QStringLiteral("frmMacSelect"));
    RegisterWindowClass<frmMacAdd>(QStringLiteral("frmMacAdd"));
    RegisterWindowClass<frmMacReadInfo>(QStringLiteral("frmMacReadInfo"));
    RegisterWindowClass<frmMacFindNet>(QStringLiteral("frmMacFindNet"));
    RegisterWindowClass<frmUpdateMacPwd>(QStringLiteral("frmUpdateMacPwd"));
}

bool IsPortText(const QString &text)
{
    const QString t = text.trimmed();
    // The length test comes before the conversions: five digits make at most 99999, which fits an
    // int.
    return IsDecimalDigits(t) && t.size() <= 5 && t.toInt() >= 1 && t.toInt() <= 65535;
}

ControllerAddress TargetOfRow(const CoolGrid *grid, int row, int firstCol)
{
    ControllerAddress t;
    t.macId = grid->TextMatrix(row, firstCol);
    t.serial = grid->TextMatrix(row, firstCol + 1);
    t.connType = grid->TextMatrix(row, firstCol + 2);
    t.address = grid->TextMatrix(row, firstCol + 3);
    t.port = grid->TextMatrix(row, firstCol + 4);
    return t;
}

void ShowError(const QString &text)
{
    Ui::MsgBox(text, LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation);
}

void ShowSuccess(const QString &text)
{
    Ui::MsgBox(text, LangText(QStringLiteral("Public"), QStringLiteral("Success")), Ui::Icon::Information);
}

bool AskYesNo(const QString &text)
{
    return Ui::MsgBox(text, LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                      Ui::Buttons::YesNo)
           == Ui::Answer::Yes;
}

// Example: on a Wednesday at 14:05:09 the date is followed by 3 % 7 + 1 = 4, written "04", and
// then "140509".
QString ClockCommandData(const QDateTime &time)
{
    const int weekday = time.date().dayOfWeek() % 7 + 1; // Sunday 1 ... Saturday 7
    return time.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(weekday, 2, 10, QLatin1Char('0'))
           + time.toString(QStringLiteral("HHmmss"));
}

bool CloseDeferral::Defer(QCloseEvent *event)
{
    if (m_waits == 0)
        return false;
    m_asked = true;
    SetClosePending(m_window, true);
    event->ignore();
    return true;
}

CloseDeferral::Scope::~Scope()
{
    // The count must drop first in this test, so that each scope is counted off even when no close
    // was asked for. With nested scopes only the outermost one gets past this line.
    if (--m_d.m_waits > 0 || !m_d.m_asked)
        return;
    m_d.m_asked = false;
    // The pointer is null when the window was destroyed during the wait. As the timer's context,
    // the window also cancels the call if it goes before the timer fires.
    if (QWidget *w = m_d.m_window) {
        // Closed once the handler that waited has returned, as the operator asked.
        QTimer::singleShot(0, w, [w] { CloseItself(w); });
    }
}
