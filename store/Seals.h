// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"

#include <QByteArray>
#include <QUuid>

#include <functional>
#include <span>
#include <vector>

// The seals of Tarelog.db: every reading of SaveData carries in its column Seal
// the SHA-256 of the seal before it and the reading's canonical form, so a
// reading changed, removed or slipped in outside the program shows. The first
// seal of a file starts from the file's identity. docs/integrity.md describes
// the form so that anyone can check a file with a few lines of their own.
//
// The canonical form is a list of named values, each written as
//     NAME "=" LENGTH ":" BYTES "\n"
// (LENGTH: the number of bytes, in decimal), in a fixed order; a NULL value is
// left out. Values are the bytes the file holds (text as stored, numbers in the
// engine's text form). The audit trail (AuditTrail.h) is chained the same way.

// The columns of SaveData a reading's seal covers, after ID, in the order of the
// canonical form. Columns added to SaveData after the text's (the filling
// control's Product, Net and Zone, from FirstAddedSealedColumn on) are appended
// here, and the form leaves them out when they are NULL or empty: a row stored
// before such a column existed holds NULL or the column's default '' in it, so
// its seal stays valid, and a value written into it later shows.
// (Plain constants: the insert runs also at exit, after static objects are gone.)
std::span<const char* const> SealedReadingColumns();
size_t FirstAddedSealedColumn();

// One named value of a canonical form.
struct SSealField
{
    QByteArray name;
    QByteArray value;
    bool null = false;
};
using SealFields = std::vector<SSealField>;

QByteArray CanonicalForm(const SealFields& fields);
// Appends one value to a canonical form.
void AppendCanonicalField(QByteArray& form, QByteArrayView name, QByteArrayView value);
// The fields of a canonical form; false when it is not one.
bool ParseCanonicalForm(QByteArrayView form, SealFields* fields);
// SHA-256 over previous (32 bytes) and canonical; 32 bytes.
QByteArray NextSeal(const QByteArray& previous, const QByteArray& canonical);
// NextSeal for many links in a row (sealing or checking a whole file): the
// digest is looked up once and its context kept. One thread at a time.
struct evp_md_st;
struct evp_md_ctx_st;
class CSealHasher
{
public:
    CSealHasher();
    ~CSealHasher();
    CSealHasher(const CSealHasher&) = delete;
    CSealHasher& operator=(const CSealHasher&) = delete;
    QByteArray next(const QByteArray& previous, const QByteArray& canonical);

private:
    evp_md_st* m_md = nullptr;
    evp_md_ctx_st* m_context = nullptr;
};
// A seal as the file holds it (hexadecimal) to its 32 bytes; read as QByteArray::fromHex reads.
QByteArray SealFromHex(QByteArrayView hex);
// Where the chains of a file start: SHA-256 of "Tarelog readings\n" (or "Tarelog
// audit\n") and the file's identity in its lowercase 8-4-4-4-12 form.
QByteArray ReadingChainStart(const QUuid& identity);
QByteArray AuditChainStart(const QUuid& identity);

// The end of both chains, kept in the one row of the table SealChain and moved
// by every sealed write. A file without that row has never been sealed: its
// readings are sealed once, the first time this version stores into it
// (SealOlderReadings). Seals are raw here (32 bytes) and hexadecimal in the file.
struct SSealHead
{
    qint64 readingId = 0; // the last reading sealed (0: none yet)
    QByteArray readingSeal;
    qint64 auditId = 0; // the last audit entry (0: none yet)
    QByteArray auditSeal;
};
// *exists: whether the file has been sealed. The table itself must exist (CreateReadingsTable).
int ReadSealHead(CDbConnection* db, SSealHead* head, bool* exists);
int WriteSealHead(CDbConnection* db, const SSealHead& head);
int CreateSealTable(CDbConnection* db);

// The canonical form of a SaveData row from its ID and the SealedReadingColumns
// read as stored (query columns from `first` on), into *form (its buffer reused).
// Used wherever a row is read for a seal.
void ReadingForm(const CDbQuery& query, int first, QByteArray* form);
// "select ID,<SealedReadingColumns>" for a statement that reads rows for their seals.
QByteArray SealedReadingSelect();

// Seals the reading with this ID, which the caller has just inserted in its own
// transaction, as the chain's next link. The file must have been sealed before.
int SealNewReading(CDbConnection* db, qint64 id);

// Seals the readings of a file that has never been sealed, in one transaction
// (the caller's, or its own), and notes in the audit trail how many were sealed
// when. Nothing happens in a file already sealed. progress (done, total), when
// given, is called on the calling thread now and then.
using SealProgress = std::function<void(qint64 done, qint64 total)>;
int SealOlderReadings(CDbConnection* db, const SealProgress& progress = {}, qint64* sealed = nullptr);
// Whether the file has been sealed (false also when it cannot be read).
bool IsSealed(CDbConnection* db);

// The stored seal of a reading (hexadecimal), empty when it has none or does not exist.
QString SelectReadingSeal(CDbConnection* db, qint64 id);

// Every row of SaveData as the file holds it, for checking the seals: its ID,
// the canonical form of its values as they are now, its seal (hexadecimal) and
// whether it is marked deleted. In ID order; returning false stops.
struct SRawReading
{
    qint64 id = 0;
    QByteArray canonical;
    QByteArray seal; // empty when NULL
    bool deleted = false;
};
int ForEachRawReading(CDbConnection* db, const std::function<bool(const SRawReading&)>& visit);
// Rows of SaveData (0 when it cannot be read).
qint64 CountReadings(CDbConnection* db);
