// The about box: company and database kind, version, the logged-in operator, and on request the
// update notes of UpdateInfo.rtf.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    void cmdViewUpdateInfo_Click();
    void cmdCloseUpdateInfo_Click();
    int NarrowWidth() const;
    int WideWidth() const;

private:
    QTextEdit *m_notes;
    QPushButton *m_view;
    QPushButton *m_hide;
    QWidget *m_left;
};

// The text of an RTF document, without its formatting (paragraphs become line breaks).
QString RtfToPlainText(const QByteArray &rtf);
