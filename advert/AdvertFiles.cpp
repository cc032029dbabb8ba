// SPDX-License-Identifier: GPL-3.0-or-later
#include "advert/AdvertFiles.h"

#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// Places the fallback advert page and picture in the working directory, and reads the advert
// address from the settings store. PrepareAdvertFiles sets both shared paths before copying, so
// the paths are set even when a copy fails. Each copy goes through ExtractResourceToFile, which
// reads the whole resource and then writes it.
QString fallbackPagePath;
QString fallbackPicturePath;

QString AdvertUrl(const CSettingsStore& store)
{
    return store.GetProfileString(Keys::kSection, Keys::kAdvertUrl, kDefaultAdvertUrl).trimmed();
}

bool ExtractResourceToFile(const QString& resourcePath, const QString& targetPath)
{
    QFile source(resourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // A read shorter than the resource stops here, before the target is touched, so an earlier
    // file stays as it was.
    if (bytes.size() != source.size())
        return false;

    // Written beside the target and renamed over it, so a reader never sees half a file.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    if (target.write(bytes) != bytes.size()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

void PrepareAdvertFiles()
{
    const QString dir = QDir::currentPath();
    fallbackPagePath = dir + QStringLiteral("/2.htm");
    fallbackPicturePath = dir + QStringLiteral("/1.png");
    ExtractResourceToFile(kFallbackPageResource, fallbackPagePath);
    ExtractResourceToFile(kFallbackPictureResource, fallbackPicturePath);
}
