// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolBarEx.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <algorithm>

namespace {

// A toolbar button that reports a press on its drop-down arrow instead of
// opening a menu itself, so the toolbar decides where the menu goes.
class CToolBarButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    std::function<void()> onArrowPressed;
    // Told when the button's width changed (its font or style came late).
    std::function<void()> onWidthChanged;

    // 60 pixels, or wider where the caption (with its mnemonic, and a drop-down
    // arrow) needs it as the style draws it: a caption is never cut short, in
    // any language.
    void fitWidth()
    {
        // The caption as drawn (the mnemonic's mark is not), a little margin, the arrow.
        constexpr int margins = 8;
        int caption = fontMetrics().size(Qt::TextShowMnemonic, text()).width() + margins;
        if (popupMode() == MenuButtonPopup)
            caption += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this);
        // Where the 60 pixels are too few, as wide as the style asks for the caption.
        const int width = caption <= CToolBarEx::ButtonSize.width() ? CToolBarEx::ButtonSize.width()
                                                                    : std::max(caption, sizeHint().width());
        if (width == this->width() && minimumWidth() == width)
            return;
        setFixedSize(width, CToolBarEx::ButtonSize.height());
        if (onWidthChanged)
            onWidthChanged();
    }

protected:
    bool event(QEvent* e) override
    {
        const bool handled = QToolButton::event(e);
        // The style and the font a button is drawn with are settled when it is polished.
        if (e->type() == QEvent::Polish)
            fitWidth();
        return handled;
    }
    void changeEvent(QEvent* e) override
    {
        QToolButton::changeEvent(e);
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            fitWidth();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (onArrowPressed && event->button() == Qt::LeftButton && popupMode() == MenuButtonPopup) {
            QStyleOptionToolButton option;
            initStyleOption(&option);
            const QRect arrow =
                style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
            if (arrow.contains(event->position().toPoint())) {
                onArrowPressed();
                return;
            }
        }
        QToolButton::mousePressEvent(event);
    }
};

} // namespace

CToolBarEx::CToolBarEx(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    // Lines at y = 2 and 3 along the top, one at the bottom row: keep the
    // buttons clear of them.
    m_layout->setContentsMargins(2, 4, 2, 2);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(false);
    setFixedHeight(ButtonSize.height() + 6);
}

CToolBarEx::~CToolBarEx() = default;

void CToolBarEx::SetImageList(const QList<QIcon>& images)
{
    m_images = images;
    for (const Item& item : std::as_const(m_items)) {
        if (item.kind == ItemButton)
            static_cast<QToolButton*>(item.widget)->setIcon(imageAt(m_records[item.record].image));
    }
}

QIcon CToolBarEx::imageAt(int index) const
{
    return index >= 0 && index < m_images.size() ? m_images.at(index) : QIcon();
}

void CToolBarEx::AddButton(int commandId, int style, int image, const QString& text)
{
    if (m_count >= MaxRecords)
        return;
    SToolButton& button = m_records[static_cast<size_t>(m_count)];
    button.commandId = commandId;
    button.style = style;
    button.image = image;
    button.text = text;
    button.dropDownMenu.reset();
    button.tip.clear();
    button.hidden = false;
    button.key = QChar();
    SToolButton& separator = m_records[static_cast<size_t>(m_count + 1)];
    separator.commandId = 0;
    separator.style = SToolButton::Separator;
    separator.image = SeparatorWidth;
    separator.text.clear();
    separator.dropDownMenu.reset();
    m_count += 2;
}

bool CToolBarEx::AttachDropDownMenu(const QMenu& menu)
{
    int buttons = 0;
    for (int i = 0; i < m_count; ++i) {
        SToolButton& record = m_records[static_cast<size_t>(i)];
        if (record.style == SToolButton::Separator)
            continue;
        if (++buttons < 4)
            continue;
        auto copy = std::make_unique<QMenu>();
        for (const QAction* action : menu.actions()) {
            if (action->isSeparator())
                continue;
            QAction* item = copy->addAction(action->text());
            // A mark (the language in use, say) comes along.
            item->setCheckable(action->isCheckable());
            item->setChecked(action->isChecked());
            const int id = action->data().toInt();
            connect(item, &QAction::triggered, this, [this, id] { emit commandTriggered(id); });
            item->setData(id);
        }
        record.dropDownMenu = std::move(copy);
        if (!m_items.isEmpty()) {
            // Already applied: let the button show its arrow.
            for (const Item& item : std::as_const(m_items)) {
                if (item.record == i && item.kind == ItemButton)
                    static_cast<QToolButton*>(item.widget)->setMenu(record.dropDownMenu.get());
            }
        }
        return true;
    }
    return false;
}

void CToolBarEx::clearItems()
{
    for (const Item& item : std::as_const(m_items)) {
        m_layout->removeWidget(item.widget);
        delete item.widget;
    }
    m_items.clear();
}

void CToolBarEx::ApplyButtons()
{
    clearItems();
    const int stretchIndex = m_layout->count() - 1;
    auto addSeparator = [&](int record, int width) {
        auto* spacer = new QWidget(this);
        spacer->setFixedSize(qMax(0, width), ButtonSize.height());
        spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_layout->insertWidget(stretchIndex + static_cast<int>(m_items.size()), spacer);
        m_items.append({ItemSeparator, record, spacer});
    };

    addSeparator(-1, m_count > 0 ? m_records[static_cast<size_t>(m_count - 1)].image : SeparatorWidth);
    for (int i = 0; i < m_count; ++i) {
        const SToolButton& record = m_records[static_cast<size_t>(i)];
        if (record.style == SToolButton::Separator) {
            addSeparator(i, record.image);
            continue;
        }
        auto* button = new CToolBarButton(this);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        // Tab reaches the buttons (not a click: the list keeps the focus it had).
        button->setFocusPolicy(Qt::TabFocus);
        button->setIconSize(ImageSize);
        button->setIcon(imageAt(record.image));
        if (!record.text.isEmpty())
            button->setText(captionWithKey(record));
        const int id = record.commandId;
        if (record.style == SToolButton::DropDown) {
            button->setPopupMode(QToolButton::MenuButtonPopup);
            // The arrow shows once a menu is set; the press is ours to handle.
            if (record.dropDownMenu)
                button->setMenu(record.dropDownMenu.get());
            button->onArrowPressed = [this, id] { OnDropDown(id); };
            // A press on the button itself opens its menu too: the button has no
            // command of its own for the operator.
            connect(button, &QToolButton::clicked, this, [this, id] { OnDropDown(id); });
        }
        button->fitWidth();
        button->onWidthChanged = [this] { emit buttonsResized(); };
        connect(button, &QToolButton::clicked, this, [this, id] { emit commandTriggered(id); });
        button->installEventFilter(this);
        button->setToolTip(tipWithKey(record));
        m_layout->insertWidget(stretchIndex + static_cast<int>(m_items.size()), button);
        m_items.append({ItemButton, i, button});
    }
    for (int i = 0; i < m_count; ++i)
        if (m_records[static_cast<size_t>(i)].hidden)
            showRecord(i, false);
}

void CToolBarEx::SetButtonTip(int commandId, const QString& tip)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_records[static_cast<size_t>(i)].commandId != commandId)
            continue;
        m_records[static_cast<size_t>(i)].tip = tip;
        for (const Item& item : m_items)
            if (item.record == i)
                item.widget->setToolTip(tipWithKey(m_records[static_cast<size_t>(i)]));
    }
}

void CToolBarEx::SetButtonKey(int commandId, char letter)
{
    const QChar key = QChar::fromLatin1(letter).toUpper();
    for (int i = 0; i < m_count; ++i) {
        SToolButton& record = m_records[static_cast<size_t>(i)];
        if (record.commandId != commandId || record.style == SToolButton::Separator)
            continue;
        record.key = key;
        for (const Item& item : m_items) {
            if (item.record != i || item.kind != ItemButton)
                continue;
            auto* button = static_cast<QToolButton*>(item.widget);
            if (!record.text.isEmpty())
                button->setText(captionWithKey(record));
            button->setToolTip(tipWithKey(record));
            static_cast<CToolBarButton*>(button)->fitWidth(); // the caption may have grown by "(C)"
        }
    }
}

QString CToolBarEx::buttonTip(int commandId) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_records[static_cast<size_t>(i)].commandId == commandId &&
            m_records[static_cast<size_t>(i)].style != SToolButton::Separator)
            return tipWithKey(m_records[static_cast<size_t>(i)]);
    return {};
}

QString CToolBarEx::captionWithKey(const SToolButton& record)
{
    QString text = record.text;
    text.replace(u'&', QLatin1String("&&"));
    if (record.key.isNull())
        return text;
    // The letter underlined where the caption has it, as Windows shows a
    // mnemonic; a caption without it (Chinese) gets it after, in brackets.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].toUpper() == record.key && (i == 0 || text[i - 1] != u'&')) {
            text.insert(i, u'&');
            return text;
        }
    }
    return text + QStringLiteral("(&") + record.key + u')';
}

QString CToolBarEx::tipWithKey(const SToolButton& record)
{
    const QString tip = record.tip.isEmpty() ? record.text : record.tip;
    if (record.key.isNull())
        return record.tip;
    const QString key = QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(record.key.unicode())))
                            .toString(QKeySequence::NativeText);
    if (tip.isEmpty())
        return key;
    // A tip that names a key already names this one beside it: "(F9, Alt+W)".
    if (tip.endsWith(u')') && tip.contains(u'('))
        return tip.chopped(1) + QStringLiteral(", ") + key + u')';
    return QStringLiteral("%1 (%2)").arg(tip, key);
}

void CToolBarEx::SetButtonVisible(int commandId, bool visible)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_records[static_cast<size_t>(i)].commandId != commandId ||
            m_records[static_cast<size_t>(i)].style == SToolButton::Separator)
            continue;
        m_records[static_cast<size_t>(i)].hidden = !visible;
        showRecord(i, visible);
    }
}

int CToolBarEx::ButtonEnd(int commandId) const
{
    // Items sit side by side without spacing, after the left margin.
    int x = m_layout->contentsMargins().left();
    for (const Item& item : m_items) {
        if (item.widget->isHidden())
            continue;
        x += item.widget->width();
        if (item.kind == ItemButton && item.record >= 0 &&
            m_records[static_cast<size_t>(item.record)].commandId == commandId)
            return x;
    }
    return 0;
}

void CToolBarEx::showRecord(int record, bool visible)
{
    const bool followedBySeparator =
        record + 1 < m_count && m_records[static_cast<size_t>(record + 1)].style == SToolButton::Separator;
    for (const Item& item : m_items)
        if (item.record == record || (followedBySeparator && item.record == record + 1))
            item.widget->setVisible(visible);
}

CToolBarEx::ItemKind CToolBarEx::itemKind(int item) const
{
    return m_items.at(item).kind;
}

QString CToolBarEx::itemText(int item) const
{
    // The caption as given, without the mnemonic's marks.
    const Item& it = m_items.at(item);
    return it.kind == ItemButton && !static_cast<QToolButton*>(it.widget)->text().isEmpty()
               ? m_records[static_cast<size_t>(it.record)].text
               : QString();
}

int CToolBarEx::itemCommand(int item) const
{
    const Item& it = m_items.at(item);
    return it.record >= 0 ? m_records[static_cast<size_t>(it.record)].commandId : 0;
}

QWidget* CToolBarEx::itemWidget(int item) const
{
    return m_items.at(item).widget;
}

QPoint CToolBarEx::dropDownPosition(int recordIndex) const
{
    const int item = recordIndex + 1;
    if (item < 0 || item >= m_items.size())
        return QPoint();
    const QWidget* widget = m_items.at(item).widget;
    return widget->mapToGlobal(QPoint(0, widget->height()));
}

void CToolBarEx::OnDropDown(int commandId)
{
    for (int i = 0; i < m_count; ++i) {
        SToolButton& record = m_records[static_cast<size_t>(i)];
        if (record.commandId != commandId || !record.dropDownMenu)
            continue;
        record.dropDownMenu->popup(dropDownPosition(i));
    }
}

void CToolBarEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), QColor(BackgroundColor));
    painter.setPen(QColor(FrameColor));
    painter.drawLine(0, 2, w - 1, 2);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.setPen(Qt::white);
    painter.drawLine(0, 3, w - 1, 3);
}

void CToolBarEx::mousePressEvent(QMouseEvent* event)
{
    // Taking the focus ends an in-place editor open in a list.
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

bool CToolBarEx::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    return QWidget::eventFilter(watched, event);
}
