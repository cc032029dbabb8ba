// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>

// The program's file dialog. It guesses a file's icon and type from its name
// only, never from its content: to look inside a file the dialog would open it
// in our process, and closing that handle drops every POSIX lock the process
// holds on the file (the database's locks among them, when the folder holds
// Tarelog.db and its -wal and -shm). Qt's own dialog is used on every desktop,
// since a desktop's native dialog, running in our process too, looks inside
// files as it pleases.
class CSaveFileDialog
{
public:
    // As QFileDialog::getSaveFileName.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& initialName,
                                   const QString& filters, QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = {});
    // Makes a dialog of Qt's own use the name-only icons and types, and show
    // folders and dates in the interface language (the tests open one).
    static void makeSafe(QFileDialog& dialog);
    // A file's date as the dialog shows it: the interface language's short date and a 24-hour time.
    static QString DialogDateText(const QDateTime& time);
};
