#include "resources/PictureIconEngine.h"

#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// A tree shows an icon at one or two sizes; a bound keeps a caller that asks for many sizes
// (a test, a zoom) from growing the cache without end.
constexpr qsizetype MaxRenderedSizes = 16;

quint64 renderedKey(const QSize& size, QIcon::Mode mode)
{
    return (quint64(quint32(size.width())) << 32) | (quint64(quint16(size.height())) << 8) | quint64(mode);
}

}  // namespace

PictureIconEngine::PictureIconEngine(const QString& resourcePath) : m_resourcePath(resourcePath) {}

QPixmap PictureIconEngine::rendered(const QSize& size, QIcon::Mode mode)
{
    const quint64 key = renderedKey(size, mode);
    const auto found = m_rendered.constFind(key);
    if (found != m_rendered.constEnd())
        return found.value();
    QSvgRenderer renderer(m_resourcePath);
    m_valid = renderer.isValid();
    if (!renderer.isValid())
        return {};
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled item's picture is faded rather than redrawn, so it keeps its shape.
        if (mode == QIcon::Disabled)
            painter.setOpacity(0.4);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (m_rendered.size() >= MaxRenderedSizes)
        m_rendered.clear();
    m_rendered.insert(key, pixmap);
    return pixmap;
}

void PictureIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    Q_UNUSED(state);
    if (rect.isEmpty())
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize devicePixels(qRound(rect.width() * ratio), qRound(rect.height() * ratio));
    QPixmap pixmap = rendered(devicePixels, mode);
    if (pixmap.isNull())
        return;
    pixmap.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, pixmap);
}

QPixmap PictureIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    Q_UNUSED(state);
    if (size.isEmpty())
        return {};
    return rendered(size, mode);
}

QIconEngine* PictureIconEngine::clone() const
{
    auto* copy = new PictureIconEngine(m_resourcePath);
    copy->m_valid = m_valid;
    copy->m_rendered = m_rendered;
    return copy;
}

QString PictureIconEngine::key() const { return QStringLiteral("PictureIconEngine"); }

bool PictureIconEngine::isNull()
{
    if (!m_valid)
        m_valid = QSvgRenderer(m_resourcePath).isValid();
    return !*m_valid;
}
