// The seam between the program and the operator: every message box, question, file dialog and
// modal window goes through here, so that tests can script the answers and read what was shown.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QDialog;
class QFileDialog;
class QLocale;

namespace Ui {

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString folder;        // initial folder
    QString proposedName;  // file name offered in the box
    QString filter;        // e.g. "Excel (*.xlsx)"
    QString defaultSuffix; // e.g. "xlsx"
};

// What actually shows things. The program uses the widget backend; tests install a scripted one.
class Backend {
public:
    virtual ~Backend() = default;
    virtual Answer showMessage(const Message &m, QWidget *parent) = 0;
    // Returns the chosen path, or an empty text when the operator cancelled.
    virtual QString chooseFile(const FileDialogRequest &r, QWidget *parent) = 0;
    // Runs a dialog modally; returns its result code (QDialog::Accepted / Rejected).
    virtual int runModal(QDialog *dialog) = 0;
    // Asks for one line of text; returns it, or an empty text when the operator cancelled.
    virtual QString inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                             QWidget *parent) = 0;
    // Asks for a folder, starting in `start`; returns it, or an empty text when cancelled.
    virtual QString chooseFolder(const QString &start, QWidget *parent) = 0;
    // Shows a folder in the desktop's file manager; false when none could show it.
    virtual bool openFolder(const QString &folder) = 0;
    // Shows what a long step that runs before any window is doing (a small window of its own),
    // or takes it away when `text` is empty. The step's thread is busy until the next call: the
    // text is painted before this returns.
    virtual void showStatus(const QString &text) = 0;
};

// Installs a backend (nullptr restores the widget backend). The seam does not own it.
void SetBackend(Backend *backend);
Backend &CurrentBackend();

// The program's default title for boxes that carry no title of their own.
QString DefaultTitle();

Answer MsgBox(const QString &text, const QString &title, Icon icon = Icon::None,
              Buttons buttons = Buttons::Ok, QWidget *parent = nullptr);
QString ChooseFile(const FileDialogRequest &request, QWidget *parent = nullptr);
int RunModal(QDialog *dialog);
// One line of text typed by the operator under a prompt; empty on Cancel.
QString InputBox(const QString &prompt, const QString &title, const QString &defaultText = QString(),
                 QWidget *parent = nullptr);
QString ChooseFolder(const QString &start = QString(), QWidget *parent = nullptr);
bool OpenFolder(const QString &folder);
// A note of what is being done while a long step runs; an empty text takes it away.
void ShowStatus(const QString &text);

// The locale of the program's language, which the file boxes write their dates in (Qt's file
// model writes them in the system's). The system's until set.
void SetProgramLocale(const QLocale &locale);
// Makes `dialog` list its files' dates in the program's locale; every file box of the seam is so.
void LocaliseFileBox(QFileDialog &dialog);

// A scripted backend for tests: answers are taken from queues in order; what was shown is kept.
class ScriptedBackend : public Backend {
public:
    std::vector<Message> shown;
    std::vector<Answer> answers;           // next answers to questions; default: Ok / Yes
    std::vector<QString> files;            // next file-dialog results; default: cancel
    std::vector<FileDialogRequest> fileRequests;
    // Called with each modal dialog instead of exec(); it may fill controls and accept/reject.
    // Without a handler, modal dialogs are rejected at once.
    std::vector<std::function<int(QDialog *)>> modalHandlers;
    std::vector<QString> modalNames;       // objectName of each modal dialog run
    std::vector<QString> inputs;           // next input-box answers; default: cancel (empty)
    std::vector<Message> inputRequests;    // each input box asked: prompt as text, and title
    std::vector<QString> folders;          // next folder-dialog results; default: cancel
    std::vector<QString> openedFolders;    // each folder shown in the file manager
    std::vector<QString> statuses;         // each status note shown, an empty text when taken away

    Answer showMessage(const Message &m, QWidget *parent) override;
    QString chooseFile(const FileDialogRequest &r, QWidget *parent) override;
    int runModal(QDialog *dialog) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                     QWidget *parent) override;
    QString chooseFolder(const QString &start, QWidget *parent) override;
    bool openFolder(const QString &folder) override;
    void showStatus(const QString &text) override { statuses.push_back(text); }

    QString lastText() const { return shown.empty() ? QString() : shown.back().text; }
    void clear();
};

// Installs a scripted backend for the life of the object.
class ScopedScript {
public:
    ScopedScript();
    ~ScopedScript();
    ScriptedBackend &operator*() { return *m_backend; }
    ScriptedBackend *operator->() { return m_backend.get(); }
private:
    std::unique_ptr<ScriptedBackend> m_backend;
};

} // namespace Ui

// The desktop work area of the primary screen (without panels and docks): left and top edge in
// pixels, width and height in twips (pixels x 15), the units the sizing windows take them in.
int WorkAreaLeft();
int WorkAreaTop();
int WorkAreaWidth();
int WorkAreaHeight();
