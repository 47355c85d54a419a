#pragma once

#include "CardRecords.h"
#include "ReaderCommands.h"

namespace Tessaline {

constexpr const char *FactoryKey = "FFFFFFFFFFFF"; // the key of every sector of a new card

// Set once by InitCardKey and used by every card-level operation.
struct CardKeyContext
{
    QString cardKeyText;        // triple-DES key text (24 hex digits are used)
    quint8 InformationSector = 0;
    qint32 dealersCode = 0;
    qint32 customersCode = 0;
};

// The card last read by a card-level operation and its own sector key.
struct CurrentCardState
{
    CardNumberForms number;
    QString sectorKey;
};

// Card keys, the key card, and the current card of the card-level operations.
class TESSALINE_EXPORT CardKeys
{
public:
    static CardKeyContext &context();
    static CurrentCardState &currentCard();

    static void InitCardKey(const QString &CardKey, const QString &DealersCode, quint8 Sector, qint32 CustomersCode);
    static bool ReadCardKey(const QString &SectorData, QString &CardKey, QString &DealersCode);
    static int ReadCardKeySectorData(QString &SectorData);

    // The card's own sector key: triple DES of its serial (4 bytes low first) under the card key.
    static QString CardSectorKey(quint64 serialNumber);
    // Reads the card in the field into the current card and derives its key.
    static bool CardPrepare();
    // Reads the serial again; true while it is still the current card.
    static bool SameCardCheck();
    // Reads the serial into the current card's number forms only (water-card methods).
    static bool readCurrentSerial();
    // What a card-level operation returns when it cannot read the card at its start: the
    // reader's last status, but never a status that means success.
    static int cardReadFailure();

    static QString cardListPath();
    static void CardListAppend();
    static int CardListRecoverKey(int sector);

    // Dealers code as 3 bytes, low byte first.
    static QString dealersCodeDigits(qint32 code);
};

// Issuing a card, returning it to the factory state, viewing it and rewriting its information area.
class TESSALINE_EXPORT CardIssuing
{
public:
    static int VerifyCard(const TCardSector &SectorSelect, quint8 SectorStart, qint32 DealersCode, quint8 WaterFlag, quint8 CheckSameCard, quint8 &ErrSector);
    static int ResetCard(const TCardSector &SectorSelect, quint8 SectorStart, quint8 WaterFlag, quint8 CheckSameCard, quint8 &ErrSector);
    static void ViewCard(const TCardSector &SectorSelect, quint8 SectorStart, quint8 WaterFlag, QString &BlockData);
    static int RecoverCard(quint8 WaterFlag);
};

} // namespace Tessaline
