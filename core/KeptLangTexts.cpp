/*
 * Looks each key up once and answers repeats from the hash until Forget, empty texts included.
 */
#include "core/KeptLangTexts.h"

#include "core/LangText.h"

QString KeptLangTexts::operator()(const QString &key) const
{
    auto text = m_texts.constFind(key);
    if (text == m_texts.constEnd())
        text = m_texts.insert(key, LangText(m_section, key));
    return *text;
}
