#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;

// One program per user: the first start listens on a local socket in the user's runtime
// folder; a later start hands its books to it (the running window comes to the front) and
// ends. The folder must be the user's alone (mode 0700, as XDG_RUNTIME_DIR is); without one,
// or when it is open to others, every start runs on its own. A socket left by a program that
// crashed answers nobody and is taken over.
//
// Protocol: one UTF-8 line per URL, then the connection closes; the first program answers
// "ok\n" once it took them.
//
// GUI thread.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // How long a later start waits for the running program's answer: the first one listens
    // before its window is loaded, and answers once its event loop runs.
    static const int HandOverTimeoutMs = 10000;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's path: "lumelo.socket" in runtimeDir (default XDG_RUNTIME_DIR); empty when the
    // folder is missing or others may enter it.
    static QString socketPath(const QString& runtimeDir = QString());

    // Hands urls to a running program; true when it took them (this start should end).
    static bool handOver(const QString& path, const QList<QUrl>& urls);
    // Listens at path, taking a stale socket over; false when it cannot (the program still runs).
    bool listen(const QString& path);
    bool isListening() const;

signals:
    // A later start asked for these books (none: only to come to the front).
    void received(const QList<QUrl>& urls);

private:
    void onConnection();

    QLocalServer* m_server = nullptr;
};
