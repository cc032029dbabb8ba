// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "capture/StableLoadDetector.h"
#include "serial/PortSettings.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The per-user settings store: $XDG_CONFIG_HOME/Tarelog/Tarelog.ini (normally
// ~/.config/Tarelog/Tarelog.ini). Values are read when asked for and written at once.
class CSettingsStore
{
public:
    CSettingsStore();
    // A store in a file of the caller's choosing (tests, tools).
    explicit CSettingsStore(const QString& iniPath);

    int GetProfileInt(const QString& section, const QString& key, int defaultValue) const;
    QString GetProfileString(const QString& section, const QString& key,
                             const QString& defaultValue = {}) const;
    bool WriteProfileInt(const QString& section, const QString& key, int value);
    bool WriteProfileString(const QString& section, const QString& key, const QString& value);

    // The value of a key as the file spells it, before the INI reader's escapes
    // are undone; none when the file has no such key. A value written by hand
    // with an escape the reader does not know (\e) keeps it here.
    std::optional<QString> RawProfileString(const QString& section, const QString& key) const;

    QSettings& settings() { return *m_settings; }
    const QSettings& settings() const { return *m_settings; }
    QString fileName() const { return m_settings->fileName(); }

private:
    std::unique_ptr<QSettings> m_settings;
};

// The port choice and the layout, as read when the main window starts.
struct SStoredSetup
{
    int portIndex = 0;
    int baudIndex = 3;
    // Framing and flow control (ScaleFraming, ScaleFlow; a value we cannot read
    // gives the default). The rate is baudIndex's: line.baud is not read from here.
    SPortSettings line;
    SLineLayout layout;
};

// The request command as the operator wrote it (escapes and all) and its
// interval in seconds, 0..kMaxRequestIntervalSeconds. The command is read from
// the file's own line, so a form written there by hand (\eP, \x1BP, SI\r\n) is
// read as written; the INI reader would drop the \e it does not know.
struct SRequestSetting
{
    QString command;
    int intervalSeconds = 0;
    bool operator==(const SRequestSetting&) const = default;
};
// How readings are taken: each printout (mode 0, the default), or one per
// stable load (mode 1) by the stable rule's settings.
struct SCaptureSetting
{
    enum EMode : int
    {
        EachPrintout = 0,
        StableLoad = 1
    };
    int mode = EachPrintout;
    SStableSettings stable;
    bool stableLoad() const { return mode == StableLoad; }
    bool operator==(const SCaptureSetting&) const = default;
};
// A mode or number we cannot read gives its default.
SCaptureSetting LoadCaptureSetting(const CSettingsStore& store);
void SaveCaptureSetting(CSettingsStore& store, const SCaptureSetting& capture);

SRequestSetting LoadRequestSetting(const CSettingsStore& store);
// The command of a raw INI value (see RawProfileString).
QString RequestCommandFromIni(const QString& raw);
void SaveRequestSetting(CSettingsStore& store, const SRequestSetting& request);

// Reads ScaleComPort, ScaleComBaud, the framing and the layout in their order.
// Indexes are taken as stored; whoever uses one as an index checks its range.
SStoredSetup LoadSetup(const CSettingsStore& store);
// After the settings dialog: SkinLines, RDataLines, Line%dType, Line%dName, UserName%d.
void SaveLayout(CSettingsStore& store, const SLineLayout& layout);
// After every commit: Line%dNameAuto for all nine slots.
void SaveAutoNames(CSettingsStore& store, const std::array<QString, kSlotCount>& names);
// The width the operator gave a column of a list ("Main", "Records") with this
// caption; 0 when none is stored.
int StoredColumnWidth(const CSettingsStore& store, const QString& list, const QString& caption);
void SaveColumnWidth(CSettingsStore& store, const QString& list, const QString& caption, int width);
// A window's size and place as QWidget::saveGeometry() gives them; empty when none is stored.
QByteArray StoredWindowGeometry(const CSettingsStore& store, const QString& window);
void SaveWindowGeometry(CSettingsStore& store, const QString& window, const QByteArray& geometry);
// After a successful open: ScaleComPort, then ScaleComBaud, then the framing
// and flow control of line (ScaleFraming, ScaleFlow).
void SavePortChoice(CSettingsStore& store, int portIndex, int baudIndex, const SPortSettings& line = {});
