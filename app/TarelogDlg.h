// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "capture/PrintoutHistory.h"
#include "capture/ReadingCommitter.h"
#include "capture/ScaleDecoder.h"
#include "capture/ScaleRequester.h"
#include "controls/AnchorLayout.h"
#include "outbox/LocalWebServer.h"
#include "outbox/Outbox.h"
#include "quality/LiveLot.h"
#include "quality/StatisticsDlg.h"
#include "serial/ComPort.h"
#include "settings/IntegrationSettings.h"
#include "settings/ServerSettings.h"
#include "settings/SettingsStore.h"
#include "store/Database.h"
#include "store/ServerForwarder.h"

#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CAdvertPanel;
class CAdvertProbeThread;
class CColumnWidthMemory;
class CComboBoxMy;
class CLiveCheckPanel;
class QComboBox;
class QMenu;
class CMFCListCtrlEx;
class CRHTipWnd;
class CSettingsStore;
class CStatusLine;
class CToolBarEx;
class QAction;
class QLabel;

// The main window: the toolbar, the advert band, the operator parameter row
// and the list of today's readings. It owns the serial port, the database
// connection and the reading being collected.
class CTarelogDlg : public QDialog, public IDecoderHost
{
    Q_OBJECT

public:
    struct SOptions
    {
        int language = 1033;          // the interface language in use
        int scaleCodePage = 1252;     // how the scale's bytes are decoded
        bool startAdvertProbe = true; // off in tests
        // Starts the program again after a language command.
        std::function<void()> relaunch;
        // The server and station for this run (--server, --station); unset: from the settings.
        std::optional<SServerSettings> server;
        // The local time, for the day today's list shows; unset: the system's clock.
        std::function<QDateTime()> now;
        // Where readings go for other systems in this run (--mqtt, --webhook,
        // --http over the settings); unset: from the settings.
        std::optional<SIntegrationSettings> integration;
    };

    CTarelogDlg(CSettingsStore& store, const SOptions& options, QWidget* parent = nullptr);
    ~CTarelogDlg() override;

    // IDecoderHost, called from the reader thread.
    bool isPortOpen() const override;
    void restartCommitTimer() override;
    CScaleDecoder& scaleDecoder() override { return m_decoder; }
    CPrintoutHistory* printoutHistory() override { return &m_printouts; }
    void sampleArrived() override;

    void BuildColumns();
    void FillTodayList();
    // Ends the burst in progress now; the capture side stores it and the window
    // shows it as every reading (readingEnded, readingStored). Without a burst in
    // progress nothing happens. The scale's silence ends a burst by itself.
    void CommitReading();

    void OnConnect();
    void OnSettings();
    void OnRecords();
    void OnLanguage(int language);
    void OnAbout();
    // Filling control: the products window (Ctrl+Shift+P), the statistics of
    // the live lot (Ctrl+Shift+S), both also in the window's context menu.
    void OnProducts();
    void OnStatistics();
    // The product the readings are checked against from now on (empty: none),
    // stored as Product. False, changing nothing, for a name the file does not know.
    bool ChooseProduct(const QString& name);
    const SProduct& product() const { return m_liveLot.product(); }
    // The live check under the parameter row: shown only while a product is chosen.
    QWidget* liveCheckBand() const { return m_checkBand; }
    CLiveCheckPanel* liveCheck() const { return m_checkPanel; }
    QComboBox* productChoice() const { return m_productChoice; }
    CStatisticsDlg* statisticsWindow() const { return m_statistics; }
    // The Weigh button and F9: the request command goes to the scale once.
    void OnRequest();
    // The integration panel: MQTT, a webhook, the local web page and API. On OK
    // the choice is stored and they start over with it.
    void OnIntegrationSettings(QWidget* parent = nullptr);
    COutbox& outbox() { return m_outbox; }
    CLocalWebServer& webServer() { return m_web; }
    // Why a way out or the web server could not start (empty: all started).
    QString integrationProblems() const { return m_integrationProblems.join(QLatin1Char('\n')); }
    // The server panel: where the readings go besides Tarelog.db. On OK the
    // choice is stored and the forwarder starts over with it.
    void OnServerSettings(QWidget* parent = nullptr);
    // Opens a port by "COMn" or device path at a rate of the baud table, as the
    // connect command does (tip, status line and stored choice included). False
    // with the reason in errorText; badArgument tells whether the arguments named
    // no port or rate we know. The form with a rate alone keeps the stored framing.
    bool ConnectTo(const QString& port, int baud, QString* errorText);
    bool ConnectTo(const QString& port, const SPortSettings& settings, QString* errorText,
                   bool* badArgument = nullptr);

    // The port's device went away (the reader thread has told us, after ending
    // the reading in progress there): the status line and a tip say so.
    void onDeviceVanished();

    // SIGINT, SIGTERM, SIGHUP: the window closes through its close sequence
    // without asking anything; a reading it cannot keep is printed on stderr.
    void EndOnSignal();
    // The display connection is gone and the program is ending (exit() from the
    // platform plugin): the port hands over what it holds, the readings are
    // stored or kept, the port's lock file goes. Nothing touches the display.
    void EndWithoutDisplay();
    // The readings the database refused are tried again.
    void RetryRefusedReadings();
    // The day today's list shows.
    QDate listDay() const { return m_listDay; }
    // How readings are taken (CaptureMode and the stable rule), as stored.
    const SCaptureSetting& captureSetting() const { return m_capture; }
    // The live read-out of a streaming scale: shown only in stable-load mode.
    QWidget* liveReadout() const { return m_livePanel; }
    QString liveWeightText() const;
    QString liveStateText() const;

    CComPort& port() { return m_port; }
    CMFCListCtrlEx& list() { return *m_list; }
    CRHTipWnd& tip() { return *m_tip; }
    CComboBoxMy* paramField(int k) const { return m_paramFields[static_cast<size_t>(k)]; }
    QLabel* paramLabel(int k) const { return m_paramLabels[static_cast<size_t>(k)]; }
    CToolBarEx* toolbar() const { return m_toolbar; }
    CAdvertPanel* advert() const { return m_advert.get(); }
    CDbConnection* db() const { return m_db.get(); }
    int rowCount() const { return m_rowCount; }
    QString slotCaption(int slot) const { return m_slotCaptions[static_cast<size_t>(slot)]; }
    CReadingCommitter& committer() { return m_committer; }
    // Readings the capture side has ended and that are stored or lost since the
    // window opened: what the window has finished showing.
    int settledReadings() const { return m_settled; }
    // Readings kept because the database refused them for a while, and why.
    int readingsWaiting() const { return m_storeWaiting; }
    // Of those, the ones the database refuses for good (kept in the journal).
    int readingsRefused() const { return m_storeRefused; }
    QString storeError() const { return m_storeError; }
    int portIndex() const { return m_portIndex; }
    const SServerSettings& serverSettings() const { return m_server; }
    CServerForwarder& forwarder() { return m_forwarder; }
    // The server's state as last reported by the forwarder (Connecting while no server is set).
    const SServerState& serverState() const { return m_serverState; }
    int baudIndex() const { return m_baudIndex; }
    // The framing and flow control chosen last (stored as ScaleFraming, ScaleFlow).
    const SPortSettings& lineSettings() const { return m_line; }
    CStatusLine* statusLine() const { return m_status; }
    CScaleRequester& requester() { return m_requester; }
    const SRequestSetting& requestSetting() const { return m_request; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void setUp();
    void createParameterRow();
    void createToolbar();
    void openDatabase();
    void onCommand(int id);
    bool openPort(int portIndex, int baudIndex, const QString& devicePath, QString* reason = nullptr);
    // Called on the reader thread when the port's device goes or comes back.
    static void OnPortState(void* user, EComState state);
    void onDeviceBack();
    void showPort();
    // One row in the list's column plan; the caller passes the layout it read once.
    void appendRow(const SLineLayout& layout, const std::array<QString, kSlotCount>& values,
                   const std::array<QString, 6>& userVar, const QString& addTime,
                   const std::array<QString, 3>& filling);
    void runCloseSequence();
    // What a reading's end changes in the window: the parameter fields, the saved
    // labels and the captions.
    void onReadingEnded(const SSealedBurst& burst);
    void onReadingStored(qint64 id, const SReading& reading);
    void onStoreStateChanged(int waiting, const QString& error, int refused, int unkept);
    void onReadingRefused(const SReading& reading, const QString& error);
    QDateTime localNow() const;
    // Today's list starts over at midnight.
    void armNewDay();
    void onNewDayTimer();
    void startForwarder(const QUuid& takeOverFrom = QUuid());
    void onServerStateChanged(const SServerState& state);
    // The outbox's ways and the local web server, from m_integration.
    void startIntegration();
    void stopIntegration();
    void showWays();
    // What /api/status tells: port, state, readings today, the ways out.
    void updateWebStatus();
    SReadingJsonContext jsonContext() const;
    void showServerState();
    // Hands the stored request command and interval to the requester; the Weigh
    // button shows while there is a command.
    void applyRequest();
    // The advert band begins after the last shown button (the Weigh button's room).
    void placeAdvertBand();
    // Hands the capture mode to the decoder and the port, and shows or hides
    // the live read-out (the list gives it room).
    void applyCapture();
    void createLiveReadout();
    void showLiveSample();
    // The live check's band, the product menu and choice, and the band's place
    // below the read-out (the list gives it room while a product is chosen).
    void createLiveCheck();
    void reloadProducts();
    void placeLiveCheck();
    void showLiveLot();
    // The lot in the band read again from the file.
    void reloadLiveLot();

    CSettingsStore& m_store;
    SOptions m_options;
    SLineLayout m_layout;
    SReading m_reading;
    CScaleDecoder m_decoder;
    CPrintoutHistory m_printouts; // the scale's last bursts, raw, for the settings dialog
    CReadingCommitter m_committer;
    CScaleRequester m_requester;
    SRequestSetting m_request;
    CServerForwarder m_forwarder;
    COutbox m_outbox;
    CLocalWebServer m_web;
    SIntegrationSettings m_integration;
    QList<COutbox::SWayState> m_wayStates;
    QStringList m_integrationProblems;
    SServerSettings m_server;
    SServerState m_serverState;
    QString m_caption;
    CComPort m_port;
    DbConnection m_db;
    qint64 m_lastShownId = 0; // the list shows the stored rows up to this ID
    int m_settled = 0;
    int m_storeWaiting = 0;
    int m_storeRefused = 0;
    bool m_refusalShown = false;
    QAction* m_retryAction = nullptr;
    QDate m_listDay;
    QTimer m_newDay;
    bool m_endingBySignal = false;
    SCaptureSetting m_capture;
    QWidget* m_livePanel = nullptr;
    QLabel* m_liveWeight = nullptr;
    QLabel* m_liveState = nullptr;
    int m_liveShift = 0; // room the list gives the read-out
    std::atomic<bool> m_liveQueued{false};
    QTimer m_liveTimer;
    QElapsedTimer m_liveShown;
    bool m_displayGone = false;
    QWidget* m_checkBand = nullptr;
    CLiveCheckPanel* m_checkPanel = nullptr;
    QComboBox* m_productChoice = nullptr;
    QMenu* m_productMenu = nullptr;
    CLiveLot m_liveLot;
    int m_lotParameter = 0; // 1..3: the operator parameter naming lots; 0: a lot is a day
    int m_checkShift = 0;   // room the list gives the live check
    QPointer<CStatisticsDlg> m_statistics;
    QString m_storeError;
    int m_portIndex = 0;
    int m_baudIndex = 3;
    SPortSettings m_line; // framing and flow control; the rate comes from m_baudIndex
    int m_rowCount = 0;
    int m_advertShift = 0; // room the advert band gives the Weigh button
    std::array<QString, kSlotCount> m_slotCaptions;
    bool m_relaunch = false;
    bool m_closed = false;

    CAnchorLayout m_anchors;
    CMFCListCtrlEx* m_list = nullptr;
    CColumnWidthMemory* m_columnWidths = nullptr;
    CToolBarEx* m_toolbar = nullptr;
    CRHTipWnd* m_tip = nullptr;
    CStatusLine* m_status = nullptr;
    std::array<QLabel*, kUserParamCount> m_paramLabels{};
    std::array<CComboBoxMy*, kUserParamCount> m_paramFields{};
    QList<QIcon> m_toolbarImages;
    std::unique_ptr<CAdvertPanel> m_advert;
    std::unique_ptr<CAdvertProbeThread> m_probe;
};
