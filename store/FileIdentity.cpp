// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FileIdentity.h"

#include <QRandomGenerator>

namespace {

// Slot is always 1, so the table holds one row whoever writes it first.
const char* const kCreate = "CREATE TABLE IF NOT EXISTS FileIdentity("
                            "Slot INTEGER PRIMARY KEY CHECK (Slot = 1),"
                            "ID TEXT NOT NULL)";

QUuid readIdentity(CDbConnection* db, int* rc)
{
    CCellTable cells;
    int rows = 0;
    *rc = DbGetTable(db, QStringLiteral("select ID from FileIdentity where Slot=1"), cells, &rows);
    if (*rc != 0 || rows < 1)
        return {};
    return QUuid::fromString(cells.at(1));
}

// 128 bits from the system's random source, every one of them random: no
// version or variant bits are set, the value is only ever compared.
QUuid randomIdentity()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    return QUuid::fromRfc4122(bytes);
}

} // namespace

QUuid FileIdentity(CDbConnection* db, int* rc)
{
    int result = 0;
    QUuid id;
    if (!db) {
        result = 21; // SQLITE_MISUSE
    } else {
        // Most calls find it: a file that has one needs no write, so a read-only
        // file keeps its identity.
        id = readIdentity(db, &result);
        if (id.isNull()) {
            // The first insert wins; a connection that loses the race reads the winner's.
            result = DbExec(QString::fromLatin1(kCreate), db);
            if (result == 0)
                result = DbExec(QStringLiteral("insert or ignore into FileIdentity(Slot,ID) values(1,?)"), db,
                                {randomIdentity().toString(QUuid::WithoutBraces)});
            if (result == 0)
                id = readIdentity(db, &result);
            if (result == 0 && id.isNull())
                result = 11; // SQLITE_CORRUPT: a row that is not an identity
        }
    }
    if (rc)
        *rc = result;
    return id;
}
