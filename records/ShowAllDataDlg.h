// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "controls/AnchorLayout.h"
#include "records/RecordsWorker.h"
#include "store/Database.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

#include <memory>

class CAdvertPanel;
class CColumnWidthMemory;
class CSettingsStore;
class CMFCListCtrlEx;
class CToolBarEx;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The records browser: the readings of any date range, narrowed by a keyword,
// deleted after a confirmation or exported to a workbook. It opens its own
// connection to the database file and closes it however the window ends.
//
// Searching and deleting run on a worker with that connection, so the window
// stays responsive over a million readings: a search fills the list in batches,
// and a new search, or closing the window, stops the one running.
//
// With a server behind the file, a source list chooses between this station's
// file and the server ("All stations", narrowed to one station if wished). The
// server is searched the same way and fills the list the same way, with a
// column naming each reading's station and one with the server's time of
// receipt; a delete there marks the readings deleted on the server, as far as
// the server lets this station. This station's own readings then show what the
// server did with them: set aside (and why), or deleted there (and when).
class CShowAllDataDlg : public QDialog
{
    Q_OBJECT

public:
    // store: the settings the window and its columns are remembered in; null
    // remembers nothing (and reads the user's settings for the advert).
    // server: the server's connection string, empty without one.
    CShowAllDataDlg(const SLineLayout& layout, int language, QWidget* parent = nullptr,
                    CSettingsStore* store = nullptr, const QString& server = QString());
    ~CShowAllDataDlg() override;

    // The icons the toolbar's buttons show: the application's shared list
    // (Export 4, Delete 3, Refresh 8, Exit 11, Integrity 12).
    void setToolbarImages(const QList<QIcon>& images);

    // Starts a search; false (and an empty list) without a connection.
    bool RunSearch(const QString& keyword);
    void OnDelete();
    // The statistics of the selected readings as one lot (Ctrl+Shift+S, and the
    // list's context menu); this station's file only.
    void OnStatistics();
    void OnExport();
    void OnRefresh();
    void OnSearchButton();
    // The integrity menu: the check of the whole file, with the result in words;
    // the history of the selected reading.
    void OnVerify();
    void OnHistory();
    void SetStartDate(const QDate& date);
    void SetEndDate(const QDate& date);

    // Rebuilds the list's columns and fills it with the search's rows, at once on
    // this thread; -1 when the query fails.
    static int SearchInto(CDbConnection* db, const SLineLayout& layout, const QString& from,
                          const QString& to, const QString& keyword, CMFCListCtrlEx& list);
    // Rebuilds the list's columns for layout (no rows) and returns them.
    static SRecordColumns ResetColumns(const SLineLayout& layout, CMFCListCtrlEx& list,
                                       bool withStation = false, bool withServerNote = false,
                                       bool withRemark = false);

    // The line beside the search row: how many readings the search found and
    // whether the keyword narrowed them.
    static QString SummaryText(int rows, const QString& keyword);
    QLabel* summary() const { return m_summary; }

    // A search, a delete, a correction or a check is running.
    bool isBusy() const { return m_searching || m_deleting || m_correcting || m_checking; }
    // The seal an export of the list names last (the reading with the highest ID).
    QString lastSeal() const { return m_lastSeal; }
    // The most readings one confirmation lists; the rest are counted.
    static constexpr int kConfirmListed = 20;

    QString startDate() const { return m_startDate; }
    QString endDate() const { return m_endDate; }
    CMFCListCtrlEx& list() { return *m_list; }
    CDbConnection* db() const { return m_db.get(); }
    QLineEdit* keywordField() const { return m_keyword; }
    QDateEdit* startPicker() const { return m_startPicker; }
    QDateEdit* endPicker() const { return m_endPicker; }
    CToolBarEx* toolbar() const { return m_toolbar; }
    CAdvertPanel* advert() const { return m_advert.get(); }
    QCheckBox* showDeletedBox() const { return m_showDeleted; }
    // Null without a server.
    QComboBox* sourceList() const { return m_source; }
    QComboBox* stationList() const { return m_station; }
    // The list shows the server's readings.
    bool isServerView() const;
    // The columns of the last search.
    const SRecordColumns& columns() const { return m_columns; }

signals:
    // The search has ended (also when it failed): the list holds its rows.
    void searchFinished(int rows);
    void readingsDeleted(int count);
    void readingCorrected(bool ok);
    // The check has ended; its result has been shown.
    void integrityChecked(const SIntegrityReport& report);
    // Readings of this station's file were deleted (not only on the server):
    // today's list may show some of them.
    void localReadingsDeleted();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void onCommand(int id);
    // The advert band begins after the last toolbar button, never over it.
    void placeAdvertBand();
    void closeConnection();
    void onRowsFound(int search, const RecordBatch& batch);
    void onSearchFinished(int search, int rc, int rows, const QString& error);
    void onReadingsDeleted(int rc, int count, const QString& error);
    void onSourceChanged();
    void onStationsListed(const QStringList& stations, const QString& error);
    void onMarksFound(int search, const QList<SAuditEntry>& marks);
    void onCellEdited(int row, int column);
    void onReadingCorrected(int rc, qint64 id, const QString& column, const QString& error);
    void onIntegrityChecked(const SIntegrityReport& report);
    // The parameters' and the remark's columns take corrections.
    void addCorrectionEditors();
    // The name in SaveData of the value a list column shows; empty for one that cannot be corrected.
    QString correctableColumn(int listColumn) const;
    QString columnCaption(const QString& column) const;
    QStringList earlierReasons() const;

    SLineLayout m_layout;
    CToolBarEx* m_toolbar = nullptr;
    DbConnection m_db;
    CAnchorLayout m_anchors;
    QDateEdit* m_startPicker = nullptr;
    QDateEdit* m_endPicker = nullptr;
    QLineEdit* m_keyword = nullptr;
    QPushButton* m_searchButton = nullptr;
    QLabel* m_summary = nullptr;
    QString m_searchKeyword;
    QComboBox* m_source = nullptr;
    QComboBox* m_station = nullptr;
    SRecordColumns m_columns;
    QString m_startDate;
    QString m_endDate;
    std::unique_ptr<CAdvertPanel> m_advert;
    int m_advertShift = 0;
    CMFCListCtrlEx* m_list = nullptr;
    CSettingsStore* m_store = nullptr;
    CColumnWidthMemory* m_columnWidths = nullptr;
    // Declared after m_db: it ends (and stops using the connection) first.
    CRecordsWorker m_worker;
    int m_search = 0;
    bool m_searching = false;
    bool m_deleting = false;
    bool m_deletingOnServer = false;
    bool m_exportWhenFound = false;
    bool m_notesReady = false;    // the file holds the server's notes' table
    bool m_keepDeleted = false;   // [SET] KeepDeleted
    bool m_requireReason = false; // [SET] RequireReason
    QCheckBox* m_showDeleted = nullptr;
    qint64 m_lastSealId = 0;
    QString m_lastSeal;
    bool m_correcting = false;
    bool m_checking = false;
    // The cell a correction waits for, to put back when it fails.
    qint64 m_correctedId = 0;
    int m_correctedColumn = -1;
    QString m_correctedBefore;
    // The values each parameter has had, offered by its correction editor.
    QList<QStringList> m_parameterValues;
};
