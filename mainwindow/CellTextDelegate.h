#pragma once

#include "CellTextCache.h"

#include <QStyledItemDelegate>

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

    // Laid-out texts kept, for tests of the bound.
    int cachedTexts() const { return m_texts.size(); }

private:
    struct Cell;
    bool readCell(const QStyleOptionViewItem& option, const QModelIndex& index, Cell& cell) const;
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const Cell& cell) const;
    void paintPanel(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    QStyle* style) const;
    static QColor textColour(const QStyleOptionViewItem& option, const QModelIndex& index);
    bool drawsNoEmptyPanel(const QStyle* style) const;

    mutable CellTextCache m_texts;
    mutable const QStyle* m_panelStyle = nullptr; // the style m_emptyPanelSkipped is for
    mutable bool m_emptyPanelSkipped = false;
};
