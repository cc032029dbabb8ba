// SPDX-License-Identifier: GPL-3.0-or-later
#include "integrity/SettingChanges.h"

#include "settings/SettingKeys.h"

QList<SSettingChange> StoredSettingChanges(const SLineLayout& before, const SLineLayout& after,
                                           int codePageBefore, int codePageAfter)
{
    QList<SSettingChange> changes;
    // Each pair is compared as text, numbers in decimal, and only a differing pair is recorded, so
    // identical settings give an empty list.
    const auto note = [&changes](const QString& key, const QString& a, const QString& b) {
        if (a != b)
            changes.append({key, a, b});
    };
    note(Keys::kSkipLines, QString::number(before.skipLines), QString::number(after.skipLines));
    note(Keys::kDataLines, QString::number(before.dataLines), QString::number(after.dataLines));
    // Per slot the type comes before the name, and the code page is checked last, so the list
    // keeps this fixed order.
    for (int k = 0; k < kSlotCount; ++k) {
        note(Keys::lineType(k), QString::number(before.lineType[k]), QString::number(after.lineType[k]));
        note(Keys::lineName(k), before.lineName[k], after.lineName[k]);
    }
    for (int k = 0; k < kUserParamCount; ++k)
        note(Keys::userName(k), before.userName[k], after.userName[k]);
    note(Keys::kScaleCodePage, QString::number(codePageBefore), QString::number(codePageAfter));
    return changes;
}
