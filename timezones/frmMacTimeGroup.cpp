/*
 * Builds and runs the editor for a time group, a numbered record that assigns one time zone to
 * each weekday. The constructor creates the controls, then the caller sets TimeGroupId and runs
 * Prepare, which fills the pickers and loads either the stored group or the next free number.
 * SaveDB validates the choices against the database, writes one row of MJ_MacTimeHeader and closes
 * the dialog. TimeGroupId decides throughout between inserting (empty) and updating (set). The
 * weekday pickers count from Sunday while the labels count from Monday, so code that touches both
 * has to convert the index.
 */
#include "timezones/frmMacTimeGroup.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/Recordset.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "timezones/frmMacTime.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kMacTimeGroupSection = QStringLiteral("frmMacTimeGroup");
QString MacTimeGroupText(const char *key) { return LangText(kMacTimeGroupSection, QLatin1String(key)); }
// The picker keeps the zone number as each entry's data; the entry shows number and name.
constexpr int kNumberRole = Qt::UserRole;
} // namespace

frmMacTimeGroup::frmMacTimeGroup(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacTimeGroupSection);
    Label1 = NamedControl<QLabel>("Label1", this);
    cmbTimeGroupId = NamedControl<QComboBox>("cmbTimeGroupId", this);
    Label4 = NamedControl<QLabel>("Label4", this);
    txtTimeGroupName = NamedControl<QLineEdit>("txtTimeGroupName", this);
    LimitToColumn(txtTimeGroupName, QStringLiteral("MJ_MacTimeHeader"), QStringLiteral("vTimeName"));
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label3 = NamedControl<QLabel>("Label3", this);
    txtTimeMemo = NamedControl<QPlainTextEdit>("txtTimeMemo", this);
    LimitToColumn(txtTimeMemo, QStringLiteral("MJ_MacTimeHeader"), QStringLiteral("vTimeMemo"));
    auto *week = new QVBoxLayout(Frame1);
    // Sized before the loop because the slots are not filled in order: the first pass, for Sunday,
    // writes slot 6.
    Label2.resize(7);
    for (int i = 0; i < 7; ++i) {
        auto *label = new QLabel(Frame1);
        // Label2: 0 Monday ... 5 Saturday, 6 Sunday; picker i: 0 Sunday ... 6 Saturday.
        const int labelIndex = i == 0 ? 6 : i - 1;
        label->setObjectName(QStringLiteral("Label2_%1").arg(labelIndex));
        // Pickers 0 and 6 are Sunday and Saturday, so the weekend labels are the red ones.
        if (i == 0 || i == 6)
            label->setStyleSheet(QStringLiteral("color: red"));
        Label2[labelIndex] = label;
        auto *picker = new QComboBox(Frame1);
        picker->setObjectName(QStringLiteral("cmbWeek_%1").arg(i));
        picker->setEditable(false);
        cmbWeek << picker;
        week->addWidget(label);
        week->addWidget(picker);
    }
    cmdAddGoOn = NamedControl<QPushButton>("cmdAddGoOn", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(cmbTimeGroupId, 1, 0);
    layout->addWidget(Label4, 0, 1);
    layout->addWidget(txtTimeGroupName, 1, 1);
    layout->addWidget(Frame1, 2, 0, 2, 1);
    layout->addWidget(Label3, 2, 1);
    layout->addWidget(txtTimeMemo, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAddGoOn);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 4, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, [this] { SaveDB(); });
    connect(cmdAddGoOn, &QPushButton::clicked, this, &frmMacTimeGroup::cmdAddGoOn_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadCaption();
}

// Reads the entry's data, not its text, because the text also carries the zone name after a tab.
QString frmMacTimeGroup::PickerValue(const QComboBox *picker)
{
    return picker->currentIndex() < 0 ? QString() : picker->currentData(kNumberRole).toString();
}

// Selects the entry whose data equals the trimmed value; an empty value clears the selection. The
// lookup compares strings, which is why Prepare stores the number as text.
void frmMacTimeGroup::SetPicker(QComboBox *picker, const QString &value)
{
    const QString v = value.trimmed();
    int index = v.isEmpty() ? -1 : picker->findData(v, kNumberRole);
    if (index < 0 && !v.isEmpty()) {
        // A zone deleted since keeps its number in the picker until another is chosen.
        picker->addItem(v, v);
        index = picker->count() - 1;
    }
    picker->setCurrentIndex(index);
}

// Rebuilds the lists before selecting anything, since clearing a picker also drops its selection.
void frmMacTimeGroup::Prepare()
{
    Recordset zones = ExecuteSql(QStringLiteral("select * from MJ_MacTime order by cID"));
    for (QComboBox *picker : cmbWeek) {
        picker->clear();
        // One recordset serves all seven pickers, so it is rewound for each. The count is tested
        // first because an empty result has no first record to move to.
        if (zones.IsOpen() && zones.RecordCount() > 0) {
            zones.MoveFirst();
            while (!zones.Eof()) {
                const QString number = zones.Text(QStringLiteral("cID"));
                picker->addItem(number + QLatin1Char('\t') + zones.Text(QStringLiteral("vName")), number);
                zones.MoveNext();
            }
        }
        picker->setCurrentIndex(-1);
    }
    cmbTimeGroupId->clear();
    // Entry n sits at index n - 2, a relation the selections below rely on: group 5 is index 3.
    for (int n = 2; n <= 99; ++n)
        cmbTimeGroupId->addItem(QString::number(n));
    cmbTimeGroupId->setCurrentIndex(-1);
    if (!TimeGroupId.isEmpty()) {
        const int number = TimeGroupId.trimmed().toInt();
        // A stored number outside 2 to 99 leaves nothing selected, and SaveDB then refuses with
        // TipErr1.
        if (number >= 2 && number <= 99)
            cmbTimeGroupId->setCurrentIndex(number - 2);
        // The number stays locked while editing because SaveDB finds the row by the picker's
        // number; another choice would overwrite a different group.
        cmbTimeGroupId->setEnabled(false);
        Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_MacTimeHeader where cTimeId=?"), {number});
        if (rs.IsOpen() && !rs.Eof()) {
            // Sunday comes first here to match cmbWeek, so one index serves both the column and
            // the picker.
            static const char *const days[] = {"iSunday", "iMonday", "iTuesday", "iWednesday", "iThursday", "iFriday", "iSaturday"};
            txtTimeGroupName->setText(rs.Text(QStringLiteral("vTimeName")));
            for (int i = 0; i < 7; ++i)
                SetPicker(cmbWeek[i], rs.Text(QLatin1String(days[i])));
            txtTimeMemo->setPlainText(rs.Text(QStringLiteral("vTimeMemo")));
        }
    } else {
        Recordset rs = ExecuteSql(QStringLiteral("select max(cTimeId) from MJ_MacTimeHeader"));
        if (rs.IsOpen() && !rs.Eof()) {
            const QString max = rs.Text(0).trimmed();
            // Proposes the highest number plus one, or 2 when the table is empty and max() yields
            // null. A highest number of 5 gives 6, at index 4; 99 gives 100, which has no entry,
            // so the user has to pick a free number.
            const qint64 next = max.isEmpty() ? 2 : qint64(Val(max)) + 1;
            cmbTimeGroupId->setCurrentIndex(next >= 2 && next <= 99 ? int(next - 2) : -1);
        }
    }
    LoadCaption();
}

// The day keys start with Monday, following the order of Label2 and not that of cmbWeek.
void frmMacTimeGroup::LoadCaption()
{
    setWindowTitle(MacTimeGroupText("Caption"));
    Label1->setText(MacTimeGroupText("TimeId"));
    Label4->setText(MacTimeGroupText("TimeName"));
    Frame1->setTitle(MacTimeGroupText("DialyTime"));
    static const char *const days[] = {"Monday", "Tuesday", "Wdnesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (int i = 0; i < 7; ++i)
        Label2[i]->setText(MacTimeGroupText(days[i]));
    Label3->setText(MacTimeGroupText("Memo"));
    cmdAddGoOn->setText(MacTimeGroupText("AddGoOn"));
    cmdOK->setText(MacTimeGroupText("Ok"));
    cmdCancel->setText(MacTimeGroupText("Close"));
}

// Returns true once the row is written and the dialog accepted. On a refusal or a caught database
// error it returns false and the dialog stays open with its entries.
bool frmMacTimeGroup::SaveDB()
{
    // Returns false so that a check can report and leave in one statement. With a null widget the
    // focus stays where it was.
    const auto refuse = [this](const char *key, QWidget *focus) {
        Ui::MsgBox(MacTimeGroupText(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        if (focus)
            focus->setFocus();
        return false;
    };
    txtTimeMemo->setFocus();
    if (cmbTimeGroupId->currentText().trimmed().isEmpty())
        return refuse("TipErr1", nullptr);
    // Days are checked from Sunday on, stopping at the first failure. The lookup in MJ_MacTime
    // also catches a number that SetPicker added for a zone no longer stored.
    for (QComboBox *picker : cmbWeek) {
        const QString value = PickerValue(picker).trimmed();
        if (value.isEmpty())
            return refuse("TipErr2", picker);
        Recordset zone = ExecuteSql(QStringLiteral("select * from MJ_MacTime where cID=?"), {value.toInt()});
        if (!zone.IsOpen() || zone.Eof())
            return refuse("TipErr3", picker);
    }
    if (!FitsItsColumn(txtTimeMemo))
        return false;
    try {
        const int number = cmbTimeGroupId->currentText().trimmed().toInt();
        // The same query serves as duplicate check for a new group and as the record to change for
        // an existing one.
        Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_MacTimeHeader where cTimeId=?"), {number});
        if (!rs.IsOpen())
            throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
        if (TimeGroupId.isEmpty()) {
            // For a new group a row found here means the number is taken, so nothing is written.
            if (!rs.Eof())
                return refuse("TipErr4", cmbTimeGroupId);
            rs.AddNew();
            rs.SetValue(QStringLiteral("cTimeId"), number);
        } else if (rs.Eof()) {
            throw RuntimeError(ErrNo::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
        }
        rs.SetValue(QStringLiteral("vTimeName"), txtTimeGroupName->text().trimmed());
        // Monday to Saturday are pickers 1 to 6, hence days[i - 1]: picker 3 goes to iWednesday.
        // Sunday, picker 0, is written separately below.
        static const char *const days[] = {"iMonday", "iTuesday", "iWednesday", "iThursday", "iFriday", "iSaturday"};
        for (int i = 1; i <= 6; ++i)
            rs.SetValue(QLatin1String(days[i - 1]), PickerValue(cmbWeek[i]).toInt());
        rs.SetValue(QStringLiteral("iSunday"), PickerValue(cmbWeek[0]).toInt());
        rs.SetValue(QStringLiteral("vTimeMemo"), txtTimeMemo->toPlainText().trimmed());
        rs.Update();
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), e);
        return false;
    }
    accept();
    return true;
}

// Runs after SaveDB has already accepted the dialog. The connection is reopened before LoadData1
// so that the list is read through the new one. With a parent of another type the group is still
// saved, but no list is reloaded and no further editor requested.
void frmMacTimeGroup::cmdAddGoOn_Click()
{
    if (!SaveDB())
        return;
    ReopenConnection();
    if (auto *owner = qobject_cast<frmMacTime *>(parentWidget())) {
        owner->LoadData1();
        owner->RequestNewAfterSave();
    }
}
