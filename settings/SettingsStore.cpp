// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsStore.h"

#include "serial/RequestCommand.h"
#include "settings/SettingKeys.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

QString fullKey(const QString& section, const QString& key)
{
    // QSettings INI keys take the form section/key; the part before the slash becomes the
    // [section] header.
    return section + QLatin1Char('/') + key;
}

} // namespace

// An INI file in the user's settings place, under organisation and application Tarelog.
CSettingsStore::CSettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Tarelog"), QStringLiteral("Tarelog")))
{
}

CSettingsStore::CSettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

// Reads the value as written in the file, without QSettings' unescaping: a [section] line,
// compared case-insensitively, opens or closes the section, and key=value lines inside it match on
// the exact key. nullopt both when the file cannot be opened and when the key is absent.
std::optional<QString> CSettingsStore::RawProfileString(const QString& section, const QString& key) const
{
    m_settings->sync(); // what was set is in the file
    QFile file(m_settings->fileName());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QString header = u'[' + section + u']';
    bool inSection = false;
    std::optional<QString> value;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inSection = line.compare(header, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // equals > 0 skips lines with no '=' and lines whose key part would be empty.
        if (inSection && equals > 0 && QStringView(line).first(equals).trimmed() == key)
            value = line.mid(equals + 1).trimmed(); // the last one counts, as for the reader
    }
    return value;
}

int CSettingsStore::GetProfileInt(const QString& section, const QString& key, int defaultValue) const
{
    const QVariant v = m_settings->value(fullKey(section, key));
    // A missing key gives the default, and so does a value that is not a whole number: " 7 " reads
    // as 7, "abc" or "3.5" as defaultValue.
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const int value = v.toString().trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

QString CSettingsStore::GetProfileString(const QString& section, const QString& key,
                                         const QString& defaultValue) const
{
    const QVariant v = m_settings->value(fullKey(section, key));
    // Unlike GetProfileInt, a key present with an empty value returns empty, not the default.
    return v.isValid() ? v.toString() : defaultValue;
}

bool CSettingsStore::WriteProfileInt(const QString& section, const QString& key, int value)
{
    // Each write syncs the file at once; false when QSettings reports an error after that sync.
    m_settings->setValue(fullKey(section, key), value);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool CSettingsStore::WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    m_settings->setValue(fullKey(section, key), value);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

SStoredSetup LoadSetup(const CSettingsStore& store)
{
    using namespace Keys;
    SStoredSetup s;
    // Each key falls back to its own default: numbers to Defaults or a default SLineLayout, an
    // unparseable framing to 8N1 and an unparseable flow to none.
    s.portIndex = store.GetProfileInt(kSection, kScaleComPort, Defaults::kPortIndex);
    s.baudIndex = store.GetProfileInt(kSection, kScaleComBaud, Defaults::kBaudIndex);
    if (!ParseFraming(store.GetProfileString(kSection, kScaleFraming, Defaults::kFraming), s.line))
        ParseFraming(Defaults::kFraming, s.line);
    if (!ParseFlowControl(store.GetProfileString(kSection, kScaleFlow, Defaults::kFlow), s.line))
        ParseFlowControl(Defaults::kFlow, s.line);
    SLineLayout& l = s.layout;
    const SLineLayout defaults;
    l.skipLines = store.GetProfileInt(kSection, kSkipLines, defaults.skipLines);
    l.dataLines = store.GetProfileInt(kSection, kDataLines, defaults.dataLines);
    for (int k = 0; k < kSlotCount; ++k)
        l.lineType[k] = store.GetProfileInt(kSection, lineType(k), defaults.lineType[k]);
    for (int k = 0; k < kSlotCount; ++k)
        l.lineName[k] = store.GetProfileString(kSection, lineName(k));
    for (int k = 0; k < kSlotCount; ++k)
        l.lineNameAuto[k] = store.GetProfileString(kSection, lineNameAuto(k));
    for (int k = 0; k < kUserParamCount; ++k)
        l.userName[k] = store.GetProfileString(kSection, userName(k));
    // Stored as 0 or 1; any nonzero number counts as on.
    l.showSavedAt = store.GetProfileInt(kSection, kShowSavedAt, 0) != 0;
    l.showFilling = store.GetProfileInt(kSection, kShowFilling, 0) != 0;
    return s;
}

// Writes a group of keys in the given order and the file once, not once per key
// (the commit writes nine names per weighing).
void SaveLayout(CSettingsStore& store, const SLineLayout& layout)
{
    using namespace Keys;
    // Values go straight into QSettings, without the per-key sync of WriteProfileInt; lineNameAuto
    // is left alone here, SaveAutoNames keeps it.
    QSettings& s = store.settings();
    s.setValue(fullKey(kSection, kSkipLines), layout.skipLines);
    s.setValue(fullKey(kSection, kDataLines), layout.dataLines);
    for (int k = 0; k < kSlotCount; ++k)
        s.setValue(fullKey(kSection, lineType(k)), layout.lineType[k]);
    for (int k = 0; k < kSlotCount; ++k)
        s.setValue(fullKey(kSection, lineName(k)), layout.lineName[k]);
    for (int k = 0; k < kUserParamCount; ++k)
        s.setValue(fullKey(kSection, userName(k)), layout.userName[k]);
    s.setValue(fullKey(kSection, kShowSavedAt), layout.showSavedAt ? 1 : 0);
    s.setValue(fullKey(kSection, kShowFilling), layout.showFilling ? 1 : 0);
    s.sync();
}

namespace {

// Any caption makes a key of its own: no group separators, no ini syntax.
QString columnKey(const QString& list, const QString& caption)
{
    // The caption is percent-encoded as UTF-8, so a slash, '=' or non-Latin letter becomes %XX and
    // the key stays one INI key: list "main", caption "Net/kg" gives Columns/main.Net%2Fkg.
    return fullKey(Keys::kColumnsSection,
                   list + QLatin1Char('.') + QString::fromLatin1(caption.toUtf8().toPercentEncoding()));
}

} // namespace

int StoredColumnWidth(const CSettingsStore& store, const QString& list, const QString& caption)
{
    bool ok = false;
    const int width = store.settings().value(columnKey(list, caption)).toInt(&ok);
    // 0 means no stored width: a missing, non-numeric, zero or negative value all give 0.
    return ok && width > 0 ? width : 0;
}

void SaveColumnWidth(CSettingsStore& store, const QString& list, const QString& caption, int width)
{
    // No sync here; the width reaches the file with the store's next sync.
    store.settings().setValue(columnKey(list, caption), width);
}

QByteArray StoredWindowGeometry(const CSettingsStore& store, const QString& window)
{
    // Empty when nothing was saved for this window.
    return store.settings().value(fullKey(Keys::kSection, Keys::windowGeometry(window))).toByteArray();
}

void SaveWindowGeometry(CSettingsStore& store, const QString& window, const QByteArray& geometry)
{
    store.settings().setValue(fullKey(Keys::kSection, Keys::windowGeometry(window)), geometry);
    store.settings().sync();
}

void SaveAutoNames(CSettingsStore& store, const std::array<QString, kSlotCount>& names)
{
    QSettings& s = store.settings();
    bool changed = false;
    for (int k = 0; k < kSlotCount; ++k) {
        const QString key = fullKey(Keys::kSection, Keys::lineNameAuto(k));
        const QVariant old = s.value(key);
        // Written only when missing or different, so names unchanged since the last commit leave
        // changed false and the file untouched.
        if (!old.isValid() || old.toString() != names[k]) {
            s.setValue(key, names[k]);
            changed = true;
        }
    }
    // Every key holds the latest label after each commit; the file is rewritten only when one changed.
    if (changed)
        s.sync();
}

// A value as the INI file holds it, for a text of our own escapes: quotes around
// it go, and of the file's escapes only \\ and \" are undone (which is how the
// program writes a backslash and a quote); every other backslash stays, so that
// \e, \r, \x1B written by hand reach the command's own decoder.
QString RequestCommandFromIni(const QString& raw)
{
    // ScaleRequest="SI\r\n" in the file yields SI\r\n with both backslashes kept for the command's
    // decoder, while a\\b yields a\b.
    QString text = raw;
    // Only a matching pair of quotes at both ends is removed; a lone quote character stays.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash before any other character, or as the last character, is copied unchanged.
        if (text[i] == u'\\' && i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == u'"'))
            ++i;
        out += text[i];
    }
    return out;
}

namespace {

// A number stored as text ("0.05", or "0,05" written by hand); def when it is none.
double storedNumber(const CSettingsStore& store, const QString& key, double def)
{
    QString text = store.GetProfileString(Keys::kSection, key).trimmed();
    // "0,05" becomes "0.05" and reads as 0.05.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text such as "inf" or "nan" parses but is not finite, so def is used.
    return ok && std::isfinite(value) ? value : def;
}

} // namespace

SCaptureSetting LoadCaptureSetting(const CSettingsStore& store)
{
    SCaptureSetting c;
    const int mode = store.GetProfileInt(Keys::kSection, Keys::kCaptureMode, SCaptureSetting::EachPrintout);
    // Any stored mode other than StableLoad, unknown numbers included, reads as EachPrintout.
    c.mode =
        mode == SCaptureSetting::StableLoad ? SCaptureSetting::StableLoad : SCaptureSetting::EachPrintout;
    // count stays within 1..1000: 0 reads as 1, 5000 as 1000, a missing key as 3.
    c.stable.count = std::clamp(store.GetProfileInt(Keys::kSection, Keys::kStableCount, 3), 1, 1000);
    // A negative band reads as 0; minLoad below is taken as stored, negatives included.
    c.stable.band = std::max(0.0, storedNumber(store, Keys::kStableBand, 0));
    c.stable.stableMarker = store.GetProfileString(Keys::kSection, Keys::kStableMarker);
    c.stable.unstableMarker = store.GetProfileString(Keys::kSection, Keys::kUnstableMarker);
    c.stable.minLoad = storedNumber(store, Keys::kMinLoad, 0);
    c.stable.recaptureOnChange = store.GetProfileInt(Keys::kSection, Keys::kRecaptureOnChange, 0) != 0;
    return c;
}

void SaveCaptureSetting(CSettingsStore& store, const SCaptureSetting& c)
{
    QSettings& s = store.settings();
    s.setValue(fullKey(Keys::kSection, Keys::kCaptureMode), c.mode);
    s.setValue(fullKey(Keys::kSection, Keys::kStableCount), c.stable.count);
    // Written as text with 12 significant digits, which storedNumber reads back; 0.05 is stored as
    // "0.05".
    s.setValue(fullKey(Keys::kSection, Keys::kStableBand), QString::number(c.stable.band, 'g', 12));
    s.setValue(fullKey(Keys::kSection, Keys::kStableMarker), c.stable.stableMarker);
    s.setValue(fullKey(Keys::kSection, Keys::kUnstableMarker), c.stable.unstableMarker);
    s.setValue(fullKey(Keys::kSection, Keys::kMinLoad), QString::number(c.stable.minLoad, 'g', 12));
    s.setValue(fullKey(Keys::kSection, Keys::kRecaptureOnChange), c.stable.recaptureOnChange ? 1 : 0);
    s.sync();
}

SRequestSetting LoadRequestSetting(const CSettingsStore& store)
{
    SRequestSetting request;
    // The file's own text comes first, so escapes like \r pass through QSettings untouched; the
    // QSettings value serves when the file cannot be read or holds no such key.
    const std::optional<QString> raw = store.RawProfileString(Keys::kSection, Keys::kScaleRequest);
    request.command =
        raw ? RequestCommandFromIni(*raw) : store.GetProfileString(Keys::kSection, Keys::kScaleRequest);
    // Clamped to 0..kMaxRequestIntervalSeconds: a negative interval becomes 0, meaning no timed
    // requests.
    request.intervalSeconds = std::clamp(store.GetProfileInt(Keys::kSection, Keys::kScaleRequestInterval, 0),
                                         0, kMaxRequestIntervalSeconds);
    return request;
}

void SaveRequestSetting(CSettingsStore& store, const SRequestSetting& request)
{
    QSettings& s = store.settings();
    // Written through QSettings' own escaping; LoadRequestSetting reads it back through
    // RequestCommandFromIni.
    s.setValue(fullKey(Keys::kSection, Keys::kScaleRequest), request.command);
    s.setValue(fullKey(Keys::kSection, Keys::kScaleRequestInterval), request.intervalSeconds);
    s.sync();
}

void SavePortChoice(CSettingsStore& store, int portIndex, int baudIndex, const SPortSettings& line)
{
    QSettings& s = store.settings();
    // Port and rate are stored as list indices; FramingText and FlowControlText give the text that
    // ParseFraming and ParseFlowControl read back in LoadSetup.
    s.setValue(fullKey(Keys::kSection, Keys::kScaleComPort), portIndex);
    s.setValue(fullKey(Keys::kSection, Keys::kScaleComBaud), baudIndex);
    s.setValue(fullKey(Keys::kSection, Keys::kScaleFraming), FramingText(line));
    s.setValue(fullKey(Keys::kSection, Keys::kScaleFlow), FlowControlText(line.flow));
    s.sync();
}
