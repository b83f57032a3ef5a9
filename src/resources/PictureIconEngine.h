#pragma once

#include <QHash>
#include <QIconEngine>
#include <QPixmap>
#include <QString>

#include <optional>

// An icon engine that draws one SVG picture of the program at every size and device pixel
// ratio it is asked for, so a tree icon never comes out as a scaled bitmap. It does not depend
// on Qt's SVG icon-engine plugin being found at run time. Each size is drawn once and kept:
// the tree paints a folder's icon on every row at every repaint, and parsing the SVG each time
// cost more than the rest of the row.
class PictureIconEngine : public QIconEngine {
public:
    explicit PictureIconEngine(const QString& resourcePath);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    // The picture drawn at `size` device pixels, at a device pixel ratio of 1.
    QPixmap rendered(const QSize& size, QIcon::Mode mode);

    QString m_resourcePath;
    std::optional<bool> m_valid;
    QHash<quint64, QPixmap> m_rendered;
};
