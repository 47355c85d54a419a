// Reading a second-generation identity card into a person editor: the reader is looked for on
// ports 1 to 20, then 1001 to 1020; a timer then asks it for a card until one is read (the
// editor's fields are filled through onCardRead) or the operator stops. The tip label shows the
// state by the login's identity-card tips. Closing the editor stops it.
#pragma once

#include "core/IdCard.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class PhotoBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

// Where an editor takes a read card's fields: name (field 1), sex (2), nation (3; none where the
// editor has no such box), birthday (4; today when unreadable), address (5), identity number (6),
// and the photo.
struct IdCardFields {
    QLineEdit *name;
    QComboBox *sex;
    QComboBox *nation;
    QDateEdit *birthday;
    QLineEdit *address;
    QLineEdit *identity;
    PhotoBox *photo;
};

class IdCardPoll : public QObject {
    Q_OBJECT
public:
    IdCardPoll(QTimer *timer, QLabel *tip, QPushButton *start, QPushButton *stop, QWidget *window);
    ~IdCardPoll() override;

    enum class Start { Reading, NoReader, Failed };
    // Opens the reader and starts the timer. NoReader: no port answered (the editor shows its own
    // message); Failed: an error was shown.
    Start cmdOCRStart_Click();
    void cmdOCRStop_Click();
    // One poll of the timer.
    void Timer1_Timer();
    bool Reading() const { return m_reading; }

    // Where the reader writes the card's files (the program folder when nothing was read yet).
    QString Folder() const;
    // Removes the card's files once the editor has taken what it needs.
    void ClearFolder();
    // The photo of the card read into `folder`; false when it has none.
    static bool CardPhoto(const QString &folder, QByteArray *bytes);
    // Puts the card read into the folder into the editor's boxes, then removes its files (the
    // photo's bytes are kept for the save). RuntimeError when the card cannot be read.
    void FillFields(const IdCardFields &fields);

    // Fills the editor from the card read into the folder.
    std::function<void()> onCardRead;

private:
    void StopReading();
    QString Tip(int n) const;

    QTimer *m_timer;
    QLabel *m_tip;
    QPushButton *m_start, *m_stop;
    QPointer<QWidget> m_window;
    std::unique_ptr<IdCardReader> m_reader;
    std::unique_ptr<IdCardFolder> m_folder;
    bool m_reading = false;
    bool m_inTick = false;
    int m_readState = 0;
};
