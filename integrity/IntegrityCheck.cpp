// SPDX-License-Identifier: GPL-3.0-or-later
#include "integrity/IntegrityCheck.h"

#include "store/AuditTrail.h"
#include "store/FileIdentity.h"
#include "store/Seals.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace {

// The stop callback is asked only once every 4096 readings, not for each row.
constexpr int kStopEvery = 4096;

class CFindings
{
public:
    // The list is held by reference, so every finding goes straight into the report passed in.
    explicit CFindings(QList<SIntegrityFinding>& list)
        : m_list(list)
    {
    }
    // Neighbours with the same finding become one.
    void add(EIntegrityFinding kind, qint64 first, qint64 last)
    {
        if (!m_list.isEmpty()) {
            SIntegrityFinding& back = m_list.back();
            // For example, Changed 5–5 followed by Changed 6 becomes Changed 5–6. Changed 7, or
            // NotSealed 6, starts a new entry instead.
            if (back.kind == kind && back.last + 1 == first) {
                back.last = last;
                return;
            }
        }
        m_list.append({kind, first, last});
    }
    void add(EIntegrityFinding kind, qint64 id) { add(kind, id, id); }
    bool reported(qint64 id) const
    {
        return !m_list.isEmpty() && m_list.back().kind == EIntegrityFinding::Changed &&
               m_list.back().last == id;
    }

private:
    QList<SIntegrityFinding>& m_list;
};

const QByteArray& value(const SRawAuditEntry& e, EAuditColumn column)
{
    return e.fields[static_cast<size_t>(column)].value;
}
bool isNull(const SRawAuditEntry& e, EAuditColumn column)
{
    return e.fields[static_cast<size_t>(column)].null;
}

// What the audit trail, where it is intact, says about the readings.
struct STrail
{
    QHash<qint64, QList<const SRawAuditEntry*>> corrections; // in the order made
    std::map<qint64, const SRawAuditEntry*> removed;         // by reading ID
    QSet<qint64> marked;                                     // marked deleted
};

// The canonical form of a reading as first stored: its values now, with the
// corrections the trail records undone, latest first. Empty when a value is not
// the one the trail says the last correction left.
QByteArray asFirstStored(const QByteArray& canonical, const QList<const SRawAuditEntry*>* corrections)
{
    // A reading with no recorded corrections is compared as it is now.
    if (!corrections || corrections->isEmpty())
        return canonical;
    SealFields fields;
    // A form that does not parse gives an empty result, which callers treat as a link that cannot
    // match.
    if (!ParseCanonicalForm(canonical, &fields))
        return {};
    // Corrections are undone from the last made back to the first, since each one's new value must
    // equal what the fields hold at that step.
    for (qsizetype i = corrections->size() - 1; i >= 0; --i) {
        const SRawAuditEntry& e = *corrections->at(i);
        const QByteArray& name = value(e, AudField);
        auto found =
            std::find_if(fields.begin(), fields.end(), [&](const SSealField& f) { return f.name == name; });
        // A field absent from the form stands for NULL. For example, the form holds Weight=12 and
        // the last correction went from 10 to 12: 12 matches, so Weight becomes 10. Had the form
        // held 11, the result would be empty.
        const bool nowNull = found == fields.end();
        if (nowNull != isNull(e, AudNewValue) || (!nowNull && found->value != value(e, AudNewValue)))
            return {};
        // An old value of NULL means the correction created the field, so undoing it removes the
        // field.
        if (isNull(e, AudOldValue)) {
            if (!nowNull)
                fields.erase(found);
        } else if (nowNull) {
            return {}; // a NULL made a value: not something the program does
        } else {
            found->value = value(e, AudOldValue);
        }
    }
    // The restored fields are turned back into a canonical form, which callers hash against the
    // stored seal.
    return CanonicalForm(fields);
}

void checkAudit(const std::vector<SRawAuditEntry>& entries, const QUuid& identity, const SSealHead& head,
                CFindings& findings, STrail& trail)
{
    // The audit chain starts from a value derived from the file identity. Each entry's seal is
    // NextSeal of the previous seal and the entry's canonical form.
    QByteArray previous = AuditChainStart(identity);
    qint64 lastSeen = 0;
    qint64 lastChained = 0;
    for (const SRawAuditEntry& e : entries) {
        // An entry with no seal, or beyond the head's last audit ID, is reported as not written.
        // lastSeen moves on but previous stays, so the next sealed entry is linked to the last
        // sealed one.
        if (e.seal.isEmpty() || e.id > head.auditId) {
            findings.add(EIntegrityFinding::AuditNotWritten, e.id);
            lastSeen = e.id;
            continue;
        }
        const QByteArray expected = NextSeal(previous, CanonicalForm(e.fields));
        const QByteArray stored = SealFromHex(e.seal);
        bool trusted = true;
        if (expected != stored) {
            // For example, lastSeen is 7 and entry 10 fails: 8–9 are reported removed, and entry
            // 10 stays trusted. If entry 8 fails, entry 8 is reported changed and becomes
            // untrusted.
            if (e.id > lastSeen + 1) {
                // The entry before it is gone, so its own link cannot be told.
                findings.add(EIntegrityFinding::AuditRemoved, lastSeen + 1, e.id - 1);
            } else {
                findings.add(EIntegrityFinding::AuditChanged, e.id);
                trusted = false;
            }
        }
        // The stored seal, not the expected one, becomes the next link, so a single altered entry
        // does not make every later entry fail.
        previous = stored;
        lastSeen = lastChained = e.id;
        // An entry reported as changed adds nothing to the trail, so its correction, deletion or
        // mark is not used when the readings are checked.
        if (!trusted)
            continue;
        const QByteArray& action = value(e, AudAction);
        const qint64 reading = value(e, AudReadingId).toLongLong();
        if (action == kAuditCorrected)
            trail.corrections[reading].append(&e);
        else if (action == kAuditDeleted)
            trail.removed[reading] = &e;
        else if (action == kAuditMarkedDeleted)
            trail.marked.insert(reading);
    }
    // Entries ending before the head's last audit ID mean the tail was removed. Otherwise the last
    // chained seal must equal the seal kept in the head.
    if (head.auditId > lastSeen)
        findings.add(EIntegrityFinding::AuditRemoved, lastSeen + 1, head.auditId);
    else if (lastChained > 0 && previous != head.auditSeal)
        findings.add(EIntegrityFinding::AuditChanged, lastChained);
}

} // namespace

SIntegrityReport CheckIntegrity(CDbConnection* db, const std::function<bool()>& stop)
{
    SIntegrityReport report;
    if (!db) {
        report.error = QCoreApplication::translate("Integrity", "the file cannot be opened");
        return report;
    }
    SSealHead head;
    bool sealed = false;
    if (const int rc = ReadSealHead(db, &head, &sealed); rc != 0) {
        // A file of an earlier version has no table of seals at all.
        const QString error = DbLastError(db);
        if (!error.startsWith(QLatin1String("no such table"))) {
            report.error = error;
            return report;
        }
    }
    report.readable = true;
    report.readings = CountReadings(db);
    // For an unsealed file only the reading count is reported, with no findings.
    if (!sealed)
        return report;
    report.sealed = true;
    int rc = 0;
    const QUuid identity = FileIdentity(db, &rc);
    std::vector<SRawAuditEntry> entries;
    // The identity seeds both chains, so without it nothing can be checked.
    if (identity.isNull() || ReadRawAuditEntries(db, &entries) != 0) {
        report.readable = false;
        report.error = identity.isNull()
                           ? QCoreApplication::translate("Integrity", "the file has no identity")
                           : DbLastError(db);
        return report;
    }
    // changes counts every entry read, including those later reported as changed or not written.
    report.changes = static_cast<qint64>(entries.size());
    CFindings findings(report.findings);
    STrail trail;
    checkAudit(entries, identity, head, findings, trail);

    CSealHasher hasher;
    // One hasher serves every link of the reading chain.
    const auto nextSeal = [&hasher](const QByteArray& previous, const QByteArray& form) {
        return hasher.next(previous, form);
    };
    QByteArray previous = ReadingChainStart(identity);
    qint64 lastSeen = 0;    // the highest ID met, in the file or in the trail
    qint64 lastChained = 0; // the last link of the chain
    bool lastReported = false;
    // A reading whose seal is wrong or missing: the seal it should have had, so
    // that the reading after it can tell whether only that seal was touched.
    std::optional<QByteArray> shouldHave;
    // The seals of readings that failed: a seal moved with its values (rows
    // swapped whole) may be the genuine link of the reading after its old place.
    std::vector<QByteArray> movedSeals;
    std::optional<qint64> unsealed; // a reading without a seal inside the chain, not yet judged
    // Reports the pending unsealed reading, if there is one, with the given kind and clears it.
    // Callers pass Changed when the next reading shows only the seal was wiped, and NotSealed
    // otherwise.
    const auto judgeUnsealed = [&](EIntegrityFinding kind) {
        if (unsealed)
            findings.add(kind, *unsealed);
        unsealed.reset();
    };
    // The iterator only moves forward, so each deleted reading is chained once, at the point where
    // the walk passes its ID.
    auto removedBefore = trail.removed.begin();
    // A reading the program deleted is a link of the chain, taken from the trail.
    const auto chainRemoved = [&](qint64 before) {
        // Every deleted reading with an ID below `before` is chained now, using the content and
        // seal kept in its delete entry.
        for (; removedBefore != trail.removed.end() && removedBefore->first < before; ++removedBefore) {
            const auto& [id, entry] = *removedBefore;
            judgeUnsealed(EIntegrityFinding::NotSealed);
            shouldHave.reset();
            const auto corrections = trail.corrections.constFind(id);
            const QByteArray first =
                asFirstStored(value(*entry, AudContent),
                              corrections == trail.corrections.constEnd() ? nullptr : &*corrections);
            const QByteArray stored = SealFromHex(value(*entry, AudReadingSeal));
            // The deleted reading's first-stored form must hash to the seal in its delete entry.
            // Either way, that seal becomes the previous link.
            lastReported = first.isEmpty() || nextSeal(previous, first) != stored;
            if (lastReported)
                findings.add(EIntegrityFinding::Changed, id);
            previous = stored;
            lastSeen = std::max(lastSeen, id);
            lastChained = id;
        }
    };
    qint64 visited = 0;
    const int walk = ForEachRawReading(db, [&](const SRawReading& row) {
        // visited counts rows, so stop() is asked at rows 4096, 8192 and so on; returning false
        // ends the walk with stopped set.
        if (stop && ++visited % kStopEvery == 0 && stop()) {
            report.stopped = true;
            return false;
        }
        chainRemoved(row.id);
        // The trail says this ID was deleted by the program, yet the row is in the file.
        const bool removedByProgram = removedBefore != trail.removed.end() && removedBefore->first == row.id;
        if (removedByProgram)
            chainRemoved(row.id + 1); // its link first; then this row, which came back from outside
        const auto corrections = trail.corrections.constFind(row.id);
        const QByteArray first = asFirstStored(
            row.canonical, corrections == trail.corrections.constEnd() ? nullptr : &*corrections);
        // Rows past the head's last reading ID, and rows that came back after deletion, are
        // NotSealed and stay out of the chain: previous is left unchanged.
        if (row.id > head.readingId || removedByProgram) {
            judgeUnsealed(EIntegrityFinding::NotSealed);
            findings.add(EIntegrityFinding::NotSealed, row.id);
            lastSeen = std::max(lastSeen, row.id);
            return true;
        }
        if (row.seal.isEmpty()) {
            // Stored outside the program, or sealed once and its seal wiped: the
            // reading after it tells.
            judgeUnsealed(EIntegrityFinding::NotSealed);
            // The reading is held pending with the seal it ought to have, so the next sealed row
            // can decide how it is judged.
            unsealed = row.id;
            shouldHave = first.isEmpty() ? std::optional<QByteArray>() : nextSeal(previous, first);
            lastSeen = std::max(lastSeen, row.id);
            return true;
        }
        const QByteArray stored = SealFromHex(row.seal);
        bool ok = !first.isEmpty() && nextSeal(previous, first) == stored;
        // If the pending reading was unsealed, it is now reported as Changed. If it had a wrong
        // seal, it was reported when it was met.
        if (!ok && !first.isEmpty() && shouldHave && nextSeal(*shouldHave, first) == stored) {
            ok = true; // only the seal before it was touched, and that is reported
            judgeUnsealed(EIntegrityFinding::Changed);
        }
        // Up to the last 16 failed seals are tried as this row's predecessor, so whole rows
        // swapped in place leave the rows after them intact.
        for (size_t i = 0; !ok && !first.isEmpty() && i < movedSeals.size(); ++i)
            ok = nextSeal(movedSeals[i], first) == stored;
        // A reading still pending here is NotSealed: this row did not vouch for it.
        judgeUnsealed(EIntegrityFinding::NotSealed);
        lastReported = false;
        if (!ok) {
            // For example, lastSeen is 4 and row 8 fails: only 5–7 are reported Removed, and row 8
            // continues the chain.
            if (row.id > lastSeen + 1 && !first.isEmpty()) {
                // Sealed readings before it are gone: its own link cannot be told.
                findings.add(EIntegrityFinding::Removed, lastSeen + 1, row.id - 1);
            } else {
                findings.add(EIntegrityFinding::Changed, row.id);
                lastReported = true;
            }
        }
        // The row's deleted flag must agree with the trail's delete marks; a mismatch either way
        // is reported as a change.
        if (!lastReported && row.deleted != trail.marked.contains(row.id)) {
            findings.add(EIntegrityFinding::Changed, row.id);
            lastReported = true;
        }
        // A failed row keeps the seal it should have carried, so the next row can tell whether
        // only this seal was touched.
        shouldHave = ok || first.isEmpty() ? std::optional<QByteArray>() : nextSeal(previous, first);
        if (!ok) {
            constexpr size_t kMovedSeals = 16;
            // Once 16 seals are held, the oldest is dropped.
            if (movedSeals.size() == kMovedSeals)
                movedSeals.erase(movedSeals.begin());
            movedSeals.push_back(stored);
        }
        // The stored seal moves forward, so one bad row fails alone and the rows after it still
        // link.
        previous = stored;
        lastSeen = lastChained = row.id;
        return true;
    });
    if (walk != 0) {
        report.readable = false;
        report.error = DbLastError(db);
        return report;
    }
    // A stopped check keeps the findings found so far and skips the tail checks, since not every
    // row was seen.
    if (report.stopped)
        return report;
    // The largest ID chains every deleted reading left after the last row.
    chainRemoved(std::numeric_limits<qint64>::max());
    judgeUnsealed(EIntegrityFinding::NotSealed);
    // A head ID above the last ID seen means trailing readings are missing. Otherwise the last
    // seal must equal the head's, which is not reported again when the last link was already
    // reported as Changed.
    if (head.readingId > lastSeen)
        findings.add(EIntegrityFinding::Removed, lastSeen + 1, head.readingId);
    else if (lastChained > 0 && previous != head.readingSeal && !lastReported)
        findings.add(EIntegrityFinding::Changed, lastChained);
    return report;
}

QStringList IntegrityFindingLines(const SIntegrityReport& report)
{
    QStringList lines;
    for (const SIntegrityFinding& f : report.findings) {
        // For example, first 3 and last 5 give "3–5" and the plural wording; first and last both 3
        // give "3".
        const bool one = f.first == f.last;
        const QString which =
            one ? QString::number(f.first) : QStringLiteral("%1–%2").arg(f.first).arg(f.last);
        switch (f.kind) {
        case EIntegrityFinding::Changed:
            lines << (one ? QCoreApplication::translate("Integrity", "reading %1: changed outside Tarelog")
                          : QCoreApplication::translate("Integrity", "readings %1: changed outside Tarelog"))
                         .arg(which);
            break;
        case EIntegrityFinding::Removed:
            lines << (one ? QCoreApplication::translate("Integrity", "reading %1: removed outside Tarelog")
                          : QCoreApplication::translate("Integrity", "readings %1: removed outside Tarelog"))
                         .arg(which);
            break;
        case EIntegrityFinding::NotSealed:
            lines << (one ? QCoreApplication::translate("Integrity", "reading %1: not sealed by Tarelog")
                          : QCoreApplication::translate("Integrity", "readings %1: not sealed by Tarelog"))
                         .arg(which);
            break;
        case EIntegrityFinding::AuditChanged:
            lines << (one ? QCoreApplication::translate("Integrity",
                                                        "audit entry %1: changed outside Tarelog")
                          : QCoreApplication::translate("Integrity",
                                                        "audit entries %1: changed outside Tarelog"))
                         .arg(which);
            break;
        case EIntegrityFinding::AuditRemoved:
            lines << (one ? QCoreApplication::translate("Integrity",
                                                        "audit entry %1: removed outside Tarelog")
                          : QCoreApplication::translate("Integrity",
                                                        "audit entries %1: removed outside Tarelog"))
                         .arg(which);
            break;
        case EIntegrityFinding::AuditNotWritten:
            lines << (one ? QCoreApplication::translate("Integrity", "audit entry %1: not written by Tarelog")
                          : QCoreApplication::translate("Integrity",
                                                        "audit entries %1: not written by Tarelog"))
                         .arg(which);
            break;
        }
    }
    return lines;
}

QString IntegritySummary(const SIntegrityReport& report)
{
    // An unreadable file is summed up by its error alone.
    if (!report.readable)
        return QCoreApplication::translate("Integrity", "The file cannot be checked: %1").arg(report.error);
    const QString readings =
        QCoreApplication::translate("Integrity", "%n reading(s)", nullptr, static_cast<int>(report.readings));
    if (!report.sealed)
        return QCoreApplication::translate("Integrity",
                                           "%1, none sealed yet: the file has not been opened by a Tarelog "
                                           "that seals its readings")
            .arg(readings);
    const QString changes = QCoreApplication::translate("Integrity", "%n change(s) recorded", nullptr,
                                                        static_cast<int>(report.changes));
    if (report.stopped)
        return QCoreApplication::translate("Integrity", "%1, %2, check stopped").arg(readings, changes);
    // For example, 120 readings and 4 changes with no findings give "120 readings, 4 changes
    // recorded, all intact". The finding count counts merged ranges, not single readings.
    if (report.findings.isEmpty())
        return QCoreApplication::translate("Integrity", "%1, %2, all intact").arg(readings, changes);
    return QCoreApplication::translate("Integrity", "%1, %2, %n finding(s)", nullptr,
                                       static_cast<int>(report.findings.size()))
        .arg(readings, changes);
}
