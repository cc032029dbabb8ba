// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatusLine.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString kDevPrefix = QStringLiteral("/dev/");

// A label that shortens its text with "…" where the window is too narrow, and
// shows the whole of it as a tip.
class CElidedLabel : public QLabel
{
public:
    explicit CElidedLabel(QWidget* parent)
        : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString& text)
    {
        m_full = text;
        setToolTip(text);
        elide();
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        elide();
    }

private:
    void elide()
    {
        const int room = contentsRect().width();
        setText(room > 0 ? fontMetrics().elidedText(m_full, Qt::ElideRight, room) : m_full);
    }
    QString m_full;
};

// A label that shows the longest of its texts that fits (they come longest
// first), never less than the last; the tip holds whatever more there is to say.
class CChoiceLabel : public QLabel
{
public:
    explicit CChoiceLabel(QWidget* parent)
        : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void setTexts(const QStringList& texts)
    {
        m_texts = texts;
        choose();
        updateGeometry();
    }
    QSize sizeHint() const override { return sizeFor(m_texts.isEmpty() ? QString() : m_texts.first()); }
    QSize minimumSizeHint() const override { return sizeFor(m_texts.isEmpty() ? QString() : m_texts.last()); }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        choose();
    }

private:
    QSize sizeFor(const QString& text) const
    {
        const QMargins m = contentsMargins();
        const int frame = 2 * frameWidth();
        return {fontMetrics().horizontalAdvance(text) + m.left() + m.right() + frame + 2,
                QLabel::sizeHint().height()};
    }
    void choose()
    {
        const int room = contentsRect().width();
        QString shown = m_texts.isEmpty() ? QString() : m_texts.last();
        for (const QString& t : m_texts) {
            if (fontMetrics().horizontalAdvance(t) <= room) {
                shown = t;
                break;
            }
        }
        setText(shown);
    }
    QStringList m_texts;
};

} // namespace

CStatusLine::CStatusLine(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(3);
    m_port = addField(QStringLiteral("statusPort"), 0);
    m_line = addField(QStringLiteral("statusLineSettings"), 0);
    m_state = new CElidedLabel(this);
    m_state->setObjectName(QStringLiteral("statusState"));
    m_state->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_state->setContentsMargins(3, 0, 3, 0);
    layout->addWidget(m_state, 1);
    m_readings = addField(QStringLiteral("statusReadings"), 0);
    m_last = addField(QStringLiteral("statusLastReading"), 0);
    m_store = addField(QStringLiteral("statusStore"), 0);
    m_store->installEventFilter(this);
    m_server = new CChoiceLabel(this);
    m_server->setObjectName(QStringLiteral("statusServer"));
    m_server->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_server->setContentsMargins(3, 0, 3, 0);
    layout->addWidget(m_server, 0);
    setFixedHeight(fontMetrics().height() + 8);

    SetPort(0, QString());
    SetLine(SPortSettings());
    SetState(EComState::Closed);
    SetReadingsToday(0, QString());
    SetStoreWaiting(0, QString());
    SetServer(QStringList(), false, QString());
}

QLabel* CStatusLine::addField(const QString& name, int stretch)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setContentsMargins(3, 0, 3, 0);
    static_cast<QHBoxLayout*>(layout())->addWidget(label, stretch);
    return label;
}

void CStatusLine::SetPort(int portNumber, const QString& path)
{
    // The device behind the path, short: ttyUSB0 for a by-id link, pts/3 for a
    // pseudo-terminal. A path that leads nowhere now (while waiting) shows none.
    QString device = QFileInfo(path).canonicalFilePath();
    device = device.startsWith(kDevPrefix) ? device.mid(kDevPrefix.size()) : QFileInfo(device).fileName();
    QString text;
    if (portNumber > 0 && !device.isEmpty())
        text = QStringLiteral("COM%1 (%2)").arg(portNumber).arg(device);
    else if (portNumber > 0)
        text = QStringLiteral("COM%1").arg(portNumber);
    else if (!device.isEmpty())
        text = device;
    else
        text = tr("No port");
    m_port->setText(text);
    m_port->setToolTip(path);
}

void CStatusLine::SetLine(const SPortSettings& settings)
{
    QString text = QStringLiteral("%1 %2").arg(settings.baud).arg(FramingText(settings));
    if (settings.flow == EFlowControl::RtsCts)
        text += QStringLiteral(" RTS/CTS");
    else if (settings.flow == EFlowControl::XonXoff)
        text += QStringLiteral(" XON/XOFF");
    m_line->setText(text);
}

void CStatusLine::SetState(EComState state)
{
    switch (state) {
    case EComState::Connected:
        showState(tr("Connected"), false);
        break;
    case EComState::Waiting:
        showState(tr("Waiting for the device"), true);
        break;
    case EComState::Closed:
        showState(tr("Closed"), false);
        break;
    }
}

void CStatusLine::SetOpenFailed(const QString& reason)
{
    showState(tr("Open failed: %1").arg(reason), true);
}

void CStatusLine::showState(const QString& text, bool warning)
{
    static_cast<CElidedLabel*>(m_state)->setFullText(text);
    markWarning(m_state, warning);
}

void CStatusLine::markWarning(QWidget* field, bool warning)
{
    // A dark red on a light theme, a light one on a dark theme.
    QPalette palette = this->palette();
    if (warning) {
        const bool dark = palette.color(QPalette::Window).lightness() < 128;
        palette.setColor(QPalette::WindowText, dark ? QColor(0xFF, 0x70, 0x70) : QColor(0xB0, 0x00, 0x00));
    }
    field->setPalette(palette);
}

void CStatusLine::SetReadingsToday(int count, const QString& lastReading)
{
    m_readings->setText(tr("Readings today: %1").arg(count));
    m_last->setText(lastReading.isEmpty() ? tr("Last reading: none")
                                          : tr("Last reading: %1").arg(lastReading));
}

void CStatusLine::SetStoreWaiting(int waiting, const QString& error, int refused, int unkept)
{
    m_refused = refused;
    QStringList parts;
    if (waiting - refused > 0)
        parts << tr("%n reading(s) waiting to be stored", nullptr, waiting - refused);
    if (refused > 0)
        parts << tr("%n reading(s) refused by the database", nullptr, refused);
    if (unkept > 0)
        parts << tr("%n not kept on disk", nullptr, unkept);
    m_store->setVisible(waiting > 0);
    m_store->setText(parts.join(QStringLiteral(", ")));
    QString tip = error;
    if (refused > 0)
        tip += QLatin1Char('\n') + tr("Click to try again once the cause is mended.");
    m_store->setToolTip(tip);
    m_store->setCursor(refused > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    markWarning(m_store, waiting > 0);
}

bool CStatusLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_store && event->type() == QEvent::MouseButtonRelease && m_refused > 0)
        emit retryRequested();
    return QFrame::eventFilter(watched, event);
}

void CStatusLine::SetWays(const QList<SWayField>& ways)
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    while (m_ways.size() > ways.size())
        delete m_ways.takeLast();
    while (m_ways.size() < ways.size()) {
        auto* field = new CChoiceLabel(this);
        field->setObjectName(QStringLiteral("statusWay%1").arg(m_ways.size()));
        field->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        field->setContentsMargins(3, 0, 3, 0);
        row->addWidget(field, 0);
        m_ways << field;
    }
    for (qsizetype i = 0; i < ways.size(); ++i) {
        static_cast<CChoiceLabel*>(m_ways[i])->setTexts(ways[i].texts);
        m_ways[i]->setToolTip(ways[i].tip);
        markWarning(m_ways[i], ways[i].warning);
    }
}

QStringList CStatusLine::wayTexts() const
{
    QStringList texts;
    for (const QLabel* field : m_ways)
        texts << field->text();
    return texts;
}

void CStatusLine::SetServer(const QStringList& texts, bool warning, const QString& tip)
{
    m_server->setVisible(!texts.isEmpty());
    static_cast<CChoiceLabel*>(m_server)->setTexts(texts);
    m_server->setToolTip(tip);
    markWarning(m_server, warning);
}

QString CStatusLine::portText() const
{
    return m_port->text();
}

QString CStatusLine::lineText() const
{
    return m_line->text();
}

QString CStatusLine::stateText() const
{
    return static_cast<const CElidedLabel*>(m_state)->fullText();
}

QString CStatusLine::readingsText() const
{
    return m_readings->text();
}

QString CStatusLine::lastReadingText() const
{
    return m_last->text();
}

QString CStatusLine::storeText() const
{
    return m_store->text();
}

QString CStatusLine::serverText() const
{
    return m_server->isVisibleTo(this) ? m_server->text() : QString();
}

QString CStatusLine::serverTip() const
{
    return m_server->toolTip();
}

bool CStatusLine::serverTextFits() const
{
    return m_server->fontMetrics().horizontalAdvance(m_server->text()) <= m_server->contentsRect().width();
}
