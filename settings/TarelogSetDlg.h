#pragma once

#include "capture/LineLayout.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The data logging settings: how the scale's printout is laid out (lines to skip,
// data lines shown, text or number and a column name per slot) and the labels of
// the three operator parameters. It edits the layout it is given, and only when
// the operator confirms with OK.
class CTarelogSetDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kModeCount = 3;
    static constexpr int kSkipChoices = 10;     // "0".."9"
    static constexpr int kDataLineChoices = 10; // "1".."10"

    explicit CTarelogSetDlg(SLineLayout& layout, QWidget* parent = nullptr);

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

    void createControls();
    void OnInitDialog();

    SLineLayout& m_layout;

    QComboBox* m_modeList = nullptr;
    QComboBox* m_skipList = nullptr;
    QComboBox* m_dataLineList = nullptr;
    std::array<QLineEdit*, kSlotCount> m_names{};
    std::array<QComboBox*, kSlotCount> m_types{};
    std::array<QLineEdit*, kUserParamCount> m_params{};
    QLabel* m_nameHint = nullptr;
    QLabel* m_paramHint = nullptr;
    QPushButton* m_restoreDefaults = nullptr;
    QPushButton* m_serverButton = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
