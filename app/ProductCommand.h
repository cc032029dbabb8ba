// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"

#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

// tarelog product add NAME --nominal QN [--unit U] [--tare T] [--slot N] [--code C]
//                         [--tne E | --t1 L1 --t2 L2] [--upper U]
// tarelog product list [--json]
// tarelog product remove NAME
// On the products of Tarelog.db in the working directory. Returns 0 on success,
// 2 for bad arguments (a product that cannot be stored as given included), 1
// when the name is taken (add), unknown (remove) or the file fails.
int RunProductCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// A product as `product list --json` prints it: its fields, and the limits in
// force (tne null when the operator gave T1 and T2; upper null when unset).
QJsonObject ProductJson(const SProduct& product);
