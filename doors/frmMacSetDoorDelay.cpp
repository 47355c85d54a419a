/*
 * A small modal prompt checks one typed number and hands it back as text. The caller sets Mode
 * first, which picks the caption here and the limit and message in cmdOK_Click. OK stores the text
 * in ReturnValue before accept(). accept() and reject() both end in done(), which keeps or clears
 * ReturnValue and empties the mode, so Mode has to be set again before the next showing.
 */
#include "doors/frmMacSetDoorDelay.h"

#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kMacSetDoorDelaySection = QStringLiteral("frmMacSetDoorDelay");
const QString kDelay = QStringLiteral("Delay");
const QString kOpenTemp = QStringLiteral("OpenTemp");
} // namespace

frmMacSetDoorDelay::frmMacSetDoorDelay(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacSetDoorDelaySection);
    Label1 = NamedControl<QLabel>("Label1", this);
    txtDelay = NamedControl<QLineEdit>("txtDelay", this);
    txtDelay->setMaxLength(3);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdExit = NamedControl<QPushButton>("cmdExit", this);
    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(txtDelay, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons, 1, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, &frmMacSetDoorDelay::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMacSetDoorDelay::cmdExit_Click);
    // No mode is set yet, so this first load leaves the title and label empty; SetMode runs it
    // again with the right text.
    Form_Load();
}

QString frmMacSetDoorDelay::Text(const QString &key) const { return LangText(kMacSetDoorDelaySection, key); }

void frmMacSetDoorDelay::SetMode(const QString &mode)
{
    m_mode = mode;
    Form_Load();
}

void frmMacSetDoorDelay::Form_Load()
{
    txtDelay->setText(QStringLiteral("3"));
    QString title;
    if (m_mode == kDelay)
        title = Text(QStringLiteral("TipErr3"));
    else if (m_mode == kOpenTemp)
        title = Text(QStringLiteral("TipErr4"));
    setWindowTitle(title);
    Label1->setText(title);
    cmdExit->setText(Text(QStringLiteral("Close")));
    cmdOK->setText(Text(QStringLiteral("OK")));
}

void frmMacSetDoorDelay::showEvent(QShowEvent *event)
{
    // Each showing starts from 3, whatever the last one left in the box.
    txtDelay->setText(QStringLiteral("3"));
    QDialog::showEvent(event);
}

void frmMacSetDoorDelay::cmdOK_Click()
{
    // message holds a language key, looked up only when the input is refused.
    int limit = 0;
    QString message;
    if (m_mode == kDelay) {
        limit = 256;
        message = QStringLiteral("TipErr1");
    } else if (m_mode == kOpenTemp) {
        limit = 240;
        message = QStringLiteral("TipErr2");
    } else {
        // Without a known mode there is no limit to check against, so OK does nothing and the
        // dialog stays open.
        return;
    }
    // Only a whole number from 0 to the limit: "-5" or "2.5" would go to the controller wrapped
    // or cut.
    const QString typed = txtDelay->text();
    bool whole = false;
    const qint64 value = typed.trimmed().toLongLong(&whole);
    // With "Delay", 256 passes and 257 is refused; with "OpenTemp", 240 passes and 241 is refused.
    // An empty box fails too, since it doesn't convert to a number.
    if (!IsDecimalDigits(typed.trimmed()) || !whole || value > limit) {
        Ui::MsgBox(Text(message), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return;
    }
    // Blanks are trimmed only for the check, so " 5" comes back with its blank.
    ReturnValue = typed;
    accept();
}

void frmMacSetDoorDelay::cmdExit_Click() { reject(); }

void frmMacSetDoorDelay::done(int result)
{
    // Leaving without OK (Close, the close box, Escape) confirms nothing.
    if (result != QDialog::Accepted)
        ReturnValue.clear();
    // Cleared directly rather than through SetMode, so the texts aren't reloaded while closing.
    m_mode.clear();
    QDialog::done(result);
}
