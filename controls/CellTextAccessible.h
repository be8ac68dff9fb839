#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A view of character cells read as text: one line per row without the blanks at its end,
// a character over two cells once. Screen readers get the text, the cursor and where each
// character is drawn. A paint of the view tells them what changed, at most a few times a
// second and only while one listens: a flood costs them no more than a calm line.
class TCellTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    TCellTextAccessible(QWidget *widget, QAccessible::Role role);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    using QAccessibleWidget::text;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // Tells listeners how the text differs from what they were last told, if it does.
    void NotifyTextChange();

protected:
    ~TCellTextAccessible() override;

    // Called at the end of a descendant's constructor: remembers the text listeners start
    // from and begins to watch the view's paints.
    void StartWatching();

    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    // " " for a blank cell; empty for a cell that the character on its left covers.
    virtual QString CellText(int row, int col) const = 0;
    // Where a cell is drawn, in the widget's coordinates.
    virtual QRect CellRect(int row, int col) const = 0;
    // x = column, y = row.
    virtual QPoint CursorCell() const = 0;
    virtual bool ReadOnly() const = 0;

private:
    class TPaintWatch;

    struct TSnapshot
    {
        QString Text;
        std::vector<QPoint> Cells;   // the cell of every offset (x = column, y = row)
        std::vector<int> ColOffsets; // per row Cols() + 1 offsets: where each column lies
    };
    TSnapshot Snapshot() const;

    std::unique_ptr<TPaintWatch> FWatch;
    std::optional<QString> FAnnounced;
};
