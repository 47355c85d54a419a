/*
 * Builds the common body of a controller setting window and runs its exchange, result lines and
 * error reports. The constructor makes the grid and buttons, a derived class adds its frames and
 * boxes, and FinishLayout then puts all of it into the window. Form_Resize and cmdOK_Click come
 * from the derived class: the first is called from the show and resize events, the second from the
 * OK button.
 */
#include "doors/HandedControllerWindow.h"

#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

HandedControllerWindow::HandedControllerWindow(const QString &section, int lastColumnTwips, QWidget *parent)
    : QDialog(parent), m_section(section)
{
    setObjectName(section);
    CoolGrid1 = new CoolGrid(this);
    CoolGrid1->setObjectName(QStringLiteral("CoolGrid1"));
    CoolGrid1->SetColBoolean(1, false);
    CoolGrid1->SetEditableCols({});
    CoolGrid1->SetCols(5);
    CoolGrid1->SetFormatString(Text(QStringLiteral("FormatString")));
    CoolGrid1->SetRowHeightMin(300);
    // Widths are in twips for columns 0 to 4; the caller chooses just the last one.
    const int widths[] = {250, 1500, 1500, 1500, lastColumnTwips};
    for (int c = 0; c < 5; ++c)
        CoolGrid1->SetColWidth(c, widths[c]);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdOK->setText(Text(QStringLiteral("Seeting")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
    // Has no parent until FinishLayout adopts it, so AddFrame can fill it beforehand.
    m_frames = new QVBoxLayout;
    // The lambda calls the pure virtual method at click time, when the derived object is complete.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(Text(QStringLiteral("Caption")));
}

void HandedControllerWindow::FinishLayout(QCheckBox *enableBox)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(enableBox);
    layout->addLayout(m_frames);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    layout->addWidget(CoolGrid1, 1);
    resize(CoolGrid::TwipsToPixels(9400), CoolGrid::TwipsToPixels(6000));
}

QString HandedControllerWindow::Text(const QString &key) const { return LangText(m_section, key); }

QGroupBox *HandedControllerWindow::AddFrame(const char *name, const QString &key)
{
    auto *frame = NamedControl<QGroupBox>(name, this);
    frame->setTitle(Text(key));
    // The layout installs itself on the frame, which is what lets AddBox use frame->layout().
    new QVBoxLayout(frame);
    m_frames->addWidget(frame);
    return frame;
}

QCheckBox *HandedControllerWindow::AddBox(QGroupBox *frame, const char *name, const QString &key)
{
    auto *box = NamedControl<QCheckBox>(name, frame);
    box->setText(Text(key));
    frame->layout()->addWidget(box);
    return box;
}

void HandedControllerWindow::Excludes(QCheckBox *box, std::initializer_list<QCheckBox *> others)
{
    // The list is copied into a QList because the initializer_list's array ends with the call. Two
    // boxes may exclude each other without looping: unticking the other one emits toggled(false),
    // which this handler ignores.
    QObject::connect(box, &QCheckBox::toggled, box, [list = QList<QCheckBox *>(others)](bool on) {
        if (on)
            for (QCheckBox *other : list)
                other->setChecked(false);
    });
}

bool HandedControllerWindow::SendHanded(const QString &command)
{
    const ExchangeResult r = m_exchange.SendControllerCommand(HandedAddress(), command, true);
    // The reply's content is never judged: the library's code alone decides.
    return ClassifyExchange(r.errCode, r.reply, false) == ExchangeOutcome::Ok;
}

void HandedControllerWindow::AddResult(const QString &target, bool ok)
{
    AddResultRow(CoolGrid1, Text(QStringLiteral("Caption")), target,
                 Text(ok ? QStringLiteral("SeetingOK") : QStringLiteral("SeetingErr")));
}

void HandedControllerWindow::ReportSaveError(const RuntimeError &e, bool bracketFirst)
{
    // The report comes first, then the log line; `bracketFirst` picks the bracket placement in
    // that line.
    ShowErrorMessage(windowTitle(), cmdOK->text(), e);
    WriteLog(DeviceOutcomeLine(Text(QStringLiteral("SeetingErr")), MacId, MacSn,
                               bracketFirst ? LogBracket::Before : LogBracket::After));
}

void HandedControllerWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Qt delivers a pending resize before the first show event. Skipping it here leaves the first
    // display to showEvent, so the setting is not read twice on opening.
    if (m_shown)
        Form_Resize();
}

void HandedControllerWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Hiding and showing the window again does not read the setting anew, as m_shown stays true.
    if (!m_shown) {
        m_shown = true;
        Form_Resize();
    }
}
