// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "store/AuditTrail.h"

// The settings that decide what is stored, as the audit trail records their
// changes (by the key of [SET]): the printout's layout (skipped lines, data
// lines, each slot's type and name), the operator parameters' names and the
// scale's code page. What only changes how readings are shown is left out.
QList<SSettingChange> StoredSettingChanges(const SLineLayout& before, const SLineLayout& after,
                                           int codePageBefore, int codePageAfter);
