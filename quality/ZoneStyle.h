// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/FillingCheck.h"

#include <QColor>
#include <QString>

// How a zone shows: its colour, and its name in words (a colour alone tells
// nothing to an operator who cannot tell red from green).
QColor ZoneColour(EZone zone);
QString ZoneWords(EZone zone);
// The failed rules of a verdict in words, joined for one line.
QString FailedRulesText(const QStringList& failed);
QString RuleText(const QString& rule);
