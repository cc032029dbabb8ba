// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatusLine.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

#include <utility>
#include <vector>

namespace {

const QString kDevPrefix = QStringLiteral("/dev/");
constexpr int kMarginX = 2;
constexpr int kMarginY = 1;
constexpr int kSpacing = 3;
// Used both for the labels' contents margins and in fieldWidth; the two must agree or texts get
// cut.
constexpr int kTextMargin = 3; // inside each field's frame, either side

} // namespace

CStatusLine::CStatusLine(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    // The names follow the EField order, since index f pairs each name with its field.
    const std::array<QString, FieldCount> names{
        QStringLiteral("statusPort"),     QStringLiteral("statusLineSettings"), QStringLiteral("statusState"),
        QStringLiteral("statusReadings"), QStringLiteral("statusLastReading"),  QStringLiteral("statusStore"),
        QStringLiteral("statusServer")};
    for (int f = 0; f < FieldCount; ++f)
        m_fields[f].label = addField(names[f]);
    // Lets clicks on the store field reach eventFilter, which turns them into retryRequested.
    m_fields[Store].label->installEventFilter(this);
    setFixedHeight(fontMetrics().height() + 8);

    // Gives every field its first forms. The store and server setters pass no forms, so those two
    // fields start hidden.
    SetPort(0, QString());
    SetLine(SPortSettings());
    SetState(EComState::Closed);
    SetReadingsToday(0, QString());
    SetStoreWaiting(0, QString());
    SetServer(QStringList(), false, QString());
}

QLabel* CStatusLine::addField(const QString& name)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setContentsMargins(kTextMargin, 0, kTextMargin, 0);
    label->setIndent(0); // a framed label would indent its text by half an "x"
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Stores the forms and rearranges the whole line, because one field's new width can change which
// form every other field shows.
void CStatusLine::setForms(EField field, const QStringList& forms, const QString& tip)
{
    m_fields[field].forms = forms;
    m_fields[field].label->setToolTip(tip);
    arrange();
}

void CStatusLine::SetPort(int portNumber, const QString& path)
{
    // The device behind the path, short: ttyUSB0 for a by-id link, pts/3 for a
    // pseudo-terminal. A path that leads nowhere now (while waiting) shows none.
    QString device = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist now, which leaves device empty.
    // "/dev/ttyUSB0" gives "ttyUSB0", "/dev/pts/3" gives "pts/3", and anything outside /dev gives
    // its file name.
    device = device.startsWith(kDevPrefix) ? device.mid(kDevPrefix.size()) : QFileInfo(device).fileName();
    QStringList forms;
    // Port 3 with device ttyUSB0 gives "COM3 (ttyUSB0)", then "COM3". Port 0 shows the device
    // alone, and neither gives "No port".
    if (portNumber > 0 && !device.isEmpty())
        forms << QStringLiteral("COM%1 (%2)").arg(portNumber).arg(device);
    if (portNumber > 0)
        forms << QStringLiteral("COM%1").arg(portNumber);
    else if (!device.isEmpty())
        forms << device;
    else
        forms << tr("No port");
    // The path goes on a second tip line only when it is non-empty and differs from the longest
    // form.
    setForms(Port, forms,
             path.isEmpty() || path == forms.first() ? forms.first() : forms.first() + u'\n' + path);
}

void CStatusLine::SetLine(const SPortSettings& settings)
{
    QString text = QStringLiteral("%1 %2").arg(settings.baud).arg(FramingText(settings));
    if (settings.flow == EFlowControl::RtsCts)
        text += QStringLiteral(" RTS/CTS");
    else if (settings.flow == EFlowControl::XonXoff)
        text += QStringLiteral(" XON/XOFF");
    // The empty second form means that when room is short the line settings drop out entirely
    // rather than shorten.
    setForms(Line, {text, QString()}, text);
}

void CStatusLine::SetState(EComState state)
{
    switch (state) {
    case EComState::Connected:
        showState(tr("Connected"), QString(), false);
        break;
    case EComState::Waiting:
        showState(tr("Waiting for the device"), QString(), true);
        break;
    case EComState::Closed:
        showState(tr("Closed"), QString(), false);
        break;
    }
}

void CStatusLine::SetOpenFailed(const QString& reason)
{
    // The brief "Open failed" is shown once the reason no longer fits; the tip keeps the reason.
    showState(tr("Open failed: %1").arg(reason), tr("Open failed"), true);
}

void CStatusLine::showState(const QString& text, const QString& brief, bool warning)
{
    QStringList forms{text};
    if (!brief.isEmpty())
        forms << brief; // a long reason, only when nothing else is left to give room
    markWarning(m_fields[State].label, warning);
    setForms(State, forms, text);
}

void CStatusLine::markWarning(QWidget* field, bool warning)
{
    // A dark red on a light theme, a light one on a dark theme.
    QPalette palette = this->palette();
    if (warning) {
        // A window colour with lightness below 128 counts as a dark theme. Starting from the
        // line's own palette, a non-warning call restores the usual colour.
        const bool dark = palette.color(QPalette::Window).lightness() < 128;
        palette.setColor(QPalette::WindowText, dark ? QColor(0xFF, 0x70, 0x70) : QColor(0xB0, 0x00, 0x00));
    }
    field->setPalette(palette);
}

void CStatusLine::SetReadingsToday(int count, const QString& lastReading)
{
    const QLocale locale;
    const QString readings = tr("Readings today: %1").arg(locale.toString(count));
    setForms(Readings, {readings, tr("%1 today").arg(locale.toString(count))}, readings);
    const QString last =
        lastReading.isEmpty() ? tr("Last reading: none") : tr("Last reading: %1").arg(lastReading);
    // The last reading's second form is empty, so this field is the first to disappear.
    setForms(Last, {last, QString()}, last);
}

void CStatusLine::SetStoreWaiting(int waiting, const QString& error, int refused, int unkept)
{
    // Kept for eventFilter, which sends a retry only while readings are refused.
    m_refused = refused;
    QStringList parts;
    QStringList brief;
    // `waiting` includes the refused ones. Waiting 5 with refused 2 gives "3 reading(s) waiting to
    // be stored, 2 reading(s) refused by the database".
    if (waiting - refused > 0) {
        parts << tr("%Ln reading(s) waiting to be stored", nullptr, waiting - refused);
        brief << tr("%Ln waiting", nullptr, waiting - refused);
    }
    if (refused > 0) {
        parts << tr("%Ln reading(s) refused by the database", nullptr, refused);
        brief << tr("%Ln refused", nullptr, refused);
    }
    if (unkept > 0) {
        parts << tr("%Ln not kept on disk", nullptr, unkept);
        brief << tr("%Ln not kept", nullptr, unkept);
    }
    const QString text = parts.join(QStringLiteral(", "));
    QString tip = text;
    if (!error.isEmpty())
        tip += u'\n' + error;
    if (refused > 0)
        tip += u'\n' + tr("Click to try again once the cause is mended.");
    QLabel* field = m_fields[Store].label;
    field->setCursor(refused > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Red whenever anything waits. With waiting at 0 the forms list is empty and the field hides.
    markWarning(field, waiting > 0);
    setForms(Store, waiting > 0 ? QStringList{text, brief.join(QStringLiteral(", "))} : QStringList(), tip);
}

bool CStatusLine::eventFilter(QObject* watched, QEvent* event)
{
    // A button release on the store field while readings are refused emits the retry. The event
    // still goes on to the base filter.
    if (watched == m_fields[Store].label && event->type() == QEvent::MouseButtonRelease && m_refused > 0)
        emit retryRequested();
    return QFrame::eventFilter(watched, event);
}

void CStatusLine::SetServer(const QStringList& texts, bool warning, const QString& tip)
{
    markWarning(m_fields[Server].label, warning);
    // An empty list makes fieldWidth 0 for every form, so arrange hides the server field.
    setForms(Server, texts, tip);
}

void CStatusLine::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    arrange();
}

// A width of 0 means hidden, either for a form index the field lacks or for an empty form.
// Otherwise the width is the text advance plus the text margins, the frame on both sides and one
// pixel.
int CStatusLine::fieldWidth(EField field, int form) const
{
    const SField& f = m_fields[field];
    if (form >= f.forms.size() || f.forms.at(form).isEmpty())
        return 0;
    const QLabel* label = f.label;
    // A pixel to spare: text advances are rounded.
    return label->fontMetrics().horizontalAdvance(f.forms.at(form)) + 2 * kTextMargin +
           2 * label->frameWidth() + 1;
}

void CStatusLine::arrange()
{
    // The room left once the outer margins on both sides are taken off.
    const int room = width() - 2 * kMarginX;
    // Each arrange starts from the longest forms, so a wider line brings long forms back.
    for (SField& f : m_fields)
        f.shown = 0;
    // Sums the visible fields plus the spacing between them: widths 100, 60 and 40 give 200 + 2×3
    // = 206.
    auto total = [this] {
        int sum = 0;
        int shown = 0;
        for (int f = 0; f < FieldCount; ++f) {
            const int w = fieldWidth(static_cast<EField>(f), m_fields[f].shown);
            if (w > 0) {
                sum += w;
                ++shown;
            }
        }
        return sum + kSpacing * std::max(0, shown - 1);
    };
    // What gives room, in order: the last reading's time, the counts' long
    // words, the server's details, the port's device, the line settings, and
    // only then a long reason of the state (the state itself stays).
    std::vector<std::pair<EField, int>> steps{{Last, 1}, {Readings, 1}, {Store, 1}};
    // Adds one step per shorter server form, so each shortening is tried in turn before the port
    // is touched.
    for (int form = 1; form < m_fields[Server].forms.size(); ++form)
        steps.emplace_back(Server, form);
    steps.insert(steps.end(), {{Port, 1}, {Line, 1}, {State, 1}});
    // Stops at the first step after which the line fits; a step naming a form the field lacks is
    // skipped. The state shortens only when showState gave it a brief form.
    for (const auto& [field, form] : steps) {
        if (total() <= room)
            break;
        if (form < m_fields[field].forms.size())
            m_fields[field].shown = form;
    }

    // The state's field takes what room is left over; the fields after it keep to the right.
    const int extra = std::max(0, room - total());
    int x = kMarginX;
    for (int f = 0; f < FieldCount; ++f) {
        SField& field = m_fields[f];
        int w = fieldWidth(static_cast<EField>(f), field.shown);
        if (w == 0) {
            field.label->hide();
            continue;
        }
        // Widening the state's field pushes every later field to the right edge.
        if (f == State)
            w += extra;
        // The label shows only the chosen form; the tip set in setForms holds the whole text.
        field.label->setText(field.forms.at(field.shown));
        field.label->setGeometry(x, kMarginY, w, height() - 2 * kMarginY);
        field.label->show();
        x += w + kSpacing;
    }
}

QString CStatusLine::portText() const
{
    // value(0) gives an empty string when the field has no forms, as for the store with nothing
    // waiting.
    return m_fields[Port].forms.value(0);
}

QString CStatusLine::lineText() const
{
    return m_fields[Line].forms.value(0);
}

QString CStatusLine::stateText() const
{
    return m_fields[State].forms.value(0);
}

QString CStatusLine::readingsText() const
{
    return m_fields[Readings].forms.value(0);
}

QString CStatusLine::lastReadingText() const
{
    return m_fields[Last].forms.value(0);
}

QString CStatusLine::storeText() const
{
    return m_fields[Store].forms.value(0);
}

QString CStatusLine::serverText() const
{
    const SField& f = m_fields[Server];
    // Returns the form on screen, not the longest. isVisibleTo(this) gives the answer even while
    // the line itself is not shown.
    return f.label->isVisibleTo(this) ? f.label->text() : QString();
}

QString CStatusLine::serverTip() const
{
    return m_fields[Server].label->toolTip();
}

bool CStatusLine::serverTextFits() const
{
    const QLabel* label = m_fields[Server].label;
    // False when the chosen form is wider than the label's contents, that is, when the text would
    // be cut at the edge.
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
}

QList<QLabel*> CStatusLine::fields() const
{
    QList<QLabel*> labels;
    // m_fields is indexed by EField, so the list comes out left to right.
    for (const SField& f : m_fields)
        labels << f.label;
    return labels;
}
