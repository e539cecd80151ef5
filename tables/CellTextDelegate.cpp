#include "CellTextDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QWidget>

namespace {

bool isSet(const QVariant& value)
{
    return value.isValid() && !value.isNull();
}

// Line breaks make the style lay the text out on several lines.
bool breaksLines(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\n' || u == '\r' || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

QTransform withoutTranslation(const QTransform& t)
{
    return QTransform(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), 0.0, 0.0, t.m33());
}

bool isOpaqueColour(const QBrush& brush)
{
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255;
}

// A solid brush's colour goes the raster engine's plain colour path; the
// brush itself would be set up as the painter's fill for each cell.
void fill(QPainter* painter, const QRect& rect, const QBrush& brush)
{
    if (brush.style() == Qt::SolidPattern)
        painter->fillRect(rect, brush.color());
    else
        painter->fillRect(rect, brush);
}

// The cell's clip rectangle, pen and font, undone when the cell is done.
// Without the painter's save() and restore(), each of which copies and
// then re-applies its whole state, when the view's painter clips nothing
// of its own (its paint event's area is the system clip, which stays);
// one that clips (the view does, around spans) is saved and restored.
class CellPainterState
{
public:
    CellPainterState(QPainter* painter, const QRect& clip)
        : m_painter(painter)
        , m_saved(painter->hasClipping())
        , m_pen(painter->pen())
        , m_font(painter->font())
    {
        if (m_saved)
            painter->save();
        painter->setClipRect(clip);
    }
    ~CellPainterState()
    {
        if (m_saved) {
            m_painter->restore();
            return;
        }
        m_painter->setClipping(false);
        m_painter->setPen(m_pen);
        if (m_painter->font() != m_font)
            m_painter->setFont(m_font);
    }
    // Whether the cell's clip rectangle is the painter's only clip of its
    // own, so that switching clipping off leaves the paint event's.
    bool clipsOnlyTheCell() const { return !m_saved; }
    CellPainterState(const CellPainterState&) = delete;
    CellPainterState& operator=(const CellPainterState&) = delete;

private:
    QPainter* m_painter;
    bool m_saved;
    QPen m_pen;
    QFont m_font;
};

// The focus frame and an editor are the style's to draw, as is a selection
// that leaves out the decoration.
bool drawsItself(const QStyleOptionViewItem& option)
{
    constexpr QStyle::State ownPainting = QStyle::State_HasFocus | QStyle::State_Editing;
    return !(option.state & ownPainting) && option.showDecorationSelected;
}

} // namespace

// What the item tells about its look, read once per paint.
struct CellTextDelegate::Cell
{
    // From the view's font: a default QFont would copy the application's.
    explicit Cell(const QFont& font)
        : layout{QString(), font}
    {}

    QStyle* style = nullptr;
    QRect textRect;
    Qt::Alignment alignment;
    CellTextCache::Layout layout;
};

CellTextDelegate::CellTextDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{}

void CellTextDelegate::drawGridOf(QTableView* view)
{
    if (view->gridStyle() != Qt::SolidLine)
        return;
    m_drawsGrid = true;
    view->setShowGrid(false);
}

void CellTextDelegate::drawRowsOf(QTableView* view)
{
    m_drawsRows = true;
    view->setAlternatingRowColors(false);
}

void CellTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintInside(painter, option, insideGrid(option), index);
}

// Without a copy of the option: a cell's painting is a few microseconds,
// and copying its fonts, palette, locale and brushes took a good share.
QRect CellTextDelegate::insideGrid(const QStyleOptionViewItem& option) const
{
    if (!m_drawsGrid)
        return option.rect;
    if (option.direction == Qt::RightToLeft)
        return option.rect.adjusted(1, 0, 0, -1);
    return option.rect.adjusted(0, 0, -1, -1);
}

// The style's answers for the last view painted, asked once per view,
// style and palette rather than once per cell (a style sheet's style looks
// its rules up for each).
int CellTextDelegate::textMargin(const QStyle* style, const QWidget* widget) const
{
    if (style != m_marginStyle || widget != m_marginWidget) {
        m_margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        m_marginStyle = style;
        m_marginWidget = widget;
    }
    return m_margin;
}

QColor CellTextDelegate::gridColour(const QStyle* style, const QStyleOptionViewItem& option) const
{
    const qint64 palette = option.palette.cacheKey();
    if (style != m_gridStyle || option.widget != m_gridWidget || palette != m_gridPalette) {
        m_gridColour = QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &option, option.widget)));
        m_gridStyle = style;
        m_gridWidget = option.widget;
        m_gridPalette = palette;
    }
    return m_gridColour;
}

// The lines the view would draw with its grid on: the column's trailing
// edge (the right one, the left one right to left) and the row's bottom
// edge, in the colour the style gives the view's grid.
void CellTextDelegate::paintGrid(QPainter* painter, const QStyleOptionViewItem& option) const
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QColor colour = gridColour(style, option);
    const QRect& cell = option.rect; // the whole cell
    painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), colour);
    const int edge = option.direction == Qt::RightToLeft ? cell.left() : cell.right();
    painter->fillRect(QRect(edge, cell.top(), 1, cell.height() - 1), colour);
}

// The view alternates the colours of the rows it shows: hidden ones do
// not count.
int CellTextDelegate::shownRowsAbove(const QHeaderView* rows, int row)
{
    const int visual = rows->visualIndex(row);
    if (rows->hiddenSectionCount() == 0)
        return visual;
    int shown = 0;
    for (int above = 0; above < visual; ++above)
        shown += rows->isSectionHidden(rows->logicalIndex(above)) ? 0 : 1;
    return shown;
}

// The cell's background as the view would paint it: the viewport's own
// colour, then the alternate base colour on odd rows, as the style fills
// it before the view's delegate paints; a selected cell's is the
// selection, which the view has filled already.
void CellTextDelegate::paintRowBackground(QPainter* painter, const QStyleOptionViewItem& option, const QRect& inside,
                                          const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QTableView*>(option.widget);
    if (!m_drawsRows || !view)
        return;
    if ((option.state & QStyle::State_Selected) && option.showDecorationSelected)
        return;
    const QWidget* viewport = view->viewport();
    const QBrush& base = viewport->palette().brush(viewport->backgroundRole());
    const bool odd = shownRowsAbove(view->verticalHeader(), index.row()) & 1;
    QPalette::ColorGroup group = view->isEnabled() ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QBrush& alternate = option.palette.brush(group, QPalette::AlternateBase);
    // Each fill is paid for by the pixel row: the viewport's colour is
    // left out where an opaque grid line or alternate colour covers it.
    if (!coversGrid(option))
        fill(painter, option.rect, base);
    else if (!(odd && isOpaqueColour(alternate)))
        fill(painter, inside, base);
    if (odd)
        fill(painter, inside, alternate);
}

// Whether the grid lines this delegate draws hide what lies under them:
// everything of the cell outside its inside rectangle.
bool CellTextDelegate::coversGrid(const QStyleOptionViewItem& option) const
{
    if (!m_drawsGrid)
        return false;
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return gridColour(style, option).alpha() == 255;
}

// The cell `inside` its grid lines; then the lines of the whole cell
// (the option's), when this delegate draws the grid.
void CellTextDelegate::paintInside(QPainter* painter, const QStyleOptionViewItem& option, const QRect& inside,
                                   const QModelIndex& index) const
{
    Cell cell(option.font);
    if (readCell(option, inside, index, cell) && paintCell(painter, option, inside, index, cell))
        return;
    if (m_drawsRows) {
        const CellPainterState state(painter, option.rect);
        paintRowBackground(painter, option, inside, index);
    }
    QStyleOptionViewItem insideOption(option);
    insideOption.rect = inside;
    QStyledItemDelegate::paint(painter, insideOption, index);
    if (m_drawsGrid)
        paintGrid(painter, option);
}

// The item's roles as QStyledItemDelegate::initStyleOption reads them, and
// the text's place as the style's item view text lays it out; false for a
// cell this delegate does not draw itself.
bool CellTextDelegate::readCell(const QStyleOptionViewItem& option, const QRect& inside, const QModelIndex& index,
                                Cell& cell) const
{
    if (!drawsItself(option))
        return false;
    if (index.data(Qt::DecorationRole).isValid() || index.data(Qt::CheckStateRole).isValid())
        return false;
    const QVariant display = index.data(Qt::DisplayRole);
    CellTextCache::Layout& layout = cell.layout;
    if (isSet(display))
        layout.text = displayText(display, option.locale);
    if (breaksLines(layout.text))
        return false;

    const QVariant font = index.data(Qt::FontRole);
    if (isSet(font))
        layout.font = qvariant_cast<QFont>(font).resolve(option.font);
    cell.alignment = option.displayAlignment;
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    if (isSet(alignment))
        cell.alignment = Qt::Alignment(alignment.toInt());
    return layOutCell(option, inside, cell);
}

// Where the cell's text goes; false for a cell this delegate does not draw
// itself.
bool CellTextDelegate::layOutCell(const QStyleOptionViewItem& option, const QRect& inside, Cell& cell) const
{
    if (!drawsItself(option))
        return false;
    CellTextCache::Layout& layout = cell.layout;
    const QWidget* widget = option.widget;
    cell.style = widget ? widget->style() : QApplication::style();
    const int margin = textMargin(cell.style, widget);
    cell.textRect = inside.adjusted(margin, 0, -margin, 0);
    if (layout.text.isEmpty())
        return true;
    if (cell.textRect.width() <= 0)
        return false;
    layout.width = cell.textRect.width();
    layout.alignment = int(QStyle::visualAlignment(option.direction, cell.alignment) & Qt::AlignHorizontal_Mask);
    layout.direction = option.direction;
    layout.elideMode = option.textElideMode;
    layout.wrap = option.features & QStyleOptionViewItem::WrapText;
    return true;
}

// Whether the style's item panel is empty for a cell neither selected nor
// with a background (so it need not be drawn): known of Fusion, the style
// the program runs with; another style, or a style sheet's, may draw hover
// or item rules there.
bool CellTextDelegate::drawsNoEmptyPanel(const QStyle* style) const
{
    if (style != m_panelStyle) {
        m_panelStyle = style;
        m_emptyPanelSkipped = isPlainFusion(style);
    }
    return m_emptyPanelSkipped;
}

bool CellTextDelegate::isPlainFusion(const QStyle* style)
{
    return style && qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0;
}

// The background, or the selection, as the style draws it under the text.
void CellTextDelegate::paintPanel(QPainter* painter, const QStyleOptionViewItem& option, const QRect& inside,
                                  const QModelIndex& index, const Cell& cell) const
{
    QStyle* style = cell.style;
    const QVariant background = index.data(Qt::BackgroundRole);
    if (!background.isValid() && !(option.state & QStyle::State_Selected) && drawsNoEmptyPanel(style))
        return;
    QStyleOptionViewItem panel(option);
    panel.rect = inside;
    panel.index = index;
    panel.backgroundBrush = qvariant_cast<QBrush>(background);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);
}

// The pen of the text: the item's foreground, or the palette's text or
// highlighted text in the cell's colour group.
QColor CellTextDelegate::textColour(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    if (option.state & QStyle::State_Selected)
        return option.palette.color(group, QPalette::HighlightedText);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // Models hold a brush (see TradeRowTexts); anything else
    // goes the general conversion.
    if (foreground.userType() == QMetaType::QBrush)
        return static_cast<const QBrush*>(foreground.constData())->color();
    return foreground.canConvert<QBrush>() ? qvariant_cast<QBrush>(foreground).color()
                                           : option.palette.color(group, QPalette::Text);
}

// A pen of the colour, made once per colour: a pen made from a colour
// allocates its data each time.
const QPen& CellTextDelegate::textPen(const QColor& colour) const
{
    // As QPainter::setPen(const QColor&) takes an invalid colour.
    const QColor pen = colour.isValid() ? colour : QColor(Qt::black);
    if (m_textPen.color() != pen)
        m_textPen = QPen(pen);
    return m_textPen;
}

// False when the text takes several lines: the base class draws those.
// The grid lines are drawn under the cell's clip rectangle: the view's
// painter may clip to several rectangles, and a fill clipped to several
// goes span by span.
bool CellTextDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QRect& inside,
                                 const QModelIndex& index, const Cell& cell) const
{
    const CellTextCache::Shown* shown = nullptr;
    const CellTextCache::Layout& layout = cell.layout;
    const bool number =
        !layout.text.isEmpty()
        && m_numbers.layOut(painter, layout.text, layout.font, layout.width, layout.alignment, layout.direction);
    if (!number && !layout.text.isEmpty()) {
        shown = &m_texts.shown(layout, withoutTranslation(painter->deviceTransform()));
        if (shown->lines)
            return false;
    }

    // With the grid, what the text overflows into its lines is drawn over.
    const CellPainterState state(painter, option.rect);
    paintRowBackground(painter, option, inside, index);
    paintPanel(painter, option, inside, index, cell);
    if (number) {
        painter->setPen(textPen(textColour(option, index)));
        // Glyphs that stay inside the grid lines need no clip of the cell:
        // the lines first, then the glyphs under the paint event's clip,
        // which the cells share. Under the cell's, set up anew for each
        // cell, each glyph blit that meets its edge set up its spans again.
        if (state.clipsOnlyTheCell() && inside.contains(m_numbers.inkRect(cell.textRect, cell.alignment))) {
            if (m_drawsGrid)
                paintGrid(painter, option);
            painter->setClipping(false);
            m_numbers.draw(painter, cell.textRect, cell.alignment);
            return true;
        }
        m_numbers.draw(painter, cell.textRect, cell.alignment);
    } else if (shown) {
        painter->setPen(textPen(textColour(option, index)));
        if (painter->font() != layout.font) // setting it anew copies and resolves it
            painter->setFont(layout.font);
        const QRect lineRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.alignment,
                                                   QSize(cell.textRect.width(), shown->height), cell.textRect);
        painter->drawStaticText(QPointF(cell.textRect.x(), lineRect.top()), shown->line);
    }
    if (m_drawsGrid)
        paintGrid(painter, option);
    return true;
}
