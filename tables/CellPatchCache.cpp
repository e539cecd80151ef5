#include "CellPatchCache.h"

#include "CellTextDelegate.h"

#include <QHeaderView>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cstring>

bool CellPatchCache::Key::operator==(const Key& other) const
{
    return pen64 == other.pen64 && colour == other.colour && flags == other.flags && cell == other.cell
           && area == other.area && tailLength == other.tailLength && std::equal(tail, tail + tailLength, other.tail);
}

uint qHash(const CellPatchCache::Key& key, uint seed)
{
    uint hash = qHashBits(key.tail, sizeof(ushort) * size_t(key.tailLength), seed);
    for (const int part : {key.pen64, int(key.colour), key.flags, key.cell.width(), key.cell.height(), key.area.x(),
                           key.area.y(), key.area.width(), key.area.height()})
        hash = hash * 31 + uint(part);
    return hash;
}

bool CellPatchCache::Look::operator==(const Look& other) const
{
    return palette == other.palette && viewportPalette == other.viewportPalette && style == other.style
           && state == other.state && direction == other.direction && alignment == other.alignment
           && features == other.features && elideMode == other.elideMode && font == other.font;
}

CellPatchCache::CellPatchCache(const CellTextDelegate* cells)
    : m_cells(cells)
{}

CellPatchCache::Look CellPatchCache::lookOf(const QStyleOptionViewItem& option)
{
    Look look;
    look.font = option.font;
    look.palette = option.palette.cacheKey();
    look.direction = option.direction;
    look.alignment = int(option.displayAlignment);
    look.features = int(option.features);
    look.elideMode = int(option.textElideMode);
    look.state = int(option.state);
    if (const auto* view = qobject_cast<const QTableView*>(option.widget)) {
        look.viewportPalette = view->viewport()->palette().cacheKey();
        look.style = view->style();
    }
    return look;
}

// Whether the view's style paints nothing under a plain cell (neither
// selected nor alternate, without a background of its own): plain Fusion
// paints no panel there, and neither does a style sheet's style whose rules
// do not reach the cells (the trade table's sets its background alone). So
// the parts kept are the same wherever the cell lies.
bool CellPatchCache::panelsEmpty(const QStyleOptionViewItem& base, const QTableView* view)
{
    const QStyle* style = view->style();
    if (CellTextDelegate::isPlainFusion(style))
        return true;
    QStyleOptionViewItem option = base;
    option.rect = QRect(0, 0, 16, 16);
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.features &= ~QStyleOptionViewItem::Alternate;
    option.backgroundBrush = QBrush();
    for (const QRgb sentinel : {qRgba(0, 0, 0, 0), qRgb(1, 2, 3)}) {
        QImage untouched(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        untouched.fill(sentinel);
        QImage probe = untouched.copy();
        QPainter painter(&probe);
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, view);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, view);
        painter.end();
        if (probe != untouched)
            return false;
    }
    return true;
}

// A pattern or a texture fills by its place in the viewport: the same part
// elsewhere looks otherwise.
bool CellPatchCache::rowsSolid(const QStyleOptionViewItem& base, const QTableView* view)
{
    const QWidget* viewport = view->viewport();
    bool solid = viewport->palette().brush(viewport->backgroundRole()).style() == Qt::SolidPattern;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        solid = solid && base.palette.brush(group, QPalette::AlternateBase).style() == Qt::SolidPattern;
    return solid;
}

bool CellPatchCache::startBatch(const QStyleOptionViewItem& base)
{
    Look look = lookOf(base);
    if (look == m_look)
        return m_look.panelsEmpty;
    // Worked out once per look: the probe paints.
    if (const auto* view = qobject_cast<const QTableView*>(base.widget)) {
        look.panelsEmpty = panelsEmpty(base, view);
        look.keepsParts = look.panelsEmpty && rowsSolid(base, view);
    }
    m_look = look;
    m_patches.clear();
    m_pixels = 0;
    return m_look.panelsEmpty;
}

bool CellPatchCache::keyOf(const QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                           const QString& text, const QColor& colour, const QRect& area, Key* key) const
{
    const auto* view = qobject_cast<const QTableView*>(option.widget);
    if (!m_look.keepsParts || !view || painter->deviceTransform().type() > QTransform::TxTranslate)
        return false;
    // A selected or current cell, or one the style draws a row panel under,
    // goes the delegate's whole way.
    if ((option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        || (option.features & QStyleOptionViewItem::Alternate))
        return false;
    if (!option.rect.contains(area) || area.width() * area.height() > AreaLimit)
        return false;
    int first = 0;
    if (!m_cells->numberTail(painter, option, text, area.left(), &first, &key->pen64))
        return false;
    key->tailLength = text.size() - first;
    if (key->tailLength > TailLimit)
        return false;
    std::copy(text.utf16() + first, text.utf16() + text.size(), key->tail);
    // A cell without a colour of its own (a price, a clock) paints in the
    // one its item or state gives: the same for every such cell in view.
    key->colour = (colour.isValid() ? colour : CellTextDelegate::textColour(option, index)).rgba();
    key->cell = option.rect.size();
    key->area = area.translated(-option.rect.topLeft());
    const bool odd = CellTextDelegate::shownRowsAbove(view->verticalHeader(), index.row()) & 1;
    key->flags = (odd ? 1 : 0) | int(option.state & (QStyle::State_Enabled | QStyle::State_Active));
    return true;
}

// The cell painted alone over `under`, then the area of it.
QImage CellPatchCache::render(const QStyleOptionViewItem& option, const QModelIndex& index, const QString& text,
                              const QColor& colour, const QRect& area, const QColor& under) const
{
    QImage cell(option.rect.size(), QImage::Format_RGB32);
    cell.fill(under);
    QPainter painter(&cell);
    painter.translate(-option.rect.topLeft());
    m_cells->paintShown(&painter, option, index, text, colour);
    painter.end();
    return cell.copy(area.translated(-option.rect.topLeft()));
}

bool CellPatchCache::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                           const QString& text, const QColor& colour, const QRect& area)
{
    Key key;
    if (!keyOf(painter, option, index, text, colour, area, &key))
        return false;
    auto kept = m_patches.constFind(key);
    if (kept != m_patches.constEnd()) {
        if (kept->isNull())
            return false;
        blit(painter, area, *kept);
        ++m_reused;
        return true;
    }
    // A part not kept is charged as a small one: its key is kept.
    const qint64 charge = std::max(area.width() * area.height(), 256);
    if (m_pixels + charge > PixelLimit) {
        m_patches.clear();
        m_pixels = 0;
    }
    // Painted over black and over white: a pixel that differs is one the
    // delegate does not cover.
    const QImage patch = render(option, index, text, colour, area, Qt::black);
    const bool opaque = patch == render(option, index, text, colour, area, Qt::white);
    m_patches.insert(key, opaque ? patch : QImage());
    m_pixels += charge;
    if (!opaque)
        return false;
    blit(painter, area, patch);
    return true;
}

// Copied into the image the painter paints on, when it paints on one
// plainly: under a paint event's clip of many rectangles, as a batch's is,
// the painter would draw the image span by span. The area lies inside that
// clip, which then need not be asked.
void CellPatchCache::blit(QPainter* painter, const QRect& area, const QImage& patch)
{
    const QPaintEngine* engine = painter->paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    const QTransform& toDevice = painter->deviceTransform();
    const bool plain = device && device->devType() == QInternal::Image && engine->type() == QPaintEngine::Raster
                       && toDevice.type() <= QTransform::TxTranslate && !painter->hasClipping()
                       && painter->compositionMode() == QPainter::CompositionMode_SourceOver
                       && painter->opacity() == 1.0;
    auto* image = plain ? static_cast<QImage*>(device) : nullptr;
    // An opaque pixel is the same 32 bits in either format.
    const bool sameFormat =
        image && (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied)
        && image->devicePixelRatio() == 1.0;
    const QPoint offset(qRound(toDevice.dx()), qRound(toDevice.dy()));
    const QRect target = area.translated(offset);
    if (!sameFormat || QPointF(offset) != QPointF(toDevice.dx(), toDevice.dy()) || !image->rect().contains(target)) {
        painter->drawImage(area.topLeft(), patch);
        return;
    }
    // The painter's engine holds the image detached: its bits are the ones
    // it paints, and asking for them does not copy it.
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype line = image->bytesPerLine();
    const size_t rowBytes = size_t(target.width()) * 4;
    for (int y = 0; y < target.height(); ++y)
        std::memcpy(bits + (target.top() + y) * line + target.left() * 4, patch.constScanLine(y), rowBytes);
}
