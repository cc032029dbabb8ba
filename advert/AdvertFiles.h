// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class CSettingsStore;

// The advert page: asked for by the probe and shown once it answers. Key AdvertUrl in [SET]
// overrides it; an empty value turns the probe off.
inline const QString kDefaultAdvertUrl = QStringLiteral("http://www.tarelog.example/AD/AD1.htm");
// Where the fallback page's banner leads (the link written into "2.htm").
inline const QString kDefaultHomeUrl = QStringLiteral("http://www.tarelog.example/");

// The fallback page and its banner picture, embedded in the program.
inline const QString kFallbackPageResource = QStringLiteral(":/advert/2.htm");
inline const QString kFallbackPictureResource = QStringLiteral(":/advert/1.png");

// Where PrepareAdvertFiles() wrote the two files: the working directory at main-window
// set-up followed by "/2.htm" and "/1.png". Empty until then. User-interface thread only.
extern QString fallbackPagePath;
extern QString fallbackPicturePath;

// The advert page address from the store, or the default when the key is absent.
QString AdvertUrl(const CSettingsStore& store);

// Writes an embedded resource to targetPath, replacing an earlier file. False on any failure
// (resource missing, file not creatable, write failing); nothing is reported.
bool ExtractResourceToFile(const QString& resourcePath, const QString& targetPath);

// Sets both paths from the current directory and writes both files there. A failure leaves
// whatever is there; the page control then shows what it finds.
void PrepareAdvertFiles();
