#pragma once

#include <QImage>
#include <QList>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <memory>
#include <utility>

// The pictures of one kind that a window has drawn lately, as textures, so that equal items
// (a list's module plates, its keys' shadows, its dot grids) draw and upload a picture once
// and share it, also across rows made again while scrolling. Used on the window's render
// thread while the scene is synchronised. A texture lives as long as the cache or a node
// still holds it.
template <class Look> class RecentPictures {
public:
    using Draw = QImage (*)(const Look&);
    // Says whether a kept picture is of no more use once `made` has been made.
    using Stale = bool (*)(const Look& kept, const Look& made);

    explicit RecentPictures(qsizetype kept, Stale stale = nullptr) : m_kept(kept), m_stale(stale) {}

    // The texture for the look: the one made before, or one from what draw makes now.
    std::shared_ptr<QSGTexture> texture(QQuickWindow* window, const Look& look, Draw draw) {
        for (qsizetype i = 0; i < m_recent.size(); ++i) {
            if (m_recent[i].first == look) {
                m_recent.move(i, 0);
                return m_recent.first().second;
            }
        }
        std::shared_ptr<QSGTexture> made(window->createTextureFromImage(draw(look)));
        if (m_stale != nullptr) {
            m_recent.removeIf(
                [this, &look](const Entry& entry) { return m_stale(entry.first, look); });
        }
        m_recent.prepend({look, made});
        if (m_recent.size() > m_kept) {
            m_recent.removeLast();
        }
        return made;
    }

    void clear() { m_recent.clear(); }

private:
    using Entry = std::pair<Look, std::shared_ptr<QSGTexture>>;
    qsizetype m_kept;
    Stale m_stale;
    // Most recently used first.
    QList<Entry> m_recent;
};

// A node showing a shared picture; it keeps the texture alive while it shows it.
template <class Look> class PictureNode : public QSGSimpleTextureNode {
public:
    Look look;
    std::shared_ptr<QSGTexture> picture;
};

// The node for an item's updatePaintNode: `old` showing the look's picture in `rect`, or
// null when there is nothing to show.
template <class Look>
QSGNode* pictureNode(QSGNode* old, QQuickWindow* window, RecentPictures<Look>* pictures,
                     const Look& look, const QRectF& rect,
                     typename RecentPictures<Look>::Draw draw) {
    if (pictures == nullptr || rect.isEmpty()) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<PictureNode<Look>*>(old);
    if (node == nullptr) {
        node = new PictureNode<Look>;
        node->setFiltering(QSGTexture::Linear);
    }
    if (!node->picture || !(node->look == look)) {
        std::shared_ptr<QSGTexture> next = pictures->texture(window, look, draw);
        if (!next) {
            delete node;
            return nullptr;
        }
        // The node moves to the new texture before it lets go of the old one.
        node->setTexture(next.get());
        node->picture = std::move(next);
        node->look = look;
    }
    node->setRect(rect);
    return node;
}
