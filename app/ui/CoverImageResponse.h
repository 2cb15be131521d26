#pragma once

#include <QImage>
#include <QNetworkRequest>
#include <QQuickImageResponse>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// One picture being loaded for CoverImageProvider. load() runs on a pool thread and ends
// with finished(), also when cancelled; the engine deletes the response after that.
class CoverImageResponse : public QQuickImageResponse
{
    Q_OBJECT

public:
    // closing: set when the provider goes, which ends the load like a cancel.
    CoverImageResponse(const QUrl& url, const QSize& requestedSize, std::shared_ptr<std::atomic<bool>> closing);
    // Engine's loader thread. Ends a load under way (within a tenth of a second) and waits for it.
    ~CoverImageResponse() override;

    // The load, for a pool thread; made on the engine's loader thread. The engine may delete
    // the response at any time: the task then does nothing, or the delete waits for it.
    std::function<void()> task();

    // Engine's loader thread, after finished().
    QQuickTextureFactory* textureFactory() const override;
    QString errorString() const override;
    // Any thread.
    void cancel() override;
    // True once finished() was emitted (it may come before anyone could connect to it).
    bool isFinished() const { return m_finished.load(std::memory_order_acquire); }

private:
    // Held by the pool task while it works; alive goes false in the destructor.
    struct Guard {
        std::mutex mutex;
        bool alive = true;
    };

    // Pool thread, under the guard.
    void load();
    // The file's bytes, at most ImageBudget::MaxFileBytes; empty and why on failure.
    QByteArray fetch(QString* why);
    // One request with that use of the disk cache; unreachable when no answer came at all.
    QByteArray download(QNetworkRequest::CacheLoadControl control, QString* why, bool* unreachable);
    QByteArray readLocal(QString* why) const;

    const QUrl m_url;
    const QSize m_requestedSize;
    QImage m_image;
    QString m_error;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
    const std::shared_ptr<std::atomic<bool>> m_closing;
    const std::shared_ptr<Guard> m_guard = std::make_shared<Guard>();
};
