/*
 * Edits the address settings of one controller found by the search window. That window fills the
 * boxes before it runs the dialog; OK checks them together and writes them straight into the
 * owner's public fields, while Cancel empties the owner's MacSn. The owner takes an empty MacSn to
 * mean that nothing is to be sent, so that field is the signal between the two windows. Nothing
 * goes to the controller from here.
 */
#include "controllers/frmMacFindMacInfo.h"

#include "controllers/ControllerWindows.h"
#include "controllers/frmMacFindNet.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kMacFindMacInfoSection = QStringLiteral("frmMacFindMacInfo");

} // namespace

frmMacFindMacInfo::frmMacFindMacInfo(frmMacFindNet *owner, QWidget *parent) : QDialog(parent), m_owner(owner)
{
    setObjectName(kMacFindMacInfoSection);
    txtMacSn = NamedControl<QLineEdit>("txtMacSn", this);
    txtIpAdd = NamedControl<QLineEdit>("txtIpAdd", this);
    txtZW = NamedControl<QLineEdit>("txtZW", this);
    txtWG = NamedControl<QLineEdit>("txtWG", this);
    txtPort = NamedControl<QLineEdit>("txtPort", this);
    Label1 = NamedControl<QLabel>("Label1", this);
    Label3 = NamedControl<QLabel>("Label3", this);
    Label4 = NamedControl<QLabel>("Label4", this);
    Label5 = NamedControl<QLabel>("Label5", this);
    Label6 = NamedControl<QLabel>("Label6", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    // The serial says which controller the change is for and goes back to the owner with the
    // settings, so it is shown but cannot be edited.
    txtMacSn->setEnabled(false);
    // Four groups of three digits and three dots make 15 characters.
    for (QLineEdit *box : {txtIpAdd, txtZW, txtWG})
        box->setMaxLength(15);
    txtPort->setMaxLength(5);

    auto *grid = new QGridLayout(this);
    const QList<QPair<QLabel *, QLineEdit *>> rows = {
        {Label1, txtMacSn}, {Label3, txtIpAdd}, {Label4, txtZW}, {Label5, txtWG}, {Label6, txtPort}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows[i].first, i, 0);
        grid->addWidget(rows[i].second, i, 1, 1, 2);
    }
    grid->addWidget(cmdOK, rows.size(), 1);
    grid->addWidget(cmdCancel, rows.size(), 2);
    setTabOrder(txtIpAdd, txtZW);
    setTabOrder(txtZW, txtWG);
    setTabOrder(txtWG, txtPort);
    connect(cmdOK, &QPushButton::clicked, this, &frmMacFindMacInfo::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMacFindMacInfo::cmdCancel_Click);

    const auto t = [](const char *key) { return LangText(kMacFindMacInfoSection, QString::fromLatin1(key)); };
    setWindowTitle(t("Caption"));
    Label1->setText(t("SN"));
    Label3->setText(t("IP"));
    Label4->setText(t("ZW"));
    Label5->setText(t("WG"));
    Label6->setText(t("Port"));
    cmdOK->setText(t("OK"));
    cmdCancel->setText(t("Close"));
}

bool frmMacFindMacInfo::IsValidIp(const QString &text)
{
    // split keeps empty parts, so a missing or an extra dot changes the count and is refused.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    // All ones would pass each of the per-part tests below, so it needs its own refusal.
    if (text == QLatin1String("255.255.255.255") || text == QLatin1String("0.0.0.0"))
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString p = parts[i].trimmed();
        // The length is limited before the conversion: three digits cannot overflow an int, and
        // 256 to 999 are left for the range test below. Spaces around a part are accepted, because
        // the part was trimmed.
        if (!IsDecimalDigits(p) || p.size() > 3)
            return false;
        const int n = p.toInt();
        if ((i == 0 && n == 0) || n > 255)
            return false;
    }
    return true;
}

void frmMacFindMacInfo::cmdOK_Click()
{
    const QString port = txtPort->text().trimmed();
    // A port the controller cannot take and a malformed address are refused, never cut or passed over.
    const bool filled = !txtIpAdd->text().trimmed().isEmpty() && !txtZW->text().trimmed().isEmpty()
                        && !txtWG->text().trimmed().isEmpty() && !port.isEmpty();
    const bool portOk = IsPortText(port);
    // Nothing reaches the owner until every box has passed, and the dialog stays open with the
    // entries in place.
    if (!filled || !portOk || !IsValidIp(txtIpAdd->text()) || !IsValidIp(txtWG->text()) || !IsValidIp(txtZW->text())) {
        ShowError(LangText(kMacFindMacInfoSection, QStringLiteral("ValidInfoNeed")));
        return;
    }
    m_owner->MacSn = txtMacSn->text();
    m_owner->MacIp = txtIpAdd->text();
    m_owner->MacWG = txtWG->text();
    m_owner->MacZW = txtZW->text();
    m_owner->MacPort = port.toInt();
    accept();
}

void frmMacFindMacInfo::cmdCancel_Click()
{
    m_owner->MacSn.clear();
    reject();
}
