#pragma once

#include <QQuickAsyncImageProvider>
#include <QThreadPool>

#include <atomic>
#include <memory>

// The image provider "covers": Image { source: "image://covers/" + encodeURIComponent(url) }
// loads a cover or an avatar from an https, http or file URL, within ImageBudget (header
// first, 16 megapixels at most) and at most ImageBudget::MaxFileBytes read, so a picture from
// outside cannot take the program's memory. A refused picture fails like one that cannot be
// loaded: the Image shows its placeholder.
// requestImageResponse runs on the engine's image loader thread; the loading itself runs on
// the provider's own pool (covers then do not hold up page renders on the global pool).
class CoverImageProvider : public QQuickAsyncImageProvider
{
public:
    CoverImageProvider();
    ~CoverImageProvider() override;

    static constexpr const char* Name = "covers";
    static constexpr int DeadlineMs = 30000;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

private:
    // Set when the provider goes: loads under way end at once.
    const std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    QThreadPool m_pool;
};
