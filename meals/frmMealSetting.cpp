/*
 * Edits the canteen settings, held in MealReader for the chosen readers and in MealSetting for the
 * rest, one row per fixed cId. Row 1 holds the counting rule and its seconds, rows 2 to 5 the four
 * meal periods, row 6 the record-type option. The constructor builds the controls, sets defaults,
 * lays the stored rows over them and adds the captions; saving checks the fields and replaces the
 * rows in one batch. Loading and saving must agree on the ids, and the meal report joins its meals
 * to these rows by cId.
 */
#include "meals/frmMealSetting.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/NumberText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "shell/ReaderChooser.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/TimeTextBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString kSection = QStringLiteral("frmMealSetting");
QString T(const char *key) { return LangText(kSection, QLatin1String(key)); }

// Index i is the meal stored with cId i + 2, so Dinner, index 2, is row 4. The default periods in
// SetDefaults follow the same order.
const char *const kMealKeys[4] = {"BreakFirst", "ChinaMeal", "Dinner", "NightSnack"};
// The index is the number stored as the rule: choosing Rule3 saves 2.
const char *const kRuleKeys[3] = {"Rule1", "Rule2", "Rule3"};

// A price the settings can hold: numeric and finite ("1e400" is not).
bool IsPrice(const QString &text) { return IsNumeric(text) && std::isfinite(Val(text)); }

// The interval of rule 2: a whole number of seconds, 0 or more.
bool IsSeconds(const QString &text)
{
    // The limit is 2147483647, the largest signed 32-bit value. Reading into 64 bits lets a larger
    // number be compared instead of wrapping.
    qint64 seconds = 0;
    return IsDecimalDigits(text) && ReadWholeNumber(text, &seconds) && seconds <= 0x7fffffff;
}

// A stored number as the boxes show it: 60, 1.5.
QString NumberBoxText(const QVariant &v) { return GeneralNumberText(v.toDouble()); }
} // namespace

frmMealSetting::frmMealSetting(QWidget *parent) : QDialog(parent)
{
    setObjectName(kSection);
    Build();
    connect(cmdSave, &QPushButton::clicked, this, &frmMealSetting::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Defaults go in before the stored rows, so a missing row or an empty table leaves usable
    // values in the boxes.
    SetDefaults();
    LoadMealSettings();
    LoadCaption();
}

// Creates the controls the other methods use through plain pointers, so it has to run before them.
void frmMealSetting::Build()
{
    tb = NamedControl<QTabWidget>("tb", this);
    MealPlace = new QWidget(tb);
    MealRule = new QWidget(tb);
    MealTimeField = new QWidget(tb);
    // The order of the pages is fixed by LoadCaption, which sets their titles by index 0 to 2.
    tb->addTab(MealPlace, QString());
    tb->addTab(MealRule, QString());
    tb->addTab(MealTimeField, QString());

    Chooser = new ReaderChooser(kSection, MealPlace, "DeleOne");
    const int widths[4] = {1000, 1000, 1200, 2000};
    for (QTreeWidget *list : {Chooser->ListView1, Chooser->ListView2})
        for (int c = 0; c < 4; ++c)
            list->setColumnWidth(c, CoolGrid::TwipsToPixels(widths[c]));
    auto *place = new QVBoxLayout(MealPlace);
    place->addWidget(Chooser);

    // A button group is exclusive by default in Qt, so choosing one rule clears the other two.
    auto *group = new QButtonGroup(MealRule);
    for (int i = 0; i < 3; ++i) {
        optRule[i] = NamedElement<QRadioButton>("optRule", i, MealRule);
        group->addButton(optRule[i], i);
    }
    txtDiffSeconds = NamedControl<QLineEdit>("txtDiffSeconds", MealRule);
    // Nine digits reach 999999999 at most, which stays below the limit in IsSeconds.
    txtDiffSeconds->setMaxLength(9);
    txtDiffSeconds->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
    chkRecordType = NamedControl<QCheckBox>("chkRecordType", MealRule);
    auto *rules = new QGridLayout(MealRule);
    rules->addWidget(optRule[0], 0, 0, 1, 2);
    rules->addWidget(optRule[1], 1, 0, 1, 2);
    rules->addWidget(optRule[2], 2, 0);
    rules->addWidget(txtDiffSeconds, 2, 1);
    rules->addWidget(chkRecordType, 3, 0, 1, 2);
    rules->setColumnStretch(2, 1);
    rules->setRowStretch(4, 1);

    auto *times = new QGridLayout(MealTimeField);
    Label5 = NamedControl<QLabel>("Label5", MealTimeField);
    Label6 = NamedControl<QLabel>("Label6", MealTimeField);
    Label7 = NamedControl<QLabel>("Label7", MealTimeField);
    Label8 = NamedControl<QLabel>("Label8", MealTimeField);
    QLabel *heads[4] = {Label5, Label6, Label7, Label8};
    for (int c = 0; c < 4; ++c)
        times->addWidget(heads[c], 0, c);
    // Row 0 holds the headings, so meal i goes to row i + 1 and the last one to row 4. The note
    // follows in row 5, and the empty row 6 takes up the spare height.
    for (int i = 0; i < 4; ++i) {
        chkMealType[i] = NamedElement<QCheckBox>("chkMealType", i, MealTimeField);
        beginTime[i] = NamedElement<TimeTextBox>("beginTime", i, MealTimeField);
        endTime[i] = NamedElement<TimeTextBox>("endTime", i, MealTimeField);
        txtMealPrice[i] = NamedElement<QLineEdit>("txtMealPrice", i, MealTimeField);
        txtMealPrice[i]->setMaxLength(12);
        times->addWidget(chkMealType[i], i + 1, 0);
        times->addWidget(beginTime[i], i + 1, 1);
        times->addWidget(endTime[i], i + 1, 2);
        times->addWidget(txtMealPrice[i], i + 1, 3);
    }
    Label9 = NamedControl<QLabel>("Label9", MealTimeField);
    Label9->setWordWrap(true);
    times->addWidget(Label9, 5, 0, 1, 4);
    times->setRowStretch(6, 1);

    cmdSave = NamedControl<QPushButton>("cmdSave", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdSave->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(tb, 1);
    main->addLayout(buttons);
    resize(CoolGrid::TwipsToPixels(11400), CoolGrid::TwipsToPixels(6600));
}

void frmMealSetting::SetDefaults()
{
    // Together the periods cover the day minute by minute without overlap. The last one, 22:00 to
    // 03:59, crosses midnight, which Checked permits for index 3 alone.
    const char *const periods[4][2] = {{"04:00", "11:59"}, {"12:00", "15:59"}, {"16:00", "21:59"}, {"22:00", "03:59"}};
    for (int i = 0; i < 4; ++i) {
        beginTime[i]->SetText(QLatin1String(periods[i][0]));
        endTime[i]->SetText(QLatin1String(periods[i][1]));
        chkMealType[i]->setChecked(true);
        txtMealPrice[i]->setText(QStringLiteral("0"));
    }
    optRule[0]->setChecked(true);
    txtDiffSeconds->setText(QStringLiteral("60"));
    chkRecordType->setChecked(false);
}

void frmMealSetting::LoadMealSettings()
{
    // Sorting by cId brings the rule row first, so an unusable rule is met before any period or
    // the record-type option has been read. If the query does not open, the loop is skipped and
    // the defaults stand.
    Recordset rs = ExecuteSql(QStringLiteral("select cId,cValue,BeginTime,EndTime,cParameter from MealSetting order by cId"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        const int id = rs.Value(0).toInt(), value = rs.Value(1).toInt();
        if (id == 1) {
            // A rule outside 0..2 ends the reading; the rows after it keep their defaults.
            if (value < 0 || value > 2)
                return;
            optRule[value]->setChecked(true);
            txtDiffSeconds->setText(NumberBoxText(rs.Value(4)));
        } else if (id >= 2 && id <= 5) {
            // Reverses the i + 2 of cmdSave_Click: id 2 is index 0, id 5 is index 3.
            const int i = id - 2;
            chkMealType[i]->setChecked(value != 0);
            beginTime[i]->SetText(rs.Text(2).trimmed());
            endTime[i]->SetText(rs.Text(3).trimmed());
            txtMealPrice[i]->setText(NumberBoxText(rs.Value(4)));
        } else if (id == 6) {
            chkRecordType->setChecked(value != 0);
        }
    }
}

void frmMealSetting::LoadCaption()
{
    setWindowTitle(T("Caption"));
    tb->setTabText(0, T("MealPlace"));
    tb->setTabText(1, T("MealRule"));
    tb->setTabText(2, T("MealTimeField"));
    for (int i = 0; i < 3; ++i)
        optRule[i]->setText(T(kRuleKeys[i]));
    // Rule4 labels a check box outside the exclusive group; it combines with any of the three
    // rules and is stored in its own row, cId 6.
    chkRecordType->setText(T("Rule4"));
    Label5->setText(T("MealCategory"));
    Label6->setText(T("TimeBegin"));
    Label7->setText(T("TimeEnd"));
    Label8->setText(T("MealUnit"));
    Label9->setText(T("Tip1"));
    for (int i = 0; i < 4; ++i)
        chkMealType[i]->setText(T(kMealKeys[i]));
    cmdSave->setText(T("OK"));
    cmdCancel->setText(T("Close"));
}

// The constructor calls neither of the two loaders, so they have to be run from outside. Saving
// replaces the operator's visible reader rows with whatever the chooser then holds.
void frmMealSetting::frmMeetngLoadData1() { Chooser->LoadUnchosen(); }

// The door condition keeps readers on doors hidden from the operator out of the chosen list. For
// that reason saving must not delete those rows: they would not be in the list to be written back.
void frmMealSetting::frmMeetngLoadData2()
{
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    Chooser->AppendChosen(QStringLiteral("select A.cMacId,A.cReaderId,R.vImpact,D.vDoorName from MealReader A,MJ_DoorInfo D,MJ_ReadInfo R "
                                         "where A.cMacId=R.cMacId and A.cReaderId=R.cReadId and R.cDoorId=D.cDoorId")
                              + doors.sql,
                          doors.params);
}

bool frmMealSetting::Checked()
{
    // Returns false so that a failing check can report and leave Checked in one statement.
    auto refuse = [this](const char *key, QWidget *focus) {
        Ui::MsgBox(T(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        if (focus) {
            // The tab is found through the box's parent, so a checked box must be a direct child
            // of its page. The page is brought forward before the focus is set, since a box on a
            // hidden page could not show it.
            tb->setCurrentWidget(focus->parentWidget());
            focus->setFocus();
        }
        return false;
    };
    if (!optRule[0]->isChecked() && !optRule[1]->isChecked() && !optRule[2]->isChecked())
        return refuse("RuleSele", nullptr);
    // Checked whichever rule is chosen, because the interval is stored in every case.
    if (!IsSeconds(txtDiffSeconds->text().trimmed()))
        return refuse("VliadTimeDiffNeed", txtDiffSeconds);
    // Meals that are switched off are checked too, as their rows are saved as well. Both times
    // must be valid before the order check further down compares them as text: with two-digit
    // hours "09:30" sorts before "12:00". Equal times are refused there.
    for (int i = 0; i < 4; ++i) {
        if (!beginTime[i]->IsValid())
            return refuse("ValidTimeNeed", beginTime[i]);
        if (!endTime[i]->IsValid())
            return refuse("ValidTimeNeed", endTime[i]);
        if (!IsPrice(txtMealPrice[i]->text().trimmed()))
            return refuse("ValidMealMoneyNeed", txtMealPrice[i]);
    }
    // Breakfast, lunch and supper end after they begin; the night snack may run past midnight.
    for (int i = 0; i < 3; ++i)
        if (endTime[i]->Text() <= beginTime[i]->Text())
            return refuse("ValidTimeNeed", beginTime[i]);
    return true;
}

void frmMealSetting::cmdSave_Click()
{
    if (!Checked())
        return;
    // One transaction: a failure leaves the settings as they were. The canteen readers on doors
    // this operator cannot see stay.
    const SqlFilter visible = VisibleReaderRows(QStringLiteral("MealReader"), QStringLiteral(" where "));
    QList<SqlStatement> batch;
    // The filter text is joined directly to the table name, so it has to bring its own " where ".
    // The deletes stand before the inserts; the other way round they would remove the rows just
    // written.
    batch.append({QStringLiteral("delete from MealReader") + visible.sql, visible.params});
    batch.append({QStringLiteral("delete from MealSetting"), {}});
    // The caption in the language in use is stored as cUnit, and the meal report shows that text
    // as the meal's name. After a change of language it stays as it was until the settings are
    // saved again.
    for (int i = 0; i < 4; ++i)
        batch.append({QStringLiteral("insert into MealSetting(cId,cValue,BeginTime,EndTime,cParameter,cUnit) values(?,?,?,?,?,?)"),
                      {i + 2, chkMealType[i]->isChecked() ? 1 : 0, beginTime[i]->Text(), endTime[i]->Text(),
                       Val(txtMealPrice[i]->text().trimmed()), T(kMealKeys[i])}});
    // Stops at 2 without testing it: if buttons 0 and 1 are clear, the third must be chosen,
    // because Checked refuses a form with no rule.
    int rule = 0;
    while (rule < 2 && !optRule[rule]->isChecked())
        ++rule;
    batch.append({QStringLiteral("insert into MealSetting(cId,cValue,cParameter) values(1,?,?)"),
                  {rule, Val(txtDiffSeconds->text().trimmed())}});
    batch.append({QStringLiteral("insert into MealSetting(cId,cValue,cUnit) values(6,?,'')"), {chkRecordType->isChecked() ? 1 : 0}});
    for (const ChosenReader &r : Chooser->Chosen())
        batch.append({QStringLiteral("insert into MealReader(cMacId,cReaderId) values(?,?)"), {r.macId, r.readerId}});
    QString failure;
    // On failure the dialog stays open with its entries, so the operator can try again; it closes
    // as accepted only after the batch has succeeded.
    if (!ExecuteBatch(batch, &failure)) {
        ShowErrorMessage(windowTitle(), cmdSave->text(), failure);
        return;
    }
    accept();
}
