// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

// The interface languages, as the Language setting stores them.
enum ELanguage : int
{
    LangSimplifiedChinese = 2052,
    LangTraditionalChinese = 3076,
    LangEnglish = 1033,
};

// The language the program runs in for a stored Language value: 2052, 3076 and
// 1033 as stored; anything else (0 = automatic, -1 = none stored) from the system
// locale: mainland China and Singapore Simplified, Taiwan, Hong Kong and Macao
// Traditional, other Chinese Simplified, everything else English.
ELanguage ResolveLanguage(int stored, const QLocale& system);

// The code page that text of the language was stored in by earlier versions
// (936, 950, 1252); used to read database values that are not UTF-8.
int CodePageForLanguage(ELanguage language);

// The code page the scale's bytes are decoded with: ScaleCodePage when it names
// one (936, 950, 1252 or 65001); otherwise (0, automatic) that of the interface
// language when it is Chinese, as many Chinese desktops run an English or C
// locale, else that of the system locale's language.
int ScaleCodePage(int storedOverride, ELanguage interfaceLanguage, const QLocale& system);

// Qt locale name of the translation file: "zh_CN", "zh_TW" or "en".
QString TranslationSuffix(ELanguage language);
