// The laid-out pages as they are kept: each item's shape once per document, its place and text
// per page.
#include "report.h"

#include <QHash>

namespace report {

namespace {

// What items of one band object have in common.
struct Shape {
    // These fields are all that an item holds besides its top, height and text. Items printed from
    // one band object differ only in those three, so they share a single Shape.
    PageItem::Kind kind = PageItem::Text;
    int font = 0;
    int align = 0;
    bool wrap = false;
    double penWidth = 0;
    double left = 0;
    double width = 0;
    QString band;

    explicit Shape(const PageItem& it)
        : kind(it.kind), font(it.font), align(it.align), wrap(it.wrap), penWidth(it.penWidth), left(it.rect.x()),
          width(it.rect.width()), band(it.band)
    {
    }
    // Doubles are compared exactly. qHash below mixes the same eight fields, so equal shapes
    // always hash alike.
    bool operator==(const Shape& o) const
    {
        return kind == o.kind && font == o.font && align == o.align && wrap == o.wrap && penWidth == o.penWidth &&
               left == o.left && width == o.width && band == o.band;
    }
};

size_t qHash(const Shape& s, size_t seed = 0)
{
    return qHashMulti(seed, int(s.kind), s.font, s.align, s.wrap, s.penWidth, s.left, s.width, s.band);
}

} // namespace

struct PageItems::Shapes {
    QVector<Shape> list;
    QHash<Shape, quint32> index;

    // This returns the index of an equal shape that is already known, or appends the shape and
    // returns its new position. The list only grows, so indexes handed out earlier stay valid.
    quint32 of(const PageItem& it)
    {
        const Shape s(it);
        auto found = index.constFind(s);
        if (found != index.constEnd())
            return found.value();
        const auto n = quint32(list.size());
        list.append(s);
        index.insert(s, n);
        return n;
    }
};

std::shared_ptr<PageItems::Shapes> PageItems::NewShapes() { return std::make_shared<Shapes>(); }

PageItems::PageItems() : m_shapes(NewShapes()) {}

// PageItems built with the same shared table store shape indexes into one list, which is how a
// shape is kept once per document.
PageItems::PageItems(std::shared_ptr<Shapes> shapes) : m_shapes(std::move(shapes)) {}

// The item is rebuilt by value from the kept row, its shape and its slice of the text buffer, so
// changing the result does not change what is stored.
PageItem PageItems::operator[](int i) const
{
    const Kept& k = m_items[size_t(i)];
    const Shape& s = m_shapes->list[qsizetype(k.shape)];
    PageItem it;
    it.kind = s.kind;
    it.rect = QRectF(s.left, k.top, s.width, k.height);
    if (k.textSize > 0)
        it.text = QString::fromUtf8(m_text.constData() + k.textFrom, qsizetype(k.textSize));
    it.font = s.font;
    it.align = s.align;
    it.wrap = s.wrap;
    it.penWidth = s.penWidth;
    it.band = s.band;
    return it;
}

void PageItems::append(const PageItem& item)
{
    Kept k;
    k.top = item.rect.y();
    k.height = item.rect.height();
    k.shape = m_shapes->of(item);
    m_items.push_back(k);
    // The row is pushed first, so size() - 1 is its index when the text is stored.
    setText(size() - 1, item.text);
}

void PageItems::setText(int i, const QString& text)
{
    Kept& k = m_items[size_t(i)];
    // A text set again goes on the end; the page's few totals and page numbers waste little.
    const QByteArray bytes = text.toUtf8();
    k.textFrom = quint32(m_text.size());
    k.textSize = quint32(bytes.size());
    m_text.append(bytes);
}

// This frees spare capacity once a page is complete. Appending afterwards still works but may
// allocate again.
void PageItems::squeeze()
{
    m_items.shrink_to_fit();
    m_text.squeeze();
}

} // namespace report
