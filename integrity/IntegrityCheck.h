// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The check of a whole Tarelog.db: the chain of the readings' seals and the
// chain of the audit trail, each link recomputed. A reading corrected through
// the program is checked as first stored (its corrections undone from the
// trail); a reading the program deleted is checked from the trail's copy of it.
// It only reads: the file is never changed.
//
// Every finding names the reading (or audit entry) by ID; a run of neighbours
// with the same finding is one finding. Each is found in the one pass, not only
// the first.
enum class EIntegrityFinding
{
    Changed,         // its values or its seal differ from what was sealed
    Removed,         // sealed once, gone without a trace in the trail
    NotSealed,       // stored outside the program
    AuditChanged,    // an audit entry differs from what was sealed
    AuditRemoved,    // an audit entry gone
    AuditNotWritten, // an audit entry the program did not write
};

struct SIntegrityFinding
{
    EIntegrityFinding kind = EIntegrityFinding::Changed;
    qint64 first = 0;
    qint64 last = 0;
};

struct SIntegrityReport
{
    bool readable = false; // the file could be read
    QString error;         // why not
    bool sealed = false;   // the file has been sealed (opened once by a sealing Tarelog)
    bool stopped = false;
    qint64 readings = 0;
    qint64 changes = 0; // entries in the audit trail
    QList<SIntegrityFinding> findings;

    bool intact() const { return readable && sealed && !stopped && findings.isEmpty(); }
};

// stop, when given, is asked now and then; true ends the check (stopped).
SIntegrityReport CheckIntegrity(CDbConnection* db, const std::function<bool()>& stop = {});

// The findings in words, one line each: "reading 4: changed outside Tarelog".
QStringList IntegrityFindingLines(const SIntegrityReport& report);
// The summary: "N readings, M changes recorded, all intact", or what is wrong.
QString IntegritySummary(const SIntegrityReport& report);
