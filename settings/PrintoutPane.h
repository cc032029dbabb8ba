// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "capture/PrintoutHistory.h"
#include "capture/StableLoadDetector.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QTableWidget;

// The scale's last printout, read with the settings the operator is choosing:
// each line numbered and marked as skipped or as the data line it fills, with
// the name and value it gives; the same bytes in hex and text; the scale's
// encoding; a button that saves the printout for `tarelog decode`.
//
// It reads a copy of the bytes with a decoder of its own, so nothing it shows
// touches the live decoder, and it follows the history as bursts arrive.
class CPrintoutPane : public QWidget
{
    Q_OBJECT

public:
    // The encodings offered, in the list's order; 0 is automatic.
    static constexpr std::array<int, 5> kCodePages{0, 936, 950, 1252, 65001};
    // How many of a streaming scale's last samples are shown.
    static constexpr int kSamplesShown = 40;
    // Column of the lines table; the Use column's items hold the slot (-1:
    // skipped) as Qt::UserRole. In stable-load mode the Use column tells how the
    // sample reads (stable, in motion, taken) and the Value column its weight.
    enum EColumn : int
    {
        ColPrinted = 0,
        ColUse,
        ColName,
        ColValue,
        ColCount
    };

    // history may be null (nothing received). storedCodePage: the ScaleCodePage
    // setting (0 or unknown: automatic); automaticCodePage: what automatic means here.
    CPrintoutPane(const CPrintoutHistory* history, int storedCodePage, int automaticCodePage,
                  QWidget* parent = nullptr);

    // The settings as the dialog shows them now.
    void setChoices(const SLineLayout& layout);
    // How readings are taken as the dialog shows it now: with stableLoad the
    // pane lists the last samples, each marked by the stable rule of stable.
    void setCaptureChoices(bool stableLoad, const SStableSettings& stable);
    // The encoding chosen: 0 for automatic, else a code page.
    int codePageChoice() const;
    // The code page the printout is read with.
    int codePage() const;

    // Writes the bytes on show, as received, to path. False with the reason.
    bool savePrintout(const QString& path, QString* error) const;

    // Eight bytes a row: offset, hex, and the bytes as text with control
    // characters as their symbols (␂ ␍ ␊ …) and bytes from 0x80 as '·'.
    static QString hexDump(const QByteArray& bytes);
    // The short name of a control byte (NUL .. US, DEL); empty for any other.
    static QString controlName(unsigned char byte);
    // Text with its control characters shown as symbols.
    static QString visibleText(const QString& text);

private:
    void createControls(int storedCodePage);
    // Takes the printout to show from the history; false when it is the one on show.
    bool takeNewest();
    void onHistoryChanged();
    void render();
    // Stable-load mode: the last samples, one a row, as the stable rule reads them.
    void renderSamples();
    void onSave();
    // The raw bytes view: the dump with each control byte named in a box.
    void showRaw(const QByteArray& bytes);
    QString codePageName(int codePage) const;

    const CPrintoutHistory* m_history;
    int m_automaticCodePage;
    SLineLayout m_choices;
    bool m_stableLoad = false;
    SStableSettings m_stable;
    QTimer* m_sampleTimer = nullptr; // samples come fast: the list follows a few times a second
    QByteArray m_samplesShown;
    CPrintoutHistory::SPrintout m_shown; // serial 0: bytes not ended as a burst yet

    QComboBox* m_codePageList = nullptr;
    QLabel* m_status = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_lines = nullptr;
    QPlainTextEdit* m_raw = nullptr;
    QPushButton* m_save = nullptr;
};
