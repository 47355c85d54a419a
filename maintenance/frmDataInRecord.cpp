/*
 * Runs the import of a record text file from a dialog and shows its counters as it goes. The
 * import button checks the path, counts the lines for the total, then hands the file to
 * RecordFileImport, whose callback refreshes the labels and lets waiting events through, so that
 * Close can be pressed during the run. Two flags tie this together: m_running bars a second start
 * and turns closing into a request, and m_stop carries that request to the callback. Once
 * m_running is set, the ways out of the import share one finishing step, which removes duplicate
 * records before the controls are enabled again.
 */
#include "maintenance/frmDataInRecord.h"

#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/LangText.h"
#include "core/SchemaUpgrade.h"
#include "maintenance/RecordFileImport.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDataInRecordSection = QStringLiteral("frmDataInRecord");

QString DataInRecordText(const QString &key) { return LangText(kDataInRecordSection, key); }

} // namespace

frmDataInRecord::frmDataInRecord(QWidget *parent) : QDialog(parent)
{
    setObjectName(kDataInRecordSection);
    const auto label = [this](const char *name) { return NamedControl<QLabel>(name, this); };
    Label23 = label("Label23");
    txtRecordPath = NamedControl<QLineEdit>("txtRecordPath", this);
    txtRecordPath->setMinimumWidth(360);
    txtRecordPath->setMaxLength(4096); // a path, stored nowhere
    Command1 = NamedControl<QPushButton>("Command1", this);
    Command1->setText(QStringLiteral("..."));
    cmdDataIn = NamedControl<QPushButton>("cmdDataIn", this);
    cmdClose = NamedControl<QPushButton>("cmdClose", this);
    cmdDataIn->setDefault(true);
    lbProcedureMsg = label("lbProcedureMsg");
    lbTotalRecord = label("lbTotalRecord");
    lbCurrentTotal = label("lbCurrentTotal");
    TotalRecordMsg = label("TotalRecordMsg");
    correctRecordMsg = label("correctRecordMsg");
    lbFreshRecord = label("lbFreshRecord");
    lbStoredRecord = label("lbStoredRecord");
    lbSetAside = label("lbSetAside");
    // Kept in a local variable, since LoadCaption finds this label again by its object name.
    auto *tip2 = label("Label7");
    tip2->setWordWrap(true);

    auto *file = new QHBoxLayout;
    file->addWidget(txtRecordPath, 1);
    file->addWidget(Command1);
    auto *grid = new QGridLayout;
    const std::pair<const char *, QLabel *> rows[] = {
        {"Label2", lbProcedureMsg}, {"Label6", lbTotalRecord}, {"Label8", lbCurrentTotal}, {"Label3", TotalRecordMsg},
        {"Label4", correctRecordMsg}, {"Label5", lbFreshRecord}, {"Label9", lbStoredRecord}, {"Label10", lbSetAside}};
    int r = 0;
    for (const auto &[name, value] : rows) {
        grid->addWidget(label(name), r, 0);
        // The row number advances here, after the caption took the same row: Label2 and
        // lbProcedureMsg share row 0, Label10 and lbSetAside row 7.
        grid->addWidget(value, r++, 1);
    }
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDataIn);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label23);
    layout->addWidget(label("Label1"));
    layout->addLayout(file);
    layout->addWidget(tip2);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdDataIn, &QPushButton::clicked, this, [this] { cmdDataIn_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // Has to follow the creation of the labels: LoadCaption looks them up by name and silently
    // passes over one it does not find.
    LoadCaption();
}

void frmDataInRecord::LoadCaption()
{
    setWindowTitle(DataInRecordText(QStringLiteral("Caption")));
    // The text keys do not follow the label numbers: Label7 takes Tip2 and Label2 takes Tip3.
    // Label23 repeats the window title.
    const std::pair<const char *, const char *> texts[] = {
        {"Label23", "Caption"}, {"Label1", "Tip1"}, {"Label7", "Tip2"}, {"Label2", "Tip3"},  {"Label6", "Tip4"},
        {"Label8", "Tip5"},     {"Label3", "Tip6"}, {"Label4", "Tip7"}, {"Label5", "Tip8"},  {"Label9", "Tip9"},
        {"Label10", "Tip10"}};
    for (const auto &[name, key] : texts)
        if (auto *l = findChild<QLabel *>(QLatin1String(name)))
            l->setText(DataInRecordText(QLatin1String(key)));
    cmdDataIn->setText(DataInRecordText(QStringLiteral("Import")));
    cmdClose->setText(DataInRecordText(QStringLiteral("Close")));
}

void frmDataInRecord::Command1_Click()
{
    Ui::FileDialogRequest request;
    // The folder name is appended directly, so gAppPath has to end with a separator.
    request.folder = gAppPath + QStringLiteral("Data");
    request.filter = QStringLiteral("(txt) (*.txt)");
    const QString path = Ui::ChooseFile(request, this);
    // An empty answer leaves a path typed earlier as it was.
    if (!path.isEmpty())
        txtRecordPath->setText(path);
}

void frmDataInRecord::cmdDataIn_Click()
{
    // The callback below processes events while the import runs, so this method could otherwise be
    // entered a second time.
    if (m_running)
        return;
    const QString path = txtRecordPath->text().trimmed();
    if (path.isEmpty()) {
        Ui::MsgBox(DataInRecordText(QStringLiteral("Tip1")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return;
    }
    // From here on each return has to call finish() first, or the controls stay disabled and
    // closing is refused. m_stop is cleared because a request left from an earlier run would end
    // this one at its first callback.
    m_running = true;
    m_stop = false;
    cmdDataIn->setEnabled(false);
    Command1->setEnabled(false);
    txtRecordPath->setEnabled(false);
    // Rebuild comes before m_running drops, so no second import can start while duplicates are
    // being removed. It also runs when the file was missing or unreadable.
    const auto finish = [this] {
        Rebuild();
        m_running = false;
        cmdDataIn->setEnabled(true);
        Command1->setEnabled(true);
        txtRecordPath->setEnabled(true);
    };
    // The file is only read: a missing one is reported, never made.
    if (!QFileInfo(path).isFile()) {
        ShowErrorMessage(windowTitle(), cmdDataIn->text(),
                         DataInRecordText(QStringLiteral("FileErr")) + QStringLiteral(" ") + path);
        finish();
        return;
    }
    // The total comes from a count of its own before the import starts; lbCurrentTotal then climbs
    // towards it.
    lbTotalRecord->setText(QString::number(CountFileLines(path)));
    RecordFileImport import(path);
    if (m_batchLines > 0)
        import.SetBatchLines(m_batchLines);
    // The return value tells the import whether to go on. Processing events here is what repaints
    // the labels and delivers a click on Close; without it m_stop could not change during the run.
    const auto outcome = import.Run([this](int linesRead, const QString &record) {
        lbCurrentTotal->setText(QString::number(linesRead));
        lbProcedureMsg->setText(record);
        QCoreApplication::processEvents();
        return !m_stop;
    });
    if (outcome == RecordFileImport::Outcome::Unreadable) {
        ShowErrorMessage(windowTitle(), cmdDataIn->text(),
                         DataInRecordText(QStringLiteral("FileErr")) + QStringLiteral(" ") + import.Error());
        finish();
        return;
    }
    // Set once more from the import itself, so the final figure does not depend on when the
    // callback last came.
    lbCurrentTotal->setText(QString::number(import.LinesRead()));
    TotalRecordMsg->setText(QString::number(import.LinesRead()));
    correctRecordMsg->setText(QString::number(import.LinesHandedOver()));
    lbFreshRecord->setText(QString::number(import.Records().fresh));
    lbStoredRecord->setText(QString::number(import.Records().already));
    // Two sources make up this figure: 3 lines set aside by the import and 2 records set aside
    // among those handed over show as 5.
    lbSetAside->setText(QString::number(import.LinesSetAside() + import.Records().setAside));
    if (outcome == RecordFileImport::Outcome::Failed) {
        lbProcedureMsg->clear();
        Ui::MsgBox(DataInRecordText(QStringLiteral("ImportErr")).arg(import.FailedLine()) + QStringLiteral("\n\n")
                       + import.Error(),
                   PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    } else if (outcome == RecordFileImport::Outcome::Finished) {
        lbProcedureMsg->setText(DataInRecordText(QStringLiteral("ImportOK")));
    } else {
        lbProcedureMsg->clear();
    }
    finish();
    // finish() has already cleared m_running. A finished or failed run keeps the window open, so
    // its counts can be read.
    if (outcome == RecordFileImport::Outcome::Stopped)
        QDialog::reject(); // Close was pressed during the run: the window goes once the batch is in
}

// A failure is reported with the table's name and the error text, and the caller carries on: the
// import's outcome is not changed by it.
void frmDataInRecord::Rebuild()
{
    QString table, error;
    if (!RemoveDuplicateRecords(&table, &error))
        Ui::MsgBox(DataInRecordText(QStringLiteral("RebuildErr")).arg(table) + QStringLiteral("\n\n") + error,
                   PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

void frmDataInRecord::cmdClose_Click() { reject(); }

// Besides cmdClose_Click, the Escape key arrives here, as QDialog turns it into reject(); both
// therefore respect a run in progress.
void frmDataInRecord::reject()
{
    // During a run, closing stops after the batch in work.
    if (m_running) {
        m_stop = true;
        return;
    }
    QDialog::reject();
}

void frmDataInRecord::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_stop = true;
        // Ignoring the event keeps the dialog open while the import still calls back into its
        // labels.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
