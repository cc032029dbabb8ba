// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class CSettingsStore;

// The application: chooses the interface language, installs its translations,
// holds the icon lists and runs the main window until it closes.
class CTarelogApp
{
public:
    struct SStartOptions
    {
        QString connectPort;      // --connect: "COMn" or a device path
        int baud = 9600;          // --baud
        QString framing;          // --framing: "7E1" and the like; empty keeps the stored one
        QString flow;             // --flow: "none", "rtscts" or "xonxoff"; empty keeps the stored one
        bool demo = false;        // --demo: a virtual scale, its own folder and settings
        bool requestOnly = false; // --request-only: the demo's scale prints only when asked
        bool stream = false;      // --stream: the demo's scale streams its weight (stable-load mode)
        // --capture printout|stable: how readings are taken, stored as CaptureMode.
        std::optional<int> captureMode;
        // --server, --station: for this run, over what the settings say.
        std::optional<QString> server;
        std::optional<QString> station;
        // --mqtt, --webhook, --http: for this run, over what the settings say.
        std::optional<QString> mqtt;
        std::optional<QString> webhook;
        std::optional<QString> http;
        // --product: the product the readings are checked against, stored as Product.
        std::optional<QString> product;
    };

    // Returns the process exit code.
    static int InitInstance(const SStartOptions& options);

    // Installs the translators of the stored language; returns the language in use.
    static int InstallLanguage(const CSettingsStore& store);

    static QIcon AppIcon();
    // The shared 32x32 icon list (twelve icons); the records browser's toolbar uses it.
    static const QList<QIcon>& ImageList();
    // The main window's own five toolbar images.
    static QList<QIcon> MainToolbarImages();
    // The command line that starts the program again as it was started: the demo
    // stays a demo (with a virtual scale of its own), a port given stays given.
    static QStringList RelaunchArguments(const SStartOptions& options);
    // Starts this program again in the current working directory with arguments.
    static void Relaunch(const QStringList& arguments);
    // The virtual scale beside this program (build tree or installed), or empty.
    static QString SimulatorPath();
};
