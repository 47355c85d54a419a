/*
 * Edits the company texts that the main window shows, and stores them as settings. Settings() ties
 * each key to its text box and its shared global, and filling, limiting and saving the boxes all
 * loop over that table. Saving runs from the boxes to the store, from the store back to the
 * globals, and then to the main window. Restoring the defaults writes to the store directly,
 * passes the boxes by and leaves the stored background as it is.
 */
#include "shell/frmSystemInfo.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Settings.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/frmMDI.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Serves both as the section of the language texts and as the dialog's object name, so changing it
// affects both.
const QString kSystemInfoSection = QStringLiteral("frmSystemInfo");
// The settings section that holds all these values; the same word is also a key within it, for the
// company's name.
const QString kStore = QStringLiteral("CompanyName");

QString SystemInfoText(const QString &key) { return LangText(kSystemInfoSection, key); }

// The label is made without a text. LoadCaption finds it again by this name, so the names there
// and here must agree; one that is not found is passed over without a message.
QLabel *SystemInfoLabel(const char *name, QWidget *parent)
{
    auto *l = NamedControl<QLabel>(name, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

frmSystemInfo::frmSystemInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kSystemInfoSection);
    const auto edit = [this](const char *name) { return NamedControl<QLineEdit>(name, this); };
    txtSysName = edit("txtSysName");
    txtSysVersion = edit("txtSysVersion");
    txtCompanyIco = edit("txtCompanyIco");
    txtBGPic = edit("txtBGPic");
    txtLinkWeb = edit("txtLinkWeb");
    txtLinkTel = edit("txtLinkTel");
    txtContact = edit("txtContact");
    const auto button = [this](const char *name) { return NamedControl<QPushButton>(name, this); };
    CmdBrowse = button("CmdBrowse");
    cmdBrowseBGPic = button("cmdBrowseBGPic");
    cmdSave = button("cmdSave");
    cmdRecover = button("cmdRecover");
    cmdCancel = button("cmdCancel");
    cmdSave->setDefault(true); // Enter stores, Esc closes
    CmdBrowse->setText(QStringLiteral("..."));
    cmdBrowseBGPic->setText(QStringLiteral("..."));

    // Label3 is a label array in the original layout; its elements are named Label3_<index>.
    auto *grid = new QGridLayout;
    // r goes up only in the last call of each grid row, so that a label, its box and its browse
    // button land on the same row.
    int r = 0;
    grid->addWidget(SystemInfoLabel("Label3_4", this), r++, 0, 1, 3);
    grid->addWidget(SystemInfoLabel("lblSysName", this), r, 0);
    grid->addWidget(txtSysName, r++, 1, 1, 2);
    grid->addWidget(SystemInfoLabel("lblSysVersion", this), r, 0);
    grid->addWidget(txtSysVersion, r++, 1, 1, 2);
    grid->addWidget(SystemInfoLabel("Label1", this), r, 0);
    grid->addWidget(txtCompanyIco, r, 1);
    grid->addWidget(CmdBrowse, r++, 2);
    grid->addWidget(SystemInfoLabel("Label3_3", this), r++, 1, 1, 2);
    grid->addWidget(SystemInfoLabel("Label2", this), r, 0);
    grid->addWidget(txtBGPic, r, 1);
    grid->addWidget(cmdBrowseBGPic, r++, 2);
    grid->addWidget(SystemInfoLabel("Label3_2", this), r++, 1, 1, 2);
    grid->addWidget(SystemInfoLabel("Label4", this), r, 0);
    grid->addWidget(txtLinkWeb, r++, 1, 1, 2);
    grid->addWidget(SystemInfoLabel("Label5", this), r, 0);
    grid->addWidget(txtLinkTel, r++, 1, 1, 2);
    grid->addWidget(SystemInfoLabel("Label6", this), r, 0);
    grid->addWidget(txtContact, r++, 1, 1, 2);
    grid->addWidget(SystemInfoLabel("Label3_0", this), r++, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdRecover);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(CmdBrowse, &QPushButton::clicked, this, [this] { CmdBrowse_Click(); });
    connect(cmdBrowseBGPic, &QPushButton::clicked, this, [this] { cmdBrowseBGPic_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdRecover, &QPushButton::clicked, this, [this] { cmdRecover_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Every setting is stored in SysInfo.vValue: no box takes more than it holds.
    for (const Setting &setting : Settings())
        LimitToColumn(setting.box, QStringLiteral("SysInfo"), QStringLiteral("vValue"));
    if (!gCompanyName.isEmpty() && !gVersionText.isEmpty())
        for (const Setting &setting : Settings())
            setting.box->setText(*setting.shared);
    LoadCaption();
}

// Built anew on each call from the current box pointers, so the boxes must exist before the first
// call. A setting added here is limited, filled and saved by the loops, but cmdRecover_Click names
// its keys one by one and needs its own line.
QVector<frmSystemInfo::Setting> frmSystemInfo::Settings() const
{
    return {{"CompanyName", txtSysName, &gCompanyName}, {"Version", txtSysVersion, &gVersionText},
            {"CompanyIco", txtCompanyIco, &gCompanyIcon}, {"BGPic", txtBGPic, &gBackgroundPic},
            {"LinkWeb", txtLinkWeb, &gLinkWeb},           {"LinkTel", txtLinkTel, &gLinkTel},
            {"Contact", txtContact, &gContact}};
}

void frmSystemInfo::LoadCaption()
{
    setWindowTitle(SystemInfoText(QStringLiteral("Caption")));
    const std::pair<const char *, const char *> labels[] = {
        {"Label1", "SysIcon"},     {"lblSysName", "SysName"}, {"lblSysVersion", "SysVersion"},
        {"Label2", "SysBKPic"},    {"Label4", "ComPanyWeb"},  {"Label5", "LinkTel"},
        {"Label6", "LinkPerson"},  {"Label3_3", "Tip1"},      {"Label3_4", "SysTopic"},
        {"Label3_2", "Tip2"},      {"Label3_0", "Tip3"}};
    for (const auto &l : labels)
        if (auto *label = findChild<QLabel *>(QLatin1String(l.first)))
            label->setText(SystemInfoText(QLatin1String(l.second)));
    cmdSave->setText(SystemInfoText(QStringLiteral("Seeting")));
    cmdRecover->setText(SystemInfoText(QStringLiteral("RestoreDefault")));
    cmdCancel->setText(SystemInfoText(QStringLiteral("Close")));
}

QString frmSystemInfo::ChooseFile(const QString &filter)
{
    Ui::FileDialogRequest req;
    req.filter = filter;
    return Ui::ChooseFile(req, this).trimmed();
}

void frmSystemInfo::CmdBrowse_Click()
{
    const QString path = ChooseFile(SystemInfoText(QStringLiteral("IcoFilter")) + QStringLiteral(" (*.ico)"));
    // An empty path counts as nothing chosen and the box keeps its text. A chosen path is stored
    // only when the operator saves.
    if (!path.isEmpty())
        txtCompanyIco->setText(path);
}

void frmSystemInfo::cmdBrowseBGPic_Click()
{
    const QString path = ChooseFile(QStringLiteral("JPEG (*.jpg);;Bitmaps (*.bmp);;JIF (*.jif);;ICO (*.ico);;")
                                    + SystemInfoText(QStringLiteral("AllFilter")) + QStringLiteral(" (*)"));
    if (!path.isEmpty())
        txtBGPic->setText(path);
}

// Every step below passes over its own failure and the next one runs: a setting that cannot be
// written keeps its old value, a picture that cannot be loaded leaves the default on the main window.
// A setting that was not written keeps the window open with what was typed.
void frmSystemInfo::cmdSave_Click()
{
    bool allStored = true;
    for (const Setting &setting : Settings()) {
        QString value = setting.box->text().trimmed();
        // Only the background has a fallback; the other settings may be stored empty. The file
        // name is joined without a slash, so gAppPath must end in one.
        if (setting.box == txtBGPic && value.isEmpty())
            value = gAppPath + QStringLiteral("PicDef.jpg");
        // The write stands to the left of && on purpose: with allStored first, one failure would
        // short-circuit the expression and the settings after it would not be written at all.
        allStored = WriteSetting(kStore, QLatin1String(setting.key), value) && allStored;
    }
    // Straight from the store: a company name fixed in dbconnect.ini gives way until the next start.
    for (const Setting &setting : Settings())
        *setting.shared = ReadSetting(kStore, QLatin1String(setting.key));

    // Instance() gives nullptr when no main window is loaded; the new values then simply stay in
    // the store and the globals.
    if (frmMDI *mdi = frmMDI::Instance())
        mdi->ApplyCompanyInfo();
    if (allStored)
        accept();
}

void frmSystemInfo::cmdRecover_Click()
{
    WriteSetting(kStore, QStringLiteral("CompanyName"), SystemInfoText(QStringLiteral("SysName1")));
    // Written first as the fallback. If table Version has a row with id 2, its VersionNo replaces
    // it: a row holding "V5.0" leaves "V5.0" stored, no such row leaves "V4.1".
    WriteSetting(kStore, QStringLiteral("Version"), QStringLiteral("V4.1"));
    // A RuntimeError in here is dropped, so the fallback version stays and the remaining defaults
    // are still written.
    try {
        Recordset rs = ExecuteSql(QStringLiteral("select * from Version where id=2"), true);
        if (!rs.Eof())
            WriteSetting(kStore, QStringLiteral("Version"), rs.Text(QStringLiteral("VersionNo")));
    } catch (const RuntimeError &) {
    }
    WriteSetting(kStore, QStringLiteral("CompanyIco"), gAppPath + QStringLiteral("System.png")); // the shipped icon
    WriteSetting(kStore, QStringLiteral("LinkWeb"), QString());
    WriteSetting(kStore, QStringLiteral("LinkTel"), QString());
    WriteSetting(kStore, QStringLiteral("Contact"), QString());

    // Texts with a default of their own are read back from the store, and those stored empty are
    // simply cleared. gBackgroundPic is left alone because BGPic was not written.
    gCompanyName = ReadSetting(kStore, QStringLiteral("CompanyName"));
    gVersionText = ReadSetting(kStore, QStringLiteral("Version"));
    gCompanyIcon = ReadSetting(kStore, QStringLiteral("CompanyIco"));
    gLinkWeb.clear();
    gLinkTel.clear();
    gContact.clear();

    if (frmMDI *mdi = frmMDI::Instance()) {
        // The stored background stays for the next start; until then the main window shows the
        // default picture, and its title goes without the database-kind label.
        mdi->ApplyCompanyInfo(gAppPath + QStringLiteral("PicDef.jpg"));
        // Has to follow ApplyCompanyInfo, which sets the title itself and would replace this one.
        mdi->setWindowTitle(gCompanyName + QStringLiteral("  ") + gVersionText);
    }
    accept();
}
