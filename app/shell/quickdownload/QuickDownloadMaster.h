#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

class QQmlEngine;
class QJSEngine;

namespace lumelo {

// The QML singleton QuickDownloadMaster of "com.blackgrain.qml.quickdownload" 1.0: holds the
// network access manager every Download element uses. Thread: GUI thread.
class QuickDownloadMaster : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QNetworkAccessManager* networkAccessManager READ networkAccessManager WRITE setNetworkAccessManager
                   NOTIFY networkAccessManagerChanged)

public:
    static constexpr const char* Uri = "com.blackgrain.qml.quickdownload";

    // The one instance, a child of the application object (created on first use).
    static QuickDownloadMaster* instance();
    // Registers Download and QuickDownloadMaster; runs while the application object is built.
    static void registerTypes();

    // Ours unless one was set; never null while the application object exists.
    QNetworkAccessManager* networkAccessManager();
    // A manager set here stays owned by the caller.
    void setNetworkAccessManager(QNetworkAccessManager* manager);

signals:
    void networkAccessManagerChanged();

private:
    explicit QuickDownloadMaster(QObject* parent);
    static QObject* provide(QQmlEngine* engine, QJSEngine* script);

    QPointer<QNetworkAccessManager> m_manager;
    QNetworkAccessManager* m_own = nullptr;
};

} // namespace lumelo
