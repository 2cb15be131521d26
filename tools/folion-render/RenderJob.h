#pragma once

#include <folion/Folion.h>
#include <folion/Page.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

// What folion-render was asked to do.
struct RenderOptions
{
    QString file;
    int first = 0;
    int last = -1; // inclusive; -1: the last page
    int width = 0; // fit to this width; 0: use scale
    float scale = 1.0f;
    float dpr = 1.0f;
    bool layout = false;
    float layoutWidth = 0, layoutHeight = 0, layoutEm = 0;
    QString css;
    int threads = 1;
    // Renders on one context family (0), on one worker of its own per thread (-2), or as
    // the engine chooses (-1).
    int workers = -1;
    QString search;
    QString outDir;
};

// Opens the book, loads the pages on this thread and renders each loaded page on the
// global thread pool. Everything but the renders runs on the main thread.
class RenderJob : public QObject
{
    Q_OBJECT

public:
    explicit RenderJob(const RenderOptions& options, QObject* parent = nullptr);
    ~RenderJob() override;

    void start();

signals:
    void finished(int exitCode);

private:
    void opened();
    void fail(int exitCode, const QString& message);
    void pageLoaded(int index);
    void taskDone();
    void finishIfDone();

    RenderOptions m_options;
    QFile m_file;
    folion::Folion* m_document = nullptr;
    QList<folion::Page*> m_pages;
    QList<QFutureWatcher<QString>*> m_watchers;
    int m_pending = 0;
    bool m_failed = false;
    bool m_done = false;
    QElapsedTimer m_clock;
};
