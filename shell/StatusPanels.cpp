/*
 * Keeps the status texts in one shared object, apart from any window, and signals each write so
 * that a view can follow; a view made later reads the current texts with Text.
 */
#include "shell/StatusPanels.h"

StatusPanels &StatusPanels::Instance()
{
    static StatusPanels panels;
    return panels;
}

void StatusPanels::SetText(int panel, const QString &text)
{
    // Panels run from 1 to 3 and sit at index 0 to 2; 0 or 4 is ignored without a signal.
    if (panel < 1 || panel > kCount)
        return;
    m_texts[panel - 1] = text;
    emit textChanged(panel, text);
}

QString StatusPanels::Text(int panel) const
{
    return panel >= 1 && panel <= kCount ? m_texts[panel - 1] : QString();
}

void StatusPanels::Clear()
{
    for (int p = 1; p <= kCount; ++p)
        SetText(p, QString());
}

void SetStatusPanelText(int panel, const QString &text) { StatusPanels::Instance().SetText(panel, text); }
QString StatusPanelText(int panel) { return StatusPanels::Instance().Text(panel); }
