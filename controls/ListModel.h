// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The rows of a CMFCListCtrlEx: every row's cells as UTF-8 in pooled blocks
// (a length-prefixed run per row), its item data as qint64, nothing per cell
// on the heap. A million rows of 13 short cells take about 150 MB.
//
// Rewriting a cell writes the row anew and leaves the old run behind as
// garbage; the pool is compacted once the garbage outweighs the live text.
class CListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CListModel(QObject* parent = nullptr);
    ~CListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Columns. Cells of the rows move with them.
    void insertColumnAt(int index, const QString& heading);
    bool removeColumnAt(int index);
    QString heading(int column) const;
    bool setHeading(int column, const QString& heading);

    // Rows. insertRowAt clamps the index into [0, rowCount()] and returns it.
    int insertRowAt(int row, const QString& firstCell);
    bool removeRowAt(int row);
    void clearRows();
    bool setText(int row, int column, const QString& text);
    QString text(int row, int column) const;
    // Valid until the next change of the model.
    QByteArrayView textUtf8(int row, int column) const;
    bool setItemData(int row, qint64 value);
    qint64 itemData(int row) const;

    // Bulk append: rows appended between beginBulk and endBulk are announced
    // to the views once, at endBulk. Invalid UTF-8 is repaired on the way in.
    void beginBulk(qsizetype rowsHint);
    void appendRow(qint64 itemData, const QByteArrayView* cells, int count);
    void appendRow(qint64 itemData, const QStringList& cells);
    // Rows encoded elsewhere (a worker) with encodeRow, laid end to end in data;
    // rowEnds[i] is where row i's run ends. Taken over as they are: one copy, no
    // per-cell work on this thread. Only between beginBulk and endBulk.
    void appendEncoded(const char* data, const quint32* rowEnds, const qint64* itemData, int rows);
    // The run of one row as the model keeps it (cells must be valid UTF-8; trailing
    // empty cells are dropped), appended to out.
    static void encodeRow(QByteArray& out, const QByteArrayView* cells, int count);
    // Returns the number of rows announced.
    int endBulk();
    bool inBulk() const { return m_bulk; }

    // Reorders the rows: row i of the new order is old row order[i].
    void applyOrder(const std::vector<int>& order);

    // Bytes held by the text pool (live and garbage) and by the row index.
    qsizetype memoryUsed() const;

private:
    struct RowRef
    {
        quint32 block = 0;
        quint32 offset = 0;
        quint32 length = 0;
    };
    struct Block
    {
        std::unique_ptr<char[]> data;
        quint32 capacity = 0;
        quint32 used = 0;
    };

    // Writes count cells as a new run and points ref at it.
    void writeRow(RowRef& ref, const QByteArrayView* cells, int count);
    char* allocate(quint32 size, RowRef& ref);
    // Splits a row's run into its cells; returns the cell count.
    int decodeRow(const RowRef& ref, QByteArrayView* cells, int capacity) const;
    int cellCount(const RowRef& ref) const;
    const char* rowData(const RowRef& ref) const;
    void dropRun(const RowRef& ref);
    void compactIfWasteful();
    void compact();
    void rewriteAllRows(const std::function<int(QByteArrayView*, int)>& edit);

    QStringList m_headings;
    // Deques: a list that grows to a million rows batch by batch never copies
    // the rows it holds (a vector's growth would, holding the window meanwhile).
    std::deque<RowRef> m_rows;
    std::deque<qint64> m_itemData;
    std::vector<Block> m_blocks;
    qsizetype m_liveBytes = 0;
    qsizetype m_garbageBytes = 0;
    int m_published = 0;
    bool m_bulk = false;
};
