// SPDX-License-Identifier: GPL-3.0-or-later
// The program's file dialogs over the folder that holds Tarelog.db: a dialog
// that looked inside the database's files for their icons or types would open
// them in our process, and closing those handles would drop the POSIX locks the
// database holds (in /proc/locks). The locks must still be there afterwards.
#include "../records/VectorTable.h"
#include "capture/PrintoutHistory.h"
#include "controls/SaveFileDialog.h"
#include "records/ExportCommand.h"
#include "settings/PrintoutPane.h"
#include "store/Database.h"
#include "store/Readings.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The POSIX locks this process holds on the file at path, as /proc/locks lists them.
int locksHeldOn(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pid = QByteArray::number(::getpid());
    const QByteArray inode = ':' + QByteArray::number(quint64(st.st_ino));
    int held = 0;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // "1: POSIX ADVISORY READ 4242 fe:00:1234 128 128"
        if (f.size() >= 6 && f[1] == "POSIX" && f[4] == pid && f[5].endsWith(inode))
            ++held;
    }
    return held;
}

// Answers the next file dialog once it has listed its folder and had time to
// ask for every file's icon and type, by cancelling it.
void cancelFileDialogWhenListed(bool* seen)
{
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!*seen) {
            *seen = true;
            // The folder is read and the icons are looked up on a thread of the
            // model's own; give it the time a person would.
            QTimer::singleShot(1500, dialog, &QDialog::reject);
        }
        timer->deleteLater();
    });
    timer->start();
}

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DbConnection m_db;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        qputenv("HOME", QFile::encodeName(m_dir.path())); // the printout's dialog opens at home
        m_db = DbOpen(QStringLiteral("Tarelog.db"));
        QVERIFY(m_db);
        QCOMPARE(CreateReadingsTable(m_db.get()), 0);
        SReading reading;
        reading.addTime = QStringLiteral("2026-12-17 10:00:00");
        QCOMPARE(InsertReading(m_db.get(), reading), 0);
        CCellTable cells;
        QCOMPARE(SelectTodayReadings(m_db.get(), cells, nullptr, QDate(2026, 12, 17)), 0);
        QVERIFY(QFileInfo::exists(QStringLiteral("Tarelog.db-wal")));
        QVERIFY(locksHeldOn(QStringLiteral("Tarelog.db")) > 0);
        QVERIFY(locksHeldOn(QStringLiteral("Tarelog.db-shm")) > 0);
    }

    void dialogKeepsTheDatabaseLocks_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("export") << "export";
        QTest::newRow("save printout") << "printout";
    }
    void dialogKeepsTheDatabaseLocks()
    {
        QFETCH(QString, dialog);
        const int dbLocks = locksHeldOn(QStringLiteral("Tarelog.db"));
        const int shmLocks = locksHeldOn(QStringLiteral("Tarelog.db-shm"));
        bool seen = false;
        cancelFileDialogWhenListed(&seen);
        if (dialog == QLatin1String("export")) {
            CVectorTable table;
            table.headers = {QStringLiteral("Id"), QStringLiteral("Weight")};
            table.rows = {{QStringLiteral("1"), QStringLiteral("12.5")}};
            QCOMPARE(ExportListToExcel(nullptr, table, QStringLiteral("Readings")), 0);
        } else {
            CPrintoutHistory history;
            CPrintoutPane pane(&history, 0, 1252);
            auto* save = pane.findChild<QPushButton*>(QStringLiteral("savePrintout"));
            QVERIFY(save);
            save->setEnabled(true);
            save->click();
        }
        QVERIFY2(seen, "the file dialog never came up");
        QCOMPARE(locksHeldOn(QStringLiteral("Tarelog.db")), dbLocks);
        QCOMPARE(locksHeldOn(QStringLiteral("Tarelog.db-shm")), shmLocks);
    }

    // Qt's own dialog in the interface language: a folder's type and every
    // file's date as that language writes them, whatever the system's locale.
    void dialogSpeaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("folder");
        QTest::newRow("en") << "en"
                            << "Folder";
        QTest::newRow("zh_CN") << "zh_CN" << QString::fromUtf8("文件夹");
        QTest::newRow("zh_TW") << "zh_TW" << QString::fromUtf8("資料夾");
    }
    void dialogSpeaksTheInterfaceLanguage()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, folder);
        QTranslator translator;
        QVERIFY(translator.load(":/i18n/tarelog_" + suffix));
        QCoreApplication::installTranslator(&translator);
        const QLocale previous;
        QLocale::setDefault(QLocale(suffix == "en" ? QString("en_US") : suffix));
        auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&translator);
            QLocale::setDefault(previous);
        });
        QTemporaryDir place;
        QVERIFY(QDir(place.path()).mkdir("sub"));
        QFile file(place.filePath("report.xlsx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QDateTime when(QDate(2026, 12, 17), QTime(2, 13));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        file.close();

        QFileDialog dialog(nullptr, QString(), place.path());
        CSaveFileDialog::makeSafe(dialog);
        dialog.show();
        auto* view = dialog.findChild<QTreeView*>("treeView");
        QVERIFY(view);
        QAbstractItemModel* model = view->model();
        auto cell = [&](const QString& name, int column) {
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
                if (model->index(r, 0, view->rootIndex()).data().toString() == name)
                    return model->index(r, column, view->rootIndex()).data().toString();
            return QString();
        };
        QTRY_VERIFY(!cell("report.xlsx", 3).isEmpty());
        QCOMPARE(cell("report.xlsx", 3), QLocale().toString(when.date(), QLocale::ShortFormat) + " 02:13");
        QTRY_COMPARE(cell("sub", 2), folder);
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
