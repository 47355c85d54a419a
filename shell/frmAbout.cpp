/*
 * Builds the about dialog and turns the RTF update notes into plain text for it. The constructor
 * creates both panes once and starts in the narrow state. The two click handlers then switch
 * states by showing or hiding the notes pane and setting the dialog width; the view handler also
 * reads the notes file and passes its bytes through RtfToPlainText. That parser walks the bytes
 * once and hands each run of escaped bytes to DecodeCodePage.
 */
#include "shell/frmAbout.h"

#include "core/Globals.h"
#include "core/LangText.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
QString AboutText(const char *key) { return LangText(QStringLiteral("frmAbout"), QString::fromLatin1(key)); }
constexpr int kMargin = 20; // 300 twips
constexpr int kNotesWidth = 420;
constexpr int kLeftWidth = 300; // the left column at least, wider when its texts need it

QLabel *AboutLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
// Bytes of a Windows code page as text. Code pages the converter does not know (and 1252
// without one) fall back to Windows-1252's own table.
QString DecodeCodePage(const QByteArray &bytes, int codePage)
{
    if (codePage != 1252) {
        // Which converter names exist depends on how Qt was built, so both spellings are tried,
        // e.g. "windows-1250" and then "cp1250".
        for (const QByteArray &name : {"windows-" + QByteArray::number(codePage), "cp" + QByteArray::number(codePage)}) {
            QStringDecoder decoder(name.constData());
            if (decoder.isValid())
                return decoder.decode(bytes);
        }
    }
    // 0x80-0x9F differ from Latin-1 in Windows-1252; the rest is the same.
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString out;
    for (const char c : bytes) {
        const uchar b = uchar(c);
        // Byte 0x80 takes entry 0 and 0x9F entry 31. Without the uchar cast, bytes from 0x80 up
        // would be negative where char is signed, and the index would be wrong.
        out += b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}
} // namespace

QString RtfToPlainText(const QByteArray &rtf)
{
    // Qt reads no RTF, so the notes are shown as their plain text.
    QString out;
    QByteArray pendingBytes; // \'hh bytes, decoded together in the file's code page (\ansicpg)
    int codePage = 1252;     // RTF's default when the header names none
    // Has to run before other text is added to out or the code page changes, or the bytes would
    // land out of order or be read in the wrong page. Waiting for the whole run lets a two-byte
    // character reach the decoder in one piece.
    auto flushBytes = [&] {
        if (!pendingBytes.isEmpty()) {
            out += DecodeCodePage(pendingBytes, codePage);
            pendingBytes.clear();
        }
    };
    // One entry per open group, true when its text is not shown. The bottom entry is never
    // removed, so last() stays valid even after a surplus closing brace.
    QVector<bool> skipStack{false};
    int ucSkip = 1, skipChars = 0;
    const int n = rtf.size();
    for (int i = 0; i < n; ++i) {
        const char c = rtf[i];
        bool skipping = skipStack.last();
        if (c == '{') {
            // A nested group starts with its parent's state, so everything inside a skipped group
            // stays hidden.
            skipStack.append(skipping);
            continue;
        }
        if (c == '}') {
            if (skipStack.size() > 1)
                skipStack.removeLast();
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= n)
                break;
            const char next = rtf[i + 1];
            if (next == '\\' || next == '{' || next == '}') {
                if (!skipping) {
                    flushBytes();
                    out += QLatin1Char(next);
                }
                ++i;
                continue;
            }
            if (next == '*') {
                // \* marks a group that readers may ignore when they do not know it; here every
                // such group is dropped.
                skipStack.last() = true;
                ++i;
                continue;
            }
            if (next == '\'') {
                if (!skipping && i + 3 < n) {
                    if (skipChars > 0)
                        --skipChars;
                    else
                        pendingBytes.append(char(QByteArray(rtf.mid(i + 2, 2)).toInt(nullptr, 16)));
                }
                i += 3;
                continue;
            }
            int j = i + 1;
            while (j < n && std::isalpha(uchar(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            int k = j;
            if (k < n && (rtf[k] == '-' || std::isdigit(uchar(rtf[k])))) {
                ++k;
                while (k < n && std::isdigit(uchar(rtf[k])))
                    ++k;
            }
            const int param = rtf.mid(j, k - j).toInt();
            // One space after a control word ends it and is not text. i then stops on the last
            // byte used, because the loop adds one.
            if (k < n && rtf[k] == ' ')
                ++k;
            i = k - 1;
            if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict")
                skipStack.last() = true;
            if (skipStack.last())
                continue;
            flushBytes();
            if (word == "ansicpg" && param > 0)
                codePage = param;
            else if (word == "par" || word == "line")
                out += QLatin1Char('\n');
            else if (word == "tab")
                out += QLatin1Char('\t');
            else if (word == "uc")
                ucSkip = param;
            else if (word == "u") {
                // RTF writes the number as signed 16 bits, so values over 32767 arrive negative:
                // -3913 + 65536 = 61623.
                out += QChar(ushort(param < 0 ? param + 65536 : param));
                skipChars = ucSkip;
            }
            continue;
        }
        if (skipping || c == '\r' || c == '\n')
            continue;
        if (skipChars > 0) {
            --skipChars;
            continue;
        }
        flushBytes();
        out += QLatin1Char(c);
    }
    flushBytes();
    return out.trimmed();
}

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(AboutText("Caption"));
    m_left = new QWidget(this);
    auto *grid = new QGridLayout(m_left);
    grid->addWidget(AboutLabel(m_left, "lbCompany", gCompanyName + QLatin1Char(' ') + gDbKindLabel), 0, 0, 1, 2);
    grid->addWidget(AboutLabel(m_left, "lbversion", AboutText("Version")), 1, 0);
    grid->addWidget(AboutLabel(m_left, "lbversiontxt", gVersionText), 1, 1);
    grid->addWidget(AboutLabel(m_left, "Label1", AboutText("Operator")), 2, 0);
    grid->addWidget(AboutLabel(m_left, "lbCurrentUser", gUserId), 2, 1);
    grid->addWidget(AboutLabel(m_left, "Label4", AboutText("UpdateInfo")), 3, 0, 1, 2);
    m_view = new QPushButton(AboutText("ViewInfo"), m_left);
    m_view->setObjectName(QStringLiteral("cmdViewUpdateInfo"));
    m_hide = new QPushButton(AboutText("CloseInfo"), m_left);
    m_hide->setObjectName(QStringLiteral("cmdCloseUpdateInfo"));
    auto *close = new QPushButton(AboutText("Close"), m_left);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    // Both buttons share one cell, because the click handlers keep just one of them visible at a
    // time.
    grid->addWidget(m_view, 4, 0, 1, 2);
    grid->addWidget(m_hide, 4, 0, 1, 2);
    grid->addWidget(close, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    // The company name is the one free text: it wraps instead of widening the box.
    m_left->findChild<QLabel *>(QStringLiteral("lbCompany"))->setWordWrap(true);
    m_left->setFixedWidth(qMax(kLeftWidth, m_left->sizeHint().width()));

    m_notes = new QTextEdit(this);
    m_notes->setObjectName(QStringLiteral("RTBUpdateInfo"));
    m_notes->setReadOnly(true);
    m_notes->setFixedWidth(kNotesWidth);

    // The notes pane sits beside the left column and is shown only in the wide state, so it never
    // covers the texts and buttons of the narrow box.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, kMargin, 0);
    row->setSpacing(0);
    // The click handlers set the dialog's width themselves, so the layout must not put size limits
    // of its own on it.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->addWidget(m_left);
    row->addWidget(m_notes);
    row->addStretch(1);

    connect(m_view, &QPushButton::clicked, this, &frmAbout::cmdViewUpdateInfo_Click);
    connect(m_hide, &QPushButton::clicked, this, &frmAbout::cmdCloseUpdateInfo_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    setFixedHeight(qMax(280, m_left->sizeHint().height()));
    // Comes last because it needs the notes pane, both buttons and the fixed width of the left
    // column.
    cmdCloseUpdateInfo_Click();
}

// With a left column of 300 the dialog is 320 wide when narrow and 300 + 420 + 20 = 740 when wide.
int frmAbout::NarrowWidth() const { return m_left->width() + kMargin; }
int frmAbout::WideWidth() const { return m_left->width() + kNotesWidth + kMargin; }

void frmAbout::cmdViewUpdateInfo_Click()
{
    // The path is joined without a separator, so gAppPath has to end in one. The file is read
    // again on each click.
    QFile file(gAppPath + QStringLiteral("UpdateInfo.rtf"));
    if (file.open(QIODevice::ReadOnly))
        m_notes->setPlainText(RtfToPlainText(file.readAll()));
    else
        m_notes->setPlainText(AboutText("FileNotFound"));
    m_notes->show();
    setFixedWidth(WideWidth());
    m_hide->show();
    m_view->hide();
}

void frmAbout::cmdCloseUpdateInfo_Click()
{
    m_notes->hide();
    setFixedWidth(NarrowWidth());
    m_hide->hide();
    m_view->show();
}
