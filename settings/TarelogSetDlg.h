// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "settings/SettingsStore.h"

#include <QDialog>

#include <array>

class CPrintoutHistory;
class CPrintoutPane;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The data logging settings: how the scale's printout is laid out (lines to skip,
// data lines shown, text or number and a column name per slot) and the labels of
// the three operator parameters. It edits the layout it is given, and only when
// the operator confirms with OK.
//
// Beside the settings, a pane shows the scale's last printout read with them as
// they are being chosen, and offers the scale's encoding.
class CTarelogSetDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kModeCount = 3;
    static constexpr int kSkipChoices = 10;     // "0".."9"
    static constexpr int kDataLineChoices = 10; // "1".."10"

    // The scale's encoding as the dialog edits it: the ScaleCodePage setting
    // (0: automatic) and what automatic means on this desktop.
    struct SScaleEncoding
    {
        int stored = 0;
        int automatic = 1252;
    };

    explicit CTarelogSetDlg(SLineLayout& layout, QWidget* parent = nullptr);
    // With the printouts kept so far (may be null) and the encoding, which OK also sets.
    CTarelogSetDlg(SLineLayout& layout, SScaleEncoding& encoding, const CPrintoutHistory* printouts,
                   QWidget* parent = nullptr);

    CPrintoutPane* printoutPane() const { return m_printout; }

    // How readings are taken: each printout, or one per stable load with the
    // stable rule's fields (shown only then). Set before exec; read after OK.
    void setCapture(const SCaptureSetting& capture);
    SCaptureSetting capture() const { return m_capture; }

signals:
    // The operator asks for the server panel (where readings go besides Tarelog.db).
    void serverRequested();

public slots:
    // A printout preset was picked from the mode list.
    void OnModeSelected(int mode);
    void OnRestoreDefaults();
    void OnOK();

private:
    // The Chinese windows lay a few controls out differently from the English one.
    static bool chineseTemplate();

    void createControls(int storedCodePage, int automaticCodePage, const CPrintoutHistory* printouts);
    void OnInitDialog();
    // The layout as the controls show it now.
    SLineLayout choices() const;
    // How readings are taken as the controls show it now.
    SCaptureSetting captureChoices() const;
    void updatePrintout();
    // Shows the stable rule's fields only for stable-load mode; the window's height follows.
    void updateCaptureMode();

    SLineLayout& m_layout;
    SScaleEncoding* m_encoding = nullptr;

    QComboBox* m_modeList = nullptr;
    QComboBox* m_skipList = nullptr;
    QComboBox* m_dataLineList = nullptr;
    std::array<QLineEdit*, kSlotCount> m_names{};
    std::array<QComboBox*, kSlotCount> m_types{};
    std::array<QLineEdit*, kUserParamCount> m_params{};
    QLabel* m_nameHint = nullptr;
    QLabel* m_paramHint = nullptr;
    QPushButton* m_restoreDefaults = nullptr;
    QCheckBox* m_showSavedAt = nullptr;
    QPushButton* m_serverButton = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    CPrintoutPane* m_printout = nullptr;
    class QFrame* m_divider = nullptr;
    SCaptureSetting m_capture;
    QComboBox* m_captureMode = nullptr;
    QWidget* m_stableGroup = nullptr;
    class QSpinBox* m_stableCount = nullptr;
    QLineEdit* m_stableBand = nullptr;
    QLineEdit* m_stableMarker = nullptr;
    QLineEdit* m_unstableMarker = nullptr;
    QLineEdit* m_minLoad = nullptr;
    QCheckBox* m_recapture = nullptr;
    QSize m_sizeEach;                  // the window's size for each printout
    QSize m_sizeStable;                // and with the stable rule's fields
    std::pair<int, int> m_paneHeights; // the printout pane's, the same two ways
};
