// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The scale's printout: after the skipped lines, the data lines of a burst are
// numbered from 0. That number is the slot; there are nine.
inline constexpr int kSlotCount = 9;
inline constexpr int kUserParamCount = 3;

enum ELineType : int
{
    Text = 0,  // the value is the rest of the line
    Number = 1 // the value is the number found in the line; anything but 1 counts as text
};

// How the scale's printout is laid out. One instance per process; every field
// is a setting in section [SET].
struct SLineLayout
{
    int skipLines = 0; // SkinLines: leading lines of each burst ignored
    int dataLines = 5; // RDataLines: slots shown as list columns
    std::array<int, kSlotCount> lineType{Text, Text, Number, Number, Number, Number, Number, Number, Number};
    std::array<QString, kSlotCount> lineName;      // the operator's column names
    std::array<QString, kSlotCount> lineNameAuto;  // labels last found in the printout
    std::array<QString, kUserParamCount> userName; // operator parameter labels
    // ShowSavedAt: the lists and the export show the time each reading was
    // stored, as a last column. Off unless the operator turns it on.
    bool showSavedAt = false;
    // ShowFilling: the lists and the export show each reading's product, net
    // and zone, as columns before "Saved at". Off unless the operator turns it on.
    bool showFilling = false;

    // The caption of a slot: the operator's name wins over the printout's label.
    QString caption(int slot) const { return lineName[slot].isEmpty() ? lineNameAuto[slot] : lineName[slot]; }

    // Number of slot columns a list shows. A hand-edited store (or a data-line
    // count of 10 from the settings dialog) can hold more than there are slots;
    // no list ever shows more than the nine slots.
    int shownSlots() const { return dataLines < 0 ? 0 : (dataLines > kSlotCount ? kSlotCount : dataLines); }
};

// The reading of one burst; one row of SaveData.
struct SReading
{
    QDateTime time;
    QString addTime; // "%04d-%02d-%02d %02d:%02d:%02d"
    std::array<QString, kSlotCount> lineValue;
    std::array<QString, 6> userVar; // entries 1..3 are the parameter fields; 0, 4 and 5 stay empty
    QString remark;
    // Filling control: the product chosen when the reading was taken, the net
    // (its weight less the product's tare, as text with the weight's decimals)
    // and its zone ("OK", "T1", "T2", "OVER"). All empty without a product.
    QString product;
    QString net;
    QString zone;
};

// A product a packing line fills: what it must hold and how short a pack may
// be. Limits left unset come from the legal table of tolerable negative errors
// (see capture/FillingCheck.h).
struct SProduct
{
    QString name; // unique; empty: no product
    QString code;
    double nominal = 0;                 // Qn, in unit
    QString unit = QStringLiteral("g"); // as the scale prints it: g, kg, ml, l, ...
    double tare = 0;                    // subtracted from the weighed value; 0 when the scale prints net
    int slot = 1;                       // 1..9: the data slot whose value holds the weight
    std::optional<double> tne;          // the operator's own TNE (instead of the table's)
    std::optional<double> t1;           // the operator's own T1 and T2 (both or neither)
    std::optional<double> t2;
    std::optional<double> upper; // an upper limit, when the line has one

    bool isNull() const { return name.isEmpty(); }
    bool operator==(const SProduct&) const = default;
};

// The decoder's working state.
struct SDecoderState
{
    static constexpr int kBufferSize = 100;
    std::array<unsigned char, kBufferSize> lineBuffer{};
    int writePos = 0;    // 0..99, survives from chunk to chunk
    int lineCounter = 0; // 0..8, reset to 0 by every commit
};

// What the commit takes out of the burst under the lock.
struct SBurstCopy
{
    std::array<QString, kSlotCount> lineValue;
    std::array<QString, kSlotCount> lineNameAuto;
};

// A burst the capture side has ended: its values and learned labels, what the
// operator parameter fields held at that moment, and the moment itself (100 ms
// after its last completed line). One sealed burst becomes one stored reading.
struct SSealedBurst
{
    std::array<QString, kSlotCount> lineValue;
    std::array<QString, kSlotCount> lineNameAuto;
    std::array<QString, kUserParamCount> userVar;
    QDateTime time;
    SProduct product; // the product chosen at that moment; none when its name is empty
};
