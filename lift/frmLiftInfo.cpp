/*
 * Edits the door delay and the password setting of one lift controller. The constructor builds the
 * window and its texts but leaves the lift id box empty, so the opener has to fill it before
 * cmdOK_Click can save anything. On OK the typed delay goes through LiftDelayText, which refuses
 * it or gives it one plain form, and that form is stored together with the tick box by
 * SetLiftInfoValues. The dialog is accepted only after the save succeeded.
 */
#include "lift/frmLiftInfo.h"

#include "core/ControllerSettings.h"
#include "core/LangText.h"
#include "platform/NamedControl.h"
#include "shell/ColumnLimit.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
const QString kLiftInfoSection = QStringLiteral("frmLiftInfo");
// "22" carries the delay in two bytes.
constexpr double kMostDelay = 65535;
} // namespace

QString LiftDelayText(const QString &typed)
{
    // Both halves of the pattern are optional, so ".5" and "5." match and become "0.5" and "5". A
    // sign, an exponent or a comma does not match.
    static const QRegularExpression number(QStringLiteral("^([0-9]*)(?:\\.([0-9]*))?$"));
    const QString t = typed.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    // The empty text and a lone "." would pass the pattern with no digit at all, so they are
    // refused by themselves.
    if (t.isEmpty() || t == QLatin1String(".") || !m.hasMatch())
        return {};
    QString whole = m.captured(1), fraction = m.captured(2);
    // At least one digit is kept, so "000" ends as "0" and "007" as "7".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // With its trailing zeros gone a fraction can be empty, and then the point goes too: "4.00"
    // gives "4".
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const QString text = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    // The limit holds for the value with its fraction: "65535.0" is reduced to "65535" and passes,
    // while "65535.5" is refused. More than five whole digits are over the limit whatever they
    // are, since leading zeros are already gone.
    if (whole.size() > 5 || text.toDouble() > kMostDelay)
        return {};
    return text;
}

frmLiftInfo::frmLiftInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kLiftInfoSection);
    auto *Picture1 = NamedControl<QFrame>("Picture1", this);
    Picture1->setFrameShape(QFrame::StyledPanel);
    Label23 = NamedControl<QLabel>("Label23", Picture1);
    QFont banner = Label23->font();
    banner.setBold(true);
    banner.setPointSizeF(banner.pointSizeF() * 1.3);
    Label23->setFont(banner);
    (new QHBoxLayout(Picture1))->addWidget(Label23);
    Label1 = NamedControl<QLabel>("Label1", this);
    txtLiftId = NamedControl<QLineEdit>("txtLiftId", this);
    txtLiftId->setReadOnly(true);
    Label2 = NamedControl<QLabel>("Label2", this);
    txtLiftDelay = NamedControl<QLineEdit>("txtLiftDelay", this);
    // A delay of up to 65535 with a few decimals.
    txtLiftDelay->setMaxLength(12);
    chkIsPassword = NamedControl<QCheckBox>("chkIsPassword", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdOK->setDefault(true);
    cmdExit = NamedControl<QPushButton>("cmdExit", this);

    auto *form = new QFormLayout;
    form->addRow(Label1, txtLiftId);
    form->addRow(Label2, txtLiftDelay);
    form->addRow(QString(), chkIsPassword);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Picture1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmLiftInfo::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(Text(QStringLiteral("Caption")));
    Label23->setText(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("LiftId")));
    Label2->setText(Text(QStringLiteral("LiftDelay")));
    chkIsPassword->setText(Text(QStringLiteral("bPassword")));
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdExit->setText(Text(QStringLiteral("Close")));
}

QString frmLiftInfo::Text(const QString &key) const { return LangText(kLiftInfoSection, key); }

void frmLiftInfo::cmdOK_Click()
{
    // Without a lift there is no record to write to, so nothing is saved and the window stays
    // open.
    if (txtLiftId->text().trimmed().isEmpty()) {
        txtLiftId->setFocus();
        return;
    }
    // The cleaned text is what gets stored, not the typed one: " 03.50" is saved as "3.5".
    const QString delay = LiftDelayText(txtLiftDelay->text());
    if (delay.isEmpty()) {
        Ui::MsgBox(Text(QStringLiteral("ValidDelayNeed")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        txtLiftDelay->setFocus();
        return;
    }
    // Both settings in one statement: never one without the other.
    QString error;
    if (!SetLiftInfoValues(txtLiftId->text(),
                           {{QStringLiteral("iLiftDelay"), delay},
                            {QStringLiteral("bLiftPassword"), chkIsPassword->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}},
                           &error)) {
        Ui::MsgBox(Text(QStringLiteral("SaveErr")) + QStringLiteral("\r\n") + error,
                   LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    accept();
}
