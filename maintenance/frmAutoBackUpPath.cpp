/*
 * Shows the folder stored for automatic backups and lets the operator replace it. The constructor
 * fills the read-only old path box from the setting, and the new path box takes a typed or picked
 * folder. Confirm compares the two boxes, asks, writes the setting and reads it back into the old
 * box. That box is therefore the dialog's copy of the stored value: opening the folder, the
 * picker's starting point and the check for an unchanged path all depend on it.
 */
#include "maintenance/frmAutoBackUpPath.h"

#include "core/LangText.h"
#include "core/Settings.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Serves both as the dialog's object name and as the section its texts are looked up in.
const QString kAutoBackUpPathSection = QStringLiteral("frmAutoBackUpPath");
const QString kSetting = QStringLiteral("AutoBakUpPath");
const QString kKey = QStringLiteral("Path");

QString AutoBackUpPathText(const QString &key) { return LangText(kAutoBackUpPathSection, key); }

} // namespace

frmAutoBackUpPath::frmAutoBackUpPath(QWidget *parent) : QDialog(parent)
{
    setObjectName(kAutoBackUpPathSection);
    const auto label = [this](const char *name) { return NamedControl<QLabel>(name, this); };
    const auto button = [this](const char *name) { return NamedControl<QPushButton>(name, this); };
    Label1 = label("Label1");
    Label2 = label("Label2");
    Label3 = label("Label3");
    txtOldPath = NamedControl<QLineEdit>("txtOldPath", this);
    txtOldPath->setReadOnly(true);
    txtNewPath = NamedControl<QLineEdit>("txtNewPath", this);
    txtOldPath->setMinimumWidth(320);
    LimitToColumn(txtNewPath, QStringLiteral("SysInfo"), QStringLiteral("vValue")); // the setting's row holds the folder
    CmdBrowse = button("CmdBrowse");
    cmdReBrowse = button("cmdReBrowse");
    cmdConfirm = button("cmdConfirm");
    cmdClose = button("cmdClose");
    cmdConfirm->setDefault(true);
    CmdBrowse->setText(QStringLiteral("..."));
    // The two buttons look alike but differ: CmdBrowse opens the stored folder for viewing,
    // cmdReBrowse picks a new one.
    cmdReBrowse->setText(QStringLiteral("..."));

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtOldPath, 0, 1);
    grid->addWidget(CmdBrowse, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtNewPath, 1, 1);
    grid->addWidget(cmdReBrowse, 1, 2);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConfirm);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(CmdBrowse, &QPushButton::clicked, this, [this] { CmdBrowse_Click(); });
    connect(cmdReBrowse, &QPushButton::clicked, this, [this] { cmdReBrowse_Click(); });
    connect(cmdConfirm, &QPushButton::clicked, this, [this] { cmdConfirm_Click(); });
    // Closing drops whatever stands in the new path box; only cmdConfirm_Click writes the setting.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    txtOldPath->setText(ReadSetting(kSetting, kKey).trimmed());
    LoadCaption();
}

void frmAutoBackUpPath::LoadCaption()
{
    setWindowTitle(AutoBackUpPathText(QStringLiteral("Caption")));
    Label3->setText(AutoBackUpPathText(QStringLiteral("Caption")));
    Label1->setText(AutoBackUpPathText(QStringLiteral("OldPath")));
    Label2->setText(AutoBackUpPathText(QStringLiteral("NewPath")));
    cmdConfirm->setText(AutoBackUpPathText(QStringLiteral("Apply")));
    cmdClose->setText(AutoBackUpPathText(QStringLiteral("Close")));
}

// Tests the path before opening it: an empty setting, a folder that no longer exists and a path
// that names a file all end in the same message.
void frmAutoBackUpPath::CmdBrowse_Click()
{
    const QString folder = txtOldPath->text().trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        Ui::MsgBox(AutoBackUpPathText(QStringLiteral("PathNotFound")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return;
    }
    Ui::OpenFolder(folder);
}

// The picker's result replaces typed text in the box; nothing is stored until the operator
// confirms.
void frmAutoBackUpPath::cmdReBrowse_Click() { txtNewPath->setText(Ui::ChooseFolder(txtOldPath->text().trimmed(), this)); }

void frmAutoBackUpPath::cmdConfirm_Click()
{
    const QString folder = txtNewPath->text().trimmed();
    if (folder.isEmpty()) {
        Ui::MsgBox(AutoBackUpPathText(QStringLiteral("SelectPath")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return;
    }
    // An unchanged folder ends here without a message. Both sides are trimmed and then compared
    // exactly: with "/data/bak" stored, "/data/bak " counts as unchanged, while "/data/bak/"
    // counts as new and goes on to the question.
    if (folder == txtOldPath->text().trimmed())
        return;
    if (Ui::MsgBox(AutoBackUpPathText(QStringLiteral("UpdatePath")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::OkCancel, this) != Ui::Answer::Ok)
        return;
    // When the write fails, the old path box keeps its value and no success message appears.
    if (!WriteSetting(kSetting, kKey, folder))
        return;
    Ui::MsgBox(AutoBackUpPathText(QStringLiteral("UpdatePathOk")), PublicText(QStringLiteral("Success")), Ui::Icon::Information,
               Ui::Buttons::Ok, this);
    // Read back from the setting and not copied from the new box, so the box shows what was really
    // stored. The dialog stays open, and confirming the same folder again stops at the comparison
    // above.
    txtOldPath->setText(ReadSetting(kSetting, kKey).trimmed());
}
