#pragma once

#include "filereader/KeptBooks.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace common {
class NetFile;
}

// Checks a kept copy against the server in the background, with one conditional request
// (If-None-Match, else If-Modified-Since). A file that changed is downloaded into the copy's
// part and replaces the copy once it has arrived whole; until then the copy stays, and the
// book open from it reads it undisturbed. An unreachable server, an expired link or any other
// failure leaves the copy as it is.
// Device thread: made there, with the open copy's device as its parent.
class KeptRefresh : public QObject
{
    Q_OBJECT

public:
    KeptRefresh(const QUrl& url, const QString& keptFolder, const KeptBooks::Copy& copy, int transferTimeoutMs,
                QObject* parent = nullptr);

    void start();

signals:
    // The server serves the copy's version (unchanged), or nothing could be learnt.
    void checked();
    // A newer version arrived whole and is the copy at path now.
    void replaced(const QString& path);

private:
    void onAnswer();
    void download();

    const QUrl m_url;
    const QString m_folder;
    const KeptBooks::Copy m_copy;
    const int m_transferTimeoutMs;
    QNetworkAccessManager* m_manager = nullptr; // child
    common::NetFile* m_net = nullptr;           // child
};
