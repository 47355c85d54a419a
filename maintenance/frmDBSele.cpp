#include "maintenance/frmDBSele.h"

#include "core/LangText.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "maintenance/frmConnect.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDBSeleSection = QStringLiteral("frmDBSele");

QString DBSeleText(const QString &key) { return LangText(kDBSeleSection, key); }

} // namespace

frmDBSele::frmDBSele(QWidget *parent) : QDialog(parent)
{
    setObjectName(kDBSeleSection);
    Label23 = NamedControl<QLabel>("Label23", this);
    lblServerName = NamedControl<QLabel>("lblServerName", this);
    cmbDBSele = NamedControl<QComboBox>("cmbDBSele", this);
    cmdConfirm = NamedControl<QPushButton>("cmdConfirm", this);
    cmdConfirm->setDefault(true);

    auto *kind = new QHBoxLayout;
    kind->addWidget(lblServerName);
    kind->addWidget(cmbDBSele, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConfirm);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label23);
    layout->addLayout(kind);
    layout->addLayout(buttons);

    connect(cmdConfirm, &QPushButton::clicked, this, [this] { cmdConfirm_Click(); });
    cmbDBSele->addItems({LangText(QStringLiteral("mdlMain"), QStringLiteral("Access")),
                         LangText(QStringLiteral("mdlMain"), QStringLiteral("SQL"))});
    // After a restore cut short that the start could not put right, the server keeps the site's
    // data: the server kind is offered first, so that OK does not move onto an empty embedded one.
    cmbDBSele->setCurrentIndex(ServerRestoreLeftUnrepaired() ? 1 : 0);
    LoadCaption();
}

void frmDBSele::LoadCaption()
{
    setWindowTitle(DBSeleText(QStringLiteral("Caption")));
    Label23->setText(DBSeleText(QStringLiteral("Caption")));
    lblServerName->setText(DBSeleText(QStringLiteral("DBType")));
    cmdConfirm->setText(DBSeleText(QStringLiteral("OK")));
}

void frmDBSele::cmdConfirm_Click()
{
    if (cmbDBSele->currentIndex() == 1) {
        // The server kind is stored by frmConnect, together with a login that works.
        m_choice = Choice::Server;
        accept();
        return;
    }
    // Only the kind changes: the server settings stay for a later return to the server.
    if (!WriteSetting(QStringLiteral("Database"), QStringLiteral("ConnectDatabase"), QStringLiteral("Access")))
        return;
    m_choice = Choice::Embedded;
    accept();
}

bool ShowDatabaseChooser()
{
    frmDBSele::Choice choice;
    {
        frmDBSele chooser;
        Ui::RunModal(&chooser);
        choice = chooser.choice();
    }
    if (choice == frmDBSele::Choice::Embedded)
        return true;
    if (choice != frmDBSele::Choice::Server)
        return false;
    frmConnect connection(frmConnect::Road::Startup);
    Ui::RunModal(&connection);
    return connection.Stored();
}
