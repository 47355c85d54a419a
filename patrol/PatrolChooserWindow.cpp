/*
 * Shows a dialog around a CardChooser with a title over each list, and saves the choice as one
 * batch. PatrolGuardRules fills the chooser's rules for guards; the constructor takes such rules
 * and uses their section for all captions. OK runs the batch from SaveStatements and closes only
 * when it succeeds.
 */
#include "patrol/PatrolChooserWindow.h"

#include "core/Database.h"
#include "core/LangText.h"
#include "platform/NamedControl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>

CardChooserRules PatrolGuardRules(const QString &section, const QString &searchCondition)
{
    CardChooserRules r;
    r.section = section;
    r.cardLabel = "Label9";
    r.oneFromKey = QStringLiteral("SeleOne");
    r.allFromKey = QStringLiteral("SeleAll");
    r.oneToKey = QStringLiteral("DeleOne");
    r.allToKey = QStringLiteral("DeleAll");
    // The largest int, so in practice the number of guards chosen isn't capped.
    r.limit = INT_MAX;
    r.prefixSearch = true;
    r.walkAllMoves = true;
    r.compareEarlierRows = true;
    r.searchCondition = searchCondition;
    return r;
}

PatrolChooserWindow::PatrolChooserWindow(const CardChooserRules &rules, const char *leftName, const char *leftKey,
                                         const char *rightName, const char *rightKey, QWidget *parent)
    : QDialog(parent), m_section(rules.section)
{
    setObjectName(rules.section);
    // Reads from m_section, which the initializer list has already set from the rules.
    const auto text = [this](const char *key) { return LangText(m_section, QLatin1String(key)); };
    Chooser = new CardChooser(rules, this);
    auto *left = NamedControl<QLabel>(leftName, this);
    auto *right = NamedControl<QLabel>(rightName, this);
    left->setText(text(leftKey));
    right->setText(text(rightKey));
    cmdSave = NamedControl<QPushButton>("cmdSave", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdSave->setDefault(true);
    cmdSave->setText(text("OK"));
    cmdCancel->setText(text("Close"));
    setWindowTitle(text("Caption"));

    auto *titles = new QHBoxLayout;
    titles->addWidget(left, 1);
    // Keeps the two titles apart by the width of six characters in the current font.
    titles->addSpacing(fontMetrics().horizontalAdvance(QStringLiteral("<<<<<<")));
    titles->addWidget(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(titles);
    main->addWidget(Chooser, 1);
    main->addLayout(buttons);
    // Measured in the window's font, 110 letters wide and 30 lines high, so the size follows the
    // font.
    resize(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 110, fontMetrics().height() * 30);

    connect(cmdSave, &QPushButton::clicked, this, &PatrolChooserWindow::cmdSave_Click);
    // Close leaves through reject, so SaveStatements isn't called and nothing is written.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PatrolChooserWindow::cmdSave_Click()
{
    // All or nothing; a failure is reported and the window stays with the lists as they are.
    if (ExecuteBatch(SaveStatements()))
        accept();
}
