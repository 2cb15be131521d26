#pragma once

#include <QImage>
#include <QNetworkRequest>
#include <QQuickImageResponse>
#include <QUrl>

#include <atomic>
#include <memory>

// One picture being loaded for CoverImageProvider. load() runs on a pool thread and ends
// with finished(), also when cancelled; the engine deletes the response after that.
class CoverImageResponse : public QQuickImageResponse
{
    Q_OBJECT

public:
    // closing: set when the provider goes, which ends the load like a cancel.
    CoverImageResponse(const QUrl& url, const QSize& requestedSize, std::shared_ptr<std::atomic<bool>> closing);

    // Pool thread.
    void load();

    // Engine's loader thread, after finished().
    QQuickTextureFactory* textureFactory() const override;
    QString errorString() const override;
    // Any thread.
    void cancel() override;
    // True once finished() was emitted (it may come before anyone could connect to it).
    bool isFinished() const { return m_finished.load(std::memory_order_acquire); }

private:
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
};
