#pragma once

#include "CellTextCache.h"
#include "NumberTextDrawer.h"

#include <QPen>
#include <QStyledItemDelegate>

class QHeaderView;
class QTableView;

// Paints plain text cells as QStyledItemDelegate does (background, selection,
// foreground colour, font, alignment, an ellipsis where the text does not
// fit) but from laid-out texts kept in a bounded cache, so a table that
// repaints after every quote batch does not shape each cell's text again.
// Cells it does not draw the same way (an icon, a check box, the focus
// frame, an editor, text on several lines) go to the base class.
class CellTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CellTextDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Draws the solid grid of `view` cell by cell, each cell its trailing
    // and bottom line, and turns the view's own grid off: the view strokes its
    // lines with a cosmetic pen, which Qt's raster engine draws pixel by
    // pixel when the painter holds no clip rectangle, and that cost more
    // than the cells themselves in a table repainted after every quote.
    void drawGridOf(QTableView* view);
    bool drawsGrid() const { return m_drawsGrid; }
    // Paints each cell's background in `view` (the viewport's colour, the
    // alternate one on odd rows) under the cell's clip rectangle, with the
    // view's alternating colours turned off: the view and its viewport fill
    // them under the paint event's clip, which after a quote batch is many
    // rectangles, and such a fill goes span by span. The viewport need then
    // fill only what lies beyond the cells (see ViewportBackground).
    void drawRowsOf(QTableView* view);
    bool drawsRows() const { return m_drawsRows; }

    // Whether `style` is Fusion itself, not a style sheet's: its item panel
    // and row panel are empty for a cell neither selected, alternate nor
    // with a background.
    static bool isPlainFusion(const QStyle* style);

    // The rows above `row` that `rows` shows: odd counts take the
    // alternate colour.
    static int shownRowsAbove(const QHeaderView* rows, int row);

    // The colour paint() gives the text of a cell that has no colour of its
    // own: the item's foreground, else the palette's text of its state.
    static QColor textColour(const QStyleOptionViewItem& option, const QModelIndex& index);

    // Laid-out texts kept, for tests of the bound.
    int cachedTexts() const { return m_texts.size(); }

protected:
    // The cell's own area: the option's rectangle less the grid line this
    // delegate draws there (as the view's visual rectangle is with its grid).
    QRect insideGrid(const QStyleOptionViewItem& option) const;

private:
    struct Cell;
    void paintInside(QPainter* painter, const QStyleOptionViewItem& option, const QRect& inside,
                     const QModelIndex& index) const;
    void paintGrid(QPainter* painter, const QStyleOptionViewItem& option) const;
    void paintRowBackground(QPainter* painter, const QStyleOptionViewItem& option, const QRect& inside,
                            const QModelIndex& index) const;
    bool readCell(const QStyleOptionViewItem& option, const QRect& inside, const QModelIndex& index, Cell& cell) const;
    bool layOutCell(const QStyleOptionViewItem& option, const QRect& inside, Cell& cell) const;
    bool paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QRect& inside, const QModelIndex& index,
                   const Cell& cell) const;
    void paintPanel(QPainter* painter, const QStyleOptionViewItem& option, const QRect& inside,
                    const QModelIndex& index, const Cell& cell) const;
    const QPen& textPen(const QColor& colour) const;
    int textMargin(const QStyle* style, const QWidget* widget) const;
    QColor gridColour(const QStyle* style, const QStyleOptionViewItem& option) const;
    bool coversGrid(const QStyleOptionViewItem& option) const;
    bool drawsNoEmptyPanel(const QStyle* style) const;

    mutable CellTextCache m_texts;
    mutable NumberTextDrawer m_numbers; // number-like texts, drawn without the cache
    mutable QPen m_textPen;
    mutable const QStyle* m_panelStyle = nullptr; // the style m_emptyPanelSkipped is for
    mutable bool m_emptyPanelSkipped = false;
    bool m_drawsGrid = false;
    bool m_drawsRows = false;
    mutable const QStyle* m_marginStyle = nullptr; // the style and view m_margin is for
    mutable const QWidget* m_marginWidget = nullptr;
    mutable int m_margin = 0;
    mutable const QStyle* m_gridStyle = nullptr; // the style, view and palette m_gridColour is for
    mutable const QWidget* m_gridWidget = nullptr;
    mutable qint64 m_gridPalette = 0;
    mutable QColor m_gridColour;
};
