/*
 * Builds and runs the editor for one time zone: two groups of three time intervals, a pass type
 * for each group, and either weekday boxes or a limit option. The caller sets Mode and TimeId and
 * then runs Prepare, which picks the advanced ("New") or simple ("Old") layout and loads the
 * stored zone or the defaults for a new one. SaveDB checks the input, writes one row of
 * MJ_Mactime, closes the dialog and reloads the lists of the owning window. Loading and saving
 * address most columns by position, so their index arithmetic has to stay in step. Controls hidden
 * by a layout still take part in saving.
 */
#include "timezones/frmMacTimeInfo.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/Recordset.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/TimeTextBox.h"
#include "timezones/TimeRules.h"
#include "timezones/frmMacTime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kMacTimeInfoSection = QStringLiteral("frmMacTimeInfo");
QString MacTimeInfoText(const char *key) { return LangText(kMacTimeInfoSection, QLatin1String(key)); }
// Joins base and index, so "beginTime" and 3 give "beginTime_3".
QString Name(const char *base, int index) { return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(index); }
} // namespace

frmMacTimeInfo::frmMacTimeInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacTimeInfoSection);
    Label1 = NamedControl<QLabel>("Label1", this);
    cmbId = NamedControl<QComboBox>("cmbId", this);
    Label4 = NamedControl<QLabel>("Label4", this);
    txtTimaName = NamedControl<QLineEdit>("txtTimaName", this);
    LimitToColumn(txtTimaName, QStringLiteral("MJ_MacTime"), QStringLiteral("vName"));
    Frame3 = NamedControl<QGroupBox>("Frame3", this);
    Frame2 = NamedControl<QGroupBox>("Frame2", this);
    Frame4 = NamedControl<QGroupBox>("Frame4", this);
    Frame5 = NamedControl<QGroupBox>("Frame5", this);
    Label10 = NamedControl<QLabel>("Label10", Frame2);
    Label10->setWordWrap(true);
    // Intervals 0 to 2 belong to Frame3 and 3 to 5 to Frame2. Loading and saving use the same
    // split, reaching the second group as 3 + i.
    for (int i = 0; i < 6; ++i) {
        QGroupBox *frame = i < 3 ? Frame3 : Frame2;
        auto *b = new TimeTextBox(frame);
        b->setObjectName(Name("beginTime", i));
        auto *e = new TimeTextBox(frame);
        e->setObjectName(Name("endTime", i));
        beginTime << b;
        endTime << e;
    }
    for (int i = 0; i < 2; ++i) {
        auto *c = new QComboBox(i == 0 ? Frame3 : Frame2);
        c->setObjectName(Name("cmbInType", i));
        c->setEditable(false);
        cmbInType << c;
    }
    for (QGroupBox *frame : {Frame3, Frame2}) {
        auto *grid = new QGridLayout(frame);
        // Maps a row within the frame to the flat interval index: row 1 of Frame2 is interval 4.
        const int base = frame == Frame3 ? 0 : 3;
        for (int r = 0; r < 3; ++r) {
            auto *label = new QLabel(frame);
            // Appended frame by frame, Frame3 first, which lets LoadCaption find the row of a
            // label as its index modulo 3.
            m_fieldLabels << label;
            grid->addWidget(label, r * 2, 0, 1, 3);
            grid->addWidget(beginTime[base + r], r * 2 + 1, 0);
            grid->addWidget(new QLabel(QStringLiteral("----"), frame), r * 2 + 1, 1);
            grid->addWidget(endTime[base + r], r * 2 + 1, 2);
        }
        auto *pass = new QLabel(frame);
        m_passLabels << pass;
        grid->addWidget(pass, 0, 3);
        grid->addWidget(cmbInType[frame == Frame3 ? 0 : 1], 1, 3);
        if (frame == Frame2)
            grid->addWidget(Label10, 2, 3, 4, 1);
    }
    auto *week = new QVBoxLayout(Frame4);
    for (int i = 0; i < 7; ++i) {
        auto *box = new QCheckBox(Frame4);
        box->setObjectName(Name("isApplay", i));
        isApplay << box;
        week->addWidget(box);
    }
    auto *limits = new QVBoxLayout(Frame5);
    // The button ids equal the indexes in ChkbLimit, and index 1 is the option SaveDB stores as 1.
    m_limitGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto *option = new QRadioButton(Frame5);
        option->setObjectName(Name("ChkbLimit", i));
        ChkbLimit << option;
        m_limitGroup->addButton(option, i);
        limits->addWidget(option);
    }
    limits->addStretch();
    cmdGoOn = NamedControl<QPushButton>("cmdGoOn", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Label4, 0, 1);
    layout->addWidget(cmbId, 1, 0);
    layout->addWidget(txtTimaName, 1, 1);
    layout->addWidget(Frame3, 2, 0, 1, 2);
    layout->addWidget(Frame2, 3, 0, 1, 2);
    // Frame4 and Frame5 share the same grid cell. InitTime shows one and hides the other, so they
    // do not overlap once Prepare has run with a known mode.
    layout->addWidget(Frame4, 2, 2, 2, 1);
    layout->addWidget(Frame5, 2, 2, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdGoOn);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 4, 0, 1, 3);

    connect(cmdOK, &QPushButton::clicked, this, &frmMacTimeInfo::cmdOK_Click);
    connect(cmdGoOn, &QPushButton::clicked, this, &frmMacTimeInfo::cmdGoOn_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadCaption();
}

// Needs Mode and TimeId set beforehand. With any other Mode just the captions are refreshed, and
// the pickers stay without entries.
void frmMacTimeInfo::Prepare()
{
    if (Mode == QLatin1String("New"))
        InitTime_New();
    else if (Mode == QLatin1String("Old"))
        InitTime_Old();
    LoadCaption();
}

void frmMacTimeInfo::InitTime_New() { InitTime(true); }
void frmMacTimeInfo::InitTime_Old() { InitTime(false); }

// Exclusivity is lifted for the change because an exclusive button group does not let its checked
// button be unchecked. Passing -1 matches neither index and so clears both options.
void frmMacTimeInfo::SetLimit(int option)
{
    m_limitGroup->setExclusive(false);
    for (int i = 0; i < 2; ++i)
        ChkbLimit[i]->setChecked(i == option);
    m_limitGroup->setExclusive(true);
}

// Fills the lists first, then loads the zone named by TimeId or sets the defaults for a new one.
// The flag also decides which pass types are offered and how they are worded.
void frmMacTimeInfo::InitTime(bool advanced)
{
    Label4->setVisible(advanced);
    txtTimaName->setVisible(advanced);
    Frame4->setVisible(!advanced);
    Frame5->setVisible(advanced);
    for (QComboBox *picker : cmbInType) {
        picker->clear();
        for (int code : TimeRules::PassTypeCodes(advanced))
            picker->addItem(TimeRules::PassTypeEntry(code, advanced));
        picker->setCurrentIndex(-1);
    }
    cmbId->clear();
    // Zone n sits at index n - 2, so zone 2 is the first entry and zone 99 the last, at index 97.
    for (int n = 2; n <= 99; ++n)
        cmbId->addItem(QString::number(n));
    cmbId->setCurrentIndex(-1);
    SetLimit(-1);

    if (!TimeId.isEmpty()) {
        const int number = TimeId.trimmed().toInt();
        if (number >= 2 && number <= 99)
            cmbId->setCurrentIndex(number - 2);
        // SaveDB looks the row up by this number, so it is locked for a stored zone; changing it
        // would overwrite another one.
        cmbId->setEnabled(false);
        // A number outside 2 to 99 has no entry. The row is then not read, and the pass type
        // pickers stay empty, which SaveDB does not accept.
        if (cmbId->currentIndex() < 0)
            return;
        Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_Mactime where cid=?"), {number});
        if (!rs.IsOpen() || rs.Eof())
            return;
        // The reads run in sequence and the first failure ends them all, so the controls that come
        // later also keep their earlier state.
        try {
            const QVector<bool> days = TimeRules::WeekDays(rs.Text(1).toInt());
            for (int i = 0; i < 7; ++i)
                isApplay[i]->setChecked(days[i]);
            // Begin and end times alternate from column 3 for the first group and from column 10
            // for the second. For i = 1 these are columns 5 and 6, then 12 and 13. The positions
            // depend on the column order of the table, as the query selects *.
            for (int i = 0; i < 3; ++i) {
                beginTime[i]->SetText(rs.Text(3 + 2 * i));
                endTime[i]->SetText(rs.Text(4 + 2 * i));
                beginTime[3 + i]->SetText(rs.Text(10 + 2 * i));
                endTime[3 + i]->SetText(rs.Text(11 + 2 * i));
            }
            // The pass type of a group sits just before its times: column 2 before 3 to 8, column
            // 9 before 10 to 15.
            const int columns[] = {2, 9};
            for (int p = 0; p < 2; ++p) {
                const QString stored = rs.Text(columns[p]).trimmed();
                bool ok = false;
                const int code = stored.toInt(&ok);
                // A stored code counts when it is a single digit. Anything else, or an entry this
                // layout does not offer, leaves the picker empty, and the user has to choose
                // before saving.
                const QString entry = ok && stored.size() == 1 ? TimeRules::PassTypeEntry(code, advanced) : QString();
                cmbInType[p]->setCurrentIndex(entry.isEmpty() ? -1 : cmbInType[p]->findText(entry));
            }
            txtTimaName->setText(rs.Text(QStringLiteral("vName")));
            if (advanced) {
                const QString limit = rs.Text(QStringLiteral("bLimit")).trimmed();
                // Empty counts as 0. Another value than 0 or 1 selects neither option, which
                // SaveDB would write as 0.
                SetLimit(limit.isEmpty() || limit == QLatin1String("0") ? 0 : limit == QLatin1String("1") ? 1 : -1);
            }
        } catch (const RuntimeError &) {
            // A field that cannot be read leaves its control as it is.
        }
        return;
    }

    // A new zone starts with every interval at 00:00 to 00:00; the first of each group, indexes 0
    // and 3, is then widened to 23:59.
    for (int i = 0; i < 6; ++i) {
        beginTime[i]->SetText(QStringLiteral("00:00"));
        endTime[i]->SetText(QStringLiteral("00:00"));
    }
    endTime[0]->SetText(QStringLiteral("23:59"));
    endTime[3]->SetText(QStringLiteral("23:59"));
    // Also needed in the advanced layout, where these boxes are hidden but SaveDB still builds the
    // week mask from them.
    for (QCheckBox *day : isApplay)
        day->setChecked(true);
    for (QComboBox *picker : cmbInType)
        picker->setCurrentIndex(picker->findText(TimeRules::PassTypeEntry(1, advanced)));
    Recordset rs = ExecuteSql(QStringLiteral("select max(cid) from MJ_Mactime"));
    if (rs.IsOpen() && !rs.Eof()) {
        // In an empty table max() returns a row holding null, so the first entry, number 2, is
        // proposed.
        if (rs.Value(0).isNull() || rs.Text(0).isEmpty()) {
            cmbId->setCurrentIndex(0);
        } else {
            // The next number is max + 1 and its index is that minus 2, hence max - 1. A highest
            // number of 7 gives index 6, which is zone 8; 99 gives 98, past the last index, so
            // nothing is selected.
            const qint64 position = qint64(Val(rs.Text(0))) - 1;
            cmbId->setCurrentIndex(position >= 0 && position < cmbId->count() ? int(position) : -1);
        }
    }
    // Comes after the number is selected because the proposed name ends with it. Without a
    // selection the name is the bare prefix.
    txtTimaName->setText(MacTimeInfoText("TimeGroup") + cmbId->currentText().trimmed());
    SetLimit(advanced ? 0 : -1);
}

void frmMacTimeInfo::LoadCaption()
{
    setWindowTitle(MacTimeInfoText("Caption"));
    Label1->setText(MacTimeInfoText("TimeId"));
    Label4->setText(MacTimeInfoText("TimeName"));
    Frame3->setTitle(MacTimeInfoText("Group1"));
    Frame2->setTitle(MacTimeInfoText("Group2"));
    // Three keys serve both frames: label 4 takes fields[1], the second row of Frame2.
    static const char *const fields[] = {"Field1", "Field2", "Field3"};
    for (int i = 0; i < m_fieldLabels.size(); ++i)
        m_fieldLabels[i]->setText(MacTimeInfoText(fields[i % 3]));
    for (QLabel *label : m_passLabels)
        label->setText(MacTimeInfoText("PassType1"));
    ChkbLimit[0]->setText(MacTimeInfoText("LimitType1"));
    ChkbLimit[1]->setText(MacTimeInfoText("LimitType2"));
    // Monday is box 0. The same order passes through WeekDays when loading and WeekMask when
    // saving.
    static const char *const days[] = {"Monday", "Tuesday", "Wdnesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (int i = 0; i < 7; ++i)
        isApplay[i]->setText(MacTimeInfoText(days[i]));
    Label10->setText(MacTimeInfoText("Tip"));
    cmdGoOn->setText(MacTimeInfoText("AddGoOn"));
    cmdOK->setText(MacTimeInfoText("OK"));
    cmdCancel->setText(MacTimeInfoText("Close"));
}

// Returns true after the row is written and the owner's lists are reloaded. A refused input or a
// caught error returns false and leaves the dialog open.
bool frmMacTimeInfo::SaveDB()
{
    const auto refuse = [this](const char *key, QWidget *focus) {
        Ui::MsgBox(MacTimeInfoText(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        focus->setFocus();
        return false;
    };
    beginTime[0]->setFocus();
    QVector<bool> days;
    for (QCheckBox *day : isApplay)
        days << day->isChecked();
    const int mask = TimeRules::WeekMask(days);
    // All begin times are checked before the end times, so with several bad boxes the first bad
    // begin time is reported and focused.
    for (TimeTextBox *box : beginTime)
        if (!box->IsValid())
            return refuse("ValidBeginTimeNeed", box);
    for (TimeTextBox *box : endTime)
        if (!box->IsValid())
            return refuse("ValidEndTimeNeed", box);
    for (QComboBox *picker : cmbInType)
        if (picker->currentText().isEmpty())
            return refuse("PassTypeNeed", picker);
    try {
        const QString shown = cmbId->currentText().trimmed();
        // A missing number is thrown, not passed to refuse, so the catch below reports it like a
        // database error.
        if (shown.isEmpty())
            throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: time zone number \"\""));
        const int number = shown.toInt();
        Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_Mactime where cid=?"), {number});
        if (!rs.IsOpen())
            throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
        // An empty TimeId means insert, and a row already holding the number refuses it. Otherwise
        // the row has to exist still; one deleted in the meantime is an error and is not created
        // again.
        if (TimeId.isEmpty()) {
            if (!rs.Eof())
                return refuse("TipErr1", cmbId);
            rs.AddNew();
            rs.SetValue(0, number);
        } else if (rs.Eof()) {
            throw RuntimeError(ErrNo::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
        }
        // These positions mirror the ones read in InitTime. For i = 2 the times go to columns 7
        // and 8, then 14 and 15.
        rs.SetValue(1, mask);
        rs.SetValue(2, TimeRules::PassTypeOfEntry(cmbInType[0]->currentText()).toInt());
        for (int i = 0; i < 3; ++i) {
            rs.SetValue(3 + 2 * i, beginTime[i]->Text());
            rs.SetValue(4 + 2 * i, endTime[i]->Text());
        }
        rs.SetValue(9, TimeRules::PassTypeOfEntry(cmbInType[1]->currentText()).toInt());
        for (int i = 0; i < 3; ++i) {
            rs.SetValue(10 + 2 * i, beginTime[3 + i]->Text());
            rs.SetValue(11 + 2 * i, endTime[3 + i]->Text());
        }
        rs.SetValue(QStringLiteral("vName"), txtTimaName->text().trimmed());
        // Stays 0 when neither option is checked, as in the simple layout, where InitTime clears
        // both.
        int limit = 0;
        if (ChkbLimit[1]->isChecked())
            limit = 1;
        rs.SetValue(QStringLiteral("bLimit"), limit);
        rs.Update();
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), e);
        return false;
    }
    // The dialog is accepted first, but the method carries on. The connection is reopened before
    // the reloads so that they read through the new one.
    accept();
    ReopenConnection();
    if (auto *owner = qobject_cast<frmMacTime *>(parentWidget())) {
        // Both the advanced and the simple list are reloaded, whatever Mode this editor ran in.
        owner->LoadData();
        owner->LoadData2();
    }
    return true;
}

void frmMacTimeInfo::cmdOK_Click() { SaveDB(); }

// SaveDB has already reloaded the lists, so what remains is to ask the owner for another new
// editor. A failed save returns before that, and the current editor stays open.
void frmMacTimeInfo::cmdGoOn_Click()
{
    if (!SaveDB())
        return;
    if (auto *owner = qobject_cast<frmMacTime *>(parentWidget()))
        owner->RequestNewAfterSave();
}
