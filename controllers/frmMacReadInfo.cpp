/*
 * Lays out a dialog of eight captioned values under one heading, with a button that closes it. The
 * constructor makes the labels, places them in a grid and then calls LoadCaption for the language
 * texts. The value labels get no text here; whoever opens the dialog fills them through the public
 * pointers.
 */
#include "controllers/frmMacReadInfo.h"

#include "core/LangText.h"
#include "platform/NamedControl.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

frmMacReadInfo::frmMacReadInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMacReadInfo"));
    const auto label = [this](const char *name) { return NamedControl<QLabel>(name, this); };
    Label1 = label("Label1");
    Label2 = label("Label2");
    Label3 = label("Label3");
    Label4 = label("Label4");
    Label5 = label("Label5");
    Label6 = label("Label6");
    Label7 = label("Label7");
    Label8 = label("Label8");
    Label9 = label("Label9");
    lblMacId = label("lblMacId");
    lblMacSn = label("lblMacSn");
    lblRecordCount = label("lblRecordCount");
    lblPowers = label("lblPowers");
    lblDateTime = label("lblDateTime");
    lblDoorComm = label("lblDoorComm");
    lblDoorDlay = label("lblDoorDlay");
    lblCardProtocol = label("lblCardProtocol");
    cmdClose = NamedControl<QPushButton>("cmdClose", this);

    // Two columns of caption and value, each value below its caption.
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    // Position follows these lists, not the label numbers: Label5 stands above Label4 on the left.
    // Both lists must keep four pairs, since the loop reads each up to index 3.
    const QList<QPair<QLabel *, QLabel *>> left = {{Label2, lblMacId}, {Label3, lblMacSn}, {Label5, lblRecordCount}, {Label4, lblPowers}};
    const QList<QPair<QLabel *, QLabel *>> right = {{Label8, lblDateTime}, {Label6, lblDoorComm}, {Label7, lblDoorDlay}, {Label9, lblCardProtocol}};
    for (int i = 0; i < 4; ++i) {
        // Row 0 holds the heading, so the last pair, i = 3, fills rows 7 and 8 and leaves row 9
        // for the button.
        grid->addWidget(left[i].first, 1 + 2 * i, 0);
        grid->addWidget(left[i].second, 2 + 2 * i, 0);
        grid->addWidget(right[i].first, 1 + 2 * i, 1);
        grid->addWidget(right[i].second, 2 + 2 * i, 1);
    }
    grid->addWidget(cmdClose, 9, 1, Qt::AlignRight);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    // Has to follow the creation of the labels and the button, because LoadCaption uses their
    // pointers untested.
    LoadCaption();
}

void frmMacReadInfo::LoadCaption()
{
    const auto t = [](const char *key) { return LangText(QStringLiteral("frmMacReadInfo"), QString::fromLatin1(key)); };
    setWindowTitle(t("Caption"));
    Label1->setText(t("MacInfo"));
    Label2->setText(t("MacNo"));
    Label3->setText(t("MacSN"));
    Label5->setText(t("MacRecords"));
    Label4->setText(t("MacPowers"));
    Label8->setText(t("MacTime"));
    Label6->setText(t("MacControlTypeInfo"));
    Label7->setText(t("MacDoorDelayInfo"));
    Label9->setText(t("MacCardProtocolType"));
    cmdClose->setText(t("Close"));
}
