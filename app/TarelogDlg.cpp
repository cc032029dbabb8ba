// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TarelogDlg.h"

#include "advert/AdvertFiles.h"
#include "advert/AdvertPanel.h"
#include "advert/AdvertProbeThread.h"
#include "advert/WebBrowser2.h"
#include "app/AboutDlg.h"
#include "app/CommandIds.h"
#include "app/OutboxStatus.h"
#include "app/ServerStatus.h"
#include "app/StatusLine.h"
#include "app/TarelogApp.h"
#include "controls/ComboBoxMy.h"
#include "controls/DialogUnits.h"
#include "controls/MFCListCtrlEx.h"
#include "controls/RHTipWnd.h"
#include "controls/ToolBarEx.h"
#include "integrity/SealProgress.h"
#include "integrity/SettingChanges.h"
#include "outbox/MqttWay.h"
#include "outbox/WebhookWay.h"
#include "quality/LiveCheckPanel.h"
#include "quality/ProductsDlg.h"
#include "quality/StatisticsDlg.h"
#include "records/RecordColumns.h"
#include "records/ShowAllDataDlg.h"
#include "serial/ConnectDlg.h"
#include "serial/PortMap.h"
#include "serial/PortOpenError.h"
#include "serial/RequestCommand.h"
#include "serial/SerialException.h"
#include "settings/ColumnWidthMemory.h"
#include "settings/IntegrationSetDlg.h"
#include "settings/Language.h"
#include "settings/PrintoutPane.h"
#include "settings/ServerSetDlg.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "settings/TarelogSetDlg.h"
#include "store/AuditTrail.h"
#include "store/Products.h"
#include "store/Readings.h"
#include "store/Seals.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTipTimeoutMs = 800;
// The names the window and its list are remembered by in the settings.
const QString kWindowName = QStringLiteral("MainWindow");
const QString kListName = QStringLiteral("Main");
constexpr int kStoreTipTimeoutMs = 5000;
constexpr int kReasonTipTimeoutMs = 4000; // a tip with a reason in it stays long enough to be read
constexpr int kSlotColumnWidth = 80;
constexpr int kSavedAtColumnWidth = 120; // "YYYY-MM-DD hh:mm:ss"
constexpr int kIdColumnWidth = 35;
constexpr int kIntegerSortKind = 1;
constexpr qint64 kLiveIntervalMs = 100; // the live read-out changes at most this often

// The window's template size and the list's place in it, in dialog units.
constexpr int kTemplateWidth = 391;
constexpr int kTemplateHeight = 259;
constexpr QRect kListRect(0, 16, 391, 242);
constexpr int kAdvertLeft = 290;
constexpr int kMinimumWidth = 450;

// One line for a reading that is lost, so that the operator can type it in again.
QString ReadingAsText(const SReading& reading)
{
    QStringList parts{reading.addTime};
    for (const QString& v : reading.lineValue)
        parts << v;
    for (int k = 1; k <= kUserParamCount; ++k)
        parts << reading.userVar[static_cast<size_t>(k)];
    while (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    return parts.join(QStringLiteral(" | "));
}

} // namespace

CTarelogDlg::CTarelogDlg(CSettingsStore& store, const SOptions& options, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_options(options)
    , m_decoder(m_layout, m_reading, options.scaleCodePage)
    , m_committer(m_decoder)
    , m_requester(m_decoder, [this](const QByteArray& bytes) { return m_port.Write(bytes); })
{
    setObjectName(QStringLiteral("TarelogDlg"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_port.SetPortMapStore(&m_store);
    m_committer.setPrintoutHistory(&m_printouts);
    // A reading ends once the line has carried no byte for its burst end, also
    // bytes the reader still holds; a request waits for the same silence.
    m_committer.setLineActivity([this] { return m_port.LineActivity(); });
    m_requester.setLineActivity([this] { return m_port.LineActivity(); });
    // The capture side ends and stores readings on its own thread; the window shows them.
    connect(&m_committer, &CReadingCommitter::readingEnded, this, &CTarelogDlg::onReadingEnded);
    connect(&m_committer, &CReadingCommitter::readingStored, this, &CTarelogDlg::onReadingStored);
    connect(&m_committer, &CReadingCommitter::readingLost, this, [this] { ++m_settled; });
    connect(&m_committer, &CReadingCommitter::readingRefused, this, &CTarelogDlg::onReadingRefused);
    connect(&m_committer, &CReadingCommitter::storeStateChanged, this, &CTarelogDlg::onStoreStateChanged);
    // A stored reading goes on to the server at once, whatever the window's thread is doing.
    connect(&m_committer, &CReadingCommitter::readingStored, &m_forwarder, &CServerForwarder::nudge,
            Qt::DirectConnection);
    connect(&m_forwarder, &CServerForwarder::stateChanged, this, &CTarelogDlg::onServerStateChanged);
    // And on to the ways out and the local web page, at once as well.
    connect(
        &m_committer, &CReadingCommitter::readingStored, this,
        [this](qint64 id, const SReading&) {
            m_outbox.nudge();
            m_web.readingStored(id);
        },
        Qt::DirectConnection);
    connect(&m_outbox, &COutbox::stateChanged, this, [this](const QList<COutbox::SWayState>& states) {
        m_wayStates = states;
        showWays();
    });
    m_port.SetStateCallback(&CTarelogDlg::OnPortState, this);
    setUp();
}

CTarelogDlg::~CTarelogDlg()
{
    // Destruction also closes a port that is still open, and stops the probe.
    runCloseSequence();
    if (m_probe)
        m_probe->Stop();
}

void CTarelogDlg::setUp()
{
    // 1-2. Caption, icon and the about command.
    m_caption = tr("Tarelog - scale data logger - www.tarelog.example");
    setWindowTitle(m_caption);
    setWindowIcon(CTarelogApp::AppIcon());
    // The about command, where a window menu would hold it: the window's context menu and F1.
    auto* about = new QAction(tr("AboutTarelog(&A)..."), this);
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, &CTarelogDlg::OnAbout);
    addAction(about);
    // Readings the database refused are tried again once the operator has mended the cause.
    m_retryAction = new QAction(tr("Try again to store the refused readings"), this);
    m_retryAction->setVisible(false);
    connect(m_retryAction, &QAction::triggered, this, &CTarelogDlg::RetryRefusedReadings);
    addAction(m_retryAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    m_newDay.setSingleShot(true);
    connect(&m_newDay, &QTimer::timeout, this, &CTarelogDlg::onNewDayTimer);
    // F9 asks the scale for its weight, wherever the focus is in the window.
    auto* request = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(request, &QShortcut::activated, this, &CTarelogDlg::OnRequest);

    const CDialogUnits du(font());
    resize(du.x(kTemplateWidth), du.y(kTemplateHeight));
    m_list = new CMFCListCtrlEx(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setGeometry(du.rect(kListRect.x(), kListRect.y(), kListRect.width(), kListRect.height()));
    m_columnWidths = new CColumnWidthMemory(*m_list, &m_store, kListName);
    m_tip = new CRHTipWnd(this);

    // 3. Settings: the port choice and the printout's layout.
    const SStoredSetup setup = LoadSetup(m_store);
    m_portIndex = setup.portIndex;
    m_baudIndex = setup.baudIndex;
    m_line = setup.line;
    m_layout = setup.layout; // learned labels included; nothing decodes yet
    m_server = m_options.server ? *m_options.server : LoadServerSettings(m_store);

    // 4. The operator parameter row, and below it the live read-out of a scale that streams.
    createParameterRow();
    createLiveReadout();
    // 5. The advert panel's local files, in the working directory.
    PrepareAdvertFiles();
    // 6. The toolbar; everything made so far moves below it.
    createToolbar();
    m_request = LoadRequestSetting(m_store);
    applyRequest();
    // The status line, below the list; the window grows by its height.
    m_status = new CStatusLine(this);
    connect(m_status, &CStatusLine::retryRequested, this, &CTarelogDlg::RetryRefusedReadings);
    m_status->setGeometry(0, m_list->geometry().bottom() + 1, width(), m_status->height());
    resize(width(), height() + m_status->height());
    showPort();
    // 7. The advert band. It never holds back the rest of the set-up.
    m_advert = std::make_unique<CAdvertPanel>(this, CAdvertPanel::BandRect(this, kAdvertLeft + m_advertShift),
                                              AdvertUrl(m_store));
    m_advert->Start();
    if (m_options.startAdvertProbe) {
        m_probe = std::make_unique<CAdvertProbeThread>(AdvertUrl(m_store));
        m_probe->start();
    }
    // 8-10. The database, the columns and today's rows. The capture side gets a
    // connection of its own to the same file.
    openDatabase();
    // What an earlier run could not store is stored first, from the journal beside the file.
    m_committer.start(m_db ? DbOpen(QStringLiteral("Tarelog.db"), m_db->legacyCodePage()) : DbConnection(),
                      QStringLiteral("Tarelog.db"));
    // What the file holds goes on to the server, when there is one.
    startForwarder();
    startIntegration();
    BuildColumns();
    FillTodayList();
    // 11. Anchors.
    m_anchors.Init(this);
    m_anchors.AddControl(m_toolbar, 0, 0, 100, 0);
    if (m_advert->browser())
        m_anchors.AddControl(m_advert->browser(), 0, 0, 100, 0);
    for (int k = 0; k < kUserParamCount; ++k) {
        m_anchors.AddControl(m_paramLabels[k], 33 * k, 0, 16, 0);
        m_anchors.AddControl(m_paramFields[k], 33 * k + 16, 0, 16, 0);
    }
    m_anchors.AddControl(m_livePanel, 0, 0, 100, 0);
    m_anchors.AddControl(m_list, 0, 0, 100, 100);
    m_anchors.AddControl(m_status, 0, 100, 100, 0);
    m_capture = LoadCaptureSetting(m_store);
    applyCapture();
    // 12. Filling control: the product chosen last, checked at each reading.
    createLiveCheck();
    m_lotParameter = m_store.GetProfileInt(Keys::kSection, Keys::kLotParameter, 0);
    const QString storedProduct = m_store.GetProfileString(Keys::kSection, Keys::kProduct);
    if (!storedProduct.isEmpty() && !ChooseProduct(storedProduct))
        std::fprintf(stderr, "tarelog: the product \"%s\" is not in Tarelog.db; readings are not checked\n",
                     qPrintable(storedProduct));
    setMinimumWidth(kMinimumWidth);
    // Tab goes in reading order: the toolbar's buttons, the parameter fields, the list.
    QList<QWidget*> order;
    for (int item = 0; item < m_toolbar->itemCount(); ++item)
        if (m_toolbar->itemKind(item) == CToolBarEx::ItemButton)
            order << m_toolbar->itemWidget(item);
    for (CComboBoxMy* field : m_paramFields)
        order << field;
    order << m_list;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Where the operator left the window last time.
    if (const QByteArray geometry = StoredWindowGeometry(m_store, kWindowName); !geometry.isEmpty())
        restoreGeometry(geometry);
}

void CTarelogDlg::createParameterRow()
{
    const int w = width();
    const int l = 0;
    for (int k = 0; k < kUserParamCount; ++k) {
        const int labelLeft = l + (k * w) / 3;
        const int labelRight = l + (w / 3) * k + (3 * w) / 21;
        const int fieldRight = l + ((k + 1) * w) / 3;
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("paramLabel%1").arg(k));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(labelLeft, 2, labelRight - labelLeft, 20);
        label->setContentsMargins(0, 0, 4, 0);
        auto* field = new CComboBoxMy(this);
        field->setObjectName(QStringLiteral("paramField%1").arg(k));
        field->setEditable(true);
        field->setInsertPolicy(QComboBox::NoInsert);
        // Earlier values are offered in a list under the field; the text stays what
        // the operator typed unless an entry is picked.
        field->completer()->setCompletionMode(QCompleter::PopupCompletion);
        field->setGeometry(labelRight, 2, fieldRight - labelRight, 20);
        field->setVisible(!m_layout.userName[k].isEmpty());
        // A reading takes what the field holds at the moment its burst ends, even
        // when the window is busy then; the capture side keeps a copy.
        connect(field, &QComboBox::editTextChanged, this,
                [this, k](const QString& text) { m_decoder.setOperatorParameter(k, text); });
        // Enter in a parameter field keeps the text and ends nothing.
        m_paramLabels[k] = label;
        m_paramFields[k] = field;
    }
}

void CTarelogDlg::createLiveReadout()
{
    m_livePanel = new QFrame(this);
    m_livePanel->setObjectName(QStringLiteral("liveReadout"));
    auto* row = new QHBoxLayout(m_livePanel);
    row->setContentsMargins(8, 0, 8, 0);
    m_liveWeight = new QLabel(QStringLiteral("—"), m_livePanel);
    m_liveWeight->setObjectName(QStringLiteral("liveWeight"));
    QFont big = m_liveWeight->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    m_liveWeight->setFont(big);
    m_liveWeight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_liveState = new QLabel(m_livePanel);
    m_liveState->setObjectName(QStringLiteral("liveState"));
    QFont state = m_liveState->font();
    state.setPointSizeF(state.pointSizeF() * 1.4);
    m_liveState->setFont(state);
    row->addStretch(1);
    row->addWidget(m_liveWeight);
    row->addSpacing(12);
    row->addWidget(m_liveState);
    row->addStretch(1);
    const int h = QFontMetrics(big).height() + 8;
    const CDialogUnits du(font());
    m_livePanel->setGeometry(0, du.y(kListRect.y()), width(), h);
    m_livePanel->setVisible(false);
    m_liveTimer.setSingleShot(true);
    connect(&m_liveTimer, &QTimer::timeout, this, &CTarelogDlg::showLiveSample);
    m_liveShown.start();
}

void CTarelogDlg::applyCapture()
{
    const bool stable = m_capture.stableLoad();
    m_decoder.setStableLoad(stable, m_capture.stable);
    // A streaming scale sends a line at a time without pauses: each goes on at once.
    m_port.SetDeliverLines(stable);
    m_printouts.setMaxBursts(stable ? CPrintoutPane::kSamplesShown : CPrintoutHistory::kMaxBursts);
    const int shift = stable ? m_livePanel->height() : 0;
    if (shift != m_liveShift) {
        m_anchors.ShiftTopEdge(m_list, shift - m_liveShift);
        m_list->setGeometry(m_list->x(), m_list->y() + shift - m_liveShift, m_list->width(),
                            m_list->height() - (shift - m_liveShift));
        m_liveShift = shift;
        m_anchors.Resize(width(), height());
    }
    m_livePanel->setVisible(stable);
    placeLiveCheck();
    showLiveSample();
}

void CTarelogDlg::sampleArrived()
{
    // On the reader thread, up to fifty times a second: the window looks when
    // it is free, once however many came meanwhile, and at most ten times a
    // second (a read-out changing faster is not read by anyone).
    if (!m_liveQueued.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_liveTimer.isActive())
                    m_liveTimer.start(std::max<qint64>(0, kLiveIntervalMs - m_liveShown.elapsed()));
            },
            Qt::QueuedConnection);
}

void CTarelogDlg::showLiveSample()
{
    m_liveQueued.store(false);
    m_liveShown.start();
    const CScaleDecoder::SLiveSample sample = m_decoder.liveSample();
    m_liveWeight->setText(sample.serial == 0 ? QStringLiteral("—") : sample.text);
    QString state;
    QColor colour;
    switch (sample.state) {
    case ELoadState::None:
        state = tr("No sample yet");
        break;
    case ELoadState::Motion:
        state = tr("Motion");
        colour = QColor(0xB0, 0x60, 0x00);
        break;
    case ELoadState::Stable:
        state = tr("Stable");
        colour = QColor(0x00, 0x60, 0xA0);
        break;
    case ELoadState::Taken:
        state = tr("Taken");
        colour = QColor(0x00, 0x80, 0x20);
        break;
    }
    if (m_web.isRunning() && sample.serial != 0)
        m_web.liveWeight(sample.text, state);
    if (m_liveState->text() == state)
        return;
    m_liveState->setText(state);
    QPalette palette = this->palette();
    if (colour.isValid())
        palette.setColor(QPalette::WindowText, colour);
    m_liveState->setPalette(palette);
}

QString CTarelogDlg::liveWeightText() const
{
    return m_liveWeight->text();
}

QString CTarelogDlg::liveStateText() const
{
    return m_liveState->text();
}

void CTarelogDlg::createToolbar()
{
    m_toolbarImages = CTarelogApp::MainToolbarImages();
    m_toolbar = new CToolBarEx(this);
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->SetImageList(m_toolbarImages);
    m_toolbar->AddButton(Cmd::kConnect, SToolButton::Plain, 0, tr("Connect"));
    m_toolbar->AddButton(Cmd::kSettings, SToolButton::Plain, 1, tr("Settings"));
    m_toolbar->AddButton(Cmd::kRecords, SToolButton::Plain, 2, tr("Records"));
    m_toolbar->AddButton(Cmd::kLanguageMenu, SToolButton::DropDown, 4, tr("Language"));
    QMenu languages;
    // The language names stand in their own script in every language.
    const std::array<std::pair<QString, int>, 3> choices{{{QStringLiteral("简体中文"), Cmd::kLangSimplified},
                                                          {QStringLiteral("繁体中文"), Cmd::kLangTraditional},
                                                          {QStringLiteral("English"), Cmd::kLangEnglish}}};
    const std::array<int, 3> languageOf{LangSimplifiedChinese, LangTraditionalChinese, LangEnglish};
    for (size_t i = 0; i < choices.size(); ++i) {
        QAction* action = languages.addAction(choices[i].first);
        action->setData(choices[i].second);
        // The language in use is marked.
        action->setCheckable(true);
        action->setChecked(languageOf[i] == m_options.language);
    }
    m_toolbar->AttachDropDownMenu(languages);
    // Shown only while a request command is set.
    m_toolbar->AddButton(Cmd::kRequest, SToolButton::Plain, 3, tr("Weigh"));
    m_toolbar->SetButtonTip(Cmd::kRequest, tr("Ask the scale for its weight (F9)"));
    // Alt + a letter presses each button, in every language.
    m_toolbar->SetButtonKey(Cmd::kConnect, 'C');
    m_toolbar->SetButtonKey(Cmd::kSettings, 'S');
    m_toolbar->SetButtonKey(Cmd::kRecords, 'R');
    m_toolbar->SetButtonKey(Cmd::kLanguageMenu, 'L');
    m_toolbar->SetButtonKey(Cmd::kRequest, 'W');
    m_toolbar->ApplyButtons();
    connect(m_toolbar, &CToolBarEx::commandTriggered, this, &CTarelogDlg::onCommand);
    // Buttons widen once their font is settled: the advert band keeps clear of them.
    connect(m_toolbar, &CToolBarEx::buttonsResized, this, [this] {
        if (m_advert)
            placeAdvertBand();
    });

    const int height = m_toolbar->sizeHint().height();
    // Lay out the bars: every child made so far moves below the toolbar, and the
    // window grows by the toolbar's height.
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        if (child != m_toolbar && !child->isWindow())
            child->move(child->x(), child->y() + height);
    m_toolbar->setGeometry(0, 0, width(), height);
    resize(width(), this->height() + height);
    // The tip is a top-level window and stays where it is.
}

void CTarelogDlg::openDatabase()
{
    m_db =
        DbOpen(QStringLiteral("Tarelog.db"), CodePageForLanguage(static_cast<ELanguage>(m_options.language)));
    if (!m_db) {
        QMessageBox::warning(this, QCoreApplication::applicationName(), QStringLiteral("不能创建数据库"));
        return;
    }
    if (CreateReadingsTable(m_db.get()) != 0) {
        QMessageBox::warning(this, QCoreApplication::applicationName(), QStringLiteral("不能创建表"));
        DbClose(m_db);
        return;
    }
    // An existing file that cannot be written would lose every weighing without a word.
    if (!DbIsWritable(m_db.get(), QStringLiteral("Tarelog.db"))) {
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("Tarelog.db cannot be written here, so weighings will not be stored. "
                                "Start Tarelog in a folder you may write to."));
        return;
    }
    // The readings of a file from before seals are sealed once, now, so every
    // reading is covered from here on; the audit trail notes it.
    if (!IsSealed(m_db.get())) {
        // A file that takes no reading at all says so when one is refused.
        if (const int rc = SealOlderReadingsShown(this, QStringLiteral("Tarelog.db"), m_db->legacyCodePage());
            rc != 0 && DbIsPassingFailure(rc))
            QMessageBox::warning(this, QCoreApplication::applicationName(),
                                 tr("The readings stored before could not be sealed now (error %1); "
                                    "Tarelog tries again when it stores the next reading.")
                                     .arg(rc));
    }
}

void CTarelogDlg::BuildColumns()
{
    const SLineLayout layout = m_decoder.layoutSnapshot();
    m_list->RemoveSortMark();
    m_list->DeleteAllItems();
    while (m_list->GetHeaderItemCount() > 0)
        m_list->DeleteColumn(0);
    m_list->InsertColumn(0, tr("Id"), kIdColumnWidth);
    for (int k = 0; k < layout.shownSlots(); ++k) {
        m_slotCaptions[k] = layout.caption(k);
        m_list->InsertColumn(k + 1, m_slotCaptions[k], kSlotColumnWidth);
    }
    for (int k = 0; k < kUserParamCount; ++k) {
        const QString& name = layout.userName[k];
        m_paramLabels[k]->setText(name);
        m_paramFields[k]->setVisible(!name.isEmpty());
        if (name.isEmpty())
            continue;
        CCellTable cells;
        int rows = 0;
        if (SelectParameterValues(m_db.get(), k + 1, cells, &rows) != 0)
            return; // the later parameters get no column and no refill
        m_paramFields[k]->clear();
        for (int r = 0; r < rows; ++r) {
            const QString value = cells.cell(r, 0);
            if (!value.isEmpty())
                m_paramFields[k]->addItem(value);
        }
        m_paramFields[k]->setCurrentIndex(-1);
        m_paramFields[k]->setEditText(QString());
        m_list->InsertColumn(m_list->GetHeaderItemCount(), name, kSlotColumnWidth);
    }
    if (layout.showFilling)
        for (const QString& heading : FillingHeadings())
            m_list->InsertColumn(m_list->GetHeaderItemCount(), heading, kSlotColumnWidth);
    if (layout.showSavedAt)
        m_list->InsertColumn(m_list->GetHeaderItemCount(), SavedAtHeading(), kSavedAtColumnWidth,
                             QString::fromUtf16(kTimestampSample));
    m_list->SetColumnType(0, kIntegerSortKind);
    m_columnWidths->restore();
}

QDateTime CTarelogDlg::localNow() const
{
    return m_options.now ? m_options.now() : QDateTime::currentDateTime();
}

void CTarelogDlg::FillTodayList()
{
    m_listDay = localNow().date();
    armNewDay();
    m_rowCount = 0;
    m_list->RemoveSortMark();
    m_list->DeleteAllItems();
    CCellTable cells;
    int rows = 0;
    if (SelectTodayReadings(m_db.get(), cells, &rows, m_listDay) != 0) {
        m_status->SetReadingsToday(0, QString());
        return;
    }
    const SLineLayout layout = m_decoder.layoutSnapshot();
    m_lastShownId = 0;
    for (int r = 0; r < rows; ++r) {
        m_lastShownId =
            std::max(m_lastShownId, cells.utf8At((r + 1) * ReadingColumnCount + ColId).toLongLong());
        std::array<QString, kSlotCount> values;
        for (int k = 0; k < kSlotCount; ++k)
            values[k] = cells.cell(r, ColLine0 + k);
        std::array<QString, 6> userVar;
        for (int k = 1; k <= kUserParamCount; ++k)
            userVar[k] = cells.cell(r, ColUserVar1 + k - 1);
        appendRow(layout, values, userVar, cells.cell(r, ColAddTime),
                  {cells.cell(r, ColProduct), cells.cell(r, ColNet), cells.cell(r, ColZone)});
    }
    m_list->scrollToBottom(); // the latest readings in view, and the list follows new ones
    // "yyyy-MM-dd hh:mm:ss": today's readings show their time of day.
    m_status->SetReadingsToday(m_rowCount,
                               rows > 0 ? SelectLastReadingTime(m_db.get(), m_listDay).mid(11) : QString());
}

void CTarelogDlg::armNewDay()
{
    // Just after the coming midnight; a clock set meanwhile is caught when it fires.
    const QDateTime now = localNow();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    const qint64 ms = std::clamp<qint64>(now.msecsTo(midnight) + 50, 50, 24 * 3600 * 1000);
    m_newDay.start(static_cast<int>(ms));
}

void CTarelogDlg::onNewDayTimer()
{
    // The list and "Readings today" start over, as if the program had been started this morning.
    if (localNow().date() != m_listDay)
        FillTodayList();
    else
        armNewDay();
}

void CTarelogDlg::appendRow(const SLineLayout& layout, const std::array<QString, kSlotCount>& values,
                            const std::array<QString, 6>& userVar, const QString& addTime,
                            const std::array<QString, 3>& filling)
{
    const int row = m_list->InsertItem(m_rowCount, QString::number(m_rowCount + 1));
    int column = 1;
    for (int k = 0; k < layout.shownSlots(); ++k)
        m_list->SetItemText(row, column++, values[k]);
    for (int k = 0; k < kUserParamCount; ++k)
        if (!layout.userName[k].isEmpty())
            m_list->SetItemText(row, column++, userVar[k + 1]);
    if (layout.showFilling)
        for (const QString& text : filling)
            m_list->SetItemText(row, column++, text);
    if (layout.showSavedAt)
        m_list->SetItemText(row, column, addTime);
    ++m_rowCount;
}

bool CTarelogDlg::isPortOpen() const
{
    return m_port.IsOpen();
}

void CTarelogDlg::restartCommitTimer()
{
    // Called on the reader thread.
    m_committer.lineCompleted();
}

void CTarelogDlg::CommitReading()
{
    m_committer.commitNow();
}

void CTarelogDlg::onReadingEnded(const SSealedBurst& burst)
{
    for (int k = 0; k < kUserParamCount; ++k) {
        CComboBoxMy* field = m_paramFields[k];
        const QString& text = burst.userVar[k];
        if (text.isEmpty())
            continue;
        // The field keeps the text that was stored: an entry is selected only when
        // it is that text (letter case aside), otherwise the text becomes one. A
        // longer entry that begins with it is offered while typing, never put in.
        const int found = field->findText(text, Qt::MatchFixedString);
        if (found < 0)
            field->addItem(text);
        // Unless the operator has typed on since this reading ended.
        if (field->currentText() == text) {
            const QSignalBlocker quiet(field); // the text stays what it was: nothing to record
            field->setCurrentIndex(found < 0 ? field->count() - 1 : found);
            field->setEditText(text);
        }
    }

    SaveAutoNames(m_store, burst.lineNameAuto);
    // Other systems get the readings under the captions the list shows.
    if (m_outbox.isRunning() || m_web.isRunning()) {
        const SReadingJsonContext context = jsonContext();
        m_outbox.setContext(context);
        m_web.setContext(context);
    }
    const SLineLayout layout = m_decoder.layoutSnapshot();
    for (int k = 0; k < layout.shownSlots(); ++k) {
        if (layout.lineName[k].isEmpty() && m_slotCaptions[k] != burst.lineNameAuto[k]) {
            m_slotCaptions[k] = burst.lineNameAuto[k];
            m_list->SetColumnHeading(k + 1, m_slotCaptions[k]);
        }
    }
}

void CTarelogDlg::onReadingStored(qint64 id, const SReading& reading)
{
    ++m_settled;
    // The live check follows every reading of the chosen product; a lot of
    // days counts today's only (a reading replayed from an earlier run's
    // journal belongs to its own day).
    const QDate today = localNow().date();
    const QDate readingDay = reading.time.isValid() ? reading.time.date() : today;
    if (m_liveLot.active() && (m_lotParameter > 0 || readingDay == today) &&
        m_liveLot.add(m_db.get(), reading, readingDay)) {
        m_checkPanel->showReading(reading.net, ZoneFromCode(reading.zone));
        showLiveLot();
    }
    if (m_statistics)
        m_statistics->addReading(id, reading);
    if (localNow().date() != m_listDay) {
        FillTodayList(); // a new day began before the timer saw it
        return;
    }
    // A reading of another day (one stored from the journal of an earlier run)
    // belongs to that day's list.
    if (reading.time.isValid() && reading.time.date() != m_listDay)
        return;
    // A reload of today's list (after a delete in the records browser) may have
    // read this row already.
    if (id <= m_lastShownId)
        return;
    m_lastShownId = id;
    // The list follows new readings while its last row is in view; an operator
    // who scrolled up to look at earlier ones stays where they are.
    QScrollBar* scroll = m_list->verticalScrollBar();
    const bool following = scroll->value() >= scroll->maximum();
    appendRow(m_decoder.layoutSnapshot(), reading.lineValue, reading.userVar, reading.addTime,
              {reading.product, reading.net, reading.zone});
    if (following)
        m_list->scrollToBottom();
    m_status->SetReadingsToday(m_rowCount, reading.addTime.mid(11));
    updateWebStatus();
}

void CTarelogDlg::onStoreStateChanged(int waiting, const QString& error, int refused, int unkept)
{
    const bool newTrouble = waiting > refused && m_storeWaiting <= m_storeRefused;
    m_storeWaiting = waiting;
    m_storeRefused = refused;
    m_storeError = error;
    m_status->SetStoreWaiting(waiting, error, refused, unkept);
    m_retryAction->setVisible(refused > 0);
    if (newTrouble)
        m_tip->ShowTipAtCursor(tr("%Ln reading(s) waiting to be stored: %1", nullptr, waiting).arg(error),
                               kStoreTipTimeoutMs);
}

void CTarelogDlg::onReadingRefused(const SReading& reading, const QString& error)
{
    ++m_settled;
    // Said once a run; the status line keeps showing it until it is stored.
    if (m_refusalShown || m_closed)
        return;
    m_refusalShown = true;
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                tr("The database refuses the reading of %1: %2\n\nIt is kept and will be "
                                   "stored at the next start, or when you click the red field in the status "
                                   "line once the cause is mended.")
                                    .arg(reading.addTime, error),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("refusedMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open(); // the window goes on showing readings meanwhile
}

void CTarelogDlg::RetryRefusedReadings()
{
    m_committer.retryRefused();
}

void CTarelogDlg::startForwarder(const QUuid& takeOverFrom)
{
    m_forwarder.stop();
    m_serverState = SServerState();
    if (!m_server.server.isEmpty() && m_db) {
        CServerForwarder::SOptions options;
        options.server = m_server.server;
        options.station = m_server.stationName();
        options.takeOverFrom = takeOverFrom;
        options.databaseFile = QStringLiteral("Tarelog.db");
        options.legacyCodePage = m_db->legacyCodePage();
        m_forwarder.start(options);
    }
    showServerState();
}

void CTarelogDlg::onServerStateChanged(const SServerState& state)
{
    if (!m_forwarder.isRunning())
        return; // from a forwarder that has been stopped since
    const bool newRefusal =
        state.status == SServerState::Refused && m_serverState.status != SServerState::Refused;
    const bool renamed = !state.renamedFrom.isEmpty() && state.renamedFrom != m_serverState.renamedFrom;
    m_serverState = state;
    showServerState();
    // Offline comes and goes with the network; a refusal needs someone to act.
    if (newRefusal)
        m_tip->ShowTipAtCursor(tr("The server refuses this station's readings: %1").arg(state.error),
                               kStoreTipTimeoutMs);
    else if (renamed)
        m_tip->ShowTipAtCursor(tr("On the server this station is now called \"%1\" (until now \"%2\"). Its "
                                  "readings sent so far keep the name they were sent under.")
                                   .arg(state.station, state.renamedFrom),
                               kStoreTipTimeoutMs);
}

void CTarelogDlg::showServerState()
{
    if (m_server.server.isEmpty() || !m_forwarder.isRunning()) {
        m_status->SetServer(QStringList(), false, QString());
        return;
    }
    m_status->SetServer(ServerStatusShortTexts(m_serverState), ServerStatusIsWarning(m_serverState),
                        ServerStatusTip(m_serverState));
}

SReadingJsonContext CTarelogDlg::jsonContext() const
{
    return {m_server.stationName(), m_decoder.layoutSnapshot()};
}

void CTarelogDlg::stopIntegration()
{
    m_outbox.stop();
    m_web.stop();
    m_wayStates.clear();
}

void CTarelogDlg::startIntegration()
{
    stopIntegration();
    m_integration = m_options.integration ? *m_options.integration : LoadIntegrationSettings(m_store);
    m_integrationProblems.clear();
    if (!m_db) {
        showWays();
        return;
    }
    const QString station = m_server.stationName();
    std::vector<std::unique_ptr<COutboxWay>> ways;
    if (!m_integration.mqtt.isEmpty()) {
        CMqttWay::SOptions mqtt;
        QString error;
        bool ok = CMqttWay::ParseUrl(m_integration.mqtt, &mqtt, &error);
        // A password never comes from the settings or the command line.
        if (ok && qEnvironmentVariableIsSet("TARELOG_MQTT_PASSWORD"))
            mqtt.password = qEnvironmentVariable("TARELOG_MQTT_PASSWORD");
        else if (ok && !m_integration.mqttPasswordFile.isEmpty())
            ok = ReadSecretFile(m_integration.mqttPasswordFile, &mqtt.password, &error);
        if (ok) {
            mqtt.caFile = m_integration.mqttCaFile;
            mqtt.topic = m_integration.topic(station);
            QString client = station;
            for (QChar& c : client)
                if (!c.isLetterOrNumber())
                    c = QLatin1Char('-');
            mqtt.clientId =
                QStringLiteral("tarelog-%1-%2").arg(client.left(40)).arg(QCoreApplication::applicationPid());
            ways.push_back(std::make_unique<CMqttWay>(mqtt));
        } else {
            m_integrationProblems << tr("MQTT: %1").arg(error);
        }
    }
    if (!m_integration.webhook.isEmpty()) {
        QString error;
        QString token;
        bool ok = CWebhookWay::CheckUrl(m_integration.webhook, &error);
        if (ok && !m_integration.webhookTokenFile.isEmpty())
            ok = ReadSecretFile(m_integration.webhookTokenFile, &token, &error);
        if (ok)
            ways.push_back(std::make_unique<CWebhookWay>(QUrl(m_integration.webhook.trimmed()), token));
        else
            m_integrationProblems << tr("Webhook: %1").arg(error);
    }
    if (!ways.empty())
        m_outbox.start(QStringLiteral("Tarelog.db"), m_db->legacyCodePage(), std::move(ways), jsonContext());
    if (!m_integration.httpListen.isEmpty()) {
        CLocalWebServer::SOptions web;
        QString error;
        bool ok = CLocalWebServer::ParseListen(m_integration.httpListen, &web.address, &web.port, &error);
        if (ok && !m_integration.httpTokenFile.isEmpty())
            ok = ReadSecretFile(m_integration.httpTokenFile, &web.token, &error);
        if (ok) {
            web.databaseFile = QStringLiteral("Tarelog.db");
            web.legacyCodePage = m_db->legacyCodePage();
            web.pageTitle = tr("Tarelog - %1").arg(station);
            web.lastReading = tr("Last reading");
            web.todaysReadings = tr("Today's readings");
            web.noReading = tr("No reading yet");
            web.tokenPrompt = tr("Token:");
            web.connectionLost = tr("The connection to Tarelog was lost; trying again…");
            ok = m_web.start(web, jsonContext(), &error);
        }
        if (!ok)
            m_integrationProblems << tr("Web page: %1").arg(error);
    }
    if (!m_integrationProblems.isEmpty())
        m_tip->ShowTipAtCursor(m_integrationProblems.join(QLatin1Char('\n')), kReasonTipTimeoutMs);
    showWays();
}

void CTarelogDlg::showWays()
{
    QList<CStatusLine::SWayField> fields;
    const QDateTime now = QDateTime::currentDateTime();
    for (const COutbox::SWayState& state : m_wayStates)
        fields << CStatusLine::SWayField{OutboxStatusShortTexts(state, now), OutboxStatusIsWarning(state),
                                         OutboxStatusTip(state, now)};
    for (const QString& problem : m_integrationProblems)
        fields << CStatusLine::SWayField{
            {problem.section(QLatin1Char(':'), 0, 0) + tr(": not started")}, true, problem};
    m_status->SetWays(fields);
    updateWebStatus();
}

void CTarelogDlg::updateWebStatus()
{
    if (!m_web.isRunning())
        return;
    QJsonObject status;
    status.insert(QStringLiteral("port"), m_status->portText());
    status.insert(QStringLiteral("line"), m_status->lineText());
    status.insert(QStringLiteral("state"), m_status->stateText());
    status.insert(QStringLiteral("connected"), m_port.IsReceiving());
    status.insert(QStringLiteral("readings_today"), m_rowCount);
    status.insert(QStringLiteral("station"), m_server.stationName());
    QJsonArray ways;
    for (const COutbox::SWayState& w : m_wayStates) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), w.name);
        o.insert(QStringLiteral("state"),
                 w.status == COutbox::SWayState::Connected ? QStringLiteral("connected")
                 : w.status == COutbox::SWayState::Offline ? QStringLiteral("offline")
                                                           : QStringLiteral("connecting"));
        o.insert(QStringLiteral("waiting"), w.waiting);
        if (w.offlineSince.isValid())
            o.insert(QStringLiteral("offline_since"), w.offlineSince.toString(Qt::ISODate));
        if (!w.error.isEmpty())
            o.insert(QStringLiteral("error"), w.error);
        ways.append(o);
    }
    status.insert(QStringLiteral("ways"), ways);
    m_web.setStatus(status);
}

void CTarelogDlg::OnIntegrationSettings(QWidget* parent)
{
    CIntegrationSetDlg dlg(m_integration, m_server.stationName(), parent ? parent : this);
    if (dlg.exec() != QDialog::Accepted || dlg.settings() == m_integration)
        return;
    SaveIntegrationSettings(m_store, dlg.settings());
    m_options.integration.reset(); // the settings hold it from now on
    startIntegration();
}

void CTarelogDlg::OnServerSettings(QWidget* parent)
{
    CServerSetDlg dlg(m_server, parent ? parent : this);
    if (m_forwarder.isRunning())
        dlg.setServerState(ServerStatusTip(m_serverState), m_serverState);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The operator's word that this file now is the station another file held.
    const QUuid takeOverFrom = dlg.takeOverFrom();
    if (dlg.settings() == m_server && takeOverFrom.isNull())
        return;
    m_server = dlg.settings();
    SaveServerSettings(m_store, m_server);
    startForwarder(takeOverFrom);
    m_outbox.setContext(jsonContext());
    m_web.setContext(jsonContext());
}

void CTarelogDlg::applyRequest()
{
    // A command stored by hand that does not decode sends nothing.
    const SRequestCommand command = DecodeRequestCommand(m_request.command);
    m_requester.setCommand(command.bytes);
    m_requester.setInterval(m_request.intervalSeconds);
    m_toolbar->SetButtonVisible(Cmd::kRequest, !command.bytes.isEmpty());
    placeAdvertBand();
}

void CTarelogDlg::placeAdvertBand()
{
    // The Weigh button stands where the advert band begins: the band gives it room.
    const int buttonEnd = m_toolbar->ButtonEnd(Cmd::kRequest);
    const int shift = std::max(0, buttonEnd + CToolBarEx::SeparatorWidth - kAdvertLeft);
    if (shift == m_advertShift)
        return;
    if (m_advert && m_advert->browser()) {
        m_anchors.ShiftLeftEdge(m_advert->browser(), shift - m_advertShift);
        m_anchors.Resize(width(), height());
    }
    m_advertShift = shift;
}

void CTarelogDlg::OnRequest()
{
    switch (m_requester.requestNow()) {
    case CScaleRequester::EResult::Sent:
    case CScaleRequester::EResult::Waiting:
        break; // the answer becomes a row as every printout does
    case CScaleRequester::EResult::NoCommand:
        m_tip->ShowTipAtCursor(tr("No request command is set: choose one in the Connect panel."),
                               kReasonTipTimeoutMs);
        break;
    case CScaleRequester::EResult::PortClosed:
        m_tip->ShowTipAtCursor(tr("Open the scale's port first."), kReasonTipTimeoutMs);
        break;
    case CScaleRequester::EResult::Failed:
        m_tip->ShowTipAtCursor(tr("The request could not be sent: the scale's port is not connected."),
                               kReasonTipTimeoutMs);
        break;
    }
}

void CTarelogDlg::OnPortState(void* user, EComState state)
{
    auto* self = static_cast<CTarelogDlg*>(user);
    if (state == EComState::Waiting) {
        // Still on the reader thread, before anything from the device's return can
        // arrive: a line the unplugging cut in two is dropped (STX starts a new
        // line), so it cannot be joined to the first bytes after the replug.
        const unsigned char stx = 0x02;
        self->m_decoder.feed(&stx, 1, nullptr);
        // The reading in progress ends with what arrived; what comes after the
        // device is back is a reading of its own.
        self->m_decoder.sealBurstInProgress(CScaleDecoder::Clock::now());
        self->m_committer.commitNow();
        QMetaObject::invokeMethod(self, &CTarelogDlg::onDeviceVanished, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(self, &CTarelogDlg::onDeviceBack, Qt::QueuedConnection);
    }
}

void CTarelogDlg::onDeviceVanished()
{
    if (!m_port.IsOpen())
        return; // closed by hand meanwhile
    showPort();
    m_tip->ShowTipAtCursor(tr("The scale's port went away; waiting for it to come back"),
                           kReasonTipTimeoutMs);
}

void CTarelogDlg::onDeviceBack()
{
    if (m_port.IsOpen())
        showPort();
}

// The status line's port, line and state fields, from the port or, while it is
// closed, from the choice the connect panel would start with.
void CTarelogDlg::showPort()
{
    const auto tellTheWebPage = qScopeGuard([this] { updateWebStatus(); });
    m_requester.setPortOpen(m_port.IsOpen());
    SPortSettings line = m_port.IsOpen() ? m_port.Settings() : m_line;
    if (!m_port.IsOpen())
        line.baud = CConnectDlg::BaudRateForIndex(m_baudIndex);
    m_status->SetLine(line);
    if (m_port.IsOpen()) {
        const QString device = m_port.DevicePath();
        m_status->SetPort(m_port.PortNumber(), device.isEmpty() ? m_port.ReopenPath() : device);
        m_status->SetState(m_port.State());
        return;
    }
    const int number = m_portIndex + 1;
    m_status->SetPort(number > 0 ? number : 0, number > 0 ? CPortMap(m_store).DevicePath(number) : QString());
    m_status->SetState(EComState::Closed);
}

void CTarelogDlg::onCommand(int id)
{
    switch (id) {
    case Cmd::kConnect:
        OnConnect();
        break;
    case Cmd::kSettings:
        OnSettings();
        break;
    case Cmd::kRecords:
        OnRecords();
        break;
    case Cmd::kLangSimplified:
        OnLanguage(LangSimplifiedChinese);
        break;
    case Cmd::kLangTraditional:
        OnLanguage(LangTraditionalChinese);
        break;
    case Cmd::kLangEnglish:
        OnLanguage(LangEnglish);
        break;
    case Cmd::kRequest:
        OnRequest();
        break;
    default:
        break;
    }
}

void CTarelogDlg::OnConnect()
{
    CConnectDlg panel(m_portIndex, m_baudIndex, m_line, m_port.IsOpen(), this);
    panel.setRequest(m_request.command, m_request.intervalSeconds);
    // The request row takes effect as soon as the operator leaves it, open port or not.
    auto takeRequest = [this](const QString& command, int interval) {
        if (const SRequestSetting chosen{command, interval}; chosen != m_request) {
            m_request = chosen;
            SaveRequestSetting(m_store, m_request);
            applyRequest();
        }
    };
    connect(&panel, &CConnectDlg::requestChanged, this, takeRequest);
    if (panel.exec() != QDialog::Accepted)
        return;
    takeRequest(panel.requestCommand(), panel.requestInterval());
    if (m_port.IsOpen()) {
        m_port.Close();
        showPort();
        return;
    }
    openPort(m_portIndex, m_baudIndex, QString());
}

bool CTarelogDlg::openPort(int portIndex, int baudIndex, const QString& devicePath, QString* reason)
{
    const int baud = CConnectDlg::BaudRateForIndex(baudIndex);
    if (baud == 0) {
        // Only a hand-edited store gets here; a guessed rate would read garbage.
        const QString text =
            tr("No baud rate is chosen. Choose the scale's baud rate in the list and try again.");
        if (reason)
            *reason = text;
        QMessageBox::warning(this, QCoreApplication::applicationName(), text);
        return false;
    }
    SPortSettings settings = m_line;
    settings.baud = baud;
    const int number = portIndex >= 0 ? portIndex + 1 : 0;
    bool opened = false;
    QString failure;
    try {
        opened =
            devicePath.isEmpty() ? m_port.Open(number, settings) : m_port.Open(devicePath, settings, number);
        if (!opened)
            failure = PortOpenErrorText(m_port.OpenError());
    } catch (const CSerialException& e) {
        if (!e.GetErrorMessage(failure))
            failure = tr("The serial port could not be set up.");
        m_status->SetOpenFailed(failure);
        if (reason)
            *reason = failure;
        QMessageBox::critical(this, QCoreApplication::applicationName(), failure);
        return false;
    }
    if (opened) {
        m_port.SetCallback(&OnScaleData, static_cast<IDecoderHost*>(this));
        if (number > 0) {
            // COMn keeps the device it was first opened at, under the path the
            // device comes back at (its by-id link). A pseudo-terminal's number
            // lasts for this run: nothing about it is stored.
            CPortMap map(m_store);
            map.Remember(number, m_port.ReopenPath());
            m_portIndex = portIndex;
            m_baudIndex = baudIndex;
            if (map.HasLine(number))
                SavePortChoice(m_store, m_portIndex, m_baudIndex, m_line);
        }
        showPort();
        m_tip->ShowTipAtCursor(tr("Open successfully"), kTipTimeoutMs);
        return true;
    }
    if (reason)
        *reason = failure;
    showPort();
    m_status->SetOpenFailed(failure);
    m_tip->ShowTipAtCursor(tr("Open fail") + QLatin1Char('\n') + failure, kReasonTipTimeoutMs);
    return false;
}

bool CTarelogDlg::ConnectTo(const QString& port, int baud, QString* errorText)
{
    SPortSettings settings = m_line;
    settings.baud = baud;
    return ConnectTo(port, settings, errorText);
}

bool CTarelogDlg::ConnectTo(const QString& port, const SPortSettings& settings, QString* errorText,
                            bool* badArgument)
{
    auto refuse = [&](const QString& text) {
        if (errorText)
            *errorText = text;
        if (badArgument)
            *badArgument = true;
        return false;
    };
    if (badArgument)
        *badArgument = false;
    int baudIndex = -1;
    for (int i = 0; CConnectDlg::BaudRateForIndex(i) != 0; ++i)
        if (CConnectDlg::BaudRateForIndex(i) == settings.baud)
            baudIndex = i;
    if (baudIndex < 0)
        return refuse(QStringLiteral("unsupported baud rate %1").arg(settings.baud));
    m_line = settings;
    static const QRegularExpression comName(QStringLiteral("^COM([0-9]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comName.match(port);
    if (m.hasMatch()) {
        const int number = m.captured(1).toInt();
        if (number < 1 || number > CPortMap::kMaxPortNumber)
            return refuse(QStringLiteral("no such port %1").arg(port));
        return openPort(number - 1, baudIndex, QString(), errorText);
    }
    // A device path gets a COM number, so that the connect panel shows it and the
    // stored choice can name it: its line in the port map, or the lowest free
    // number, kept once the device has opened.
    CPortMap map(m_store);
    const QFileInfo info(port);
    int number = map.Find({port, info.absoluteFilePath(), info.canonicalFilePath()});
    if (number <= 0)
        number = map.FreeNumber();
    return openPort(number - 1, baudIndex, port, errorText);
}

void CTarelogDlg::OnSettings()
{
    SLineLayout layout = m_decoder.layoutSnapshot();
    const auto language = static_cast<ELanguage>(m_options.language);
    CTarelogSetDlg::SScaleEncoding encoding;
    encoding.stored = m_store.GetProfileInt(Keys::kSection, Keys::kScaleCodePage, Defaults::kScaleCodePage);
    encoding.automatic = ScaleCodePage(Defaults::kScaleCodePage, language, QLocale::system());
    CTarelogSetDlg dlg(layout, encoding, &m_printouts, this);
    dlg.setCapture(m_capture);
    connect(&dlg, &CTarelogSetDlg::serverRequested, this, [this, &dlg] { OnServerSettings(&dlg); });
    const SLineLayout before = layout;
    const int codePageBefore = encoding.stored;
    connect(&dlg, &CTarelogSetDlg::integrationRequested, this, [this, &dlg] { OnIntegrationSettings(&dlg); });
    if (dlg.exec() != QDialog::Accepted)
        return;
    QList<SSettingChange> changes;
    if (dlg.capture().mode != m_capture.mode)
        changes.append(
            {Keys::kCaptureMode, QString::number(m_capture.mode), QString::number(dlg.capture().mode)});
    if (dlg.capture() != m_capture) {
        m_capture = dlg.capture();
        SaveCaptureSetting(m_store, m_capture);
        applyCapture();
    }
    m_decoder.replaceLayout(layout);
    SaveLayout(m_store, layout);
    m_store.WriteProfileInt(Keys::kSection, Keys::kScaleCodePage, encoding.stored);
    // What decides what is stored changes in the audit trail, never silently.
    if (m_db)
        RecordSettingChanges(m_db.get(),
                             changes + StoredSettingChanges(before, layout, codePageBefore, encoding.stored));
    m_decoder.setCodePage(ScaleCodePage(encoding.stored, language, QLocale::system()));
    // Other systems get the readings under the new captions and names.
    m_outbox.setContext(jsonContext());
    m_web.setContext(jsonContext());
    BuildColumns();
    FillTodayList();
}

void CTarelogDlg::OnRecords()
{
    CShowAllDataDlg browser(m_decoder.layoutSnapshot(), m_options.language, this, &m_store, m_server.server);
    browser.setToolbarImages(CTarelogApp::ImageList());
    // A delete or a correction in the browser may touch today's rows and the
    // lot in the band (a pack deleted, a batch corrected into another lot).
    const auto follow = [this] {
        FillTodayList();
        reloadLiveLot();
    };
    connect(&browser, &CShowAllDataDlg::localReadingsDeleted, this, follow);
    connect(&browser, &CShowAllDataDlg::readingCorrected, this, [follow](bool ok) {
        if (ok)
            follow();
    });
    browser.exec();
}

void CTarelogDlg::createLiveCheck()
{
    m_checkBand = new QFrame(this);
    m_checkBand->setObjectName(QStringLiteral("liveCheckBand"));
    auto* rows = new QVBoxLayout(m_checkBand);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Product"), m_checkBand);
    m_productChoice = new QComboBox(m_checkBand);
    m_productChoice->setObjectName(QStringLiteral("productChoice"));
    m_productChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(m_productChoice);
    row->addWidget(label);
    row->addWidget(m_productChoice);
    row->addStretch(1);
    auto* statistics = new QPushButton(tr("Statistics..."), m_checkBand);
    statistics->setObjectName(QStringLiteral("statisticsButton"));
    connect(statistics, &QPushButton::clicked, this, &CTarelogDlg::OnStatistics);
    row->addWidget(statistics);
    rows->addLayout(row);
    m_checkPanel = new CLiveCheckPanel(m_checkBand);
    m_checkPanel->setProductNameShown(false); // the choice above names it
    rows->addWidget(m_checkPanel);
    m_checkBand->setVisible(false);
    connect(m_productChoice, &QComboBox::activated, this,
            [this](int index) { ChooseProduct(m_productChoice->itemData(index).toString()); });

    // With no product chosen the window looks as it always has: the commands
    // live in its context menu and behind their shortcuts.
    auto* products = new QAction(tr("Products..."), this);
    products->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(products, &QAction::triggered, this, &CTarelogDlg::OnProducts);
    addAction(products);
    m_productMenu = new QMenu(this);
    auto* choose = new QAction(tr("Check against product"), this);
    choose->setMenu(m_productMenu);
    addAction(choose);
    auto* lot = new QAction(tr("Lot statistics..."), this);
    lot->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(lot, &QAction::triggered, this, &CTarelogDlg::OnStatistics);
    addAction(lot);
    reloadProducts();
}

void CTarelogDlg::reloadProducts()
{
    QList<SProduct> products;
    if (m_db)
        SelectProducts(m_db.get(), &products);
    const QString current = m_liveLot.product().name;
    m_productChoice->clear();
    m_productMenu->clear();
    qDeleteAll(m_productMenu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
    auto* group = new QActionGroup(m_productMenu);
    const auto addChoice = [&](const QString& text, const QString& name) {
        m_productChoice->addItem(text, name);
        QAction* action = m_productMenu->addAction(text);
        action->setCheckable(true);
        action->setChecked(name == current);
        action->setActionGroup(group);
        connect(action, &QAction::triggered, this, [this, name] { ChooseProduct(name); });
    };
    addChoice(tr("(none)"), QString());
    for (const SProduct& p : products)
        addChoice(p.name, p.name);
    m_productChoice->setCurrentIndex(std::max(0, m_productChoice->findData(current)));
}

bool CTarelogDlg::ChooseProduct(const QString& name)
{
    SProduct product;
    if (!name.isEmpty()) {
        bool found = false;
        if (!m_db || SelectProduct(m_db.get(), name, &product, &found) != 0 || !found)
            return false;
    }
    // Readings whose burst ends from now on are checked against it.
    m_decoder.setProduct(product);
    m_store.WriteProfileString(Keys::kSection, Keys::kProduct, product.name);
    // The product decides what is stored with each reading: a new choice goes to
    // the audit trail, made here, with --product or in the settings file.
    if (m_db)
        RecordSettingInForce(m_db.get(), Keys::kProduct, product.name);
    m_liveLot.setProduct(product, m_lotParameter);
    if (!product.isNull()) {
        m_checkPanel->setProduct(product, m_liveLot.limits());
        reloadLiveLot();
    }
    reloadProducts();
    placeLiveCheck();
    return true;
}

void CTarelogDlg::reloadLiveLot()
{
    if (!m_liveLot.active())
        return;
    const int k = m_liveLot.lotParameter();
    m_liveLot.load(m_db.get(), k > 0 ? m_paramFields[static_cast<size_t>(k - 1)]->currentText() : QString(),
                   localNow().date());
    showLiveLot();
}

void CTarelogDlg::showLiveLot()
{
    m_checkPanel->showLot(m_liveLot.lotValue(), m_liveLot.statistics());
    placeLiveCheck();
}

void CTarelogDlg::placeLiveCheck()
{
    if (!m_checkBand)
        return;
    const bool shown = m_liveLot.active();
    // The lot's lines wrap in a narrow window: the band is as high as they need.
    QLayout* layout = m_checkBand->layout();
    const int h =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width()) : m_checkBand->sizeHint().height();
    const int shift = shown ? h : 0;
    m_checkBand->setGeometry(0, m_livePanel->y() + m_liveShift, width(), h);
    if (shift != m_checkShift) {
        m_anchors.ShiftTopEdge(m_list, shift - m_checkShift);
        m_list->setGeometry(m_list->x(), m_list->y() + shift - m_checkShift, m_list->width(),
                            m_list->height() - (shift - m_checkShift));
        m_checkShift = shift;
        m_anchors.Resize(width(), height());
    }
    m_checkBand->setVisible(shown);
}

void CTarelogDlg::OnProducts()
{
    SLineLayout layout = m_decoder.layoutSnapshot();
    CProductsDlg dlg(m_db.get(), layout, m_lotParameter, this);
    dlg.exec();
    if (dlg.lotParameter() != m_lotParameter) {
        m_lotParameter = dlg.lotParameter();
        m_store.WriteProfileInt(Keys::kSection, Keys::kLotParameter, m_lotParameter);
    }
    if (dlg.showFilling() != layout.showFilling) {
        layout.showFilling = dlg.showFilling();
        m_decoder.replaceLayout(layout);
        SaveLayout(m_store, layout);
        BuildColumns();
        FillTodayList();
    }
    // The chosen product may have changed its limits, or be gone.
    if (!ChooseProduct(m_liveLot.product().name))
        ChooseProduct(QString());
}

void CTarelogDlg::OnStatistics()
{
    if (m_statistics) {
        m_statistics->raise();
        m_statistics->activateWindow();
        return;
    }
    CStatisticsDlg::SOptions options;
    options.product = m_liveLot.product().name;
    options.lotParameter = m_lotParameter;
    options.lotValue = m_liveLot.lotValue();
    options.from = options.to = localNow().date();
    options.station = m_server.stationName();
    m_statistics = new CStatisticsDlg(m_db.get(), m_decoder.layoutSnapshot(), options, this);
    m_statistics->setAttribute(Qt::WA_DeleteOnClose);
    m_statistics->show();
}

void CTarelogDlg::OnLanguage(int language)
{
    m_store.WriteProfileInt(Keys::kSection, Keys::kLanguage, language);
    m_relaunch = true;
    close();
}

void CTarelogDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CTarelogDlg::closeEvent(QCloseEvent* e)
{
    // Readings neither stored nor kept in the journal (the disk takes nothing)
    // would be lost: the operator decides. A signal does not wait for an answer.
    if (!m_closed && !m_endingBySignal && m_committer.unkept() > 0) {
        const int unkept = m_committer.unkept();
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                        tr("%Ln reading(s) are not stored yet. Quit anyway?", nullptr, unkept),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("quitQuestion"));
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes && !m_endingBySignal) {
            e->ignore();
            return;
        }
    }
    QDialog::closeEvent(e);
}

void CTarelogDlg::EndOnSignal()
{
    m_endingBySignal = true;
    close();
}

void CTarelogDlg::EndWithoutDisplay()
{
    // The display is gone: nothing may ask it anything, not even the window's geometry.
    m_displayGone = true;
    runCloseSequence();
}

void CTarelogDlg::runCloseSequence()
{
    if (m_closed)
        return;
    m_closed = true;
    if (!m_displayGone)
        SaveWindowGeometry(m_store, kWindowName, saveGeometry());
    m_requester.setPortOpen(false);
    if (m_port.IsOpen())
        m_port.Close();
    m_port.SetStateCallback(nullptr, nullptr);
    // The burst in progress ends with the program and is stored with the rest;
    // what the database does not take waits in the journal for the next start.
    const std::vector<SReading> lost = m_committer.stop();
    for (const SReading& reading : lost)
        std::fprintf(stderr, "tarelog: reading lost (neither stored nor kept: %s): %s\n",
                     qPrintable(m_storeError), qPrintable(ReadingAsText(reading)));
    // What the server lacks waits in the file and goes at the next start; so
    // does what the ways out have not delivered.
    m_forwarder.stop();
    stopIntegration();
    // The file alone holds every reading once the program has ended.
    DbCheckpoint(m_db.get());
    DbClose(m_db);
    if (m_relaunch && !m_displayGone) {
        m_relaunch = false;
        if (m_options.relaunch)
            m_options.relaunch();
    }
}

void CTarelogDlg::done(int result)
{
    runCloseSequence();
    QDialog::done(result);
}

void CTarelogDlg::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape end nothing here: the window closes only through its close box,
    // so the port and the database always close in order.
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void CTarelogDlg::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    m_anchors.Resize(width(), height());
    placeLiveCheck();
}
