// The shared wait window: its button `cmdMessage` carries the text; shown without blocking.
#pragma once

#include <QDialog>

class QPushButton;

class frmMessage : public QDialog {
    Q_OBJECT
public:
    explicit frmMessage(QWidget *parent = nullptr);
    QPushButton *cmdMessage() const { return m_button; }

    // Shows the wait window with `text` (loading it when needed) and lets it be drawn.
    static void ShowWait(const QString &text);
    // Unloads the wait window; nothing happens when it is not open.
    static void CloseWait();
    // The open wait window, or nullptr.
    static frmMessage *Current();

private:
    QPushButton *m_button;
};
