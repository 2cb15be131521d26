#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Keeps the sign-in token out of the plain settings store: in the system keychain
// (Secret Service) when one answers, otherwise in a file of the data directory that only
// the user can read. The environment variable LUMELO_TOKEN_STORE=file selects the file
// without touching D-Bus (headless machines, tests).
// GUI thread only (keychain jobs report through its event loop).
class TokenStore
{
public:
    enum class Backend { Automatic, File };

    // Starts a read of the keychain entry; done gets the keychain's error code, its text and
    // the token. Tests stand in for the keychain with their own.
    using KeychainRead = std::function<void(QObject* receiver,
                                            std::function<void(int error, const QString& errorString,
                                                               const QString& token)> done)>;

    explicit TokenStore(Backend backend = backendFromEnvironment());
    // The keychain backend with read in place of the system keychain's read.
    explicit TokenStore(KeychainRead read);
    ~TokenStore();
    // Only before the first read: pending answers hold on to the store they came from.
    TokenStore(TokenStore&&) = default;

    static Backend backendFromEnvironment();
    // "token" in the data directory.
    static QString filePath();

    // The stored token as far as it is known now, empty when there is none: the file's, or
    // the keychain's once loadAsync has answered (empty before). Never waits.
    QString load();
    // Reads the stored token without entering an event loop: done runs at once with the
    // file backend or a known keychain entry, otherwise when the keychain answers (after
    // 5 s without an answer the file is used instead). Pending calls are dropped with the
    // store. A save or remove meanwhile wins over what the keychain read.
    void loadAsync(std::function<void(const QString& token)> done);
    bool isLoading() const { return m_reading; }
    // An empty token removes the stored one.
    void save(const QString& token);
    // Removes the token from the keychain and from the file.
    void remove();

    bool usesKeychain() const { return m_useKeychain; }

private:
    bool keychainReachable() const;
    void probe();
    void fallBackToFile(const QString& reason);
    void finishRead(int readId, bool answered, int error, const QString& errorString, const QString& token);
    void writeKeychain(const QString& token);
    void deleteKeychain();
    static QString readFile();
    static bool writeFile(const QString& token);
    static void removeFile();

    bool m_useKeychain = false;
    bool m_probed = false;      // whether the keychain's availability was checked
    bool m_cacheValid = false;  // m_cache mirrors the keychain entry
    QString m_cache;
    bool m_reading = false; // a keychain read is under way
    int m_readId = 0;       // tells the current read's answer and time-out from older ones
    std::vector<std::function<void(const QString&)>> m_waiting;
    std::unique_ptr<QObject> m_guard; // receiver of the keychain's answers
    KeychainRead m_read;
};
