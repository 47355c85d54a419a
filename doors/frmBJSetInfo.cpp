/*
 * Carries three on/off flags between a six-character string property of the owner window and one
 * check box and two radio buttons. The property is reached by name, so this code needs no frmBJSet
 * type. SetPortIndex picks the property and fills the controls, and cmdOK_Click writes the same
 * property back. Until that click the owner's string stays as it was, so closing by cmdCancel
 * drops the edits.
 */
#include "doors/frmBJSetInfo.h"

#include "core/LangText.h"
#include "platform/NamedControl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kBJSetInfoSection = QStringLiteral("frmBJSetInfo");
QString Flag(bool on) { return on ? QStringLiteral("01") : QStringLiteral("00"); }
} // namespace

frmBJSetInfo::frmBJSetInfo(QWidget *owner) : QDialog(owner), m_owner(owner)
{
    setObjectName(kBJSetInfoSection);
    Check1 = NamedControl<QCheckBox>("Check1", this);
    Option2 = NamedControl<QRadioButton>("Option2", this);
    Option3 = NamedControl<QRadioButton>("Option3", this);
    // One group where both may stay clear: setting one clears the other.
    for (QRadioButton *b : {Option2, Option3})
        b->setAutoExclusive(false);
    // Only a switch to on clears the partner. The partner then reports off, which does nothing, so
    // the two handlers cannot keep calling each other.
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) { if (on) Option3->setChecked(false); });
    connect(Option3, &QRadioButton::toggled, this, [this](bool on) { if (on) Option2->setChecked(false); });
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Check1);
    auto *group = new QGroupBox(this);
    auto *options = new QVBoxLayout(group);
    options->addWidget(Option2);
    options->addWidget(Option3);
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmBJSetInfo::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    const auto text = [](const char *key) { return LangText(kBJSetInfoSection, QString::fromLatin1(key)); };
    setWindowTitle(text("caption"));
    Check1->setText(text("Tip1"));
    Option2->setText(text("Tip2"));
    Option3->setText(text("Tip3"));
    cmdOK->setText(text("OK"));
    cmdCancel->setText(text("Close"));
}

// The index counts from 0 and the property names from 1: index 2 gives PortOptions3.
QByteArray frmBJSetInfo::OptionsProperty() const { return "PortOptions" + QByteArray::number(m_portIndex + 1); }

void frmBJSetInfo::SetPortIndex(int index)
{
    m_portIndex = index;
    const QString options = m_owner ? m_owner->property(OptionsProperty().constData()).toString() : QString();
    if (options.isEmpty())
        return;
    // Two characters per flag, at positions 0, 2 and 4: "010001" sets Check1 and Option3. Were the
    // last two pairs both "01", Option3 would win, because it is set last and clears Option2.
    Check1->setChecked(options.mid(0, 2) == QLatin1String("01"));
    Option2->setChecked(options.mid(2, 2) == QLatin1String("01"));
    Option3->setChecked(options.mid(4, 2) == QLatin1String("01"));
}

void frmBJSetInfo::cmdOK_Click()
{
    // Same order and width as SetPortIndex reads: Check1 and Option2 set give "010100".
    if (m_owner)
        m_owner->setProperty(OptionsProperty().constData(),
                             Flag(Check1->isChecked()) + Flag(Option2->isChecked()) + Flag(Option3->isChecked()));
    accept();
}
