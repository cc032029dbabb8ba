// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QHBoxLayout;
class QToolButton;

// One entry of the toolbar's button table.
struct SToolButton
{
    enum Style
    {
        Plain = 0,
        Separator = 1,
        DropDown = 8
    };

    int commandId = 0;                   // 0 for a separator
    int style = Plain;                   // Plain, Separator or DropDown
    int image = 0;                       // icon index; for a separator its width in pixels
    QString text;                        // caption under the icon, may be empty
    std::unique_ptr<QMenu> dropDownMenu; // owned popup of a drop-down button
    QString tip;                         // the button's tooltip, may be empty
    bool hidden = false;                 // left out of the bar, with its separator
    QChar key;                           // Alt + this letter presses the button; none when null
};

// The bar of large command buttons along the top of a window: 60 x 55 buttons
// with a 32 x 32 icon above the caption, 8-pixel separators, one optional
// drop-down menu, a light background and its own frame lines. The button
// table is filled first (AddButton, AttachDropDownMenu) and turned into items
// in one step (ApplyButtons). Commands arrive through commandTriggered().
class CToolBarEx : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxRecords = 100;
    static constexpr int SeparatorWidth = 8;
    static constexpr QSize ButtonSize{60, 55};
    static constexpr QSize ImageSize{32, 32};
    static constexpr QRgb BackgroundColor = qRgb(243, 243, 250);
    static constexpr QRgb FrameColor = qRgb(172, 168, 153);

    explicit CToolBarEx(QWidget* parent = nullptr);
    ~CToolBarEx() override;

    // Icons the records' image indexes refer to (scaled to 32 x 32).
    void SetImageList(const QList<QIcon>& images);

    // Appends a button and the 8-pixel separator after it; ignored once the
    // table is full (50 buttons).
    void AddButton(int commandId, int style, int image, const QString& text);
    // Copies the menu's items (text and command id) into a popup owned by the
    // fourth button. False, attaching nothing, with fewer than four buttons.
    bool AttachDropDownMenu(const QMenu& menu);
    // Rebuilds the items from the table: item 0 is a separator as wide as the
    // last record, item i shows record i - 1.
    void ApplyButtons();

    // The tooltip of the button with this command, and whether it shows (a
    // hidden button leaves no gap: its separator goes with it).
    void SetButtonTip(int commandId, const QString& tip);
    void SetButtonVisible(int commandId, bool visible);
    // Alt + letter (A to Z) presses the button with this command: the caption
    // shows the letter as a mnemonic (underlined where the caption has it,
    // "连接(C)" where it has not) and the tip names the key. The buttons take
    // the keyboard focus by Tab too, and Space presses the one that has it.
    void SetButtonKey(int commandId, char letter);
    // The tip as the button shows it: its own tip or its caption, and its key.
    QString buttonTip(int commandId) const;
    // Where the button with this command ends (x of its right edge plus one, in
    // the bar), from the items' fixed widths: known before the bar is laid out.
    // 0 when no shown button has the command.
    int ButtonEnd(int commandId) const;

    // Opens the drop-down menu of every record with this command id that has
    // one, under the left edge of its button.
    void OnDropDown(int commandId);

    // Inspection.
    enum ItemKind
    {
        ItemSeparator,
        ItemButton
    };
    int recordCount() const { return m_count; }
    const SToolButton& record(int index) const { return m_records.at(static_cast<size_t>(index)); }
    int itemCount() const { return static_cast<int>(m_items.size()); }
    ItemKind itemKind(int item) const;
    QString itemText(int item) const;
    int itemCommand(int item) const;
    QWidget* itemWidget(int item) const;
    // The screen point where a record's drop-down menu opens.
    QPoint dropDownPosition(int recordIndex) const;

signals:
    void commandTriggered(int commandId);
    // A button's width changed after the bar was built (its font or style came
    // later): ButtonEnd may give another place now.
    void buttonsResized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item
    {
        ItemKind kind;
        int record; // -1 for item 0
        QWidget* widget;
    };

    void clearItems();
    // The caption with the button's mnemonic, and the tip naming its key.
    static QString captionWithKey(const SToolButton& record);
    static QString tipWithKey(const SToolButton& record);
    // Shows or hides a record's items: the button and the separator after it.
    void showRecord(int record, bool visible);
    QIcon imageAt(int index) const;

    std::array<SToolButton, MaxRecords> m_records;
    int m_count = 0;
    QList<QIcon> m_images;
    QList<Item> m_items;
    QHBoxLayout* m_layout;
};
