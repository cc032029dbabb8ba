// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Language.h"

#include "store/TextCodec.h"

ELanguage ResolveLanguage(int stored, const QLocale& system)
{
    // The three known values pass through unchanged. Anything else falls to the system locale.
    switch (stored) {
    case LangSimplifiedChinese:
    case LangTraditionalChinese:
    case LangEnglish:
        return static_cast<ELanguage>(stored);
    default:
        break;
    }
    // Any non-Chinese system locale gives English.
    if (system.language() != QLocale::Chinese)
        return LangEnglish;
    // Territory is checked before script, so zh_TW gives Traditional whatever its script.
    switch (system.territory()) {
    case QLocale::Taiwan:
    case QLocale::HongKong:
    case QLocale::Macao:
        return LangTraditionalChinese;
    default:
        break;
    }
    // Chinese in any other territory is Traditional only when its script says so, otherwise
    // Simplified.
    if (system.script() == QLocale::TraditionalChineseScript)
        return LangTraditionalChinese;
    return LangSimplifiedChinese;
}

int CodePageForLanguage(ELanguage language)
{
    // English and any unexpected value both get 1252.
    switch (language) {
    case LangSimplifiedChinese:
        return 936;
    case LangTraditionalChinese:
        return 950;
    default:
        return 1252;
    }
}

int ScaleCodePage(int storedOverride, ELanguage interfaceLanguage, const QLocale& system)
{
    // Only a code page CTextCodec knows is honoured, so 0 or a stray stored value falls through.
    if (CTextCodec::isKnownCodePage(storedOverride))
        return storedOverride;
    if (interfaceLanguage == LangSimplifiedChinese || interfaceLanguage == LangTraditionalChinese)
        return CodePageForLanguage(interfaceLanguage);
    // Passing 0 ignores the stored language and follows the locale. For example, an English
    // interface on a Traditional Chinese system decodes the scale with 950.
    return CodePageForLanguage(ResolveLanguage(0, system));
}

QString TranslationSuffix(ELanguage language)
{
    switch (language) {
    case LangSimplifiedChinese:
        return QStringLiteral("zh_CN");
    case LangTraditionalChinese:
        return QStringLiteral("zh_TW");
    default:
        return QStringLiteral("en");
    }
}
