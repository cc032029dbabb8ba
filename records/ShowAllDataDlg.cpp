// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/ShowAllDataDlg.h"

#include "advert/AdvertFiles.h"
#include "advert/AdvertPanel.h"
#include "advert/WebBrowser2.h"
#include "controls/DialogUnits.h"
#include "controls/MFCListCtrlEx.h"
#include "controls/MessageBoxWidth.h"
#include "controls/ToolBarEx.h"
#include "integrity/HistoryDlg.h"
#include "integrity/ReasonDlg.h"
#include "quality/StatisticsDlg.h"
#include "records/ExportCommand.h"
#include "records/ListTableSource.h"
#include "records/RecordColumns.h"
#include "records/RecordsCommands.h"
#include "settings/ColumnWidthMemory.h"
#include "settings/Language.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/AuditTrail.h"
#include "store/ForwardJournal.h"
#include "store/LotReadings.h"
#include "store/Readings.h"
#include "store/ServerReadings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr int kTemplateWidth = 517;
constexpr int kTemplateHeight = 385;
constexpr int kAdvertLeft = 275;
constexpr int kIdColumnWidth = 35;
constexpr int kColumnWidth = 80;
constexpr int kSummaryHeight = 12;        // the line under the list, in dialog units
constexpr int kSavedAtColumnWidth = 120;  // "YYYY-MM-DD hh:mm:ss"
constexpr int kReceivedColumnWidth = 145; // the same, with room for the cell's margins
constexpr int kNoteColumnWidth = 200;     // "Deleted on the server YYYY-MM-DD hh:mm:ss"
constexpr int kRemarkColumnWidth = 120;
constexpr int kIntegrityImage = 12;
// How readings marked deleted look when shown.
const QColor kDeletedText(128, 128, 128);
const QColor kDeletedBackground(250, 228, 228);
constexpr int kIntegerSortKind = 1;
// The names the window and its list are remembered by in the settings.
const QString kWindowName = QStringLiteral("Records");
const QString kListName = QStringLiteral("Records");

} // namespace

// Builds the controls in dialog units, moves them below the toolbar, wires the anchors, restores
// the saved geometry, sets the date range, connects the worker's signals, reads the settings and
// opens the database. Only after all that does it start the first search. If the database does not
// open, it returns early: the worker gets no connection and no search runs. Handlers that need
// m_db then return or report instead.
CShowAllDataDlg::CShowAllDataDlg(const SLineLayout& layout, int language, QWidget* parent,
                                 CSettingsStore* store, const QString& server)
    : QDialog(parent)
    , m_layout(layout)
    , m_store(store)
{
    setObjectName(QStringLiteral("ShowAllDataDlg"));
    setWindowTitle(tr("Record"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Dialog units come from the window's font, so every du.rect and du.x/du.y below scales with
    // that font rather than being fixed pixels.
    const CDialogUnits du(font());
    resize(du.x(kTemplateWidth), du.y(kTemplateHeight));

    m_startPicker = new QDateEdit(this);
    m_startPicker->setObjectName(QStringLiteral("startPicker"));
    m_startPicker->setCalendarPopup(true);
    m_startPicker->setGeometry(du.rect(0, 1, 66, 15));
    auto* to = new QLabel(QStringLiteral("到"), this);
    to->setGeometry(du.rect(70, 4, 9, 8));
    m_endPicker = new QDateEdit(this);
    m_endPicker->setObjectName(QStringLiteral("endPicker"));
    m_endPicker->setCalendarPopup(true);
    // Both pickers share the row at height 15; the label between them sits at x 70, in the 17-unit
    // gap between the start picker's right edge (66) and the end picker's left edge (83).
    m_endPicker->setGeometry(du.rect(83, 1, 66, 15));
    // A four-digit year: the locale's short format may show two, and Enter would
    // then read the shown text back as a date of another century.
    for (QDateEdit* picker : {m_startPicker, m_endPicker})
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_keyword = new QLineEdit(this);
    m_keyword->setObjectName(QStringLiteral("keyword"));
    m_keyword->setGeometry(du.rect(154, 2, 75, 14));
    m_searchButton = new QPushButton(tr("Search"), this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    // Without auto-default, Enter in another control does not press Search; searches from the
    // keyboard come only from the keyword field's returnPressed signal.
    m_searchButton->setAutoDefault(false);
    m_searchButton->setGeometry(du.rect(234, 2, 48, 14));
    // Under the list, what it shows: how many readings, and whether the keyword narrowed them.
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    // The list starts at y 18 and is 367 - 12 = 355 units tall, so it ends at 373. The summary
    // starts one unit below, at 18 + 355 + 1 = 374, and is 12 - 2 = 10 units tall.
    m_summary->setGeometry(du.rect(2, 18 + 367 - kSummaryHeight + 1, kTemplateWidth - 4, kSummaryHeight - 2));
    // Readings marked deleted come back into view, marked, when asked for.
    m_showDeleted = new QCheckBox(tr("Show deleted"), this);
    m_showDeleted->setObjectName(QStringLiteral("showDeleted"));
    // Right-aligned in the same row as the summary: x = 517 - 80 = 437, width 78, leaving 2 units
    // at the right edge.
    m_showDeleted->setGeometry(
        du.rect(kTemplateWidth - 80, 18 + 367 - kSummaryHeight + 1, 78, kSummaryHeight - 2));
    m_list = new CMFCListCtrlEx(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setGeometry(du.rect(0, 18, kTemplateWidth, 367 - kSummaryHeight));
    // The remembered widths are keyed by kListName and reapplied by restore() in RunSearch, after
    // every rebuild of the columns.
    m_columnWidths = new CColumnWidthMemory(*m_list, m_store, kListName);
    // The selected readings' lot statistics: Ctrl+Shift+S, or the window's context menu.
    auto* statistics = new QAction(tr("Lot statistics of the selection..."), this);
    statistics->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(statistics, &QAction::triggered, this, &CShowAllDataDlg::OnStatistics);
    addAction(statistics);
    // With this policy a right click anywhere on the window shows the actions added with
    // addAction, which here is the statistics action alone.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The source and station combos exist only when a server is given; otherwise m_source stays
    // null. isServerView, the tab order and the signal connections all check it before touching
    // either combo.
    if (!server.isEmpty()) {
        // Where to look, right of the search button.
        m_source = new QComboBox(this);
        m_source->setObjectName(QStringLiteral("source"));
        m_source->addItem(tr("This station"));
        m_source->addItem(tr("All stations"));
        m_source->setGeometry(du.rect(287, 2, 74, 14));
        m_station = new QComboBox(this);
        m_station->setObjectName(QStringLiteral("stationFilter"));
        m_station->addItem(tr("Every station"));
        m_station->setGeometry(du.rect(364, 2, 80, 14));
        // The station filter stays disabled until onSourceChanged sees "All stations" chosen.
        m_station->setEnabled(false);
        m_worker.setServer(server);
    }

    // The toolbar along the top; the other controls move below it.
    m_toolbar = new CToolBarEx(this);
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->AddButton(Cmd::kExport, SToolButton::Plain, 4, tr("Export"));
    m_toolbar->AddButton(Cmd::kDelete, SToolButton::Plain, 3, tr("Delete"));
    m_toolbar->AddButton(Cmd::kRefresh, SToolButton::Plain, 8, tr("Refresh"));
    // The check of the file and a reading's history, in the integrity menu.
    m_toolbar->AddButton(Cmd::kIntegrity, SToolButton::DropDown, kIntegrityImage, tr("Integrity"));
    QMenu integrity;
    // Each action carries its command id as data, and that id reaches onCommand like the ids of
    // the plain buttons.
    integrity.addAction(tr("Verify…"))->setData(Cmd::kVerify);
    integrity.addAction(tr("History…"))->setData(Cmd::kHistory);
    m_toolbar->AttachDropDownMenu(integrity);
    m_toolbar->AddButton(Cmd::kExit, SToolButton::Plain, 11, tr("Exit"));
    // Alt + a letter presses each button, in every language; Delete in the list deletes too.
    m_toolbar->SetButtonKey(Cmd::kExport, 'E');
    m_toolbar->SetButtonKey(Cmd::kDelete, 'D');
    m_toolbar->SetButtonTip(Cmd::kDelete, tr("Delete the selected readings (Del)"));
    m_toolbar->SetButtonKey(Cmd::kRefresh, 'F');
    m_toolbar->SetButtonKey(Cmd::kIntegrity, 'I');
    m_toolbar->SetButtonKey(Cmd::kExit, 'X');
    m_toolbar->ApplyButtons();
    connect(m_toolbar, &CToolBarEx::commandTriggered, this, &CShowAllDataDlg::onCommand);
    const int barHeight = m_toolbar->sizeHint().height();
    // Every direct child except the toolbar and separate windows moves down by the bar's height.
    // The dialog then grows by the same amount, so the list keeps its template height. This
    // happens before the advert band and the anchors are set up.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != m_toolbar && !child->isWindow())
            child->move(child->x(), child->y() + barHeight);
    m_toolbar->setGeometry(0, 0, width(), barHeight);
    resize(width(), height() + barHeight);

    // The advert band; this window relies on the main window's probe.
    CSettingsStore userSettings;
    m_advert = std::make_unique<CAdvertPanel>(this, CAdvertPanel::BandRect(this, kAdvertLeft),
                                              AdvertUrl(m_store ? *m_store : userSettings));
    m_advert->Start();

    m_anchors.Init(this);
    // The four numbers differ per control: the toolbar, the band, the summary and the list follow
    // the window's width. The check box follows the bottom-right corner, and the list alone also
    // follows the height.
    m_anchors.AddControl(m_toolbar, 0, 0, 100, 0);
    if (m_advert->browser())
        m_anchors.AddControl(m_advert->browser(), 0, 0, 100, 0);
    m_anchors.AddControl(m_summary, 0, 100, 100, 0);
    m_anchors.AddControl(m_showDeleted, 100, 100, 0, 0);
    m_anchors.AddControl(m_list, 0, 0, 100, 100);
    setMinimumSize(500, 250);
    // The band is placed only now, once the anchors know the browser: placeAdvertBand shifts it
    // through m_anchors.
    placeAdvertBand();
    // Buttons widen once their font is settled: the band keeps clear of them.
    connect(m_toolbar, &CToolBarEx::buttonsResized, this, &CShowAllDataDlg::placeAdvertBand);
    // The Delete key in the list deletes the selected readings, through the usual confirmation.
    m_list->installEventFilter(this);
    // Tab goes in reading order: the toolbar's buttons, the search row, the list.
    QList<QWidget*> order;
    // Only button items join the tab chain; separators and other toolbar items are skipped.
    for (int item = 0; item < m_toolbar->itemCount(); ++item)
        if (m_toolbar->itemKind(item) == CToolBarEx::ItemButton)
            order << m_toolbar->itemWidget(item);
    order << m_startPicker << m_endPicker << m_keyword << m_searchButton;
    if (m_source)
        order << m_source << m_station;
    order << m_list;
    // setTabOrder is applied to each consecutive pair, so focus passes through the whole list in
    // order.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    if (m_store) {
        // The saved geometry is applied after the toolbar has enlarged the window, so a remembered
        // size replaces the computed one. An empty value leaves the computed size.
        if (const QByteArray geometry = StoredWindowGeometry(*m_store, kWindowName); !geometry.isEmpty())
            restoreGeometry(geometry);
    }

    // The range: from 1 January of this year to today.
    const QDate today = QDate::currentDate();
    m_startPicker->setDate(QDate(today.year(), 1, 1));
    m_endPicker->setDate(today);
    // The text dates are stored before dateChanged is connected, so the setDate calls above start
    // no search of their own. The first search comes at the end of the constructor.
    m_startDate = formatDate(m_startPicker->date());
    m_endDate = formatDate(m_endPicker->date());
    connect(m_startPicker, &QDateEdit::dateChanged, this, &CShowAllDataDlg::SetStartDate);
    connect(m_endPicker, &QDateEdit::dateChanged, this, &CShowAllDataDlg::SetEndDate);
    connect(m_searchButton, &QPushButton::clicked, this, &CShowAllDataDlg::OnSearchButton);
    connect(m_keyword, &QLineEdit::returnPressed, this, &CShowAllDataDlg::OnSearchButton);
    connect(&m_worker, &CRecordsWorker::rowsFound, this, &CShowAllDataDlg::onRowsFound);
    connect(&m_worker, &CRecordsWorker::searchFinished, this, &CShowAllDataDlg::onSearchFinished);
    connect(&m_worker, &CRecordsWorker::readingsDeleted, this, &CShowAllDataDlg::onReadingsDeleted);
    // The last seal is kept only for the current search, so a replaced search cannot change it.
    // RunSearch clears it, and OnExport writes it as the footer.
    connect(&m_worker, &CRecordsWorker::sealFound, this, [this](int search, qint64 id, const QString& seal) {
        if (search == m_search) {
            m_lastSealId = id;
            m_lastSeal = seal;
        }
    });
    connect(&m_worker, &CRecordsWorker::marksFound, this, &CShowAllDataDlg::onMarksFound);
    connect(&m_worker, &CRecordsWorker::readingCorrected, this, &CShowAllDataDlg::onReadingCorrected);
    connect(&m_worker, &CRecordsWorker::integrityChecked, this, &CShowAllDataDlg::onIntegrityChecked);
    connect(m_list, &CMFCListCtrlEx::cellEdited, this, &CShowAllDataDlg::onCellEdited);
    // Toggling passes an empty keyword, so the list drops any keyword filter even though the field
    // still shows its text.
    connect(m_showDeleted, &QCheckBox::toggled, this, [this] { RunSearch(QString()); });
    // The values arrive asynchronously. Editors are rebuilt only in the local view, because server
    // readings are not corrected here.
    connect(&m_worker, &CRecordsWorker::parameterValuesListed, this,
            [this](const QList<QStringList>& values) {
                m_parameterValues = values;
                if (!isServerView())
                    addCorrectionEditors();
            });
    if (m_source) {
        connect(&m_worker, &CRecordsWorker::stationsListed, this, &CShowAllDataDlg::onStationsListed);
        connect(m_source, &QComboBox::currentIndexChanged, this, &CShowAllDataDlg::onSourceChanged);
        connect(m_station, &QComboBox::currentIndexChanged, this, [this] { RunSearch(QString()); });
    }

    {
        CSettingsStore settings;
        const CSettingsStore& from = m_store ? *m_store : settings;
        // Only a stored value of exactly 1 turns either option on; a missing or any other value
        // leaves it off.
        m_keepDeleted = from.GetProfileInt(Keys::kSection, Keys::kKeepDeleted, 0) == 1;
        m_requireReason = from.GetProfileInt(Keys::kSection, Keys::kRequireReason, 0) == 1;
    }
    // The check box is hidden unless deleted readings are kept. onMarksFound may still show it
    // once a deleted mark turns up.
    m_showDeleted->setVisible(m_keepDeleted);

    // The language picks the code page used by the database connection.
    m_db = DbOpen(QStringLiteral("Tarelog.db"), CodePageForLanguage(static_cast<ELanguage>(language)));
    if (!m_db) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), QStringLiteral("Error 01"),
                        QMessageBox::Ok, this);
        WidenForCaption(box);
        box.exec();
        return;
    }
    // The notes table is needed only when a server is configured. m_notesReady is true only when
    // its creation returned 0, and RunSearch adds the note column only then.
    if (m_source)
        m_notesReady = CreateServerNotesTable(m_db.get()) == 0;
    m_worker.setConnection(m_db.get());
    // The first search runs with no keyword over the default range. The parameter values follow,
    // and their arrival adds the correction editors.
    RunSearch(QString());
    m_worker.listParameterValues();
}

CShowAllDataDlg::~CShowAllDataDlg()
{
    // Also runs here for a window destroyed without done(); done() calls closeConnection too.
    closeConnection();
}

// Clears the sort mark, the rows and every column, then rebuilds the columns from RecordColumns.
// Column 0 is the id, and each later column c shows resultColumns[c - 1]. For example, if
// resultColumns[0] is ColAddTime, column 1 is 120 wide and gets the timestamp sample text; an
// ordinary result column gets 80.
SRecordColumns CShowAllDataDlg::ResetColumns(const SLineLayout& layout, CMFCListCtrlEx& list,
                                             bool withStation, bool withServerNote, bool withRemark)
{
    list.RemoveSortMark();
    list.DeleteAllItems();
    while (list.GetHeaderItemCount() > 0)
        list.DeleteColumn(0);
    SRecordColumns columns = RecordColumns(layout, withStation, withServerNote, withRemark);
    for (int c = 0; c < columns.headings.size(); ++c) {
        const int result = c > 0 ? columns.resultColumns[static_cast<size_t>(c - 1)] : -1;
        const int width = c == 0                    ? kIdColumnWidth
                          : result == ColAddTime    ? kSavedAtColumnWidth
                          : result == ColReceivedAt ? kReceivedColumnWidth
                          : result == ColServerNote ? kNoteColumnWidth
                          : result == ColRemark     ? kRemarkColumnWidth
                                                    : kColumnWidth;
        const bool timestamp = result == ColAddTime || result == ColReceivedAt;
        list.InsertColumn(c, columns.headings.at(c), width,
                          timestamp ? QString::fromUtf16(kTimestampSample) : QString());
    }
    // Column 0, the id, is given the integer column type.
    list.SetColumnType(0, kIntegerSortKind);
    return columns;
}

// Runs one query synchronously and streams each row into the list through the callback. Returns
// the number of rows, or -1 when there is no connection or the query fails. The columns are
// rebuilt even for a null connection, so the list is left empty with its headings.
int CShowAllDataDlg::SearchInto(CDbConnection* db, const SLineLayout& layout, const QString& from,
                                const QString& to, const QString& keyword, CMFCListCtrlEx& list)
{
    const SRecordColumns columns = ResetColumns(layout, list);
    if (!db)
        return -1;
    // Rows stream from the engine into the list's own compact store.
    int rows = 0;
    // The appends are bracketed by BeginBulk/EndBulk, as onRowsFound also does for the worker's
    // batches.
    list.BeginBulk();
    const int rc = SearchRecords(db, columns, from, to, keyword,
                                 [&](const std::vector<QByteArrayView>& cells, qint64 id) {
                                     list.AppendRow(id, cells.data(), static_cast<int>(cells.size()));
                                     ++rows;
                                     return true;
                                 });
    list.EndBulk();
    if (rc != 0) {
        list.DeleteAllItems(); // a failed query shows the columns and no rows
        return -1;
    }
    return rows;
}

// Four texts: a count or "no readings", each with or without the keyword. %Ln formats the count in
// the locale and chooses the plural form.
QString CShowAllDataDlg::SummaryText(int rows, const QString& keyword)
{
    if (keyword.isEmpty())
        return rows > 0 ? tr("%Ln reading(s)", nullptr, rows) : tr("No readings in this range");
    return rows > 0 ? tr("%Ln reading(s) matching “%1”", nullptr, rows).arg(keyword)
                    : tr("No readings matching “%1”").arg(keyword);
}

void CShowAllDataDlg::setToolbarImages(const QList<QIcon>& images)
{
    m_toolbar->SetImageList(images);
}

bool CShowAllDataDlg::isServerView() const
{
    // Item 1 of the source combo is "All stations"; without the combo the view is always local.
    return m_source && m_source->currentIndex() == 1;
}

// Every search rebuilds the columns, so the rows, the sort mark and the last seal of the previous
// search are gone. The worker's returned token becomes m_search, and results tagged with another
// token are dropped by the handlers. Returns false only for a local view without a database.
bool CShowAllDataDlg::RunSearch(const QString& keyword)
{
    SRecordSource source;
    source.server = isServerView();
    // Station index 0 is "Every station", which sets no station on the source.
    if (source.server && m_station->currentIndex() > 0)
        source.station = m_station->currentText();
    // With a server behind the file, this station's readings say what the server did with them.
    const bool notes = m_source && !source.server && m_notesReady;
    if (notes)
        source.notes = ServerNoteTexts();
    // Deleted readings are asked for only in the local view.
    source.withDeleted = !source.server && m_showDeleted->isChecked();
    // The server view adds a station column. The local view adds the remark column, and the note
    // column when notes are available.
    m_columns = ResetColumns(m_layout, *m_list, source.server, notes, !source.server);
    m_columnWidths->restore();
    m_lastSealId = 0;
    m_lastSeal.clear();
    // The editors are attached before any rows arrive; addCorrectionEditors itself does nothing
    // without a database.
    if (!source.server)
        addCorrectionEditors();
    // A server search needs no local file, since the worker was given the server address.
    if (!m_db && !source.server) {
        // The running search is cancelled and m_searching is cleared, so its late rows and its
        // finish are ignored.
        m_worker.cancelSearch();
        m_searching = false;
        m_summary->clear();
        return false;
    }
    m_search = m_worker.search(m_startDate, m_endDate, keyword, m_columns, source);
    m_searching = true;
    m_searchKeyword = keyword;
    m_summary->setText(tr("Searching…"));
    // The busy cursor stays until onSearchFinished for this same search.
    m_list->viewport()->setCursor(Qt::BusyCursor);
    return true;
}

void CShowAllDataDlg::onRowsFound(int search, const RecordBatch& batch)
{
    if (search != m_search || !m_searching)
        return; // a search that has been replaced
    // Each batch is appended as a block. The running count comes from the list itself, so it
    // includes every earlier batch of this search.
    m_list->BeginBulk(batch->rowCount());
    m_list->AppendEncodedRows(batch->runs.constData(), batch->rowEnds.data(), batch->ids.data(),
                              batch->rowCount());
    m_list->EndBulk();
    m_summary->setText(tr("Searching… %Ln reading(s) so far", nullptr, m_list->GetItemCount()));
}

void CShowAllDataDlg::onSearchFinished(int search, int rc, int rows, const QString& error)
{
    if (search != m_search || !m_searching)
        return;
    m_searching = false;
    m_list->viewport()->unsetCursor();
    if (rc != 0) {
        m_list->DeleteAllItems(); // a failed query shows the columns and no rows
        // rows is set to 0, so searchFinished reports no rows for a failed search.
        rows = 0;
        m_summary->setText(tr("The search failed: %1").arg(error));
        // The file fails silently as it always has; an empty list from a server
        // that cannot be reached would read as "no readings".
        if (isServerView() && !error.isEmpty())
            QMessageBox::warning(this, QCoreApplication::applicationName(),
                                 tr("The server could not be searched: %1").arg(error));
    } else {
        m_summary->setText(SummaryText(rows, m_searchKeyword));
    }
    // The sort is reapplied only after a successful search that has a sort column.
    if (rc == 0 && m_list->sortColumn() >= 0) {
        // The operator sorted while rows were still coming: the later ones join the order.
        m_list->SortByColumn(m_list->sortColumn(), m_list->sortOrder());
    }
    // Emitted for every finished current search, failed ones included.
    emit searchFinished(rows);
    // An export asked for while rows were still coming runs now, once, with the complete list.
    if (m_exportWhenFound) {
        m_exportWhenFound = false;
        OnExport();
    }
}

void CShowAllDataDlg::OnSearchButton()
{
    // Only the button and Enter in the field pass the keyword. Every other trigger passes an empty
    // one.
    RunSearch(m_keyword->text());
}

void CShowAllDataDlg::OnRefresh()
{
    RunSearch(QString());
}

// The pickers report their date again on Enter even when it did not change;
// only a change searches.
void CShowAllDataDlg::SetStartDate(const QDate& date)
{
    // The dates are compared as formatted text. A picker reporting the same day again gives equal
    // text, so no search starts.
    if (formatDate(date) == m_startDate)
        return;
    m_startDate = formatDate(date);
    RunSearch(QString());
}

void CShowAllDataDlg::SetEndDate(const QDate& date)
{
    if (formatDate(date) == m_endDate)
        return;
    m_endDate = formatDate(date);
    RunSearch(QString());
}

// Needs a selection, the local view and an open file. The server view gets its own explanation,
// and the other cases get "Unselected". The statistics window is modeless and deletes itself when
// closed.
void CShowAllDataDlg::OnStatistics()
{
    const QList<int> selected = m_list->SelectedRows();
    if (selected.isEmpty() || isServerView() || !m_db) {
        QMessageBox::information(this, QCoreApplication::applicationName(),
                                 isServerView()
                                     ? tr("Lot statistics are worked out from this station's file.")
                                     : tr("Unselected"));
        return;
    }
    CStatisticsDlg::SOptions options;
    for (int row : selected)
        options.ids << m_list->GetItemData(row);
    QStringList products;
    // value(0) gives an empty product when no product was found for the readings.
    SelectProductsOfReadings(m_db.get(), options.ids, &products);
    options.product = products.value(0);
    auto* statistics = new CStatisticsDlg(m_db.get(), m_layout, options, this);
    statistics->setAttribute(Qt::WA_DeleteOnClose);
    statistics->show();
}

void CShowAllDataDlg::OnDelete()
{
    // Only one delete runs at a time; the toolbar button and the Del key in the list both arrive
    // here.
    if (m_deleting)
        return;
    const QList<int> selected = m_list->SelectedRows();
    if (selected.isEmpty()) {
        QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(), tr("Unselected"),
                        QMessageBox::Ok, this);
        WidenForCaption(box); // the short text leaves no room for the caption otherwise
        box.exec();
        return;
    }
    QList<qint64> ids;
    ids.reserve(selected.size());
    QString text;
    if (selected.size() == 1) {
        const int row = selected.first();
        ids << m_list->GetItemData(row);
        text = tr("Really delete this record？\nUnrecoverable Delete after！！！");
        // A single reading is described by list columns 1 to 3, each on its own line.
        for (int c = 1; c <= 3; ++c)
            text += QLatin1Char('\n') + m_list->GetItemText(row, c);
    } else {
        text = tr("Really delete these record？\nUnrecoverable Delete after！！！");
        for (int row : selected) {
            ids << m_list->GetItemData(row);
            // ids still collects every selected reading; only the text stops growing. If
            // kConfirmListed were 10 and 25 rows were selected, the text would list 10 rows and
            // end with "… and 15 more".
            if (ids.size() > kConfirmListed)
                continue;
            text += QLatin1Char('\n') + m_list->GetItemText(row, 1) + QLatin1Char(',') +
                    m_list->GetItemText(row, 2) + QLatin1Char(',') + m_list->GetItemText(row, 3);
        }
        // The box keeps its buttons on the screen however many rows are selected.
        if (ids.size() > kConfirmListed)
            text += QLatin1Char('\n') +
                    tr("… and %Ln more", nullptr, static_cast<int>(ids.size()) - kConfirmListed);
    }
    const bool onServer = isServerView();
    QApplication::beep();
    // This station's readings are deleted with a reason, which the audit trail keeps.
    SDeleteTrace trace;
    if (onServer) {
        // Server readings get a plain confirmation with Cancel as the default. No reason is asked,
        // and the trace stays default.
        QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Ok)
            return;
    } else {
        // The local dialog offers the reasons used before, and demands one only when
        // m_requireReason is set. The kept-deleted setting travels with the reason in the trace.
        CReasonDlg box(text, earlierReasons(), m_requireReason, this, QMessageBox::Warning, false);
        box.setWindowTitle(QString());
        if (box.exec() != QDialog::Accepted)
            return;
        trace.reason = box.reason();
        trace.keep = m_keepDeleted;
    }
    if (!m_db && !onServer)
        return; // nothing to delete from; the list of a failed open is empty anyway
    // One transaction on the worker: thousands of readings go at once, and the
    // window stays responsive meanwhile.
    m_worker.cancelSearch();
    m_deleting = true;
    m_deletingOnServer = onServer;
    m_list->viewport()->setCursor(Qt::BusyCursor);
    // m_deletingOnServer remembers which side was deleted from, for onReadingsDeleted.
    m_worker.deleteReadings(ids, onServer, trace);
}

void CShowAllDataDlg::onReadingsDeleted(int rc, int count, const QString& error)
{
    // m_deleting is also cleared by closeConnection, which makes a late result land here and stop.
    if (!m_deleting)
        return; // the window has closed meanwhile
    m_deleting = false;
    m_list->viewport()->unsetCursor();
    if (rc != 0)
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("The readings could not be deleted: %1").arg(error));
    // The main window lists this station's file, which a delete on the server leaves alone.
    if (!m_deletingOnServer)
        emit localReadingsDeleted();
    // The search reruns and readingsDeleted is emitted even after a failure, with whatever count
    // the worker reported.
    RunSearch(QString());
    emit readingsDeleted(count);
}

void CShowAllDataDlg::onSourceChanged()
{
    // The station filter is enabled only for the server view. The station list is asked for
    // asynchronously, and the search starts at once without waiting for it.
    const bool server = isServerView();
    m_station->setEnabled(server);
    if (server)
        m_worker.listStations();
    RunSearch(QString());
}

void CShowAllDataDlg::onStationsListed(const QStringList& stations, const QString& error)
{
    if (!error.isEmpty())
        return; // the search says why the server cannot be used
    // The station chosen stays chosen; the list around it follows the server.
    const QString chosen = m_station->currentIndex() > 0 ? m_station->currentText() : QString();
    // Blocking the combo's signals keeps the removals and the new index from each starting a
    // search through currentIndexChanged.
    const QSignalBlocker quiet(m_station);
    while (m_station->count() > 1)
        m_station->removeItem(1);
    m_station->addItems(stations);
    // A chosen station the server no longer lists is kept, at the end. For example, with "B"
    // chosen and the server listing A and C, the items are Every, A, C, B, and index 3 is
    // selected.
    if (!chosen.isEmpty() && !stations.contains(chosen))
        m_station->addItem(chosen);
    int index = 0; // every station; a station may be called so too
    // The match is searched from index 1, so a station named like the first item still selects its
    // own entry; the last match wins.
    for (int i = 1; i < m_station->count() && !chosen.isEmpty(); ++i)
        if (m_station->itemText(i) == chosen)
            index = i;
    m_station->setCurrentIndex(index);
}

void CShowAllDataDlg::OnExport()
{
    // The list is written as it stands once the search has brought all its rows.
    if (m_searching) {
        m_exportWhenFound = true;
        return;
    }
    // The list's columns are the ones the last search made.
    CListTableSource source(*m_list, m_columns.numberColumns);
    // This station's readings end with their last seal.
    if (!isServerView())
        source.setFooter(SealFooter(m_lastSealId, m_lastSeal));
    // The export title is built from the current text date range.
    ExportListToExcel(this, source, ExportTitle(m_startDate, m_endDate));
}

void CShowAllDataDlg::placeAdvertBand()
{
    // The band must start right of the Exit button plus one separator. For example, if Exit ended
    // at 290 and the separator were 6 wide, the shift would be 290 + 6 - 275 = 21. A button ending
    // before the band's own left edge gives 0.
    const int shift =
        std::max(0, m_toolbar->ButtonEnd(Cmd::kExit) + CToolBarEx::SeparatorWidth - kAdvertLeft);
    if (shift == m_advertShift || !m_advert)
        return;
    if (m_advert->browser()) {
        // Only the difference from the shift already applied moves the band's left edge.
        // m_advertShift holds the total shift applied so far.
        m_anchors.ShiftLeftEdge(m_advert->browser(), shift - m_advertShift);
        m_anchors.Resize(width(), height());
    }
    m_advertShift = shift;
}

void CShowAllDataDlg::onCommand(int id)
{
    // Toolbar and drop-down menu commands arrive here by id; any other id is ignored.
    switch (id) {
    case Cmd::kExport:
        OnExport();
        break;
    case Cmd::kDelete:
        OnDelete();
        break;
    case Cmd::kRefresh:
        OnRefresh();
        break;
    case Cmd::kExit:
        reject();
        break;
    case Cmd::kVerify:
        OnVerify();
        break;
    case Cmd::kHistory:
        OnHistory();
        break;
    default:
        break;
    }
}

// The order matters: the worker is told to close and waited for before the connection is taken
// from it and closed. Clearing the four flags makes every later worker result fail its handler's
// guard.
void CShowAllDataDlg::closeConnection()
{
    // The worker lets go of the connection first: a search stops at once, a delete ends.
    m_worker.closing();
    m_worker.wait();
    m_worker.setConnection(nullptr);
    m_searching = m_deleting = m_correcting = m_checking = false;
    DbClose(m_db);
}

void CShowAllDataDlg::done(int result)
{
    // The geometry is saved before the connection closes, and only when a store was passed.
    if (m_store)
        SaveWindowGeometry(*m_store, kWindowName, saveGeometry());
    closeConnection();
    QDialog::done(result);
}

void CShowAllDataDlg::keyPressEvent(QKeyEvent* e)
{
    // Enter never closes the window or presses a button: it searches in the
    // keyword field (through the field's own signal) and does nothing elsewhere.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    // Other keys keep QDialog's handling, so Escape still rejects the window.
    QDialog::keyPressEvent(e);
}

bool CShowAllDataDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Delete deletes; Delete with a modifier goes on to the list.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            OnDelete();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CShowAllDataDlg::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The anchors lay out the controls again from the new size, after the base handler.
    m_anchors.Resize(width(), height());
}

// Maps a list column to the name of the field that may be corrected. Column 0, columns beyond the
// result columns, and columns that are neither a user parameter nor the remark give an empty
// string. For example, a column showing ColUserVar1 + 2 gives "UserVar3".
QString CShowAllDataDlg::correctableColumn(int listColumn) const
{
    if (listColumn < 1 || static_cast<size_t>(listColumn) > m_columns.resultColumns.size())
        return {};
    const int result = m_columns.resultColumns[static_cast<size_t>(listColumn - 1)];
    if (result >= ColUserVar1 && result < ColUserVar1 + kUserParamCount)
        return QStringLiteral("UserVar%1").arg(result - ColUserVar1 + 1);
    if (result == ColRemark)
        return QStringLiteral("remark");
    return {};
}

// The reverse direction for captions: a user parameter shows its name from the layout, or the
// field name itself when that name is empty.
QString CShowAllDataDlg::columnCaption(const QString& column) const
{
    for (int p = 0; p < kUserParamCount; ++p)
        if (column == QStringLiteral("UserVar%1").arg(p + 1))
            return m_layout.userName[p].isEmpty() ? column : m_layout.userName[p];
    if (column == QLatin1String("remark"))
        return RemarkHeading();
    return column;
}

QStringList CShowAllDataDlg::earlierReasons() const
{
    // A connection of its own for a moment: the browser's belongs to its worker.
    QStringList reasons;
    // Without an open file the list of reasons is empty. A new read-only connection is opened on
    // each call.
    if (m_db) {
        DbConnection db = DbOpenReadOnly(QStringLiteral("Tarelog.db"), m_db->legacyCodePage());
        SelectEarlierReasons(db.get(), &reasons);
    }
    return reasons;
}

// Gives every correctable column an editor for all its rows: the remark gets a one-line field, and
// each parameter an editable combo of its earlier values. An existing editor is replaced, so the
// repeated calls after each search and each values list do not pile editors up.
void CShowAllDataDlg::addCorrectionEditors()
{
    if (!m_db)
        return;
    for (int c = 1; c < m_list->GetHeaderItemCount(); ++c) {
        const QString column = correctableColumn(c);
        if (column.isEmpty())
            continue;
        SEditCtrl editor;
        editor.row = SEditCtrl::kAnyRow;
        editor.column = c;
        if (column == QLatin1String("remark")) {
            editor.kind = SEditCtrl::SingleLineEdit;
        } else {
            // The values the parameter had before, to choose from; free text allowed.
            // ("$" separates the choices: a value holding one is typed, not chosen.)
            editor.kind = SEditCtrl::EditableCombo;
            QStringList choices;
            // The last character of the field name picks the values: "UserVar2" reads index 1.
            // value() gives an empty list until the values have arrived.
            for (const QString& v : m_parameterValues.value(column.right(1).toInt() - 1))
                if (!v.contains(QLatin1Char('$')))
                    choices << v;
            editor.choices = choices.join(QLatin1Char('$'));
        }
        if (!m_list->ReplaceEditor(editor))
            m_list->AddEditor(editor);
    }
}

// Called after the list already shows the new text. The text from before the edit comes from
// editStartText. Without a reason, or while another correction is pending, the old text is put
// back.
void CShowAllDataDlg::onCellEdited(int row, int column)
{
    const QString field = correctableColumn(column);
    if (field.isEmpty() || isServerView() || !m_db)
        return;
    const qint64 id = m_list->GetItemData(row);
    const QString before = m_list->editStartText();
    const QString after = m_list->GetItemText(row, column);
    if (m_correcting) {
        // One correction at a time: this one is put back.
        m_list->SetItemText(row, column, before);
        return;
    }
    CReasonDlg box(tr("Correct %1 of reading %2\nfrom “%3”\nto “%4”?")
                       .arg(columnCaption(field))
                       .arg(id)
                       .arg(before, after),
                   earlierReasons(), true, this);
    box.setWindowTitle(tr("Correct a reading"));
    if (box.exec() != QDialog::Accepted) {
        // Without a reason nothing changes.
        for (int r = 0; r < m_list->GetItemCount(); ++r)
            if (m_list->GetItemData(r) == id)
                m_list->SetItemText(r, column, before);
        return;
    }
    // The reading, column and old text are kept so onReadingCorrected can undo the edit if the
    // worker fails.
    m_correcting = true;
    m_correctedId = id;
    m_correctedColumn = column;
    m_correctedBefore = before;
    m_worker.correctReading(id, field, after, box.reason());
}

void CShowAllDataDlg::onReadingCorrected(int rc, qint64 id, const QString& column, const QString& error)
{
    if (!m_correcting)
        return; // the window has closed meanwhile
    m_correcting = false;
    if (rc != 0) {
        // On failure the stored column and old text are put back in every row of the reading. The
        // warning shows the worker's error, or the return code when the error is empty.
        for (int r = 0; r < m_list->GetItemCount(); ++r)
            if (m_list->GetItemData(r) == id)
                m_list->SetItemText(r, m_correctedColumn, m_correctedBefore);
        QMessageBox::warning(
            this, QCoreApplication::applicationName(),
            tr("The reading could not be corrected: %1").arg(error.isEmpty() ? QString::number(rc) : error));
        emit readingCorrected(false);
        return;
    }
    // The mark and its tip come with the file's marks, read again; a new value joins the choices.
    if (column.startsWith(QLatin1String("UserVar")))
        m_worker.listParameterValues();
    QList<SAuditEntry> history;
    // The marks are read again synchronously on a connection of their own. They are passed with
    // the current m_search, so onMarksFound accepts them.
    DbConnection db = DbOpenReadOnly(QStringLiteral("Tarelog.db"), m_db->legacyCodePage());
    if (SelectReadingMarks(db.get(), &history) == 0)
        onMarksFound(m_search, history);
    emit readingCorrected(true);
}

// Rebuilds every cell note from the audit marks. A deleted mark colors the row and puts its note
// on column 0. A correction adds a line to the note of the cell whose column shows the corrected
// field, and the lines of one cell follow the order of the marks.
void CShowAllDataDlg::onMarksFound(int search, const QList<SAuditEntry>& marks)
{
    if (search != m_search)
        return;
    m_list->ClearCellNotes();
    bool anyDeleted = false;
    // Per reading and column: the value first stored and the corrections since.
    QHash<QPair<qint64, int>, QStringList> notes;
    QHash<QPair<qint64, int>, QString> firstStored;
    for (const SAuditEntry& e : marks) {
        // Keeps the first 19 characters of the timestamp, date and time to the second, with the T
        // separator turned into a space.
        const QString when = e.at.left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
        if (e.action == QLatin1String(kAuditMarkedDeleted)) {
            anyDeleted = true;
            m_list->SetRowColors(static_cast<int>(e.readingId), kDeletedText, kDeletedBackground);
            m_list->SetCellNote(e.readingId, 0,
                                e.reason.isEmpty()
                                    ? tr("Deleted by %1 on %2").arg(CHistoryDlg::Who(e), when)
                                    : tr("Deleted by %1 on %2: %3").arg(CHistoryDlg::Who(e), when, e.reason));
            continue;
        }
        for (int c = 1; c < m_list->GetHeaderItemCount(); ++c) {
            if (correctableColumn(c) != e.field)
                continue;
            const QPair<qint64, int> key{e.readingId, c};
            if (!firstStored.contains(key))
                firstStored.insert(key, e.oldValue);
            notes[key] << tr("Corrected by %1 on %2 from “%3”: %4")
                              .arg(CHistoryDlg::Who(e), when, e.oldValue, e.reason);
        }
    }
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        m_list->SetCellNote(it.key().first, it.key().second, it.value().join(QLatin1Char('\n')));
    // The check box appears once any deleted mark is found, even when keeping deleted readings is
    // off.
    if (anyDeleted && !m_showDeleted->isVisible())
        m_showDeleted->setVisible(true);
}

void CShowAllDataDlg::OnHistory()
{
    const QList<int> selected = m_list->SelectedRows();
    // Needs exactly one selected reading in the local view with an open file.
    if (selected.size() != 1 || isServerView() || !m_db) {
        QMessageBox::information(this, QCoreApplication::applicationName(),
                                 tr("Select one reading of this station to see its history."));
        return;
    }
    const qint64 id = m_list->GetItemData(selected.first());
    DbConnection db = DbOpenReadOnly(QStringLiteral("Tarelog.db"), m_db->legacyCodePage());
    QList<SAuditEntry> entries;
    SelectReadingHistory(db.get(), id, &entries);
    CCellTable cells;
    int rows = 0;
    // The saved-at time is read by id; when no row comes back, the history shows an empty time.
    DbGetTable(db.get(), QStringLiteral("select AddTime from SaveData where ID=?"), cells, &rows, nullptr,
               {QString::number(id)});
    QHash<QString, QString> captions;
    for (const QString& column : {QStringLiteral("UserVar1"), QStringLiteral("UserVar2"),
                                  QStringLiteral("UserVar3"), QStringLiteral("remark")})
        captions.insert(column, columnCaption(column));
    CHistoryDlg dlg(id, rows > 0 ? cells.cell(0, 0) : QString(), SelectReadingSeal(db.get(), id), entries,
                    captions, this);
    // The read-only connection is released before the modal history window opens, so it is not
    // held while the window is shown.
    db.reset();
    dlg.exec();
}

void CShowAllDataDlg::OnVerify()
{
    // A check already running, or no open file, makes this do nothing.
    if (!m_db || m_checking)
        return;
    m_checking = true;
    setCursor(Qt::BusyCursor);
    // The summary is replaced while the check runs; onIntegrityChecked rebuilds it from the list's
    // count and the last keyword.
    m_summary->setText(tr("Checking the seals…"));
    m_worker.checkIntegrity();
}

// An intact file gets an information box. Otherwise a warning shows the summary and at most 12
// finding lines, with the full list in the details. For example, 20 findings show 12 lines and "…
// and 8 more". The report is emitted in both cases.
void CShowAllDataDlg::onIntegrityChecked(const SIntegrityReport& report)
{
    if (!m_checking)
        return;
    m_checking = false;
    unsetCursor();
    m_summary->setText(SummaryText(m_list->GetItemCount(), m_searchKeyword));
    const QString summary = IntegritySummary(report);
    if (report.intact()) {
        QMessageBox::information(this, QCoreApplication::applicationName(),
                                 tr("No reading was changed, removed or added outside Tarelog.") +
                                     QStringLiteral("\n") + summary);
    } else {
        const QStringList lines = IntegrityFindingLines(report);
        constexpr int kShown = 12;
        QString text = summary;
        if (!lines.isEmpty())
            text += QStringLiteral("\n\n") + lines.mid(0, kShown).join(QLatin1Char('\n'));
        if (lines.size() > kShown)
            text += QLatin1Char('\n') + tr("… and %n more", nullptr, static_cast<int>(lines.size()) - kShown);
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                        this);
        if (!lines.isEmpty())
            box.setDetailedText(lines.join(QLatin1Char('\n')));
        box.exec();
    }
    emit integrityChecked(report);
}
