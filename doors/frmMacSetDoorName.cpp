/*
 * A modal prompt takes one non-blank name and hands it back through ReturnValue. The texts are
 * loaded once by the constructor, while showEvent empties the box for each showing, so one
 * instance can be reused. cmdOK_Click sets ReturnValue before accept(), because accept() runs
 * done(), which keeps the value only for an accepted result.
 */
#include "doors/frmMacSetDoorName.h"

#include "core/LangText.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kMacSetDoorNameSection = QStringLiteral("frmMacSetDoorName");
} // namespace

frmMacSetDoorName::frmMacSetDoorName(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacSetDoorNameSection);
    Label1 = NamedControl<QLabel>("Label1", this);
    txtDoorName = NamedControl<QLineEdit>("txtDoorName", this);
    // The box is tied to the column vDoorName of MJ_DoorInfo, where door names are stored, rather
    // than to a length written here.
    LimitToColumn(txtDoorName, QStringLiteral("MJ_DoorInfo"), QStringLiteral("vDoorName"));
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdExit = NamedControl<QPushButton>("cmdExit", this);
    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(txtDoorName, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons, 1, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, &frmMacSetDoorName::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMacSetDoorName::cmdExit_Click);
    Form_Load();
}

QString frmMacSetDoorName::Text(const QString &key) const { return LangText(kMacSetDoorNameSection, key); }

void frmMacSetDoorName::Form_Load()
{
    txtDoorName->clear();
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("Caption")));
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdExit->setText(Text(QStringLiteral("Close")));
}

void frmMacSetDoorName::showEvent(QShowEvent *event)
{
    // Form_Load doesn't run again on a later showing, so without this the name typed last time
    // would still be in the box.
    txtDoorName->clear();
    QDialog::showEvent(event);
}

void frmMacSetDoorName::cmdOK_Click()
{
    const QString typed = txtDoorName->text();
    // Trimming serves only this test: a box of blanks is refused and the dialog stays open, while
    // " Lab " is accepted and returned with its blanks.
    if (typed.trimmed().isEmpty()) {
        Ui::MsgBox(Text(QStringLiteral("DoorNameNeed")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    ReturnValue = typed;
    accept();
}

void frmMacSetDoorName::cmdExit_Click() { reject(); }

void frmMacSetDoorName::done(int result)
{
    // Close, Escape and the close box all arrive here as a rejection, so a name confirmed in an
    // earlier showing can't be taken for a new answer.
    if (result != QDialog::Accepted)
        ReturnValue.clear();
    QDialog::done(result);
}
