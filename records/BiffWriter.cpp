// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/BiffWriter.h"

#include "records/XlsWorkbook.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

namespace Rec {
constexpr quint16 Bof = 0x0809, Eof = 0x000A, InterfaceHdr = 0x00E1, Mms = 0x00C1, InterfaceEnd = 0x00E2,
                  WriteAccess = 0x005C, CodePage = 0x0042, Dsf = 0x0161, RrTabId = 0x013D,
                  FnGroupCount = 0x009C, WindowProtect = 0x0019, Protect = 0x0012, Password = 0x0013,
                  Prot4Rev = 0x01AF, Prot4RevPass = 0x01BC, Window1 = 0x003D, Backup = 0x0040,
                  HideObj = 0x008D, DateMode = 0x0022, Precision = 0x000E, RefreshAll = 0x01B7,
                  BookBool = 0x00DA, Font = 0x0031, Xf = 0x00E0, Style = 0x0293, Palette = 0x0092,
                  UsesElfs = 0x0160, BoundSheet = 0x0085, Country = 0x008C, Sst = 0x00FC, Continue = 0x003C,
                  ExtSst = 0x00FF, Index = 0x020B, CalcMode = 0x000D, CalcCount = 0x000C, RefMode = 0x000F,
                  Iteration = 0x0011, Delta = 0x0010, SaveRecalc = 0x005F, PrintHeaders = 0x002A,
                  PrintGridlines = 0x002B, GridSet = 0x0082, Guts = 0x0080, DefaultRowHeight = 0x0225,
                  WsBool = 0x0081, Header = 0x0014, Footer = 0x0015, HCenter = 0x0083, VCenter = 0x0084,
                  Setup = 0x00A1, DefColWidth = 0x0055, ColInfo = 0x007D, Dimensions = 0x0200, Row = 0x0208,
                  LabelSst = 0x00FD, Blank = 0x0201, DbCell = 0x00D7, Window2 = 0x023E, MergedCells = 0x00E5;
}

// The largest record body that end asserts; writeSst splits the shared strings into CONTINUE
// records to stay within it.
constexpr int kMaxBody = CBiffWriter::kMaxRecordBody;
// Rows are grouped by row number divided by 32. Each group gets its own DBCELL and its own INDEX
// entry.
constexpr int kRowsPerBlock = 32;
// Each MERGEDCELLS body then holds at most 2 + 1026 × 8 = 8210 bytes.
constexpr int kMergesPerRecord = 1026;
// The default cell format that writeXfs writes at this index. xfIndexFor adds the format bits to
// it, and COLINFO and ROW records point to it.
constexpr int kDefaultCellXf = 15;
// In twips; used by DEFAULTROWHEIGHT and by every ROW record without its own height.
constexpr quint16 kDefaultRowTwips = 255;

// The default BIFF8 palette, entries 8 to 63.
constexpr quint8 kPalette[56][3] = {
    {0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {255, 255, 0},
    {255, 0, 255},   {0, 255, 255},   {128, 0, 0},     {0, 128, 0},     {0, 0, 128},     {128, 128, 0},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {153, 153, 255}, {153, 51, 102},
    {255, 255, 204}, {204, 255, 255}, {102, 0, 102},   {255, 128, 128}, {0, 102, 204},   {204, 204, 255},
    {0, 0, 128},     {255, 0, 255},   {255, 255, 0},   {0, 255, 255},   {128, 0, 128},   {128, 0, 0},
    {0, 128, 128},   {0, 0, 255},     {0, 204, 255},   {204, 255, 255}, {204, 255, 204}, {255, 255, 153},
    {153, 204, 255}, {255, 153, 204}, {204, 153, 255}, {255, 204, 153}, {51, 102, 255},  {51, 204, 204},
    {153, 204, 0},   {255, 204, 0},   {255, 153, 0},   {255, 102, 0},   {102, 102, 153}, {150, 150, 150},
    {0, 51, 102},    {51, 153, 102},  {0, 51, 0},      {51, 51, 0},     {153, 51, 0},    {153, 51, 102},
    {51, 51, 153},   {51, 51, 51}};
// Takes the place of palette entry kHeaderColourIndex in writePalette.
constexpr quint8 kHeaderBlue[3] = {83, 141, 221};

// True when every UTF-16 unit fits one byte, so the text can be stored one byte per character. An
// empty text counts as compressible.
bool isCompressible(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// A little-endian byte buffer that frames records: type, body size, body.
// Close to a million small records go through it, so it writes through a
// pointer into storage grown by doubling rather than appending piece by piece.
class CBiffBuffer
{
public:
    // The number of bytes written. m_data.size() is the capacity, which is larger after doubling.
    qsizetype pos() const { return m_size; }
    void reserve(qsizetype bytes) { grow(bytes); }
    // Cuts the storage to the bytes written and hands it over.
    QByteArray take()
    {
        m_data.resize(m_size);
        return std::move(m_data);
    }

    void u8(quint8 v) { *room(1) = static_cast<char>(v); }
    void u16(quint16 v) { qToLittleEndian(v, room(2)); }
    void u32(quint32 v) { qToLittleEndian(v, room(4)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToLittleEndian(bits, room(8));
    }
    // Overwrites four bytes already written, at an absolute offset. It fills placeholders once
    // their targets are known: the sheet BOF position, and the DEFCOLWIDTH and DBCELL positions.
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, m_data.data() + at); }

    // Characters of a string in the chosen width (1 byte for Latin-1, else UTF-16LE).
    void chars(QStringView text, bool wide)
    {
        // Wide text writes each UTF-16 unit little-endian. Narrow text keeps only the low byte of
        // each unit, so callers check isCompressible first.
        if (wide) {
            qToLittleEndian<quint16>(text.utf16(), text.size(), room(text.size() * 2));
        } else {
            char* out = room(text.size());
            for (QChar c : text)
                *out++ = static_cast<char>(c.unicode());
        }
    }

    // Writes the type and a zero size as a placeholder, and returns the record start that end
    // needs.
    qsizetype begin(quint16 type)
    {
        const qsizetype at = pos();
        u16(type);
        u16(0);
        return at;
    }
    void end(qsizetype header)
    {
        // The body is everything after the 4-byte header; for example, a record of three u16 gets
        // size 6.
        const qsizetype body = pos() - header - 4;
        Q_ASSERT(body <= kMaxBody);
        qToLittleEndian(static_cast<quint16>(body), m_data.data() + header + 2);
    }
    void record(quint16 type, std::initializer_list<quint16> words)
    {
        const qsizetype at = begin(type);
        for (quint16 w : words)
            u16(w);
        end(at);
    }

private:
    // The pointer returned stays valid only until the next growth, because resize may move the
    // storage; every writer uses it at once. Growth at least doubles: at 1 MiB capacity, needing
    // one more byte grows the buffer to 2 MiB.
    char* room(qsizetype bytes)
    {
        if (m_size + bytes > m_data.size())
            grow(std::max(m_size + bytes, m_data.size() * 2));
        char* at = m_data.data() + m_size;
        m_size += bytes;
        return at;
    }
    void grow(qsizetype capacity)
    {
        if (capacity > m_data.size())
            m_data.resize(capacity);
    }

    QByteArray m_data;
    qsizetype m_size = 0;
};

// One sheet cell as it goes into the file.
struct SOutCell
{
    quint16 column;
    // Comes from xfIndexFor applied to the OR of the formats covering the cell.
    quint16 xf;
    quint32 ref; // CXlsWorkbook::kNoText for a formatted empty cell
};

// build calls numberStrings before writing anything, because the SST and the LABELSST cells both
// read m_sstIndex.
class CWorkbookStreamBuilder
{
public:
    explicit CWorkbookStreamBuilder(const CXlsWorkbook& book)
        : m_book(book)
    {
    }

    QByteArray build();

private:
    void numberStrings();
    void collectRow(int row, std::vector<SOutCell>& cells) const;

    void writeGlobals();
    void writeBof(quint16 kind);
    void writeFonts();
    void writeXfs();
    void writePalette();
    void writeSst();
    void writeSheet();
    void writeRowBlock(const std::vector<int>& rows, const std::vector<std::pair<int, int>>& spans);

    const CXlsWorkbook& m_book;
    CBiffBuffer m_out;
    // Indexed by pool id, which is the cell ref minus 1, since refs start at 1.
    std::vector<quint32> m_sstIndex; // pool id -> position in the SST
    std::vector<quint32> m_sstOrder; // position in the SST -> pool id
    quint32 m_sstTotal = 0;
    // The start of the BOUNDSHEET record; writeSheet patches the first field of its body.
    qsizetype m_boundSheetPos = 0;
    // Holds one entry per row block, in order; each entry is read back right away to fill its
    // INDEX slot.
    std::vector<qsizetype> m_dbCellPos;
    // Scratch list of the format ranges that cover the row being collected. It is reused across
    // calls, hence mutable in a const method.
    mutable std::vector<std::pair<SXlsRange, quint8>> m_rowFormats;
};

void CWorkbookStreamBuilder::numberStrings()
{
    // unset marks pool strings that no cell uses; they get no SST position and are never written.
    constexpr quint32 unset = std::numeric_limits<quint32>::max();
    m_sstIndex.assign(m_book.strings().size(), unset);
    // Walks the cells in row, then column order, so SST order is order of first use. For example,
    // refs 3, 5, 3 give a total of 3 and two unique strings, pool ids 2 and 4 at positions 0 and
    // 1.
    for (int r = 0; r < m_book.rowsWithCells(); ++r) {
        for (quint32 ref : m_book.rowRefs(r)) {
            if (ref == CXlsWorkbook::kNoText)
                continue;
            ++m_sstTotal;
            if (m_sstIndex[ref - 1] == unset) {
                m_sstIndex[ref - 1] = static_cast<quint32>(m_sstOrder.size());
                m_sstOrder.push_back(ref - 1);
            }
        }
    }
}

void CWorkbookStreamBuilder::collectRow(int row, std::vector<SOutCell>& cells) const
{
    cells.clear();
    m_rowFormats.clear();
    // The row's width is the larger of its stored refs and the end of any format range covering
    // it, so formatted cells past the text still get written.
    int width = row < m_book.rowsWithCells() ? static_cast<int>(m_book.rowRefs(row).size()) : 0;
    for (const auto& format : m_book.formats()) {
        if (row >= format.first.firstRow && row <= format.first.lastRow) {
            m_rowFormats.push_back(format);
            width = std::max(width, format.first.lastColumn + 1);
        }
    }
    for (int c = 0; c < width; ++c) {
        const quint32 ref = m_book.cellRef(row, c);
        quint8 formats = 0;
        // The bits of every range covering the cell are OR-ed, so an overlapping border range and
        // fill range give both.
        for (const auto& [range, f] : m_rowFormats) {
            if (c >= range.firstColumn && c <= range.lastColumn)
                formats |= f;
        }
        // A cell with neither text nor format is left out; a formatted cell without text becomes a
        // BLANK record.
        if (ref == CXlsWorkbook::kNoText && formats == 0)
            continue;
        cells.push_back(
            {static_cast<quint16>(c), static_cast<quint16>(CBiffWriter::xfIndexFor(formats)), ref});
    }
}

void CWorkbookStreamBuilder::writeBof(quint16 kind)
{
    // Writes the BIFF8 version and the substream kind the caller passes; the remaining words are
    // fixed values.
    const qsizetype at = m_out.begin(Rec::Bof);
    m_out.u16(0x0600);
    m_out.u16(kind);
    m_out.u16(0x0DBB);
    m_out.u16(0x07CC);
    m_out.u32(0x00000041);
    m_out.u32(0x00000006);
    m_out.end(at);
}

void CWorkbookStreamBuilder::writeFonts()
{
    struct SFont
    {
        quint16 flags;
        quint16 colour;
        quint16 weight;
    };
    // The first four are the default font plain, bold, italic and bold italic;
    // a reader numbers the fifth record 5, so the white font is font 5.
    constexpr SFont fonts[] = {{0x0000, 0x7FFF, 400},
                               {0x0001, 0x7FFF, 700},
                               {0x0002, 0x7FFF, 400},
                               {0x0003, 0x7FFF, 700},
                               {0x0000, 0x0009, 400}};
    // The name length goes in one byte, followed by a flag byte of 0 that marks one-byte
    // characters, to match chars(name, false).
    const QString name = QStringLiteral("Arial");
    for (const SFont& f : fonts) {
        const qsizetype at = m_out.begin(Rec::Font);
        m_out.u16(200); // 10 pt
        m_out.u16(f.flags);
        m_out.u16(f.colour);
        m_out.u16(f.weight);
        m_out.u16(0); // no super- or subscript
        m_out.u8(0);  // no underline
        m_out.u8(2);  // Swiss family
        m_out.u8(0);  // ANSI character set
        m_out.u8(0);
        m_out.u8(static_cast<quint8>(name.size()));
        m_out.u8(0);
        m_out.chars(name, false);
        m_out.end(at);
    }
}

void CWorkbookStreamBuilder::writeXfs()
{
    // Writes one XF record's fields in file order: font, number format, protection word,
    // alignment, rotation, indent byte, used attributes, the two border words and the fill word.
    auto xf = [this](quint16 font, quint16 protection, quint8 align, quint8 used, quint32 border1,
                     quint32 border2, quint16 fill) {
        const qsizetype at = m_out.begin(Rec::Xf);
        m_out.u16(font);
        m_out.u16(0); // General number format
        m_out.u16(protection);
        m_out.u8(align);
        m_out.u8(0); // no rotation
        m_out.u8(0);
        m_out.u8(used);
        m_out.u32(border1);
        m_out.u32(border2);
        m_out.u16(fill);
        m_out.end(at);
    };
    constexpr quint16 styleXf = 0xFFF5; // locked, style, no parent
    constexpr quint16 cellXf = 0x0001;  // locked, parent is Normal
    constexpr quint8 bottom = 0x20;     // general horizontal, bottom vertical alignment
    constexpr quint16 noFill = 0x20C0;  // automatic pattern colours
    // 0: Normal; 1-14: the built-in outline styles; 15: the default cell format.
    xf(0, styleXf, bottom, 0x00, 0, 0, noFill);
    // Style XFs 1 and 2 use font 1, 3 and 4 use font 2, and the rest use font 0.
    for (int i = 1; i <= 14; ++i)
        xf(i <= 2 ? 1 : (i <= 4 ? 2 : 0), styleXf, bottom, 0xF4, 0, 0, noFill);
    xf(0, cellXf, bottom, 0x00, 0, 0, noFill);
    // 16-30: every combination of the range formats, in XlsFormat bit order.
    for (quint8 formats = 1; formats < 16; ++formats) {
        quint8 used = 0;
        quint8 align = bottom;
        quint32 border1 = 0;
        quint32 border2 = 0;
        quint16 fill = noFill;
        quint16 font = 0;
        if (formats & XlsWrap) {
            align |= 0x08;
            used |= 0x10;
        }
        if (formats & XlsWhiteFont) {
            font = 5;
            used |= 0x08;
        }
        if (formats & XlsBorder) {
            // Thin lines on all four sides in the automatic colour.
            border1 = 0x1111 | (0x40u << 16) | (0x40u << 23);
            border2 = 0x40 | (0x40u << 7);
            used |= 0x20;
        }
        if (formats & XlsFill) {
            border2 |= 1u << 26; // solid pattern
            // The pattern colour is kHeaderColourIndex, so filled cells show the entry that
            // writePalette replaces.
            fill = CBiffWriter::kHeaderColourIndex | (0x41 << 7);
            used |= 0x40;
        }
        xf(font, cellXf, align, used, border1, border2, fill);
    }
}

void CWorkbookStreamBuilder::writePalette()
{
    const qsizetype at = m_out.begin(Rec::Palette);
    m_out.u16(56);
    for (int i = 0; i < 56; ++i) {
        // Palette indexes start at 8, so table row i is colour index i + 8; the header colour
        // index takes kHeaderBlue instead.
        const quint8* rgb = i + 8 == CBiffWriter::kHeaderColourIndex ? kHeaderBlue : kPalette[i];
        m_out.u8(rgb[0]);
        m_out.u8(rgb[1]);
        m_out.u8(rgb[2]);
        m_out.u8(0);
    }
    m_out.end(at);
}

// The shared strings, continued in CONTINUE records where a record fills up.
// A string's header and first character never part; a continued run of
// characters starts with a byte restating its width; a surrogate pair is
// never split. EXTSST then points at every dsst-th string.
void CWorkbookStreamBuilder::writeSst()
{
    const auto unique = static_cast<quint32>(m_sstOrder.size());
    // dsst is at least 8 and grows so that there are about 128 buckets. For example, 1000 unique
    // strings give 1000/128 + 1 = 8, and 2000 give 16, hence 125 buckets.
    const quint32 dsst = std::max<quint32>(unique / 128 + 1, 8);
    std::vector<std::pair<quint32, quint16>> buckets;

    qsizetype record = m_out.begin(Rec::Sst);
    m_out.u32(m_sstTotal);
    m_out.u32(unique);
    // The bytes left in the current record body, counted from the end of its header.
    auto room = [&] { return kMaxBody - (m_out.pos() - record - 4); };
    auto nextRecord = [&] {
        m_out.end(record);
        record = m_out.begin(Rec::Continue);
    };
    for (quint32 i = 0; i < unique; ++i) {
        const QStringView text = m_book.strings().at(m_sstOrder[i]);
        const bool wide = !isCompressible(text);
        const int unit = wide ? 2 : 1;
        // The header stays with the first character, a whole pair if it is one.
        int first = text.isEmpty() ? 0 : unit;
        // The string header is 3 bytes (count and flag). Its first character adds 1 or 2 bytes, or
        // 4 when a wide text opens with a surrogate pair.
        if (wide && text.size() > 1 && text[0].isHighSurrogate())
            first = 4;
        if (room() < 3 + first)
            nextRecord();
        // A bucket keeps the string's absolute stream offset and its offset from the start of the
        // current record.
        if (i % dsst == 0)
            buckets.emplace_back(static_cast<quint32>(m_out.pos()),
                                 static_cast<quint16>(m_out.pos() - record));
        m_out.u16(static_cast<quint16>(text.size()));
        m_out.u8(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < text.size()) {
            // The run is as many characters as fit. A wide run that stops before the text ends
            // drops a trailing high surrogate, so the pair moves to the next record together.
            qsizetype count = std::min<qsizetype>(room() / unit, text.size() - done);
            if (wide && count > 0 && done + count < text.size() && text[done + count - 1].isHighSurrogate())
                --count;
            // When no character fits, a CONTINUE record starts, restating the width in its first
            // byte, and the loop tries again.
            if (count == 0) {
                nextRecord();
                m_out.u8(wide ? 1 : 0);
                continue;
            }
            m_out.chars(text.sliced(done, count), wide);
            done += count;
        }
    }
    m_out.end(record);

    const qsizetype ext = m_out.begin(Rec::ExtSst);
    // EXTSST holds dsst, then one 8-byte entry per bucket: the absolute offset, the in-record
    // offset and a zero word.
    m_out.u16(static_cast<quint16>(dsst));
    for (const auto& [ib, cb] : buckets) {
        m_out.u32(ib);
        m_out.u16(cb);
        m_out.u16(0);
    }
    m_out.end(ext);
}

void CWorkbookStreamBuilder::writeGlobals()
{
    // Order matters here: BOUNDSHEET comes before the SST, and EOF closes the globals so that the
    // sheet's BOF follows it directly.
    writeBof(0x0005);
    m_out.record(Rec::InterfaceHdr, {0x04B0});
    m_out.record(Rec::Mms, {0});
    m_out.record(Rec::InterfaceEnd, {});

    const qsizetype writeAccess = m_out.begin(Rec::WriteAccess);
    const QString user = QStringLiteral("Tarelog");
    m_out.u16(static_cast<quint16>(user.size()));
    m_out.u8(0);
    m_out.chars(user, false);
    // The WRITEACCESS body is padded with spaces to 112 bytes: "Tarelog" takes 2 + 1 + 7 = 10
    // bytes, then come 102 spaces.
    while (m_out.pos() - writeAccess - 4 < 112)
        m_out.u8(0x20);
    m_out.end(writeAccess);

    m_out.record(Rec::CodePage, {1200}); // UTF-16
    m_out.record(Rec::Dsf, {0});
    m_out.record(Rec::RrTabId, {1});
    m_out.record(Rec::FnGroupCount, {0x000E});
    m_out.record(Rec::WindowProtect, {0});
    m_out.record(Rec::Protect, {0});
    m_out.record(Rec::Password, {0});
    m_out.record(Rec::Prot4Rev, {0});
    m_out.record(Rec::Prot4RevPass, {0});
    m_out.record(Rec::Window1, {0x01E0, 0x005A, 0x3FCF, 0x2A4E, 0x0038, 0, 0, 1, 0x0258});
    m_out.record(Rec::Backup, {0});
    m_out.record(Rec::HideObj, {0});
    m_out.record(Rec::DateMode, {0});
    m_out.record(Rec::Precision, {1});
    m_out.record(Rec::RefreshAll, {0});
    m_out.record(Rec::BookBool, {0});
    writeFonts();
    writeXfs();
    m_out.record(Rec::Style, {0x8000, 0xFF00}); // Normal: XF 0, built-in style 0, level 0xFF
    writePalette();
    m_out.record(Rec::UsesElfs, {1});

    // The sheet's BOF position is unknown until the globals are done, so a zero is written here
    // and writeSheet patches it 4 bytes past this header.
    m_boundSheetPos = m_out.begin(Rec::BoundSheet);
    m_out.u32(0); // the sheet's BOF position, patched once known
    m_out.u8(0);  // visible
    m_out.u8(0);  // worksheet
    const QString& name = m_book.sheetName();
    const bool wide = !isCompressible(name);
    m_out.u8(static_cast<quint8>(name.size()));
    m_out.u8(wide ? 1 : 0);
    m_out.chars(name, wide);
    m_out.end(m_boundSheetPos);

    m_out.record(Rec::Country, {1, 1});
    writeSst();
    m_out.record(Rec::Eof, {});
}

void CWorkbookStreamBuilder::writeSheet()
{
    // Patched first, because the sheet's BOF begins at the current position.
    m_out.patch32(m_boundSheetPos + 4, static_cast<quint32>(m_out.pos()));
    writeBof(0x0010);

    // Which rows exist and which columns each spans, to size INDEX and DIMENSIONS.
    int lastRow = m_book.rowsWithCells() - 1;
    // The rows reach the last row of any format range and the row of the last entry in rowHeights,
    // not just the rows with cells.
    for (const auto& format : m_book.formats())
        lastRow = std::max(lastRow, format.first.lastRow);
    if (!m_book.rowHeights().empty())
        lastRow = std::max(lastRow, m_book.rowHeights().rbegin()->first);
    std::vector<int> rows;
    std::vector<std::pair<int, int>> spans; // first column, last column + 1
    std::vector<SOutCell> cells;
    int colMic = CXlsWorkbook::kMaxColumns;
    int colMac = 0;
    for (int r = 0; r <= lastRow; ++r) {
        collectRow(r, cells);
        // A row with no cells and no height of its own is skipped; a row with only a height gets
        // the span (0, 0).
        if (cells.empty() && !m_book.rowHeights().contains(r))
            continue;
        rows.push_back(r);
        if (cells.empty()) {
            spans.emplace_back(0, 0);
        } else {
            spans.emplace_back(cells.front().column, cells.back().column + 1);
            colMic = std::min(colMic, spans.back().first);
            colMac = std::max(colMac, spans.back().second);
        }
    }
    // DIMENSIONS widens to cover every merge. colMic starts at kMaxColumns, so the first real
    // column replaces it. A colMac of 0 means nothing was found, and colMic drops to 0 so the
    // range is empty.
    int rwMic = rows.empty() ? 0 : rows.front();
    int rwMac = rows.empty() ? 0 : rows.back() + 1;
    for (const SXlsRange& merge : m_book.merges()) {
        colMic = std::min(colMic, merge.firstColumn);
        colMac = std::max(colMac, merge.lastColumn + 1);
        rwMic = std::min(rwMic, merge.firstRow);
        rwMac = std::max(rwMac, merge.lastRow + 1);
    }
    if (colMac == 0)
        colMic = 0;

    std::vector<std::pair<size_t, size_t>> blocks; // [begin, end) into rows
    // Consecutive rows with the same row/32 form a block. For example, rows 0, 5, 31, 32 and 70
    // give the blocks [0,3), [3,4) and [4,5).
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j] / kRowsPerBlock == rows[i] / kRowsPerBlock)
            ++j;
        blocks.emplace_back(i, j);
        i = j;
    }

    // INDEX holds a reserved word, the first row and the last row + 1, then zero placeholders for
    // the DEFCOLWIDTH position and for each block's DBCELL, patched later.
    const qsizetype index = m_out.begin(Rec::Index);
    m_out.u32(0);
    m_out.u32(rows.empty() ? 0 : rows.front());
    m_out.u32(rows.empty() ? 0 : rows.back() + 1);
    const qsizetype defColWidthRef = m_out.pos();
    m_out.u32(0);
    const qsizetype dbCellRefs = m_out.pos();
    for (size_t i = 0; i < blocks.size(); ++i)
        m_out.u32(0);
    m_out.end(index);

    m_out.record(Rec::CalcMode, {1});
    m_out.record(Rec::CalcCount, {100});
    m_out.record(Rec::RefMode, {1});
    m_out.record(Rec::Iteration, {0});
    const qsizetype delta = m_out.begin(Rec::Delta);
    m_out.f64(0.001);
    m_out.end(delta);
    m_out.record(Rec::SaveRecalc, {1});
    m_out.record(Rec::PrintHeaders, {0});
    m_out.record(Rec::PrintGridlines, {0});
    m_out.record(Rec::GridSet, {1});
    m_out.record(Rec::Guts, {0, 0, 0, 0});
    m_out.record(Rec::DefaultRowHeight, {0, kDefaultRowTwips});
    m_out.record(Rec::WsBool, {0x04C1});
    m_out.record(Rec::Header, {});
    m_out.record(Rec::Footer, {});
    m_out.record(Rec::HCenter, {0});
    m_out.record(Rec::VCenter, {0});
    const qsizetype setup = m_out.begin(Rec::Setup);
    for (quint16 w : {9, 100, 1, 1, 1, 0x0006, 0, 0}) // A4, 100 %, portrait, no printer data
        m_out.u16(w);
    m_out.f64(0.5);
    m_out.f64(0.5);
    m_out.u16(1);
    m_out.end(setup);

    // DEFCOLWIDTH starts at this position, which fills the INDEX placeholder.
    m_out.patch32(defColWidthRef, static_cast<quint32>(m_out.pos()));
    m_out.record(Rec::DefColWidth, {8});
    const std::vector<int>& widths = m_book.columnWidths();
    for (size_t c = 0; c < widths.size(); ++c) {
        if (widths[c] > 0) // fUserSet: the width was fitted, not left to the reader
            m_out.record(Rec::ColInfo, {static_cast<quint16>(c), static_cast<quint16>(c),
                                        static_cast<quint16>(widths[c]), kDefaultCellXf, 0x0002, 0});
    }
    const qsizetype dimensions = m_out.begin(Rec::Dimensions);
    m_out.u32(static_cast<quint32>(rwMic));
    m_out.u32(static_cast<quint32>(rwMac));
    m_out.u16(static_cast<quint16>(colMic));
    m_out.u16(static_cast<quint16>(colMac));
    m_out.u16(0);
    m_out.end(dimensions);

    for (size_t b = 0; b < blocks.size(); ++b) {
        const std::vector<int> blockRows(rows.begin() + blocks[b].first, rows.begin() + blocks[b].second);
        const std::vector<std::pair<int, int>> blockSpans(spans.begin() + blocks[b].first,
                                                          spans.begin() + blocks[b].second);
        writeRowBlock(blockRows, blockSpans);
        // writeRowBlock pushes its DBCELL position last, so back() is this block's.
        m_out.patch32(dbCellRefs + 4 * b, static_cast<quint32>(m_dbCellPos.back()));
    }

    // Frozen panes, selection and zoom are left to the reader's defaults.
    m_out.record(Rec::Window2, {0x06B6, 0, 0, 0x0040, 0, 0, 0, 0, 0});

    const std::vector<SXlsRange>& merges = m_book.merges();
    // Merges go out in records of at most 1026 ranges; for example, 2000 merges give records of
    // 1026 and 974.
    for (size_t i = 0; i < merges.size(); i += kMergesPerRecord) {
        const size_t n = std::min<size_t>(kMergesPerRecord, merges.size() - i);
        const qsizetype at = m_out.begin(Rec::MergedCells);
        m_out.u16(static_cast<quint16>(n));
        for (size_t k = i; k < i + n; ++k) {
            m_out.u16(static_cast<quint16>(merges[k].firstRow));
            m_out.u16(static_cast<quint16>(merges[k].lastRow));
            m_out.u16(static_cast<quint16>(merges[k].firstColumn));
            m_out.u16(static_cast<quint16>(merges[k].lastColumn));
        }
        m_out.end(at);
    }
    m_out.record(Rec::Eof, {});
}

// Up to 32 rows: their ROW records, then their cells, then the DBCELL that
// lets a reader find each row's first cell.
void CWorkbookStreamBuilder::writeRowBlock(const std::vector<int>& rows,
                                           const std::vector<std::pair<int, int>>& spans)
{
    // DBCELL measures back to this position, the start of the block's first ROW record.
    const qsizetype firstRowRecord = m_out.pos();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto height = m_book.rowHeights().find(rows[i]);
        const bool custom = height != m_book.rowHeights().end();
        const qsizetype at = m_out.begin(Rec::Row);
        m_out.u16(static_cast<quint16>(rows[i]));
        m_out.u16(static_cast<quint16>(spans[i].first));
        m_out.u16(static_cast<quint16>(spans[i].second));
        m_out.u16(custom ? static_cast<quint16>(height->second) : kDefaultRowTwips);
        m_out.u16(0);
        m_out.u16(0);
        // Reserved byte 0x01, default XF 15; fUnsynced marks a height set by hand.
        m_out.u32(0x000F0100 | (custom ? 0x40 : 0));
        m_out.end(at);
    }

    std::vector<qsizetype> firstCells;
    std::vector<SOutCell> cells;
    for (int row : rows) {
        // collectRow gives the same cells here as when writeSheet measured the spans, so the ROW
        // spans match the cells written.
        collectRow(row, cells);
        // -1 marks a row without cells; its DBCELL offset is written as 0.
        firstCells.push_back(cells.empty() ? -1 : m_out.pos());
        for (const SOutCell& cell : cells) {
            if (cell.ref == CXlsWorkbook::kNoText) {
                const qsizetype at = m_out.begin(Rec::Blank);
                m_out.u16(static_cast<quint16>(row));
                m_out.u16(cell.column);
                m_out.u16(cell.xf);
                m_out.end(at);
            } else {
                const qsizetype at = m_out.begin(Rec::LabelSst);
                m_out.u16(static_cast<quint16>(row));
                m_out.u16(cell.column);
                m_out.u16(cell.xf);
                m_out.u32(m_sstIndex[cell.ref - 1]);
                m_out.end(at);
            }
        }
    }

    m_dbCellPos.push_back(m_out.pos());
    const qsizetype at = m_out.begin(Rec::DbCell);
    // The distance back from the start of the DBCELL to the block's first ROW record.
    m_out.u32(static_cast<quint32>(at - firstRowRecord));
    qsizetype previous = firstRowRecord + 4 + 16; // end of the first ROW record
    for (qsizetype first : firstCells) {
        if (first < 0) {
            m_out.u16(0);
            continue;
        }
        // Each row's first cell is measured from the previous row's first cell; the first is
        // measured from the end of the first ROW record. For example, with three ROW records (60
        // bytes) the first cell lies 40 bytes past that end.
        m_out.u16(static_cast<quint16>(first - previous));
        previous = first;
    }
    m_out.end(at);
}

QByteArray CWorkbookStreamBuilder::build()
{
    numberStrings();
    qsizetype textUnits = 0;
    for (quint32 id : m_sstOrder)
        textUnits += m_book.strings().at(id).size();
    // A size estimate: 14 bytes per text cell (a LABELSST header and body), 2 per character, 3 per
    // unique string header, and 64 KiB for everything else. A short estimate only triggers growth.
    m_out.reserve(static_cast<qsizetype>(m_sstTotal) * 14 + textUnits * 2 +
                  static_cast<qsizetype>(m_sstOrder.size()) * 3 + (1 << 16));
    writeGlobals();
    writeSheet();
    return m_out.take();
}

} // namespace

int CBiffWriter::xfIndexFor(quint8 formats)
{
    // Only the low four bits count, so formats 0 gives XF 15 and formats 5 gives XF 20.
    return kDefaultCellXf + (formats & 0x0F);
}

QByteArray CBiffWriter::workbookStream(const CXlsWorkbook& book)
{
    // Each call uses a new builder, so no state carries over between workbooks.
    return CWorkbookStreamBuilder(book).build();
}
