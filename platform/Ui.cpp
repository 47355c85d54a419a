/*
 * Puts the program's dialogs behind one replaceable backend. The free functions hand each request
 * to CurrentBackend(), which is the installed backend or, when none is installed, a single widget
 * backend built on Qt's dialogs. The scripted backend stands in for tests: it records requests and
 * takes its replies from the front of its queues, and a ScopedScript installs it for as long as
 * the object lives. A program locale, kept here too, shapes the dates in file boxes. The work area
 * functions at the end measure the primary screen and use no backend.
 */
#include "platform/Ui.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTreeView>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <QUrl>

namespace Ui {

namespace {

// A box with a short text (two Chinese characters, say) is narrow, and the window manager elides
// its title to fit ("Ve…ora"): the box keeps room for the whole title beside the title bar's
// icon and buttons, in a title font that may be larger and bolder than the box's own.
void KeepTitleRoom(QMessageBox &box)
{
    constexpr int kTitleBarButtons = 160;
    // The title must already be set, as its width is measured here. A title 200 pixels wide in the
    // box's font asks for 200 * 5 / 4 + 160 = 410 pixels.
    const int room = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 5 / 4 + kTitleBarButtons;
    // The spacer goes in a new row below the others and spans all columns, so it widens the box as
    // a whole and adds no height of its own.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

class WidgetBackend : public Backend {
public:
    Answer showMessage(const Message &m, QWidget *parent) override
    {
        // Without a parent the box belongs to the active window, so that it opens over the window
        // the operator is working in.
        QMessageBox box(parent ? parent : QApplication::activeWindow());
        box.setText(m.text);
        box.setWindowTitle(m.title.isEmpty() ? DefaultTitle() : m.title);
        switch (m.icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::None: break;
        }
        switch (m.buttons) {
        case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        KeepTitleRoom(box);
        // Qt treats a lone button as the escape button, so closing a box that has only Ok counts
        // as Ok. Results other than Yes, No and Ok come back as Cancel.
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Ok: return Answer::Ok;
        default: return Answer::Cancel;
        }
    }

    QString chooseFile(const FileDialogRequest &r, QWidget *parent) override
    {
        QFileDialog dialog(parent, r.title, r.folder, r.filter);
        LocaliseFileBox(dialog);
        // Saving accepts a name that does not exist yet; opening takes only a file that does.
        dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Windows that save ask their own overwrite question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!r.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(r.defaultSuffix);
        if (!r.proposedName.isEmpty())
            dialog.selectFile(r.proposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    }

    int runModal(QDialog *dialog) override { return dialog->exec(); }

    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                     QWidget *parent) override
    {
        // An empty entry confirmed with Ok and a cancelled box both come back as an empty text, so
        // callers cannot tell them apart.
        bool ok = false;
        const QString text = QInputDialog::getText(parent ? parent : QApplication::activeWindow(),
                                                   title.isEmpty() ? DefaultTitle() : title, prompt,
                                                   QLineEdit::Normal, defaultText, &ok);
        return ok ? text : QString();
    }
    QString chooseFolder(const QString &start, QWidget *parent) override
    {
        return QFileDialog::getExistingDirectory(parent ? parent : QApplication::activeWindow(), QString(), start);
    }
    bool openFolder(const QString &folder) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

    void showStatus(const QString &text) override
    {
        // Deleting the label also clears the QPointer, so the next text builds a new label, and a
        // second empty text deletes nothing.
        if (text.isEmpty()) {
            delete m_status;
            return;
        }
        if (!m_status) {
            m_status = new QLabel;
            m_status->setObjectName(QStringLiteral("lblStatus"));
            m_status->setWindowTitle(DefaultTitle());
            // With the window hints customised, only the title is asked for: the note offers no
            // close button while the step runs.
            m_status->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            m_status->setWordWrap(true);
            m_status->setMargin(24);
            m_status->setMinimumWidth(m_status->fontMetrics().averageCharWidth() * 72);
        }
        m_status->setText(text);
        // The size must be settled before the label is centred. On a free area of 1920 x 1040 at
        // the origin, a 600 x 100 label goes to (959 - 299, 519 - 49) = (660, 470). A note already
        // on screen keeps its position when its text changes.
        m_status->adjustSize();
        if (!m_status->isVisible()) {
            if (const QScreen *screen = QGuiApplication::primaryScreen())
                m_status->move(screen->availableGeometry().center() - m_status->rect().center());
            m_status->show();
            WaitUntilMapped(m_status);
        }
        // Painted now: the step that follows keeps the thread until it is done.
        m_status->repaint();
        // Clicks and keys stay queued here, so that the operator cannot start something else from
        // inside showStatus().
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // A window just shown is drawn only once the window system has mapped it; a paint before
    // that is lost, and the step that follows keeps the thread, leaving an empty frame. The wait
    // is bounded for a window system that never says so.
    static void WaitUntilMapped(QWidget *window)
    {
        constexpr int kMapWaitMs = 5000;
        const QDeadlineTimer deadline(kMapWaitMs);
        // Both signs are needed: the widget is marked as mapped and its native window is exposed.
        // The window handle is tested first because it is null until the native window exists.
        const auto mapped = [window] {
            return window->testAttribute(Qt::WA_Mapped) && window->windowHandle() && window->windowHandle()->isExposed();
        };
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Each round sleeps 10 ms and then lets events in, since the news that the window is
        // mapped arrives as an event. After 5 seconds the loop gives up and the caller goes on to
        // paint anyway.
        while (!mapped() && !deadline.hasExpired()) {
            QThread::msleep(10);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }

private:
    // A plain pointer the widget clears when it goes: the backend outlives the application.
    QPointer<QLabel> m_status;
};

WidgetBackend &widgetBackend()
{
    // Built on the first call and shared by later ones, so that successive status texts reach the
    // same label.
    static WidgetBackend backend;
    return backend;
}

// Null selects the widget backend. Any other backend must stay alive until SetBackend() replaces
// it, because calls go straight through this pointer.
Backend *g_backend = nullptr;

} // namespace

void SetBackend(Backend *backend) { g_backend = backend; }

namespace {
// Returned by reference so that SetProgramLocale() can assign to it; until then it holds the
// system's locale.
QLocale &ProgramLocale()
{
    static QLocale locale = QLocale::system();
    return locale;
}

// The file list's date column written in a locale of the program's choosing.
class LocalDates : public QIdentityProxyModel {
public:
    LocalDates(const QLocale &locale, QObject *parent) : QIdentityProxyModel(parent), m_locale(locale) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the displayed text of column 3, the modification date, is rewritten. Other roles
        // and columns pass through unchanged, as does everything when the source is not a file
        // system model. The index is mapped back first because the file model knows only its own
        // indexes.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (files && role == Qt::DisplayRole && index.column() == 3)
            return m_locale.toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    QLocale m_locale;
};
} // namespace

// Affects file boxes localised from now on; an existing LocalDates keeps the copy of the locale it
// was built with.
void SetProgramLocale(const QLocale &locale) { ProgramLocale() = locale; }

void LocaliseFileBox(QFileDialog &dialog)
{
    dialog.setLocale(ProgramLocale());
    // The dialog is the proxy's parent and so deletes it along with itself.
    dialog.setProxyModel(new LocalDates(ProgramLocale(), &dialog));
    // A date in the program's language may be longer than Qt's column for it, as are sizes and
    // kinds in its words: the columns after the name fit what they hold.
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        // Column 0, the name, is left out and keeps its own way of sizing.
        for (int column = 1; column <= 3; ++column)
            list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

// Chosen anew on each call, so a backend installed or removed takes effect with the next request.
Backend &CurrentBackend() { return g_backend ? *g_backend : widgetBackend(); }

QString DefaultTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Velmora") : name;
}

Answer MsgBox(const QString &text, const QString &title, Icon icon, Buttons buttons, QWidget *parent)
{
    return CurrentBackend().showMessage(Message{text, title, icon, buttons}, parent);
}

QString ChooseFile(const FileDialogRequest &request, QWidget *parent)
{
    return CurrentBackend().chooseFile(request, parent);
}

int RunModal(QDialog *dialog) { return CurrentBackend().runModal(dialog); }
QString ChooseFolder(const QString &start, QWidget *parent) { return CurrentBackend().chooseFolder(start, parent); }
bool OpenFolder(const QString &folder) { return CurrentBackend().openFolder(folder); }
void ShowStatus(const QString &text) { CurrentBackend().showStatus(text); }

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText, QWidget *parent)
{
    return CurrentBackend().inputBox(prompt, title, defaultText, parent);
}

Answer ScriptedBackend::showMessage(const Message &m, QWidget *)
{
    shown.push_back(m);
    // Scripted answers are not matched against the buttons shown. Once the queue is empty, Ok and
    // OkCancel boxes get Ok, and both Yes/No kinds get Yes.
    if (!answers.empty()) {
        const Answer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    return m.buttons == Buttons::Ok || m.buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
}

QString ScriptedBackend::chooseFile(const FileDialogRequest &r, QWidget *)
{
    // Recorded before the queue is looked at, so a request that ends as a cancel is kept as well.
    fileRequests.push_back(r);
    if (files.empty())
        return QString();
    const QString f = files.front();
    files.erase(files.begin());
    return f;
}

int ScriptedBackend::runModal(QDialog *dialog)
{
    modalNames.push_back(dialog->objectName());
    if (modalHandlers.empty())
        return QDialog::Rejected;
    // The handler leaves the queue before it runs, so if it opens another modal dialog, that one
    // takes the next handler rather than this one again.
    auto handler = modalHandlers.front();
    modalHandlers.erase(modalHandlers.begin());
    return handler(dialog);
}

QString ScriptedBackend::inputBox(const QString &prompt, const QString &title, const QString &, QWidget *)
{
    // Kept as a Message with the prompt as its text. The default text is neither recorded nor
    // returned: with no scripted input the result is empty.
    inputRequests.push_back(Message{prompt, title, Icon::None, Buttons::OkCancel});
    if (inputs.empty())
        return QString();
    const QString text = inputs.front();
    inputs.erase(inputs.begin());
    return text;
}

QString ScriptedBackend::chooseFolder(const QString &, QWidget *)
{
    if (folders.empty())
        return QString();
    const QString folder = folders.front();
    folders.erase(folders.begin());
    return folder;
}

bool ScriptedBackend::openFolder(const QString &folder)
{
    // Only noted; no file manager is started, and the caller is told it worked.
    openedFolders.push_back(folder);
    return true;
}

void ScriptedBackend::clear()
{
    folders.clear();
    openedFolders.clear();
    statuses.clear();
    shown.clear();
    answers.clear();
    files.clear();
    fileRequests.clear();
    modalHandlers.clear();
    modalNames.clear();
    inputs.clear();
    inputRequests.clear();
}

ScopedScript::ScopedScript() : m_backend(std::make_unique<ScriptedBackend>())
{
    SetBackend(m_backend.get());
}

// This runs before m_backend is destroyed, so the seam never points at a deleted backend; the
// widget backend answers from here on.
ScopedScript::~ScopedScript() { SetBackend(nullptr); }

} // namespace Ui

namespace {
constexpr int kTwipsPerPixel = 15;
// Without a screen the rectangle is empty, so the width and height functions return 0.
QRect WorkArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
} // namespace

int WorkAreaLeft() { return WorkArea().left(); }
int WorkAreaTop() { return WorkArea().top(); }
// A work area 1920 pixels wide gives 1920 * 15 = 28800.
int WorkAreaWidth() { return WorkArea().width() * kTwipsPerPixel; }
int WorkAreaHeight() { return WorkArea().height() * kTwipsPerPixel; }
