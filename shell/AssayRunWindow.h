// The run window of the calculations that share one run state (attendance, patrol): a month, a
// period, all departments, one department or one employee; the people calculated one after the
// other with progress, a stop between two of them, and a summary at the end. Each calculation
// gives its texts, whom it selects and what it does for one person.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QVector>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

struct AssayRunTexts {
    QString section;          // the window's language section
    int function = 0;         // the right (open) that starting a run needs
    const char *beginKey = "DateStart", *endKey = "DateEnd";
    const char *hintKey = "Tip1";    // the fixed hint under the period (Label6)
    const char *messageKey = "Tip2"; // lblMessage before a run
    const char *noPeopleKey = "NoEmp";
    // Whether a refused period leaves the start button reading "StopAssay" (the next click
    // returns to idle) instead of returning to idle at once.
    bool refusalLeavesRunning = false;
    const char *startKey = "StartAssay";   // the start button's caption
    const char *progressKey = "Assaying";  // the word that opens the progress line
    const char *summaryKey = "AssayOK";    // the word that opens the summary
    const char *beforeNumber = ":";        // between the name and "i/n" in the progress line
    bool bracketAll = true;                // the department list's first entry reads "<All>", not "All"
};

class AssayRunWindow : public QDialog {
    Q_OBJECT
public:
    void cmdSubmit_Click();
    void cmdStop_Click();
    void SetMonthDates();

protected:
    struct Person {
        QString id, name, shown; // shown: the text after "Assaying" before the name
    };

    AssayRunWindow(const AssayRunTexts &texts, QWidget *parent);
    // Builds the controls and fills them; called by the subclass's constructor.
    void Setup();

    // A refusal of the period beyond the date checks (shows its own message); true refuses.
    virtual bool RefusePeriod(const QDate &, const QDate &) { return false; }
    // The people of the run in order; false (after its own report) when they cannot be read.
    virtual bool SelectPeople(const QString &employee, int departIndex, const QString &depart, QVector<Person> *people) = 0;
    // Calculates one person (number n of the run, from 1); false with `error` ends the run.
    virtual bool CalculateOne(int n, const Person &person, const QString &yearMonth, const QDate &begin, const QDate &end,
                              QString *error) = 0;
    // Writes what the calculation holds back of the people finished so far (a calculation may
    // store several people in one transaction); false with `error` when that fails. Called at a
    // stop, before a failure is reported and before the summary.
    virtual bool WriteFinished(QString *) { return true; }
    // Extra lines of the summary box.
    virtual QString SummaryExtra() const { return {}; }
    // The run ended, whichever way.
    virtual void RunEnded() {}

    QString T(const char *key) const;
    // The registered employees of the run's scope (one employee, one department or all) within
    // the operator's departments, by number: the card number is what the progress line shows.
    // Employees of a department without its Depart row are left out. False when unreadable.
    static bool ReadEmployees(const QString &employee, int departIndex, const QString &depart, QVector<Person> *people);

    void closeEvent(QCloseEvent *event) override;
    void reject() override;

    QComboBox *cmbYearMonth, *cmbDepart;
    QDateEdit *dtpBeginDate, *dtpEndDate;
    QLineEdit *txtEmployee;
    QPushButton *cmdSubmit, *cmdStop;
    QProgressBar *ProcBar;
    QLabel *lblMessage;
    QLabel *Label[7]; // Label1 to Label6
    QGroupBox *Frame1, *frmRounad;

private:
    void Build();
    void LayOut();
    void LoadMonths();
    void LoadCaption();
    void Run();
    void ToIdle(const QString &status);
    bool RefuseCloseWhileRunning();

    AssayRunTexts m_texts;
    int m_running = 0;
    bool m_inRun = false;      // the run's loop is under way
    bool m_closeAsked = false; // the window closes once the run has stopped
    QDateTime m_start;
};
