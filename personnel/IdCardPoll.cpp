/*
 * Polls an identity card reader from a timer until one card has been read or the operator stops.
 * Starting opens the reader, creates the folder for the card's files and then starts the timer;
 * each tick shows the state left by the last read and tries again. A successful read calls
 * onCardRead, from which an editor can call FillFields, and then ends the polling.
 */
#include "personnel/IdCardPoll.h"

#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "personnel/PhotoBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

IdCardPoll::IdCardPoll(QTimer *timer, QLabel *tip, QPushButton *start, QPushButton *stop, QWidget *window)
    : QObject(window), m_timer(timer), m_tip(tip), m_start(start), m_stop(stop), m_window(window)
{
    connect(m_timer, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
}

// The timer must still exist at this point, because StopReading stops it. The buttons are not
// touched.
IdCardPoll::~IdCardPoll() { StopReading(); }

IdCardPoll::Start IdCardPoll::cmdOCRStart_Click()
{
    try {
        m_reader = LoadIdCardReader();
        if (!m_reader || OpenIdCardReaderPort(*m_reader) == 0) {
            m_reader.reset();
            return Start::NoReader;
        }
        m_folder = std::make_unique<IdCardFolder>();
        m_readState = 0;
        m_reading = true;
        // Started only after the reader, the folder and the flags are ready, because a tick uses
        // all of them.
        m_timer->start(1);
        m_start->setEnabled(false);
        m_stop->setEnabled(true);
        return Start::Reading;
    } catch (const RuntimeError &e) {
        // Polling ends and the port is closed before the message is shown, so no tick can run
        // while it is open.
        StopReading();
        ShowErrorMessage(m_window ? m_window->windowTitle() : QString(), m_start->text(), e);
        return Start::Failed;
    }
}

// May be called repeatedly: the port is closed only while a reader is held, and the reader is
// released right after.
void IdCardPoll::StopReading()
{
    m_reading = false;
    m_timer->stop();
    if (m_reader)
        m_reader->CloseComm();
    m_reader.reset();
}

void IdCardPoll::cmdOCRStop_Click()
{
    StopReading();
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
}

QString IdCardPoll::Tip(int n) const
{
    return n >= 1 && n <= gIdCardCaptions.size() ? gIdCardCaptions.at(n - 1) : QString();
}

void IdCardPoll::Timer1_Timer()
{
    if (m_inTick || !m_reading || !m_reader)
        return; // the next tick comes only after this one has ended
    m_inTick = true;
    static const int stateTip[] = {10, 9, 8, 7, 6, 13, 14, 15}; // states -5 .. 2
    // Adding 5 turns the state into an index: state -5 takes entry 0, tip 10, and state 0 takes
    // entry 5, tip 13.
    m_tip->setText(Tip(stateTip[m_readState + 5]));
    if (m_reader->Authenticate() == 1) {
        m_tip->setText(Tip(18));
        const int result = m_reader->Read_Content_Path(m_folder->path(), 1);
        if (result >= -5 && result <= -1) {
            m_readState = result;
        } else if (result == 1) {
            m_readState = 1;
            if (onCardRead)
                onCardRead();
            // This is the tip of state 1, set directly because the stop that follows leaves no
            // further tick to show it.
            m_tip->setText(Tip(14));
            cmdOCRStop_Click();
        } else {
            m_readState = 2;
        }
    }
    m_inTick = false;
}

QString IdCardPoll::Folder() const { return m_folder ? m_folder->path() : gAppPath; }

void IdCardPoll::ClearFolder()
{
    if (m_folder)
        m_folder->Clear();
}

// On false, `bytes` is left unchanged.
bool IdCardPoll::CardPhoto(const QString &folder, QByteArray *bytes)
{
    QFile photo(GetIdCardField(folder, 9));
    if (!photo.exists() || !photo.open(QIODevice::ReadOnly))
        return false;
    *bytes = photo.readAll();
    return true;
}

void IdCardPoll::FillFields(const IdCardFields &fields)
{
    const QString folder = Folder();
    fields.name->setText(GetIdCardField(folder, 1));
    // setEditText has an effect only on an editable combo box, so the sex and nation boxes must be
    // editable.
    fields.sex->setEditText(GetIdCardField(folder, 2));
    if (fields.nation)
        fields.nation->setEditText(GetIdCardField(folder, 3));
    const QDate birthday = TextToDate(GetIdCardField(folder, 4));
    fields.birthday->setDate(birthday.isValid() ? birthday : QDate::currentDate());
    fields.address->setText(GetIdCardField(folder, 5));
    fields.identity->setText(GetIdCardField(folder, 6));
    // The card's files are removed once read, so the photo's bytes are kept for the save.
    QByteArray photo;
    if (CardPhoto(folder, &photo))
        fields.photo->SetCardPhoto(photo);
    ClearFolder();
}
