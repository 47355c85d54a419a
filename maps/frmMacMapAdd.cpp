/*
 * Edits one map's name and picture path and writes them to MJ_MacMap. iMapId has to be set before
 * saving, since it chooses between changing a row and adding one; SetTexts fills the boxes for a
 * map that already exists. cmdSave_Click checks the name, then the path, then the file itself, and
 * each failed check goes through Refuse, which leaves the dialog open. The dialog is accepted only
 * once the statement has succeeded. Only the path is stored, not the picture.
 */
#include "maps/frmMacMapAdd.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kMacMapAddSection = QStringLiteral("frmMacMapAdd");
} // namespace

frmMacMapAdd::frmMacMapAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacMapAddSection);
    Label1 = NamedControl<QLabel>("Label1", this);
    Label2 = NamedControl<QLabel>("Label2", this);
    txtMapName = NamedControl<QLineEdit>("txtMapName", this);
    txtMapFile = NamedControl<QLineEdit>("txtMapFile", this);
    // Qt applies these limits to text set by code as well, so they also hold for SetTexts and for
    // a path taken from the file choice.
    txtMapName->setMaxLength(50);
    txtMapFile->setMaxLength(255);
    cmdFindFile = NamedControl<QPushButton>("cmdFindFile", this);
    cmdSave = NamedControl<QPushButton>("cmdSave", this);
    cmdClose = NamedControl<QPushButton>("cmdClose", this);
    // Enter is meant to save: with autoDefault off, the other two buttons do not take the key over
    // when they have the focus.
    cmdSave->setDefault(true);
    cmdFindFile->setAutoDefault(false);
    cmdClose->setAutoDefault(false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtMapName, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtMapFile, 1, 1);
    grid->addWidget(cmdFindFile, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 300);
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("MapName")));
    Label2->setText(Text(QStringLiteral("MapFile")));
    cmdFindFile->setText(Text(QStringLiteral("MapBrowse")));
    cmdSave->setText(Text(QStringLiteral("Save")));
    cmdClose->setText(Text(QStringLiteral("Close")));
    connect(cmdFindFile, &QPushButton::clicked, this, &frmMacMapAdd::cmdFindFile_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmMacMapAdd::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmMacMapAdd::Text(const QString &key) const { return LangText(kMacMapAddSection, key); }

void frmMacMapAdd::SetTexts(const QString &name, const QString &file)
{
    txtMapName->setText(name);
    txtMapFile->setText(file);
}

void frmMacMapAdd::cmdFindFile_Click()
{
    Ui::FileDialogRequest request;
    request.filter = QStringLiteral("JPEG (*.jpg);;Bitmaps (*.bmp);;JIF (*.jif);;ICO (*.ico);;(*.*) (*)");
    request.folder = QFileInfo(txtMapFile->text().trimmed()).absolutePath();
    // A cancelled choice keeps the path there was.
    const QString chosen = Ui::ChooseFile(request, this);
    if (!chosen.isEmpty())
        txtMapFile->setText(chosen);
}

void frmMacMapAdd::Refuse(const QString &key, QLineEdit *box)
{
    Ui::MsgBox(Text(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    // Set after the message has been closed, so the cursor ends up in the box that needs
    // correcting.
    box->setFocus();
}

void frmMacMapAdd::cmdSave_Click()
{
    // Trimmed before the checks, so a name of blanks alone counts as missing.
    const QString name = txtMapName->text().trimmed();
    const QString file = txtMapFile->text().trimmed();
    if (name.isEmpty())
        return Refuse(QStringLiteral("MapNameNeed"), txtMapName);
    if (file.isEmpty())
        return Refuse(QStringLiteral("MapSele"), txtMapFile);
    // The path as typed must name a file; it is stored without the blanks around it.
    if (!QFileInfo(txtMapFile->text()).isFile())
        return Refuse(QStringLiteral("MapFileNotExist"), txtMapFile);
    // The insert names no id and leaves that to the database; iMapId itself stays 0 afterwards.
    if (iMapId != 0)
        ExecuteSql(QStringLiteral("update MJ_MacMap set cMapName=?,vMapFile=? where iMapId=?"), {name, file, iMapId});
    else
        ExecuteSql(QStringLiteral("insert into MJ_MacMap(cMapName,vMapFile) values(?,?)"), {name, file});
    // gLastSqlOk speaks for the latest statement, so it has to be read before another one runs.
    // After a failure the dialog stays open with the texts as typed.
    if (!gLastSqlOk)
        return;
    accept();
}
