/*
 * Keeps at most one frameless wait window open through a shared guarded pointer, creating it when
 * needed and reusing it for later texts.
 */
#include "shell/frmMessage.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPointer<frmMessage> &Open()
{
    static QPointer<frmMessage> window;
    return window;
}
} // namespace

frmMessage::frmMessage(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMessage"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("cmdMessage"));
    m_button->setMinimumSize(320, 80);
    m_button->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_button);
}

void frmMessage::ShowWait(const QString &text)
{
    if (!Open())
        Open() = new frmMessage(QApplication::activeWindow());
    Open()->m_button->setText(text);
    Open()->show();
    Open()->raise();
    // Lets the window paint before the caller's work goes on; user input stays queued, so no click
    // can start a second action here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmMessage::CloseWait()
{
    if (Open()) {
        Open()->close();
        // WA_DeleteOnClose deletes later, so the pointer is dropped now and the next ShowWait
        // builds a new window.
        Open() = nullptr;
    }
}

frmMessage *frmMessage::Current() { return Open(); }
