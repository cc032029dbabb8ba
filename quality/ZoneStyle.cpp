// SPDX-License-Identifier: GPL-3.0-or-later
#include "quality/ZoneStyle.h"

#include <QCoreApplication>

// Each zone has a fixed RGB colour. None, and any value the switch does not list, falls through to
// the last colour.
QColor ZoneColour(EZone zone)
{
    switch (zone) {
    case EZone::OK:
        return QColor(0x2E, 0x7D, 0x32);
    case EZone::T1:
        return QColor(0xD9, 0x7B, 0x00);
    case EZone::T2:
        return QColor(0xC6, 0x28, 0x28);
    case EZone::Over:
        return QColor(0x15, 0x65, 0xC0);
    case EZone::None:
        break;
    }
    return QColor(0x75, 0x75, 0x75);
}

// The words go through the "ZoneStyle" translation context. None, and any unlisted value, reads
// "No weight".
QString ZoneWords(EZone zone)
{
    switch (zone) {
    case EZone::OK:
        return QCoreApplication::translate("ZoneStyle", "Good");
    case EZone::T1:
        return QCoreApplication::translate("ZoneStyle", "Short: below T1");
    case EZone::T2:
        return QCoreApplication::translate("ZoneStyle", "Reject: below T2");
    case EZone::Over:
        return QCoreApplication::translate("ZoneStyle", "Over the upper limit");
    case EZone::None:
        break;
    }
    return QCoreApplication::translate("ZoneStyle", "No weight");
}

// Maps the verdict rule keys "mean", "t1" and "t2" to translated sentences; any other key is
// returned unchanged.
QString RuleText(const QString& rule)
{
    if (rule == QLatin1String("mean"))
        return QCoreApplication::translate("ZoneStyle", "the mean is below the nominal quantity");
    if (rule == QLatin1String("t1"))
        return QCoreApplication::translate("ZoneStyle", "more than 2.5 % of the packs are below T1");
    if (rule == QLatin1String("t2"))
        return QCoreApplication::translate("ZoneStyle", "a pack is below T2");
    return rule;
}

// An empty list gives an empty string. The separator is translatable too, so a language can join
// the rules its own way.
QString FailedRulesText(const QStringList& failed)
{
    QStringList words;
    for (const QString& rule : failed)
        words << RuleText(rule);
    return words.join(QCoreApplication::translate("ZoneStyle", "; "));
}
