// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/PgConnection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

// The server's register of the files that send to it (table Stations): per file
// identity (see FileIdentity.h) the station name it sends under, its host and
// when it last sent. A name belongs to one file at a time. StationEvents keeps
// the history: each file's registration, every rename, and every file that took
// over a name from another (a PC replaced by a new one with a new Tarelog.db).

// Another file that holds a name.
struct SStationHolder
{
    QUuid file;
    QString host;
    QDateTime lastSent; // invalid: it has sent nothing yet

    bool isNull() const { return file.isNull(); }
    bool operator==(const SStationHolder&) const = default;
};

struct SStationRegistration
{
    enum EResult
    {
        Registered, // the file sends under the name
        NameTaken   // another file holds the name: holder says which; nothing changed
    };
    EResult result = Registered;
    QString renamedFrom; // Registered: the name the file went by until now, when another
    bool tookOver = false;
    SStationHolder holder;  // NameTaken
    qint64 resumeAfter = 0; // Registered: the highest local ID the server holds of the file
};

// Registers file under station from host, in one transaction: a new file, a new
// name for a known one (recorded as a rename; its earlier readings keep the
// name they were sent under), or, when takeOverFrom names the file that holds
// the name now, the name moves to this file (recorded; the other file is then
// refused until it takes another name). A name held by any other file is
// refused.
//
// Rows of a server from before file identities carry the name and no identity.
// When the file is new to the server they become its own if they are its
// readings: isOwnReading is asked about the last of them (its local ID first,
// then the columns of SaveData after ID) and says whether the file holds that
// very reading. If not, they stay as they are and the file sends all of its own:
// a reading twice is mended by a delete, a reading never sent is lost.
using OwnReadingCheck = std::function<bool(const QList<QByteArray>& row)>;
bool RegisterStation(CPgConnection* conn, const QUuid& file, const QString& station, const QString& host,
                     const QUuid& takeOverFrom, SStationRegistration* registration, SPgError* error,
                     const PgStopCheck& stop = {}, const OwnReadingCheck& isOwnReading = {});
