// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListModel.h"

#include <QVarLengthArray>

#include <cstring>
#include <numeric>

namespace {

// Rows are packed into blocks of this size; a longer row gets a block of its own.
constexpr quint32 BlockSize = 1u << 20;

// Counts the 7-bit groups the value needs: 127 takes 1 byte, 300 takes 2 and 2^28 takes 5.
int varintSize(quint32 value)
{
    int size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

// Writes little-endian 7-bit groups, with the high bit set on every byte but the last; 300 becomes
// 0xAC 0x02.
char* putVarint(char* out, quint32 value)
{
    while (value >= 0x80) {
        *out++ = static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<char>(value);
    return out;
}

// Reads the bytes putVarint wrote, ORing each 7-bit group in at the next shift until a byte
// without the high bit ends the number. It returns the position just past it.
const char* getVarint(const char* in, quint32& value)
{
    value = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*in++);
        value |= static_cast<quint32>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return in;
        shift += 7;
    }
}

using CellArray = QVarLengthArray<QByteArrayView, 32>;

} // namespace

CListModel::CListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

CListModel::~CListModel() = default;

int CListModel::rowCount(const QModelIndex& parent) const
{
    // Only published rows are counted, so rows appended during a bulk load stay out of the views
    // until endBulk.
    return parent.isValid() ? 0 : m_published;
}

int CListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant CListModel::data(const QModelIndex& index, int role) const
{
    // Display text only; the row is checked against the published count, as rowCount reports it.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_published)
        return QVariant();
    return text(index.row(), index.column());
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headings.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_headings.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return QVariant();
}

QString CListModel::heading(int column) const
{
    // value() yields an empty string for a column out of range.
    return m_headings.value(column);
}

bool CListModel::setHeading(int column, const QString& heading)
{
    // Headings are not created here; only an existing column can be renamed.
    if (column < 0 || column >= m_headings.size())
        return false;
    m_headings[column] = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

const char* CListModel::rowData(const RowRef& ref) const
{
    // A zero-length ref is the empty row: it owns no bytes, and its block and offset mean nothing.
    if (ref.length == 0)
        return nullptr;
    return m_blocks[ref.block].data.get() + ref.offset;
}

// Stops at capacity, so any cells past it are left undecoded; the count returned never exceeds
// capacity.
int CListModel::decodeRow(const RowRef& ref, QByteArrayView* cells, int capacity) const
{
    const char* p = rowData(ref);
    if (!p)
        return 0;
    const char* end = p + ref.length;
    int count = 0;
    // Each cell is a varint length followed by that many bytes; the views point straight into the
    // pool.
    while (p < end && count < capacity) {
        quint32 size = 0;
        p = getVarint(p, size);
        cells[count++] = QByteArrayView(p, size);
        p += size;
    }
    return count;
}

// Walks the run the same way decodeRow does, but without a bound, and keeps only the count.
int CListModel::cellCount(const RowRef& ref) const
{
    const char* p = rowData(ref);
    if (!p)
        return 0;
    const char* end = p + ref.length;
    int count = 0;
    while (p < end) {
        quint32 size = 0;
        p = getVarint(p, size) + size;
        ++count;
    }
    return count;
}

char* CListModel::allocate(quint32 size, RowRef& ref)
{
    // The new run must fit in what is left of the last block. Otherwise a fresh block is opened,
    // and the old block's unused tail is never filled. For example, a 200-byte row goes to a new
    // block when only 100 bytes remain.
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < size) {
        Block block;
        // A row longer than BlockSize gets a block of exactly its own size.
        block.capacity = std::max(size, BlockSize);
        block.data.reset(new char[block.capacity]);
        m_blocks.push_back(std::move(block));
    }
    Block& block = m_blocks.back();
    // The ref is filled here, so the caller only writes the bytes at the returned pointer.
    ref.block = static_cast<quint32>(m_blocks.size() - 1);
    ref.offset = block.used;
    ref.length = size;
    block.used += size;
    // Every allocation counts as live until dropRun moves it to garbage; compact relies on this to
    // rebuild the count.
    m_liveBytes += size;
    return block.data.get() + ref.offset;
}

void CListModel::dropRun(const RowRef& ref)
{
    // The bytes stay in their block; only the bookkeeping changes, until compact copies the live
    // runs out.
    m_liveBytes -= ref.length;
    m_garbageBytes += ref.length;
}

namespace {

// A row's run: each cell's length as a varint, then its bytes. Trailing empty
// cells read back as empty anyway and are left out. Returns the run's size;
// out (when given) receives it.
qsizetype encodeRun(char* out, const QByteArrayView* cells, int& count)
{
    while (count > 0 && cells[count - 1].isEmpty())
        --count;
    qsizetype size = 0;
    for (int i = 0; i < count; ++i)
        size += varintSize(static_cast<quint32>(cells[i].size())) + cells[i].size();
    // The first pass, with a null out, only measures, so the caller can allocate the exact size
    // before the second pass writes.
    if (!out)
        return size;
    for (int i = 0; i < count; ++i) {
        out = putVarint(out, static_cast<quint32>(cells[i].size()));
        // An empty cell contributes only its zero length byte; memcpy is not handed an empty
        // view's pointer.
        if (!cells[i].isEmpty())
            std::memcpy(out, cells[i].data(), static_cast<size_t>(cells[i].size()));
        out += cells[i].size();
    }
    return size;
}

} // namespace

void CListModel::writeRow(RowRef& ref, const QByteArrayView* cells, int count)
{
    // count comes back trimmed of trailing empty cells, and the second encodeRun call reuses that
    // trimmed count.
    const qsizetype size = encodeRun(nullptr, cells, count);
    if (size == 0) {
        ref = RowRef();
        return;
    }
    // A row whose cells are all empty takes no pool space and gets a zero-length ref.
    encodeRun(allocate(static_cast<quint32>(size), ref), cells, count);
}

void CListModel::encodeRow(QByteArray& out, const QByteArrayView* cells, int count)
{
    // Measures first, then grows out and writes the run in place after its existing bytes.
    const qsizetype size = encodeRun(nullptr, cells, count);
    const qsizetype at = out.size();
    out.resize(at + size);
    encodeRun(out.data() + at, cells, count);
}

void CListModel::appendEncoded(const char* data, const quint32* rowEnds, const qint64* itemData, int rows)
{
    if (rows <= 0)
        return;
    // rowEnds is cumulative, so the last entry is the size of the whole batch; the item data goes
    // in whatever it is.
    const quint32 total = rowEnds[rows - 1];
    m_itemData.insert(m_itemData.end(), itemData, itemData + rows);
    RowRef whole;
    // The whole batch is copied into one allocation, and each row's ref becomes a slice of it.
    char* copy = total > 0 ? allocate(total, whole) : nullptr;
    if (copy)
        std::memcpy(copy, data, total);
    quint32 begin = 0;
    for (int i = 0; i < rows; ++i) {
        RowRef ref;
        // A row whose end equals the previous end is empty and keeps the default zero-length ref.
        // For example, rowEnds {5,5,9} gives runs of 5, 0 and 4 bytes.
        if (rowEnds[i] > begin) {
            ref.block = whole.block;
            ref.offset = whole.offset + begin;
            ref.length = rowEnds[i] - begin;
        }
        // The rows go into m_rows without being published; endBulk announces them.
        m_rows.push_back(ref);
        begin = rowEnds[i];
    }
}

void CListModel::compactIfWasteful()
{
    // Compacts once garbage exceeds both the live bytes and 1 MiB. For example, 3 MB live with 3.5
    // MB garbage compacts, but 0.4 MB live with 0.9 MB garbage does not.
    if (m_garbageBytes > qMax<qsizetype>(m_liveBytes, 1 << 20))
        compact();
}

void CListModel::compact()
{
    // The old blocks stay alive in old until the function ends, so every run can be copied out of
    // them.
    std::vector<Block> old;
    old.swap(m_blocks);
    m_liveBytes = 0;
    m_garbageBytes = 0;
    // allocate recounts m_liveBytes as it goes, so after the loop the counters describe only the
    // new, packed blocks.
    for (RowRef& ref : m_rows) {
        if (ref.length == 0)
            continue;
        const char* from = old[ref.block].data.get() + ref.offset;
        // allocate overwrites ref with the new place after from was taken from the old one.
        char* to = allocate(ref.length, ref);
        std::memcpy(to, from, ref.length);
    }
}

void CListModel::rewriteAllRows(const std::function<int(QByteArrayView*, int)>& edit)
{
    // The extra slot is room for the cell that insertColumnAt shifts in; headings are already
    // updated when this runs.
    const int capacity = static_cast<int>(m_headings.size()) + 1;
    CellArray cells(capacity);
    for (RowRef& ref : m_rows) {
        int count = decodeRow(ref, cells.data(), capacity);
        count = edit(cells.data(), count);
        const RowRef old = ref;
        // The views in cells point into the old run, which is still intact when writeRow copies
        // them into a new one.
        writeRow(ref, cells.data(), count);
        dropRun(old);
    }
    // Every old run is garbage after the loop, so the pool is always compacted here, whatever the
    // waste.
    compact();
}

void CListModel::insertColumnAt(int index, const QString& heading)
{
    // An index past the end appends the column.
    index = std::clamp(index, 0, static_cast<int>(m_headings.size()));
    beginInsertColumns(QModelIndex(), index, index);
    m_headings.insert(index, heading);
    if (!m_rows.empty()) {
        // Rows shorter than the new column keep their cells; the column reads empty for them
        // anyway. Longer rows shift their cells one place right and get an empty cell at index.
        rewriteAllRows([index](QByteArrayView* cells, int count) {
            if (count <= index)
                return count;
            for (int i = count; i > index; --i)
                cells[i] = cells[i - 1];
            cells[index] = QByteArrayView();
            return count + 1;
        });
    }
    endInsertColumns();
}

bool CListModel::removeColumnAt(int index)
{
    if (index < 0 || index >= m_headings.size())
        return false;
    beginRemoveColumns(QModelIndex(), index, index);
    m_headings.removeAt(index);
    if (!m_rows.empty()) {
        // Cells after index move one left, and the count drops by one; rows that end before index
        // are untouched.
        rewriteAllRows([index](QByteArrayView* cells, int count) {
            if (count <= index)
                return count;
            for (int i = index; i + 1 < count; ++i)
                cells[i] = cells[i + 1];
            return count - 1;
        });
    }
    endRemoveColumns();
    return true;
}

int CListModel::insertRowAt(int row, const QString& firstCell)
{
    // The row is clamped into the published range, so a row inserted during a bulk load lands
    // among the published rows.
    row = std::clamp(row, 0, m_published);
    beginInsertRows(QModelIndex(), row, row);
    RowRef ref;
    // Without columns the row stays empty, since a cell would have no column to show in.
    if (!m_headings.isEmpty()) {
        const QByteArray utf8 = firstCell.toUtf8();
        const QByteArrayView cell(utf8);
        writeRow(ref, &cell, 1);
    }
    m_rows.insert(m_rows.begin() + row, ref);
    m_itemData.insert(m_itemData.begin() + row, 0);
    ++m_published;
    endInsertRows();
    return row;
}

bool CListModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_published)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    // The row's run becomes garbage before its ref is erased.
    dropRun(m_rows[static_cast<size_t>(row)]);
    m_rows.erase(m_rows.begin() + row);
    m_itemData.erase(m_itemData.begin() + row);
    --m_published;
    // Compaction happens before endRemoveRows, so views reading text afterwards see the packed
    // pool.
    compactIfWasteful();
    endRemoveRows();
    return true;
}

void CListModel::clearRows()
{
    beginResetModel();
    // Swapping with empty containers releases their storage as well as their elements.
    std::deque<RowRef>().swap(m_rows);
    std::deque<qint64>().swap(m_itemData);
    std::vector<Block>().swap(m_blocks);
    m_liveBytes = 0;
    m_garbageBytes = 0;
    m_published = 0;
    endResetModel();
}

bool CListModel::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_published || column < 0 || column >= m_headings.size())
        return false;
    RowRef& ref = m_rows[static_cast<size_t>(row)];
    // Capacity is the column count, and column is below it, so the cells up to column always fit.
    const int capacity = static_cast<int>(m_headings.size());
    CellArray cells(capacity);
    int count = decodeRow(ref, cells.data(), capacity);
    const QByteArray utf8 = text.toUtf8();
    // Unchanged text returns true without a rewrite or a dataChanged signal.
    if (column < count && cells[column] == QByteArrayView(utf8))
        return true;
    // Missing cells up to column are filled as empty so the run keeps every position; trailing
    // empties are trimmed again when it is encoded.
    for (int i = count; i <= column; ++i)
        cells[i] = QByteArrayView();
    count = std::max(count, column + 1);
    cells[column] = QByteArrayView(utf8);
    const RowRef old = ref;
    // utf8 must live until here, because writeRow copies the new cell's bytes from it.
    writeRow(ref, cells.data(), count);
    dropRun(old);
    compactIfWasteful();
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
    return true;
}

QByteArrayView CListModel::textUtf8(int row, int column) const
{
    // The check is against all stored rows rather than the published count, so rows still in a
    // bulk load can already be read.
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0)
        return QByteArrayView();
    const RowRef& ref = m_rows[static_cast<size_t>(row)];
    const char* p = rowData(ref);
    if (!p)
        return QByteArrayView();
    const char* end = p + ref.length;
    // Skips cells until the wanted index; a column past the row's last cell reads as empty.
    for (int i = 0; p < end; ++i) {
        quint32 size = 0;
        p = getVarint(p, size);
        if (i == column)
            return QByteArrayView(p, size);
        p += size;
    }
    return QByteArrayView();
}

QString CListModel::text(int row, int column) const
{
    const QByteArrayView utf8 = textUtf8(row, column);
    return QString::fromUtf8(utf8.data(), utf8.size());
}

bool CListModel::setItemData(int row, qint64 value)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    m_itemData[static_cast<size_t>(row)] = value;
    return true;
}

qint64 CListModel::itemData(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return 0;
    return m_itemData[static_cast<size_t>(row)];
}

void CListModel::beginBulk(qsizetype)
{
    m_bulk = true;
}

void CListModel::appendRow(qint64 itemData, const QByteArrayView* cells, int count)
{
    // Cells beyond the column count are dropped.
    count = std::min(count, static_cast<int>(m_headings.size()));
    CellArray repaired;
    QList<QByteArray> keep;
    const QByteArrayView* from = cells;
    for (int i = 0; i < count; ++i) {
        // Valid cells stay as the caller's views; the array is copied only once, at the first
        // invalid cell.
        if (cells[i].isValidUtf8())
            continue;
        // Text that is not UTF-8 is shown and sorted with replacement characters.
        if (repaired.isEmpty())
            repaired.append(cells, count);
        // Decoding substitutes replacement characters, and re-encoding gives valid UTF-8. keep
        // holds those bytes until writeRow has copied them.
        keep.append(QString::fromUtf8(cells[i].data(), cells[i].size()).toUtf8());
        repaired[i] = QByteArrayView(keep.last());
        from = repaired.data();
    }
    RowRef ref;
    writeRow(ref, from, count);
    m_rows.push_back(ref);
    m_itemData.push_back(itemData);
    // Outside a bulk load each row is announced on its own; inside one, endBulk announces all the
    // new rows together.
    if (!m_bulk) {
        beginInsertRows(QModelIndex(), m_published, m_published);
        ++m_published;
        endInsertRows();
    }
}

void CListModel::appendRow(qint64 itemData, const QStringList& cells)
{
    // The UTF-8 copies live in utf8 while the views are passed on; reserving keeps each element in
    // place as it is appended.
    const int count = static_cast<int>(std::min<qsizetype>(cells.size(), m_headings.size()));
    QList<QByteArray> utf8;
    utf8.reserve(count);
    CellArray views;
    for (int i = 0; i < count; ++i) {
        utf8.append(cells.at(i).toUtf8());
        views.append(QByteArrayView(utf8.last()));
    }
    appendRow(itemData, views.data(), count);
}

int CListModel::endBulk()
{
    m_bulk = false;
    const int total = static_cast<int>(m_rows.size());
    // Rows stored but not yet published are the ones appended since beginBulk; they are announced
    // as a single range.
    const int added = total - m_published;
    if (added > 0) {
        beginInsertRows(QModelIndex(), m_published, total - 1);
        m_published = total;
        endInsertRows();
    }
    return added;
}

void CListModel::applyOrder(const std::vector<int>& order)
{
    const int n = static_cast<int>(m_rows.size());
    // An order of the wrong length leaves the rows unchanged, with no layout signals.
    if (static_cast<int>(order.size()) != n)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    {
        // The new deques are built beside the old ones and then swapped in; only refs move, the
        // text stays where it is.
        std::deque<RowRef> rows(static_cast<size_t>(n));
        std::deque<qint64> data(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            rows[static_cast<size_t>(i)] = m_rows[static_cast<size_t>(order[static_cast<size_t>(i)])];
            data[static_cast<size_t>(i)] = m_itemData[static_cast<size_t>(order[static_cast<size_t>(i)])];
        }
        m_rows.swap(rows);
        m_itemData.swap(data);
    }
    const QModelIndexList persistent = persistentIndexList();
    if (!persistent.isEmpty()) {
        std::vector<int> newRowOf(static_cast<size_t>(n));
        // Inverts the permutation: order {2,0,1} puts old row 2 first, so newRowOf[2]=0,
        // newRowOf[0]=1 and newRowOf[1]=2.
        for (int i = 0; i < n; ++i)
            newRowOf[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex& index : persistent)
            moved.append(this->index(newRowOf[static_cast<size_t>(index.row())], index.column()));
        changePersistentIndexList(persistent, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

qsizetype CListModel::memoryUsed() const
{
    qsizetype bytes = 0;
    // Counts each block's full capacity, so unused block tails and garbage are included.
    for (const Block& block : m_blocks)
        bytes += block.capacity;
    return bytes +
           static_cast<qsizetype>(m_rows.size() * sizeof(RowRef) + m_itemData.size() * sizeof(qint64));
}
